/*
 * Hands the received group's name and members to the base window with its own caption and label;
 * the base does the rest.
 */
#include "contacts/widgets/ReceiveGroupDlg.h"

#include "contacts/editor/EditorTexts.h"

CReceiveGroupDlg::CReceiveGroupDlg(const GroupExchange::ReceivedGroup& group,
                                   IGroupEditHandler& handler, QWidget* parent)
    : CGroupMembersDlg(EditorText::ReceiveGroupCaption(), EditorText::ReceiveGroupLabel(),
                       group.m_strName, group.m_listMembers, handler, parent)
{
}
