// One conference's rules without a window: people and their colours, the lines shown, the
// typing notices, the administrator's rights, the dead state; the registry; the center's
// lists.

#include "ConferenceFixtures.h"

#include "conference/ConferenceCenter.h"
#include "conference/OpenConferences.h"

#include <QtTest>

using namespace ConferenceFixtures;

namespace {

// The host and view are declared before the conference because members are destroyed in reverse
// order. The conference refers to both, so they must still exist while it is being destroyed.
struct Fixture
{
    RecordingHost host;
    RecordingView view;
    std::unique_ptr<CConference> conference = Make(QStringLiteral("Room"));

    // Conferences made here share one host and one view, so with more than one alive their
    // commands and lines land in the same records. The identity is private with the password "pw",
    // which is why subscriptions in this file end in "pw 0".
    std::unique_ptr<CConference> Make(const QString& name)
    {
        auto c = std::make_unique<CConference>(
            host, ConferenceIdentity{name, QStringLiteral("Room (Private)"),
                                     QStringLiteral("pw"), false});
        c->SetView(&view);
        return c;
    }
    CConference& C() { return *conference; }
    // Adds members through CHATANNOUNCE pairs.
    void Join(const QStringList& emails)
    {
        for (const QString& email : emails)
            C().OnJoined(email, email.section(QLatin1Char('@'), 0, 0));
        // Drops the join lines and whatever the view recorded earlier, so a test's next Take()
        // starts from an empty record. The host's record is left alone.
        view.Take();
    }
};

// A center host that answers from fixed lists.
class FixedCenterHost : public IConferenceCenterHost
{
public:
    // The list is handed over even when the answer is false. A center that ignored the result
    // would then show names it should have discarded, and centerCancelledWaitKeepsLists relies on
    // that.
    bool RequestPublicConferences(QStringList& names) override
    {
        names = m_listPublic;
        return m_bAnswer;
    }
    bool RequestConferenceUsers(const QString& name, QList<ConferenceUser>& users) override
    {
        m_listAsked << name;
        users = m_listUsers;
        return m_bAnswer;
    }
    void JoinConference(const QString& name, const QString& description,
                        const QString& password, bool bPublic) override
    {
        // One row per join, "name|description|password|public". The flag prints as 1 or 0, and an
        // empty password shows as two bars next to each other.
        m_listJoined << QStringLiteral("%1|%2|%3|%4").arg(name, description, password).arg(bPublic);
    }
    void CenterGone(CConferenceCenter&) override { ++m_nGone; }

    QStringList m_listPublic;
    QList<ConferenceUser> m_listUsers;
    bool m_bAnswer = true;
    QStringList m_listAsked;
    QStringList m_listJoined;
    int m_nGone = 0;
};

// Gives one "label=r,g,b" entry per person in row order, so a single comparison checks order,
// nickname, invitation suffix and colour together.
QStringList Labels(const CConferencePeople& people)
{
    QStringList out;
    for (int i = 0; i < people.Count(); ++i)
        out << people.At(i).Label() + QLatin1Char('=') + ColourText(people.At(i).m_colour);
    return out;
}

} // namespace

// Qt Test runs each private slot as a separate test. Each one builds its own fixture or center
// host, so nothing carries over and the order of the slots does not matter.
class TestConference : public QObject
{
    Q_OBJECT

private slots:
    void openAppliesPreferencesAndSubscribes();
    void membersTakePaletteColoursOwnRowIsRed();
    void paletteWrapsAfterFourteenRows();
    void announcingAListedMemberChangesNothing();
    void invitedPersonBecomesMemberOrIsDropped();
    void memberLeaves();
    void messageLinesOnlyFromListedPeople();
    void messageLineFlashesRaisesAndSounds();
    void typingAndAdministratorIcons();
    void typingNoticesFollowTheIdleFlag();
    void sendingWritesMarkupAndBecomesIdle();
    void onlyTheAdministratorPuntsAndBans();
    void invitationsSkipOwnAndListedAddresses();
    void cancelInviteAndPrivateConference();
    void deniedAndAwayLines();
    void errorEndsTheConference();
    void togglesStoreTheirPreference();
    void destroyingTellsTheHost();

    void registryFindsNamesIgnoringCase();

    void centerKeepsBothListsSorted();
    void centerRemovalEmptiesUsersOnlyForTheShownConference();
    void centerCancelledWaitKeepsLists();
    void centerJoinAndCreate();
};

void TestConference::openAppliesPreferencesAndSubscribes()
{
    Fixture f;
    // The preferences must be in place before Open(), which reads them to set the toggles. The
    // message sound is kept in the settings instead, so it is set separately below.
    f.host.m_prefs[int(LongPref::ChatTimestamp)] = 1;
    f.host.m_prefs[int(LongPref::ChatCtrlEnter)] = 1;
    f.host.m_settings.Set(SettingKey::MakeConfMsgSound, 0);
    f.C().Open();
    QCOMPARE(f.host.Take(), QStringList{"CHATSUBSCRIBE SERVER Room Ann pw 0"});
    // Each row is "toggle number state". Number 4 is Timestamp and 3 is CtrlEnter, both on here,
    // and 5 is PlaySound, switched off above. The view is told about toggles that are off as well.
    QCOMPARE(f.view.Take(),
             (QStringList{"toggle 4 1", "toggle 0 0", "toggle 1 0", "toggle 2 0", "toggle 3 1",
                          "toggle 5 0"}));
    QVERIFY(f.C().Toggle(ConferenceToggle::Timestamp));
    QVERIFY(f.C().Toggle(ConferenceToggle::CtrlEnter));
    QVERIFY(!f.C().Toggle(ConferenceToggle::PlaySound));
    QVERIFY(f.C().IsIdle());
}

void TestConference::membersTakePaletteColoursOwnRowIsRed()
{
    Fixture f;
    // The server lower-cases addresses; the user typed theirs with capitals.
    f.host.m_strOwnEmail = QStringLiteral("Ann@Example.com");
    f.C().OnJoined(kAnn, QStringLiteral("Ann"));
    f.C().OnJoined(kBob, QStringLiteral("Bob"));
    f.C().OnJoined(kCarol, QStringLiteral("Carol"));
    // The colour follows the row number, and the user's red row still uses up its place. Bob in
    // row 1 therefore gets the second palette colour, 0,128,128, while in a conference where he is
    // first he gets 0,128,255.
    QCOMPARE(Labels(f.C().People()),
             (QStringList{"Ann=255,0,0", "Bob=0,128,128", "Carol=0,64,128"}));
    QCOMPARE(f.view.Take(),
             (QStringList{"system 255,0,0: Ann (ann@example.com) joined the conference. . .",
                          "system 0,128,128: Bob (bob@example.com) joined the conference. . .",
                          "system 0,64,128: Carol (carol@example.com) joined the conference. . ."}));

    // An invited person takes a palette colour, the user too.
    Fixture g;
    g.C().OnInvited(kAnn, QStringLiteral("Ann"));
    QCOMPARE(Labels(g.C().People()), QStringList{"Ann (Inviting...)=0,128,255"});
}

void TestConference::paletteWrapsAfterFourteenRows()
{
    Fixture f;
    QStringList emails;
    // Fifteen people fill rows 0 to 14. The palette has fourteen entries, so row 13 takes the last
    // one and row 14 starts again at entry 0. The user is not among them, since a red row would
    // hide its palette colour.
    for (int i = 0; i < 15; ++i)
        emails << QStringLiteral("u%1@example.com").arg(i);
    f.Join(emails);
    QCOMPARE(f.C().People().At(0).m_colour, ConferenceColours::Palette(0));
    QCOMPARE(f.C().People().At(13).m_colour, ChatColour::FromRgb(255, 128, 64));
    QCOMPARE(f.C().People().At(14).m_colour, ConferenceColours::Palette(0));
}

void TestConference::announcingAListedMemberChangesNothing()
{
    Fixture f;
    f.Join({kBob});
    // The second announcement carries another nickname on purpose. The row keeps "bob" and its
    // colour, and no second join line appears.
    f.C().OnJoined(kBob, QStringLiteral("Robert"));
    QCOMPARE(f.view.Take(), QStringList{});
    QCOMPARE(Labels(f.C().People()), QStringList{"bob=0,128,255"});
}

void TestConference::invitedPersonBecomesMemberOrIsDropped()
{
    Fixture f;
    f.Join({kAnn});
    // An invited person gets a row at once, with the colour of that row. Bob is in row 1 and Carol
    // in row 2, after Ann, and their lines already use those colours.
    f.C().OnInvited(kBob, QStringLiteral("Bob"));
    f.C().OnInvited(kCarol, QStringLiteral("Carol"));
    QCOMPARE(f.C().People().IconOf(kBob), MemberIcon::Invited);
    QCOMPARE(f.view.Take(),
             (QStringList{"system 0,128,128: Inviting Bob (bob@example.com). . .",
                          "system 0,64,128: Inviting Carol (carol@example.com). . ."}));

    // Joining turns the invited row into a member row in place. Bob stays at index 1 and keeps
    // 0,128,128, so his lines do not change colour halfway.
    f.C().OnJoined(kBob, QStringLiteral("Bob"));
    QCOMPARE(f.C().People().At(1).Label(), QStringLiteral("Bob"));
    QCOMPARE(f.C().People().IconOf(kBob), MemberIcon::Member);
    f.C().OnInviteCancelled(kCarol, QStringLiteral("Carol"));
    // A member is not dropped by a late cancel.
    f.C().OnInviteCancelled(kBob, QStringLiteral("Bob"));
    // Three calls give two lines, because the late cancel for Bob is silent. Carol's line still
    // has her colour although her row is gone afterwards.
    QCOMPARE(f.view.Take(),
             (QStringList{"system 0,128,128: Bob (bob@example.com) joined the conference. . .",
                          "system 0,64,128: Carol (carol@example.com) will not be joining us "
                          "today. . ."}));
    QCOMPARE(Labels(f.C().People()), (QStringList{"ann=255,0,0", "Bob=0,128,128"}));
}

void TestConference::memberLeaves()
{
    Fixture f;
    f.Join({kBob});
    // Carol is not listed, so her exit shows nothing. OnExit gets only an address: the nickname
    // and colour in Bob's line come from his row, so they have to be read before the row is
    // removed.
    f.C().OnExit(kCarol);
    f.C().OnExit(kBob);
    QCOMPARE(f.view.Take(),
             QStringList{"system 0,128,255: bob (bob@example.com) left the conference. . ."});
    QCOMPARE(f.C().People().Count(), 0);
}

void TestConference::messageLinesOnlyFromListedPeople()
{
    Fixture f;
    f.Join({kBob});
    f.C().OnMessage(kCarol, QStringLiteral("hello"));
    // Spaces at both ends are cut while the markup stays in the text, so "  <B>hi  " is shown as
    // "<B>hi". Carol's line before it is dropped without a sound, which leaves the sound count at
    // 1.
    f.C().OnMessage(kBob, QStringLiteral("  <B>hi  "));
    QCOMPARE(f.view.Take(), QStringList{"line bob 15:04:05 0,128,255: <B>hi"});
    QCOMPARE(f.host.m_nSounds, 1);
}

void TestConference::messageLineFlashesRaisesAndSounds()
{
    Fixture f;
    f.host.m_prefs[int(LongPref::ChatFlash)] = 1;
    f.host.m_prefs[int(LongPref::ChatForeground)] = 1;
    // Open() has to come after the two preferences are set, since it turns them into toggles. The
    // toggle rows it records are thrown away by the Take() inside Join().
    f.C().Open();
    f.Join({kBob});
    f.C().OnMessage(kBob, QStringLiteral("x"));
    // The line comes first, then the flash, then the raising of the window, so the new text is
    // already there when the user's attention is drawn to it.
    QCOMPARE(f.view.Take(),
             (QStringList{"line bob 15:04:05 0,128,255: x", "flash", "foreground"}));
}

void TestConference::typingAndAdministratorIcons()
{
    Fixture f;
    f.Join({kBob, kCarol});
    f.C().OnAdmin(kBob);
    QCOMPARE(f.C().People().IconOf(kBob), MemberIcon::Administrator);
    // Typing and being administrator are separate marks that combine into one icon. Ending the
    // typing mark must therefore bring Bob back to Administrator, while Carol goes back to Member.
    f.C().OnTyping(kBob, true);
    f.C().OnTyping(kCarol, true);
    QCOMPARE(f.C().People().IconOf(kBob), MemberIcon::AdministratorTyping);
    QCOMPARE(f.C().People().IconOf(kCarol), MemberIcon::Typing);
    // A line ends the typing mark.
    f.C().OnMessage(kBob, QStringLiteral("x"));
    f.C().OnTyping(kCarol, false);
    QCOMPARE(f.C().People().IconOf(kBob), MemberIcon::Administrator);
    QCOMPARE(f.C().People().IconOf(kCarol), MemberIcon::Member);
    // A new administrator: the old one becomes a member again; the address is kept even
    // for someone not listed.
    f.C().OnAdmin(QStringLiteral("dave@example.com"));
    QCOMPARE(f.C().People().IconOf(kBob), MemberIcon::Member);
    QCOMPARE(f.C().Admin(), QStringLiteral("dave@example.com"));
}

void TestConference::typingNoticesFollowTheIdleFlag()
{
    Fixture f;
    f.C().InputChanged(QStringLiteral("h"));
    f.C().InputChanged(QStringLiteral("hi"));
    f.C().InputChanged(QStringLiteral("   "));
    f.C().InputChanged(QString());
    f.C().InputChanged(QStringLiteral("x"));
    // Five changes give three notices. One is sent only when the state switches between idle and
    // typing, so "hi" after "h" sends nothing and blank input after blank input sends no second
    // cancel.
    QCOMPARE(f.host.Take(), (QStringList{"CHATINCOMING Room", "CHATCANCELINCOMING Room",
                                         "CHATINCOMING Room"}));
    QVERIFY(!f.C().IsIdle());
}

void TestConference::sendingWritesMarkupAndBecomesIdle()
{
    Fixture f;
    ChatCharFormat bold;
    bold.m_bBold = true;
    // Text made only of spaces counts as nothing to send: Send() returns false and the host sees
    // no command.
    QVERIFY(!f.C().Send({{QStringLiteral("   "), bold}}));
    QCOMPARE(f.host.Take(), QStringList{});

    f.C().InputChanged(QStringLiteral("hi"));
    // The spaces around the text are cut and the bold format becomes an opening tag with no
    // closing one, so " hi " goes out as "<B>hi".
    QVERIFY(f.C().Send({{QStringLiteral(" hi "), bold}}));
    // Sending makes the window idle without a cancel notice; the next key notices again.
    QVERIFY(f.C().IsIdle());
    // This is the change an input box reports when it is cleared after sending. The window is
    // already idle, so no CHATCANCELINCOMING follows the message.
    f.C().InputChanged(QString());
    f.C().InputChanged(QStringLiteral("a"));
    QCOMPARE(f.host.Take(),
             (QStringList{"CHATINCOMING Room", "CHATMESSAGE Room <B>hi", "CHATINCOMING Room"}));
    // The line is not shown until the server relays it.
    QCOMPARE(f.view.Take(), QStringList{});
}

void TestConference::onlyTheAdministratorPuntsAndBans()
{
    Fixture f;
    f.Join({kAnn, kBob});
    // No administrator is known yet, so this call sends nothing. The comparison at the end proves
    // it, as it lists one punt and one ban and not a second punt.
    f.C().Punt(kBob);
    QVERIFY(!f.C().IsAdministrator());
    f.C().OnAdmin(kAnn);
    QVERIFY(f.C().IsAdministrator());
    f.C().Punt(QString()); // no row selected
    f.C().Punt(kBob);
    f.C().Ban(kBob);
    QCOMPARE(f.host.Take(), (QStringList{"CHATPUNTUSERS SERVER Room bob@example.com",
                                         "CHATBANUSERS SERVER Room bob@example.com"}));
}

void TestConference::invitationsSkipOwnAndListedAddresses()
{
    Fixture f;
    f.Join({kBob});
    // The user's own address is compared without regard to case, so the capitals here do not get
    // round the check. A refused invitation returns false and sends nothing.
    QVERIFY(!f.C().Invite(QStringLiteral("ANN@example.com"), QStringLiteral("Ann")));
    QVERIFY(!f.C().Invite(kBob, QStringLiteral("Bob")));
    QVERIFY(f.C().Invite(kCarol, QStringLiteral("Carol")));
    // The last argument leaves the password out. Both calls send the same pair, CHATWAITFOR to the
    // server and then CHATINVITE to the person, but the first invitation ends in "pw" and the
    // second stops after the description.
    f.C().SendInvitation(kCarol, QStringLiteral("Carol"), false);
    QCOMPARE(f.host.Take(),
             (QStringList{"CHATWAITFOR SERVER Room carol@example.com Carol",
                          "CHATINVITE carol@example.com Room Ann Room (Private) pw",
                          "CHATWAITFOR SERVER Room carol@example.com Carol",
                          "CHATINVITE carol@example.com Room Ann Room (Private)"}));
}

void TestConference::cancelInviteAndPrivateConference()
{
    Fixture f;
    // Cancelling sends two commands as inviting does, but in the opposite order: first the invited
    // person is told, then the server.
    f.C().CancelInvite(kCarol, QStringLiteral("Carol"));
    QCOMPARE(f.host.Take(), (QStringList{"CHATCANCELINVITE carol@example.com Room",
                                         "CHATWAITFORCANCEL SERVER Room carol@example.com Carol"}));
    // The conference does not start the private one itself. It hands the host a list with one
    // person, and opening the center is passed on in the same way.
    f.C().PrivateConferenceWith(kBob, QStringLiteral("Bob"));
    f.C().OpenCenter();
    QCOMPARE(f.host.m_listPrivate.size(), 1);
    const ConferencePersons bob{{kBob, QStringLiteral("Bob")}};
    QCOMPARE(f.host.m_listPrivate.first(), bob);
    QCOMPARE(f.host.m_nCenter, 1);
}

void TestConference::deniedAndAwayLines()
{
    Fixture f;
    f.Join({kBob});
    // The text is shown just as it was given, in black, though Carol has no row. The away and back
    // lines differ: they need a listed person, so Carol's away notice below shows nothing.
    f.C().OnInviteDenied(kCarol, QStringLiteral("Carol (carol@example.com) has denied"));
    f.C().OnAwayChanged(kBob, true);
    f.C().OnAwayChanged(kBob, false);
    f.C().OnAwayChanged(kCarol, true);
    QCOMPARE(f.view.Take(),
             (QStringList{"system 0,0,0: Carol (carol@example.com) has denied",
                          "system 0,128,255: bob (bob@example.com) is away. . .",
                          "system 0,128,255: bob (bob@example.com) is back. . ."}));
}

void TestConference::errorEndsTheConference()
{
    Fixture f;
    f.Join({kAnn});
    // Makes Ann administrator so that the Punt() further down is not stopped for lack of rights.
    // What holds it back then is the dead state.
    f.C().OnAdmin(kAnn);
    f.C().OnError(QStringLiteral("You were punted"));
    QCOMPARE(f.view.Take(), (QStringList{"system grey: You were punted", "ended"}));
    QVERIFY(f.C().IsDead());
    // The host is told of the end once. The same check after OnConnectionLost() shows that a
    // second end does not reach it again.
    QCOMPARE(f.host.m_nEnded, 1);
    // A second end (a lost connection) shows nothing more; a dead window sends nothing.
    f.C().OnConnectionLost();
    f.C().InputChanged(QStringLiteral("x"));
    QVERIFY(!f.C().Send({{QStringLiteral("x"), ChatCharFormat()}}));
    f.C().Punt(kBob);
    QCOMPARE(f.view.Take(), QStringList{});
    QCOMPARE(f.host.Take(), QStringList{});
    QCOMPARE(f.host.m_nEnded, 1);
}

void TestConference::togglesStoreTheirPreference()
{
    Fixture f;
    f.C().Flip(ConferenceToggle::OnTop);
    f.C().Flip(ConferenceToggle::Timestamp);
    f.C().Flip(ConferenceToggle::OnTop);
    f.C().Flip(ConferenceToggle::PlaySound);
    // Four flips give three stored preferences. OnTop goes to 1 and back to 0, while PlaySound is
    // written to the settings and sends no store command, though the view hears about it like the
    // others.
    QCOMPARE(f.host.Take(), (QStringList{"store Chat OnTop 1", "store Chat Timestamp 1",
                                         "store Chat OnTop 0"}));
    QCOMPARE(f.view.Take(),
             (QStringList{"toggle 0 1", "toggle 4 1", "toggle 0 0", "toggle 5 1"}));
    QCOMPARE(f.host.m_settings.Get(SettingKey::MakeConfMsgSound), 1);
    f.C().Flip(ConferenceToggle::PlaySound);
    QCOMPARE(f.host.m_settings.Get(SettingKey::MakeConfMsgSound), 0);

    // Set after the conference was built and without Open(), yet AskToSave() sees it, so this
    // preference is read when asked and not kept as a toggle.
    f.host.m_prefs[int(LongPref::AskToSaveConf)] = 1;
    QVERIFY(f.C().AskToSave());
}

void TestConference::destroyingTellsTheHost()
{
    Fixture f;
    // Destroys the conference early, while the fixture's host is still there to record it and to
    // be read afterwards.
    f.conference.reset();
    QCOMPARE(f.host.m_listDestroyed, QStringList{"Room"});
}

void TestConference::registryFindsNamesIgnoringCase()
{
    Fixture f;
    // These are declared after the fixture and so are destroyed before the host and view they use.
    // The registry comes last and goes first, so its pointers do not outlive the conferences.
    auto second = f.Make(QStringLiteral("ROOM"));
    auto other = f.Make(QStringLiteral("Hall"));
    COpenConferences registry;
    QVERIFY(!registry.Find(QStringLiteral("room")));
    registry.Register(&f.C());
    registry.Register(second.get());
    registry.Register(other.get());
    // Registering the same conference twice adds it once, so the registry holds three entries and
    // not four.
    registry.Register(other.get());
    // The first registered of two names that differ only in case gets the commands of both.
    QCOMPARE(registry.Find(QStringLiteral("room")), &f.C());
    QCOMPARE(registry.Find(QStringLiteral("ROOM")), &f.C());
    QCOMPARE(registry.Find(QStringLiteral("hall")), other.get());
    QCOMPARE(registry.All().size(), 3);
    // With the first "Room" gone, the name now leads to "ROOM", which was registered behind it.
    // Unregistering the first one again changes nothing and leaves two.
    registry.Unregister(&f.C());
    QCOMPARE(registry.Find(QStringLiteral("room")), second.get());
    registry.Unregister(&f.C());
    QCOMPARE(registry.All().size(), 2);
}

void TestConference::centerKeepsBothListsSorted()
{
    FixedCenterHost host;
    host.m_listPublic = {QStringLiteral("zoo"), QStringLiteral("Apple"), QStringLiteral("mid"),
                         QStringLiteral("zoo")};
    host.m_listUsers = {{QStringLiteral("Zed"), QStringLiteral("z@x")},
                        {QStringLiteral("amy"), QStringLiteral("a@x")}};
    CConferenceCenter center(host);
    QSignalSpy changed(&center, &CConferenceCenter::publicNamesChanged);
    center.Refresh();
    // The repeated "zoo" is kept once and the order ignores case. A plain comparison would put
    // capitals first and place "aardvark" after "Bee" in the next check.
    QCOMPARE(center.PublicNames(), (QStringList{"Apple", "mid", "zoo"}));
    center.AddPublic(QStringLiteral("Bee"));
    center.AddPublic(QStringLiteral("mid"));
    center.AddPublic(QStringLiteral("aardvark"));
    QCOMPARE(center.PublicNames(), (QStringList{"aardvark", "Apple", "Bee", "mid", "zoo"}));
    // One signal comes from Refresh() and one each from "Bee" and "aardvark". "mid" was already
    // listed, so adding it signals nothing.
    QCOMPARE(changed.count(), 3);

    center.Select(QStringLiteral("mid"));
    QCOMPARE(host.m_listAsked, QStringList{"mid"});
    const QList<ConferenceUser> sorted{{QStringLiteral("amy"), QStringLiteral("a@x")},
                                       {QStringLiteral("Zed"), QStringLiteral("z@x")}};
    // Users are sorted by nickname without regard to case, so "amy" comes before "Zed" although
    // the host gave them the other way round.
    QCOMPARE(center.Users(), sorted);
    QCOMPARE(center.ShownConference(), QStringLiteral("mid"));
    center.Select(QString());
    QVERIFY(center.Users().isEmpty());
}

void TestConference::centerRemovalEmptiesUsersOnlyForTheShownConference()
{
    FixedCenterHost host;
    host.m_listPublic = {QStringLiteral("a"), QStringLiteral("b")};
    host.m_listUsers = {{QStringLiteral("Amy"), QStringLiteral("a@x")}};
    CConferenceCenter center(host);
    center.Refresh();
    center.Select(QStringLiteral("a"));
    // The users shown belong to "a", so removing "b" must leave them. Once "a" itself goes, they
    // would describe a conference that no longer exists and are emptied.
    center.RemovePublic(QStringLiteral("b"));
    QCOMPARE(center.Users().size(), 1);
    center.RemovePublic(QStringLiteral("a"));
    QVERIFY(center.Users().isEmpty());
    QVERIFY(center.PublicNames().isEmpty());
}

void TestConference::centerCancelledWaitKeepsLists()
{
    FixedCenterHost host;
    host.m_listPublic = {QStringLiteral("a")};
    host.m_listUsers = {{QStringLiteral("Amy"), QStringLiteral("a@x")}};
    CConferenceCenter center(host);
    center.Refresh();
    center.Select(QStringLiteral("a"));
    // From here the host reports a failed wait but still hands over different lists. The center
    // has to keep its old name and user, even when the same conference is selected again.
    host.m_bAnswer = false;
    host.m_listPublic = {QStringLiteral("other")};
    host.m_listUsers = {};
    center.Refresh();
    center.Select(QStringLiteral("a"));
    QCOMPARE(center.PublicNames(), QStringList{"a"});
    QCOMPARE(center.Users().size(), 1);
}

void TestConference::centerJoinAndCreate()
{
    FixedCenterHost host;
    {
        CConferenceCenter center(host);
        // Joining with no name does nothing, while Create() with an empty name further down is
        // passed on and gives the row "| (Private)||0".
        center.Join(QString());
        center.Join(QStringLiteral("Hall"));
        // A password typed before switching to "Public" is not sent.
        center.Create(QStringLiteral("Pub"), QStringLiteral("secret"), true);
        center.Create(QStringLiteral("Priv"), QStringLiteral("secret"), false);
        center.Create(QString(), QString(), false);
    }
    // The description is the name with " (Public)" or " (Private)" added. The center has left its
    // scope by now, so its destructor has already told the host, which the count below checks.
    QCOMPARE(host.m_listJoined,
             (QStringList{"Hall|Hall (Public)||1", "Pub|Pub (Public)||1",
                          "Priv|Priv (Private)|secret|0", "| (Private)||0"}));
    QCOMPARE(host.m_nGone, 1);
}

QTEST_GUILESS_MAIN(TestConference)
#include "tst_conference.moc"
