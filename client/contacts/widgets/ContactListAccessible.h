#pragma once

// The contact list pane as assistive tools see it. The pane draws every line itself, so there
// are no child widgets to describe them: this interface presents a tree whose items are the
// group headers laid out now, each with its visible rows as children, followed by the pane's
// real controls (the switch, the three buttons, the scroll bar). Items carry the line's text as
// their name and what font, colour and icons say as their description; the keyboard's item is
// the focused and selected one. Items are looked up again by group and address each time, so
// one that went from the list answers as invalid rather than pointing at freed memory.

#include "contacts/widgets/ContactListCtrl.h"

#include <QAccessibleWidget>
#include <QHash>

class CContactListAccessible : public QAccessibleWidget
{
public:
    explicit CContactListAccessible(CContactListCtrl* pane);
    ~CContactListAccessible() override;

    QString text(QAccessible::Text t) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    // The interface of a header (no address) or row; created once per item and kept while
    // this interface lives.
    QAccessibleInterface* Item(const CContactListCtrl::ItemKey& key) const;
    CContactListCtrl* Pane() const;

    static QAccessibleInterface* Factory(const QString& className, QObject* object);
    static void Install();

private:
    static QString HashKey(const CContactListCtrl::ItemKey& key);
    int GroupCount() const;
    // Drops the items whose group or contact has gone (once per layout).
    void Prune() const;

    mutable QHash<QString, QAccessible::Id> m_hashItems;
    mutable int m_nPrunedAt = -1;
};
