// Rules of the contact list model: ordering, the Offline Users group, presence, indicators,
// flashing on an injected timer, the block list and the packets the model sends.

#include "contacts/ContactList.h"

#include "Packet.h"

#include <QSignalSpy>
#include <QTest>

#include <random>

namespace {

// Stands in for a real timer: it records what the model asks for and fires when a test calls Tick,
// so the blink tests need no waiting.
class FakeFlashTimer final : public IFlashTimer
{
public:
    // Counts each call, even when the timer is already active, so a test can tell a restart from a
    // timer left running.
    void Start(int nPeriodMs) override
    {
        m_nPeriod = nPeriodMs;
        m_bActive = true;
        ++m_nStarts;
    }
    // Clears just the active flag. The last period, the start count and the callback stay readable
    // after a stop.
    void Stop() override { m_bActive = false; }
    bool IsActive() const override { return m_bActive; }
    void SetCallback(std::function<void()> tick) override { m_fnTick = std::move(tick); }
    // Runs the callback whether or not the timer is active. A callback must have been set before,
    // since calling an empty std::function throws.
    void Tick() { m_fnTick(); }

    int m_nPeriod = 0;
    int m_nStarts = 0;
    bool m_bActive = false;
    std::function<void()> m_fnTick;
};

// What left the model, as "COMMAND to param param ..." with the queue status.
struct Sent
{
    // The command and the addressee are in upper case, whatever case the model used. The
    // parameters keep theirs.
    QString m_strText;
    qint32 m_nQueueStatus = 0;
};

// Builds a list around a fake timer and records each packet it sends. The sink captures this, so a
// Fixture must stay where it was built: after a move the sink would still write to the old object.
struct Fixture
{
    // Groups are created expanded, in the order given.
    explicit Fixture(const QStringList& groups = {})
    {
        auto timer = std::make_unique<FakeFlashTimer>();
        // The raw pointer has to be taken before the move below empties the unique_ptr.
        m_pTimer = timer.get();
        m_pList = std::make_unique<CContactList>(std::move(timer));
        // Installed before the groups are added, so a packet sent by AddGroup would show up in
        // m_listSent too.
        m_pList->SetPacketSink([this](const Packet& p) {
            QStringList words{p.m_strCommand.toUpper(), p.m_strTo.toUpper()};
            for (int i = 0; i < p.ParamCount(); ++i) {
                // A "long" parameter has its own getter and is turned into digits here. A group
                // name and a long 0 thus end up as "My Group 0" in the text.
                words << (p.m_listParams[i].m_strType == "long"
                              ? QString::number(p.GetLongAtIndex(i))
                              : p.GetStringAtIndex(i));
            }
            // The queue status is kept beside the text, so tests that care just about the packets
            // can compare sentTexts alone.
            m_listSent.append({words.join(u' '), p.GetQueueStatus()});
        });
        for (const QString& name : groups)
            m_pList->AddGroup(name, true);
    }
    CContactList& list() { return *m_pList; }
    QStringList sentTexts() const
    {
        QStringList out;
        for (const Sent& s : m_listSent)
            out << s.m_strText;
        return out;
    }

    // Not owned: ownership went to the list in the constructor, so use this pointer only while
    // m_pList is alive.
    FakeFlashTimer* m_pTimer = nullptr;
    std::unique_ptr<CContactList> m_pList;
    QList<Sent> m_listSent;
};

// Reads the nicknames in stored order. Hidden entries are included, because m_bShown is not looked
// at. The group must not be null.
QStringList NicknamesOf(const ContactGroup* group)
{
    QStringList out;
    for (const auto& e : group->m_listEntries)
        out << e->m_strNickname;
    return out;
}

// Finds the first entry whose address matches exactly, case included, or returns null. Most
// callers dereference the result at once, so the address must be in the group. Tests also hold the
// pointer across later changes, which works as long as the entry itself is neither removed nor
// reallocated.
const ContactEntry* EntryOf(const ContactGroup* group, const QString& email)
{
    for (const auto& e : group->m_listEntries) {
        if (e->m_strEmail == email)
            return e.get();
    }
    return nullptr;
}

} // namespace

// Qt Test runs each private slot as a test of its own, except the ones ending in _data, which
// supply rows to the slot of the same name. Each test builds its own list, so no state passes from
// one to the next.
class TestContactList : public QObject
{
    Q_OBJECT
private slots:
    void groupOrder_data();
    void groupOrder();
    void entryOrder_data();
    void entryOrder();
    void insertionAfterRenameWalksFromHead();
    void orderMatchesLinearWalk();
    void groupRules();
    void contactInTwoGroups();
    void removeGroupKeepsContactsOfOtherGroups();
    void removeContactFromEveryGroup();
    void presenceResults();
    void awayWhileOfflineReplacedAtSignOn();
    void offlineClearsOfflineEntryIndicators();
    void setAllOfflineSignalsOnce();
    void messageIndicators_data();
    void messageIndicators();
    void typingCount();
    void blockList();
    void nicknames();
    void queries();
    void groupExpandedPackets();
    void flashingExpandsAndBlinks();
    void flashingOfflineContact();
    void defaultTimerBlinks();
    void resetKeepsFlashListAndShowOffline();
    void toggleShowOffline();
    void changeSignals();
};

void TestContactList::groupOrder_data()
{
    // The column names must match the QFETCH names in groupOrder, and so must the types.
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("case ignored") << QStringList{"work", "Family", "buddies"}
                                  << QStringList{"buddies", "Family", "work"};
    // The three spellings compare as equal, so each newcomer goes behind the ones already there.
    // "Zoo" arrives second but ends last.
    QTest::newRow("equal names keep arrival")
        << QStringList{"friends", "Zoo", "Friends", "FRIENDS"}
        << QStringList{"friends", "Friends", "FRIENDS", "Zoo"};
    // Compared as lower case: '[' (0x5b) comes before 'a', '_' (0x5f) too.
    QTest::newRow("lower-case byte order")
        << QStringList{"a", "[x]", "B", "_y"} << QStringList{"[x]", "_y", "a", "B"};
    // A name that is the start of another sorts before it, so the empty name leads the list.
    QTest::newRow("prefix first") << QStringList{"abc", "ab", "", "a"}
                                  << QStringList{"", "a", "ab", "abc"};
}

void TestContactList::groupOrder()
{
    QFETCH(QStringList, added);
    QFETCH(QStringList, expected);
    Fixture f;
    for (const QString& name : added)
        QVERIFY(f.list().AddGroup(name, true));
    // The groups were added one at a time, so this order comes from the insertions alone; no sort
    // is called.
    QCOMPARE(f.list().GetGroupNames(), expected);
}

void TestContactList::entryOrder_data()
{
    QTest::addColumn<QStringList>("nicknames");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("sorted ignoring case")
        << QStringList{"zed", "Bob", "alice", "Carl"} << QStringList{"alice", "Bob", "Carl", "zed"};
    QTest::newRow("empty first") << QStringList{"bob", "", "al"} << QStringList{"", "al", "bob"};
    // "abe" arrives last but goes to the front, because 'b' is below 'n' in the second letter. The
    // three spellings of "ann" stay in order of arrival.
    QTest::newRow("equal keep arrival")
        << QStringList{"Ann", "ann", "ANN", "abe"} << QStringList{"abe", "Ann", "ann", "ANN"};
}

void TestContactList::entryOrder()
{
    QFETCH(QStringList, nicknames);
    QFETCH(QStringList, expected);
    Fixture f({"g"});
    // Each nickname gets its own address (u0@x, u1@x and so on). With a shared address the later
    // adds would find an existing entry and change nothing.
    for (int i = 0; i < nicknames.size(); ++i)
        QVERIFY(f.list().AddContact("g", QString("u%1@x").arg(i), nicknames[i]));
    QCOMPARE(NicknamesOf(f.list().FindGroup("g")), expected);
    // The Offline Users group orders by nickname the same way.
    QCOMPARE(NicknamesOf(f.list().OfflineGroup()), expected);
}

// A rename can leave a group unsorted, and this fixes where later contacts go in such a group. A
// binary search counts on sorted names, so it could pick another place than the walk.
void TestContactList::insertionAfterRenameWalksFromHead()
{
    Fixture f({"g"});
    f.list().AddContact("g", "b@x", "b");
    f.list().AddContact("g", "c@x", "c");
    f.list().AddContact("g", "d@x", "d");
    // The renamed entry keeps its place, giving b, a, d, which is no longer sorted.
    QVERIFY(f.list().SetNickname("c@x", "a"));
    QCOMPARE(NicknamesOf(f.list().FindGroup("g")), (QStringList{"b", "a", "d"}));
    // The walk stops at the first name strictly greater: "d", not "b".
    f.list().AddContact("g", "bb@x", "bb");
    // The walk for "bb" passes "b" and "a", since neither is greater, and stops at "d".
    QCOMPARE(NicknamesOf(f.list().FindGroup("g")), (QStringList{"b", "a", "bb", "d"}));
    // "A" compares as "a", and the head "b" is already greater, so it goes first. It never gets as
    // far as the equal "a" further down.
    f.list().AddContact("g", "a0@x", "A");
    QCOMPARE(NicknamesOf(f.list().FindGroup("g")), (QStringList{"A", "b", "a", "bb", "d"}));
}

void TestContactList::orderMatchesLinearWalk()
{
    // Random adds, renames and removals in one group against the plain rule: walk from the
    // head, insert before the first strictly greater nickname; renames never move an entry.
    Fixture f({"g"});
    // Plain copy of what the group should hold, in order. Each step changes it by the simple rule
    // and then makes the matching call on the model.
    QList<std::pair<QString, QString>> reference; // (e-mail, nickname)
    // Default seeded, so the sequence is the same on each run and a failure can be repeated.
    std::minstd_rand random;
    const auto nick = [&random] {
        // Chosen to collide: the empty name, pairs that differ just in case, prefixes, and two
        // characters that sort between the upper and lower case letters.
        static const QStringList names{"", "a", "A", "b", "B", "ab", "Ab", "ba", "c", "[", "_"};
        return names[int(random() % names.size())];
    };
    for (int step = 0; step < 2000; ++step) {
        // 40 addresses over 2000 steps, so adds often meet an address already present, and renames
        // and removals sometimes find nothing to do.
        const QString email = QString("u%1@x").arg(int(random() % 40));
        const auto it = std::find_if(reference.begin(), reference.end(),
                                     [&](const auto& e) { return e.first == email; });
        switch (random() % 3) {
        case 0: {
            // Adding an address the group holds already changes nothing.
            const QString n = nick();
            if (it == reference.end()) {
                // Strictly greater, so an equal nickname is passed over and the new entry lands
                // behind it. With >= here, equal names would end up in reverse order of arrival.
                auto pos = std::find_if(reference.begin(), reference.end(), [&](const auto& e) {
                    return CContactList::CompareNames(e.second, n) > 0;
                });
                reference.insert(pos, {email, n});
            }
            // Called even when the reference skipped the add, so the model has to ignore the
            // duplicate by itself.
            f.list().AddContact("g", email, n);
            break;
        }
        case 1:
            if (it != reference.end()) {
                // The nickname changes in place and the reference is not reordered, matching a
                // rename in the model.
                it->second = nick();
                f.list().SetNicknameInGroup("g", email, it->second);
            }
            break;
        default:
            if (it != reference.end()) {
                // The erase makes the iterator invalid, so the call below uses the address and not
                // the iterator.
                reference.erase(it);
                f.list().RemoveContact(email, "g");
            }
            break;
        }
    }
    QStringList expected;
    for (const auto& e : std::as_const(reference))
        expected << e.first;
    // Addresses are compared rather than nicknames. Many entries share a nickname, and a swap
    // between two of them would not show.
    QStringList actual;
    for (const auto& e : f.list().FindGroup("g")->m_listEntries)
        actual << e->m_strEmail;
    QCOMPARE(actual, expected);
    // With a single group, Offline Users must hold exactly one entry for each contact left in it.
    QCOMPARE(f.list().OfflineGroup()->Count(), reference.size());
}

void TestContactList::groupRules()
{
    Fixture f;
    QSignalSpy states(&f.list(), &CContactList::stateChanged);
    QCOMPARE(f.list().GetState(), 0);
    // Starts from a state that is neither 0 nor 2, so the change to 2 below must come from
    // AddGroup.
    f.list().SetState(1);
    QVERIFY(f.list().AddGroup("Friends", false));
    QCOMPARE(f.list().GetState(), 2);
    // Sorting ignores case but identity does not: "friends" is a second group beside "Friends",
    // and "FRIENDS" finds neither.
    QVERIFY(f.list().AddGroup("friends", true));
    QVERIFY(!f.list().AddGroup("Friends", true));
    QCOMPARE(f.list().GetGroupNames(), (QStringList{"Friends", "friends"}));
    QCOMPARE(f.list().FindGroup("Friends")->m_bExpanded, false);
    QCOMPARE(f.list().FindGroup("FRIENDS"), nullptr);
    // One signal from SetState(1) and one from the first AddGroup. The later AddGroup calls find
    // the state already at 2 and signal nothing.
    QCOMPARE(states.size(), 2);

    // A refused AddGroup still marks the list populated.
    f.list().Reset();
    QCOMPARE(f.list().GetState(), 0);
    f.list().AddGroup("x", true);
    f.list().Reset();
    QVERIFY(f.list().AddGroup("y", true));
    // Puts the state back to 0 while "y" stays in the list, so the refused duplicate is what
    // raises it to 2 again.
    f.list().SetState(0);
    QVERIFY(!f.list().AddGroup("y", true));
    QCOMPARE(f.list().GetState(), 2);

    QVERIFY(!f.list().AddContact("missing", "a@x", "A"));
    QVERIFY(!f.list().RemoveGroup("missing"));
    QVERIFY(f.list().RemoveGroup("y"));
    QVERIFY(f.list().GetGroupNames().isEmpty());
}

void TestContactList::contactInTwoGroups()
{
    Fixture f({"A", "B"});
    QVERIFY(f.list().AddContact("A", "sam@x", "Sam"));
    QVERIFY(f.list().AddContact("B", "sam@x", "Sammy"));
    // Reports success although nothing is added: true means the contact is in the group, not that
    // it is new.
    QVERIFY(f.list().AddContact("A", "sam@x", "Other")); // existing entry left unchanged
    const ContactGroup* a = f.list().FindGroup("A");
    const ContactGroup* b = f.list().FindGroup("B");
    const ContactGroup* off = f.list().OfflineGroup();
    QCOMPARE(NicknamesOf(a), QStringList{"Sam"});
    // Offline Users has one entry for each address, however many groups hold it.
    QCOMPARE(off->Count(), 1);
    QCOMPARE(off->m_nShown, 1);
    QVERIFY(off->m_bOfflineGroup);
    QCOMPARE(off->m_strName, QString("Offline Users"));

    // Going online shows the entry in both groups and hides the one in Offline Users. The hidden
    // entry is not removed, so its Count stays 1 while m_nShown drops to 0.
    QVERIFY(f.list().SetContactOnline("sam@x", false));
    QVERIFY(EntryOf(a, "sam@x")->m_bShown && EntryOf(b, "sam@x")->m_bShown);
    QCOMPARE(a->m_nShown, 1);
    QCOMPARE(b->m_nShown, 1);
    QVERIFY(!EntryOf(off, "sam@x")->m_bShown);
    QCOMPARE(off->m_nShown, 0);
    // GroupCount holds the online number first, then the offline number.
    QCOMPARE(f.list().CountGroup(a), (GroupCount{1, 0}));

    // The contact was online and shown, so the removal must lower m_nShown along with Count.
    QVERIFY(f.list().RemoveContact("sam@x", "A"));
    QCOMPARE(a->Count(), 0);
    QCOMPARE(a->m_nShown, 0);
    // B still holds the contact, so the Offline Users entry stays. It goes when the last group
    // lets go of the contact, three lines down.
    QCOMPARE(off->Count(), 1);
    QVERIFY(!f.list().RemoveContact("sam@x", "A"));
    QVERIFY(f.list().RemoveContact("sam@x", "B"));
    QCOMPARE(off->Count(), 0);
    QVERIFY(!f.list().FindContact("sam@x", ""));
    QCOMPARE(f.list().ContactCount(), 0);
}

void TestContactList::removeGroupKeepsContactsOfOtherGroups()
{
    Fixture f({"A", "B"});
    f.list().AddContact("A", "both@x", "Both");
    f.list().AddContact("B", "both@x", "Both");
    f.list().AddContact("A", "only@x", "Only");
    // Drops "only@x" from the model altogether, as no other group holds it, while "both@x" stays
    // known through B.
    QVERIFY(f.list().RemoveGroup("A"));
    QCOMPARE(NicknamesOf(f.list().OfflineGroup()), QStringList{"Both"});
    QCOMPARE(f.list().OfflineGroup()->m_nShown, 1);
    QVERIFY(f.list().FindContact("both@x", ""));
    QVERIFY(!f.list().FindContact("only@x", ""));
    // Presence for a forgotten address is refused, just as for a stranger.
    QVERIFY(!f.list().SetContactOnline("only@x", false));
}

void TestContactList::removeContactFromEveryGroup()
{
    Fixture f({"A", "B"});
    f.list().AddContact("A", "p@x", "P");
    f.list().AddContact("B", "p@x", "P");
    // Online, so both group entries count as shown and the Offline Users entry does not. The
    // removal has to take 1 off each group's m_nShown and leave that of Offline Users at 0.
    f.list().SetContactOnline("p@x", false);
    QVERIFY(!f.list().RemoveContact("nobody@x", ""));
    // An empty group name means every group. The result is false when no group held the address.
    QVERIFY(f.list().RemoveContact("p@x", ""));
    QCOMPARE(f.list().FindGroup("A")->Count(), 0);
    QCOMPARE(f.list().FindGroup("B")->m_nShown, 0);
    QCOMPARE(f.list().OfflineGroup()->Count(), 0);
    QCOMPARE(f.list().OfflineGroup()->m_nShown, 0);
}

void TestContactList::presenceResults()
{
    Fixture f({"A"});
    f.list().AddContact("A", "p@x", "P");
    QVERIFY(!f.list().SetContactOnline("stranger@x", false));
    QVERIFY(!f.list().SetContactOffline("stranger@x"));
    // True means that the contact really went from online to offline, so a contact that was never
    // online gives false.
    QVERIFY(!f.list().SetContactOffline("p@x")); // already offline

    QVERIFY(f.list().SetContactOnline("p@x", false));
    // Sets all three indicators first, so the checks below prove that they were cleared and not
    // merely never set.
    f.list().TypingStarted("p@x");
    f.list().MessagePending("p@x", "m1");
    f.list().MessageReceived("p@x", "m2");
    // A second sign-on notice clears the indicators and reports no sign-on.
    QVERIFY(!f.list().SetContactOnline("p@x", false));
    const ContactEntry* e = EntryOf(f.list().FindGroup("A"), "p@x");
    QCOMPARE(e->m_nTyping, 0);
    QVERIFY(!e->IsPending());
    QCOMPARE(e->Unread(), UnreadIndicator::None);

    QVERIFY(f.list().SetContactOffline("p@x"));
    QVERIFY(!e->m_bShown);
    QCOMPARE(f.list().FindGroup("A")->m_nShown, 0);
    QCOMPARE(f.list().OfflineGroup()->m_nShown, 1);
}

void TestContactList::awayWhileOfflineReplacedAtSignOn()
{
    Fixture f({"A"});
    f.list().AddContact("A", "p@x", "P");
    // An away notice is accepted for an offline contact and marks its group entry and its Offline
    // Users entry alike.
    QVERIFY(f.list().SetAway("p@x", "lunch"));
    const ContactEntry* e = EntryOf(f.list().FindGroup("A"), "p@x");
    const ContactEntry* off = EntryOf(f.list().OfflineGroup(), "p@x");
    QVERIFY(e->m_bAway && off->m_bAway);
    QCOMPARE(e->m_strAwayMessage, QString("lunch"));
    QVERIFY(f.list().SetContactOnline("p@x", false));
    // Signing on wipes the earlier mark, so an away message stored before the sign-on does not
    // carry over.
    QVERIFY(!e->m_bAway);

    f.list().SetAway("p@x", "gone");
    QVERIFY(f.list().SetContactOffline("p@x"));
    QVERIFY(e->m_bAway); // normal entries keep their away mark
    QCOMPARE(e->m_strAwayMessage, QString("gone"));
    QVERIFY(!off->m_bAway); // the listed Offline Users entry drops it
    // The contact is offline, but its group entry is still away, so there is something to clear
    // and the result is true. The second call finds nothing and returns false.
    QVERIFY(f.list().SetBack("p@x"));
    QVERIFY(!f.list().SetBack("p@x"));
    QVERIFY(!e->m_bAway);
    QVERIFY(!f.list().SetAway("stranger@x", "x"));
}

void TestContactList::offlineClearsOfflineEntryIndicators()
{
    Fixture f({"A"});
    f.list().AddContact("A", "p@x", "P");
    f.list().SetContactOnline("p@x", false);
    f.list().TypingStarted("p@x");
    f.list().MessagePending("p@x", "m1");
    // Just the Offline Users entry, the one now on view, starts clean. The hidden group entry
    // keeps its typing count and pending message until a sign-on clears them.
    f.list().SetContactOffline("p@x");
    const ContactEntry* e = EntryOf(f.list().FindGroup("A"), "p@x");
    const ContactEntry* off = EntryOf(f.list().OfflineGroup(), "p@x");
    QCOMPARE(off->m_nTyping, 0);
    QVERIFY(!off->IsPending());
    QCOMPARE(e->m_nTyping, 1);
    QVERIFY(e->IsPending());
}

void TestContactList::setAllOfflineSignalsOnce()
{
    Fixture f({"A", "B"});
    // Five contacts in two groups each, so ten group entries must be hidden and five Offline Users
    // entries shown.
    for (int i = 0; i < 5; ++i) {
        f.list().AddContact("A", QString("a%1@x").arg(i), "a");
        f.list().AddContact("B", QString("a%1@x").arg(i), "a");
        f.list().SetContactOnline(QString("a%1@x").arg(i), false);
    }
    f.list().SetAway("a1@x", "brb");
    // The spies are made after the setup, so they count the signals of SetAllOffline alone.
    QSignalSpy layout(&f.list(), &CContactList::layoutChanged);
    QSignalSpy entries(&f.list(), &CContactList::entriesChanged);
    f.list().SetAllOffline();
    // One relayout for all five contacts, not one for each, and no separate row redraws.
    QCOMPARE(layout.size(), 1);
    QCOMPARE(entries.size(), 0);
    QCOMPARE(f.list().FindGroup("A")->m_nShown, 0);
    QCOMPARE(f.list().FindGroup("B")->m_nShown, 0);
    QCOMPARE(f.list().OfflineGroup()->m_nShown, 5);
    QVERIFY(EntryOf(f.list().FindGroup("A"), "a1@x")->m_bAway);
    QCOMPARE(f.list().FindGroup("A")->Count(), 5);
}

void TestContactList::messageIndicators_data()
{
    // Each step: "P id" pending, "R id" received, "D id" read. Result: pending?, unread state.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("pending");
    QTest::addColumn<int>("unread");
    // The unread state is stored as an int, and the test casts Unread() the same way before
    // comparing.
    QTest::newRow("pending") << QStringList{"P 1"} << true << int(UnreadIndicator::None);
    // Pending ids form a set, so the repeated "1" counts once and a single receipt clears it.
    QTest::newRow("pending twice, one receipt")
        << QStringList{"P 1", "P 1", "R 1"} << false << int(UnreadIndicator::One);
    // Receipt "1" takes away its own id, and "2" keeps the contact pending.
    QTest::newRow("two pending, one receipt")
        << QStringList{"P 1", "P 2", "R 1"} << true << int(UnreadIndicator::One);
    // A receipt counts as unread even if the message was never announced as pending.
    QTest::newRow("receipt never pending")
        << QStringList{"R 9"} << false << int(UnreadIndicator::One);
    // Unread ids are a set as well, so repeating "9" does not raise the state to Several.
    QTest::newRow("same receipt twice")
        << QStringList{"R 9", "R 9"} << false << int(UnreadIndicator::One);
    QTest::newRow("two receipts") << QStringList{"R 1", "R 2"} << false
                                  << int(UnreadIndicator::Several);
    QTest::newRow("two receipts, one read")
        << QStringList{"R 1", "R 2", "D 1"} << false << int(UnreadIndicator::One);
    QTest::newRow("two receipts, both read")
        << QStringList{"R 1", "R 2", "D 1", "D 2"} << false << int(UnreadIndicator::None);
    // Reading an id that is not among the unread ones takes nothing away, so "1" still counts.
    QTest::newRow("read unknown id")
        << QStringList{"R 1", "D 7"} << false << int(UnreadIndicator::One);
}

void TestContactList::messageIndicators()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, pending);
    QFETCH(int, unread);
    Fixture f({"A", "B"});
    f.list().AddContact("A", "p@x", "P");
    f.list().AddContact("B", "p@x", "P");
    f.list().SetContactOnline("p@x", false);
    for (const QString& step : steps) {
        // Skips the letter and the blank: "P 1" gives "1".
        const QString id = step.mid(2);
        switch (step[0].toLatin1()) {
        case 'P':
            f.list().MessagePending("p@x", id);
            break;
        case 'R':
            f.list().MessageReceived("p@x", id);
            break;
        case 'D':
            f.list().MessageRead("p@x", id);
            break;
        }
    }
    // EntriesOf returns the Offline Users entry too, although it is hidden while the contact is
    // online. All the copies must carry the same indicators.
    const QList<const ContactEntry*> all = f.list().EntriesOf("p@x");
    QCOMPARE(all.size(), 3); // two groups and Offline Users
    for (const ContactEntry* e : all) {
        QCOMPARE(e->IsPending(), pending);
        QCOMPARE(int(e->Unread()), unread);
    }
    QVERIFY(!f.list().MessagePending("stranger@x", "1"));
    QVERIFY(!f.list().MessageReceived("stranger@x", "1"));
}

void TestContactList::typingCount()
{
    Fixture f({"A"});
    f.list().AddContact("A", "p@x", "P");
    // Starts are counted, not just flagged: three starts and one stop leave 2, so the contact
    // still shows as typing.
    for (int i = 0; i < 3; ++i)
        QVERIFY(f.list().TypingStarted("p@x"));
    QVERIFY(f.list().TypingStopped("p@x")); // the MESSAGE
    const ContactEntry* e = EntryOf(f.list().FindGroup("A"), "p@x");
    QCOMPARE(e->m_nTyping, 2);
    QVERIFY(e->IsTyping());
    f.list().TypingStopped("p@x");
    f.list().TypingStopped("p@x");
    // At zero a further stop returns false and the count does not go negative.
    QVERIFY(!f.list().TypingStopped("p@x"));
    QCOMPARE(e->m_nTyping, 0);
    QVERIFY(!e->IsTyping());
    QVERIFY(!f.list().TypingStarted("stranger@x"));
}

void TestContactList::blockList()
{
    Fixture f({"A"});
    f.list().AddContact("A", "p@x", "P");
    // The second argument decides whether the server is told. With false the address is stored and
    // no packet leaves, which is why "quiet@x" is missing from the sent texts below.
    QVERIFY(f.list().BlockContact("quiet@x", false)); // BLOCKLIST at sign-on
    QVERIFY(f.list().BlockContact("loner@x", true));  // in no group
    QVERIFY(f.list().BlockContact("p@x", true));
    // The address is already blocked, so the call returns false and sends no second packet.
    QVERIFY(!f.list().BlockContact("p@x", true));
    // The block list keeps the order in which addresses were blocked; it is not sorted.
    QCOMPARE(f.list().GetBlockList(), (QStringList{"quiet@x", "loner@x", "p@x"}));
    QCOMPARE(f.sentTexts(), (QStringList{"ADDBLOCKED SERVER loner@x", "ADDBLOCKED SERVER p@x"}));
    for (const Sent& s : f.m_listSent)
        QCOMPARE(s.m_nQueueStatus, 1);
    for (const ContactEntry* e : f.list().EntriesOf("p@x"))
        QVERIFY(e->m_bBlocked);

    // Added later: marked blocked at once.
    f.list().AddContact("A", "loner@x", "L");
    for (const ContactEntry* e : f.list().EntriesOf("loner@x"))
        QVERIFY(e->m_bBlocked);

    // Forgets the two ADDBLOCKED packets, so the comparison below sees just what the unblocking
    // sends.
    f.m_listSent.clear();
    // Unblocking an address that is not blocked must send nothing. The single packet expected
    // below covers this too.
    QVERIFY(!f.list().UnblockContact("free@x"));
    QVERIFY(f.list().UnblockContact("p@x"));
    QVERIFY(!f.list().IsBlocked("p@x"));
    QCOMPARE(f.sentTexts(), QStringList{"DELETEBLOCKED SERVER p@x"});
    for (const ContactEntry* e : f.list().EntriesOf("p@x"))
        QVERIFY(!e->m_bBlocked);

    f.list().Reset();
    QVERIFY(f.list().GetBlockList().isEmpty());
    QVERIFY(!f.list().IsBlocked("quiet@x"));
}

void TestContactList::nicknames()
{
    Fixture f({"A", "B"});
    f.list().AddContact("A", "a@x", "Amy");
    f.list().AddContact("A", "b@x", "Bea");
    f.list().AddContact("B", "b@x", "Bee");
    // Renames the contact in both groups and in Offline Users. "Aaron" stays behind "Amy", because
    // no rename moves an entry.
    QVERIFY(f.list().SetNickname("b@x", "Aaron"));
    QCOMPARE(NicknamesOf(f.list().FindGroup("A")), (QStringList{"Amy", "Aaron"}));
    QCOMPARE(NicknamesOf(f.list().FindGroup("B")), QStringList{"Aaron"});
    QCOMPARE(NicknamesOf(f.list().OfflineGroup()), (QStringList{"Amy", "Aaron"}));
    QVERIFY(!f.list().SetNickname("stranger@x", "S"));

    // Limited to B, so A keeps "Aaron". The one Offline Users entry takes the latest name, "Bo".
    QVERIFY(f.list().SetNicknameInGroup("B", "b@x", "Bo"));
    QCOMPARE(NicknamesOf(f.list().FindGroup("A")), (QStringList{"Amy", "Aaron"}));
    QCOMPARE(NicknamesOf(f.list().FindGroup("B")), QStringList{"Bo"});
    QCOMPARE(EntryOf(f.list().OfflineGroup(), "b@x")->m_strNickname, QString("Bo"));
    // The group must exist and must hold the contact. Here "a@x" is in A but not in B, and below
    // there is no group "C".
    QVERIFY(!f.list().SetNicknameInGroup("B", "a@x", "X"));
    QVERIFY(!f.list().SetNicknameInGroup("C", "b@x", "X"));
}

void TestContactList::queries()
{
    Fixture f;
    // B is added first but A sorts before it, so a result in list order can be told from one in
    // order of arrival.
    f.list().AddGroup("B", false);
    f.list().AddGroup("A", true);
    f.list().AddContact("B", "x@x", "X in B");
    f.list().AddContact("B", "y@x", "Y");
    f.list().AddContact("A", "x@x", "X in A");
    f.list().AddContact("A", "z@x", "Z");
    f.list().SetContactOnline("y@x", false);
    f.list().SetAway("y@x", "out");

    // FindContact with "": the last group in list order; the names of all holding groups.
    QStringList groups;
    // Both groups hold "x@x" under different nicknames. B is last in list order, so its "X in B"
    // is the one returned.
    std::optional<ContactInfo> found = f.list().FindContact("x@x", "", &groups);
    QVERIFY(found);
    QCOMPARE(found->m_strNickname, QString("X in B"));
    // A search over all groups names no single group in the result. The names come back through
    // the list argument.
    QVERIFY(found->m_strGroup.isEmpty());
    QCOMPARE(groups, (QStringList{"A", "B"}));
    QCOMPARE(f.list().FindContact("x@x", "A")->m_strNickname, QString("X in A"));
    QVERIFY(!f.list().FindContact("z@x", "B"));
    QVERIFY(!f.list().FindContact("z@x", "nope"));

    // Unique contacts: first appearance, copied from the first entry.
    QList<ContactInfo> unique = f.list().GetUniqueContacts();
    QStringList uniqueText;
    for (const ContactInfo& c : unique)
        uniqueText << c.m_strEmail + "/" + c.m_strNickname;
    // A is walked first and gives x and z. In B, x has been seen already, so just y is added.
    QCOMPARE(uniqueText, (QStringList{"x@x/X in A", "z@x/Z", "y@x/Y"}));
    QVERIFY(unique[2].m_bOnline && unique[2].m_bAway);

    QStringList emails, nicks;
    f.list().GetAllContacts(emails, nicks, false);
    QCOMPARE(emails, (QStringList{"x@x", "z@x", "y@x"}));
    QCOMPARE(nicks, (QStringList{"X in A", "Z", "Y"}));
    // Emptied by the caller, so the check below holds whether GetAllContacts appends or replaces.
    emails.clear();
    nicks.clear();
    // With true just online contacts are returned, and here that is y alone.
    f.list().GetAllContacts(emails, nicks, true);
    QCOMPARE(emails, QStringList{"y@x"});

    GroupSnapshot snap = f.list().GetGroupSnapshot(f.list().FindGroup("B"));
    QCOMPARE(snap.m_strName, QString("B"));
    QCOMPARE(snap.m_bExpanded, false);
    QCOMPARE(snap.m_listContacts.size(), 2);
    // Contacts in a snapshot carry the name of their group, unlike the result of FindContact with
    // an empty group.
    QCOMPARE(snap.m_listContacts[0].m_strGroup, QString("B"));
    QCOMPARE(snap.m_listContacts[0].m_strNickname, QString("X in B"));
    // Just the two real groups: Offline Users is not among the snapshots.
    QCOMPARE(f.list().GetGroupSnapshots().size(), 2);
    QCOMPARE(f.list().GetGroupSnapshots()[0].m_strName, QString("A"));

    using Member = std::pair<QString, QString>;
    QCOMPARE(f.list().GetGroupMembers(f.list().FindGroup("B")),
             (QList<Member>{{"x@x", "X in B"}, {"y@x", "Y"}}));
    QCOMPARE(f.list().GetOnlineMembers(f.list().FindGroup("B")), QStringList{"y@x"});
    // B has y online and x offline. A has two offline contacts, hence {0, 2}.
    QCOMPARE(f.list().CountGroup(f.list().FindGroup("B")), (GroupCount{1, 1}));
    QCOMPARE(f.list().CountGroup(f.list().FindGroup("A")), (GroupCount{0, 2}));
}

void TestContactList::groupExpandedPackets()
{
    Fixture f({"My Group"});
    const ContactGroup* g = f.list().FindGroup("My Group");
    QSignalSpy headers(&f.list(), &CContactList::groupChanged);
    f.list().SetGroupExpanded(g, true); // no change, nothing sent
    f.list().SetGroupExpanded(g, false);
    f.list().SetGroupExpanded(g, true);
    // Offline Users can be collapsed and expanded like any group, but the server is not told.
    f.list().SetGroupExpanded(f.list().OfflineGroup(), false);
    f.list().SetGroupExpanded(f.list().OfflineGroup(), true);
    QCOMPARE(f.sentTexts(), (QStringList{"SETGROUPVISIBILITY SERVER My Group 0",
                                         "SETGROUPVISIBILITY SERVER My Group 1"}));
    QCOMPARE(f.m_listSent[0].m_nQueueStatus, 1);
    // Five calls, five signals: groupChanged comes even from the first call, which changed nothing
    // and sent nothing.
    QCOMPARE(headers.size(), 5);
    QVERIFY(f.list().OfflineGroup()->m_bExpanded);

    // A group that is not this list's own (kept from before a Reset, say) is left alone.
    ContactGroup foreign;
    // The same name as a real group, so the model must tell groups apart by the object and not by
    // name.
    foreign.m_strName = "My Group";
    // A false count that would show up in the results if the model used this group's own numbers.
    foreign.m_nShown = 3;
    f.list().SetGroupExpanded(&foreign, false);
    QVERIFY(foreign.m_bExpanded);
    QCOMPARE(f.m_listSent.size(), 2);
    QCOMPARE(f.list().CountGroup(&foreign), (GroupCount{0, 0}));
    QVERIFY(f.list().GetGroupSnapshot(&foreign).m_strName.isEmpty());
}

void TestContactList::flashingExpandsAndBlinks()
{
    Fixture f;
    // Work starts collapsed and Home expanded, so flashing has to open just one of them and sends
    // a single packet.
    f.list().AddGroup("Work", false);
    f.list().AddGroup("Home", true);
    f.list().AddContact("Work", "p@x", "P");
    f.list().AddContact("Home", "p@x", "P");
    f.list().AddContact("Home", "q@x", "Q");
    f.list().SetContactOnline("p@x", false);

    f.list().SetFlashing("p@x", true);
    QVERIFY(f.list().FindGroup("Work")->m_bExpanded);
    QCOMPARE(f.sentTexts(), QStringList{"SETGROUPVISIBILITY SERVER Work 1"});
    QVERIFY(f.m_pTimer->IsActive());
    QCOMPARE(f.m_pTimer->m_nPeriod, 500);
    QCOMPARE(f.list().GetFlashingList(), QStringList{"p@x"});
    const ContactEntry* work = EntryOf(f.list().FindGroup("Work"), "p@x");
    const ContactEntry* home = EntryOf(f.list().FindGroup("Home"), "p@x");
    const ContactEntry* off = EntryOf(f.list().OfflineGroup(), "p@x");
    QVERIFY(work->m_bHeldMessages && home->m_bHeldMessages);
    QVERIFY(!off->m_bHeldMessages); // the contact is online: its Offline Users entry is hidden
    // The entries are lit at once, though the shared phase is still false. The user sees the flash
    // without waiting for the first tick.
    QVERIFY(work->m_bFlashOn && home->m_bFlashOn);
    QCOMPARE(f.list().GetFlashPhase(), false);

    // Every tick inverts the shared phase; all flashing contacts blink in step.
    f.list().SetFlashing("q@x", true);
    const ContactEntry* q = EntryOf(f.list().FindGroup("Home"), "q@x");
    // A second flashing contact starts the timer again although it is already running.
    QCOMPARE(f.m_pTimer->m_nStarts, 2);
    QSignalSpy entries(&f.list(), &CContactList::entriesChanged);
    // The phase begins at false, so three ticks give true, false, true.
    for (bool phase : {true, false, true}) {
        f.m_pTimer->Tick();
        QCOMPARE(f.list().GetFlashPhase(), phase);
        QCOMPARE(work->m_bFlashOn, phase);
        QCOMPARE(home->m_bFlashOn, phase);
        QCOMPARE(q->m_bFlashOn, phase);
    }
    // A lower bound, because the first tick may change nothing: the rows of "p@x" were lit before
    // it. The next two ticks do change them.
    QVERIFY(entries.size() >= 2); // the blinking rows are redrawn, nothing is relaid

    // Ending the flash for one contact darkens its rows and drops the held mark, while q goes on
    // blinking in the same phase.
    f.list().SetFlashing("p@x", false);
    QVERIFY(!work->m_bFlashOn && !work->m_bHeldMessages && !home->m_bHeldMessages);
    QVERIFY(q->m_bFlashOn);
    QVERIFY(f.m_pTimer->IsActive());
    QCOMPARE(f.list().GetFlashPhase(), true); // kept while others still flash
    // Removing the last flashing contact stops the timer and sets the phase back to false, so the
    // next flash starts from the same point.
    f.list().SetFlashing("q@x", false);
    QVERIFY(!f.m_pTimer->IsActive());
    QCOMPARE(f.list().GetFlashPhase(), false);
    QVERIFY(!q->m_bFlashOn);
    QVERIFY(f.list().FindGroup("Work")->m_bExpanded); // not collapsed again
    QCOMPARE(f.m_listSent.size(), 1);
}

void TestContactList::flashingOfflineContact()
{
    Fixture f({"G"});
    f.list().AddContact("G", "p@x", "P");
    // Collapsed first, so the check below proves that flashing opened Offline Users.
    f.list().SetGroupExpanded(f.list().OfflineGroup(), false);
    f.list().SetFlashing("p@x", true);
    const ContactEntry* off = EntryOf(f.list().OfflineGroup(), "p@x");
    // The contact is offline, so its entry in Offline Users is the visible one and takes the mark.
    QVERIFY(off->m_bHeldMessages);
    QVERIFY(f.list().OfflineGroup()->m_bExpanded);
    // Neither collapsing nor opening Offline Users sent a packet, and G was expanded from the
    // start.
    QVERIFY(f.m_listSent.isEmpty());
    f.list().SetFlashing("p@x", false);
    QVERIFY(!off->m_bHeldMessages);

    // A sender in no group is listed all the same.
    f.list().SetFlashing("stranger@x", true);
    QCOMPARE(f.list().GetFlashingList(), QStringList{"stranger@x"});
    QVERIFY(f.m_pTimer->IsActive());
}

void TestContactList::defaultTimerBlinks()
{
    // The model's own timer drives the blink when none is injected.
    CContactList list;
    list.AddGroup("G", true);
    list.AddContact("G", "p@x", "P");
    list.SetFlashing("p@x", true);
    // Runs the event loop while it waits, which a real timer needs in order to fire. Ten seconds
    // is far above the half-second period and leaves room for a slow machine.
    QTRY_VERIFY_WITH_TIMEOUT(list.GetFlashPhase(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!list.GetFlashPhase(), 10000);
    list.SetFlashing("p@x", false);
    QVERIFY(!list.GetFlashPhase());
}

void TestContactList::resetKeepsFlashListAndShowOffline()
{
    Fixture f({"G"});
    f.list().AddContact("G", "p@x", "P");
    f.list().SetFlashing("p@x", true);
    f.list().ToggleShowOffline();
    // The block list is filled too, but the checks below leave it aside; blockList covers its
    // reset.
    f.list().BlockContact("b@x", false);
    f.list().Reset();
    QCOMPARE(f.list().GetState(), 0);
    // The groups and contacts are gone, but Offline Users itself survives, empty and still marked
    // as the offline group.
    QVERIFY(f.list().Groups().empty());
    QCOMPARE(f.list().OfflineGroup()->Count(), 0);
    QVERIFY(f.list().OfflineGroup()->m_bOfflineGroup);
    QVERIFY(f.list().IsShowOffline());
    QCOMPARE(f.list().GetFlashingList(), QStringList{"p@x"});
    QVERIFY(f.m_pTimer->IsActive());
    f.m_pTimer->Tick(); // no entries: nothing to light, nothing breaks

    // The same user signs on again: the listed sender blinks again.
    f.list().AddGroup("G", true);
    f.list().AddContact("G", "p@x", "P");
    const ContactEntry* e = EntryOf(f.list().FindGroup("G"), "p@x");
    // AddContact looked the address up in the flashing list, so the mark is back without another
    // SetFlashing.
    QVERIFY(e->m_bHeldMessages); // a click still opens the held messages
    QVERIFY(EntryOf(f.list().OfflineGroup(), "p@x")->m_bHeldMessages);
    // Two ticks, so the new entry is checked against the shared phase both lit and dark.
    f.m_pTimer->Tick();
    QCOMPARE(e->m_bFlashOn, f.list().GetFlashPhase());
    f.m_pTimer->Tick();
    QCOMPARE(e->m_bFlashOn, f.list().GetFlashPhase());
}

void TestContactList::toggleShowOffline()
{
    Fixture f({"G"});
    f.list().AddContact("G", "p@x", "P");
    f.list().SetAway("p@x", "away");
    QSignalSpy toggled(&f.list(), &CContactList::showOfflineChanged);
    // The caption names what the next toggle will do, not the present setting.
    QCOMPARE(f.list().ShowOfflineCaption(), QString("Show Offline"));
    f.list().ToggleShowOffline();
    QVERIFY(f.list().IsShowOffline());
    QCOMPARE(f.list().ShowOfflineCaption(), QString("Hide Offline"));
    const ContactEntry* e = EntryOf(f.list().FindGroup("G"), "p@x");
    // Turning the setting on does not mark the group entry as shown, and G still counts none.
    // Being away makes no difference while the contact is offline.
    QVERIFY(!e->m_bShown && e->m_bAway);
    QCOMPARE(f.list().FindGroup("G")->m_nShown, 0);
    f.list().ToggleShowOffline();
    QCOMPARE(f.list().ShowOfflineCaption(), QString("Show Offline"));
    QCOMPARE(toggled.size(), 2);
}

void TestContactList::changeSignals()
{
    Fixture f({"G"});
    f.list().AddContact("G", "p@x", "P");
    QSignalSpy layout(&f.list(), &CContactList::layoutChanged);
    QSignalSpy entries(&f.list(), &CContactList::entriesChanged);

    // Indicators redraw one contact's rows only.
    f.list().TypingStarted("p@x");
    // The away text is new, so this sends the second signal. The same text again, further down,
    // sends none.
    f.list().SetAway("p@x", "x");
    QCOMPARE(layout.size(), 0);
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries[0][0].toString(), QString("p@x"));
    // Nothing changed, nothing sent.
    f.list().SetAway("p@x", "x");
    f.list().MessageRead("p@x", "none");
    QCOMPARE(entries.size(), 2);

    // Presence moves rows: relayout.
    f.list().SetContactOnline("p@x", false);
    QCOMPARE(layout.size(), 1);

    // A batch holds everything back and relays once at its end.
    layout.clear();
    entries.clear();
    {
        // The batch ends when its object goes out of scope, so the braces decide when the signals
        // leave.
        CContactList::UpdateBatch outer(f.list());
        {
            CContactList::UpdateBatch inner(f.list());
            f.list().SetContactOffline("p@x");
            f.list().TypingStarted("p@x");
        }
        // The inner batch has ended, but the outer one still holds the signals back. Only the end
        // of the outermost batch lets them out.
        QCOMPARE(layout.size(), 0);
    }
    QCOMPARE(layout.size(), 1);
    // The typing change was folded into the relayout, which redraws its rows anyway.
    QCOMPARE(entries.size(), 0);
    {
        // A batch in which nothing changed ends without a signal, so the relayout count stays at
        // 1.
        CContactList::UpdateBatch quiet(f.list());
    }
    QCOMPARE(layout.size(), 1);
}

// Creates a QCoreApplication, so the tests run without a display while defaultTimerBlinks still
// has an event loop. The moc file is included below because the Q_OBJECT class is defined in this
// source file.
QTEST_GUILESS_MAIN(TestContactList)
#include "tst_ContactList.moc"
