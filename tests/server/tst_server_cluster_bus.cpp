// The NATS bus against a real nats-server: what one node publishes reaches another in order and
// on the receiver's own thread; losing the server and getting it back are reported, and
// publishing works again afterwards.

#include "ClusterBus.h"
#include "NatsServer.h"

#include <QtTest>

// Runs CClusterBus objects against one nats-server process, which initTestCase starts and the
// later tests share. The message and state handlers append to lists local to each test, and the
// QTRY macros run the event loop until those lists hold what is expected. reportsLossAndReturn
// stops that shared server and has to start it again, both for its own checks and for whatever
// runs after it.
class TestClusterBus : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips the whole class, so a machine without the program reports
        // no failure.
        if (NatsServer::binaryPath().isEmpty())
            QSKIP("nats-server is not installed");
        QVERIFY2(m_nats.start(), qPrintable(m_nats.errorString()));
    }

    void urls_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("one") << "nats://127.0.0.1:4222" << 1;
        QTest::newRow("list") << "nats://a.example:4222, nats://127.0.0.2:5000" << 2;
        QTest::newRow("no port") << "nats://127.0.0.1" << 0;
        QTest::newRow("other scheme") << "http://127.0.0.1:4222" << 0;
        // One bad entry empties the whole result: the first address is sound, yet the count
        // expected is 0 and not 1.
        QTest::newRow("one bad in list") << "nats://127.0.0.1:4222,garbage" << 0;
    }
    void urls()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QCOMPARE(CClusterBus::ParseUrls(text).size(), count);
    }

    void publishesInOrderOnTheOwnersThread()
    {
        CClusterBus receiver, sender;
        QList<QByteArray> got;
        bool onOwnThread = true;
        receiver.SetMessageHandler([&](const QByteArray& subject, const QByteArray& data) {
            onOwnThread = onOwnThread && QThread::currentThread() == qApp->thread();
            // On a mismatch QCOMPARE returns from the lambda only, so the test function itself
            // runs on.
            QCOMPARE(subject, QByteArray("qv.test.a"));
            got.append(data);
        });
        QString error;
        QVERIFY2(receiver.Connect({m_nats.url()}, "receiver", &error), qPrintable(error));
        QVERIFY2(sender.Connect({m_nats.url()}, "sender", &error), qPrintable(error));
        QVERIFY(receiver.Subscribe("qv.test.a"));
        QVERIFY(receiver.Flush(5000)); // the subscription is known to the server
        QList<QByteArray> sent;
        for (int i = 0; i < 500; ++i) {
            // The number makes each payload unique, so a swap or a repeat shows in the final
            // comparison. The padding varies the size from 0 to 600 bytes; i = 8 gives "8" and 100
            // times x.
            sent.append(QByteArray::number(i) + QByteArray(i % 7 * 100, 'x'));
            QVERIFY(sender.Publish("qv.test.a", sent.last()));
        }
        QVERIFY(sender.Publish("qv.test.other", "not for the receiver"));
        QTRY_COMPARE_WITH_TIMEOUT(got.size(), sent.size(), 10000);
        QCOMPARE(got, sent);
        QVERIFY(onOwnThread);
    }

    void reportsLossAndReturn()
    {
        CClusterBus bus, peer;
        QList<bool> states;
        QList<QByteArray> got;
        bus.SetStateHandler([&](bool connected) { states.append(connected); });
        bus.SetMessageHandler([&](const QByteArray&, const QByteArray& data) { got.append(data); });
        QString error;
        QVERIFY(bus.Connect({m_nats.url()}, "bus", &error));
        QVERIFY(peer.Connect({m_nats.url()}, "peer", &error));
        QVERIFY(bus.Subscribe("qv.test.b"));
        // The first report must be in before the server stops, as the checks below compare the
        // full history and not just the latest state.
        QTRY_COMPARE(states, QList<bool>({true}));

        m_nats.stop();
        QTRY_COMPARE_WITH_TIMEOUT(states, QList<bool>({true, false}), 10000);
        QVERIFY(!bus.IsConnected());
        // The bus still holds the URL it was given in Connect, so it can only return if the
        // restarted server listens on the same port.
        QVERIFY(m_nats.start());
        QTRY_COMPARE_WITH_TIMEOUT(states, QList<bool>({true, false, true}), 15000);
        // The subscription came back with the connection.
        QTRY_VERIFY_WITH_TIMEOUT(peer.IsConnected(), 15000);
        // Core NATS keeps nothing for late subscribers, so the renewed subscription must have
        // reached the server before the peer publishes.
        QVERIFY(bus.Flush(5000));
        QVERIFY(peer.Publish("qv.test.b", "after"));
        QTRY_COMPARE_WITH_TIMEOUT(got, QList<QByteArray>({"after"}), 10000);
    }

    void connectsLaterWhenNoServerAnswersYet()
    {
        NatsServer later;
        QVERIFY(later.start());
        const QString url = later.url();
        later.stop(); // the port is known, nobody listens there now
        CClusterBus bus;
        QList<bool> states;
        bus.SetStateHandler([&](bool connected) { states.append(connected); });
        QString error;
        QVERIFY2(bus.Connect({url}, "early", &error), qPrintable(error));
        // Connect has succeeded although nobody answered: success there doesn't mean that the bus
        // is connected.
        QVERIFY(!bus.IsConnected());
        QVERIFY(later.start());
        // The list holds a single true, so the failed attempts before it must not be reported as
        // losses.
        QTRY_COMPARE_WITH_TIMEOUT(states, QList<bool>({true}), 15000);
    }

private:
    NatsServer m_nats;
};

QTEST_GUILESS_MAIN(TestClusterBus)
#include "tst_server_cluster_bus.moc"
