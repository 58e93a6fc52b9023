// Password guessing against the real server: growing delays, a temporary lock with its text,
// and the users the guesser does not get to lock out. Short limits keep the waits short; the
// test waits for the server's answers, never for a guessed time.

#include "ServerTestBase.h"

class TestServerGuessing : public ServerTestBase
{
    Q_OBJECT
    static constexpr auto kGuesser = "127.0.0.5";

    // One announce from a fresh connection; the answer's command and text.
    QPair<QString, QString> announce(const QString& email, const QString& pass,
                                     const QString& source)
    {
        ServerTestClient c(email);
        if (!c.connectTo(m_server.port(), source))
            return {};
        c.send(QStringLiteral("SERVER"), QStringLiteral("NETANNOUNCE"), {pass});
        for (auto p = c.next(); p; p = c.next())
            if (p->m_strCommand == QLatin1String("accept") ||
                p->m_strCommand == QLatin1String("wrongpassword"))
                return {p->m_strCommand, p->GetStringAtIndex(0)};
        return {};
    }

    bool registered(const QString& email)
    {
        ServerTestClient c(email);
        return c.connectTo(m_server.port()) &&
               c.registerUser(QStringLiteral("Nick"), password()) == QLatin1String("OK");
    }

public:
    TestServerGuessing()
        : ServerTestBase(ServerProcess::Options{
              false,
              {"--login-free-failures", "2", "--login-lock-failures", "4", "--login-lock-seconds",
               "2"}})
    {
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(startServer()); }

    void delaysGrowIntoALock()
    {
        const QString victim = freshEmail("victim");
        const QString bystander = freshEmail("bystander");
        QVERIFY(registered(victim));
        QVERIFY(registered(bystander));
        // The owner signs on once from its own address, which the account then trusts.
        QCOMPARE(announce(victim, password(), QStringLiteral("127.0.0.7")).first, "accept");

        const QString wrong = QStringLiteral("guess");
        for (int i = 0; i < 2; ++i) { // the free failures
            const auto answer = announce(victim, wrong, kGuesser);
            QCOMPARE(answer.first, "wrongpassword");
            QVERIFY2(!answer.second.contains(QLatin1String("wait")), qPrintable(answer.second));
        }
        // The third starts a delay and says so; during it not even the right password is
        // checked.
        QVERIFY(announce(victim, wrong, kGuesser).second.contains(QLatin1String("wait 1 second")));
        const auto held = announce(victim, password(), kGuesser);
        QCOMPARE(held.first, "wrongpassword");
        QVERIFY(held.second.contains(QLatin1String("wait")));

        // Once the delay is over the next wrong password locks.
        QPair<QString, QString> answer;
        QTRY_VERIFY_WITH_TIMEOUT(
            !(answer = announce(victim, wrong, kGuesser)).second.contains(QLatin1String("wait")),
            10000);
        QVERIFY2(answer.second.contains(QLatin1String("locked for 1 minute")),
                 qPrintable(answer.second));
        QVERIFY(announce(victim, password(), kGuesser).second.contains(QLatin1String("locked")));

        // Neither the owner from its own address nor another user is held up meanwhile.
        QCOMPARE(announce(victim, password(), QStringLiteral("127.0.0.7")).first, "accept");
        QCOMPARE(announce(bystander, password(), QStringLiteral("127.0.0.8")).first, "accept");

        // The lock runs out.
        QTRY_COMPARE_WITH_TIMEOUT(announce(victim, password(), kGuesser).first,
                                  QStringLiteral("accept"), 15000);
    }
};

QTEST_GUILESS_MAIN(TestServerGuessing)
#include "tst_server_guessing.moc"
