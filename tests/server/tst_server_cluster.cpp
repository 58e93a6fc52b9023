// Two qvserverd nodes sharing one PostgreSQL database and one NATS server: presence, messages
// and both receipts between users on different nodes, an offline message kept by one node and
// delivered by the other, a second sign-on at the other node ending the first session,
// routing data that is not sound ignored, and a killed node's users seen to go.

#include "ClusterBus.h"
#include "NatsServer.h"
#include "PgCluster.h"
#include "RouteEnvelope.h"
#include "ServerProcess.h"
#include "ServerTestClient.h"

#include <QtTest>

#include <memory>

namespace {
const QString kServer = QStringLiteral("SERVER");
const QString kPassword = QStringLiteral("s3cret pass");

QStringList Body(const QString& id, const QString& text)
{
    return {id, QString(), text, QString()};
}
} // namespace

class TestCluster : public QObject
{
    Q_OBJECT
private:
    NatsServer m_nats;
    std::unique_ptr<ServerProcess> m_nodes[2];
    int m_nUser = 0;

    ServerProcess::Options NodeOptions() const
    {
        ServerProcess::Options o;
        o.m_bPostgres = true;
        o.m_listExtra = {QStringLiteral("--cluster"), m_nats.url()};
        return o;
    }

    quint16 Port(int node) const { return m_nodes[node]->port(); }

    std::unique_ptr<ServerTestClient> Registered(const char* name, int node)
    {
        auto c = std::make_unique<ServerTestClient>(
            QStringLiteral("%1%2@example.org").arg(QLatin1String(name)).arg(++m_nUser));
        if (!c->connectTo(Port(node)) ||
            c->registerUser(QString::fromLatin1(name), kPassword) != QLatin1String("OK"))
            return nullptr;
        return c;
    }

    std::unique_ptr<ServerTestClient> SignedOn(const char* name, int node)
    {
        auto c = Registered(name, node);
        return c && c->signOnChain(kPassword) ? std::move(c) : nullptr;
    }

    // The same user on another connection, to the given node.
    static std::unique_ptr<ServerTestClient> Connect(const ServerTestClient& user, quint16 port)
    {
        auto c = std::make_unique<ServerTestClient>(user.email());
        return c->connectTo(port) ? std::move(c) : nullptr;
    }

    static bool AddContact(ServerTestClient& owner, const ServerTestClient& contact)
    {
        owner.send(kServer, QStringLiteral("ADDNAMES"),
                   {contact.email(), contact.email().section(QLatin1Char('@'), 0, 0),
                    QStringLiteral("Friends")});
        return owner.waitFor(QStringLiteral("NEXTPREF")) != nullptr;
    }

    // Whether viewer's node shows contact online (REQUESTLOGGEDON answers from what the node
    // knows of the others).
    static bool ShowsOnline(ServerTestClient& viewer, const ServerTestClient& contact)
    {
        viewer.send(kServer, QStringLiteral("REQUESTLOGGEDON"), {contact.email()});
        const std::unique_ptr<Packet> list = viewer.waitFor(QStringLiteral("LOGGEDON"));
        return list && ServerTestClient::strings(*list).contains(contact.email());
    }

    // A pair of users, a on node 1 and b on node 2, each in the other's list, each seeing the
    // other online.
    bool Pair(std::unique_ptr<ServerTestClient>& a, std::unique_ptr<ServerTestClient>& b)
    {
        a = SignedOn("a", 0);
        b = SignedOn("b", 1);
        if (!a || !b || !AddContact(*a, *b) || !AddContact(*b, *a))
            return false;
        const QDeadlineTimer deadline(ServerTestClient::kWaitMs);
        while (!(ShowsOnline(*a, *b) && ShowsOnline(*b, *a)))
            if (deadline.hasExpired())
                return false;
        return true;
    }

private slots:
    void initTestCase()
    {
        if (NatsServer::binaryPath().isEmpty())
            QSKIP("nats-server is not installed");
        if (PgCluster::binDir().isEmpty())
            QSKIP("PostgreSQL is not installed");
        QVERIFY2(m_nats.start(), qPrintable(m_nats.errorString()));
        m_nodes[0] = std::make_unique<ServerProcess>(NodeOptions());
        QVERIFY2(m_nodes[0]->start(), qPrintable(m_nodes[0]->errorString()));
        m_nodes[1] = std::make_unique<ServerProcess>(NodeOptions());
        m_nodes[1]->shareDatabase(m_nodes[0]->databaseUrl());
        QVERIFY2(m_nodes[1]->start(), qPrintable(m_nodes[1]->errorString()));
    }

    void messagesAndReceiptsAcrossNodes()
    {
        std::unique_ptr<ServerTestClient> a, b;
        QVERIFY(Pair(a, b));

        a->send(b->email(), QStringLiteral("MESSAGE"), Body("x1", "hello from node 1"));
        auto msg = b->waitFor(QStringLiteral("MESSAGE"));
        QVERIFY(msg);
        QCOMPARE(msg->m_strFrom, a->email());
        QCOMPARE(msg->GetStringAtIndex(2), QStringLiteral("hello from node 1"));
        for (const char* receipt : {"MESSAGERECEIVED", "MESSAGEREAD"}) {
            b->send(a->email(), QString::fromLatin1(receipt), {QStringLiteral("x1")});
            auto back = a->waitFor(QString::fromLatin1(receipt));
            QVERIFY2(back, receipt);
            QCOMPARE(back->m_strFrom, b->email());
            QCOMPARE(back->GetStringAtIndex(0), QStringLiteral("x1"));
        }
        // Order holds per pair: a burst arrives as it was sent.
        for (int i = 0; i < 20; ++i)
            b->send(a->email(), QStringLiteral("MESSAGE"),
                    Body(QStringLiteral("y%1").arg(i), QStringLiteral("line %1").arg(i)));
        for (int i = 0; i < 20; ++i) {
            auto line = a->waitFor(QStringLiteral("MESSAGE"));
            QVERIFY(line);
            QCOMPARE(line->GetStringAtIndex(2), QStringLiteral("line %1").arg(i));
        }
        // Acknowledged at the other node: nothing is offered again.
        b->send(kServer, QStringLiteral("REQUESTOFFLINEMESSAGES"));
        auto offline = b->waitFor(QStringLiteral("OFFLINEMESSAGES"));
        QVERIFY(offline);
        QCOMPARE(offline->ParamCount(), 0);

        // Leaving is seen at the other node.
        b->send(kServer, QStringLiteral("LOGOFF"));
        auto gone = a->waitFor(QStringLiteral("LOGOFF"));
        QVERIFY(gone);
        QCOMPARE(gone->m_strFrom, b->email());
        QVERIFY(!ShowsOnline(*a, *b));
    }

    void offlineMessageKeptByOneNodeDeliveredByTheOther()
    {
        auto a = SignedOn("oa", 0);
        auto c = Registered("oc", 1);
        QVERIFY(a && c);
        a->send(c->email(), QStringLiteral("MESSAGE"), Body("o1", "while you were away"));
        QVERIFY(a->roundTrip());
        QVERIFY(!a->has(QStringLiteral("ERROR")));

        QVERIFY(c->signOn(kPassword));
        c->send(kServer, QStringLiteral("REQUESTOFFLINEMESSAGES"));
        auto offline = c->waitFor(QStringLiteral("OFFLINEMESSAGES"));
        QVERIFY(offline);
        QCOMPARE(offline->ParamCount(), 2);
        const std::unique_ptr<Packet> kept = offline->GetPacketAtIndex(1);
        QCOMPARE(kept->m_strFrom, a->email());
        QCOMPARE(kept->GetStringAtIndex(2), QStringLiteral("while you were away"));
        // The receipt finds its sender on the other node once this node knows where that is.
        QTRY_VERIFY_WITH_TIMEOUT(ShowsOnlineIgnoringList(*c, *a), 10000);
        c->send(a->email(), QStringLiteral("MESSAGERECEIVED"), {QStringLiteral("o1")});
        auto receipt = a->waitFor(QStringLiteral("MESSAGERECEIVED"));
        QVERIFY(receipt);
        QCOMPARE(receipt->m_strFrom, c->email());
    }

    void secondSignOnElsewhereEndsTheFirst()
    {
        auto b = SignedOn("kb", 1);
        QVERIFY(b);
        auto again = Connect(*b, Port(0));
        QVERIFY(again && again->signOn(kPassword));
        auto kill = b->waitFor(QStringLiteral("KILL"));
        QVERIFY(kill);
        QVERIFY(b->waitForDisconnected());
        // The newer session takes the messages.
        auto a = SignedOn("ka", 1);
        QVERIFY(a);
        QTRY_VERIFY_WITH_TIMEOUT(ShowsOnlineIgnoringList(*a, *again), 10000);
        a->send(again->email(), QStringLiteral("MESSAGE"), Body("k1", "to the new session"));
        auto msg = again->waitFor(QStringLiteral("MESSAGE"));
        QVERIFY(msg);
        QCOMPARE(msg->GetStringAtIndex(2), QStringLiteral("to the new session"));
    }

    void routingDataThatIsNotSoundIsIgnored()
    {
        std::unique_ptr<ServerTestClient> a, b;
        QVERIFY(Pair(a, b));
        // Learn the nodes' ids from their heartbeats, as any member of the cluster could.
        CClusterBus bus;
        QSet<QString> nodes;
        bus.SetMessageHandler([&](const QByteArray&, const QByteArray& data) {
            if (const auto e = CRouteEnvelope::Decode(data))
                nodes.insert(e->m_strNode);
        });
        QString error;
        QVERIFY2(bus.Connect({m_nats.url()}, "prober", &error), qPrintable(error));
        QVERIFY(bus.Subscribe("qv.nodes"));
        QTRY_COMPARE_WITH_TIMEOUT(nodes.size(), 2, 10000);

        // A packet for b that is really addressed to someone else, one that does not frame,
        // and bytes that are no envelope at all, on every subject the nodes listen to.
        Packet forged;
        forged.AddFromField(a->email());
        forged.AddCommandField(QStringLiteral("MESSAGE"));
        forged.AddToField(QStringLiteral("someone.else@example.org"));
        forged.AddTimeField(QStringLiteral("12:00:00_01/01/2024"));
        for (const QString& s : Body("f1", "forged"))
            forged.AddStringParam(s);
        QByteArray forgedWire;
        forged.MakeBuffer(forgedWire);
        CRouteEnvelope e;
        e.m_eKind = CRouteEnvelope::Kind::Deliver;
        e.m_strNode = QStringLiteral("f0f0f0f0");
        CRouteUser to;
        to.m_strEmail = b->email();
        e.m_users = {to};
        QList<QByteArray> junk;
        e.m_baWire = forgedWire;
        junk.append(e.Encode());
        e.m_baWire = QByteArray("MESSAGE but not a packet\r\n");
        junk.append(e.Encode());
        junk.append(QByteArray("\x00\xff garbage", 10));
        junk.append(e.Encode().left(20));
        for (const QString& node : std::as_const(nodes))
            for (const QByteArray& bytes : std::as_const(junk)) {
                QVERIFY(bus.Publish("qv.node." + node.toLatin1(), bytes));
                QVERIFY(bus.Publish("qv.nodes", bytes));
            }
        QVERIFY(bus.Flush(5000));

        // Both nodes live on and route as before; b heard nothing of the forgeries.
        a->send(b->email(), QStringLiteral("MESSAGE"), Body("g1", "still here"));
        auto msg = b->waitFor(QStringLiteral("MESSAGE"));
        QVERIFY(msg);
        QCOMPARE(msg->GetStringAtIndex(2), QStringLiteral("still here"));
        QVERIFY(b->roundTrip());
        QCOMPARE(b->countOf(QStringLiteral("MESSAGE")), 0);
        QVERIFY(m_nodes[0]->isRunning() && m_nodes[1]->isRunning());
    }

    // Last: it kills node 2.
    void killedNodesUsersGoOffline()
    {
        std::unique_ptr<ServerTestClient> a, b;
        QVERIFY(Pair(a, b));
        a->clearReceived();
        QElapsedTimer timer;
        m_nodes[1]->kill();
        timer.start();
        auto gone = a->waitFor(QStringLiteral("LOGOFF"), 8000);
        QVERIFY(gone);
        QCOMPARE(gone->m_strFrom, b->email());
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));

        // The next message waits for b, and reaches it when b signs on at node 1.
        a->send(b->email(), QStringLiteral("MESSAGE"), Body("d1", "are you there?"));
        QVERIFY(a->roundTrip());
        QVERIFY(!a->has(QStringLiteral("ERROR")));
        auto back = Connect(*b, Port(0));
        QVERIFY(back && back->signOn(kPassword));
        back->send(kServer, QStringLiteral("REQUESTOFFLINEMESSAGES"));
        auto offline = back->waitFor(QStringLiteral("OFFLINEMESSAGES"));
        QVERIFY(offline);
        bool found = false;
        for (int i = 1; i < offline->ParamCount(); i += 2)
            found = found ||
                    offline->GetPacketAtIndex(i)->GetStringAtIndex(2) == QLatin1String("are you there?");
        QVERIFY(found);
    }

private:
    static bool ShowsOnlineIgnoringList(ServerTestClient& viewer, const ServerTestClient& contact)
    {
        return ShowsOnline(viewer, contact);
    }
};

QTEST_GUILESS_MAIN(TestCluster)
#include "tst_server_cluster.moc"
