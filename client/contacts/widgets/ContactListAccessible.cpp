/*
 * Presents the painted contact list to assistive tools as a tree: the pane, its group headers and
 * the rows below them. Items are made on demand by Item, cached by key and resolved against the
 * model and the current layout at each question. Prune drops those whose line has gone once the
 * layout count has moved on. The pane's Notify methods send events in the other direction, naming
 * the same cached items, so a tool sees one identity per line.
 */
#include "contacts/widgets/ContactListAccessible.h"

#include "contacts/ContactAccessText.h"

#include <QAccessibleActionInterface>
#include <QPointer>
#include <QWidget>
#include <QWindow>

using ContactListLayout::GroupPlacement;
using ContactListLayout::RowPlacement;

namespace {

// Qt creates the interface through the installed factory if there is none yet. The result is null
// when the pane has none or has one of another type, so callers must check it.
CContactListAccessible* PaneInterface(CContactListCtrl* pane)
{
    return dynamic_cast<CContactListAccessible*>(QAccessible::queryAccessibleInterface(pane));
}

} // namespace

// One header or row of the pane. Holds only the item's key: the group and contact are found
// again on every question, and an item whose line has gone answers as invalid.
class CContactItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    CContactItemAccessible(CContactListCtrl* pane, CContactListCtrl::ItemKey key)
        : m_pPane(pane), m_key(std::move(key))
    {
    }

    const CContactListCtrl::ItemKey& Key() const { return m_key; }
    // An empty address is what marks a header, so a row's key must have one.
    bool IsHeader() const { return m_key.m_strEmail.isEmpty(); }

    // The other methods dereference Group() and Entry() only after this test, because either is
    // null once the key no longer resolves.
    bool isValid() const override { return Placement() && (IsHeader() || Entry()); }
    // Items are not QObjects, so events about them have to be built from the interface and not
    // from an object.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override
    {
        // Null until the top-level window has a native handle.
        return m_pPane ? m_pPane->window()->windowHandle() : nullptr;
    }

    QAccessibleInterface* parent() const override
    {
        if (!m_pPane)
            return nullptr;
        CContactListAccessible* list = PaneInterface(m_pPane);
        if (IsHeader() || !list)
            return list;
        // A row's key without its address is its header's key, so the lookup finds the same cached
        // header that the pane hands out.
        CContactListCtrl::ItemKey header = m_key;
        header.m_strEmail.clear();
        return list->Item(header);
    }

    int childCount() const override
    {
        const GroupPlacement* placed = IsHeader() ? Placement() : nullptr;
        return placed ? int(placed->m_listRows.size()) : 0;
    }

    QAccessibleInterface* child(int index) const override
    {
        // A row has no placement here and thus no children, whatever the index.
        const GroupPlacement* placed = IsHeader() ? Placement() : nullptr;
        CContactListAccessible* list = m_pPane ? PaneInterface(m_pPane) : nullptr;
        if (!placed || !list || index < 0 || index >= placed->m_listRows.size())
            return nullptr;
        CContactListCtrl::ItemKey row = m_key;
        row.m_strEmail = placed->m_listRows[index].m_pEntry->m_strEmail;
        return list->Item(row);
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Name and offline flag must both match: the same address may stand in several groups, and
        // an offline group may share its name with another group.
        const auto* item = dynamic_cast<const CContactItemAccessible*>(child);
        const GroupPlacement* placed = IsHeader() ? Placement() : nullptr;
        if (!item || !placed || item->IsHeader() || item->m_key.m_strGroup != m_key.m_strGroup ||
            item->m_key.m_bOfflineGroup != m_key.m_bOfflineGroup)
            return -1;
        for (int i = 0; i < placed->m_listRows.size(); ++i) {
            if (placed->m_listRows[i].m_pEntry->m_strEmail == item->m_key.m_strEmail)
                return i;
        }
        return -1;
    }

    // Takes screen coordinates, as rect() returns them.
    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (int i = 0; i < childCount(); ++i) {
            QAccessibleInterface* row = child(i);
            if (row && row->rect().contains(x, y))
                return row;
        }
        return nullptr;
    }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return QString();
        switch (t) {
        case QAccessible::Name:
            return IsHeader() ? ContactAccessText::GroupName(*Group())
                              : ContactAccessText::RowName(*Entry());
        case QAccessible::Description:
            return IsHeader() ? ContactAccessText::GroupDescription(
                                    *Group(), m_pPane->m_pModel->CountGroup(Group()))
                              : ContactAccessText::RowDescription(*Entry());
        default:
            return QString();
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect local =
            IsHeader() ? m_pPane->GroupHeaderRect(Group()) : m_pPane->RowRect(Entry());
        if (local.isEmpty())
            return {};
        // Only the corner is mapped to the screen; the size stays as laid out.
        return QRect(m_pPane->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::Role role() const override { return QAccessible::TreeItem; }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.focusable = true;
        s.selectable = true;
        // The list has one current item, which counts as selected even without keyboard focus;
        // focused also needs the pane to have it.
        const bool current = m_pPane->m_keyCurrent == m_key;
        s.selected = current;
        s.focused = current && m_pPane->hasFocus();
        s.hotTracked = m_pPane->m_keyHover == m_key;
        // Cut off at the bottom band or scrolled out of the list area.
        if (rect().isEmpty() || !m_pPane->rect().contains(m_pPane->mapFromGlobal(rect().center())))
            s.offscreen = true;
        if (IsHeader()) {
            s.expandable = true;
            // Safe to dereference because isValid() has already found the group.
            s.expanded = Group()->m_bExpanded;
            s.collapsed = !Group()->m_bExpanded;
        }
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        // The cast matters: the action interface is the second base class, so its address differs
        // from that of this object, and a void pointer carries no type to correct it later.
        if (t == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    QStringList actionNames() const override
    {
        if (!isValid())
            return {};
        return {pressAction(), setFocusAction()};
    }

    QString localizedActionDescription(const QString& actionName) const override
    {
        if (actionName == pressAction())
            return IsHeader() ? QCoreApplication::translate("CContactListCtrl",
                                                            "Collapses or expands the group")
                              : QCoreApplication::translate("CContactListCtrl",
                                                            "Sends a message to the contact");
        return QAccessibleActionInterface::localizedActionDescription(actionName);
    }

    // An action may arrive after its line has gone, so it is dropped unless the item still
    // resolves.
    void doAction(const QString& actionName) override
    {
        if (!isValid())
            return;
        if (actionName == setFocusAction()) {
            m_pPane->setFocus(Qt::OtherFocusReason);
            m_pPane->SetCurrent(m_key);
        } else if (actionName == pressAction()) {
            // Pressing does what the description promises: a header flips its expanded state in
            // the model, a row starts a message with no text filled in.
            if (IsHeader())
                m_pPane->m_pModel->SetGroupExpanded(Group(), !Group()->m_bExpanded);
            else
                m_pPane->Commands().StartMessage(ContactRef::Of(*Entry()), QString());
        }
    }

    QStringList keyBindingsForAction(const QString& actionName) const override
    {
        if (actionName == pressAction())
            return {QStringLiteral("Return")};
        return {};
    }

private:
    const ContactGroup* Group() const { return m_pPane ? m_pPane->GroupOf(m_key) : nullptr; }
    const ContactEntry* Entry() const { return m_pPane ? m_pPane->EntryOf(m_key) : nullptr; }

    // The group as laid out now; none when it is not in the list (signed off, hidden).
    const GroupPlacement* Placement() const
    {
        const ContactGroup* group = Group();
        if (!group)
            return nullptr;
        const ContactListLayout::Layout& layout = m_pPane->CurrentLayout();
        // Maps a group to its position in m_listGroups: a stored 2 means the third group shown.
        const auto it = m_pPane->m_hashGroupIndex.constFind(group);
        if (it == m_pPane->m_hashGroupIndex.constEnd())
            return nullptr;
        const GroupPlacement& placed = layout.m_listGroups[*it];
        if (IsHeader())
            return &placed;
        const ContactEntry* entry = Entry();
        // Compares entry pointers, not addresses, so the same contact in another group does not
        // match.
        const bool laidOut =
            std::any_of(placed.m_listRows.begin(), placed.m_listRows.end(),
                        [entry](const RowPlacement& row) { return row.m_pEntry == entry; });
        return laidOut ? &placed : nullptr;
    }

    // Qt's cache holds the items, so one may be asked after the pane is destroyed; the pointer is
    // then null and the item answers as invalid.
    QPointer<CContactListCtrl> m_pPane;
    CContactListCtrl::ItemKey m_key;
};

// ---- the pane -------------------------------------------------------------------------------

CContactListAccessible::CContactListAccessible(CContactListCtrl* pane)
    : QAccessibleWidget(pane, QAccessible::Tree)
{
}

CContactListAccessible::~CContactListAccessible()
{
    // The items are registered with Qt on their own and would not go with the pane's interface.
    for (QAccessible::Id id : std::as_const(m_hashItems))
        QAccessible::deleteAccessibleInterface(id);
}

QString CContactListAccessible::HashKey(const CContactListCtrl::ItemKey& key)
{
    // Offline flag, group, a zero character, address. Group "Work" gives "0Work" and the zero
    // character for its header, and a row appends its address. The separator keeps group "ab" with
    // address "c" apart from group "a" with address "bc".
    return (key.m_bOfflineGroup ? QLatin1Char('1') : QLatin1Char('0')) + key.m_strGroup + QChar(0) +
           key.m_strEmail;
}

CContactListCtrl* CContactListAccessible::Pane() const
{
    // The constructor accepts no other widget type, so the static cast holds.
    return static_cast<CContactListCtrl*>(widget());
}

QString CContactListAccessible::text(QAccessible::Text t) const
{
    // While the sign-on prompt is shown, it becomes the pane's description, since it is painted
    // text that a tool could not read otherwise.
    if (t == QAccessible::Description && Pane()->CurrentLayout().m_bShowPrompt)
        return ContactListLayout::SignOnPrompt();
    return QAccessibleWidget::text(t);
}

int CContactListAccessible::GroupCount() const
{
    return int(Pane()->CurrentLayout().m_listGroups.size());
}

void CContactListAccessible::Prune() const
{
    CContactListCtrl* pane = Pane();
    // The layout is brought up to date first; otherwise the count compared below could be that of
    // an older one.
    pane->EnsureLayout();
    // Validity is checked once per layout, so repeated child queries don't walk the cache again.
    if (m_nPrunedAt == pane->LayoutCount())
        return;
    m_nPrunedAt = pane->LayoutCount();
    for (auto it = m_hashItems.begin(); it != m_hashItems.end();) {
        QAccessibleInterface* item = QAccessible::accessibleInterface(*it);
        if (item && item->isValid()) {
            ++it;
            continue;
        }
        // If Qt has already dropped the interface, there is nothing to delete and the stale id is
        // just erased.
        if (item)
            QAccessible::deleteAccessibleInterface(*it);
        // erase() returns the next position; advancing the old iterator would be invalid.
        it = m_hashItems.erase(it);
    }
}

// Returns the cached item or makes one. It does not check that the key is on show, so callers that
// can hold an old key test isValid().
QAccessibleInterface* CContactListAccessible::Item(const CContactListCtrl::ItemKey& key) const
{
    const QString hashKey = HashKey(key);
    if (const auto it = m_hashItems.constFind(hashKey); it != m_hashItems.constEnd()) {
        if (QAccessibleInterface* item = QAccessible::accessibleInterface(*it))
            return item;
    }
    auto* item = new CContactItemAccessible(Pane(), key); // owned by Qt's interface cache
    // An id whose interface has gone falls through to here, and insert() replaces it under the
    // same key.
    m_hashItems.insert(hashKey, QAccessible::registerAccessibleInterface(item));
    return item;
}

// Groups come first and the pane's child widgets after them. With 3 groups and 2 widgets the count
// is 5, and child(3) is the first widget.
int CContactListAccessible::childCount() const
{
    Prune();
    return GroupCount() + QAccessibleWidget::childCount();
}

QAccessibleInterface* CContactListAccessible::child(int index) const
{
    Prune();
    const int groups = GroupCount();
    if (index < 0)
        return nullptr;
    if (index >= groups)
        return QAccessibleWidget::child(index - groups);
    CContactListCtrl::ItemKey key;
    const ContactGroup* group = Pane()->CurrentLayout().m_listGroups[index].m_pGroup;
    key.m_strGroup = group->m_strName;
    key.m_bOfflineGroup = group->m_bOfflineGroup;
    return Item(key);
}

int CContactListAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    const int groups = GroupCount();
    if (const auto* item = dynamic_cast<const CContactItemAccessible*>(child)) {
        // A row is a child of its header, not of the pane.
        if (!item->IsHeader())
            return -1;
        const QList<GroupPlacement>& placed = Pane()->CurrentLayout().m_listGroups;
        for (int i = 0; i < placed.size(); ++i) {
            if (placed[i].m_pGroup->m_bOfflineGroup == item->Key().m_bOfflineGroup &&
                placed[i].m_pGroup->m_strName == item->Key().m_strGroup)
                return i;
        }
        return -1;
    }
    const int widgetIndex = QAccessibleWidget::indexOfChild(child);
    // The -1 must pass through unshifted: with 3 groups, adding it would give 2, the index of the
    // last group.
    return widgetIndex < 0 ? -1 : groups + widgetIndex;
}

QAccessibleInterface* CContactListAccessible::childAt(int x, int y) const
{
    // Real child widgets lie on top of the painted list, so they are asked first.
    if (QAccessibleInterface* control = QAccessibleWidget::childAt(x, y))
        return control;
    for (int i = 0; i < GroupCount(); ++i) {
        QAccessibleInterface* group = child(i);
        if (!group)
            continue;
        // A group's rectangle is its header; its rows lie below it.
        if (group->rect().contains(x, y) || group->childAt(x, y))
            return group;
    }
    return nullptr;
}

// May return a row, although rows are not direct children. Null without focus, without a current
// item, or when that item is no longer laid out.
QAccessibleInterface* CContactListAccessible::focusChild() const
{
    CContactListCtrl* pane = Pane();
    if (!pane->hasFocus() || !pane->m_keyCurrent.IsSet())
        return nullptr;
    QAccessibleInterface* item = Item(pane->m_keyCurrent);
    return item->isValid() ? item : nullptr;
}

QAccessibleInterface* CContactListAccessible::Factory(const QString& className, QObject* object)
{
    Q_UNUSED(className);
    if (auto* pane = qobject_cast<CContactListCtrl*>(object))
        return new CContactListAccessible(pane);
    // Null tells Qt that the object is not handled here, so it goes on to other factories.
    return nullptr;
}

void CContactListAccessible::Install()
{
    // The static's initialiser runs once, so repeated calls don't install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(&CContactListAccessible::Factory);
        return true;
    }();
    Q_UNUSED(installed);
}

// ---- what the pane tells assistive tools ----------------------------------------------------

void CContactListCtrl::NotifyAccessibleCurrent()
{
    // With no assistive tool active, no interface or item is created at all.
    if (!QAccessible::isActive() || !m_keyCurrent.IsSet())
        return;
    CContactListAccessible* list = PaneInterface(this);
    if (!list)
        return;
    QAccessibleInterface* item = list->Item(m_keyCurrent);
    if (!item->isValid())
        return;
    // Selection follows the keyboard's item; the focus is on it while the pane has the focus.
    QAccessibleEvent selection(item, QAccessible::Selection);
    QAccessible::updateAccessibility(&selection);
    if (hasFocus()) {
        QAccessibleEvent focus(item, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
}

void CContactListCtrl::NotifyAccessibleEntries(const QString& email)
{
    if (!QAccessible::isActive())
        return;
    CContactListAccessible* list = PaneInterface(this);
    if (!list)
        return;
    // A contact may stand in several groups, and each of its rows is a separate item that needs
    // its own events. Entries that are not laid out are skipped.
    for (const ContactEntry* entry : m_pModel->EntriesOf(email)) {
        ItemKey key;
        key.m_strGroup = entry->m_pGroup->m_strName;
        key.m_bOfflineGroup = entry->m_pGroup->m_bOfflineGroup;
        key.m_strEmail = email;
        QAccessibleInterface* item = list->Item(key);
        if (!item->isValid())
            continue;
        // Both texts are computed from the entry, so both are announced without checking which one
        // changed.
        QAccessibleEvent name(item, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&name);
        QAccessibleEvent description(item, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&description);
    }
}

void CContactListCtrl::NotifyAccessibleLayout()
{
    if (!QAccessible::isActive())
        return;
    // Sent for the pane as a whole: a tool that reacts asks for the children again, and that query
    // prunes the vanished items.
    QAccessibleEvent reorder(this, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&reorder);
}
