// The session against a scripted server over loopback TCP: the exact packets that leave, in
// order, and what the session does with the replies.

#include "FakeServer.h"
#include "SessionFixture.h"

#include "Packet.h"
#include "net/SocketThread.h"
#include "session/SessionTexts.h"

#include <QThread>
#include <QtTest>

namespace {

// kAnn is the account that signs on. SignOnFully puts kBob in both "Friends" and "Work", kCarol in
// "Friends" alone and kDave in "Work" alone, so a list naming each contact once, in order of first
// appearance, reads bob, carol, dave. Several tests compare against exactly that order.
const QString kAnn = QStringLiteral("ann@example.com");
const QString kBob = QStringLiteral("bob@example.com");
const QString kCarol = QStringLiteral("carol@example.com");
const QString kDave = QStringLiteral("dave@example.com");

// A session wired to a fake server.
struct Wire
{
    // Tests that need the keep-alive or the reconnect delay at a certain pace pass their own
    // timings. The others take the manual ones and call the timer slots themselves, so no real
    // time has to pass.
    explicit Wire(const CSessionWnd::Timings& timings = SessionHarness::ManualTimings())
        : h(timings)
    {
        // A constructor has no result to hand back, so a failed Listen only leaves the session
        // without this server, and the checks in the test body have to notice.
        if (server.Listen())
            h.UseServer(server.Host(), server.Port(), kAnn, QStringLiteral("secret"));
    }

    // The next packet the client sent, which must carry this command.
    const Packet* Expect(const QString& command, const QStringList& strings = {},
                         bool checkStrings = false)
    {
        // Each call takes one packet in the order of arrival, so a run of Expect calls is itself
        // the check of order. A packet the test did not foresee is not passed over: it fails the
        // next call.
        const Packet* p = server.NextPacket();
        // With m_bSkipPings off, a PING counts as a wrong packet like any other. The test of p
        // ends the loop when no further packet comes.
        while (p && m_bSkipPings && p->m_strCommand.toUpper() == QStringLiteral("PING"))
            p = server.NextPacket();
        if (!p) {
            // QFAIL ends in a plain return, which a function with a result cannot use. qFail only
            // records the failure and runs on, so the nullptr must carry it to the caller, whose
            // QVERIFY or early return then stops the test.
            QTest::qFail(qPrintable(QStringLiteral("no packet, expected ") + command), __FILE__,
                         __LINE__);
            return nullptr;
        }
        // The received command is raised to upper case before comparing, so the expected one has
        // to be passed in upper case.
        if (p->m_strCommand.toUpper() != command) {
            QTest::qFail(qPrintable(QStringLiteral("got ") + p->m_strCommand.toUpper() +
                                    QStringLiteral(", expected ") + command),
                         __FILE__, __LINE__);
            return nullptr;
        }
        // The separate flag keeps two cases apart: Expect without it ignores the parameters, while
        // ExpectWith checks them even when the expected list is empty. A number in the packet
        // takes a place in the list as an empty string, so ("Popup Messages", 0) is expected as
        // {"Popup Messages", QString()} and the number is read with GetLongAtIndex.
        if (checkStrings && StringParams(*p) != strings) {
            QTest::qFail(
                qPrintable(command + QStringLiteral(" carried ") + StringParams(*p).join(u',')),
                __FILE__, __LINE__);
            return nullptr;
        }
        return p;
    }
    const Packet* ExpectWith(const QString& command, const QStringList& strings)
    {
        return Expect(command, strings, true);
    }

    void Reply(const ServerPacket& packet) { server.Send(packet.Get()); }

    // Sign-on up to the server's answer to NETANNOUNCE.
    bool Announce()
    {
        if (!h.Session().SignOn(1, QString()))
            return false;
        // The password is the sole string in NETANNOUNCE. The address travels as the sender of the
        // packet, which signOnChain checks through m_strFrom.
        return ExpectWith(QStringLiteral("NETANNOUNCE"), {QStringLiteral("secret")}) != nullptr;
    }

    // The whole chain with three groups; bob stands in two of them and is online.
    bool SignOnFully(const ServerPacket& longPrefs = ServerPacket(QStringLiteral("LONGPREFS")),
                     bool popupEcho = false)
    {
        // Client and server move in lock step: each reply goes out only after the request it
        // answers has been taken. A request sent too early, twice or out of order therefore fails
        // the next Expect. On success every packet of the sign-on has been consumed, and the next
        // Expect sees what the test itself sets off.
        if (!Announce())
            return false;
        Reply(ServerPacket(QStringLiteral("ACCEPT")));
        if (!Expect(QStringLiteral("REQUESTUSERINFO")))
            return false;
        // The second string becomes the own nickname and the fourth the away message.
        // idleAwayAndBack relies on the latter, since AWAY has to carry "gone fishing".
        Reply(ServerPacket(QStringLiteral("USERINFO"))
                  .Str(kAnn)
                  .Str(QStringLiteral("Annie"))
                  .Str(QString())
                  .Str(QStringLiteral("gone fishing")));
        if (!Expect(QStringLiteral("REQUESTLONGPREFS")))
            return false;
        Reply(longPrefs);
        // A LONGPREFS that holds "Popup Messages" makes the session send that value back before it
        // asks for the string preferences. The caller has to announce this with popupEcho, or the
        // extra NEWLONGPREFS would be taken for a wrong packet.
        if (popupEcho && !ExpectWith(QStringLiteral("NEWLONGPREFS"),
                                     {QStringLiteral("Popup Messages"), QString()}))
            return false;
        if (!Expect(QStringLiteral("REQUESTSTRINGPREFS")))
            return false;
        Reply(ServerPacket(QStringLiteral("STRINGPREFS")));
        if (!Expect(QStringLiteral("REQUESTBLOCKLIST")))
            return false;
        Reply(ServerPacket(QStringLiteral("BLOCKLIST")).Str(QStringLiteral("eve@example.com")));
        if (!Expect(QStringLiteral("REQUESTGROUPNAMES")))
            return false;
        // Names and expanded flags come in pairs: "Friends" 1, "Work" 0, "Family" 1. The session
        // then asks for the groups in this order, one at a time, each request waiting for the
        // GROUP before it.
        Reply(ServerPacket(QStringLiteral("GROUPNAMES"))
                  .Str(QStringLiteral("Friends"))
                  .Long(1)
                  .Str(QStringLiteral("Work"))
                  .Long(0)
                  .Str(QStringLiteral("Family"))
                  .Long(1));
        if (!ExpectWith(QStringLiteral("REQUESTGROUP"), {QStringLiteral("Friends")}))
            return false;
        Reply(ServerPacket(QStringLiteral("GROUP"))
                  .Str(QStringLiteral("Friends"))
                  .Str(kBob)
                  .Str(QStringLiteral("Bob"))
                  .Str(kCarol)
                  .Str(QStringLiteral("Carol")));
        if (!ExpectWith(QStringLiteral("REQUESTGROUP"), {QStringLiteral("Work")}))
            return false;
        // Bob stands here a second time, under another nickname. That makes the duplicate which
        // the later REQUESTLOGGEDON and RECONNECT must reduce to a single entry.
        Reply(ServerPacket(QStringLiteral("GROUP"))
                  .Str(QStringLiteral("Work"))
                  .Str(kBob)
                  .Str(QStringLiteral("Robert"))
                  .Str(kDave)
                  .Str(QStringLiteral("Dave")));
        if (!ExpectWith(QStringLiteral("REQUESTGROUP"), {QStringLiteral("Family")}))
            return false;
        // A group without members is still a complete answer. As it is the last of the three, the
        // chain goes on to REQUESTLOGGEDON.
        Reply(ServerPacket(QStringLiteral("GROUP")).Str(QStringLiteral("Family")));
        if (!ExpectWith(QStringLiteral("REQUESTLOGGEDON"), {kBob, kCarol, kDave}))
            return false;
        // LOGGEDON names only those who are online, so carol and dave stay offline.
        Reply(ServerPacket(QStringLiteral("LOGGEDON")).Str(kBob));
        // This request is left unanswered on purpose of the later checks: the status text stays at
        // CheckingOfflineMessages, and no reply of the sign-on is still owed to the session.
        return Expect(QStringLiteral("REQUESTOFFLINEMESSAGES")) != nullptr;
    }

    // A contact that is not in the list counts as not online, so a negated call alone does not
    // prove that the contact is still there.
    bool Online(const QString& email) const
    {
        const auto c = h.m_contacts.FindContact(email, QString());
        return c && c->m_bOnline;
    }

    // The session is declared after the server and so destroyed before it. In the other order, the
    // session would see its connection drop while it was itself still alive.
    FakeServer server;
    SessionHarness h;
    // It is off by default, so that a stray PING is noticed. Tests that shorten the keep-alive
    // must turn it on before SignOnFully, because a PING can already fall among the sign-on
    // packets.
    bool m_bSkipPings = false; // keep-alives may come between any two packets
};

// QCOMPARE wants the same type on both sides and the counts in the tests are plain int, hence the
// cast.
int CountOf(const QStringList& list, const QString& word)
{
    return int(list.count(word));
}

} // namespace

// Each test builds its own server and session, so their order does not matter. A slot with the
// suffix _data fills the table of rows, and QtTest runs the slot without the suffix once for each
// row.
class TestSessionWire : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The version belongs to the Packet class and not to a single packet. It is set once, before
    // either side makes one, and client and fake server share it because they live in one process.
    void initTestCase() { Packet::SetVersion(QStringLiteral("3.00")); }
    void signOnChain();
    void signOnFailures_data();
    void signOnFailures();
    void rejections_data();
    void rejections();
    void killSignsOff();
    void logOffSendsNothing_data();
    void logOffSendsNothing();
    void valuesThatTravelAlone();
    void signOffLeavesNothingAheadOfTheNextSignOn();
    void longPrefsEchoPopupMessages();
    void batchPacedByNextPref();
    void editsSentAloneDoNotPaceABatch();
    void emptyBatchSendsNothing();
    void pingCadence();
    void pingsGoOnWhileTheWindowThreadIsBusy();
    void idleAwayAndBack();
    void reconnectionKeepsQueuedMessages();
    void reconnectionGivesUpAfterFiftyAttempts();
    void messagesLeftQueuedAreToldNotCarriedOver();
    void changedPasswordCarriesIntoReconnect();
    void fixedServerBypassesDiscovery();
    void registration_data();
    void registration();
};

void TestSessionWire::signOnChain()
{
    Wire w;
    QVERIFY(w.SignOnFully());
    CSessionWnd& s = w.h.Session();
    RecordingUi& ui = w.h.m_ui;

    // The sign-on opens with the two texts that a sign-off shows, although nobody was signed on.
    // Repeats count too: the whole list is compared, so ReceivingPreferences has to come exactly
    // four times in a row.
    const QStringList expected = {
        SessionTexts::LoggingOff(),           SessionTexts::NotConnected(),
        SessionTexts::FindingServer(),        SessionTexts::Connecting(),
        SessionTexts::VerifyingIdentity(),    SessionTexts::ReceivingPreferences(),
        SessionTexts::ReceivingPreferences(), SessionTexts::ReceivingPreferences(),
        SessionTexts::ReceivingPreferences(), SessionTexts::CheckingOfflineMessages(),
    };
    QTRY_COMPARE(ui.StatusTexts(), expected);
    // The two sign-off texts at the front are skipped. The progress texts scroll and have no
    // revert time, whereas the text of a rejection does not scroll.
    for (const StatusRecord& r : ui.m_listStatus.mid(2))
        QVERIFY2(r.scroll && r.revertMs == 0, qPrintable(r.text));

    QVERIFY(s.IsSignedOn());
    QVERIFY(ui.m_listLoginRequests.isEmpty()); // automatic sign-on asks nothing
    QCOMPARE(w.server.PacketAt(0)->m_strFrom, kAnn);
    QCOMPARE(s.OwnNickname(), QStringLiteral("Annie"));
    QCOMPARE(s.OwnAwayMessage(), QStringLiteral("gone fishing"));
    QVERIFY(ui.m_bMenusEnabled);
    QCOMPARE(ui.m_listTrayIcons.last(), TrayIcon::Online);
    QCOMPARE(ui.m_strToolTip, QStringLiteral("Quorvantis - ann@example.com"));
    QCOMPARE(ui.m_listEntries,
             (QList<StatusEntry>{StatusEntry::Online, StatusEntry::Away, StatusEntry::Back,
                                 StatusEntry::Hidden, StatusEntry::Visible, StatusEntry::Offline}));
    QCOMPARE(ui.m_selected, StatusEntry::Online);
    // SignOnFully answered both preference requests with empty lists, so font and size are the
    // values the session has without any from the server. longPrefsEchoPopupMessages shows a size
    // that the server did send.
    QCOMPARE(ui.m_strFont, QStringLiteral("Arial"));
    QCOMPARE(ui.m_nFontSize, 12);

    // The model as the chain built it: flags in GROUPNAMES order, bob once though in two groups.
    QVERIFY(w.h.m_contacts.FindGroup(QStringLiteral("Friends"))->m_bExpanded);
    QVERIFY(!w.h.m_contacts.FindGroup(QStringLiteral("Work"))->m_bExpanded);
    QVERIFY(w.h.m_contacts.FindGroup(QStringLiteral("Family")));
    QVERIFY(w.h.m_contacts.IsBlocked(QStringLiteral("eve@example.com")));
    // The last request may reach the server before the session has handled LOGGEDON, hence the
    // wait. Once bob is online that packet has been dealt with, and carol can be checked at once.
    QTRY_VERIFY(w.Online(kBob));
    QVERIFY(!w.Online(kCarol));
    QCOMPARE(CountOf(w.server.Commands(), QStringLiteral("REQUESTGROUP")), 3);
    QCOMPARE(CountOf(w.server.Commands(), QStringLiteral("REQUESTLOGGEDON")), 1);

    // Remembered for the next start.
    QCOMPARE(w.h.m_pSettings->RecentUsers(), QStringList{kAnn});
    QCOMPARE(w.h.m_pSettings->Get(SettingKey::AutoEmail), kAnn);
    QCOMPARE(w.h.RememberedPassword(), QStringLiteral("secret"));

    QVERIFY(s.IdleSampleTimer().isActive());
    QVERIFY(s.KeepAliveIntervalMs() > 0);
    // No test value is set for "ProxyTimeout" here, so this is the interval in its default state:
    // 120000 ms. At two minutes, a PING does not get between the packets of a short test.
    QCOMPARE(s.KeepAliveIntervalMs(), 120 * 1000);
    QVERIFY(s.MailboxPollTimer().isActive());
    QCOMPARE(s.MailboxPollTimer().interval(), 1000);
}

void TestSessionWire::signOnFailures_data()
{
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("message");
    // A stored port of -1 yields no usable address, so the search itself fails. The other row has
    // a valid address where nobody listens, so the search succeeds and the connection fails. The
    // user must be told which of the two it was.
    QTest::newRow("no server found") << -1 << SessionTexts::ErrorFindingServer();
    QTest::newRow("connection refused")
        << int(FakeServer::RefusingPort()) << SessionTexts::CouldNotConnect();
}

void TestSessionWire::signOnFailures()
{
    QFETCH(int, port);
    QFETCH(QString, message);
    SessionHarness h;
    // The port is set in two steps because UseServer takes a quint16, in which -1 would turn into
    // 65535. The 0 is only a filler; the row's value goes straight into the settings.
    h.UseServer(QStringLiteral("127.0.0.1"), quint16(0));
    h.m_pSettings->Set(SettingKey::DefaultServerPort, port);
    // SignOn returns true even for an attempt that is going to fail. The failure comes later as a
    // message, and the comparison with a list of one also proves that the user is told once and
    // not twice.
    QVERIFY(h.Session().SignOn(1, QString()));
    QTRY_COMPARE(h.m_ui.m_listMessages, QStringList{message});
    QCOMPARE(h.m_pSettings->Get(SettingKey::AutoLogon), 0);
    QVERIFY(!h.Session().IsSignedOn());
    QCOMPARE(h.m_ui.StatusTexts().last(), SessionTexts::NotConnected());
}

// The rows differ in what is kept: a wrong password and an unregistered address clear the
// remembered address, while NOTINDB leaves it in place.
void TestSessionWire::rejections_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("clearsAutoEmail");
    QTest::newRow("wrong password")
        << QStringLiteral("WRONGPASSWORD") << SessionTexts::WrongPassword() << true;
    QTest::newRow("not in db") << QStringLiteral("NOTINDB") << SessionTexts::NotInDb() << false;
    QTest::newRow("not registered")
        << QStringLiteral("NOTREGISTERED") << SessionTexts::NotRegistered() << true;
}

void TestSessionWire::rejections()
{
    QFETCH(QString, reply);
    QFETCH(QString, status);
    QFETCH(bool, clearsAutoEmail);
    Wire w;
    QVERIFY(w.Announce());
    w.Reply(ServerPacket(reply).Str(QStringLiteral("The server says no.")));

    RecordingUi& ui = w.h.m_ui;
    QTRY_COMPARE(ui.m_listLoginRequests.size(), 1);
    QCOMPARE(ui.m_listLoginRequests[0].email, kAnn); // asked again with the same address
    QCOMPARE(ui.m_listMessages, QStringList{QStringLiteral("The server says no.")});
    // The rejection text is searched for and not taken as the last one, because the texts of the
    // sign-off have followed it by now.
    const qsizetype at = ui.StatusTexts().indexOf(status);
    QVERIFY(at >= 0);
    QVERIFY(!ui.m_listStatus[at].scroll);
    QCOMPARE(ui.m_listStatus[at].revertMs, 0);
    QCOMPARE(w.h.m_pSettings->Get(SettingKey::AutoEmail), clearsAutoEmail ? QString() : kAnn);
    // The user cancelled the dialog: signed off, connection closed, nothing more sent.
    QCOMPARE(ui.StatusTexts().last(), SessionTexts::NotConnected());
    QVERIFY(!w.h.Session().IsSignedOn());
    QTRY_COMPARE(w.server.OpenConnectionCount(), 0);
    // The one packet is the NETANNOUNCE: after a rejection neither a further request nor a
    // farewell goes out.
    QCOMPARE(w.server.PacketCount(), 1);
}

// KILL ends the session for good, unlike a lost connection. No reconnection is started, no login
// is asked for, and the groups are dropped, whereas after a loss they stay. The reconnect timer is
// checked after the connection has closed, since the close itself must not start the cycle either.
void TestSessionWire::killSignsOff()
{
    Wire w;
    QVERIFY(w.SignOnFully());
    w.Reply(ServerPacket(QStringLiteral("KILL")).Str(QStringLiteral("You signed on elsewhere.")));
    QTRY_COMPARE(w.h.m_ui.m_listMessages, QStringList{QStringLiteral("You signed on elsewhere.")});
    QVERIFY(!w.h.Session().IsSignedOn());
    QVERIFY(!w.h.Session().IsReconnecting());
    QVERIFY(w.h.m_ui.m_listLoginRequests.isEmpty());
    QVERIFY(w.h.m_contacts.Groups().empty());
    QCOMPARE(w.h.m_ui.m_listEntries, QList<StatusEntry>{StatusEntry::Offline});
    QCOMPARE(w.h.m_ui.m_selected, StatusEntry::Offline);
    QTRY_COMPARE(w.server.OpenConnectionCount(), 0);
    QVERIFY(!w.h.Session().ReconnectTimer().isActive());
    QCOMPARE(w.h.Session().KeepAliveIntervalMs(), 0);
}

// Both ways of signing off have to end in the same state, so the same checks run for each.
void TestSessionWire::logOffSendsNothing_data()
{
    QTest::addColumn<bool>("fromStatusBox");
    QTest::newRow("LogOff") << false;
    QTest::newRow("status box Offline") << true;
}

void TestSessionWire::logOffSendsNothing()
{
    QFETCH(bool, fromStatusBox);
    Wire w;
    QVERIFY(w.SignOnFully());
    const int sent = w.server.PacketCount();
    if (fromStatusBox)
        w.h.Session().OnStatusEntryChosen(StatusEntry::Offline);
    else
        w.h.Session().LogOff();
    // The counts may be compared only after the connection is gone: before that, a packet could
    // still be on its way and be missed.
    QTRY_COMPARE(w.server.OpenConnectionCount(), 0);
    QCOMPARE(w.server.PacketCount(), sent);
    QCOMPARE(w.h.m_ui.StatusTexts().mid(w.h.m_ui.StatusTexts().size() - 2),
             (QStringList{SessionTexts::LoggingOff(), SessionTexts::NotConnected()}));
    QCOMPARE(w.h.m_ui.m_listEntries, QList<StatusEntry>{StatusEntry::Offline});
    QVERIFY(!w.h.m_ui.m_bMenusEnabled);
    QCOMPARE(w.h.m_ui.m_listTrayIcons.last(), TrayIcon::Offline);
    QCOMPARE(w.h.m_ui.m_strToolTip, QStringLiteral("Quorvantis"));
    QVERIFY(!w.h.Session().IdleSampleTimer().isActive());
}

void TestSessionWire::valuesThatTravelAlone()
{
    Wire w;
    QVERIFY(w.SignOnFully());
    CSessionWnd& s = w.h.Session();
    s.SetPref(LongPref::AskBeforeExit, 0);
    s.SetPref(LongPref::ShowIp, 1);
    s.SetPref(LongPref::ShowInWhoOnline, 0);
    // MARK shows that nothing was sent for this value. It is posted last, and each Expect takes
    // the very next packet, so a packet for MessageWidth would turn up where MARK is expected.
    s.SetPref(LongPref::MessageWidth, 500); // stored only; it travels with the preferences sheet
    s.PostCommand(QStringLiteral("SERVER"), QStringLiteral("MARK"));
    // This preference goes out under its name, with the number as second parameter. The next two
    // have commands of their own and carry the number alone, at index 0.
    const Packet* p = w.ExpectWith(QStringLiteral("NEWLONGPREFS"),
                                   {QStringLiteral("Ask Before Exit"), QString()});
    QVERIFY(p);
    QCOMPARE(p->GetLongAtIndex(1), 0);
    QVERIFY((p = w.Expect(QStringLiteral("SHOWIP"))));
    QCOMPARE(p->GetLongAtIndex(0), 1);
    QVERIFY((p = w.Expect(QStringLiteral("SHOWINWHOSONLINE"))));
    QCOMPARE(p->GetLongAtIndex(0), 0);
    QVERIFY(w.Expect(QStringLiteral("MARK")));
    QCOMPARE(s.GetPref(LongPref::MessageWidth), 500);
    QCOMPARE(s.GetPref(LongPref::ShowIp), 1);
}

void TestSessionWire::signOffLeavesNothingAheadOfTheNextSignOn()
{
    Wire w;
    QVERIFY(w.SignOnFully());
    // Hiding first gives the sign-off a state to undo. Without it there would be no UNHIDE that
    // could be left behind, and the test would prove nothing.
    w.h.Session().OnStatusEntryChosen(StatusEntry::Hidden);
    QVERIFY(w.Expect(QStringLiteral("HIDE")));
    w.h.Session().LogOff();
    QTRY_COMPARE(w.server.OpenConnectionCount(), 0);

    // The UNHIDE of the sign-off belongs to the ended session: the server would drop it ahead
    // of the sign-on, so the next connection starts with NETANNOUNCE.
    const int before = w.server.PacketCount();
    QVERIFY(w.h.Session().SignOn(1, QString()));
    QVERIFY(w.ExpectWith(QStringLiteral("NETANNOUNCE"), {QStringLiteral("secret")}));
    QCOMPARE(w.server.PacketCount(), before + 1);
    QVERIFY(!w.server.Commands().contains(QStringLiteral("UNHIDE")));
}

void TestSessionWire::longPrefsEchoPopupMessages()
{
    Wire w;
    // Names and values alternate. The unknown name stands in the middle on purpose: its value 3
    // has to be skipped along with it, or the font size behind it would not arrive as 14.
    QVERIFY(w.SignOnFully(ServerPacket(QStringLiteral("LONGPREFS"))
                              .Str(QStringLiteral("Popup Messages"))
                              .Long(0)
                              .Str(QStringLiteral("Idle Timeout"))
                              .Long(10)
                              .Str(QStringLiteral("No Such Pref"))
                              .Long(3)
                              .Str(QStringLiteral("MainWnd Font Size"))
                              .Long(14),
                          true));
    // SignOnFully checked the order: NEWLONGPREFS ("Popup Messages", 0), then exactly one
    // REQUESTSTRINGPREFS.
    const Packet* echo = w.server.WaitForCommand(QStringLiteral("NEWLONGPREFS"));
    // SignOnFully has already taken this packet as the next one, so it is looked up by its
    // command.
    QVERIFY(echo);
    QCOMPARE(echo->ParamCount(), 2);
    QCOMPARE(echo->GetLongAtIndex(1), 0);
    QCOMPARE(CountOf(w.server.Commands(), QStringLiteral("REQUESTSTRINGPREFS")), 1);
    QCOMPARE(w.h.Session().GetPref(LongPref::IdleTimeout), 10);
    QVERIFY(!w.h.m_ui.m_bPopupChecked);
    QCOMPARE(w.h.m_ui.m_nFontSize, 14);
}

void TestSessionWire::batchPacedByNextPref()
{
    Wire w;
    QVERIFY(w.SignOnFully());
    const int before = w.server.PacketCount();

    // The server acknowledges each batch message; the log shows what came when.
    QStringList log;
    // PostBatch returns only when the batch is over, so the test body cannot answer in the
    // meantime. The replies come from this handler, which runs on the same thread while the wait
    // dialog is open.
    connect(&w.server, &FakeServer::packetReceived, this, [&](int index) {
        const QString word = w.server.PacketAt(index)->m_strCommand.toUpper();
        log.append(word);
        if (word.startsWith(QStringLiteral("ADD"))) {
            w.Reply(ServerPacket(QStringLiteral("NEXTPREF")));
            log.append(QStringLiteral("nextpref"));
        }
    });
    std::vector<std::unique_ptr<Packet>> batch;
    for (const char* word : {"ADDGROUP", "ADDUSER", "ADDBLOCKED"}) {
        auto p = std::make_unique<Packet>();
        p->AddHeader(QStringLiteral("SERVER"), QString::fromLatin1(word));
        p->AddStringParam(QStringLiteral("x"));
        batch.push_back(std::move(p));
    }
    // The packets are handed over with the call. By the time it returns the dialog has been opened
    // and closed once, which is why the next checks need no waiting.
    QVERIFY(w.h.Session().PostBatch(std::move(batch)));
    QCOMPARE(w.h.m_ui.m_nWaitDialogsRun, 1);
    QCOMPARE(w.h.m_ui.m_nWaitDialogsClosed, 1);
    QVERIFY(!w.h.Session().IsBatchActive());
    // Seven entries are three messages, three answers and the REQUESTLOGGEDON that follows a
    // finished batch. That last one can arrive after PostBatch has returned, hence the wait.
    QTRY_COMPARE(log.size(), 7);
    QCOMPARE(log, (QStringList{QStringLiteral("ADDGROUP"), QStringLiteral("nextpref"),
                               QStringLiteral("ADDUSER"), QStringLiteral("nextpref"),
                               QStringLiteral("ADDBLOCKED"), QStringLiteral("nextpref"),
                               QStringLiteral("REQUESTLOGGEDON")}));
    // The batch took the indexes before to before + 2, so before + 3 is the REQUESTLOGGEDON. It
    // asks again for all contacts, each once.
    QCOMPARE(StringParams(*w.server.PacketAt(before + 3)), (QStringList{kBob, kCarol, kDave}));

    // A fourth NEXTPREF is ignored: the next thing sent answers the LONGPREFS behind it.
    w.Reply(ServerPacket(QStringLiteral("NEXTPREF")));
    w.Reply(ServerPacket(QStringLiteral("LONGPREFS")));
    QTRY_COMPARE(log.size(), 8);
    QCOMPARE(log.last(), QStringLiteral("REQUESTSTRINGPREFS"));
    QCOMPARE(w.h.m_ui.m_nWaitDialogsClosed, 1);
}

void TestSessionWire::editsSentAloneDoNotPaceABatch()
{
    // Like the real server, this one answers every edit with NEXTPREF, also the two sent on
    // their own just before the batch. Only the answers to the batch's own messages move it.
    Wire w;
    QVERIFY(w.SignOnFully());
    const int before = w.server.PacketCount();
    QStringList afterTheirAnswers; // what had arrived once the two lone answers were handled
    bool openAfterTheirAnswers = false;
    bool openWhenSecondArrived = false;
    connect(&w.server, &FakeServer::packetReceived, this, [&](int index) {
        const QString word = w.server.PacketAt(index)->m_strCommand.toUpper();
        // The index tells the messages apart, because the word cannot: the first lone edit and the
        // batch's first message are both NEWLONGPREFS. The lone edits are at before and before +
        // 1. Their answers are held back until now, so that they arrive while the batch is waiting
        // for its own.
        if (index == before + 2) { // the batch's first message, behind the two lone edits
            w.Reply(ServerPacket(QStringLiteral("NEXTPREF")));
            w.Reply(ServerPacket(QStringLiteral("NEXTPREF")));
            // LONGPREFS is answered, so its answer shows both NEXTPREFs were handled.
            w.Reply(ServerPacket(QStringLiteral("LONGPREFS")));
        } else if (word == QStringLiteral("REQUESTSTRINGPREFS")) {
            // Had one of the two lone answers moved the batch, NEWSTRINGPREFS would already stand
            // in this list and the dialog might be closed. Only the NEXTPREF sent here releases
            // the second message.
            afterTheirAnswers = w.server.Commands().mid(before);
            openAfterTheirAnswers = w.h.m_ui.m_bWaitDialogOpen;
            w.Reply(ServerPacket(QStringLiteral("NEXTPREF"))); // the batch's first
        } else if (word == QStringLiteral("NEWSTRINGPREFS")) {
            // The dialog has to be open still, as the last message has been sent but not answered.
            openWhenSecondArrived = w.h.m_ui.m_bWaitDialogOpen;
            w.Reply(ServerPacket(QStringLiteral("NEXTPREF"))); // the batch's second
        }
    });

    // The two lone edits come by different routes, one through the session and one through the
    // contact list. Both have to be counted as awaiting an answer.
    w.h.Session().SetPref(LongPref::AskBeforeExit, 0);                 // NEWLONGPREFS at once
    w.h.m_contacts.BlockContact(QStringLiteral("eve2@example.com"), true); // ADDBLOCKED at once
    std::vector<std::unique_ptr<Packet>> batch;
    batch.push_back(CSessionWnd::MakePrefPacket(LongPref::CloseOnReply, 0));
    batch.push_back(CSessionWnd::MakePrefPacket(StringPref::MessageFont, QStringLiteral("Serif")));
    QVERIFY(w.h.Session().PostBatch(std::move(batch)));

    QCOMPARE(afterTheirAnswers,
             (QStringList{QStringLiteral("NEWLONGPREFS"), QStringLiteral("ADDBLOCKED"),
                          QStringLiteral("NEWLONGPREFS"), QStringLiteral("REQUESTSTRINGPREFS")}));
    QVERIFY(openAfterTheirAnswers);
    QVERIFY(openWhenSecondArrived);
    QCOMPARE(w.h.m_ui.m_nWaitDialogsClosed, 1);
    QTRY_COMPARE(w.server.Commands().mid(before).last(), QStringLiteral("REQUESTLOGGEDON"));
    // Six packets in all: two lone edits, two batch messages, the REQUESTSTRINGPREFS drawn by the
    // LONGPREFS, and the closing REQUESTLOGGEDON.
    QCOMPARE(w.server.Commands().mid(before).size(), 6);
}

// An empty batch succeeds at once, even without a connection. Opening the dialog would be wrong
// here, since no answer would ever come to close it.
void TestSessionWire::emptyBatchSendsNothing()
{
    SessionHarness h;
    QVERIFY(h.Session().PostBatch({}));
    QCOMPARE(h.m_ui.m_nWaitDialogsRun, 0);
    QCOMPARE(h.Session().SocketThread().QueuedCount(), 0);
}

void TestSessionWire::pingCadence()
{
    CSessionWnd::Timings timings = SessionHarness::ManualTimings();
    timings.keepAliveUnitMs = 2; // "ProxyTimeout" 30 -> every 60 ms here
    Wire w(timings);
    w.m_bSkipPings = true;
    w.h.m_pSettings->Set(SettingKey::ProxyTimeout, 30);
    QVERIFY(w.SignOnFully());
    QCOMPARE(w.h.Session().KeepAliveIntervalMs(), 30 * 2);
    // Three PINGs take about 180 ms at this pace, well inside the time the macro waits. Asking for
    // at least three shows a repeating timer and not a single shot.
    QTRY_VERIFY(CountOf(w.server.Commands(), QStringLiteral("PING")) >= 3);
    w.h.Session().LogOff();
    QCOMPARE(w.h.Session().KeepAliveIntervalMs(), 0);
}

void TestSessionWire::pingsGoOnWhileTheWindowThreadIsBusy()
{
    CSessionWnd::Timings timings = SessionHarness::ManualTimings();
    timings.keepAliveUnitMs = 2; // "ProxyTimeout" 20 -> every 40 ms here
    Wire w(timings);
    w.m_bSkipPings = true;
    w.h.m_pSettings->Set(SettingKey::ProxyTimeout, 20);
    QVERIFY(w.SignOnFully());
    const int before = w.server.PacketCount();
    // The window thread (which the fake server shares) does nothing for 12 periods, as while
    // it lays out a long text; the PINGs written meanwhile wait in the server's socket.
    QThread::msleep(480);
    QVERIFY(w.server.WaitForPacketCount(before + 1));
    int pings = 0;
    for (int i = before; i < w.server.PacketCount(); ++i)
        pings += w.server.PacketAt(i)->m_strCommand.toUpper() == QStringLiteral("PING");
    // About 12 are due; 4 are enough, which leaves room for a slow machine and still rules out a
    // single late PING.
    QVERIFY2(pings >= 4, qPrintable(QString::number(pings)));
}

void TestSessionWire::idleAwayAndBack()
{
    Wire w;
    QVERIFY(w.SignOnFully());
    CSessionWnd& s = w.h.Session();
    FakeClock& clock = w.h.m_clock;
    const qint64 accepted = clock.m_nNow;
    // A pointer that stays in one place gives no sign of activity, so only the clock and the key
    // flag decide below.
    w.h.m_sampler.m_ptPointer = QPoint(0, 0);

    // The clock counts seconds and the limit is five minutes: at 300 s the user still counts as
    // present, at 301 s as away. The comparison is strict.
    clock.m_nNow = accepted + 5 * 60; // not yet more than "Idle Timeout" minutes
    s.OnIdleSampleTimer();
    QVERIFY(!s.IsAway());
    clock.m_nNow += 1;
    s.OnIdleSampleTimer();
    QVERIFY(s.IsAway());
    QVERIFY(!s.IsManualAway());
    QVERIFY(w.ExpectWith(QStringLiteral("AWAY"), {QStringLiteral("gone fishing")}));
    QCOMPARE(w.h.m_ui.m_listTrayIcons.last(), TrayIcon::Away);
    QCOMPARE(w.h.m_ui.m_selected, StatusEntry::Away);
    clock.m_nNow += 60;
    s.OnIdleSampleTimer(); // still idle: AWAY is not sent again

    // A key press ends an absence that idling began. As BACK has to be the very next packet, this
    // also proves that the sample a minute later sent no second AWAY.
    w.h.m_sampler.m_bKey = true;
    s.OnIdleSampleTimer();
    QVERIFY(!s.IsAway());
    QVERIFY(w.Expect(QStringLiteral("BACK")));
    s.OnIdleSampleTimer();
    // Nothing between: the next packet is the one we post now.
    s.PostCommand(QStringLiteral("SERVER"), QStringLiteral("MARK"));
    QVERIFY(w.Expect(QStringLiteral("MARK")));
}

void TestSessionWire::reconnectionKeepsQueuedMessages()
{
    CSessionWnd::Timings timings = SessionHarness::ManualTimings();
    timings.reconnectDelayMs = 5000;
    Wire w(timings);
    QVERIFY(w.SignOnFully());
    CSessionWnd& s = w.h.Session();
    QTRY_VERIFY(w.Online(kBob));

    // Listening stops before the connections are cut, so that the attempts that follow are refused
    // until the test allows them.
    w.server.StopListening();
    w.server.CloseAll();
    QTRY_VERIFY(s.IsReconnecting());
    QCOMPARE(w.h.m_ui.StatusTexts().last(), SessionTexts::Reconnecting());
    QVERIFY(!s.IsSignedOn());
    QVERIFY(!w.Online(kBob));
    QVERIFY(s.ReconnectTimer().isActive());
    QCOMPARE(s.ReconnectTimer().interval(), 5000);
    QVERIFY(s.ReconnectTimer().isSingleShot());
    // The count goes up when the timer slot runs, not when the connection is lost.
    QCOMPARE(s.ReconnectAttempts(), 0);
    QVERIFY(!w.h.m_contacts.Groups().empty()); // the groups stay for RECONNECT

    // Posted between the loss and the first attempt's reset.
    s.PostCommand(kBob, QStringLiteral("MESSAGE"), {QStringLiteral("one")});
    for (int attempt = 1; attempt <= 2; ++attempt) {
        // The slot is called by hand instead of waiting 5 s. The timer is idle while an attempt is
        // under way, and its restart is the sign that the refusal has arrived.
        s.OnReconnectTimer();
        QCOMPARE(s.ReconnectAttempts(), attempt);
        QVERIFY(!s.ReconnectTimer().isActive());
        QTRY_VERIFY(s.ReconnectTimer().isActive()); // refused: the next attempt in 5 s
        // One more message joins the queue after each refusal. It must line up behind the older
        // ones, and a failed attempt must not empty the queue.
        s.PostCommand(kBob, QStringLiteral("MESSAGE"), {QStringLiteral("attempt %1").arg(attempt)});
    }
    QVERIFY(w.server.ResumeListening());
    s.OnReconnectTimer();
    // The test sends no answer to RECONNECT: the session counts itself as signed on without
    // waiting for one.
    QTRY_VERIFY(s.IsSignedOn());
    QCOMPARE(s.ReconnectAttempts(), 3);

    // RECONNECT first, with the password and each contact once; then the backlog, in order.
    QVERIFY(
        w.ExpectWith(QStringLiteral("RECONNECT"), {QStringLiteral("secret"), kBob, kCarol, kDave}));
    QVERIFY(w.ExpectWith(QStringLiteral("MESSAGE"), {QStringLiteral("one")}));
    QVERIFY(w.ExpectWith(QStringLiteral("MESSAGE"), {QStringLiteral("attempt 1")}));
    QVERIFY(w.ExpectWith(QStringLiteral("MESSAGE"), {QStringLiteral("attempt 2")}));
    s.PostCommand(QStringLiteral("SERVER"), QStringLiteral("MARK"));
    QVERIFY(w.Expect(QStringLiteral("MARK")));
    QCOMPARE(CountOf(w.server.Commands(), QStringLiteral("RECONNECT")), 1);
    QCOMPARE(CountOf(w.server.Commands(), QStringLiteral("MESSAGE")), 3);

    QVERIFY(!s.IsReconnecting());
    QCOMPARE(w.h.m_ui.m_listTrayIcons.last(), TrayIcon::Online);
    QVERIFY(s.IdleSampleTimer().isActive());
    QVERIFY(s.KeepAliveIntervalMs() > 0);
    QVERIFY(s.MailboxPollTimer().isActive());
    QCOMPARE(w.h.m_ui.StatusTexts().last(), SessionTexts::Reconnecting()); // until someone sets one
}

void TestSessionWire::reconnectionGivesUpAfterFiftyAttempts()
{
    CSessionWnd::Timings timings = SessionHarness::ManualTimings();
    timings.reconnectDelayMs = 1; // the cycle runs on its own, fast
    Wire w(timings);
    QVERIFY(w.SignOnFully());
    CSessionWnd& s = w.h.Session();
    w.server.StopListening();
    w.server.CloseAll();
    QTRY_VERIFY_WITH_TIMEOUT(w.h.m_ui.m_listMessages.contains(SessionTexts::ServerNotContacted()),
                             60000);
    // One message stands for the whole cycle; the single refusals are not reported to the user.
    QCOMPARE(w.h.m_ui.m_listMessages, QStringList{SessionTexts::ServerNotContacted()});
    // The counter is raised before it is held against the limit, so it ends one above the 50
    // attempts that were made.
    QCOMPARE(s.ReconnectAttempts(), 51); // the 51st was refused, not made
    QVERIFY(!s.IsReconnecting());
    QVERIFY(!s.IsSignedOn());
    QVERIFY(!s.ReconnectTimer().isActive());
    QCOMPARE(w.h.m_pSettings->Get(SettingKey::AutoLogon), 0);
    QCOMPARE(w.h.m_ui.StatusTexts().last(), SessionTexts::NotConnected());
}

void TestSessionWire::messagesLeftQueuedAreToldNotCarriedOver()
{
    CSessionWnd::Timings timings = SessionHarness::ManualTimings();
    timings.reconnectDelayMs = 5000;
    Wire w(timings);
    QVERIFY(w.SignOnFully());
    CSessionWnd& s = w.h.Session();
    QVERIFY(s.IsConnected());
    const int before = w.server.PacketCount();

    w.server.StopListening();
    w.server.CloseAll();
    QTRY_VERIFY(s.IsReconnecting());
    QVERIFY(!s.IsConnected());
    // Two messages that left their composers just as the connection went, and a notice.
    for (const QString& text : {QStringLiteral("one"), QStringLiteral("two")}) {
        Packet message;
        message.AddHeader(QStringLiteral("SERVER"), QStringLiteral("SENDTOMANY"));
        message.AddStringParam(kBob);
        message.AddStringParam(text);
        s.PostPacket(message, 1);
    }
    // Three packets now wait in the queue, but the user is told of two: the notice is not a
    // message anyone wrote, so it is dropped without a word.
    s.PostCommand(kBob, QStringLiteral("CANCELINCOMING"));
    s.OnReconnectTimer(); // refused: the backlog stays for the next attempt
    QCOMPARE(s.ReconnectAttempts(), 1);
    QTRY_VERIFY(s.ReconnectTimer().isActive());

    // The user gives up on this session: the messages are not sent, and the user hears so.
    s.LogOff();
    QTRY_COMPARE(w.h.m_ui.m_listMessages, QStringList{SessionTexts::MessagesNotSent(2)});

    // The next sign-on starts with its own NETANNOUNCE; nothing of the old session leaks out.
    QVERIFY(w.server.ResumeListening());
    QVERIFY(s.SignOn(1, QString()));
    QVERIFY(w.ExpectWith(QStringLiteral("NETANNOUNCE"), {QStringLiteral("secret")}));
    // Exactly one packet more than before the loss, so the old backlog came neither ahead of the
    // NETANNOUNCE nor together with it.
    QCOMPARE(w.server.PacketCount(), before + 1);
    QVERIFY(!w.server.Commands().contains(QStringLiteral("SENDTOMANY")));
}

void TestSessionWire::fixedServerBypassesDiscovery()
{
    Wire w;
    CSettingsStore& settings = *w.h.m_pSettings;
    // The stored server refuses; the one named for this run is the fake server.
    const int refusing = int(FakeServer::RefusingPort());
    // With a refusing port in the settings, a sign-on that gets through proves that the stored
    // address was not used.
    settings.Set(SettingKey::DefaultServerPort, refusing);
    // The file is read as a whole so that a change to any setting would show. A file that cannot
    // be opened counts as empty text.
    const QString before = [&] {
        QFile file(settings.FileName());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    w.h.Session().SetFixedServer(ServerAddress(w.server.Host(), w.server.Port()));
    QVERIFY(w.Announce());
    QCOMPARE(w.h.Session().Servers(), (ServerList{{w.server.Host(), w.server.Port()}}));
    QVERIFY(w.h.m_ui.m_listMessages.isEmpty());
    QCOMPARE(settings.Get(SettingKey::DefaultServerPort), refusing);
    QCOMPARE(settings.Get(SettingKey::UsePublic), 0);
    QFile file(settings.FileName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), before); // nothing written for the run's server

    // A reconnection goes back to the same server, again without looking for one.
    w.Reply(ServerPacket(QStringLiteral("ACCEPT")));
    QVERIFY(w.Expect(QStringLiteral("REQUESTUSERINFO")));
    // The server goes on listening here, so the first attempt gets through. The loss comes right
    // after ACCEPT, in the middle of the chain, and that is already enough for a reconnection
    // instead of a failed sign-on.
    w.server.CloseAll();
    QTRY_VERIFY(w.h.Session().IsReconnecting());
    w.h.Session().OnReconnectTimer();
    QVERIFY(w.Expect(QStringLiteral("RECONNECT")));
}

void TestSessionWire::changedPasswordCarriesIntoReconnect()
{
    CSessionWnd::Timings timings = SessionHarness::ManualTimings();
    timings.reconnectDelayMs = 5000;
    Wire w(timings);
    QVERIFY(w.SignOnFully());
    CSessionWnd& s = w.h.Session();
    QCOMPARE(s.Password(), QStringLiteral("secret"));

    s.ChangePassword(QStringLiteral("fresh"));
    // The old password goes first and the new one second. The session takes over the new one at
    // once, without waiting for an answer, and stores it as well.
    QVERIFY(w.ExpectWith(QStringLiteral("NEWPASSWORD"),
                         {QStringLiteral("secret"), QStringLiteral("fresh")}));
    QCOMPARE(s.Password(), QStringLiteral("fresh"));
    QVERIFY(w.h.m_secrets.m_secrets.values().contains(QStringLiteral("fresh")));

    // The server knows only the new password now, so a reconnection must announce with it.
    w.server.CloseAll();
    QTRY_VERIFY(s.IsReconnecting());
    s.OnReconnectTimer();
    QTRY_VERIFY(s.IsSignedOn());
    QVERIFY(w.ExpectWith(QStringLiteral("RECONNECT"),
                         {QStringLiteral("fresh"), kBob, kCarol, kDave}));
}

void TestSessionWire::registration_data()
{
    QTest::addColumn<bool>("reachable");
    QTest::newRow("answered") << true;
    QTest::newRow("refused") << false;
}

void TestSessionWire::registration()
{
    QFETCH(bool, reachable);
    Wire w;
    // It starts at 1 so that the refused row can show it being switched off.
    w.h.m_pSettings->Set(SettingKey::AutoLogon, 1);
    const quint16 port = reachable ? w.server.Port() : FakeServer::RefusingPort();
    Packet reg;
    reg.AddHeader(QStringLiteral("SERVER"), QStringLiteral("REGISTER"),
                  QStringLiteral("new@example.com"));
    reg.AddStringParam(QStringLiteral("new@example.com"));
    // Unlike PostBatch, this call returns before the answer is there, so the test can go on to
    // take the packet and reply to it.
    w.h.Session().PostRegistration({ServerAddress(w.server.Host(), port)}, reg);
    if (!reachable) {
        QTRY_COMPARE(w.h.m_ui.m_listMessages, QStringList{SessionTexts::CouldNotConnect()});
        QCOMPARE(w.h.m_pSettings->Get(SettingKey::AutoLogon), 0);
        return;
    }
    // Nothing is announced: REGISTER is the first and only thing sent.
    QVERIFY(w.ExpectWith(QStringLiteral("REGISTER"), {QStringLiteral("new@example.com")}));
    w.Reply(ServerPacket(QStringLiteral("REGISTERRESPONSE"))
                .Str(QStringLiteral("OK"))
                .Str(QStringLiteral("Welcome, New!")));
    // The closed dialog is the sign that the answer has been handled; result and text may be read
    // only after that.
    QTRY_COMPARE(w.h.m_ui.m_nWaitDialogsClosed, 1);
    QCOMPARE(w.h.Session().RegisterResult(), QStringLiteral("OK"));
    QCOMPARE(w.h.Session().RegisterText(), QStringLiteral("Welcome, New!"));
    QVERIFY(!w.h.Session().IsSignedOn());
    QCOMPARE(w.server.PacketCount(), 1);
    QVERIFY(w.h.m_ui.m_listMessages.isEmpty());
}

// The user interface is a recorder, so no window system is needed. The macro still creates the
// application object whose event loop the sockets and timers depend on.
QTEST_GUILESS_MAIN(TestSessionWire)
#include "tst_SessionWire.moc"
