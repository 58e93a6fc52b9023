/*
 * Shows a group's name and members for editing and passes the outcome to the handler. The
 * constructor fills the list and selects it all; OnOk and reject then report to the handler, which
 * is held by reference and must outlive the window.
 */
#include "contacts/widgets/GroupMembersDlg.h"

#include "contacts/editor/EditorTexts.h"
#include "contacts/widgets/SortedListWidget.h"

#include "contacts/widgets/OkCancelButtons.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CGroupMembersDlg::CGroupMembersDlg(const QString& caption, const QString& label,
                                   const QString& name, const QList<GroupMember>& members,
                                   IGroupEditHandler& handler, QWidget* parent)
    : CBaseDlg(parent), m_handler(handler)
{
    setWindowTitle(caption);
    m_pName = new QLineEdit(name, this);
    m_pMembers = new CSortedListWidget(this);
    // In this mode a click toggles one line and leaves the others selected, so single members can
    // be dropped from the full selection.
    m_pMembers->setSelectionMode(QAbstractItemView::MultiSelection);
    for (const GroupMember& member : members)
        m_pMembers->AddLine(GroupExchange::MemberLine(member.m_strNickname, member.m_strEmail),
                            member);
    m_pMembers->SelectAll(true);
    auto* form = new QFormLayout;
    form->addRow(tr("Group Name:"), m_pName);
    form->addRow(tr("Group Members:"), m_pMembers);
    QDialogButtonBox* buttons = OkCancelButtons(this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CGroupMembersDlg::OnOk);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(label, this));
    layout->addLayout(form, 1);
    layout->addWidget(buttons);
    resize(380, 360);
}

void CGroupMembersDlg::OnOk()
{
    // A false answer leaves the window open with the name and selection untouched, so OK can be
    // pressed again.
    if (m_handler.OnGroupOk(m_pName->text(), m_pMembers->SelectedMembers()))
        accept();
}

void CGroupMembersDlg::reject()
{
    m_handler.OnGroupCancel();
    CBaseDlg::reject();
}
