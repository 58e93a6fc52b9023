// The session's messaging handlers over loopback: what arrives, what goes back, and what the
// contact list, the held messages, the tray and the log windows show for it.

#include "MessagingWire.h"

#include "core/PeerLimits.h"
#include "messaging/MessageWindowRules.h"

#include "messaging/LogRules.h"
#include "messaging/MessageDate.h"
#include "session/SessionPrefs.h"

using MW = MessagingWire;

// Plays the server's side of messaging against a signed-on session and checks the windows, tray,
// contact marks, logs and packets that result. Each test builds its own MessagingWire and signs
// on, then hands packets in with Dispatch or sends them through the loopback server. Messages that
// get no window move to the held list, and from there to windows or to a single log. Sent yields
// what went out since it was last called, so its place within a test matters. Where the client
// waits for a reply, the answering handler is connected before the call under test, since the call
// returns only after the wait.
class TestMessagingController : public QObject
{
    Q_OBJECT

private slots:
    void popupMessageOpensWindowAndAcknowledges();
    void heldMessageWaitsUntilOpened();
    void longTextIsShownShortenedAndKeptWhole();
    void burstOpensBoundedWindowsAndHoldsTheRest();
    void writingNoticesCountUpAndMessageEndsThem();
    void receiptsReachContactAndOpenLogs();
    void logPagesUntilLogDone();
    void offlineMessagesMergeAndOpenAsNewMessages();
    void receiptListsAtSignOn();
    void signOffClosesLogsAndKeepsHeldMessages();
    void connectionLossForgetsLogs();
    void composerThroughSessionMarksPendingAndLogs();
    void findAndOnlineUsers();
    void addOnlineUserToANewGroup();
};

void TestMessagingController::popupMessageOpensWindowAndAcknowledges()
{
    MW w;
    QVERIFY(w.SignOn());
    // The placement code is a preference; the window data below has to carry the same 4.
    w.h.Session().SetPref(LongPref::NewMessageLocation, 4);
    // Marks bob as writing. The message that follows has to end this mark, which is checked below.
    w.Dispatch(MW::FromUser(QStringLiteral("INCOMING"), MW::kBob));
    w.Dispatch(MW::Message(MW::kBob, QStringLiteral("id1"), QStringLiteral("hello")));

    QCOMPARE(w.ui.m_listWindows.size(), 1);
    const MessageWindowData& data = w.ui.m_listWindows.first();
    QCOMPARE(data.m_strSender, MW::kBob);
    QCOMPARE(data.m_strSenderDisplay, QStringLiteral("Bob (bob@example.com)"));
    QCOMPARE(data.m_body.m_strText, QStringLiteral("hello"));
    QCOMPARE(data.m_nPlacement, 4);
    // A window opened by an arriving message does not ask for activation, so it does not interrupt
    // what the user is doing. Opening held messages does ask for it.
    QVERIFY(!data.m_bActivate);
    QVERIFY(!w.EntryOf(MW::kBob).IsTyping());
    QVERIFY(w.controller.HeldMessages().IsEmpty());
    QCOMPARE(w.h.m_sounds.m_listPlayed.size(), 1);
    // The acknowledgement names the sender and the message id, which is how the other side matches
    // it to what was sent.
    QCOMPARE(w.Sent(1), QStringList{QStringLiteral("MESSAGERECEIVED bob@example.com id1")});
}

void TestMessagingController::heldMessageWaitsUntilOpened()
{
    MW w;
    QVERIFY(w.SignOn());
    // With this preference at 0 an arriving message opens no window and is put on the held list
    // instead.
    w.h.Session().SetPref(LongPref::PopupMessages, 0);
    w.Dispatch(MW::Message(MW::kBob, QStringLiteral("id1"), QStringLiteral("one")));
    w.Dispatch(MW::Message(MW::kCarol, QStringLiteral("id2"), QStringLiteral("two")));
    w.Dispatch(MW::Message(MW::kBob, QStringLiteral("id3"), QStringLiteral("three")));

    QVERIFY(w.ui.m_listWindows.isEmpty());
    QCOMPARE(w.controller.HeldMessages().Count(), 3);
    // The tray holds senders, not messages: three messages, two of them from bob, give two
    // entries.
    QCOMPARE(w.ui.m_setTray, (QSet<QString>{MW::kBob, MW::kCarol}));
    QVERIFY(w.h.m_contacts.GetFlashingList().contains(MW::kBob));
    QCOMPARE(w.h.m_sounds.m_listPlayed.size(), 3);
    // The first packet comes from SetPref above. The acknowledgements go out on arrival, although
    // no message has been shown yet.
    QCOMPARE(w.Sent(4), (QStringList{QStringLiteral("NEWLONGPREFS server Popup Messages 0"),
                                     QStringLiteral("MESSAGERECEIVED bob@example.com id1"),
                                     QStringLiteral("MESSAGERECEIVED carol@example.com id2"),
                                     QStringLiteral("MESSAGERECEIVED bob@example.com id3")}));

    w.controller.ShowHeldMessagesOf(MW::kBob);
    // Only bob's messages open, in the order they arrived; carol's stays held and keeps her tray
    // entry.
    QCOMPARE(w.ui.m_listWindows.size(), 2);
    QCOMPARE(w.ui.m_listWindows[0].m_body.m_strText, QStringLiteral("one"));
    QCOMPARE(w.ui.m_listWindows[1].m_body.m_strText, QStringLiteral("three"));
    // Here the user asked for the message, so the window is activated and gets placement 0, the
    // centred one.
    QVERIFY(w.ui.m_listWindows[0].m_bActivate);
    QCOMPARE(w.ui.m_listWindows[0].m_nPlacement, 0);
    QCOMPARE(w.controller.HeldMessages().Count(), 1);
    QCOMPARE(w.ui.m_setTray, QSet<QString>{MW::kCarol});
    QVERIFY(!w.h.m_contacts.GetFlashingList().contains(MW::kBob));
    // Opening a held message acknowledges it a second time, with the same id as on arrival.
    QCOMPARE(w.Sent(2), (QStringList{QStringLiteral("MESSAGERECEIVED bob@example.com id1"),
                                     QStringLiteral("MESSAGERECEIVED bob@example.com id3")}));
}

void TestMessagingController::longTextIsShownShortenedAndKeptWhole()
{
    MW w;
    QVERIFY(w.SignOn());
    // Keeps OpenLog from loading entries from the server, which nobody in this test would answer.
    w.ui.m_bShowLogs = false;
    w.controller.OpenLog(MW::kBob, QStringLiteral("Bob"));
    // The text must be longer than PeerLimit::kMessageShown, or nothing would be cut; raising that
    // limit past 262000 would break the test.
    const QString word(262000, QLatin1Char('a'));
    w.Dispatch(MW::Message(MW::kBob, QStringLiteral("id1"), word));

    QCOMPARE(w.ui.m_listWindows.size(), 1);
    const QString shown = w.ui.m_listWindows[0].m_body.m_strText;
    // The cut keeps the first kMessageShown characters and adds a line saying so, so the shown
    // text is slightly longer than the limit itself.
    QCOMPARE(shown, word.left(PeerLimit::kMessageShown) + QStringLiteral("\n(shortened)"));
    // The log has it whole, and so does MESSAGERECEIVED's id.
    QCOMPARE(w.ui.m_listLogs.front()->Model().Record(0).MessageText(), word);

    // A held message keeps its whole text and is cut only for its window.
    w.h.Session().SetPref(LongPref::PopupMessages, 0);
    w.Dispatch(MW::Message(MW::kCarol, QStringLiteral("id2"), word));
    // Cutting before storing would lose text for good, so the held record is compared with the
    // full word.
    QCOMPARE(w.controller.HeldMessages().At(0).MessageText(), word);
    w.controller.ShowHeldMessagesOf(MW::kCarol);
    QCOMPARE(w.ui.m_listWindows.size(), 2);
    // Compared with the first window's text: both ways to a window, directly and from the held
    // list, must cut alike.
    QCOMPARE(w.ui.m_listWindows[1].m_body.m_strText, shown);

    // Texts within the limit are shown as they are.
    w.h.Session().SetPref(LongPref::PopupMessages, 1);
    w.Dispatch(MW::Message(MW::kBob, QStringLiteral("id3"), QStringLiteral("short")));
    QCOMPARE(w.ui.m_listWindows.last().m_body.m_strText, QStringLiteral("short"));
}

void TestMessagingController::burstOpensBoundedWindowsAndHoldsTheRest()
{
    MW w;
    QVERIFY(w.SignOn());
    // The count the fake UI reports as open. It does not follow the recorded windows by itself, so
    // the test keeps it in step by hand.
    w.ui.m_nOpenWindows = kMaxMessageWindows - 1;
    for (int i = 0; i < 5; ++i) {
        w.Dispatch(MW::Message(MW::kBob, QStringLiteral("id%1").arg(i), QStringLiteral("m%1").arg(i)));
        // After the first message this gives kMaxMessageWindows - 1 + 1, the limit, so the other
        // four messages find no room.
        w.ui.m_nOpenWindows = kMaxMessageWindows - 1 + int(w.ui.m_listWindows.size());
    }
    // One window more fitted; the other four are held, the sender blinks in the tray.
    QCOMPARE(w.ui.m_listWindows.size(), 1);
    QCOMPARE(w.controller.HeldMessages().Count(), 4);
    QCOMPARE(w.ui.m_setTray, QSet<QString>{MW::kBob});
    QVERIFY(w.h.m_contacts.GetFlashingList().contains(MW::kBob));
    // All five are acknowledged, whether a window opened or the message was held. The filter
    // leaves only those packets to count.
    QCOMPARE(w.Sent(5).filter(QStringLiteral("MESSAGERECEIVED")).size(), 5);

    // Opening them from the contact: as many as fit (at least one); the rest stay marked.
    w.ui.m_nOpenWindows = kMaxMessageWindows - 2;
    w.controller.ShowHeldMessagesOf(MW::kBob);
    // Two places were free, so m1 and m2 open beside m0, while m3 and m4 stay held.
    QCOMPARE(w.ui.m_listWindows.size(), 3);
    QCOMPARE(w.ui.m_listWindows[1].m_body.m_strText, QStringLiteral("m1"));
    QCOMPARE(w.controller.HeldMessages().Count(), 2);
    // Bob stays in the tray as long as at least one of his messages is held.
    QCOMPARE(w.ui.m_setTray, QSet<QString>{MW::kBob});
    // No place is free now, yet the next call still opens one window. Otherwise a user at the
    // limit would click the contact and see nothing.
    w.ui.m_nOpenWindows = kMaxMessageWindows;
    w.controller.ShowHeldMessagesOf(MW::kBob);
    QCOMPARE(w.ui.m_listWindows.size(), 4);
    w.ui.m_nOpenWindows = 0;
    w.controller.ShowHeldMessagesOf(MW::kBob);
    // The last held message opens, and only now are the tray entry and the flashing mark removed.
    QCOMPARE(w.ui.m_listWindows.size(), 5);
    QCOMPARE(w.controller.HeldMessages().Count(), 0);
    QVERIFY(w.ui.m_setTray.isEmpty());
    QVERIFY(!w.h.m_contacts.GetFlashingList().contains(MW::kBob));
}

void TestMessagingController::writingNoticesCountUpAndMessageEndsThem()
{
    MW w;
    QVERIFY(w.SignOn());
    w.Dispatch(MW::FromUser(QStringLiteral("INCOMING"), MW::kBob));
    w.Dispatch(MW::FromUser(QStringLiteral("INCOMING"), MW::kBob));
    // Two notices and one cancel leave a count of 1, so bob still shows as writing.
    w.Dispatch(MW::FromUser(QStringLiteral("CANCELINCOMING"), MW::kBob));
    QVERIFY(w.EntryOf(MW::kBob).IsTyping());
    w.Dispatch(MW::Message(MW::kBob, QStringLiteral("id1"), QStringLiteral("hi")));
    QVERIFY(!w.EntryOf(MW::kBob).IsTyping());
    // This cancel comes after the message has ended the notice. The count must stay at 0, because
    // at -1 the next notice would only bring it back to 0 and bob would not show as writing.
    w.Dispatch(MW::FromUser(QStringLiteral("CANCELINCOMING"), MW::kBob));
    QCOMPARE(w.EntryOf(MW::kBob).m_nTyping, 0);
}

void TestMessagingController::receiptsReachContactAndOpenLogs()
{
    MW w;
    QVERIFY(w.SignOn());
    w.ui.m_bShowLogs = false; // listed without loading from the server
    w.controller.OpenLog(MW::kBob, QStringLiteral("Bob"));
    w.controller.OpenLog(AllLogKey(), QString());
    // Index 0 is bob's log and index 1 the log of all messages; the checks below rely on this
    // order.
    QCOMPARE(w.ui.m_listLogs.size(), std::size_t(2));
    const auto body =
        MessageBody{QStringLiteral("m1"), QString(), QStringLiteral("hi"), QString()}.MakePacket();
    // The same sent record goes into both logs, so that one receipt has to find it by its id in
    // each of them.
    for (const auto& log : w.ui.m_listLogs)
        log->AddRecord(MakeSentRecord(MW::kAnn, MW::kBob, w.m_now, *body));
    // Sets the mark that sending would normally set, since this test sends nothing itself.
    w.h.m_contacts.MessagePending(MW::kBob, QStringLiteral("m1"));

    // Reads the state of the first row: 1 once the message is received, 2 once it is read.
    const auto stateIn = [&](std::size_t i) {
        return w.ui.m_listLogs[i]->Model().Record(0).m_nState;
    };
    w.Dispatch(MW::FromUser(QStringLiteral("MESSAGERECEIVED"), MW::kBob, {QStringLiteral("m1")}));
    QCOMPARE(stateIn(0), 1);
    QCOMPARE(stateIn(1), 1);
    QVERIFY(!w.EntryOf(MW::kBob).IsPending());
    // Received but not yet read counts as one unread message at the contact. The read receipt
    // below brings the indicator back to None.
    QCOMPARE(w.EntryOf(MW::kBob).Unread(), UnreadIndicator::One);

    w.Dispatch(MW::FromUser(QStringLiteral("MESSAGEREAD"), MW::kBob, {QStringLiteral("m1")}));
    QCOMPARE(stateIn(0), 2);
    QCOMPARE(stateIn(1), 2);
    QCOMPARE(w.EntryOf(MW::kBob).Unread(), UnreadIndicator::None);

    // A receipt nobody knows changes nothing.
    w.Dispatch(MW::FromUser(QStringLiteral("MESSAGEREAD"), MW::kCarol, {QStringLiteral("zz")}));
    QCOMPARE(stateIn(0), 2);

    // A message from bob goes into bob's open log as seen, and the log reopens in place.
    w.Dispatch(MW::Message(MW::kBob, QStringLiteral("m2"), QStringLiteral("back")));
    // The sent record plus the new message make two rows.
    QCOMPARE(w.ui.m_listLogs[0]->Model().rowCount(), 2);
    w.controller.OpenLog(MW::kBob, QStringLiteral("Bob"));
    QCOMPARE(w.ui.m_listLogs.size(), std::size_t(2));
    // Opening a log that is already open raises it; the number of logs stays at two.
    QCOMPARE(w.ui.m_listRaised.size(), 1);
}

void TestMessagingController::logPagesUntilLogDone()
{
    MW w;
    QVERIFY(w.SignOn());
    // The server answers the first request with an empty page, the next with one entry, the
    // third with LOGDONE.
    int nRequests = 0;
    // Connected before OpenLog, because OpenLog runs the wait and the replies have to come in
    // during it.
    QObject::connect(&w.server, &FakeServer::packetReceived, &w.server, [&](int index) {
        const QString command = w.server.PacketAt(index)->m_strCommand.toUpper();
        // Matches both REQUESTLOG and REQUESTNEXTLOG. Other packets are ignored and do not advance
        // the count.
        if (!command.startsWith(QStringLiteral("REQUEST")) ||
            !command.endsWith(QStringLiteral("LOG")))
            return;
        ++nRequests;
        // Requests 1 and 2 get LOG, request 3 gets LOGDONE. Only the second reply carries an entry
        // after the address.
        ServerPacket reply(nRequests < 3 ? QStringLiteral("LOG") : QStringLiteral("LOGDONE"));
        reply.Str(MW::kBob);
        if (nRequests == 2) {
            const auto stored = MW::Message(MW::kBob, QStringLiteral("m1"), QStringLiteral("old"));
            // An entry is two addresses, the date as six numbers, a number, and then the stored
            // message as a nested packet.
            reply.Str(MW::kAnn).Str(MW::kBob).Str(QStringLiteral("1 2 1999 23 30 0")).Long(1);
            Packet& p = const_cast<Packet&>(reply.Get());
            AddPacketParam(p, *stored);
        }
        auto packet = reply.Take();
        packet->m_strFrom = QStringLiteral("server");
        // Queued, so the reply leaves only after this handler has returned to the event loop. The
        // shared pointer keeps the packet alive until then.
        QMetaObject::invokeMethod(
            &w.server, [&w, p = std::shared_ptr<Packet>(std::move(packet))] { w.server.Send(*p); },
            Qt::QueuedConnection);
    });
    // The session's own chain is not answered; the log's replies arrive through the socket.
    w.controller.OpenLog(MW::kBob, QStringLiteral("Bob"));

    // One wait dialog covers all three requests; it is not opened anew for each page.
    QCOMPARE(w.h.m_ui.m_nWaitDialogsRun, 1);
    QCOMPARE(w.h.m_ui.m_nWaitDialogsClosed, 1);
    // Neither the empty page nor the page with an entry ends the loading. The client goes on
    // asking for the next page until LOGDONE comes.
    QCOMPARE(w.Sent(3), (QStringList{QStringLiteral("REQUESTLOG server bob@example.com"),
                                     QStringLiteral("REQUESTNEXTLOG server bob@example.com"),
                                     QStringLiteral("REQUESTNEXTLOG server bob@example.com")}));
    const CLogController& log = *w.ui.m_listLogs.front();
    QCOMPARE(log.Model().rowCount(), 1);
    QCOMPARE(log.Model().DateText(0), QStringLiteral("01/02/99 23:30:00"));
    // After LOGDONE there is nothing left to fetch, so both buttons for loading more are off.
    QVERIFY(!log.IsMoreEnabled());
    QVERIFY(!log.IsGetAllEnabled());
    // Entries loaded from the log are old messages and must not make the contact flash as if new
    // ones had come.
    QVERIFY(w.h.m_contacts.GetFlashingList().isEmpty());
}

void TestMessagingController::offlineMessagesMergeAndOpenAsNewMessages()
{
    MW w;
    QVERIFY(w.SignOn());
    // Builds a fresh packet on each call, because Take gives the packet away. The list alternates
    // a date and the nested message that belongs to it.
    const auto offline = [&] {
        ServerPacket list(QStringLiteral("OFFLINEMESSAGES"));
        Packet& p = const_cast<Packet&>(list.Get());
        p.AddStringParam(QStringLiteral("3 4 2026 9 0 0"));
        AddPacketParam(p, *MW::Message(MW::kBob, QStringLiteral("o1"), QStringLiteral("first")));
        p.AddStringParam(QStringLiteral("3 4 2026 9 5 0"));
        AddPacketParam(p, *MW::Message(MW::kCarol, QStringLiteral("o2"), QStringLiteral("second")));
        return list.Take();
    };
    w.Dispatch(offline());
    w.Dispatch(offline()); // offered again after a batch of edits
    // Two messages, not four: those already held are recognised when the list comes again and are
    // not added twice.
    QCOMPARE(w.controller.HeldMessages().Count(), 2);
    QCOMPARE(w.ui.m_setTray, (QSet<QString>{MW::kBob, MW::kCarol}));
    QCOMPARE(w.h.m_ui.m_listStatus.last().text, MW::kAnn);

    w.controller.ShowHeldMessages();
    QVERIFY(w.controller.HeldMessages().IsEmpty());
    // Opening all held messages at once gives one log window in held mode, not a message window
    // for each.
    QCOMPARE(w.ui.m_listLogs.size(), std::size_t(1));
    const CLogController& log = *w.ui.m_listLogs.front();
    QVERIFY(log.IsHeldMode());
    QCOMPARE(log.Caption(), QStringLiteral("New Messages"));
    QCOMPARE(log.Model().rowCount(), 2);
    // State 0 means not yet seen. Listing a message does not change that; opening its row does.
    QCOMPARE(log.Model().Record(0).m_nState, 0);
    QVERIFY(w.ui.m_setTray.isEmpty());
    QVERIFY(w.h.m_contacts.GetFlashingList().isEmpty());
    // One acknowledgement for each message, in held order, even though the list arrived twice.
    QCOMPARE(w.Sent(2), (QStringList{QStringLiteral("MESSAGERECEIVED bob@example.com o1"),
                                     QStringLiteral("MESSAGERECEIVED carol@example.com o2")}));
    QVERIFY(w.controller.Logs().Find(HeldMessagesLogKey()));

    // Opening a listed row acknowledges it again and marks it seen in every log.
    w.controller.LogRowOpened(*w.ui.m_listLogs.front(), 0);
    QCOMPARE(log.Model().Record(0).m_nState, 1);
    QCOMPARE(w.Sent(1).size(), 1);
}

void TestMessagingController::receiptListsAtSignOn()
{
    MW w;
    QVERIFY(w.SignOn());
    // Both lists have the same layout, a date followed by the stored message, so only the command
    // and the id vary.
    const auto list = [&](const QString& command, const QString& id) {
        ServerPacket packet(command);
        Packet& p = const_cast<Packet&>(packet.Get());
        p.AddStringParam(QStringLiteral("3 4 2026 9 0 0"));
        AddPacketParam(p, *MessagingFixtures::StoredMessage(MW::kAnn, MW::kBob, id, "x"));
        return packet.Take();
    };
    // A message listed as sent but not yet received puts the pending mark back on bob, though
    // nothing was sent in this session.
    w.Dispatch(list(QStringLiteral("SENTMESSAGES"), QStringLiteral("s1")));
    QVERIFY(w.EntryOf(MW::kBob).IsPending());
    QCOMPARE(w.h.m_ui.m_listStatus.last().text, MW::kAnn);
    // The same id now comes in the list of received messages, which settles it and clears the
    // mark.
    w.Dispatch(list(QStringLiteral("RECEIVEDMESSAGES"), QStringLiteral("s1")));
    QVERIFY(!w.EntryOf(MW::kBob).IsPending());
    QCOMPARE(w.Sent(1), QStringList{QStringLiteral("REQUESTSENTMESSAGES server")});
}

void TestMessagingController::signOffClosesLogsAndKeepsHeldMessages()
{
    MW w;
    QVERIFY(w.SignOn());
    w.ui.m_bShowLogs = false;
    w.h.Session().SetPref(LongPref::PopupMessages, 0);
    w.Dispatch(MW::Message(MW::kBob, QStringLiteral("id1"), QStringLiteral("kept")));
    w.controller.OpenLog(MW::kBob, QStringLiteral("Bob"));
    w.controller.OpenLog(AllLogKey(), QString());
    // Empties the record of sent packets, the preference change and the acknowledgement, before
    // signing off. The result is not needed.
    w.Sent(2);

    w.h.Session().LogOff();
    // Logs are closed in the order they were opened.
    QCOMPARE(w.ui.m_listClosed, (QStringList{MW::kBob, AllLogKey()}));
    QCOMPARE(w.controller.Logs().Count(), 0);
    // The server counts the held message as delivered: it waits for the next sign-on.
    QCOMPARE(w.controller.HeldMessages().Count(), 1);

    // At the next sign-on the empty offline list keeps it, and its sender blinks again.
    w.ui.m_setTray.clear();
    // Stands for the next sign-on. The tray was cleared just before, so an entry found afterwards
    // must have been set by this packet, even though it lists no messages.
    ServerPacket none(QStringLiteral("OFFLINEMESSAGES"));
    w.Dispatch(none.Take());
    QCOMPARE(w.controller.HeldMessages().Count(), 1);
    QCOMPARE(w.ui.m_setTray, QSet<QString>{MW::kBob});
}

void TestMessagingController::connectionLossForgetsLogs()
{
    MW w;
    QVERIFY(w.SignOn());
    w.ui.m_bShowLogs = false;
    w.controller.OpenLog(MW::kBob, QStringLiteral("Bob"));
    // The loopback connection has to be accepted first, or CloseAll would find nothing to close.
    QVERIFY(w.server.WaitForConnections(1));
    w.server.CloseAll();
    // The client learns of the loss through the event loop, so the check is repeated for up to ten
    // seconds.
    QTRY_VERIFY_WITH_TIMEOUT(w.h.Session().IsReconnecting(), 10000);
    QCOMPARE(w.controller.Logs().Count(), 0);
    // The controller has dropped the log, but the UI still owns the object, so it can be looked at
    // here. Its buttons are off because it no longer has a server to ask.
    const CLogController& log = *w.ui.m_listLogs.front();
    QVERIFY(!log.IsRemoveEnabled());
    QVERIFY(!log.IsMoreEnabled());
    QVERIFY(w.ui.m_listClosed.isEmpty()); // it stays open
}

// The composer over the session's host: writing notices, the pending mark and the record in
// an open log; the user's own address gets no mark.
class AnsweringComposerUi : public IComposerUi
{
public:
    void Warn(const QString&, const QString& text) override { m_listWarnings << text; }
    // Answers no to every question and notes the address, so a recipient asked about is left out
    // of the message.
    bool AskSendOffline(const QString&, const QString& email) override
    {
        m_listAsked << email;
        return false;
    }
    QStringList m_listWarnings;
    QStringList m_listAsked;
};

void TestMessagingController::composerThroughSessionMarksPendingAndLogs()
{
    MW w;
    QVERIFY(w.SignOn());
    w.ui.m_bShowLogs = false;
    // The log must be open before sending, because the sent record is added only to open logs.
    w.controller.OpenLog(MW::kBob, QStringLiteral("Bob"));
    AnsweringComposerUi ui;
    const std::unique_ptr<CComposer> made = w.controller.NewComposer(ui);
    CComposer& composer = *made;
    // The two contacts of the list, bob and carol. The user's own address is not among them but
    // can still be added below.
    QCOMPARE(composer.Recipients().Contacts().size(), 2);
    QVERIFY(!composer.SendIfOffline());
    composer.AddRecipient(MW::kBob, QStringLiteral("Bob"));
    // Added twice on purpose: bob must get one writing notice and appear once among the
    // recipients.
    composer.AddRecipient(MW::kBob, QStringLiteral("Bob"));
    composer.AddRecipient(MW::kCarol, QStringLiteral("Carol"));
    composer.AddRecipient(MW::kAnn, QStringLiteral("me"));
    QCOMPARE(composer.Ok(QStringLiteral("hello")), CComposer::OkResult::Sent);

    // Only carol leads to a question, because she is offline. The refusal keeps her out of the
    // packet and without a pending mark.
    QCOMPARE(ui.m_listAsked, QStringList{MW::kCarol});
    QVERIFY(w.EntryOf(MW::kBob).IsPending());
    QVERIFY(!w.EntryOf(MW::kCarol).IsPending());
    // One record for bob, in line with the one time he is addressed.
    QCOMPARE(w.controller.Logs().Find(MW::kBob)->Model().rowCount(), 1);
    // The notices go out as recipients are added, carol's included, since she is refused only
    // later. Ok then stores the offline choice before it sends the message to bob and ann.
    QCOMPARE(w.Sent(5), (QStringList{QStringLiteral("INCOMING bob@example.com"),
                                     QStringLiteral("INCOMING carol@example.com"),
                                     QStringLiteral("INCOMING ann@example.com"),
                                     QStringLiteral("NEWLONGPREFS server SendIfOffline 0"),
                                     QStringLiteral("SENDTOMANY server bob@example.com "
                                                    "ann@example.com <body>")}));
    QCOMPARE(w.h.Session().GetPref(LongPref::SendIfOffline), 0);
}

void TestMessagingController::findAndOnlineUsers()
{
    MW w;
    QVERIFY(w.SignOn());
    // Answers the two requests by command. For other commands the reply stays null and nothing is
    // sent back.
    QObject::connect(&w.server, &FakeServer::packetReceived, &w.server, [&](int index) {
        const QString command = w.server.PacketAt(index)->m_strCommand.toUpper();
        std::shared_ptr<Packet> reply;
        if (command == QStringLiteral("FINDWITHONLINE"))
            reply = ServerPacket(QStringLiteral("FINDWITHONLINERESPONSE"))
                        .Str(QStringLiteral("OK"))
                        .Str(MW::kCarol)
                        .Str(QStringLiteral("Caz"))
                        .Str(QStringLiteral("Carol"))
                        .Str(QStringLiteral("King"))
                        .Long(1)
                        .Take();
        else if (command == QStringLiteral("BROWSEONLINE"))
            reply = ServerPacket(QStringLiteral("ONLINEUSERS"))
                        .Str(MW::kBob)
                        .Str(QStringLiteral("Bob"))
                        .Str(MW::kCarol)
                        .Str(QStringLiteral("Carol"))
                        .Take();
        if (reply)
            QMetaObject::invokeMethod(
                &w.server, [&w, reply] { w.server.Send(*reply); }, Qt::QueuedConnection);
    });

    // An empty search is refused on the client with a message. No packet goes out, as the list of
    // sent packets below confirms.
    QCOMPARE(w.controller.Find({}), CMessagingController::FindOutcome::NoCriteria);
    QCOMPARE(w.h.m_ui.m_listMessages.size(), 1);
    FindCriteria criteria;
    criteria.m_strNickname = QStringLiteral("ab*");
    // Find returns only once the answer is in, so LastFindResponse can be read straight away.
    QCOMPARE(w.controller.Find(criteria), CMessagingController::FindOutcome::Answered);
    QCOMPARE(w.controller.LastFindResponse().m_results.size(), 1);
    QVERIFY(w.controller.LastFindResponse().m_results[0].m_bOnline);

    QList<OnlineUser> users;
    // Connected before BrowseOnline, because the signal comes while that call is still waiting.
    QObject::connect(&w.controller, &CMessagingController::onlineUsers,
                     [&](const QList<OnlineUser>& list) { users = list; });
    QVERIFY(w.controller.BrowseOnline());
    QCOMPARE(users.size(), 2);
    // The server named bob first, yet carol comes first here: the list is not handed on in the
    // order of the packet.
    QCOMPARE(users[0].m_strEmail, MW::kCarol);
    // The star becomes a percent sign and the term gets one on each side: "ab*" turns into "ab%"
    // and then "%ab%%". Fields left empty are still sent, which explains the extra spaces.
    QCOMPARE(w.Sent(2), (QStringList{QStringLiteral("FINDWITHONLINE server  %ab%%  "),
                                     QStringLiteral("BROWSEONLINE server")}));

    // Already in the group that exists: nothing goes to the server, the user is told.
    QVERIFY(
        !w.controller.AddOnlineUser({MW::kBob, QStringLiteral("Bob")}, QStringLiteral("Friends")));
    QCOMPARE(w.h.m_ui.m_listMessages.last(),
             QStringLiteral("This user is already in your contact list."));
    // One wait for the search and one for the online list. The empty search and the refused
    // contact did not start one.
    QCOMPARE(w.h.m_ui.m_nWaitDialogsRun, 2);
}

void TestMessagingController::addOnlineUserToANewGroup()
{
    MW w;
    QVERIFY(w.SignOn());
    // Every message of the batch is acknowledged with NEXTPREF.
    QObject::connect(&w.server, &FakeServer::packetReceived, &w.server, [&](int index) {
        const QString command = w.server.PacketAt(index)->m_strCommand.toUpper();
        // The batch moves on only when a step is acknowledged, so both commands need an answer or
        // AddOnlineUser would keep waiting.
        if (command == QStringLiteral("ADDGROUPS") || command == QStringLiteral("ADDNAMES"))
            QMetaObject::invokeMethod(
                &w.server, [&w] { w.server.Send(ServerPacket(QStringLiteral("NEXTPREF")).Get()); },
                Qt::QueuedConnection);
    });
    const OnlineUser zed{QStringLiteral("zed@example.com"), QStringLiteral("Zed")};
    QVERIFY(w.controller.AddOnlineUser(zed, QStringLiteral("Met Online")));
    QCOMPARE(w.h.m_ui.m_nWaitDialogsClosed, 1);
    // The contact is looked up in the new group, which shows that the local list was changed along
    // with the server's.
    QVERIFY(w.h.m_contacts.FindContact(zed.m_strEmail, QStringLiteral("Met Online")));
    const QStringList sent = w.Sent(3);
    // The group is created before the name is added, since ADDNAMES refers to it by name.
    QCOMPARE(sent.mid(0, 2),
             (QStringList{QStringLiteral("ADDGROUPS server Met Online 1"),
                          QStringLiteral("ADDNAMES server zed@example.com Zed Met Online")}));
    // Asks who is signed on after the change. Only the start is compared, so the test does not
    // depend on what follows the command.
    QVERIFY(sent[2].startsWith(QStringLiteral("REQUESTLOGGEDON")));
}

QTEST_GUILESS_MAIN(TestMessagingController)
#include "tst_messaging_controller.moc"
