/*
 * Shows groups and names as tree items that carry their kind, group and address in data roles, and
 * reports edits and drops as signals without changing the items itself. A label edit runs through
 * the delegate to labelEdited. A drag packs address and group into MIME data, the move events keep
 * the pointer position and drop target that the scroll timer and the delegate read, and dropEvent
 * unpacks the data into nameDropped.
 */
#include "contacts/widgets/ContactEditTree.h"

#include "contacts/ContactList.h"
#include "contacts/editor/ContactEditor.h"
#include "ui/IconStore.h"

#include <QDrag>
#include <QDragMoveEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace {

// Stored on column 0 beside the visible label, so an item keeps its identity whatever its label
// shows.
constexpr int kKindRole = Qt::UserRole;
constexpr int kGroupRole = Qt::UserRole + 1;
constexpr int kEmailRole = Qt::UserRole + 2;

// Orders the labels as the contact list orders its names.
class CEditTreeItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // QTreeWidget calls this when it sorts items; without it the labels would be compared by Qt's
    // own rule.
    bool operator<(const QTreeWidgetItem& other) const override
    {
        return CContactList::CompareNames(text(0), other.text(0)) < 0;
    }
};

// Hands the typed label to the tree's owner instead of setting it, and marks the drop target.
class CLabelDelegate : public QStyledItemDelegate
{
public:
    explicit CLabelDelegate(CContactEditTree* tree) : QStyledItemDelegate(tree), m_pTree(tree) {}

    // The model is left untouched, so the old label stays until a receiver of labelEdited changes
    // the item.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        auto* line = qobject_cast<QLineEdit*>(editor);
        QTreeWidgetItem* item = m_pTree->itemFromIndex(index);
        if (line && item)
            emit m_pTree->labelEdited(item, line->text());
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        // Works on a copy of the option: the target looks selected while the real selection stays
        // as it is.
        QStyleOptionViewItem shown = option;
        if (m_pTree->DropTarget() && m_pTree->itemFromIndex(index) == m_pTree->DropTarget())
            shown.state |= QStyle::State_Selected;
        QStyledItemDelegate::paint(painter, shown, index);
    }

private:
    CContactEditTree* m_pTree;
};

} // namespace

CContactEditTree::CContactEditTree(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(1);
    setHeaderHidden(true);
    setItemDelegate(new CLabelDelegate(this));
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(false);
    // The drag scrolls on its own timer, one item at a time.
    setAutoScroll(false);
    m_timerAutoScroll.setInterval(kAutoScrollMs);
    connect(&m_timerAutoScroll, &QTimer::timeout, this, &CContactEditTree::AutoScrollTick);
    connect(this, &QTreeWidget::itemExpanded, this, &CContactEditTree::UpdateFolderIcon);
    connect(this, &QTreeWidget::itemCollapsed, this, &CContactEditTree::UpdateFolderIcon);
}

QTreeWidgetItem* CContactEditTree::NewGroupItem(const QString& group)
{
    auto* item = new CEditTreeItem(this, {group});
    item->setData(0, kKindRole, int(Kind::Group));
    item->setData(0, kGroupRole, group);
    // A group has no drag flag, so it can be renamed and dropped on but not dragged.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable |
                   Qt::ItemIsDropEnabled);
    UpdateFolderIcon(item);
    return item;
}

QTreeWidgetItem* CContactEditTree::NewNameItem(QTreeWidgetItem* groupItem, const QString& email,
                                               const QString& nickname)
{
    auto* item = new CEditTreeItem(groupItem, {nickname});
    item->setData(0, kKindRole, int(Kind::Name));
    // A copy of the group's name, not a link to it: after a group is renamed, its names need
    // SetGroupOf as well.
    item->setData(0, kGroupRole, GroupOf(groupItem));
    item->setData(0, kEmailRole, email);
    item->setIcon(0, CIconStore::Icon(IconId::Person));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable |
                   Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
    return item;
}

CContactEditTree::Kind CContactEditTree::KindOf(const QTreeWidgetItem* item)
{
    // An item without the role reads as 0, which is Kind::Group.
    return Kind(item->data(0, kKindRole).toInt());
}

QString CContactEditTree::GroupOf(const QTreeWidgetItem* item)
{
    return item->data(0, kGroupRole).toString();
}

QString CContactEditTree::EmailOf(const QTreeWidgetItem* item)
{
    return item->data(0, kEmailRole).toString();
}

// Changes this item's stored group alone; its label, its place in the tree and the items below it
// stay as they are.
void CContactEditTree::SetGroupOf(QTreeWidgetItem* item, const QString& group)
{
    item->setData(0, kGroupRole, group);
}

// Runs on creation and on each expand or collapse; a name keeps its person icon.
void CContactEditTree::UpdateFolderIcon(QTreeWidgetItem* item)
{
    if (KindOf(item) == Kind::Group)
        item->setIcon(
            0, CIconStore::Icon(item->isExpanded() ? IconId::FolderOpen : IconId::FolderClosed));
}

QString CContactEditTree::DragFormat()
{
    return QStringLiteral("application/x-quorvantis-editor-name");
}

QMimeData* CContactEditTree::MakeDragData(const QString& email, const QString& group)
{
    auto* data = new QMimeData;
    // The address comes first because dropEvent cuts at the first newline: an address must not
    // contain one, while a group name after it may.
    data->setData(DragFormat(), (email + QLatin1Char('\n') + group).toUtf8());
    return data;
}

QTreeWidgetItem* CContactEditTree::DropTarget() const
{
    // The persistent index turns invalid when its row is removed, so this yields null and not a
    // dangling item.
    return m_dropTarget.isValid() ? itemFromIndex(m_dropTarget) : nullptr;
}

// Replaces the base version, which would remove the dragged row after a move. Here the row stays
// until a receiver of nameDropped moves it.
void CContactEditTree::startDrag(Qt::DropActions)
{
    QTreeWidgetItem* item = currentItem();
    if (!item || KindOf(item) != Kind::Name)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(MakeDragData(EmailOf(item), GroupOf(item)));
    // The row itself follows the pointer.
    const QRect row = visualItemRect(item);
    drag->setPixmap(viewport()->grab(row));
    drag->setHotSpot(QPoint(row.width() / 4, row.height() / 2));
    drag->exec(Qt::MoveAction);
}

void CContactEditTree::dragEnterEvent(QDragEnterEvent* event)
{
    if (!event->mimeData()->hasFormat(DragFormat())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    m_ptLastDrag = event->position().toPoint();
    m_timerAutoScroll.start();
}

void CContactEditTree::dragMoveEvent(QDragMoveEvent* event)
{
    if (!event->mimeData()->hasFormat(DragFormat())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    m_ptLastDrag = event->position().toPoint();
    // Over empty space the index is invalid, which clears the target.
    const QModelIndex target = indexAt(m_ptLastDrag);
    // Repaints only when the target changes, not on every pointer move.
    if (target != m_dropTarget) {
        m_dropTarget = target;
        viewport()->update();
    }
    if (!m_timerAutoScroll.isActive())
        m_timerAutoScroll.start();
}

void CContactEditTree::dragLeaveEvent(QDragLeaveEvent* event)
{
    EndDrag();
    event->accept();
}

void CContactEditTree::dropEvent(QDropEvent* event)
{
    // Comes first so that the timer and the highlight are cleared even when the data is then
    // refused.
    EndDrag();
    const QByteArray bytes = event->mimeData()->data(DragFormat());
    // Data in another format reads as empty bytes, gives -1 and is refused. For "a\nWork" the cut
    // is 1: left(1) is "a" and mid(2) is "Work".
    const qsizetype cut = bytes.indexOf('\n');
    if (cut < 0) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The target is null when the drop lands below the last item; the receiver must allow for
    // that.
    emit nameDropped(QString::fromUtf8(bytes.left(cut)), QString::fromUtf8(bytes.mid(cut + 1)),
                     itemAt(event->position().toPoint()));
}

void CContactEditTree::EndDrag()
{
    m_timerAutoScroll.stop();
    m_dropTarget = QPersistentModelIndex();
    viewport()->update();
}

// Uses the last reported position, so scrolling goes on while the pointer rests. The bar counts
// items in ScrollPerItem mode, and setValue keeps the result within its range.
void CContactEditTree::AutoScrollTick()
{
    const int step = AutoScrollStep(m_ptLastDrag.y(), viewport()->height());
    if (step != 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + step);
}

void CContactEditTree::mousePressEvent(QMouseEvent* event)
{
    QTreeWidgetItem* item = itemAt(event->position().toPoint());
    if (item && KindOf(item) == Kind::Group && event->button() == Qt::LeftButton) {
        // A click on a group's folder opens or closes it.
        const QRect row = visualItemRect(item);
        // With a 16-pixel icon the clickable strip is 22 pixels: for a row starting at x = 20,
        // positions 20 to 41 toggle the group.
        const int iconWidth = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this) + 6;
        const int x = event->position().toPoint().x();
        if (x >= row.left() && x < row.left() + iconWidth)
            item->setExpanded(!item->isExpanded());
    }
    // The base class still gets the press, so a click on the folder also selects the group.
    QTreeWidget::mousePressEvent(event);
}
