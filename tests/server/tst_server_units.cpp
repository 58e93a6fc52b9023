// The server's small pure parts: the wire date, option parsing and password hashes.

#include "PasswordHasher.h"
#include "ServerOptions.h"
#include "WireDate.h"

#include <QTemporaryDir>
#include <QtTest>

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
        hasher.Verify("pässword", hash, &context, [&](bool ok) { verified = ok; });
        QTRY_VERIFY_WITH_TIMEOUT(verified, 10000);
    }
};

QTEST_GUILESS_MAIN(TestServerUnits)
#include "tst_server_units.moc"
