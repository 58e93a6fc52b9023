/*
 * Shows contacts as a list of check boxes and gives back the checked ones. The constructor keeps
 * its own copy of the contacts and fills the list widget in the same order, and Checked relies on
 * this: row i of the widget stands for contact i of the copy.
 */
#include "conference/widgets/PickNamesDlg.h"

#include "messaging/widgets/ContactCheckList.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

CPickNamesDlg::CPickNamesDlg(const QString& prompt, const ConferencePersons& contacts,
                             QWidget* parent)
    : CBaseDlg(parent), m_listContacts(contacts)
{
    setWindowTitle(tr("Pick Names"));
    m_pList = new CContactCheckList(this);
    m_pList->setAccessibleName(tr("Names"));
    RecipientList recipients;
    for (const ConferencePerson& person : contacts)
        recipients.append({person.m_strEmail, person.m_strNickname});
    m_pList->SetContacts(recipients);
    m_pPrompt = new QLabel(prompt, this);
    // Characters such as < and & in the prompt are shown as they are instead of being read as
    // markup.
    m_pPrompt->setTextFormat(Qt::PlainText);
    m_pPrompt->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pList);
    layout->addWidget(m_pPrompt);
    layout->addWidget(buttons);
    resize(260, 320);
}

ConferencePersons CPickNamesDlg::Checked() const
{
    ConferencePersons checked;
    // The result of a dialog that is still open is not Accepted either, so boxes ticked so far are
    // not reported early.
    if (result() != QDialog::Accepted)
        return checked;
    for (int i = 0; i < m_listContacts.size(); ++i) {
        if (m_pList->IsChecked(i))
            checked.append(m_listContacts.at(i));
    }
    return checked;
}
