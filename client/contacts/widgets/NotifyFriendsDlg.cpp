/*
 * Lists the addresses in sorted order with every line selected, and lets the user drop some before
 * pressing OK. OK only closes the window; the caller reads Selected() afterwards, while the dialog
 * still exists.
 */
#include "contacts/widgets/NotifyFriendsDlg.h"

#include "contacts/editor/EditorTexts.h"
#include "contacts/widgets/SortedListWidget.h"

#include "contacts/widgets/OkCancelButtons.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CNotifyFriendsDlg::CNotifyFriendsDlg(const QStringList& addresses, QWidget* parent)
    : CBaseDlg(parent)
{
    setWindowTitle(EditorText::NotifyFriendsCaption());
    auto* label = new QLabel(EditorText::NotifyFriendsLabel(), this);
    m_pList = new CSortedListWidget(this);
    // A click toggles a single address without clearing the rest of the selection.
    m_pList->setSelectionMode(QAbstractItemView::MultiSelection);
    label->setBuddy(m_pList);
    for (const QString& address : addresses)
        m_pList->AddLine(address);
    m_pList->SelectAll(true);
    auto* text = new QLabel(EditorText::NotifyFriendsText(), this);
    text->setWordWrap(true);
    QDialogButtonBox* buttons = OkCancelButtons(this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_pList, 1);
    layout->addWidget(text);
    layout->addWidget(buttons);
    resize(360, 320);
}

QStringList CNotifyFriendsDlg::Selected() const
{
    // The line text is the address itself, so no member data is needed; the result is capped at
    // GroupExchange::kMaxSelectedLines.
    return m_pList->SelectedTexts();
}
