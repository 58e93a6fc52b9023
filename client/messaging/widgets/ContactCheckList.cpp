#include "messaging/widgets/ContactCheckList.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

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
        // Checked by the list itself, so that every click is reported once.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
}

void CContactCheckList::SetChecked(int index, bool bChecked)
{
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
    const bool bChecked = it->checkState() != Qt::Checked;
    it->setCheckState(bChecked ? Qt::Checked : Qt::Unchecked);
    emit entryClicked(row(it), bChecked);
}

void CContactCheckList::mouseReleaseEvent(QMouseEvent* event)
{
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

void CContactCheckList::contextMenuEvent(QContextMenuEvent* event)
{
    if (QListWidgetItem* it = itemAt(event->pos()))
        emit entryMenuRequested(row(it), event->globalPos());
}
