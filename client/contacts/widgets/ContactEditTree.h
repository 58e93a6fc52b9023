#pragma once

// The contact list editor's tree: groups at the top level, names below their group, each level
// in name order. Labels are edited in place: the tree reports the typed text and the editor
// window decides what the label becomes. Names are dragged between groups; while a drag is over
// the tree, a timer scrolls it by one item when the pointer nears its top or bottom edge.

#include <QtWidgets/qtwidgetsglobal.h>

#include <QPersistentModelIndex>
#include <QTimer>
#include <QTreeWidget>

class QMimeData;

class CContactEditTree : public QTreeWidget
{
    Q_OBJECT

public:
    enum class Kind
    {
        Group,
        Name,
    };
    explicit CContactEditTree(QWidget* parent = nullptr);

    // Items carry what they stand for.
    QTreeWidgetItem* NewGroupItem(const QString& group);
    QTreeWidgetItem* NewNameItem(QTreeWidgetItem* groupItem, const QString& email,
                                 const QString& nickname);
    static Kind KindOf(const QTreeWidgetItem* item);
    static QString GroupOf(const QTreeWidgetItem* item); // a name's group, or the group's name
    static QString EmailOf(const QTreeWidgetItem* item); // empty for a group
    static void SetGroupOf(QTreeWidgetItem* item, const QString& group);

    // A dragged name: its address and group, in a format of the editor's own.
    static QString DragFormat();
    static QMimeData* MakeDragData(const QString& email, const QString& group);

    QTreeWidgetItem* DropTarget() const;
    bool IsAutoScrolling() const { return m_timerAutoScroll.isActive(); }
    void AutoScrollTick();

Q_SIGNALS:
    void labelEdited(QTreeWidgetItem* item, const QString& text);
    void nameDropped(const QString& email, const QString& group, QTreeWidgetItem* target);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void EndDrag();
    void UpdateFolderIcon(QTreeWidgetItem* item);

    QTimer m_timerAutoScroll;
    QPoint m_ptLastDrag;
    QPersistentModelIndex m_dropTarget;
};
