/*
 * Edits the block list on a working copy, m_edit, which is filled when the page loads and handed
 * to the controller by Save(). The address field is the input for both adding and deleting;
 * choosing a list entry merely copies its text there. After each successful edit the list widget
 * is rebuilt from m_edit and changed() is emitted, so the widget is a view and does not hold the
 * data.
 */
#include "prefs/widgets/BlockPage.h"

#include "prefs/PrefsController.h"
#include "prefs/PrefsTexts.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>

using PrefsRules::CBlockListEdit;

CBlockPage::CBlockPage(CPrefsController& prefs, QWidget* parent) : CPrefPage(prefs, parent)
{
    auto* text = new QLabel(
        tr("This list stops communication between you and the listed emails. Neither party can "
           "send messages to each other and they will not be able to monitor your network "
           "status."),
        this);
    text->setWordWrap(true);

    auto* emailLabel = new QLabel(tr("&Email:"), this);
    m_pEmail = new QLineEdit(this);
    m_pEmail->setMaxLength(CBlockListEdit::kMaxAddressLength);
    emailLabel->setBuddy(m_pEmail);
    m_pAdd = new QPushButton(tr("&Add"), this);
    m_pDelete = new QPushButton(tr("&Delete"), this);
    m_pList = new QListWidget(this);
    m_pList->setAccessibleName(tr("Blocked addresses"));

    connect(m_pAdd, &QPushButton::clicked, this, &CBlockPage::OnAdd);
    connect(m_pDelete, &QPushButton::clicked, this, &CBlockPage::OnDelete);
    // Return in the address field adds it (the page's default button) and goes no further:
    // the sheet's OK stays the default everywhere else.
    m_pEmail->installEventFilter(this);
    connect(m_pList, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem* item) { OnEntryChosen(item); });
    // Clicking the entry that is already current does not emit currentItemChanged, so this second
    // connection lets such a click refill the field after the user has typed something else.
    connect(m_pList, &QListWidget::itemClicked, this, &CBlockPage::OnEntryChosen);

    auto* layout = new QGridLayout(this);
    layout->addWidget(text, 0, 0, 1, 4);
    layout->addWidget(emailLabel, 1, 0);
    layout->addWidget(m_pEmail, 1, 1);
    layout->addWidget(m_pAdd, 1, 2);
    layout->addWidget(m_pDelete, 1, 3);
    layout->addWidget(m_pList, 2, 0, 1, 4);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(2, 1);
}

bool CBlockPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pEmail && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Key_Enter is the keypad's key and Key_Return the main one; both have to be caught, or
        // one of them would still reach the sheet.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OnAdd();
            return true;
        }
    }
    return CPrefPage::eventFilter(watched, event);
}

void CBlockPage::Load()
{
    m_edit = CBlockListEdit(m_prefs.LoadBlockList());
    ShowList();
}

void CBlockPage::ShowList()
{
    // Clearing and refilling can move the current item; with the signals blocked, OnEntryChosen()
    // does not overwrite the address the user is working on.
    const QSignalBlocker block(m_pList);
    m_pList->clear();
    m_pList->addItems(m_edit.Entries());
}

void CBlockPage::OnEntryChosen(QListWidgetItem* item)
{
    // The item is null when the list loses its current entry; the typed address then stays.
    if (item)
        m_pEmail->setText(item->text());
}

void CBlockPage::OnAdd()
{
    // A result other than the two handled below changes nothing and shows no message. The field
    // keeps its text in each case and gets the focus back for the next address.
    const CBlockListEdit::AddResult result = m_edit.Add(m_pEmail->text());
    if (result == CBlockListEdit::AddResult::NotAnAddress) {
        QMessageBox::warning(this, PrefsText::SheetCaption(), PrefsText::InvalidEmail());
    } else if (result == CBlockListEdit::AddResult::Added) {
        ShowList();
        emit changed();
    }
    m_pEmail->setFocus(Qt::OtherFocusReason);
}

void CBlockPage::OnDelete()
{
    // The entry is found by the field's text, not by the selected row, so an address can be typed
    // and deleted without choosing it first.
    if (m_edit.Delete(m_pEmail->text())) {
        ShowList();
        emit changed();
    }
    m_pEmail->setFocus(Qt::OtherFocusReason);
}

void CBlockPage::Save(PrefPackets& packets)
{
    m_prefs.SaveBlockList(m_edit, packets);
}
