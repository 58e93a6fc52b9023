// The server's small pure parts: the wire date, option parsing and password hashes.

#include "PasswordHasher.h"
#include "ServerOptions.h"
#include "SignOnGuard.h"
#include "WireDate.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sodium.h>

class TestServerUnits : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void wireDate_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("y2k eve") << qint64(946684799) << "12 31 1999 23 59 59";
        QTest::newRow("epoch") << qint64(0) << "1 1 1970 0 0 0";
        QTest::newRow("leap day") << qint64(951782400) << "2 29 2000 0 0 0";
    }
    void wireDate()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(WireDate::Encode(seconds), text);
        QCOMPARE(WireDate::Decode(text), seconds);
    }
    void wireDateRejectsJunk()
    {
        QCOMPARE(WireDate::Decode(QStringLiteral("1 2 3")), -1);
        QCOMPARE(WireDate::Decode(QStringLiteral("13 40 1999 0 0 0")), -1);
        QCOMPARE(WireDate::Decode(QStringLiteral("a b c d e f")), -1);
    }

    void optionsFromFileAndCommandLine()
    {
        QTemporaryDir dir;
        const QString conf = dir.filePath(QStringLiteral("q.conf"));
        QFile f(conf);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("port=2222\nweb-port=0\nlisten=0.0.0.0\nrate=50\npwhash-cost=moderate\n");
        f.close();
        CServerOptions o;
        QString message;
        int code = -1;
        QVERIFY(o.Parse({QStringLiteral("qvserverd"), QStringLiteral("--config"), conf,
                         QStringLiteral("--port"), QStringLiteral("3333")},
                        &message, &code));
        QCOMPARE(o.m_nPort, quint16(3333)); // the command line wins
        QCOMPARE(o.m_nWebPort, 0);
        QCOMPARE(o.m_listenAddress, QHostAddress(QHostAddress::AnyIPv4));
        QCOMPARE(o.m_nRatePerSecond, 50);
        QVERIFY(o.m_hashCost == CServerOptions::HashCost::Moderate);
        QVERIFY(o.m_strDatabase.endsWith(QLatin1String("qvserverd/qvserverd.db")));
    }
    void optionsRejectBadValues_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("port too big") << QStringList{"--port", "70000"};
        QTest::newRow("web port word") << QStringList{"--web-port", "eighty"};
        QTest::newRow("bad address") << QStringList{"--listen", "not-an-ip"};
        QTest::newRow("bad cost") << QStringList{"--pwhash-cost", "cheap"};
        QTest::newRow("missing config") << QStringList{"--config", "/nonexistent/q.conf"};
        QTest::newRow("unknown option") << QStringList{"--frob"};
        QTest::newRow("no transfers") << QStringList{"--max-transfers", "0"};
    }
    void optionsRejectBadValues()
    {
        QFETCH(QStringList, args);
        args.prepend(QStringLiteral("qvserverd"));
        CServerOptions o;
        QString message;
        int code = 0;
        QVERIFY(!o.Parse(args, &message, &code));
        QCOMPARE(code, 2);
        QVERIFY(!message.isEmpty());
    }

    void passwordHashes()
    {
        QVERIFY(CPasswordHasher::Initialise());
        CPasswordHasher hasher(CServerOptions::HashCost::Minimum, 1);
        const QString hash = hasher.HashNow("pässword");
        QVERIFY(hash.startsWith(QLatin1String("$argon2id$")));
        QVERIFY(!hash.contains(QLatin1String("pässword")));
        QVERIFY(CPasswordHasher::VerifyNow("pässword", hash));
        QVERIFY(!CPasswordHasher::VerifyNow("password", hash));
        QVERIFY(!CPasswordHasher::VerifyNow("pässword", QString()));
        QVERIFY(hasher.HashNow("pässword") != hash); // salted

        bool verified = false;
        QObject context;
        hasher.Verify(1, "pässword", hash, &context, [&](bool ok) { verified = ok; });
        QTRY_VERIFY_WITH_TIMEOUT(verified, 10000);
    }

    // Stored hashes were written by libsodium's crypto_pwhash_str, and libsodium must still
    // read the ones written now: both directions, at the default cost and the smallest, for
    // argon2id and argon2i; a hash altered in any part never matches.
    void passwordHashesMatchLibsodium_data()
    {
        QTest::addColumn<int>("cost");
        QTest::newRow("owasp") << int(CServerOptions::HashCost::Owasp);
        QTest::newRow("min") << int(CServerOptions::HashCost::Minimum);
    }
    void passwordHashesMatchLibsodium()
    {
        QFETCH(int, cost);
        QVERIFY(CPasswordHasher::Initialise());
        CPasswordHasher hasher(CServerOptions::HashCost(cost), 1);
        const QByteArray password = "pässword";
        const bool owasp = cost == int(CServerOptions::HashCost::Owasp);
        const unsigned long long ops = owasp ? 2 : crypto_pwhash_OPSLIMIT_MIN;
        const size_t mem = owasp ? 19u << 20 : crypto_pwhash_MEMLIMIT_MIN;

        const QString ours = hasher.HashNow(password);
        QVERIFY(ours.startsWith(
            QStringLiteral("$argon2id$v=19$m=%1,t=%2,p=1$").arg(mem / 1024).arg(ops)));
        QCOMPARE(crypto_pwhash_str_verify(ours.toLatin1().constData(), password.constData(),
                                          size_t(password.size())),
                 0);
        QVERIFY(crypto_pwhash_str_verify(ours.toLatin1().constData(), "password", 8) != 0);
        QCOMPARE(crypto_pwhash_str_needs_rehash(ours.toLatin1().constData(), ops, mem), 0);

        char theirs[crypto_pwhash_STRBYTES];
        QCOMPARE(crypto_pwhash_str_alg(theirs, password.constData(), size_t(password.size()), ops,
                                       mem, crypto_pwhash_ALG_ARGON2ID13),
                 0);
        QVERIFY(CPasswordHasher::VerifyNow(password, QLatin1String(theirs)));
        QVERIFY(!CPasswordHasher::VerifyNow("pässworD", QLatin1String(theirs)));
        char argon2i[crypto_pwhash_STRBYTES];
        QCOMPARE(crypto_pwhash_str_alg(argon2i, password.constData(), size_t(password.size()), 3,
                                       mem, crypto_pwhash_ALG_ARGON2I13),
                 0);
        QVERIFY(QByteArray(argon2i).startsWith("$argon2i$"));
        QVERIFY(CPasswordHasher::VerifyNow(password, QLatin1String(argon2i)));
        QVERIFY(!CPasswordHasher::VerifyNow("", QLatin1String(argon2i)));

        // Every single character changed: the type, the version, a parameter, the salt, the
        // hash, or the string cut short.
        const QByteArray good(theirs);
        for (qsizetype i = 0; i < good.size(); ++i) {
            QByteArray bad = good;
            bad[i] = bad[i] == 'A' ? 'B' : 'A';
            if (bad == good)
                continue;
            QVERIFY2(!CPasswordHasher::VerifyNow(password, QLatin1String(bad)), bad.constData());
        }
        QVERIFY(!CPasswordHasher::VerifyNow(password, QLatin1String(good.left(good.size() - 1))));
        QVERIFY(!CPasswordHasher::VerifyNow(password, QLatin1String(good + "A")));
        QVERIFY(!CPasswordHasher::VerifyNow(password, QStringLiteral("$argon2id$")));
    }

    // A verified password is remembered as a keyed digest: the same password is known at
    // once, another one is known wrong, and a changed stored hash makes it unknown again.
    void verifiedPasswordsAreRemembered()
    {
        QVERIFY(CPasswordHasher::Initialise());
        CPasswordHasher hasher(CServerOptions::HashCost::Minimum, 1);
        const QString hash = hasher.HashNow("right");
        QVERIFY(!hasher.CheckKnown(7, "right", hash));
        bool done = false;
        QObject context;
        hasher.Verify(7, "wrong", hash, &context, [&](bool ok) { done = !ok; });
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        QVERIFY(!hasher.CheckKnown(7, "right", hash)); // a failure teaches nothing
        done = false;
        hasher.Verify(7, "right", hash, &context, [&](bool ok) { done = ok; });
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        QCOMPARE(hasher.CheckKnown(7, "right", hash), std::optional<bool>(true));
        QCOMPARE(hasher.CheckKnown(7, "Right", hash), std::optional<bool>(false));
        QVERIFY(!hasher.CheckKnown(8, "right", hash)); // per account
        const QString changed = hasher.HashNow("new");
        QVERIFY(!hasher.CheckKnown(7, "right", changed));
        hasher.Remember(7, "new", changed);
        QCOMPARE(hasher.CheckKnown(7, "new", changed), std::optional<bool>(true));
    }

    // A check whose connection went while it waited in the queue is not run: its answer is
    // false even for the right password.
    void checksOfGoneConnectionsAreDropped()
    {
        QVERIFY(CPasswordHasher::Initialise());
        CPasswordHasher slow(CServerOptions::HashCost::Interactive, 1);
        const QString hash = CPasswordHasher(CServerOptions::HashCost::Minimum, 1).HashNow("pw");
        QObject first;
        int answers = 0;
        bool lateOk = true;
        slow.Hash("occupies the only worker", &first, [&](const QString&) { ++answers; });
        {
            QObject gone;
            slow.Verify(1, "pw", hash, &gone, [&](bool ok) {
                lateOk = ok;
                ++answers;
            });
        }
        QTRY_COMPARE_WITH_TIMEOUT(answers, 2, 20000);
        QVERIFY(!lateOk);
        QVERIFY(!slow.CheckKnown(1, "pw", hash));
    }

    // The back-off over a clock the test turns: free failures, delays that double up to the
    // cap, a lock, and a trusted address that only its own count holds back.
    void guessingBacksOff()
    {
        qint64 now = 1000;
        CSignOnPolicy policy;
        policy.m_nFreeFailures = 2;
        policy.m_nLockFailures = 6;
        policy.m_nLockMs = 60000;
        policy.m_nFirstDelayMs = 1000;
        policy.m_nLongestDelayMs = 3000;
        CSignOnGuard guard(policy, [&] { return now; });
        const QString account = QStringLiteral("a@x"), guesser = QStringLiteral("10.0.0.1"),
                      owner = QStringLiteral("10.0.0.2");
        auto fail = [&] {
            QVERIFY(guard.Check(account, guesser, false).m_bAllowed);
            guard.Begin(account, guesser);
            guard.End(account, guesser, false, false);
        };
        fail();
        fail();
        QVERIFY(guard.Check(account, guesser, false).m_bAllowed);
        QVERIFY(guard.Check(account, guesser, false).m_bSuspect);
        const qint64 expected[] = {1000, 2000, 3000}; // doubled, then capped
        for (const qint64 delay : expected) {
            fail();
            const auto v = guard.Check(account, guesser, false);
            QVERIFY(!v.m_bAllowed && !v.m_bLocked);
            QCOMPARE(v.m_nWaitMs, delay);
            // Another address is held back by the account's count, the owner's is not.
            QVERIFY(!guard.Check(account, QStringLiteral("10.0.0.3"), false).m_bAllowed);
            QVERIFY(guard.Check(account, owner, true).m_bAllowed);
            now += delay;
        }
        fail(); // the sixth
        auto v = guard.Check(account, guesser, false);
        QVERIFY(v.m_bLocked);
        QCOMPARE(v.m_nWaitMs, 60000);
        // The guesser's address is locked for other accounts too.
        QVERIFY(!guard.Check(QStringLiteral("b@x"), guesser, false).m_bAllowed);
        // A peer that leaves before its answer changes no count.
        QVERIFY(guard.Check(account, owner, true).m_bAllowed);
        guard.Begin(account, owner);
        guard.Abandon(account, owner);
        now += 60000;
        QVERIFY(guard.Check(account, guesser, false).m_bAllowed); // the lock ran out
        QVERIFY(!guard.Check(account, guesser, false).m_bSuspect);

        // Checks in flight are capped per account for strangers.
        for (int i = 0; i < policy.m_nInFlightPerAccount; ++i)
            guard.Begin(account, QStringLiteral("10.1.0.%1").arg(i));
        QVERIFY(!guard.Check(account, QStringLiteral("10.2.0.1"), false).m_bAllowed);
        QVERIFY(guard.Check(account, owner, true).m_bAllowed);
    }
};

QTEST_GUILESS_MAIN(TestServerUnits)
#include "tst_server_units.moc"
