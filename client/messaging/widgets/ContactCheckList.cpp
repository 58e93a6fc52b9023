/*
 * Shows contacts as rows with check boxes that the widget flips itself instead of leaving them to
 * Qt's item handling. SetContacts stores address, nickname and key under private roles, and later
 * lookups read those roles rather than the visible text. Mouse release and Space both go through
 * Toggle, which emits entryClicked, while the SetChecked overloads change the state silently.
 */
#include "messaging/widgets/ContactCheckList.h"

#include "messaging/MessagingTexts.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

namespace {
constexpr int kEmailRole = Qt::UserRole;
constexpr int kNicknameRole = Qt::UserRole + 1;
constexpr int kKeyRole = Qt::UserRole + 2;
} // namespace

CContactCheckList::CContactCheckList(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void CContactCheckList::SetContacts(const RecipientList& contacts)
{
    clear();
    for (const Recipient& contact : contacts) {
        auto* item = new QListWidgetItem(
            contact.m_strNickname.isEmpty() ? contact.m_strEmail : contact.m_strNickname, this);
        item->setToolTip(contact.m_strEmail);
        item->setData(kEmailRole, contact.m_strEmail);
        item->setData(kNicknameRole, contact.m_strNickname);
        item->setData(kKeyRole, KeyOf(contact.m_strNickname, contact.m_strEmail));
        // Checked by the list itself, so that every click is reported once.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // A row without check state data draws no box, so setting Unchecked is what makes the box
        // appear.
        item->setCheckState(Qt::Unchecked);
    }
}

void CContactCheckList::SetChecked(int index, bool bChecked)
{
    // item() gives null for an index outside the list, so such a call changes nothing.
    if (QListWidgetItem* it = item(index))
        it->setCheckState(bChecked ? Qt::Checked : Qt::Unchecked);
}

bool CContactCheckList::IsChecked(int index) const
{
    const QListWidgetItem* it = item(index);
    return it && it->checkState() == Qt::Checked;
}

void CContactCheckList::Toggle(QListWidgetItem* it)
{
    if (!it)
        return;
    // The signal goes out after the item is updated, so a slot that calls IsChecked sees the new
    // state.
    const bool bChecked = it->checkState() != Qt::Checked;
    it->setCheckState(bChecked ? Qt::Checked : Qt::Unchecked);
    emit entryClicked(row(it), bChecked);
}

void CContactCheckList::mouseReleaseEvent(QMouseEvent* event)
{
    // The release position picks the row: pressing on row 1 and releasing on row 3 toggles row 3.
    // Over empty space itemAt gives null, which Toggle ignores.
    QListWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        Toggle(itemAt(event->position().toPoint()));
}

void CContactCheckList::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space) {
        Toggle(currentItem());
        return;
    }
    QListWidget::keyPressEvent(event);
}

QString CContactCheckList::KeyOf(const QString& nickname, const QString& email)
{
    // "Ann" and "a" give "Ann (a)"; an empty nickname leaves the leading space, " (a)".
    return nickname + QStringLiteral(" (") + email + QLatin1Char(')');
}

void CContactCheckList::SetChecked(const QString& email, bool bChecked)
{
    for (int line = 0; line < count(); ++line) {
        // The comparison is exact, letter case included, and the loop goes on after a match.
        if (EmailAt(line) == email)
            SetChecked(line, bChecked);
    }
}

void CContactCheckList::GetChecked(QStringList& emails, QStringList& nicknames) const
{
    // Appends without clearing; lists that come in equally long stay parallel, so one index names
    // the same contact in both.
    for (int line = 0; line < count(); ++line) {
        if (!IsChecked(line))
            continue;
        emails.append(item(line)->data(kEmailRole).toString());
        nicknames.append(item(line)->data(kNicknameRole).toString());
    }
}

QString CContactCheckList::EmailAt(int line) const
{
    const QListWidgetItem* it = item(line);
    return it ? it->data(kEmailRole).toString() : QString();
}

std::unique_ptr<QMenu> CContactCheckList::MakeMenu(const QPoint& pos)
{
    auto menu = std::make_unique<QMenu>(this);
    QListWidgetItem* it = itemAt(pos);
    if (!it) {
        menu->addAction(MessagingText::EmptyMenuItem())->setEnabled(false);
        return menu;
    }
    setCurrentItem(it);
    // The lambda holds copies, not the item, because SetContacts deletes the items when it refills
    // the list.
    const QString email = it->data(kEmailRole).toString();
    const QString nickname = it->data(kNicknameRole).toString();
    connect(menu->addAction(MessagingText::ViewInfoFor(nickname, email)), &QAction::triggered, this,
            [this, email, nickname] { emit viewInfoRequested(email, nickname); });
    return menu;
}

void CContactCheckList::contextMenuEvent(QContextMenuEvent* event)
{
    // exec() blocks until the menu closes; the temporary pointer lives to the end of this
    // statement and then deletes the menu.
    MakeMenu(event->pos())->exec(event->globalPos());
}
