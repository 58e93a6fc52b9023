/*
 * Lists the online contacts and hands the addresses of the selected ones to the handler. The
 * handler is held by reference, must outlive the window and decides whether it closes.
 */
#include "contacts/widgets/SendGroupDlg.h"

#include "contacts/editor/EditorTexts.h"
#include "contacts/editor/GroupExchange.h"
#include "contacts/widgets/SortedListWidget.h"

#include "contacts/widgets/OkCancelButtons.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CSendGroupDlg::CSendGroupDlg(const QList<ContactInfo>& online, IGroupRecipientsHandler& handler,
                             QWidget* parent)
    : CBaseDlg(parent), m_handler(handler)
{
    setWindowTitle(EditorText::SendGroupCaption());
    auto* label = new QLabel(EditorText::SendGroupLabel(), this);
    m_pList = new CSortedListWidget(this);
    // A plain click selects one contact alone; Ctrl and Shift extend the selection.
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    label->setBuddy(m_pList);
    // The address travels with the line as data, so OnOk never has to parse it out of the shown
    // text.
    for (const ContactInfo& contact : online)
        m_pList->AddLine(GroupExchange::MemberLine(contact.m_strNickname, contact.m_strEmail),
                         {contact.m_strEmail, contact.m_strNickname});
    QDialogButtonBox* buttons = OkCancelButtons(this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSendGroupDlg::OnOk);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_pList, 1);
    layout->addWidget(buttons);
    resize(340, 320);
}

void CSendGroupDlg::OnOk()
{
    QStringList emails;
    for (const GroupMember& contact : m_pList->SelectedMembers())
        emails.append(contact.m_strEmail);
    // With nothing selected the handler gets an empty list; whenever it answers false, the window
    // stays open for another choice.
    if (m_handler.OnRecipientsChosen(emails))
        accept();
}
