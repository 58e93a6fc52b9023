/*
 * Runs each editor window as a modal dialog on the stack, so a call returns only after its window
 * has closed. Editors, hosts and handlers are passed on by reference and must stay alive for that
 * time. Questions and messages go to m_prompts instead.
 */
#include "contacts/widgets/ContactEditorWindows.h"

#include "contacts/widgets/ContactListDlg.h"
#include "contacts/widgets/ReceiveGroupDlg.h"
#include "contacts/widgets/SelectGroupDlg.h"
#include "contacts/widgets/SendGroupDlg.h"
#include "contacts/widgets/SendGroupEditDlg.h"

#include <QApplication>

// The owner is held twice, here and in m_prompts; both must change together or prompts would keep
// the old parent.
void CContactEditorWindows::SetOwner(QWidget* owner)
{
    m_pOwner = owner;
    m_prompts.SetOwner(owner);
}

QWidget* CContactEditorWindows::Parent() const
{
    // When one dialog opens another, such as the group chooser over the list editor, the new one
    // must stand over the first, since the owner is blocked by then.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return m_pOwner ? m_pOwner->window() : nullptr;
}

bool CContactEditorWindows::AskYesNo(const QString& text, bool bQuestionIcon)
{
    return m_prompts.AskYesNo(text, bQuestionIcon);
}

void CContactEditorWindows::ShowMessage(const QString& text)
{
    m_prompts.ShowMessage(text);
}

bool CContactEditorWindows::RunContactListEditor(CContactEditor& editor, IContactEditorHost& host)
{
    CContactListDlg dlg(editor, host, Parent());
    // Anything but Accepted, closing the window included, counts as false.
    return dlg.exec() == QDialog::Accepted;
}

std::optional<QString> CContactEditorWindows::ChooseGroup(CContactEditor& editor,
                                                          const QString& preselect,
                                                          IEditorPrompts& prompts)
{
    CSelectGroupDlg dlg(editor, preselect, prompts, Parent());
    return dlg.Choose();
}

void CContactEditorWindows::RunSendGroup(const QList<ContactInfo>& online,
                                         IGroupRecipientsHandler& handler)
{
    CSendGroupDlg dlg(online, handler, Parent());
    dlg.exec();
}

void CContactEditorWindows::RunSendGroupEdit(const QString& name, const QList<GroupMember>& members,
                                             IGroupEditHandler& handler)
{
    CSendGroupEditDlg dlg(name, members, handler, Parent());
    dlg.exec();
}

void CContactEditorWindows::RunReceiveGroup(const GroupExchange::ReceivedGroup& group,
                                            IGroupEditHandler& handler)
{
    CReceiveGroupDlg dlg(group, handler, Parent());
    dlg.exec();
}
