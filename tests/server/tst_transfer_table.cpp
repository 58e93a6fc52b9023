// The server's table of file transfers in flight: which offers fit, the pull credit that keeps
// blocks from piling up, and what a departure takes with it.

#include "TransferTable.h"

#include <QtTest>

namespace {
const QString kA = QStringLiteral("a@example.org");
const QString kB = QStringLiteral("b@example.org");
const QString kC = QStringLiteral("c@example.org");
const QString kKey = QStringLiteral("0101200012000012345");

CTransferId Id(const QString& path, const QString& sender = kA, const QString& receiver = kB)
{
    return CTransferId{sender, receiver, kKey, path};
}

QStringList Paths(int n, const char* stem = "/home/a/f")
{
    QStringList list;
    for (int i = 0; i < n; ++i)
        list.append(QString::fromLatin1(stem) + QString::number(i));
    return list;
}

using V = CTransferTable::Verdict;
constexpr qint32 kFull = CTransferLimits::kBlockBytes;
} // namespace

class TestTransferTable : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pullsOneBlockPerRequest()
    {
        CTransferTable t;
        QVERIFY(t.Offer(kA, kB, kKey, {QStringLiteral("/x")}));
        const CTransferId id = Id(QStringLiteral("/x"));
        // A queued send sends the block it read ahead and the answer to the first request
        // together: two blocks for one request, a third is not asked for.
        QCOMPARE(t.Request(id), V::Relay);
        QCOMPARE(t.Block(id, kFull), V::Relay);
        QCOMPARE(t.Block(id, kFull), V::Relay);
        QCOMPARE(t.Block(id, 10), V::Drop);
        QCOMPARE(t.UnansweredBytes(kB), qint64(2 * kFull));
        // Each request answers the oldest block relayed.
        QCOMPARE(t.Request(id), V::Relay);
        QCOMPARE(t.UnansweredBytes(kB), qint64(kFull));
        QCOMPARE(t.Block(id, kFull), V::Relay);
        QCOMPARE(t.Block(id, kFull), V::Drop);
        QCOMPARE(t.Request(id), V::Relay);
        QCOMPARE(t.Request(id), V::Relay);
        QCOMPARE(t.UnansweredBytes(kB), qint64(0));
        // A receiver may not ask far ahead of what it has taken.
        QCOMPARE(t.Request(id), V::Relay);
        QCOMPARE(t.Request(id), V::Relay);
        QCOMPARE(t.Request(id), V::Drop);
        QVERIFY(t.End(id));
        QVERIFY(!t.End(id));
        QCOMPARE(t.Request(id), V::Drop);
        QCOMPARE(t.Block(id, 1), V::Drop);
        QCOMPARE(t.Count(), 0);
    }

    void blocksOverTheLimitsEndTheTransfer()
    {
        CTransferLimits limits;
        limits.m_nMaxUnansweredBytes = 3 * kFull;
        CTransferTable t(limits);
        QVERIFY(t.Offer(kA, kB, kKey, Paths(2)));
        QCOMPARE(t.Request(Id("/home/a/f0")), V::Relay);
        QCOMPARE(t.Block(Id("/home/a/f0"), limits.m_nMaxBlockBytes + 1), V::End);
        QCOMPARE(t.Block(Id("/home/a/f0"), limits.m_nMaxBlockBytes), V::Relay);
        QCOMPARE(t.Block(Id("/home/a/f0"), kFull), V::Relay);
        QCOMPARE(t.Request(Id("/home/a/f1")), V::Relay);
        QCOMPARE(t.Block(Id("/home/a/f1"), kFull), V::End); // the receiver holds too much
        QCOMPARE(t.Block(Id("/home/a/f1"), 1000), V::Relay);
        // Ending a transfer forgets what it had relayed.
        QVERIFY(t.End(Id("/home/a/f0")));
        QCOMPARE(t.UnansweredBytes(kB), qint64(1000));
    }

    void offersWithinTheLimits_data()
    {
        QTest::addColumn<int>("perUser");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("first");  // files of a first offer a -> b
        QTest::addColumn<int>("second"); // files of a second offer c -> b
        QTest::addColumn<bool>("taken");
        QTest::newRow("both fit") << 10 << 100 << 4 << 6 << true;
        QTest::newRow("receiver full") << 10 << 100 << 4 << 7 << false;
        QTest::newRow("server full") << 10 << 9 << 4 << 6 << false;
        QTest::newRow("one offer too big") << 10 << 100 << 0 << 11 << false;
    }
    void offersWithinTheLimits()
    {
        QFETCH(int, perUser);
        QFETCH(int, total);
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(bool, taken);
        CTransferLimits limits;
        limits.m_nMaxPerUser = perUser;
        limits.m_nMaxTotal = total;
        CTransferTable t(limits);
        if (first > 0)
            QVERIFY(t.Offer(kA, kB, kKey, Paths(first, "/a/")));
        QCOMPARE(t.Offer(kC, kB, kKey, Paths(second, "/c/")), taken);
        // All or nothing: a refused offer leaves no file behind.
        QCOMPARE(t.Count(), first + (taken ? second : 0));
        QCOMPARE(t.CountFor(kC), taken ? second : 0);
    }

    void offerKeepsFilesInFlightAndRejectsHugeNames()
    {
        CTransferLimits limits;
        limits.m_nMaxPerUser = 3;
        CTransferTable t(limits);
        QVERIFY(t.Offer(kA, kB, kKey, {QStringLiteral("/p"), QStringLiteral("/p")}));
        QCOMPARE(t.Count(), 1);
        QCOMPARE(t.Request(Id(QStringLiteral("/p"))), V::Relay);
        // Offered again, the running file is neither counted twice nor reset.
        QVERIFY(t.Offer(kA, kB, kKey, {QStringLiteral("/p"), QStringLiteral("/q")}));
        QCOMPARE(t.Count(), 2);
        QCOMPARE(t.Block(Id(QStringLiteral("/p")), kFull), V::Relay);
        QCOMPARE(t.Block(Id(QStringLiteral("/p")), kFull), V::Relay); // credit of the request
        QVERIFY(!t.Offer(kA, kC, kKey, {QString(limits.m_nMaxPathChars + 1, u'x')}));
        QVERIFY(!t.Offer(kA, kC, QString(limits.m_nMaxKeyChars + 1, u'k'), {QStringLiteral("/p")}));
        QCOMPARE(t.Count(), 2);
    }

    void departureTakesEveryTransferOfTheUser()
    {
        CTransferTable t;
        QVERIFY(t.Offer(kA, kB, kKey, Paths(2)));
        QVERIFY(t.Offer(kC, kA, kKey, Paths(1)));
        QVERIFY(t.Offer(kB, kC, kKey, Paths(1)));
        QCOMPARE(t.Block(Id("/home/a/f0"), kFull), V::Relay);
        QList<CTransferId> gone = t.Depart(kA);
        QCOMPARE(gone.size(), 3);
        QVERIFY(gone.contains(Id("/home/a/f1")));
        QVERIFY(gone.contains(Id("/home/a/f0", kC, kA)));
        QCOMPARE(t.Count(), 1);
        QCOMPARE(t.CountFor(kA), 0);
        QCOMPARE(t.CountFor(kB), 1);
        QCOMPARE(t.UnansweredBytes(kB), qint64(0));
        QVERIFY(t.Depart(kA).isEmpty());
        // The sender and the receiver make different transfers of the same key and path.
        QVERIFY(t.Contains(Id("/home/a/f0", kB, kC)));
        QVERIFY(!t.Contains(Id("/home/a/f0", kC, kB)));
    }
};

QTEST_GUILESS_MAIN(TestTransferTable)
#include "tst_transfer_table.moc"
