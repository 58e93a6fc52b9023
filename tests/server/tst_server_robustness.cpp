// Bad input: unknown commands, missing parameters, oversized or broken messages, floods,
// and the web pages.

#include "ServerTestBase.h"

namespace {
const QString kServer = QStringLiteral("SERVER");

// Sends one request and returns the whole reply, headers included. When no connection is made
// within ten seconds the result is empty, so the checks on the reply fail.
QByteArray HttpGet(quint16 port, const QByteArray& request)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(10000))
        return {};
    socket.write(request);
    QByteArray reply;
    // The reply ends when the server closes the connection. The bytesAvailable test picks up data
    // that is already buffered when the wait fails; a connection left open ends the loop after ten
    // seconds of silence.
    while (socket.waitForReadyRead(10000) || socket.bytesAvailable())
        reply += socket.readAll();
    return reply;
}
} // namespace

// Qt Test calls a slot once per row of the _data slot of the same name. The shared server has to
// outlive each bad peer, because later rows and slots use the same process; only webPages starts
// one of its own.
class TestServerRobustness : public ServerTestBase
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(startServer()); }

    void badCommandsGetError_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("params");
        QTest::addColumn<QString>("mentioned");
        QTest::newRow("unknown") << "FROBNICATE" << 0 << "FROBNICATE";
        QTest::newRow("group without name") << "REQUESTGROUP" << 0 << "REQUESTGROUP";
        // A full NEWUSERINFO has 14 parameters and FINDWITHONLINE takes four patterns, so the 3
        // here and the 2 below fall short.
        QTest::newRow("short profile") << "NEWUSERINFO" << 3 << "NEWUSERINFO";
        QTest::newRow("find without patterns") << "FINDWITHONLINE" << 2 << "FINDWITHONLINE";
        QTest::newRow("password without new one") << "NEWPASSWORD" << 1 << "NEWPASSWORD";
    }
    void badCommandsGetError()
    {
        QFETCH(QString, command);
        QFETCH(int, params);
        QFETCH(QString, mentioned);
        auto a = user("bad");
        QVERIFY(a);
        QStringList args;
        for (int i = 0; i < params; ++i)
            args.append(QStringLiteral("x"));
        a->send(kServer, command, args);
        const auto error = a->waitFor(QStringLiteral("ERROR"));
        QVERIFY(error);
        QVERIFY(error->GetStringAtIndex(0).contains(mentioned));
        QVERIFY(a->roundTrip()); // and the connection carries on
    }

    void sendToManyWithoutBodyGetsError()
    {
        auto a = user("nobody");
        QVERIFY(a);
        // The body has to be a binary parameter, so a text in its place is refused. The sender is
        // also the receiver, so a message that went out anyway would arrive at this client.
        a->send(kServer, QStringLiteral("SENDTOMANY"), {a->email(), QStringLiteral("not binary")});
        QVERIFY(a->waitFor(QStringLiteral("ERROR")));
        QVERIFY(!a->has(QStringLiteral("MESSAGE")));
    }

    void brokenPeersAreDropped_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // A complete header, closed by the blank line, that announces one parameter. The rows that
        // use it break only the parameter that follows.
        const QByteArray header = "Quorvantis/2.0\nfrom: x\nto: server\nversion: 3.00\n"
                                  "time: 10:00:00_01/01/2000\ncommand: ping\n"
                                  "parameter_count: 1\nqueue_status: 1\n\n";
        QTest::newRow("oversized parameter")
            << header + "type: string - length: 400000\n" + QByteArray(400000, 'a') + "\n";
        QTest::newRow("type word too long")
            << header + "type: " + QByteArray(40, 't') + " - length: 1\nx\n";
        QTest::newRow("negative length") << header + "type: string - length: -5\n";
        // The second line has no newline, so the server must give up on the 20000 bytes rather
        // than go on waiting for the line to end.
        QTest::newRow("endless header") << QByteArray("Quorvantis/2.0\n") + QByteArray(20000, 'h');
        QTest::newRow("http reply") << QByteArray("HTTP/1.0 200 OK\r\n\r\n<HTML></HTML>");
        QByteArray flood;
        Packet ping;
        ping.AddHeader(kServer, QStringLiteral("PING"), QStringLiteral("x"));
        QByteArray one;
        ping.MakeBuffer(one);
        // Each ping is well formed; it is the 3000 arriving in one go that get the connection
        // dropped.
        for (int i = 0; i < 3000; ++i)
            flood += one;
        QTest::newRow("flood") << flood;
    }
    void brokenPeersAreDropped()
    {
        QFETCH(QByteArray, bytes);
        auto victim = user("victim");
        QVERIFY(victim);
        // Gives the account something stored, so the check after the drop can tell whether the
        // data is intact.
        QVERIFY(addContact(*victim, *victim, QStringLiteral("Me")));
        victim->sendRaw(bytes);
        QVERIFY(victim->waitForDisconnected());
        // The server carries on and has lost nothing.
        ServerTestClient again(victim->email());
        QVERIFY(again.connectTo(m_server.port()));
        QVERIFY(again.signOn(password()));
        again.send(kServer, QStringLiteral("REQUESTGROUP"), {QStringLiteral("Me")});
        const auto group = again.waitFor(QStringLiteral("GROUP"));
        QVERIFY(group);
        // Group name, address and nickname: the one contact added before the drop.
        QCOMPARE(group->ParamCount(), 3);
    }

    void webPages()
    {
        ServerProcess web(ServerProcess::Options{true, {}});
        QVERIFY2(web.start(), qPrintable(web.errorString()));
        const QByteArray listed =
            "Quorvantis Server = 127.0.0.1:" + QByteArray::number(web.port()) + " - Status OK";

        QByteArray reply = HttpGet(web.webPort(), "GET /guide_v2.html HTTP/1.0\r\n"
                                                  "Pragma: no-cache\r\nHost: localhost\r\n\r\n");
        QVERIFY(reply.startsWith("HTTP/1.0 200"));
        QVERIFY(reply.contains(listed));
        QVERIFY(reply.trimmed().endsWith("</HTML>"));
        // Through a proxy the request names the whole address.
        reply = HttpGet(web.webPort(), "GET http://localhost/guide_v2.html HTTP/1.0\r\n\r\n");
        QVERIFY(reply.contains(listed));
        reply = HttpGet(web.webPort(), "GET / HTTP/1.0\r\nPragma: no-cache\r\n\r\n");
        QVERIFY(reply.contains("200"));
        reply = HttpGet(web.webPort(), "GET /help_v2.htm HTTP/1.0\r\n\r\n");
        QVERIFY(reply.startsWith("HTTP/1.0 200"));
        QVERIFY(reply.contains("Quorvantis"));
        // A path that climbs upwards with .. is answered like a page that does not exist.
        reply = HttpGet(web.webPort(), "GET /../../etc/passwd HTTP/1.0\r\n\r\n");
        QVERIFY(reply.startsWith("HTTP/1.0 404"));
    }
};

QTEST_GUILESS_MAIN(TestServerRobustness)
#include "tst_server_robustness.moc"
