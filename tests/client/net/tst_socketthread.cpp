// The socket thread against a scripted server over loopback: the send queue and its order,
// connect outcomes, the closed notification, the backlog across a reconnection, the proxy tunnel.

#include "FakeServer.h"
#include "Packet.h"
#include "net/SocketThread.h"

#include <QTest>

namespace {

// Stands in for the session window: records every notification in arrival order.
class Owner : public QObject
{
public:
    // The mailbox wakes this object with an event, so notifications are recorded only while the
    // test runs an event loop, as the waits below do.
    Mailbox m_mailbox{this};
    // Codes and values share an index. Packets have a list of their own without gaps, so a
    // packet's index there is not the index of its code.
    QList<qint32> m_listCodes;
    QList<qint32> m_listValues;
    std::vector<std::unique_ptr<Packet>> m_listPackets;

    bool event(QEvent* e) override
    {
        if (e->type() != Mailbox::WakeEventType())
            return QObject::event(e);
        // One wake may stand for several items, so everything waiting is taken at once. This runs
        // in the test's own thread, which is why the lists need no lock.
        m_mailbox.Drain([this](MailboxItem& item) {
            m_listCodes.append(item.m_nCode);
            m_listValues.append(item.m_nValue);
            // Takes the packet over from the item, so that tests can read it after the drain.
            if (item.m_pPacket)
                m_listPackets.push_back(std::move(item.m_pPacket));
        });
        return true;
    }
    // Counts from the start of the test; nothing clears the lists between steps.
    int Count(qint32 code) const { return int(m_listCodes.count(code)); }
    // Returns at once if enough notifications have already arrived. To wait for a second one of
    // the same code, pass 2, not 1.
    bool WaitFor(qint32 code, int count = 1)
    {
        return QTest::qWaitFor([&] { return Count(code) >= count; }, 15000);
    }
};

// Queue status 1 lets the message wait for a connection; with 0 it is sent over an open socket or
// lost.
std::unique_ptr<Packet> Message(const QString& text, int queueStatus = 1)
{
    auto packet = std::make_unique<Packet>();
    packet->AddHeader(QStringLiteral("SERVER"), QStringLiteral("MESSAGE"),
                      QStringLiteral("me@qv.example"));
    packet->AddStringParam(text);
    packet->SetQueueStatus(queueStatus);
    return packet;
}

// Its first string is "password", which is how this packet shows up in the server's FirstStrings.
std::unique_ptr<Packet> Reconnect()
{
    auto packet = std::make_unique<Packet>();
    packet->AddHeader(QStringLiteral("SERVER"), QStringLiteral("RECONNECT"),
                      QStringLiteral("me@qv.example"));
    packet->AddStringParam(QStringLiteral("password"));
    packet->SetQueueStatus(0);
    return packet;
}

// Three seconds for each limit, so one that runs out is still reported well inside the 15 seconds
// of WaitFor.
ConnectionSettings QuickSettings()
{
    ConnectionSettings settings;
    settings.m_nConnectTimeoutMs = 3000;
    settings.m_nReplyTimeoutMs = 3000;
    settings.m_nLineTimeoutMs = 3000;
    return settings;
}

using C = CSocketThread;

} // namespace

// Each test posts requests to the socket thread and then looks at two places: the owner for what
// the thread reported, and the fake server for what really arrived. The two are not in step, so a
// check on the server usually has to poll even after the owner has heard of the connection.
class TestSocketThread : public QObject
{
    Q_OBJECT
private:
    // Members are destroyed in reverse order, so the thread would also go before the owner and the
    // server without cleanup.
    std::unique_ptr<FakeServer> m_pServer;
    std::unique_ptr<Owner> m_pOwner;
    std::unique_ptr<CSocketThread> m_pThread;

    ServerList Here() const { return {{m_pServer->Host(), m_pServer->Port()}}; }
    // The answer comes later under the given code, or as NTF_CONNECT_FAILED. The server's port is
    // read at the time of the call.
    void Connect(qint32 code = C::NTF_SIGNON_CONNECTED, BacklogHold hold = BacklogHold::None)
    {
        m_pThread->PostConnect(Here(), code, QuickSettings(), hold);
    }

private Q_SLOTS:
    // Runs before every test and every data row, so the counts of connections, packets and
    // notifications start at zero.
    void init()
    {
        m_pServer = std::make_unique<FakeServer>();
        QVERIFY(m_pServer->Listen());
        m_pOwner = std::make_unique<Owner>();
        m_pThread = std::make_unique<CSocketThread>();
        m_pThread->start();
        m_pThread->SetOwner(&m_pOwner->m_mailbox);
    }
    void cleanup()
    {
        m_pThread.reset(); // joins the thread before the owner goes
        m_pOwner.reset();
        m_pServer.reset();
    }

    // The first three messages wait in the queue because there is no connection yet; the fourth
    // goes out over the open one and must not overtake them.
    void queuedMessagesLeaveInPostingOrder()
    {
        m_pThread->PostPacket(Message("one"));
        m_pThread->PostPacket(Message("two"));
        m_pThread->PostPacket(Message("three"));
        Connect();
        QVERIFY(m_pOwner->WaitFor(C::NTF_SIGNON_CONNECTED));
        m_pThread->PostPacket(Message("four"));
        QTRY_COMPARE(m_pServer->FirstStrings(), (QStringList{"one", "two", "three", "four"}));
        QCOMPARE(m_pServer->Commands().first(), QStringLiteral("MESSAGE"));
        QCOMPARE(m_pThread->CurrentState(), C::State::Connected);
    }

    void keepAliveRunsWithoutTheOwner()
    {
        // The owner never drains its mailbox (a window thread that is busy): the thread sends
        // the keep-alive on its own, only while connected, until it is stopped.
        auto ping = std::make_unique<Packet>();
        ping->AddHeader(QStringLiteral("SERVER"), QStringLiteral("PING"),
                        QStringLiteral("me@qv.example"));
        // At an interval of 20 ms the wait of 100 ms below spans about five ticks, enough for a
        // PING sent or queued without a connection to show.
        m_pThread->SetKeepAlive(std::move(ping), 20);
        QTest::qWait(100);
        QCOMPARE(m_pServer->PacketCount(), 0); // no connection: no PING waits in a backlog
        QCOMPARE(m_pThread->QueuedCount(), 0);
        m_pOwner->m_mailbox.SetReceiver(nullptr); // nothing reaches the owner from now on
        Connect();
        // With the receiver gone there is no notification to wait for, so the server's own count
        // is polled.
        QTRY_VERIFY(m_pServer->Commands().count(QStringLiteral("PING")) >= 3);
        // A reset keeps the setting: the next connection is kept alive too.
        m_pThread->Reset(ResetMode::KeepBacklog);
        const int before = m_pServer->PacketCount();
        Connect();
        // Two more packets, so that a single PING left over from the old connection cannot pass
        // for the new one.
        QTRY_VERIFY(m_pServer->PacketCount() >= before + 2);
        m_pThread->SetKeepAlive(nullptr, 0);
        QTest::qWait(60); // a tick under way may still land
        const int stopped = m_pServer->PacketCount();
        // 150 ms is more than seven intervals, so a timer still running would raise the count.
        QTest::qWait(150);
        QCOMPARE(m_pServer->PacketCount(), stopped);
        // Nothing but PING was posted in this test, so the two counts must match.
        QVERIFY(m_pServer->Commands().count(QStringLiteral("PING")) == m_pServer->PacketCount());
    }

    void statusZeroFollowsQueueOrIsDropped()
    {
        m_pThread->PostPacket(Message("dropped", 0)); // no socket: lost
        m_pThread->PostPacket(Message("queued"));
        Connect();
        // Connect has only been requested here, not confirmed. The thread takes requests in
        // posting order, so a socket exists by the time this one is handled and it follows the
        // queued message.
        m_pThread->PostPacket(Message("now", 0));
        QVERIFY(m_pOwner->WaitFor(C::NTF_SIGNON_CONNECTED));
        m_pThread->PostPacket(Message("after"));
        QTRY_COMPARE(m_pServer->FirstStrings(), (QStringList{"queued", "now", "after"}));
    }

    void connectOutcomes()
    {
        // First server refuses, second accepts.
        const ServerList list{{"127.0.0.1", FakeServer::RefusingPort()},
                              {m_pServer->Host(), m_pServer->Port()}};
        m_pThread->PostConnect(list, C::NTF_RECONNECTED, QuickSettings());
        QVERIFY(m_pOwner->WaitFor(C::NTF_RECONNECTED));
        // A refusal by one server is not reported while another in the list can still be tried.
        QCOMPARE(m_pOwner->Count(C::NTF_CONNECT_FAILED), 0);
        QCOMPARE(m_pServer->ConnectionCount(), 1);

        // An empty list fails.
        m_pThread->Reset(ResetMode::DiscardBacklog);
        m_pThread->PostConnect({}, C::NTF_SIGNON_CONNECTED, QuickSettings());
        QVERIFY(m_pOwner->WaitFor(C::NTF_CONNECT_FAILED));
        QCOMPARE(m_pThread->CurrentState(), C::State::Failed);

        // After a failure, a further connect fails at once without touching the network.
        Connect();
        // The failure of the empty list is still in the records, so the second one is waited for
        // by count.
        QVERIFY(m_pOwner->WaitFor(C::NTF_CONNECT_FAILED, 2));
        QCOMPARE(m_pServer->ConnectionCount(), 1);
        // Holds because the first connection of this test was reported as NTF_RECONNECTED, not
        // under the sign-on code.
        QCOMPARE(m_pOwner->Count(C::NTF_SIGNON_CONNECTED), 0);

        // A disconnect makes it possible again.
        m_pThread->PostDisconnect();
        // Needs no wait after the disconnect, since requests are handled in order.
        Connect();
        QVERIFY(m_pOwner->WaitFor(C::NTF_SIGNON_CONNECTED));
        // The accepted connection from the start of the test and this one; the attempts that
        // failed in between never reached the server.
        QTRY_COMPARE(m_pServer->ConnectionCount(), 2);
    }

    void serverCloseNotifiesOnceAndLaterPostsQueue()
    {
        Connect();
        QVERIFY(m_pOwner->WaitFor(C::NTF_SIGNON_CONNECTED));
        m_pThread->PostPacket(Message("before"));
        // The message has to be at the server before the close, or it could be lost with the
        // connection and the packet count below would be wrong.
        QVERIFY(m_pServer->WaitForPacketCount(1));
        m_pServer->CloseConnection();
        QVERIFY(m_pOwner->WaitFor(C::NTF_SOCKET_CLOSED));
        m_pThread->PostPacket(Message("after loss"));
        // A connect request on the dead socket fails at once; its answer comes after any
        // further closed notification would have.
        Connect();
        QVERIFY(m_pOwner->WaitFor(C::NTF_CONNECT_FAILED));
        QCOMPARE(m_pOwner->Count(C::NTF_SOCKET_CLOSED), 1);
        // The message posted after the loss still waits in the queue; the failed connect neither
        // sent nor dropped it.
        QCOMPARE(m_pThread->QueuedCount(), 1);
        QCOMPARE(m_pServer->PacketCount(), 1);
    }

    void backlogSurvivesReconnectionAndFollowsReconnect()
    {
        Connect();
        QVERIFY(m_pOwner->WaitFor(C::NTF_SIGNON_CONNECTED));
        m_pThread->PostPacket(Message("m1"));
        QVERIFY(m_pServer->WaitForPacketCount(1));
        m_pServer->CloseConnection();
        QVERIFY(m_pOwner->WaitFor(C::NTF_SOCKET_CLOSED));

        // Posted between the loss and the reset: the composer believes these were sent.
        m_pThread->PostPacket(Message("m2"));
        m_pThread->PostPacket(Message("m3"));
        m_pThread->PostPacket(Message("typing", 0)); // send-now-or-drop: dropped

        // A failed attempt, then one that succeeds.
        m_pThread->Reset(ResetMode::KeepBacklog);
        // Makes the next attempt fail by refusal, so the backlog has to outlive a failed connect
        // and a second reset.
        m_pServer->StopListening();
        Connect(C::NTF_RECONNECTED, BacklogHold::UntilSendFirst);
        QVERIFY(m_pOwner->WaitFor(C::NTF_CONNECT_FAILED));
        m_pThread->PostPacket(Message("m4"));
        QVERIFY(m_pServer->ResumeListening());
        m_pThread->Reset(ResetMode::KeepBacklog);
        // With this hold the queue stays shut after the connection is up, until PostSendFirst puts
        // its packet in front of it.
        Connect(C::NTF_RECONNECTED, BacklogHold::UntilSendFirst);
        QVERIFY(m_pOwner->WaitFor(C::NTF_RECONNECTED));
        m_pThread->PostPacket(Message("m5")); // held with the backlog
        // Posted after m5 yet sent before m2: this packet goes ahead of the whole backlog and also
        // opens the queue, so m6 follows the held messages.
        m_pThread->PostSendFirst(Reconnect());
        m_pThread->PostPacket(Message("m6"));

        QTRY_COMPARE(m_pServer->Commands(),
                     (QStringList{"MESSAGE", "RECONNECT", "MESSAGE", "MESSAGE", "MESSAGE",
                                  "MESSAGE", "MESSAGE"}));
        // "typing" is missing because it had status 0 and no socket when it was posted.
        QCOMPARE(m_pServer->FirstStrings(),
                 (QStringList{"m1", "password", "m2", "m3", "m4", "m5", "m6"}));
        // Packet 0 is m1 on the first connection; the rest belong to connection 1, as the failed
        // attempt in between has no number at the server.
        QCOMPARE(m_pServer->PacketConnection(0), 0);
        for (int i = 1; i < m_pServer->PacketCount(); ++i)
            QCOMPARE(m_pServer->PacketConnection(i), 1);
        QCOMPARE(m_pThread->QueuedCount(), 0);
    }

    // The message posted before the reset must never show up, while the one posted after it is
    // sent even though the connection may not be up yet.
    void resetForNewSignOnDiscardsBacklog()
    {
        m_pThread->PostPacket(Message("stale"));
        m_pThread->Reset(ResetMode::DiscardBacklog);
        Connect();
        m_pThread->PostPacket(Message("fresh"));
        QTRY_COMPARE(m_pServer->FirstStrings(), QStringList{"fresh"});
    }

    void httpReplyOnProtocolConnectionEndsIt()
    {
        // A web server answering where the message server should: the connection ends, the
        // session hears of it, and the messages wait for the next connection.
        Connect();
        QVERIFY(m_pOwner->WaitFor(C::NTF_SIGNON_CONNECTED));
        m_pServer->SendRaw("HTTP/1.0 403 Forbidden\r\nContent-Length: 0\r\n\r\n");
        QVERIFY(m_pOwner->WaitFor(C::NTF_SOCKET_CLOSED));
        m_pThread->PostPacket(Message("kept"));
        m_pThread->Reset(ResetMode::KeepBacklog);
        Connect(C::NTF_RECONNECTED, BacklogHold::UntilSendFirst);
        QVERIFY(m_pOwner->WaitFor(C::NTF_RECONNECTED));
        m_pThread->PostSendFirst(Reconnect());
        QTRY_COMPARE(m_pServer->FirstStrings(), (QStringList{"password", "kept"}));
        // Neither the reset nor the new connection may report the old socket as closed a second
        // time.
        QCOMPARE(m_pOwner->Count(C::NTF_SOCKET_CLOSED), 1);
    }

    void receivedPacketsReachTheOwnerInOrder()
    {
        Connect();
        QVERIFY(m_pOwner->WaitFor(C::NTF_SIGNON_CONNECTED));
        QByteArray bytes;
        for (const char* text : {"a", "b", "c"}) {
            QByteArray one;
            Message(text)->MakeBuffer(one);
            bytes += one;
        }
        // Cuts the stream inside the first packet, so the reader has to keep an unfinished packet
        // until the rest comes, then find two more behind it.
        m_pServer->SendRaw(bytes.left(10));
        m_pServer->SendRaw(bytes.mid(10));
        QVERIFY(m_pOwner->WaitFor(C::NTF_PACKET, 3));
        QStringList texts;
        for (const auto& packet : m_pOwner->m_listPackets)
            texts.append(packet->GetStringAtIndex(0));
        QCOMPARE(texts, (QStringList{"a", "b", "c"}));
        // The command was posted in capitals and arrives in small letters, so code that compares
        // received commands has to expect those.
        QCOMPARE(m_pOwner->m_listPackets.front()->m_strCommand, QStringLiteral("message"));
    }

    void tunnelTriesServersOverOneProxyConnection()
    {
        // The refusal's body mentions 200: only the status line counts.
        m_pServer->AddConnectReply("HTTP/1.0 407 Proxy Authentication Required\r\n"
                                   "Content-Length: 22\r\n\r\n<HTML>200 nope</HTML>\n");
        ConnectionSettings settings = QuickSettings();
        settings.m_nUseProxy = 1;
        settings.m_strProxy = QStringLiteral("localhost");
        settings.m_nProxyPort = m_pServer->Port();
        m_pThread->PostPacket(Message("through"));
        m_pThread->PostConnect({{"qv1.example", 1111}, {"qv2.example", 2222}},
                               C::NTF_SIGNON_CONNECTED, settings);
        QVERIFY(m_pOwner->WaitFor(C::NTF_SIGNON_CONNECTED));
        QCOMPARE(m_pServer->HttpRequests(),
                 (QList<QByteArray>{"CONNECT qv1.example:1111 HTTP/1.0\n\n",
                                    "CONNECT qv2.example:2222 HTTP/1.0\n\n"}));
        // Both requests went over the same connection: a refusal that leaves it open does not make
        // the thread dial the proxy again.
        QCOMPARE(m_pServer->ConnectionCount(), 1);
        QTRY_COMPARE(m_pServer->FirstStrings(), QStringList{"through"});

        // The tunnel carries the protocol both ways.
        m_pServer->Send(*Message("back"));
        QVERIFY(m_pOwner->WaitFor(C::NTF_PACKET));
        QCOMPARE(m_pOwner->m_listPackets.front()->GetStringAtIndex(0), QStringLiteral("back"));
    }

    void bytesRightBehindTheProxyReplyAreDelivered()
    {
        QByteArray welcome;
        Message("welcome")->MakeBuffer(welcome);
        // Reply and packet are sent as one block, so the read that ends the proxy reply may
        // already hold packet bytes, which must go on to the packet reader.
        m_pServer->AddConnectReply(FakeServer::Reply200() + welcome);
        ConnectionSettings settings = QuickSettings();
        settings.m_nUseProxy = 1;
        settings.m_strProxy = m_pServer->Host();
        settings.m_nProxyPort = m_pServer->Port();
        m_pThread->PostConnect({{"qv.example", 1111}}, C::NTF_SIGNON_CONNECTED, settings);
        QVERIFY(m_pOwner->WaitFor(C::NTF_PACKET));
        // Compares the complete record: the connection is announced first, then the packet, and
        // nothing else.
        QCOMPARE(m_pOwner->m_listCodes, (QList<qint32>{C::NTF_SIGNON_CONNECTED, C::NTF_PACKET}));
        QCOMPARE(m_pOwner->m_listPackets.front()->GetStringAtIndex(0), QStringLiteral("welcome"));
    }

    void disconnectOvertakesConnectUnderWay()
    {
        // A proxy that hangs far longer than this test may run: only giving up helps.
        FakeServer proxy;
        QVERIFY(proxy.Listen());
        proxy.SetHttpSilent(true);
        ConnectionSettings hanging = QuickSettings();
        // Ten minutes, against the 15 seconds a wait in this test may take.
        hanging.m_nReplyTimeoutMs = 600000;
        hanging.m_nUseProxy = 1;
        hanging.m_strProxy = proxy.Host();
        hanging.m_nProxyPort = proxy.Port();
        m_pThread->PostConnect({{"a", 1}}, C::NTF_SIGNON_CONNECTED, hanging);
        // Makes sure the thread is already waiting for the proxy's reply, so that the disconnect
        // interrupts a connect under way and not one still queued.
        QVERIFY(proxy.WaitForHttpRequests(1));

        m_pThread->PostDisconnect();
        m_pThread->PostPacket(Message("next"));
        Connect();
        QVERIFY(m_pOwner->WaitFor(C::NTF_SIGNON_CONNECTED));
        QTRY_COMPARE(m_pServer->FirstStrings(), QStringList{"next"});
        // The abandoned attempt reported nothing.
        QCOMPARE(m_pOwner->m_listCodes, QList<qint32>{C::NTF_SIGNON_CONNECTED});

        // And a thread stopped in the middle of a connect ends without waiting it out.
        m_pThread->Reset(ResetMode::DiscardBacklog);
        m_pThread->PostConnect({{"b", 2}}, C::NTF_SIGNON_CONNECTED, hanging);
        QVERIFY(proxy.WaitForHttpRequests(2));
        // Ending the thread joins it, so this line would hang for minutes if the stop did not
        // break off the wait. It also happens while the local proxy still exists; cleanup then
        // finds an empty pointer.
        m_pThread.reset();
    }

    void tunnelFailures_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("proxy never answers") << 0;
        QTest::newRow("every server refused") << 1;
        QTest::newRow("proxy unreachable") << 2;
    }
    void tunnelFailures()
    {
        QFETCH(int, kind);
        ConnectionSettings settings = QuickSettings();
        // Keeps the row with the silent proxy short: it ends only when this limit runs out.
        settings.m_nReplyTimeoutMs = 300;
        settings.m_nUseProxy = 1;
        settings.m_strProxy = m_pServer->Host();
        settings.m_nProxyPort = kind == 2 ? FakeServer::RefusingPort() : m_pServer->Port();
        if (kind == 0)
            m_pServer->SetHttpSilent(true);
        // One refusal for each of the two servers, since a CONNECT without a scripted reply would
        // be accepted.
        for (int i = 0; i < 2 && kind == 1; ++i)
            m_pServer->AddConnectReply("HTTP/1.0 403 Forbidden\r\n\r\n");
        m_pThread->PostConnect({{"a", 1}, {"b", 2}}, C::NTF_SIGNON_CONNECTED, settings);
        QVERIFY(m_pOwner->WaitFor(C::NTF_CONNECT_FAILED));
        QCOMPARE(m_pOwner->Count(C::NTF_SIGNON_CONNECTED), 0);
        // After a refusal the next server is tried, which makes two requests. Silence ends the
        // attempt after one, without asking for the second server, and an unreachable proxy sees
        // none.
        QCOMPARE(m_pServer->HttpRequests().size(), kind == 1 ? 2 : kind == 0 ? 1 : 0);
    }
};

QTEST_GUILESS_MAIN(TestSocketThread)
#include "tst_socketthread.moc"
