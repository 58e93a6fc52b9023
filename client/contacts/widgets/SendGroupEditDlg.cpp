/*
 * Hands the outgoing group's name and members to the base window with its own caption and label;
 * the base does the rest.
 */
#include "contacts/widgets/SendGroupEditDlg.h"

#include "contacts/editor/EditorTexts.h"

CSendGroupEditDlg::CSendGroupEditDlg(const QString& name, const QList<GroupMember>& members,
                                     IGroupEditHandler& handler, QWidget* parent)
    : CGroupMembersDlg(EditorText::SendGroupEditCaption(), EditorText::SendGroupEditLabel(), name,
                       members, handler, parent)
{
}
