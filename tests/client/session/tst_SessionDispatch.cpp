// The dispatcher, the preference table and the handlers that need no connection.

#include "SessionFixture.h"

#include "Packet.h"
#include "session/CommandTable.h"
#include "session/EditAcks.h"
#include "session/SessionPrefs.h"
#include "session/SessionTexts.h"
#include "core/PeerLimits.h"

#include <QtTest>

#include <set>

// Most tests hand packets straight to Dispatch, so no server is needed, and then read the outcome
// from the recording fakes or the contact list. Harnesses are local to a test, so neither contacts
// nor settings carry over from one to the next.
class TestSessionDispatch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { Packet::SetVersion(QStringLiteral("3.00")); }
    void everyWordReachesItsOwnHandler();
    void editAcksTellWhoseAnswer();
    void unknownWordsAreDropped_data();
    void unknownWordsAreDropped();
    void webPresenceChangesNothing();
    void preferenceNamesRoundTrip();
    void acceptValues();
    void infoKeepsTheWholeRecord();
    void userInfoKeepsTheOwnProfile();
    void killWithoutTextIsSilent();
    void errorShowsTheServerText();
    void serverTextsAreCut();
    void groupNobodyAskedForIsCapped();
    void loginShowsNicknameAndPlaysSound_data();
    void loginShowsNicknameAndPlaysSound();
    void statusEntryTexts();
    void pointerSlack_data();
    void pointerSlack();
    void manualAwayIgnoresActivity();
    void awayButton();
    void autoSignOnAsksWhenPasswordMissing();
    void slowKeyringAnswerAfterLogOffIsIgnored();
    void groupsAnsweredOutOfOrderKeepTheirFlags();
    void staleVerdictsAreIgnored();
};

// Puts a recorder in place of the handler of each command, then dispatches the words in table
// order. The recorder keeps both the command it was registered for and the word the packet
// carried, so a word routed to a neighbour's handler shows up as a mismatch at its index.
void TestSessionDispatch::everyWordReachesItsOwnHandler()
{
    SessionHarness h;
    std::set<std::string> words;
    QList<Command> called;
    QStringList seenWords;
    for (std::size_t i = 0; i < kCommandCount; ++i) {
        const Command c = Command(i);
        words.insert(CommandTable::Word(c));
        // Word and Find must be inverses of each other; two commands sharing a word could not both
        // pass.
        QCOMPARE(CommandTable::Find(QString::fromLatin1(CommandTable::Word(c))), c);
        h.Session().SetCommandHandler(c, [&called, &seenWords, c](const Packet& p) {
            called.append(c);
            seenWords.append(p.m_strCommand);
        });
    }
    // A repeated word would collapse in the set and lower the count. Adding a command to the table
    // means raising this number as well.
    QCOMPARE(words.size(), std::size_t(62));

    for (std::size_t i = 0; i < kCommandCount; ++i) {
        // Received words arrive in lower case, as the parse leaves them.
        const QString word = QString::fromLatin1(CommandTable::Word(Command(i))).toLower();
        h.Session().Dispatch(ServerPacket(word).Take());
    }
    // The size is compared before the loop below indexes the lists; a failed QCOMPARE leaves the
    // test at once.
    QCOMPARE(called.size(), qsizetype(kCommandCount));
    for (std::size_t i = 0; i < kCommandCount; ++i) {
        QCOMPARE(called[qsizetype(i)], Command(i));
        // The packet was sent in lower case, yet the handler sees the table's spelling, so
        // handlers may compare m_strCommand with the table's words directly.
        QCOMPARE(seenWords[qsizetype(i)], QString::fromLatin1(CommandTable::Word(Command(i))));
    }
}

// Near misses for the lookup: one letter short of a word, a trailing blank, and a letter that
// resembles another. The lookup must match whole words and fold case for ASCII alone.
void TestSessionDispatch::unknownWordsAreDropped_data()
{
    QTest::addColumn<QString>("word");
    QTest::newRow("empty") << QString();
    QTest::newRow("ping") << QStringLiteral("ping");
    QTest::newRow("prefix of a word") << QStringLiteral("messag");
    QTest::newRow("word with a space") << QStringLiteral("message ");
    // A dotless i upper-cases to I outside ASCII; it must not make "login".
    QTest::newRow("non-ascii look-alike") << QStringLiteral("log\u0131n");
}

void TestSessionDispatch::unknownWordsAreDropped()
{
    QFETCH(QString, word);
    SessionHarness h;
    int calls = 0;
    // A single counter behind all commands is enough here, since any call at all is a failure.
    for (std::size_t i = 0; i < kCommandCount; ++i)
        h.Session().SetCommandHandler(Command(i), [&calls](const Packet&) { ++calls; });
    h.Session().Dispatch(ServerPacket(word).Take());
    QCOMPARE(calls, 0);
}

void TestSessionDispatch::webPresenceChangesNothing()
{
    SessionHarness h;
    h.m_contacts.AddGroup(QStringLiteral("Friends"), true);
    h.m_contacts.AddContact(QStringLiteral("Friends"), QStringLiteral("bob@example.com"),
                            QStringLiteral("Bob"));
    // Taken after the contact is set up, so the comparison below sees just what the three packets
    // add.
    const int statusBefore = int(h.m_ui.m_listStatus.size());
    // The sender is a known contact who is offline, and the packet carries a different nickname. A
    // handler that acted on any of these words would change the online flag, the name, the status
    // line or the sounds checked below.
    for (const char* word : {"weblogin", "weblogoff", "setwebnickname"})
        h.Session().Dispatch(
            ServerPacket(QString::fromLatin1(word), QStringLiteral("bob@example.com"))
                .Str(QStringLiteral("Bobby"))
                .Take());
    QCOMPARE(int(h.m_ui.m_listStatus.size()), statusBefore);
    QVERIFY(h.m_ui.m_listMessages.isEmpty());
    QVERIFY(h.m_sounds.m_listPlayed.isEmpty());
    const auto bob = h.m_contacts.FindContact(QStringLiteral("bob@example.com"), QString());
    QVERIFY(bob);
    QVERIFY(!bob->m_bOnline);
    QCOMPARE(bob->m_strNickname, QStringLiteral("Bob"));
}

// Looking a name up must lead back to the preference it came from. This also shows the names to be
// unique within each table: with two alike, one of them would lead to the other's entry.
void TestSessionDispatch::preferenceNamesRoundTrip()
{
    for (std::size_t i = 0; i < kLongPrefCount; ++i)
        QCOMPARE(CSessionPrefs::FindLong(CSessionPrefs::Name(LongPref(i))), LongPref(i));
    for (std::size_t i = 0; i < kStringPrefCount; ++i)
        QCOMPARE(CSessionPrefs::FindString(CSessionPrefs::Name(StringPref(i))), StringPref(i));
    // Exact and case-sensitive; numbers and texts apart.
    QVERIFY(!CSessionPrefs::FindLong(QStringLiteral("idle timeout")));
    // The text preference is Message Font and the number is Message Font Size, so each name must
    // be unknown to the other lookup.
    QVERIFY(!CSessionPrefs::FindLong(QStringLiteral("Message Font")));
    QVERIFY(!CSessionPrefs::FindString(QStringLiteral("Message Font Size")));
}

void TestSessionDispatch::acceptValues()
{
    CSessionPrefs prefs;
    // Both values are moved away from their defaults first, so the reset has something to undo: 30
    // must go back to 5 and Courier to Arial.
    prefs.Set(LongPref::IdleTimeout, 30);
    prefs.Set(StringPref::MessageFont, QStringLiteral("Courier"));
    prefs.ResetToAcceptValues();
    const std::pair<const char*, qint32> expected[] = {
        {"Idle Timeout", 5},       {"SendIfOffline", 0},
        {"Chat Timestamp", 1},     {"MainWnd Font Size", 12},
        {"AlwaysOnTop", 0},        {"Popup Messages", 1},
        {"Close On Reply", 1},     {"New Message Location", 1},
        {"Chat OnTop", 0},         {"Chat Flash", 1},
        {"Chat Foreground", 0},    {"Chat Ctrl-Enter", 0},
        {"Message Font Size", 12}, {"Message Width", 400},
        {"Show In Who Online", 1}, {"Show IP", 0},
        {"Always Accept Chat", 0}, {"Ask To Save Conf", 1},
        {"Ask Before Exit", 1},
    };
    // The table lists 19 numbers. A preference added without a row here fails at this line, before
    // its default goes unchecked.
    QCOMPARE(std::size(expected), kLongPrefCount);
    for (const auto& [name, value] : expected) {
        const auto pref = CSessionPrefs::FindLong(QString::fromLatin1(name));
        // Names the missing preference in the failure text, and stops the test before the empty
        // result is dereferenced on the next line.
        QVERIFY2(pref, name);
        QCOMPARE(prefs.Get(*pref), value);
    }
    QCOMPARE(prefs.Get(StringPref::MessageFont), QStringLiteral("Arial"));
    QCOMPARE(prefs.Get(StringPref::MainWndFont), QStringLiteral("Arial"));
}

// Builds the nineteen parameters that info and userinfo share. The handlers tell them apart by
// position, so the order here is part of what is tested: the fourth is the away text, the fifth
// the personal message and the twelfth the age. Moving one call shifts all the fields after it.
static ServerPacket ProfilePacket(const QString& command)
{
    ServerPacket p(command);
    p.Str(QStringLiteral("bob@example.com"))
        .Str(QStringLiteral("Bob"))
        .Str(QStringLiteral("unused"))
        .Str(QStringLiteral("out for lunch"))
        .Str(QStringLiteral("hello all"))
        .Long(1)
        .Long(1)
        .Str(QStringLiteral("12/01/2026"))
        .Str(QStringLiteral("Lyon"))
        .Str(QStringLiteral("Rhone"))
        .Str(QStringLiteral("France"))
        .Long(1001)
        .Str(QStringLiteral("a comment"))
        .Str(QStringLiteral("Robert"))
        .Str(QStringLiteral("Martin"))
        .Str(QStringLiteral("http://bob.example.com"))
        .Str(QStringLiteral("10.0.0.7"))
        .Str(QStringLiteral("Acme"))
        .Str(QStringLiteral("M"));
    return p;
}

void TestSessionDispatch::infoKeepsTheWholeRecord()
{
    SessionHarness h;
    h.Session().Dispatch(ProfilePacket(QStringLiteral("info")).Take());
    const CUserProfile& info = h.Session().LastInfo();
    QCOMPARE(info.m_strEmail, QStringLiteral("bob@example.com"));
    QCOMPARE(info.m_strNickname, QStringLiteral("Bob"));
    QCOMPARE(info.m_strAwayMessage, QStringLiteral("out for lunch"));
    QVERIFY(info.m_bAway);
    QVERIFY(info.m_bOnline);
    QCOMPARE(info.m_strDate, QStringLiteral("12/01/2026"));
    QCOMPARE(info.m_nAge, 1001); // shown as 0 by the window; the record keeps what came
    QCOMPARE(info.m_strHomePage, QStringLiteral("http://bob.example.com"));
    QCOMPARE(info.m_strGender, QStringLiteral("M"));
    // No dialog was open; the count shows that an info answer ends a wait, where userinfo does
    // not.
    QCOMPARE(h.m_ui.m_nWaitDialogsClosed, 1);

    // Missing parameters read as the packet's defaults.
    h.Session().Dispatch(ServerPacket(QStringLiteral("info")).Str(QStringLiteral("x@y")).Take());
    // The second packet replaces the record and does not merge into it: the age goes from 1001 to
    // -1 and the online flag from true to false.
    QCOMPARE(h.Session().LastInfo().m_strEmail, QStringLiteral("x@y"));
    QCOMPARE(h.Session().LastInfo().m_nAge, -1);
    QVERIFY(!h.Session().LastInfo().m_bOnline);
}

// The same parameters as for info, but they land in the user's own profile, and the date and the
// online flag are left out of it.
void TestSessionDispatch::userInfoKeepsTheOwnProfile()
{
    SessionHarness h;
    h.Session().Dispatch(ProfilePacket(QStringLiteral("userinfo")).Take());
    QCOMPARE(h.Session().OwnNickname(), QStringLiteral("Bob"));
    QCOMPARE(h.Session().OwnPersonalMessage(), QStringLiteral("hello all"));
    QCOMPARE(h.Session().OwnAwayMessage(), QStringLiteral("out for lunch"));
    const CUserProfile& own = h.Session().OwnProfile();
    QCOMPARE(own.m_strCity, QStringLiteral("Lyon"));
    QCOMPARE(own.m_strCompany, QStringLiteral("Acme"));
    QVERIFY(own.m_strDate.isEmpty()); // not kept for the user's own profile
    QVERIFY(!own.m_bOnline);
    // It is not an answer to a wait.
    QCOMPARE(h.m_ui.m_nWaitDialogsClosed, 0);
}

void TestSessionDispatch::killWithoutTextIsSilent()
{
    SessionHarness h;
    // A kill without a text still sets the not connected status. It opens neither a box nor the
    // sign-on dialog.
    h.Session().Dispatch(ServerPacket(QStringLiteral("kill")).Take());
    QVERIFY(h.m_ui.m_listMessages.isEmpty());
    QCOMPARE(h.m_ui.StatusTexts().last(), SessionTexts::NotConnected());
    QVERIFY(h.m_ui.m_listLoginRequests.isEmpty());

    h.Session().Dispatch(
        ServerPacket(QStringLiteral("kill")).Str(QStringLiteral("Signed on elsewhere.")).Take());
    // QTRY_COMPARE runs the event loop until the box appears. The list must hold this text alone,
    // so a late box from the first, silent kill would be caught here too.
    QTRY_COMPARE(h.m_ui.m_listMessages, QStringList{QStringLiteral("Signed on elsewhere.")});
    QVERIFY(h.m_ui.m_listLoginRequests.isEmpty());
}

void TestSessionDispatch::errorShowsTheServerText()
{
    SessionHarness h;
    const int statusBefore = int(h.m_ui.m_listStatus.size());
    // The text goes to a box and leaves the status line as it was, which the unchanged count
    // shows.
    h.Session().Dispatch(
        ServerPacket(QStringLiteral("error")).Str(QStringLiteral("No such user.")).Take());
    QTRY_COMPARE(h.m_ui.m_listMessages, QStringList{QStringLiteral("No such user.")});
    QCOMPARE(int(h.m_ui.m_listStatus.size()), statusBefore);
}

void TestSessionDispatch::serverTextsAreCut()
{
    // Texts far beyond what the server stores reach a box, the model and the session cut.
    SessionHarness h;
    const QString huge(300000, QLatin1Char('x'));
    h.Session().Dispatch(ServerPacket(QStringLiteral("error")).Str(huge).Take());
    QTRY_COMPARE(h.m_ui.m_listMessages.size(), 1);
    const QString box = h.m_ui.m_listMessages.first();
    // The 20 leaves room for the ending that marks a cut text: a line break and "(shortened)" make
    // 12 characters on top of the limit.
    QVERIFY(box.size() <= PeerLimit::kBoxText + 20);
    QVERIFY(box.startsWith(huge.left(100)));
    QVERIFY(box.endsWith(QStringLiteral("\n(shortened)")));

    h.Session().Dispatch(ServerPacket(QStringLiteral("nickname")).Str(huge).Take());
    // Names and away texts are cut to exactly the limit, with no ending added, unlike the box
    // above.
    QCOMPARE(h.Session().OwnNickname().size(), PeerLimit::kName);
    h.Session().Dispatch(ServerPacket(QStringLiteral("awaymessage")).Str(huge).Take());
    QCOMPARE(h.Session().OwnAwayMessage().size(), PeerLimit::kShortText);

    h.m_contacts.AddGroup(QStringLiteral("Friends"), true);
    h.m_contacts.AddContact(QStringLiteral("Friends"), QStringLiteral("bob@example.com"),
                            QStringLiteral("Bob"));
    h.m_contacts.SetContactOnline(QStringLiteral("bob@example.com"), false);
    // The sender's address decides whose entry gets the text, so this away message is stored with
    // the contact and not with the session.
    h.Session().Dispatch(
        ServerPacket(QStringLiteral("away"), QStringLiteral("bob@example.com")).Str(huge).Take());
    const QList<const ContactEntry*> bob = h.m_contacts.EntriesOf(QStringLiteral("bob@example.com"));
    // Checked first because first() on an empty list is not allowed.
    QVERIFY(!bob.isEmpty());
    QCOMPARE(bob.first()->m_strAwayMessage.size(), PeerLimit::kShortText);

    // Short texts pass as they are.
    h.Session().Dispatch(ServerPacket(QStringLiteral("nickname")).Str(QStringLiteral("Ann")).Take());
    QCOMPARE(h.Session().OwnNickname(), QStringLiteral("Ann"));
}

void TestSessionDispatch::groupNobodyAskedForIsCapped()
{
    // Builds a group packet: the group's name, then an address and a 400-character nickname for
    // each contact. With 2000 contacts that makes 4001 parameters.
    const auto group = [](const QString& name, int contacts) {
        ServerPacket p(QStringLiteral("group"));
        p.Str(name);
        for (int i = 0; i < contacts; ++i)
            p.Str(QStringLiteral("u%1@example.com").arg(i)).Str(QString(400, QLatin1Char('n')));
        return p.Take();
    };
    // Returns -1 for a group that does not exist, so a dropped group cannot be mistaken for an
    // empty one.
    const auto sizeOf = [](const SessionHarness& h, const QString& name) {
        for (const GroupSnapshot& g : h.m_contacts.GetGroupSnapshots())
            if (g.m_strName == name)
                return int(g.m_listContacts.size());
        return -1;
    };
    SessionHarness h;
    // Outside sign-on: at most what one list edit carries, nicknames cut to a name's length.
    h.Session().Dispatch(group(QStringLiteral("Crowd"), 2000));
    QCOMPARE(sizeOf(h, QStringLiteral("Crowd")), PeerLimit::kUnaskedGroupContacts);
    // Crowd is the sole group at this point, so the first snapshot is the right one.
    QCOMPARE(h.m_contacts.GetGroupSnapshots().first().m_listContacts.first().m_strNickname.size(),
             PeerLimit::kName);
    // The answer to the sign-on's REQUESTGROUP is the user's own list: taken whole.
    h.Session().Dispatch(ServerPacket(QStringLiteral("groupnames"))
                             .Str(QStringLiteral("Mine"))
                             .Long(1)
                             .Take());
    // The same 2000 contacts as before. What differs is the groupnames packet ahead of it, which
    // announced Mine and so marks this group as one the session is waiting for.
    h.Session().Dispatch(group(QStringLiteral("Mine"), 2000));
    QCOMPARE(sizeOf(h, QStringLiteral("Mine")), 2000);
}

void TestSessionDispatch::loginShowsNicknameAndPlaysSound_data()
{
    QTest::addColumn<int>("makeSound");
    QTest::addColumn<int>("sounds");
    QTest::newRow("sound on") << 1 << 1;
    QTest::newRow("sound off") << 0 << 0;
}

// Follows one contact through login, a repeated login and logoff. The packets carry no nickname:
// the name in the status texts comes from the contact list, found by the sender's address.
void TestSessionDispatch::loginShowsNicknameAndPlaysSound()
{
    QFETCH(int, makeSound);
    QFETCH(int, sounds);
    SessionHarness h;
    h.m_pSettings->Set(SettingKey::MakeLoginSound, makeSound);
    h.m_contacts.AddGroup(QStringLiteral("Friends"), true);
    h.m_contacts.AddContact(QStringLiteral("Friends"), QStringLiteral("bob@example.com"),
                            QStringLiteral("Bob"));

    h.Session().Dispatch(
        ServerPacket(QStringLiteral("login"), QStringLiteral("bob@example.com")).Take());
    QVERIFY(h.m_contacts.FindContact(QStringLiteral("bob@example.com"), QString())->m_bOnline);
    const StatusRecord last = h.m_ui.m_listStatus.last();
    QCOMPARE(last.text, QStringLiteral("Bob logged in. . ."));
    QVERIFY(last.scroll);
    // The text stands for 10000 ms, ten seconds, before the status line reverts.
    QCOMPARE(last.revertMs, 10000);
    // The setting governs the sound alone; the status text above is expected in both rows.
    QCOMPARE(int(h.m_sounds.m_listPlayed.size()), sounds);

    // Already online: no text, no sound.
    const int statusCount = int(h.m_ui.m_listStatus.size());
    h.Session().Dispatch(
        ServerPacket(QStringLiteral("login"), QStringLiteral("bob@example.com")).Take());
    QCOMPARE(int(h.m_ui.m_listStatus.size()), statusCount);
    QCOMPARE(int(h.m_sounds.m_listPlayed.size()), sounds);

    // A stranger: nothing.
    h.Session().Dispatch(
        ServerPacket(QStringLiteral("login"), QStringLiteral("eve@example.com")).Take());
    QCOMPARE(int(h.m_ui.m_listStatus.size()), statusCount);

    // The spy has to exist before the logoff is dispatched, since it counts just the signals
    // emitted after it connects.
    QSignalSpy offline(&h.Session().Events(), &CSessionEvents::contactSignedOff);
    h.Session().Dispatch(
        ServerPacket(QStringLiteral("logoff"), QStringLiteral("bob@example.com")).Take());
    QCOMPARE(h.m_ui.m_listStatus.last().text, QStringLiteral("Bob logged out. . ."));
    QCOMPARE(offline.count(), 1);
    QVERIFY(!h.m_contacts.FindContact(QStringLiteral("bob@example.com"), QString())->m_bOnline);
}

// Without an address the tooltip is the bare program name; the dash appears only together with an
// address.
void TestSessionDispatch::statusEntryTexts()
{
    QCOMPARE(SessionTexts::StatusEntryText(StatusEntry::Online), QStringLiteral("Online"));
    QCOMPARE(SessionTexts::StatusEntryText(StatusEntry::Visible), QStringLiteral("Visible"));
    QCOMPARE(SessionTexts::TrayToolTip(QString()), QStringLiteral("Quorvantis"));
    QCOMPARE(SessionTexts::TrayToolTip(QStringLiteral("ann@example.com")),
             QStringLiteral("Quorvantis - ann@example.com"));
}

// A move of 5 along an axis is still slack and 6 is activity, in either direction. The diagonal
// row shows that the axes are measured separately: (-5, -5) is about 7.07 away in a straight line,
// yet it does not count.
void TestSessionDispatch::pointerSlack_data()
{
    QTest::addColumn<QPoint>("move");
    QTest::addColumn<bool>("activity");
    QTest::newRow("6 right") << QPoint(6, 0) << true;
    QTest::newRow("6 left") << QPoint(-6, 0) << true;
    QTest::newRow("6 down") << QPoint(0, 6) << true;
    QTest::newRow("5 right") << QPoint(5, 0) << false;
    QTest::newRow("5 up and left") << QPoint(-5, -5) << false;
}

void TestSessionDispatch::pointerSlack()
{
    QFETCH(QPoint, move);
    QFETCH(bool, activity);
    SessionHarness h;
    h.m_sampler.m_ptPointer = QPoint(400, 300);
    h.Session().OnIdleSampleTimer(); // the first sample only sets the position
    // Jumps the fake clock by 86400 with the pointer still, so the second sample finds the user
    // idle and sets away. The third sample runs at the same clock time, which leaves the pointer's
    // move as the one thing that can change the state.
    h.m_clock.m_nNow += 24 * 3600;
    h.Session().OnIdleSampleTimer();
    QVERIFY(h.Session().IsAway());
    h.m_sampler.m_ptPointer += move;
    h.Session().OnIdleSampleTimer();
    QCOMPARE(h.Session().IsAway(), !activity);
}

// Away chosen by hand is kept apart from away set by idling. Activity seen by an idle sample does
// not end it; choosing Back does, and clears both flags.
void TestSessionDispatch::manualAwayIgnoresActivity()
{
    SessionHarness h;
    h.Session().OnStatusEntryChosen(StatusEntry::Away);
    QVERIFY(h.Session().IsAway());
    QVERIFY(h.Session().IsManualAway());
    QCOMPARE(h.m_ui.m_selected, StatusEntry::Away);
    QVERIFY(h.m_ui.m_bAwayButton);
    // Choosing Away also moves the focus to the conference button, once.
    QCOMPARE(h.m_ui.m_nConferenceFocus, 1);
    h.m_sampler.m_ptPointer += QPoint(100, 100);
    h.m_sampler.m_bKey = true;
    h.Session().OnIdleSampleTimer();
    QVERIFY(h.Session().IsAway());

    h.Session().OnStatusEntryChosen(StatusEntry::Back);
    QVERIFY(!h.Session().IsAway());
    QVERIFY(!h.Session().IsManualAway());
    QCOMPARE(h.m_ui.m_selected, StatusEntry::Back);
    QVERIFY(!h.m_ui.m_bAwayButton);
}

// The first press, with the user present, must not set away while signed off. SetOwnAway then
// forces the state so that the second press has something to end.
void TestSessionDispatch::awayButton()
{
    SessionHarness h;
    // Signed off, the button only ever brings the user back.
    h.Session().OnAwayButton();
    QVERIFY(!h.Session().IsAway());
    h.Session().SetOwnAway(true);
    h.Session().OnAwayButton();
    QVERIFY(!h.Session().IsAway());
}

// Automatic sign-on with no remembered password falls back to the dialog. No answer is queued, so
// the fake cancels, and SignOn returns false with the not connected status showing.
void TestSessionDispatch::autoSignOnAsksWhenPasswordMissing()
{
    SessionHarness h;
    h.UseServer(QStringLiteral("127.0.0.1"), 1, QStringLiteral("ann@example.com"), QString());
    // UseServer has stored an empty password under the name; clearing the store leaves no entry at
    // all.
    h.m_secrets.m_secrets.clear();
    QVERIFY(!h.Session().SignOn(1, QString())); // the user cancels the dialog
    QCOMPARE(h.m_ui.m_listLoginRequests.size(), 1);
    // The dialog opens filled in from the settings: the known address, an empty password and both
    // boxes ticked.
    const LoginRequest& asked = h.m_ui.m_listLoginRequests[0];
    QCOMPARE(asked.email, QStringLiteral("ann@example.com"));
    QVERIFY(asked.password.isEmpty());
    QVERIFY(asked.autoLogon);
    QVERIFY(asked.savePassword);
    QCOMPARE(h.m_ui.StatusTexts().last(), SessionTexts::NotConnected());
    QVERIFY(h.m_ui.m_nMainWindowShown >= 2);
}

namespace {

// A keyring that answers when the test says so.
class SlowSecretStore : public ISecretStore
{
public:
    // Keeps the callback instead of calling it, which leaves the read pending until the test calls
    // the stored entry. Writes and deletes answer at once.
    void ReadSecret(const QString&, ReadDone done) override { m_listReads.push_back(done); }
    void WriteSecret(const QString&, const QString&, Done done) override { done(Status::Ok); }
    void DeleteSecret(const QString&, Done done) override { done(Status::Ok); }
    std::vector<ReadDone> m_listReads;
};

} // namespace

// The keyring may answer long after it was asked. If the user has logged off by then, the answer
// must not carry on with the abandoned sign-on.
void TestSessionDispatch::slowKeyringAnswerAfterLogOffIsIgnored()
{
    SessionHarness h;
    SlowSecretStore slow;
    CRememberedPassword password(slow);
    // A second session, since the harness's own is tied to the harness's password store. It shares
    // the harness's UI, so its status texts are recorded in the same list. Declared after the
    // store and the password, it is destroyed before them.
    CSessionWnd session(SessionServices{h.m_ui, h.m_contacts, *h.m_pSettings, password, h.m_sounds,
                                        h.m_sampler, h.m_clock},
                        SessionHarness::ManualTimings());
    h.UseServer(QStringLiteral("127.0.0.1"), 1);
    // True means the sign-on has started, not that it succeeded; a cancelled dialog gives false.
    QVERIFY(session.SignOn(1, QString())); // under way, waiting for the keyring
    QCOMPARE(slow.m_listReads.size(), std::size_t(1));
    session.LogOff();
    const int statusCount = int(h.m_ui.m_listStatus.size());
    // Delivers the answer late, even with a good password. An unchanged status count shows that
    // the search for a server did not begin.
    slow.m_listReads[0](ISecretStore::Status::Ok, QStringLiteral("secret"));
    QCOMPARE(int(h.m_ui.m_listStatus.size()), statusCount); // no "Finding a server. . ."
    QVERIFY(h.m_ui.m_listLoginRequests.isEmpty());
}

// The flags arrive with groupnames and the groups follow in separate packets, here in reverse.
// Flags must be matched by name: matched by arrival, Beta would take Alpha's 1 and open expanded,
// and Alpha would get the 0.
void TestSessionDispatch::groupsAnsweredOutOfOrderKeepTheirFlags()
{
    SessionHarness h;
    h.Session().Dispatch(ServerPacket(QStringLiteral("groupnames"))
                             .Str(QStringLiteral("Alpha"))
                             .Long(1)
                             .Str(QStringLiteral("Beta"))
                             .Long(0)
                             .Take());
    h.Session().Dispatch(ServerPacket(QStringLiteral("group")).Str(QStringLiteral("Beta")).Take());
    h.Session().Dispatch(ServerPacket(QStringLiteral("group")).Str(QStringLiteral("Alpha")).Take());
    QVERIFY(h.m_contacts.FindGroup(QStringLiteral("Alpha"))->m_bExpanded);
    QVERIFY(!h.m_contacts.FindGroup(QStringLiteral("Beta"))->m_bExpanded);
}

void TestSessionDispatch::staleVerdictsAreIgnored()
{
    // Signed off, with no announce under way: an ACCEPT or a rejection belongs to a connection
    // the user has already left.
    SessionHarness h;
    h.Session().Dispatch(ServerPacket(QStringLiteral("accept")).Take());
    QVERIFY(!h.Session().IsSignedOn());
    // An interval of 0 means the keep-alive is not running, so the stray accept did not start it.
    QVERIFY(h.Session().KeepAliveIntervalMs() == 0);
    QVERIFY(!h.m_ui.m_bMenusEnabled);
    // During a sign-on a rejection may concern the user; here it must open neither the sign-on
    // dialog nor a box, although it carries a text.
    h.Session().Dispatch(
        ServerPacket(QStringLiteral("wrongpassword")).Str(QStringLiteral("no")).Take());
    QVERIFY(h.m_ui.m_listLoginRequests.isEmpty());
    QVERIFY(h.m_ui.m_listMessages.isEmpty());
}

// Creates a QCoreApplication without a GUI. The event loop it provides is enough for the timers
// and the nested loops of the fakes.
QTEST_GUILESS_MAIN(TestSessionDispatch)
void TestSessionDispatch::editAcksTellWhoseAnswer()
{
    using Answer = CEditAcks::Answer;
    // The words the server acknowledges, in any case; requests and presence are not edits.
    for (const char* word : {"NEWUSERINFO", "addgroups", "DeleteGroups", "ADDNAMES", "DELETENAMES",
                             "CHANGENAMES", "ADDBLOCKED", "DELETEBLOCKED", "newlongprefs",
                             "NEWSTRINGPREFS"})
        QVERIFY2(CEditAcks::IsAcknowledgedEdit(QLatin1String(word)), word);
    // NEWLONGPREF is one letter short of an acknowledged word, so a match on the beginning is not
    // enough.
    for (const char* word : {"AWAY", "SHOWIP", "REQUESTLOGGEDON", "MESSAGE", "NEWLONGPREF"})
        QVERIFY2(!CEditAcks::IsAcknowledgedEdit(QLatin1String(word)), word);

    // Answers are matched to edits purely by the order of sending: each Acknowledged call takes
    // the oldest edit still waiting and tells how it was sent. Three edits sent as alone, batch,
    // alone give those three results, and a fourth answer finds nothing waiting and is Unexpected.
    CEditAcks acks;
    acks.SentAlone();
    acks.SentInBatch();
    acks.SentAlone(); // while the batch runs
    QCOMPARE(acks.Acknowledged(), Answer::Alone);
    QCOMPARE(acks.Acknowledged(), Answer::Batch);
    QCOMPARE(acks.Acknowledged(), Answer::Alone);
    QCOMPARE(acks.Acknowledged(), Answer::Unexpected);

    // A new batch: the old one's message in flight paces nothing any more.
    acks.SentInBatch();
    // The message already sent still gets its answer, so it has to keep its place in the line and
    // merely stops counting as the batch's. Were it removed, its answer would be taken for the new
    // batch's first message and the next one sent too early.
    acks.BatchDiscarded();
    acks.SentInBatch();
    QCOMPARE(acks.Acknowledged(), Answer::Alone);
    QCOMPARE(acks.Acknowledged(), Answer::Batch);

    acks.SentAlone();
    // Empties the line altogether, unlike BatchDiscarded: no answers can come from a connection
    // that is gone, and leftovers would be matched with the next connection's answers.
    acks.Forget(); // the connection went with its answers
    QCOMPARE(acks.Acknowledged(), Answer::Unexpected);
}

#include "tst_SessionDispatch.moc"
