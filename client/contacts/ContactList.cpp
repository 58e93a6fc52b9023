/*
 * Holds the contact list as data: groups sorted by name, each owning its entries, and a separate
 * Offline Users group with one more entry per contact. A hash leads from an address to a record
 * that points at those entries without owning them, so an event for a contact updates its rows in
 * all groups together, and whoever erases an entry must also take it out of the record. Changes go
 * out as signals for the layout, one contact or one group; between BeginUpdate and EndUpdate they
 * fold into a single layoutChanged. Commands for the server go through the sink, and a timer
 * blinks the senders whose messages are held.
 */
#include "contacts/ContactList.h"

#include "contacts/ContactListLayout.h"

#include "Packet.h"

#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>

// The threshold is warning, so the debug line in Reset stays silent until the category is switched
// on.
Q_LOGGING_CATEGORY(lcContacts, "qv.contacts", QtWarningMsg)

namespace {

// The flash timer used when the caller supplies none. A coarse timer may drift by a few percent,
// which blinking tolerates.
class QtFlashTimer final : public IFlashTimer
{
public:
    QtFlashTimer() { m_timer.setTimerType(Qt::CoarseTimer); }
    void Start(int nPeriodMs) override { m_timer.start(nPeriodMs); }
    void Stop() override { m_timer.stop(); }
    bool IsActive() const override { return m_timer.isActive(); }
    void SetCallback(std::function<void()> tick) override
    {
        // Without this the earlier callback would stay connected and run beside the new one on
        // each timeout.
        QObject::disconnect(m_connection);
        m_connection = QObject::connect(&m_timer, &QTimer::timeout, std::move(tick));
    }

private:
    QTimer m_timer;
    QMetaObject::Connection m_connection;
};

inline char16_t LowerChar(QChar c)
{
    const char16_t u = c.unicode();
    // ASCII letters take a short path: 'A' is 0x41, and adding 0x20 gives 'a', 0x61. Other
    // characters use Qt's one-to-one mapping, so a comparison can go position by position.
    if (u < 0x80)
        return (u >= u'A' && u <= u'Z') ? char16_t(u + (u'a' - u'A')) : u;
    return c.toLower().unicode();
}

ContactInfo InfoOf(const ContactEntry& entry)
{
    // The group name is left empty here; GetGroupSnapshot fills it in.
    ContactInfo info;
    info.m_strEmail = entry.m_strEmail;
    info.m_strNickname = entry.m_strNickname;
    info.m_bOnline = entry.m_bShown;
    info.m_bAway = entry.m_bAway;
    return info;
}

bool NameLess(const QString& a, const QString& b)
{
    return CContactList::CompareNames(a, b) < 0;
}

} // namespace

UnreadIndicator ContactEntry::Unread() const
{
    switch (m_listUnread.size()) {
    case 0:
        return UnreadIndicator::None;
    case 1:
        return UnreadIndicator::One;
    default:
        return UnreadIndicator::Several;
    }
}

CContactList::CContactList(QObject* parent) : CContactList(std::make_unique<QtFlashTimer>(), parent)
{
}

CContactList::CContactList(std::unique_ptr<IFlashTimer> flashTimer, QObject* parent)
    : QObject(parent), m_pOfflineGroup(MakeOfflineGroup()), m_pFlashTimer(std::move(flashTimer))
{
    // A null timer is replaced, so the rest of the class uses m_pFlashTimer without testing it.
    if (!m_pFlashTimer)
        m_pFlashTimer = std::make_unique<QtFlashTimer>();
    m_pFlashTimer->SetCallback([this] { OnFlashTick(); });
}

CContactList::~CContactList() = default;

QString CContactList::OfflineGroupName()
{
    return tr("Offline Users");
}

std::unique_ptr<ContactGroup> CContactList::MakeOfflineGroup() const
{
    auto group = std::make_unique<ContactGroup>();
    group->m_strName = OfflineGroupName();
    group->m_bOfflineGroup = true;
    return group;
}

int CContactList::CompareNames(const QString& a, const QString& b)
{
    // Names compare by lower-case UTF-16 unit, not by the rules of a language, and a name that
    // begins another comes first: "Ann" is before "anna". A result of 0 means equal apart from
    // case, so it is no test for the same name.
    const qsizetype n = std::min(a.size(), b.size());
    const QChar* pa = a.constData();
    const QChar* pb = b.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ca = LowerChar(pa[i]);
        const char16_t cb = LowerChar(pb[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

// ---- change notification -------------------------------------------------------------------

void CContactList::BeginUpdate()
{
    ++m_nBatchDepth;
}

void CContactList::EndUpdate()
{
    // An EndUpdate without a BeginUpdate is ignored. With nested batches only the outermost one
    // reports: going from 2 to 1 is silent, from 1 to 0 emits once if anything changed.
    if (m_nBatchDepth == 0)
        return;
    if (--m_nBatchDepth == 0 && m_bBatchDirty) {
        // Cleared before the signal, so a slot that starts a batch of its own begins with a clean
        // flag.
        m_bBatchDirty = false;
        emit layoutChanged();
    }
}

void CContactList::NotifyLayout()
{
    if (m_nBatchDepth > 0) {
        m_bBatchDirty = true;
        return;
    }
    emit layoutChanged();
}

void CContactList::NotifyEntries(const QString& email)
{
    // The address is not remembered inside a batch: the layoutChanged at its end stands for all
    // the rows that changed.
    if (m_nBatchDepth > 0) {
        m_bBatchDirty = true;
        return;
    }
    emit entriesChanged(email);
}

void CContactList::NotifyGroup(const ContactGroup* group)
{
    if (m_nBatchDepth > 0) {
        m_bBatchDirty = true;
        return;
    }
    emit groupChanged(group);
}

void CContactList::Send(const QString& command, const QString& text, std::optional<qint32> value)
{
    // Without a sink, commands are dropped and the local change still goes ahead.
    if (!m_fnSink)
        return;
    Packet packet;
    packet.AddHeader(QStringLiteral("SERVER"), command);
    packet.AddStringParam(text);
    // Only a command that has a number carries one: SETGROUPVISIBILITY sends the group name and 1
    // or 0, ADDBLOCKED just the address.
    if (value)
        packet.AddLongParam(*value);
    packet.SetQueueStatus(1);
    m_fnSink(packet);
}

// ---- internal lookups ----------------------------------------------------------------------

ContactGroup* CContactList::MutableGroup(const ContactGroup* group) const
{
    // Only groups of this list are acted on: a pointer kept from before a removal or a Reset
    // finds nothing. Every group held here was created non-const.
    if (!group)
        return nullptr;
    // Only addresses are compared, and the group is not read, so a pointer to a deleted group can
    // be tested here.
    if (group == m_pOfflineGroup.get() || GroupIndex(group) >= 0)
        return const_cast<ContactGroup*>(group);
    return nullptr;
}

ContactGroup* CContactList::GroupByName(const QString& name) const
{
    // The match is exact, unlike the sort order: "Friends" and "friends" are two groups that can
    // stand side by side.
    for (const auto& group : m_listGroups) {
        if (group->m_strName == name)
            return group.get();
    }
    return nullptr;
}

int CContactList::GroupIndex(const ContactGroup* group) const
{
    for (size_t i = 0; i < m_listGroups.size(); ++i) {
        if (m_listGroups[i].get() == group)
            return int(i);
    }
    return -1;
}

ContactEntry* CContactList::EntryIn(const ContactRecord& record, const ContactGroup* group) const
{
    // Finds entries of normal groups only; the entry in Offline Users is kept apart in m_pOffline.
    for (ContactEntry* entry : record.m_listEntries) {
        if (entry->m_pGroup == group)
            return entry;
    }
    return nullptr;
}

// Adds an entry at its sorted place. The group owns it, and the returned pointer holds until
// EraseEntry, since later insertions move only the owning pointers. Linking it into the record is
// left to the caller, as is showing it, where m_bShown and the group's m_nShown must change
// together.
ContactEntry* CContactList::InsertEntry(ContactGroup& group, const QString& email,
                                        const QString& nickname)
{
    auto entry = std::make_unique<ContactEntry>();
    entry->m_strEmail = email;
    entry->m_strNickname = nickname;
    entry->m_strGroup = group.m_strName;
    entry->m_bBlocked = IsBlocked(email);
    entry->m_pGroup = &group;
    // A sender whose messages are still held (the flash list outlives a sign-off) blinks and
    // opens them on a click as soon as it is listed again.
    if (m_listFlashing.contains(email)) {
        entry->m_bHeldMessages = true;
        entry->m_bFlashOn = m_bFlashPhase;
    }
    ContactEntry* raw = entry.get();

    auto& list = group.m_listEntries;
    // Stop at the first entry whose nickname is strictly greater, so equal names keep their
    // arrival order. While the list is in order a binary search finds the same place.
    const auto greater = [&nickname](const std::unique_ptr<ContactEntry>& e) {
        return CompareNames(e->m_strNickname, nickname) > 0;
    };
    // The binary search is valid only on a sorted list, hence the choice by m_bOrdered. Adding
    // "bob" to Ann, Bob, Carl puts it at index 2, after the equal name, either way.
    auto pos =
        group.m_bOrdered
            ? std::upper_bound(list.begin(), list.end(), nickname,
                               [](const QString& nick, const std::unique_ptr<ContactEntry>& e) {
                                   return NameLess(nick, e->m_strNickname);
                               })
            : std::find_if(list.begin(), list.end(), greater);
    list.insert(pos, std::move(entry));
    // A disordered list may have come into order through removals or renames since the last look.
    // The check walks the whole list, so it is skipped while the order is known to hold.
    if (!group.m_bOrdered) {
        group.m_bOrdered =
            std::is_sorted(list.begin(), list.end(), [](const auto& a, const auto& b) {
                return NameLess(a->m_strNickname, b->m_strNickname);
            });
    }
    return raw;
}

// Destroys the entry, so the pointer is dead afterwards, and leaves the record in the hash alone:
// the caller must drop the pointer there too.
void CContactList::EraseEntry(ContactGroup& group, const ContactEntry* entry)
{
    auto& list = group.m_listEntries;
    auto it =
        std::find_if(list.begin(), list.end(),
                     [entry](const std::unique_ptr<ContactEntry>& e) { return e.get() == entry; });
    if (it == list.end())
        return;
    // Keeps m_nShown equal to the number of entries with m_bShown set, which CountGroup relies on.
    if ((*it)->m_bShown)
        --group.m_nShown;
    list.erase(it);
    // Taking an element out of an ordered list keeps it ordered; out of a disordered one it may
    // become ordered, which the next insertion finds out.
}

void CContactList::NoteRenamed(ContactGroup& group, const ContactEntry* entry)
{
    // A renamed entry stays where it is; only the flag is updated. As the list was in order
    // before, comparing with the two neighbours is enough. If Bob in Ann, Bob, Carl becomes Zed,
    // Carl sorts before Zed and the flag falls. The next insertion then scans from the front, and
    // Dave lands before Zed.
    if (!group.m_bOrdered)
        return;
    auto& list = group.m_listEntries;
    auto it =
        std::find_if(list.begin(), list.end(),
                     [entry](const std::unique_ptr<ContactEntry>& e) { return e.get() == entry; });
    if (it == list.end())
        return;
    if (it != list.begin() && NameLess(entry->m_strNickname, (*(it - 1))->m_strNickname))
        group.m_bOrdered = false;
    if (it + 1 != list.end() && NameLess((*(it + 1))->m_strNickname, entry->m_strNickname))
        group.m_bOrdered = false;
}

// Runs fn on each entry of a contact, the offline one included, and sends one notification if any
// call returned true. An unknown address gives false.
template <typename Fn> bool CContactList::ForEachEntry(const QString& email, Fn&& fn)
{
    auto it = m_hashContacts.find(email);
    if (it == m_hashContacts.end())
        return false;
    bool changed = false;
    // The call must stand before the ||. With the operands swapped, the first change would keep fn
    // from running on the remaining entries.
    for (ContactEntry* entry : it->m_listEntries)
        changed = fn(*entry) || changed;
    if (it->m_pOffline)
        changed = fn(*it->m_pOffline) || changed;
    if (changed)
        NotifyEntries(email);
    return changed;
}

void CContactList::ClearIndicators(ContactEntry& entry)
{
    // Held messages, the flash light and the blocked mark are not touched; they have their own
    // switches.
    entry.m_nTyping = 0;
    entry.m_listUnread.clear();
    entry.m_listPending.clear();
}

QList<const ContactEntry*> CContactList::EntriesOf(const QString& email) const
{
    QList<const ContactEntry*> result;
    auto it = m_hashContacts.constFind(email);
    if (it == m_hashContacts.constEnd())
        return result;
    for (const ContactEntry* entry : it->m_listEntries)
        result.append(entry);
    // The offline entry comes last and is included even while it is not shown, so a caller has to
    // look at m_bShown.
    if (it->m_pOffline)
        result.append(it->m_pOffline);
    return result;
}

// ---- groups --------------------------------------------------------------------------------

bool CContactList::AddGroup(QString name, bool expanded)
{
    // Comes before the test for a duplicate, so the state becomes 2 even when the group already
    // exists and false is returned.
    SetState(2);
    if (GroupByName(name))
        return false;
    auto group = std::make_unique<ContactGroup>();
    group->m_strName = name;
    group->m_bExpanded = expanded;
    // Groups sort without regard to case, and names equal apart from case keep the order in which
    // they were added.
    auto pos = std::upper_bound(m_listGroups.begin(), m_listGroups.end(), name,
                                [](const QString& n, const std::unique_ptr<ContactGroup>& g) {
                                    return NameLess(n, g->m_strName);
                                });
    m_listGroups.insert(pos, std::move(group));
    NotifyLayout();
    return true;
}

bool CContactList::RemoveGroup(QString name)
{
    auto it = std::find_if(m_listGroups.begin(), m_listGroups.end(),
                           [&name](const auto& g) { return g->m_strName == name; });
    if (it == m_listGroups.end())
        return false;
    // The group is unlinked but lives until the function returns. Its entries are therefore still
    // valid while their records are updated, and listeners to the layout signal already see a list
    // without it.
    std::unique_ptr<ContactGroup> group = std::move(*it);
    m_listGroups.erase(it);
    for (const auto& entry : group->m_listEntries) {
        auto rec = m_hashContacts.find(entry->m_strEmail);
        if (rec == m_hashContacts.end())
            continue;
        rec->m_listEntries.removeOne(entry.get());
        // A contact left in no group disappears altogether. One listed in Friends and Work
        // survives the removal of Work; when Friends goes too, its offline entry and its record
        // are erased.
        if (rec->m_listEntries.isEmpty()) {
            if (rec->m_pOffline)
                EraseEntry(*m_pOfflineGroup, rec->m_pOffline);
            m_hashContacts.erase(rec);
        }
    }
    NotifyLayout();
    return true;
}

const ContactGroup* CContactList::FindGroup(const QString& name) const
{
    return GroupByName(name);
}

QStringList CContactList::GetGroupNames() const
{
    QStringList names;
    names.reserve(qsizetype(m_listGroups.size()));
    for (const auto& group : m_listGroups)
        names.append(group->m_strName);
    return names;
}

void CContactList::SetGroupExpanded(const ContactGroup* constGroup, bool expanded)
{
    ContactGroup* group = MutableGroup(constGroup);
    if (!group)
        return;
    if (group->m_bExpanded != expanded) {
        group->m_bExpanded = expanded;
        // Opening or closing a group with no rows to show moves nothing, so the layout signal is
        // saved.
        if (group->m_nShown > 0 || m_bShowOffline)
            NotifyLayout();
        // Offline Users exists only on this side, so its state is not sent.
        if (!group->m_bOfflineGroup)
            Send(QStringLiteral("SETGROUPVISIBILITY"), group->m_strName, expanded ? 1 : 0);
    }
    // Sent even when the group was already in the state asked for.
    NotifyGroup(group);
}

GroupSnapshot CContactList::GetGroupSnapshot(const ContactGroup* group) const
{
    GroupSnapshot snapshot;
    // A null or outdated pointer gives an empty snapshot rather than an access to a deleted group.
    if (!MutableGroup(group))
        return snapshot;
    snapshot.m_strName = group->m_strName;
    snapshot.m_bExpanded = group->m_bExpanded;
    snapshot.m_listContacts.reserve(group->Count());
    for (const auto& entry : group->m_listEntries) {
        ContactInfo info = InfoOf(*entry);
        info.m_strGroup = group->m_strName;
        snapshot.m_listContacts.append(std::move(info));
    }
    return snapshot;
}

QList<GroupSnapshot> CContactList::GetGroupSnapshots() const
{
    QList<GroupSnapshot> result;
    result.reserve(qsizetype(m_listGroups.size()));
    for (const auto& group : m_listGroups)
        result.append(GetGroupSnapshot(group.get()));
    return result;
}

QList<std::pair<QString, QString>> CContactList::GetGroupMembers(const ContactGroup* group) const
{
    QList<std::pair<QString, QString>> result;
    if (!MutableGroup(group))
        return result;
    result.reserve(group->Count());
    for (const auto& entry : group->m_listEntries)
        result.append({entry->m_strEmail, entry->m_strNickname});
    return result;
}

QStringList CContactList::GetOnlineMembers(const ContactGroup* group) const
{
    QStringList result;
    if (!MutableGroup(group))
        return result;
    for (const auto& entry : group->m_listEntries) {
        if (entry->m_bShown)
            result.append(entry->m_strEmail);
    }
    return result;
}

GroupCount CContactList::CountGroup(const ContactGroup* group) const
{
    if (!MutableGroup(group))
        return {};
    // The shown entries come first, then the rest: five entries with two shown give 2 and 3.
    return {group->m_nShown, group->Count() - group->m_nShown};
}

// ---- contacts ------------------------------------------------------------------------------

bool CContactList::AddContact(QString groupName, QString email, QString nickname)
{
    ContactGroup* group = GroupByName(groupName);
    if (!group)
        return false;
    // The subscript creates a missing record, so it comes after the group test; otherwise an
    // unknown group would leave an empty record behind. The reference stays valid below because
    // InsertEntry does not change the hash.
    ContactRecord& record = m_hashContacts[email];
    bool created = false;
    // A contact already in this group keeps its entry and its nickname; the nickname passed in is
    // not applied.
    if (!EntryIn(record, group)) {
        record.m_listEntries.append(InsertEntry(*group, email, nickname));
        created = true;
    }
    // There is one offline entry per contact, however many groups list it.
    if (!record.m_pOffline) {
        // The contact counts as offline until LOGIN or LOGGEDON says otherwise.
        record.m_pOffline = InsertEntry(*m_pOfflineGroup, email, nickname);
        record.m_pOffline->m_bShown = true;
        ++m_pOfflineGroup->m_nShown;
        created = true;
    }
    if (created)
        NotifyLayout();
    return true;
}

// With a group name only that group's entry goes, without one the contact leaves all groups. False
// means that nothing was removed.
bool CContactList::RemoveContact(QString email, QString groupName)
{
    auto rec = m_hashContacts.find(email);
    bool held = false;
    if (!groupName.isEmpty()) {
        ContactGroup* group = GroupByName(groupName);
        if (!group || rec == m_hashContacts.end())
            return false;
        ContactEntry* entry = EntryIn(*rec, group);
        if (!entry)
            return false;
        rec->m_listEntries.removeOne(entry);
        EraseEntry(*group, entry);
        held = true;
    } else {
        if (rec == m_hashContacts.end())
            return false;
        // EraseEntry changes the group's list and not this one, so the loop is undisturbed. The
        // pointers are dead after it, and the list is cleared before anything reads them.
        for (ContactEntry* entry : std::as_const(rec->m_listEntries))
            EraseEntry(*entry->m_pGroup, entry);
        held = !rec->m_listEntries.isEmpty();
        rec->m_listEntries.clear();
    }
    // A record must not outlive its last group entry, so the offline entry and then the record go
    // with it.
    if (rec->m_listEntries.isEmpty()) {
        if (rec->m_pOffline)
            EraseEntry(*m_pOfflineGroup, rec->m_pOffline);
        m_hashContacts.erase(rec);
    }
    NotifyLayout();
    return held;
}

// With a group name, answers for that group alone and leaves groupNames untouched. Without one,
// appends the names of all the contact's groups to groupNames, which is not cleared first, and
// takes the details from the last group in list order: for Friends and Work, the entry in Work.
std::optional<ContactInfo> CContactList::FindContact(const QString& email, const QString& groupName,
                                                     QStringList* groupNames) const
{
    auto rec = m_hashContacts.constFind(email);
    if (rec == m_hashContacts.constEnd())
        return std::nullopt;
    if (!groupName.isEmpty()) {
        const ContactGroup* group = GroupByName(groupName);
        const ContactEntry* entry = group ? EntryIn(*rec, group) : nullptr;
        if (!entry)
            return std::nullopt;
        return InfoOf(*entry);
    }
    // Also guards the call to last() below, which needs at least one element.
    if (rec->m_listEntries.isEmpty())
        return std::nullopt;
    // The entries of a record are kept in the order they were added; report them in list order.
    QList<std::pair<int, const ContactEntry*>> ordered;
    ordered.reserve(rec->m_listEntries.size());
    for (const ContactEntry* entry : rec->m_listEntries)
        ordered.append({GroupIndex(entry->m_pGroup), entry});
    std::sort(ordered.begin(), ordered.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    if (groupNames) {
        for (const auto& [index, entry] : ordered)
            groupNames->append(entry->m_strGroup);
    }
    return InfoOf(*ordered.last().second);
}

QList<ContactInfo> CContactList::GetUniqueContacts() const
{
    QList<ContactInfo> result;
    result.reserve(m_hashContacts.size());
    QSet<QString> seen;
    seen.reserve(m_hashContacts.size());
    for (const auto& group : m_listGroups) {
        for (const auto& entry : group->m_listEntries) {
            // A contact in several groups is reported once, with the details from the first of
            // them in list order.
            if (seen.contains(entry->m_strEmail))
                continue;
            seen.insert(entry->m_strEmail);
            result.append(InfoOf(*entry));
        }
    }
    return result;
}

void CContactList::GetAllContacts(QStringList& emails, QStringList& nicknames,
                                  bool onlineOnly) const
{
    QSet<QString> seen;
    seen.reserve(m_hashContacts.size());
    for (const auto& group : m_listGroups) {
        for (const auto& entry : group->m_listEntries) {
            // Tested before the address is marked as seen, so an entry passed over here does not
            // hide a shown entry of the same contact in a later group.
            if (onlineOnly && !entry->m_bShown)
                continue;
            if (seen.contains(entry->m_strEmail))
                continue;
            seen.insert(entry->m_strEmail);
            // The two lists grow in step, so equal indexes belong to the same contact. They are
            // appended to, not cleared.
            emails.append(entry->m_strEmail);
            nicknames.append(entry->m_strNickname);
        }
    }
}

bool CContactList::SetNickname(QString email, QString nickname)
{
    auto rec = m_hashContacts.find(email);
    if (rec == m_hashContacts.end())
        return false;
    for (ContactEntry* entry : std::as_const(rec->m_listEntries)) {
        entry->m_strNickname = nickname;
        // The row keeps its place in the group; only the note about the order is brought up to
        // date.
        NoteRenamed(*entry->m_pGroup, entry);
    }
    if (rec->m_pOffline) {
        rec->m_pOffline->m_strNickname = nickname;
        NoteRenamed(*m_pOfflineGroup, rec->m_pOffline);
    }
    NotifyEntries(email);
    return !rec->m_listEntries.isEmpty();
}

bool CContactList::SetNicknameInGroup(QString groupName, QString email, QString nickname)
{
    ContactGroup* group = GroupByName(groupName);
    auto rec = m_hashContacts.find(email);
    if (!group || rec == m_hashContacts.end())
        return false;
    ContactEntry* entry = EntryIn(*rec, group);
    if (!entry)
        return false;
    entry->m_strNickname = nickname;
    NoteRenamed(*group, entry);
    // The offline entry is shared by all groups, so it takes the name set last, while entries in
    // other groups keep theirs.
    if (rec->m_pOffline) {
        rec->m_pOffline->m_strNickname = nickname;
        NoteRenamed(*m_pOfflineGroup, rec->m_pOffline);
    }
    NotifyEntries(email);
    return true;
}

// ---- presence and indicators ---------------------------------------------------------------

bool CContactList::SetContactOnline(QString email, bool away)
{
    auto rec = m_hashContacts.find(email);
    if (rec == m_hashContacts.end())
        return false;
    bool becameOnline = false;
    for (ContactEntry* entry : std::as_const(rec->m_listEntries)) {
        // A sign-on also ends whatever was in flight: typing, pending and unread marks go out.
        ClearIndicators(*entry);
        // An entry already online keeps its away state; a repeated sign-on only clears its marks.
        if (entry->m_bShown)
            continue;
        entry->m_bAway = away;
        entry->m_bShown = true;
        ++entry->m_pGroup->m_nShown;
        becameOnline = true;
    }
    bool leftOffline = false;
    // In Offline Users m_bShown has the opposite sense: it is set while the contact is offline. A
    // contact in two groups who signs on raises both groups' counts by one and lowers this one.
    if (ContactEntry* offline = rec->m_pOffline; offline && offline->m_bShown) {
        offline->m_bShown = false;
        --m_pOfflineGroup->m_nShown;
        leftOffline = true;
    }
    // Rows that appear or vanish need a new layout. Otherwise the rows are only redrawn, since
    // their marks may have been cleared.
    if (becameOnline || leftOffline)
        NotifyLayout();
    else
        NotifyEntries(email);
    return becameOnline;
}

bool CContactList::SetContactOffline(QString email)
{
    auto rec = m_hashContacts.find(email);
    if (rec == m_hashContacts.end())
        return false;
    bool changed = false;
    for (ContactEntry* entry : std::as_const(rec->m_listEntries)) {
        if (!entry->m_bShown)
            continue;
        entry->m_bShown = false;
        --entry->m_pGroup->m_nShown;
        changed = true;
    }
    bool enteredOffline = false;
    if (ContactEntry* offline = rec->m_pOffline) {
        // Only the offline entry's marks are cleared here; those of the group entries go at the
        // next sign-on.
        ClearIndicators(*offline);
        if (!offline->m_bShown) {
            offline->m_bAway = false;
            offline->m_bShown = true;
            ++m_pOfflineGroup->m_nShown;
            enteredOffline = true;
        }
    }
    if (changed || enteredOffline)
        NotifyLayout();
    else
        NotifyEntries(email);
    return changed;
}

void CContactList::SetAllOffline()
{
    // The batch turns one signal per contact into one for all. The loop runs over copies, so it
    // does not depend on the entries being changed.
    UpdateBatch batch(*this);
    for (const ContactInfo& info : GetUniqueContacts())
        SetContactOffline(info.m_strEmail);
    m_bBatchDirty = true; // redraw even when nothing was online
}

bool CContactList::SetAway(QString email, QString message)
{
    return ForEachEntry(email, [&](ContactEntry& e) {
        // A new message counts as a change even when the contact is already away; the same message
        // again does not.
        const bool changed = !e.m_bAway || e.m_strAwayMessage != message;
        e.m_bAway = true;
        e.m_strAwayMessage = message;
        return changed;
    });
}

bool CContactList::SetBack(QString email)
{
    // The exchange returns the old value, so only a contact that was away counts as changed. The
    // away message stays stored, but is not described while the flag is off.
    return ForEachEntry(email, [](ContactEntry& e) { return std::exchange(e.m_bAway, false); });
}

bool CContactList::TypingStarted(QString email)
{
    return ForEachEntry(email, [](ContactEntry& e) {
        // A count, not a flag: after two starts, one stop still leaves the contact typing.
        ++e.m_nTyping;
        return true;
    });
}

bool CContactList::TypingStopped(QString email)
{
    return ForEachEntry(email, [](ContactEntry& e) {
        // A stop without a start is ignored, so the count cannot fall below zero and swallow a
        // later start.
        if (e.m_nTyping <= 0)
            return false;
        --e.m_nTyping;
        return true;
    });
}

bool CContactList::MessagePending(QString email, QString messageId)
{
    return ForEachEntry(email, [&](ContactEntry& e) {
        // The same id reported twice is kept once.
        if (e.m_listPending.contains(messageId))
            return false;
        e.m_listPending.append(messageId);
        return true;
    });
}

bool CContactList::MessageReceived(QString email, QString messageId)
{
    return ForEachEntry(email, [&](ContactEntry& e) {
        // Moves the id from pending to unread, and adds it to unread even if it was never pending.
        // Message "7" goes from pending to one unread message here, and MessageRead then takes it
        // off.
        bool changed = e.m_listPending.removeAll(messageId) > 0;
        if (!e.m_listUnread.contains(messageId)) {
            e.m_listUnread.append(messageId);
            changed = true;
        }
        return changed;
    });
}

bool CContactList::MessageRead(QString email, QString messageId)
{
    return ForEachEntry(email,
                        [&](ContactEntry& e) { return e.m_listUnread.removeAll(messageId) > 0; });
}

void CContactList::SetFlashLights(bool on)
{
    for (const QString& email : std::as_const(m_listFlashing)) {
        auto rec = m_hashContacts.find(email);
        // An address can be on the flash list without being a contact; it is passed over until it
        // is listed again.
        if (rec == m_hashContacts.end())
            continue;
        bool changed = false;
        for (ContactEntry* entry : std::as_const(rec->m_listEntries))
            changed = std::exchange(entry->m_bFlashOn, on) != on || changed;
        if (rec->m_pOffline)
            changed = std::exchange(rec->m_pOffline->m_bFlashOn, on) != on || changed;
        if (changed)
            NotifyEntries(email);
    }
}

void CContactList::SetFlashing(QString email, bool on)
{
    // Puts out all lights while the address is still on the list. Once it is taken off below,
    // SetFlashLights would no longer reach it and its rows could stay lit.
    SetFlashLights(false);
    auto rec = m_hashContacts.find(email);
    if (on) {
        if (!m_listFlashing.contains(email))
            m_listFlashing.append(email);
        if (rec != m_hashContacts.end()) {
            for (ContactEntry* entry : std::as_const(rec->m_listEntries)) {
                // Opens the group so that the blinking row can be seen; if it was closed, the
                // server is told as well.
                SetGroupExpanded(entry->m_pGroup, true);
                entry->m_bHeldMessages = true;
            }
            // The offline row takes part only while the contact is listed there; otherwise Offline
            // Users would open for nothing.
            if (ContactEntry* offline = rec->m_pOffline; offline && offline->m_bShown) {
                offline->m_bHeldMessages = true;
                SetGroupExpanded(m_pOfflineGroup.get(), true);
            }
            NotifyLayout();
        }
    } else {
        m_listFlashing.removeAll(email);
        if (rec != m_hashContacts.end()) {
            for (ContactEntry* entry : std::as_const(rec->m_listEntries))
                entry->m_bHeldMessages = false;
            if (ContactEntry* offline = rec->m_pOffline; offline && offline->m_bShown)
                offline->m_bHeldMessages = false;
            NotifyEntries(email);
        }
    }
    if (!m_listFlashing.isEmpty()) {
        // All waiting senders are lit together, so a new one blinks in step with the others.
        SetFlashLights(true);
        m_pFlashTimer->Start(kFlashPeriodMs);
    } else {
        // The timer runs only while somebody is on the flash list.
        m_pFlashTimer->Stop();
        m_bFlashPhase = false;
    }
}

void CContactList::OnFlashTick()
{
    // One phase serves all senders, and InsertEntry gives it to a row added in the middle of a
    // blink.
    m_bFlashPhase = !m_bFlashPhase;
    SetFlashLights(m_bFlashPhase);
}

// ---- block list ----------------------------------------------------------------------------

bool CContactList::IsBlocked(const QString& email) const
{
    // The set answers the lookup and the list keeps the order of blocking, so both must change
    // together.
    return m_setBlocked.contains(email);
}

bool CContactList::BlockContact(QString email, bool notifyServer)
{
    if (IsBlocked(email))
        return false;
    if (notifyServer)
        Send(QStringLiteral("ADDBLOCKED"), email);
    m_listBlocked.append(email);
    m_setBlocked.insert(email);
    // True only for entries that were not blocked yet. The address need not be a contact at all:
    // InsertEntry reads the set when one is added later.
    ForEachEntry(email, [](ContactEntry& e) { return !std::exchange(e.m_bBlocked, true); });
    return true;
}

bool CContactList::UnblockContact(QString email)
{
    if (!IsBlocked(email))
        return false;
    Send(QStringLiteral("DELETEBLOCKED"), email);
    m_listBlocked.removeAll(email);
    m_setBlocked.remove(email);
    ForEachEntry(email, [](ContactEntry& e) { return std::exchange(e.m_bBlocked, false); });
    return true;
}

// ---- the list as a whole -------------------------------------------------------------------

void CContactList::ToggleShowOffline()
{
    m_bShowOffline = !m_bShowOffline;
    emit showOfflineChanged(m_bShowOffline);
    NotifyLayout();
}

QString CContactList::ShowOfflineCaption() const
{
    return ContactListLayout::SwitchCaption(m_bShowOffline);
}

void CContactList::SetState(int state)
{
    // Setting the same state again is silent, so AddGroup can call this for each group.
    if (m_nState == state)
        return;
    m_nState = state;
    emit stateChanged(state);
    NotifyLayout();
}

void CContactList::Reset()
{
    // The records go first, because they point at entries that the groups own and are about to
    // delete.
    m_hashContacts.clear();
    m_listGroups.clear();
    m_pOfflineGroup = MakeOfflineGroup();
    // The block list is emptied without telling the server. The flash list is kept, so held
    // messages show again when their senders are added anew.
    m_listBlocked.clear();
    m_setBlocked.clear();
    qCDebug(lcContacts) << "contact list reset";
    // SetState would send a layout signal of its own when the state changes; done this way, one
    // signal goes out in either case.
    if (m_nState != 0) {
        m_nState = 0;
        emit stateChanged(0);
    }
    NotifyLayout();
}
