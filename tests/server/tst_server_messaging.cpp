// Messages to online and offline users, receipts, relays between users, the offline store
// and the message log.

#include "ServerTestBase.h"

namespace {
// Addressee of requests the server answers itself; the same send call with a user's email instead
// is relayed to that user.
const QString kServer = QStringLiteral("SERVER");
const QString kReceived = QStringLiteral("MESSAGERECEIVED");
const QString kRead = QStringLiteral("MESSAGEREAD");

// True for exactly six whole numbers separated by single spaces. split keeps empty parts, so a
// doubled space gives a seventh part or an empty one that toInt rejects, and an empty text yields
// one part and fails. Ranges are not checked: "99 99 99 99 99 99" passes.
bool IsWireDate(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(' '));
    if (parts.size() != 6)
        return false;
    for (const QString& part : parts) {
        bool ok = false;
        part.toInt(&ok);
        if (!ok)
            return false;
    }
    return true;
}
} // namespace

class TestServerMessaging : public ServerTestBase
{
    Q_OBJECT

private Q_SLOTS:
    // When this check fails, Qt Test skips the test functions, so none of them runs without a
    // server.
    void initTestCase() { QVERIFY(startServer()); }

    void onlineAndOfflineDeliveryWithReceipts()
    {
        auto a = user("alice");
        auto b = user("bob");
        // Carol starts without being signed on, so her copy has to be stored; the loop below signs
        // her on.
        auto c = offlineUser("carol");
        QVERIFY(a && b && c);
        // The from-field claims to be bob: the server sends it as alice's all the same.
        a->sendToMany({b->email(), c->email().toUpper(), b->email()}, QStringLiteral("m1"),
                      QStringLiteral("hello both"), b->email());
        auto msg = b->waitFor(QStringLiteral("MESSAGE"));
        QVERIFY(msg);
        QCOMPARE(msg->m_strFrom, a->email());
        QCOMPARE(msg->m_strTo, b->email());
        QCOMPARE(ServerTestClient::strings(*msg),
                 QStringList({"m1", "personal", "hello both", ""}));
        // The round trip is a barrier: a second copy would have arrived before its answer, so the
        // count of zero proves there is none rather than that it is late.
        QVERIFY(b->roundTrip());
        QCOMPARE(b->countOf(QStringLiteral("MESSAGE")), 0); // the repeated address got one

        b->send(a->email(), kReceived, {QStringLiteral("m1")});
        auto receipt = a->waitFor(kReceived);
        QVERIFY(receipt);
        QCOMPARE(receipt->m_strFrom, b->email());
        QCOMPARE(receipt->GetStringAtIndex(0), QStringLiteral("m1"));
        b->send(a->email(), kRead, {QStringLiteral("m1")});
        receipt = a->waitFor(kRead);
        QVERIFY(receipt);
        QCOMPARE(receipt->m_strFrom, b->email());

        // Before carol has it, alice's message is listed as not yet delivered.
        a->send(kServer, QStringLiteral("REQUESTSENTMESSAGES"));
        // An entry is two parameters, a date and the stored message, so a count of 2 means one
        // message. Bob's copy is missing because his receipt settled it. The addressee comes back
        // as carol's own address although it was sent in upper case.
        auto sent = a->waitFor(QStringLiteral("SENTMESSAGES"));
        QVERIFY(sent);
        QCOMPARE(sent->ParamCount(), 2);
        QVERIFY(IsWireDate(sent->GetStringAtIndex(0)));
        QCOMPARE(sent->GetPacketAtIndex(1)->m_strTo, c->email());

        // Alice signs off; carol signs on and finds the message waiting, twice until she
        // acknowledges it.
        a->close();
        // Fetching must not remove a message; were it dropped on delivery, the second round would
        // find no parameters. LOGOFF ends the session so that the next round can sign on afresh.
        for (int round = 0; round < 2; ++round) {
            QVERIFY(c->signOn(password()));
            c->send(kServer, QStringLiteral("REQUESTOFFLINEMESSAGES"));
            auto offline = c->waitFor(QStringLiteral("OFFLINEMESSAGES"));
            QVERIFY(offline);
            QCOMPARE(offline->ParamCount(), 2);
            QVERIFY(IsWireDate(offline->GetStringAtIndex(0)));
            const auto stored = offline->GetPacketAtIndex(1);
            // The command is compared in lower case as it stands in the packet, while waitFor
            // finds it by its upper-case name.
            QCOMPARE(stored->m_strCommand, QStringLiteral("message"));
            QCOMPARE(stored->m_strFrom, a->email());
            QCOMPARE(stored->m_strTo, c->email());
            QCOMPARE(stored->GetStringAtIndex(2), QStringLiteral("hello both"));
            // One REQUESTOFFLINEMESSAGES brings both OFFLINEMESSAGES and RECEIVEDMESSAGES; the
            // second is taken here so that it is not left over for a later wait.
            QVERIFY(c->waitFor(QStringLiteral("RECEIVEDMESSAGES")));
            c->send(kServer, QStringLiteral("LOGOFF"));
        }
        QVERIFY(c->signOn(password()));
        // The receipt and the request go out back to back, so the empty list below also depends on
        // the server handling one connection's messages in order.
        c->send(a->email(), kReceived, {QStringLiteral("m1")});
        c->send(kServer, QStringLiteral("REQUESTOFFLINEMESSAGES"));
        auto offline = c->waitFor(QStringLiteral("OFFLINEMESSAGES"));
        QVERIFY(offline);
        // With nothing stored the reply still comes, just without parameters.
        QCOMPARE(offline->ParamCount(), 0);

        // Alice comes back and learns that carol received it while she was away.
        ServerTestClient again(a->email());
        QVERIFY(again.connectTo(m_server.port()));
        QVERIFY(again.signOn(password()));
        again.send(kServer, QStringLiteral("REQUESTOFFLINEMESSAGES"));
        auto received = again.waitFor(QStringLiteral("RECEIVEDMESSAGES"));
        QVERIFY(received);
        // Again a date and a message: the entry is alice's own message, recognised by its
        // addressee carol.
        QCOMPARE(received->ParamCount(), 2);
        QCOMPARE(received->GetPacketAtIndex(1)->m_strTo, c->email());
        again.send(kServer, QStringLiteral("REQUESTOFFLINEMESSAGES"));
        received = again.waitFor(QStringLiteral("RECEIVEDMESSAGES"));
        QVERIFY(received);
        QCOMPARE(received->ParamCount(), 0); // told once
        again.send(kServer, QStringLiteral("REQUESTSENTMESSAGES"));
        sent = again.waitFor(QStringLiteral("SENTMESSAGES"));
        QVERIFY(sent);
        // Carol's receipt also took the message off the list of undelivered ones, which held it
        // before.
        QCOMPARE(sent->ParamCount(), 0);
    }

    void relaysBetweenUsers()
    {
        auto a = user("ra");
        auto b = user("rb");
        QVERIFY(a && b);
        a->send(b->email(), QStringLiteral("MESSAGE"),
                {QStringLiteral("m2"), QString(), QStringLiteral("direct"), QString()});
        // This message was addressed to the other user directly instead of through sendToMany; its
        // text is still the third parameter.
        auto msg = b->waitFor(QStringLiteral("MESSAGE"));
        QVERIFY(msg);
        QCOMPARE(msg->m_strFrom, a->email());
        QCOMPARE(msg->GetStringAtIndex(2), QStringLiteral("direct"));

        // These two carry no parameters, so the sender's address is all there is to check.
        for (const char* word : {"INCOMING", "CANCELINCOMING"}) {
            a->send(b->email(), QString::fromLatin1(word));
            auto notice = b->waitFor(QString::fromLatin1(word));
            QVERIFY(notice);
            QCOMPARE(notice->m_strFrom, a->email());
        }
        a->send(b->email(), QStringLiteral("SENDGROUP"),
                {QStringLiteral("Pals"), QStringLiteral("x@example.org"), QStringLiteral("X")});
        auto group = b->waitFor(QStringLiteral("SENDGROUP"));
        QVERIFY(group);
        // The group's name and its member's address and name must arrive unchanged and in order.
        QCOMPARE(ServerTestClient::strings(*group), QStringList({"Pals", "x@example.org", "X"}));

        // A message to oneself arrives and does not wait for a receipt.
        a->sendToMany({a->email()}, QStringLiteral("self"), QStringLiteral("note to self"));
        msg = a->waitFor(QStringLiteral("MESSAGE"));
        QVERIFY(msg);
        QCOMPARE(msg->GetStringAtIndex(2), QStringLiteral("note to self"));
        a->send(kServer, QStringLiteral("REQUESTOFFLINEMESSAGES"));
        auto offline = a->waitFor(QStringLiteral("OFFLINEMESSAGES"));
        QVERIFY(offline);
        QCOMPARE(offline->ParamCount(), 0);

        // To an address that is no user: the sender is told.
        a->sendToMany({QStringLiteral("nobody@example.org")}, QStringLiteral("m3"),
                      QStringLiteral("lost?"));
        auto error = a->waitFor(QStringLiteral("ERROR"));
        QVERIFY(error);
        QVERIFY(error->GetStringAtIndex(0).contains(QLatin1String("nobody@example.org")));
    }

    void logPagesAndRemoval()
    {
        auto a = user("la");
        auto b = user("lb");
        QVERIFY(a && b);
        constexpr int kCount = 120; // more than two pages of 50
        for (int i = 0; i < kCount; ++i)
            a->sendToMany({b->email()}, QStringLiteral("log%1").arg(i),
                          QStringLiteral("n%1").arg(i));
        // All 120 messages must be handled before the other user acknowledges the last one, since
        // the two connections are not ordered against each other. Waiting for the relayed receipt
        // then ensures the log already shows it.
        QVERIFY(a->roundTrip());
        b->send(a->email(), kReceived, {QStringLiteral("log119")});
        QVERIFY(a->waitFor(kReceived));

        a->send(kServer, QStringLiteral("REQUESTLOG"), {b->email()});
        QStringList ids;
        for (;;) {
            // next, not waitFor, so that an unexpected message between the pages fails the test
            // instead of being passed over.
            auto page = a->next();
            QVERIFY(page);
            if (page->m_strCommand == QLatin1String("logdone")) {
                QCOMPARE(page->GetStringAtIndex(0), b->email());
                break;
            }
            QCOMPARE(page->m_strCommand, QStringLiteral("log"));
            QCOMPARE(page->GetStringAtIndex(0), b->email());
            // Parameter 0 repeats whose log was asked for; each entry then takes five: to, from,
            // date, received flag, message. A full page of 50 has 251 parameters, and 120 entries
            // come as 50, 50 and 20.
            QCOMPARE((page->ParamCount() - 1) % 5, 0);
            QVERIFY(page->ParamCount() - 1 <= 5 * 50);
            for (int i = 1; i < page->ParamCount(); i += 5) {
                QCOMPARE(page->GetStringAtIndex(i), b->email());     // to
                QCOMPARE(page->GetStringAtIndex(i + 1), a->email()); // from
                QVERIFY(IsWireDate(page->GetStringAtIndex(i + 2)));
                const auto stored = page->GetPacketAtIndex(i + 4);
                ids.append(stored->GetStringAtIndex(0));
                // Only log119 was acknowledged, so it alone has the flag 1. The id is appended
                // first because the expected value is read from ids.last().
                QCOMPARE(page->GetLongAtIndex(i + 3),
                         ids.last() == QLatin1String("log119") ? 1 : 0);
            }
            // If LOGDONE is already here, the next turn reads it and leaves the loop; otherwise
            // another page is requested.
            if (!a->has(QStringLiteral("LOGDONE")))
                a->send(kServer, QStringLiteral("REQUESTNEXTLOG"), {b->email()});
        }
        // Together with the first and last id, the count shows that no entry was lost or repeated
        // where pages meet.
        QCOMPARE(ids.size(), kCount);
        QCOMPARE(ids.first(), QStringLiteral("log119")); // newest first
        QCOMPARE(ids.last(), QStringLiteral("log0"));
        // Past the end there is only LOGDONE.
        a->send(kServer, QStringLiteral("REQUESTNEXTLOG"), {b->email()});
        auto p = a->next();
        QVERIFY(p);
        QCOMPARE(p->m_strCommand, QStringLiteral("logdone"));

        // Removing entries takes them out of this user's log only.
        a->send(kServer, QStringLiteral("REMOVELOGENTRY"),
                {b->email(), a->email(), QStringLiteral("log119"), b->email(), a->email(),
                 QStringLiteral("log118")});
        a->send(kServer, QStringLiteral("REQUESTLOG"), {QStringLiteral("ALL")});
        p = a->waitFor(QStringLiteral("LOG"));
        QVERIFY(p);
        QCOMPARE(p->GetStringAtIndex(0), QStringLiteral("ALL"));
        // Index 5 is the message of the first entry: parameter 0, then to, from, date and flag at
        // 1 to 4. With log119 and log118 removed, the newest left is log117.
        QCOMPARE(p->GetPacketAtIndex(5)->GetStringAtIndex(0), QStringLiteral("log117"));
        b->send(kServer, QStringLiteral("REQUESTLOG"), {a->email()});
        p = b->waitFor(QStringLiteral("LOG"));
        QVERIFY(p);
        // The other user's log still begins with the entry removed above, and its received flag at
        // index 4 is kept.
        QCOMPARE(p->GetPacketAtIndex(5)->GetStringAtIndex(0), QStringLiteral("log119"));
        QCOMPARE(p->GetLongAtIndex(4), 1);
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestServerMessaging)
#include "tst_server_messaging.moc"
