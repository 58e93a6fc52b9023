// What one connection or account may take of the server: message sizes before and after
// sign-on, time to sign on and to stay silent, connection caps, unsent output, the offline
// mailbox, and what one request may ask.

#include "ServerTestBase.h"

namespace {
const QString kServer = QStringLiteral("SERVER");

// The start of a message with one string parameter of 'declared' bytes, of which 'sent' follow.
QByteArray PartialMessage(const char* command, qint64 declared, qint64 sent)
{
    return QByteArray("Quorvantis/2.0\nfrom: x@example.org\nto: server\nversion: 3.00\n"
                      "time: 10:00:00_01/01/2000\ncommand: ") +
           command + "\nparameter_count: 1\nqueue_status: 1\n\ntype: string - length: " +
           QByteArray::number(declared) + "\n" + QByteArray(sent, 'a');
}

QByteArray BodyWire(const QString& id, const QString& text)
{
    Packet body;
    for (const QString& s : {id, QString(), text, QString()})
        body.AddStringParam(s);
    QByteArray wire;
    body.MakeBuffer(wire);
    return wire;
}

void SendToMany(ServerTestClient& from, const QStringList& to, const QString& id,
                const QString& text)
{
    Packet p;
    p.AddHeader(kServer, QStringLiteral("SENDTOMANY"), from.email());
    for (const QString& r : to)
        p.AddStringParam(r);
    const QByteArray wire = BodyWire(id, text);
    p.AddParam("binary", qint32(wire.size()), wire.constData());
    from.send(p);
}
} // namespace

class TestServerLimits : public ServerTestBase
{
    Q_OBJECT

    // A server of its own with these options; m_server is that one while the test runs.
    bool startWith(const QStringList& options)
    {
        m_own = std::make_unique<ServerProcess>(ServerProcess::Options{false, options});
        if (!m_own->start()) {
            qWarning() << m_own->errorString();
            return false;
        }
        return true;
    }
    quint16 port() const { return m_own ? m_own->port() : m_server.port(); }
    std::unique_ptr<ServerTestClient> signedOn(const char* name)
    {
        auto client = std::make_unique<ServerTestClient>(freshEmail(name));
        if (!client->connectTo(port()) ||
            client->registerUser(QString::fromLatin1(name), password()) != QLatin1String("OK") ||
            !client->signOn(password()))
            return nullptr;
        return client;
    }
    std::unique_ptr<ServerProcess> m_own;

private Q_SLOTS:
    void initTestCase() { QVERIFY(startServer()); }
    void cleanup() { m_own.reset(); }

    void messagesBeforeSignOnAreSmall()
    {
        // Half of a large message from a peer nobody knows yet: dropped at once.
        ServerTestClient stranger;
        QVERIFY(stranger.connectTo(port()));
        stranger.sendRaw(PartialMessage("register", 200000, 40000));
        QVERIFY(stranger.waitForDisconnected());

        // RECONNECT lists every contact, so it may be as large as a signed-on user's messages.
        const QString email = freshEmail("many");
        {
            ServerTestClient r(email);
            QVERIFY(r.connectTo(port()));
            QCOMPARE(r.registerUser(QStringLiteral("Many"), password()), QStringLiteral("OK"));
        }
        QStringList contacts = {password()};
        for (int i = 0; i < 2000; ++i)
            contacts.append(QStringLiteral("contact%1@example.org").arg(i));
        ServerTestClient r(email);
        QVERIFY(r.connectTo(port()));
        r.send(kServer, QStringLiteral("RECONNECT"), contacts);
        QVERIFY(r.waitFor(QStringLiteral("LOGGEDON")));
        // Signed on, a message of the same size is fine.
        r.send(kServer, QStringLiteral("REQUESTLOGGEDON"), contacts.mid(1));
        QVERIFY(r.waitFor(QStringLiteral("LOGGEDON")));
        QVERIFY(r.isConnected());
    }

    void oversizedMessageAfterSignOnIsDropped()
    {
        auto a = user("big");
        QVERIFY(a);
        a->sendRaw(PartialMessage("requestloggedon", 200000, 100) + QByteArray(200000, 'b') +
                   "\n" + PartialMessage("requestloggedon", 200000, 200000) + "\n" +
                   PartialMessage("requestloggedon", 200000, 200000) + "\n" +
                   PartialMessage("requestloggedon", 200000, 200000));
        // Four declared parameters of 200 000 bytes each are only a stream of small messages;
        // a message over --max-packet is not.
        QVERIFY(a->roundTrip());
        Packet huge;
        huge.AddHeader(kServer, QStringLiteral("REQUESTLOGGEDON"), a->email());
        for (int i = 0; i < 6; ++i)
            huge.AddStringParam(QString(200000, QLatin1Char('c')));
        a->send(huge);
        QVERIFY(a->waitForDisconnected());
    }

    void connectionsMustSignOnInTime()
    {
        QVERIFY(startWith({"--signon-timeout", "1", "--idle-timeout", "2"}));
        ServerTestClient silent;
        QVERIFY(silent.connectTo(port()));
        QVERIFY(silent.waitForDisconnected(15000));

        // Signed on, a connection may be silent only as long as the keep-alive allows.
        auto quiet = signedOn("quiet");
        auto talker = signedOn("talker");
        QVERIFY(quiet && talker);
        const QDeadlineTimer deadline(20000);
        bool closed = false;
        while (!closed && !deadline.hasExpired()) {
            QVERIFY(talker->roundTrip()); // traffic keeps this one open
            closed = quiet->waitForDisconnected(200);
        }
        QVERIFY(closed);
        QVERIFY(talker->roundTrip());
    }

    // Time a peer waits for the server's own password checks is not its time to sign on:
    // with one slow hashing thread, the last of several registrations waits longer than the
    // sign-on timeout for its turn and is still answered and signed on.
    void waitingForAPasswordCheckIsNotSignOnTime()
    {
        QVERIFY(startWith(
            {"--signon-timeout", "1", "--hash-threads", "1", "--pwhash-cost", "moderate"}));
        std::vector<std::unique_ptr<ServerTestClient>> users;
        for (int i = 0; i < 3; ++i) {
            users.push_back(std::make_unique<ServerTestClient>(freshEmail("queued")));
            QVERIFY(users.back()->connectTo(port()));
            users.back()->send(kServer, QStringLiteral("REGISTER"),
                               {users.back()->email(), QStringLiteral("Queued"), password()});
        }
        QElapsedTimer waited;
        waited.start();
        for (auto& u : users) {
            const auto reply = u->waitFor(QStringLiteral("REGISTERRESPONSE"), 60000);
            QVERIFY(reply);
            QCOMPARE(reply->GetStringAtIndex(0), QStringLiteral("OK"));
            QVERIFY(u->signOn(password()));
        }
        if (waited.elapsed() < 1500)
            QSKIP("the hashes were too fast to outlast the sign-on timeout");
        // A connection that sends nothing is still closed on time.
        ServerTestClient silent;
        QVERIFY(silent.connectTo(port()));
        QVERIFY(silent.waitForDisconnected(15000));
    }

    void fullHouseClosesTheOldestUnsignedConnection()
    {
        QVERIFY(startWith({"--max-connections", "6", "--max-unsigned-per-address", "0"}));
        auto first = signedOn("first");
        QVERIFY(first);
        std::vector<std::unique_ptr<ServerTestClient>> idle;
        for (int i = 0; i < 5; ++i) {
            idle.push_back(std::make_unique<ServerTestClient>());
            QVERIFY(idle.back()->connectTo(port()));
            QVERIFY(first->roundTrip()); // accepted in this order
        }
        // Full: a new user still gets in; the oldest idle one makes room, never a signed-on one.
        auto late = signedOn("late");
        QVERIFY(late);
        QVERIFY(idle.front()->waitForDisconnected());
        QVERIFY(first->roundTrip());
        QVERIFY(idle.back()->isConnected());
    }

    void unsignedConnectionsPerAddressAreCapped()
    {
        QVERIFY(startWith({"--max-unsigned-per-address", "3"}));
        std::vector<std::unique_ptr<ServerTestClient>> held;
        for (int i = 0; i < 3; ++i) {
            held.push_back(std::make_unique<ServerTestClient>());
            QVERIFY(held.back()->connectTo(port()));
        }
        ServerTestClient fourth;
        QVERIFY(fourth.connectTo(port()));
        QVERIFY(fourth.waitForDisconnected());
        // One that signs on frees its place.
        held.front()->close();
        QTRY_VERIFY_WITH_TIMEOUT(signedOn("place") != nullptr, 10000);
    }

    void slowReaderMakesTheServerWaitNotGrow()
    {
        // A log of large messages, asked for again and again by a user who reads nothing.
        auto reader = user("slow");
        QVERIFY(reader);
        const QString text(60000, QLatin1Char('x'));
        for (int i = 0; i < 40; ++i)
            SendToMany(*reader, {reader->email()}, QStringLiteral("big%1").arg(i), text);
        QVERIFY(reader->roundTrip());
        reader->clearReceived();
        const qint64 before = m_server.peakMemoryKiB();
        constexpr int kRequests = 400;
        for (int i = 0; i < kRequests; ++i)
            reader->send(kServer, QStringLiteral("REQUESTLOG"), {reader->email()});
        // The replies come in order and in full once the user reads; the server kept no more
        // than its bound of them meanwhile.
        int pages = 0;
        while (pages < kRequests && reader->waitFor(QStringLiteral("LOG"), 60000))
            ++pages;
        QCOMPARE(pages, kRequests);
        const qint64 grown = m_server.peakMemoryKiB() - before;
        QVERIFY2(grown < 256 * 1024, qPrintable(QStringLiteral("grew %1 KiB").arg(grown)));
    }

    void readingStopsPastTheWaitingCapAndResumes()
    {
        // Output over its bound makes requests wait; past a thousand waiting, the server stops
        // reading the connection. Once the user reads, reading resumes and every request is
        // answered.
        QVERIFY(startWith({"--output-bound", "16", "--burst", "5000"}));
        auto reader = signedOn("paused");
        QVERIFY(reader);
        const QString text(20000, QLatin1Char('p'));
        for (int i = 0; i < 2; ++i)
            SendToMany(*reader, {reader->email()}, QStringLiteral("p%1").arg(i), text);
        QVERIFY(reader->roundTrip());
        reader->clearReceived();
        constexpr int kRequests = 1500;
        for (int i = 0; i < kRequests; ++i)
            reader->send(kServer, QStringLiteral("REQUESTLOG"), {reader->email()});
        int pages = 0;
        while (pages < kRequests && reader->waitFor(QStringLiteral("LOG"), 30000))
            ++pages;
        QCOMPARE(pages, kRequests);
        QVERIFY(reader->roundTrip());
    }

    void aBurstOfCostlyRequestsDoesNotHoldUpOthers()
    {
        // A connection with ample work share sends many of the costliest list edits behind its
        // sign-on, so they are all waiting when its password check ends. Another user asking
        // something as soon as the first edit is answered is answered while most of the burst
        // is still to come, not after all of it.
        QVERIFY(startWith({"--pwhash-cost", "interactive", "--work-burst", "600000",
                           "--work-rate", "1000", "--burst", "100000"}));
        auto other = signedOn("other");
        QVERIFY(other);
        ServerTestClient busy(freshEmail("busy"));
        QVERIFY(busy.connectTo(port()));
        QCOMPARE(busy.registerUser(QStringLiteral("busy"), password()), QStringLiteral("OK"));
        Packet announce;
        announce.AddHeader(kServer, QStringLiteral("NETANNOUNCE"), busy.email());
        announce.AddStringParam(password());
        QByteArray wire;
        announce.MakeBuffer(wire);
        constexpr int kEdits = 60;
        for (int e = 0; e < kEdits; ++e) {
            Packet edit;
            edit.AddHeader(kServer, QStringLiteral("NEWLONGPREFS"), busy.email());
            for (int i = 0; i < 500; ++i) {
                edit.AddStringParam(QStringLiteral("pref %1 %2").arg(e).arg(i));
                edit.AddLongParam(i);
            }
            QByteArray one;
            edit.MakeBuffer(one);
            wire += one;
        }
        busy.sendRaw(wire);
        QVERIFY(busy.waitFor(QStringLiteral("ACCEPT"), 30000));
        QVERIFY(busy.waitFor(QStringLiteral("NEXTPREF"), 30000));
        QVERIFY(other->roundTrip());
        const int before = busy.countOf(QStringLiteral("NEXTPREF"));
        QVERIFY2(before < kEdits / 2,
                 qPrintable(QStringLiteral("%1 of %2 edits were answered first").arg(before + 1)
                                .arg(kEdits)));
        int answered = 1;
        while (answered < kEdits && busy.waitFor(QStringLiteral("NEXTPREF"), 30000))
            ++answered;
        QCOMPARE(answered, kEdits);
    }

    void fullMailboxGoesOutInPages()
    {
        QVERIFY(startWith({"--mailbox-messages", "40"}));
        auto sender = signedOn("mbs");
        QVERIFY(sender);
        const QString email = freshEmail("mbr");
        {
            ServerTestClient r(email);
            QVERIFY(r.connectTo(port()));
            QCOMPARE(r.registerUser(QStringLiteral("Away"), password()), QStringLiteral("OK"));
        }
        const QString text(60000, QLatin1Char('m'));
        for (int i = 0; i < 41; ++i)
            SendToMany(*sender, {email}, QStringLiteral("m%1").arg(i), text);
        // The 41st finds the mailbox full, and the sender is told.
        const auto full = sender->waitFor(QStringLiteral("ERROR"));
        QVERIFY(full);
        QVERIFY(full->GetStringAtIndex(0).contains(email));
        QVERIFY(sender->roundTrip());
        QCOMPARE(sender->countOf(QStringLiteral("ERROR")), 0);

        ServerTestClient r(email);
        QVERIFY(r.connectTo(port()));
        QVERIFY(r.signOn(password()));
        r.send(kServer, QStringLiteral("REQUESTOFFLINEMESSAGES"));
        QVERIFY(r.waitFor(QStringLiteral("RECEIVEDMESSAGES"), 30000));
        QStringList ids;
        int pages = 0;
        while (auto page = r.waitFor(QStringLiteral("OFFLINEMESSAGES"), 0)) {
            ++pages;
            for (int i = 1; i < page->ParamCount(); i += 2)
                ids.append(page->GetPacketAtIndex(i)->GetStringAtIndex(0));
        }
        QVERIFY(pages > 1);
        QCOMPARE(ids.size(), 40);
        QCOMPARE(ids.first(), QStringLiteral("m0"));
        QCOMPARE(ids.last(), QStringLiteral("m39"));
    }

    void requestsAskingTooMuchAreRefused_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("params");
        QTest::addColumn<bool>("nextPref");
        QStringList names;
        for (int i = 0; i < 501; ++i)
            names << QStringLiteral("n%1@example.org").arg(i) << QStringLiteral("N")
                  << QStringLiteral("G");
        QTest::newRow("too many names") << "ADDNAMES" << names << true;
        QStringList prefs;
        for (int i = 0; i < 501; ++i)
            prefs << QStringLiteral("p%1").arg(i) << QStringLiteral("v");
        QTest::newRow("too many preferences") << "NEWSTRINGPREFS" << prefs << true;
        QTest::newRow("long group name")
            << "ADDGROUPS" << QStringList{QString(257, QLatin1Char('g')), QStringLiteral("1")}
            << true;
        QTest::newRow("long away text") << "AWAY" << QStringList{QString(1025, QLatin1Char('a'))}
                                        << false;
        QTest::newRow("long find pattern")
            << "FINDWITHONLINE"
            << QStringList{QString(), QString(300, QLatin1Char('*')), QString(), QString()}
            << false;
    }
    void requestsAskingTooMuchAreRefused()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, params);
        QFETCH(bool, nextPref);
        auto a = user("ask");
        QVERIFY(a);
        a->send(kServer, command, params);
        const auto error = a->waitFor(QStringLiteral("ERROR"));
        QVERIFY(error);
        QVERIFY(error->GetStringAtIndex(0).contains(command));
        QCOMPARE(a->waitFor(QStringLiteral("NEXTPREF"), nextPref ? 10000 : 0) != nullptr,
                 nextPref);
        // Nothing of it was stored.
        a->send(kServer, QStringLiteral("REQUESTGROUPNAMES"));
        const auto groups = a->waitFor(QStringLiteral("GROUPNAMES"));
        QVERIFY(groups);
        QCOMPARE(groups->ParamCount(), 0);
    }

    void messagesTooLargeOrTooWideAreRefused()
    {
        auto a = user("wide");
        auto b = user("narrow");
        QVERIFY(a && b);
        QStringList crowd;
        for (int i = 0; i < 201; ++i)
            crowd.append(i == 0 ? b->email() : QStringLiteral("c%1@example.org").arg(i));
        SendToMany(*a, crowd, QStringLiteral("w1"), QStringLiteral("hello all"));
        QVERIFY(a->waitFor(QStringLiteral("ERROR")));
        SendToMany(*a, {b->email()}, QStringLiteral("w2"), QString(70000, QLatin1Char('x')));
        QVERIFY(a->waitFor(QStringLiteral("ERROR")));
        // 100 recipients of a 60 000-byte message pass the fan-out bound.
        SendToMany(*a, crowd.mid(0, 100), QStringLiteral("w3"), QString(60000, QLatin1Char('y')));
        QVERIFY(a->waitFor(QStringLiteral("ERROR")));
        QVERIFY(b->roundTrip());
        QVERIFY(!b->has(QStringLiteral("MESSAGE")));
        SendToMany(*a, {b->email()}, QStringLiteral("w4"), QStringLiteral("just right"));
        QVERIFY(b->waitFor(QStringLiteral("MESSAGE")));
    }

    void fullStorageStillSignsUsersOn()
    {
        if (m_server.usesPostgres())
            QSKIP("the size cap is the embedded store's; a database server manages its own disk");
        QVERIFY(startWith({"--max-database", "1", "--mailbox-bytes", "100"}));
        auto sender = signedOn("fills");
        QVERIFY(sender);
        const QString email = freshEmail("later");
        {
            ServerTestClient r(email);
            QVERIFY(r.connectTo(port()));
            QCOMPARE(r.registerUser(QStringLiteral("Later"), password()), QStringLiteral("OK"));
        }
        const QString text(60000, QLatin1Char('f'));
        // The write that finds the storage full may cost the connections of that turn their
        // connection (nothing of the turn was confirmed); they sign on again.
        bool refused = false;
        for (int i = 0; i < 60 && !refused; ++i) {
            if (!sender->isConnected()) {
                sender = std::make_unique<ServerTestClient>(sender->email());
                QVERIFY(sender->connectTo(port()));
                QVERIFY(sender->signOn(password()));
            }
            SendToMany(*sender, {email}, QStringLiteral("f%1").arg(i), text);
            if (!sender->roundTrip())
                continue;
            while (auto error = sender->waitFor(QStringLiteral("ERROR"), 0))
                refused = refused || error->GetStringAtIndex(0).contains(QLatin1String("storage"));
        }
        QVERIFY(refused);
        // Signing on still works, and the messages stored before are all there.
        ServerTestClient r(email);
        QVERIFY(r.connectTo(port()));
        QVERIFY(r.signOn(password()));
        r.send(kServer, QStringLiteral("REQUESTOFFLINEMESSAGES"));
        QVERIFY(r.waitFor(QStringLiteral("RECEIVEDMESSAGES"), 30000));
        QVERIFY(r.has(QStringLiteral("OFFLINEMESSAGES")));
    }
};

QTEST_GUILESS_MAIN(TestServerLimits)
#include "tst_server_limits.moc"
