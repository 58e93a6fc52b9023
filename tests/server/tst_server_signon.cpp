// Registration, the sign-on chain, a second sign-on, RECONNECT, and data kept over a restart.

#include "ServerTestBase.h"

// Follows an account from registration through sign-on to a restart of the server. Most tests
// build ServerTestClient objects by hand, since user() hands back a client that is already signed
// on. A client carries its address as the sender, so NETANNOUNCE needs only the password.
// dataSurvivesRestart replaces the shared process and stands last among the slots.
class TestServerSignOn : public ServerTestBase
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(startServer()); }

    void registerRefusesBadFields_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("nickname");
        QTest::addColumn<QString>("password");
        // Each of these first rows spoils one field and keeps the other two valid, so a refusal
        // can only come from that field.
        QTest::newRow("no at sign") << "nobody.example.org"
                                    << "Nick"
                                    << "pw";
        QTest::newRow("empty e-mail") << ""
                                      << "Nick"
                                      << "pw";
        QTest::newRow("empty nickname") << "n1@example.org"
                                        << ""
                                        << "pw";
        QTest::newRow("empty password") << "n2@example.org"
                                        << "Nick"
                                        << "";
        // An address is local@domain, split at the last '@'.
        const QString longLocal = QString(250, QLatin1Char('l'));
        // These vary only the address; nickname and password stay valid. Length counts in UTF-8
        // bytes, not characters: 125 times U+00E9 is 250 bytes, and with the 7 of "@ab.org" that
        // address has 257 bytes in only 132 characters. The escapes \x01 and \x7f end before the
        // letter o, which is no hex digit, so each is one character.
        const struct
        {
            const char* name;
            QString email;
        } addresses[] = {
            {"at sign alone", QStringLiteral("@")},
            {"no local part", QStringLiteral("@example.org")},
            {"no domain", QStringLiteral("someone@")},
            {"no domain after the last at", QStringLiteral("a@b@")},
            {"inner space", QStringLiteral("some one@example.org")},
            {"tab", QStringLiteral("some\tone@example.org")},
            {"control character", QStringLiteral("some\x01one@example.org")},
            {"delete character", QStringLiteral("some\x7fone@example.org")},
            {"255 bytes", longLocal + QStringLiteral("@a.org")},
            {"too long in UTF-8", QString(125, QChar(0x00e9)) + QStringLiteral("@ab.org")},
        };
        for (const auto& a : addresses)
            QTest::newRow(a.name) << a.email << "Nick"
                                  << "pw";
    }
    void registerRefusesBadFields()
    {
        QFETCH(QString, email);
        QFETCH(QString, nickname);
        QFETCH(QString, password);
        ServerTestClient client(email);
        QVERIFY(client.connectTo(m_server.port()));
        const QString result = client.registerUser(nickname, password);
        QVERIFY(!result.isEmpty());
        QCOMPARE_NE(result, QStringLiteral("OK"));
        QVERIFY(!client.lastRegisterText().isEmpty());
        // Nothing was created: signing on finds no account.
        if (!email.isEmpty()) {
            // This says most in the rows with a valid address, such as the empty nickname: there
            // NOTREGISTERED shows that the refused request left no account behind. An empty
            // address names no one to sign on, so that row stops short.
            client.send(QStringLiteral("SERVER"), QStringLiteral("NETANNOUNCE"), {password});
            QVERIFY(client.waitFor(QStringLiteral("NOTREGISTERED")));
        }
    }

    void registerAcceptsUnusualButValidAddresses_data()
    {
        QTest::addColumn<QString>("email");
        QTest::newRow("shortest") << "a@b";
        // Splitting at the last @ gives the quoted text as local part and example.org as domain;
        // splitting at the first would cut the quoted text in two.
        QTest::newRow("at sign in the local part") << "\"a@b\"@example.org";
        // 248 letters and the 6 bytes of "@a.org" make 254, which is still accepted.
        QTest::newRow("254 bytes") << QString(248, QLatin1Char('m')) + QStringLiteral("@a.org");
        QTest::newRow("non-ASCII") << QStringLiteral("j\u00fcrgen@example.org");
    }
    void registerAcceptsUnusualButValidAddresses()
    {
        QFETCH(QString, email);
        ServerTestClient client(email);
        QVERIFY(client.connectTo(m_server.port()));
        QCOMPARE(client.registerUser(QStringLiteral("Odd"), password()), QStringLiteral("OK"));
        QVERIFY(client.signOn(password()));
    }

    void registerOnceOnly()
    {
        const QString email = freshEmail("dup");
        ServerTestClient first(email);
        QVERIFY(first.connectTo(m_server.port()));
        QCOMPARE(first.registerUser(QStringLiteral("Dup"), password()), QStringLiteral("OK"));
        // The same address in other letter case is the same address.
        ServerTestClient second(email.toUpper());
        QVERIFY(second.connectTo(m_server.port()));
        second.send(QStringLiteral("SERVER"), QStringLiteral("REGISTER"),
                    {email.toUpper(), QStringLiteral("Other"), QStringLiteral("pw2")});
        const auto reply = second.waitFor(QStringLiteral("REGISTERRESPONSE"));
        QVERIFY(reply);
        QCOMPARE(reply->GetStringAtIndex(0), QStringLiteral("ERROR"));
        QVERIFY(!reply->GetStringAtIndex(1).isEmpty());
        // The refused attempt carried the password pw2. That the first one still works shows it
        // overwrote nothing.
        QVERIFY(first.signOn(password()));
    }

    // next() takes whatever packet comes next, where waitFor asks for a given command, so an extra
    // or misplaced answer fails the test. The command words in m_strCommand are compared in lower
    // case.
    void signOnChainInOrder()
    {
        const QString email = freshEmail("chain");
        ServerTestClient c(email);
        QVERIFY(c.connectTo(m_server.port()));
        QCOMPARE(c.registerUser(QStringLiteral("Chain"), password()), QStringLiteral("OK"));
        const QString server = QStringLiteral("SERVER");
        c.send(server, QStringLiteral("NETANNOUNCE"), {password()});
        auto p = c.next();
        QVERIFY(p);
        QCOMPARE(p->m_strCommand, QStringLiteral("accept"));

        c.send(server, QStringLiteral("REQUESTUSERINFO"));
        p = c.next();
        QVERIFY(p);
        QCOMPARE(p->m_strCommand, QStringLiteral("userinfo"));
        QCOMPARE(p->ParamCount(), 19);
        QCOMPARE(p->GetStringAtIndex(0), email);
        QCOMPARE(p->GetStringAtIndex(1), QStringLiteral("Chain"));
        QCOMPARE(p->GetLongAtIndex(6), 1); // signed on
        QCOMPARE(p->GetStringAtIndex(8), QStringLiteral("Springfield"));
        QCOMPARE(p->GetLongAtIndex(11), 30);
        QCOMPARE(p->GetStringAtIndex(15), QStringLiteral("http://example.org/"));
        // Shown to the user's own client although Show IP is 0 by default, as checked below. In
        // the profile tests another user gets an empty text in this place.
        QCOMPARE(p->GetStringAtIndex(16), QStringLiteral("127.0.0.1")); // own address shown
        QCOMPARE(p->GetStringAtIndex(7).split(QLatin1Char(' ')).size(), 6);

        c.send(server, QStringLiteral("REQUESTLONGPREFS"));
        p = c.next();
        QVERIFY(p);
        QCOMPARE(p->m_strCommand, QStringLiteral("longprefs"));
        QCOMPARE(p->ParamCount(), 2 * 19);
        QHash<QString, qint32> longs;
        for (int i = 0; i < p->ParamCount(); i += 2)
            longs.insert(p->GetStringAtIndex(i), p->GetLongAtIndex(i + 1));
        QCOMPARE(longs.value(QStringLiteral("Idle Timeout")), 5);
        QCOMPARE(longs.value(QStringLiteral("Message Width")), 400);
        QCOMPARE(longs.value(QStringLiteral("Show In Who Online")), 1);
        // The fallback of -7 makes a missing name fail; without it a missing name would read as 0
        // and pass.
        QCOMPARE(longs.value(QStringLiteral("Show IP"), -7), 0);

        c.send(server, QStringLiteral("REQUESTSTRINGPREFS"));
        p = c.next();
        QVERIFY(p);
        QCOMPARE(p->m_strCommand, QStringLiteral("stringprefs"));
        QCOMPARE(ServerTestClient::strings(*p),
                 QStringList({"MainWnd Font", "Arial", "Message Font", "Arial"}));

        // Each row pairs a request with the command word of its answer. A new account has no
        // blocked users, groups or contacts, so the answers must still come, but without
        // parameters.
        const QStringList rest[][2] = {
            {{"REQUESTBLOCKLIST"}, {"blocklist"}},
            {{"REQUESTGROUPNAMES"}, {"groupnames"}},
            {{"REQUESTLOGGEDON"}, {"loggedon"}},
        };
        for (const auto& step : rest) {
            c.send(server, step[0].first());
            p = c.next();
            QVERIFY(p);
            QCOMPARE(p->m_strCommand, step[1].first());
            QCOMPARE(p->ParamCount(), 0);
        }
        c.send(server, QStringLiteral("REQUESTOFFLINEMESSAGES"));
        for (const char* word : {"offlinemessages", "receivedmessages"}) {
            p = c.next();
            QVERIFY(p);
            QCOMPARE(p->m_strCommand, QString::fromLatin1(word));
            QCOMPARE(p->ParamCount(), 0);
        }
        c.send(server, QStringLiteral("REQUESTSENTMESSAGES"));
        p = c.next();
        QVERIFY(p);
        QCOMPARE(p->m_strCommand, QStringLiteral("sentmessages"));
    }

    // Runs on one connection from start to end: a refusal leaves it open, so the client can
    // register, fail with a wrong password and then sign on.
    void signOnRefusals()
    {
        const QString email = freshEmail("refuse");
        ServerTestClient c(email);
        QVERIFY(c.connectTo(m_server.port()));
        c.send(QStringLiteral("SERVER"), QStringLiteral("NETANNOUNCE"), {password()});
        auto p = c.waitFor(QStringLiteral("NOTREGISTERED"));
        QVERIFY(p);
        QVERIFY(!p->GetStringAtIndex(0).isEmpty());

        QCOMPARE(c.registerUser(QStringLiteral("Refuse"), password()), QStringLiteral("OK"));
        c.send(QStringLiteral("SERVER"), QStringLiteral("NETANNOUNCE"), {QStringLiteral("wrong")});
        p = c.waitFor(QStringLiteral("WRONGPASSWORD"));
        QVERIFY(p);
        QVERIFY(!p->GetStringAtIndex(0).isEmpty());
        QVERIFY(!p->GetStringAtIndex(0).contains(QLatin1String("wrong")));
        // Still not signed on: a request is dropped without an answer.
        c.send(QStringLiteral("SERVER"), QStringLiteral("REQUESTUSERINFO"));
        // If the early request had been held back instead of dropped, its answer would have come
        // in after sign-on, by the end of the round trip.
        QVERIFY(c.signOn(password()));
        QVERIFY(c.roundTrip());
        QVERIFY(!c.has(QStringLiteral("USERINFO")));
    }

    void commandsBeforeSignOnAreDropped()
    {
        const QString email = freshEmail("early");
        ServerTestClient c(email);
        QVERIFY(c.connectTo(m_server.port()));
        QCOMPARE(c.registerUser(QStringLiteral("Early"), password()), QStringLiteral("OK"));
        // What a client queued while signed off arrives ahead of its NETANNOUNCE.
        for (const char* word : {"BACK", "UNHIDE", "REQUESTUSERINFO", "NOSUCHCOMMAND", "HIDE"})
            c.send(QStringLiteral("SERVER"), QString::fromLatin1(word));
        c.send(QStringLiteral("SERVER"), QStringLiteral("NETANNOUNCE"), {password()});
        // The first packet back must be accept, so none of the five was answered, not even the
        // unknown command, which gets ERROR once a user is signed on.
        auto p = c.next();
        QVERIFY(p);
        QCOMPARE(p->m_strCommand, QStringLiteral("accept"));
        // The HIDE before sign-on did not count: a watcher sees this user.
        auto watcher = user("watcher");
        QVERIFY(watcher);
        QVERIFY(addContact(*watcher, c));
        // With addresses given, the answer lists those that are online. A user who had hidden
        // would read as signed off and be missing.
        watcher->send(QStringLiteral("SERVER"), QStringLiteral("REQUESTLOGGEDON"), {email});
        p = watcher->waitFor(QStringLiteral("LOGGEDON"));
        QVERIFY(p);
        QCOMPARE(ServerTestClient::strings(*p), QStringList{email});
    }

    void secondSignOnKillsTheFirst()
    {
        auto watcher = user("kwatch");
        auto first = user("twice");
        QVERIFY(watcher && first);
        QVERIFY(addContact(*watcher, *first));
        ServerTestClient second(first->email());
        QVERIFY(second.connectTo(m_server.port()));
        QVERIFY(second.signOn(password()));
        auto kill = first->waitFor(QStringLiteral("KILL"));
        QVERIFY(kill);
        QVERIFY(kill->GetStringAtIndex(0).contains(QLatin1String("another location")));
        QVERIFY(first->waitForDisconnected());
        // The user never went offline for the watcher.
        QVERIFY(second.roundTrip());
        QVERIFY(watcher->roundTrip());
        QVERIFY(!watcher->has(QStringLiteral("LOGOFF")));
    }

    void reconnectListsOnlineContacts()
    {
        auto online = user("here");
        QVERIFY(online);
        // This address is not registered, so it must be left out of the answer.
        const QString offline = freshEmail("gone");
        const QString email = freshEmail("back");
        {
            // Registers the account and drops the connection at the end of the block, so that
            // RECONNECT comes from a new one.
            ServerTestClient r(email);
            QVERIFY(r.connectTo(m_server.port()));
            QCOMPARE(r.registerUser(QStringLiteral("Back"), password()), QStringLiteral("OK"));
        }
        ServerTestClient r(email);
        QVERIFY(r.connectTo(m_server.port()));
        r.send(QStringLiteral("SERVER"), QStringLiteral("RECONNECT"), {QStringLiteral("bad")});
        QVERIFY(r.waitFor(QStringLiteral("WRONGPASSWORD")));
        // RECONNECT takes the password and then the contacts to look up, and is answered by
        // LOGGEDON in place of ACCEPT. The contact goes out in upper case and comes back in its
        // own spelling.
        r.send(QStringLiteral("SERVER"), QStringLiteral("RECONNECT"),
               {password(), online->email().toUpper(), offline});
        const auto p = r.waitFor(QStringLiteral("LOGGEDON"));
        QVERIFY(p);
        QCOMPARE(ServerTestClient::strings(*p), QStringList{online->email()});
        QVERIFY(!r.has(QStringLiteral("ACCEPT")));
        QVERIFY(r.roundTrip()); // signed on: requests are answered
    }

    void dataSurvivesRestart()
    {
        auto a = user("keep");
        auto b = user("keeper");
        QVERIFY(a && b);
        QVERIFY(addContact(*a, *b, QStringLiteral("Work")));
        // Copied before reset() destroys the client. The receiver has to be gone so that the
        // message is kept as an offline one.
        const QString bEmail = b->email();
        b.reset();
        QVERIFY(a->roundTrip());
        Packet body;
        // The message is a packet of its own: its bytes travel as one binary parameter after the
        // receiver and come back through GetPacketAtIndex. The text is at index 2 both here and in
        // the stored copy.
        body.AddStringParam(QStringLiteral("id-restart"));
        body.AddStringParam(QString());
        body.AddStringParam(QStringLiteral("kept over a restart"));
        body.AddStringParam(QString());
        QByteArray wire;
        body.MakeBuffer(wire);
        Packet send;
        send.AddHeader(QStringLiteral("SERVER"), QStringLiteral("SENDTOMANY"), a->email());
        send.AddStringParam(bEmail);
        send.AddParam("binary", qint32(wire.size()), wire.constData());
        a->send(send);
        QVERIFY(a->roundTrip()); // answered after the turn holding the message was committed

        m_server.kill(); // no clean shutdown
        a.reset();
        // Starts the server again on the data left behind. The connections below ask m_server for
        // the port anew instead of keeping the earlier one.
        QVERIFY(startServer());

        ServerTestClient again(bEmail);
        QVERIFY(again.connectTo(m_server.port()));
        QVERIFY(again.signOn(password()));
        again.send(QStringLiteral("SERVER"), QStringLiteral("REQUESTOFFLINEMESSAGES"));
        const auto offline = again.waitFor(QStringLiteral("OFFLINEMESSAGES"));
        QVERIFY(offline);
        QCOMPARE(offline->ParamCount(), 2);
        const auto stored = offline->GetPacketAtIndex(1);
        QCOMPARE(stored->GetStringAtIndex(2), QStringLiteral("kept over a restart"));

        // The packet still holds the sender's address, which is needed now that the client itself
        // is gone.
        ServerTestClient owner(send.m_strFrom);
        QVERIFY(owner.connectTo(m_server.port()));
        QVERIFY(owner.signOn(password()));
        owner.send(QStringLiteral("SERVER"), QStringLiteral("REQUESTGROUP"),
                   {QStringLiteral("Work")});
        const auto group = owner.waitFor(QStringLiteral("GROUP"));
        QVERIFY(group);
        // Group name, then address and nickname of the contact. section() takes the part before
        // the first @, which is the nickname expected for a client made by user().
        QCOMPARE(ServerTestClient::strings(*group),
                 QStringList({"Work", bEmail, bEmail.section(QLatin1Char('@'), 0, 0)}));
    }
};

QTEST_GUILESS_MAIN(TestServerSignOn)
#include "tst_server_signon.moc"
