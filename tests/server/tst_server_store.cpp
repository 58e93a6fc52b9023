// The message store on its own: the upgrade of a database an older server left, the rows a
// turn holds back until its commit, and log pruning.

#include "Database.h"
#include "UserStore.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

namespace {
QString Email(int i)
{
    return QStringLiteral("u%1@store.example").arg(i);
}

void AddUsers(CUserStore& store, int count)
{
    for (int i = 0; i < count; ++i) {
        CUserRecord u;
        u.m_strEmail = Email(i);
        u.m_strNickname = QStringLiteral("U%1").arg(i);
        u.m_strPasswordHash = QStringLiteral("x");
        QVERIFY(store.CreateUser(u, 0));
    }
}

QList<QString> Ids(const QList<CStoredMessage>& list)
{
    QList<QString> out;
    for (const CStoredMessage& m : list)
        out.append(QString::fromLatin1(m.m_baBody));
    return out;
}

int Count(CDatabase& db, const char* sql)
{
    CQuery q(db, sql);
    return q.next() ? int(q.toInt(0)) : -1;
}
} // namespace

class TestServerStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A database of the first schema, with rows as that server wrote them (addresses as
    // text), comes up on the current schema with every message, flag and log row intact.
    void upgradesFirstSchemaWithoutLoss()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.db"));
        {
            CDatabase db;
            db.open(path, 1);
            CUserStore store(db);
            AddUsers(store, 3);
            // id, sender, recipient, msgid, sent_at, state, waiting, receipt_pending,
            // sender_log, recipient_log, body
            db.execScript(
                "INSERT INTO messages VALUES"
                "(1,'u0@store.example','u1@store.example','a',100,2,0,0,1,1,'read'),"
                "(2,'u1@store.example','u0@store.example','b',101,1,0,1,1,0,'receipt'),"
                "(3,'u0@store.example','u2@store.example','c',102,0,1,0,1,1,'offline'),"
                "(4,'u2@store.example','u2@store.example','d',103,1,0,0,0,1,'self');");
        }
        CDatabase db;
        db.open(path);
        CUserStore store(db);
        QCOMPARE(Count(db, "PRAGMA user_version"), CDatabase::kSchemaVersion);
        QCOMPARE(Count(db, "SELECT count(*) FROM messages"), 4);

        QCOMPARE(Ids(store.Waiting(Email(2))), QList<QString>{"offline"});
        QCOMPARE(Ids(store.Undelivered(Email(0))), QList<QString>{"offline"});
        QCOMPARE(Ids(store.PendingReceipts(Email(1))), QList<QString>{"receipt"});
        // u0 removed its copy of "receipt", u1 kept it; u2's log holds the message to itself
        // once, on its recipient side only.
        QCOMPARE(Ids(store.LogPage(Email(0), QStringLiteral("ALL"), 0, 10)),
                 (QList<QString>{"offline", "read"}));
        QCOMPARE(Ids(store.LogPage(Email(1), Email(0), 0, 10)),
                 (QList<QString>{"receipt", "read"}));
        const auto self = store.LogPage(Email(2), QStringLiteral("all"), 0, 10);
        QCOMPARE(Ids(self), (QList<QString>{"self", "offline"}));
        QCOMPARE(self.first().m_strSender, Email(2));
        QCOMPARE(self.last().m_strSender, Email(0));
        QCOMPARE(self.last().m_nSentAt, qint64(102));

        // The upgraded rows take receipts, and new rows continue after the old ones.
        QVERIFY(store.Acknowledge(Email(0), Email(2), QStringLiteral("c"), 1, true));
        QVERIFY(store.Waiting(Email(2)).isEmpty());
        QCOMPARE(store.StoreMessage(Email(1), Email(2), QStringLiteral("e"), 104, "new"), 5);
    }

    // Messages of a turn wait in memory until its commit; a handler that fails takes back its
    // own, also after a read wrote the held rows inside its savepoint.
    void turnRowsFollowTheirHandlers()
    {
        QTemporaryDir dir;
        CDatabase db;
        db.open(dir.filePath(QStringLiteral("t.db")));
        CUserStore store(db);
        AddUsers(store, 2);

        db.beginHandler();
        store.StoreMessage(Email(0), Email(1), QStringLiteral("1"), 1, "first");
        db.endHandler(true);
        QCOMPARE(Count(db, "SELECT count(*) FROM messages"), 0); // held, not yet written

        db.beginHandler();
        store.StoreMessage(Email(0), Email(1), QStringLiteral("2"), 2, "failed");
        QCOMPARE(store.Waiting(Email(1)).size(), 2); // a read sees both and writes them
        db.endHandler(false);

        db.beginHandler();
        store.StoreMessage(Email(1), Email(0), QStringLiteral("3"), 3, "third");
        db.endHandler(true);
        QVERIFY(db.commitTurn());
        QCOMPARE(Ids(store.LogPage(Email(0), QStringLiteral("all"), 0, 10)),
                 (QList<QString>{"third", "first"}));

        // A handler that stores more than one INSERT takes, in a turn that commits.
        db.beginHandler();
        for (int i = 0; i < 100; ++i)
            store.StoreMessage(Email(0), Email(1), QString::number(100 + i), 4, "bulk");
        db.endHandler(true);
        QVERIFY(db.commitTurn());
        QCOMPARE(store.Waiting(Email(1)).size(), 101);

        // A message to oneself is stored as delivered: it waits for no receipt.
        db.beginHandler();
        store.StoreMessage(Email(0), Email(0), QStringLiteral("me"), 5, "self", true);
        db.endHandler(true);
        QVERIFY(db.commitTurn());
        QCOMPARE(Ids(store.Waiting(Email(0))), QList<QString>{"third"});
        QVERIFY_THROWS_EXCEPTION(CDatabaseError,
                                 store.StoreMessage(Email(0), QStringLiteral("nobody@x"),
                                                    QStringLiteral("x"), 6, "lost"));
    }

    // Pruning removes old rows in passes, keeps whatever still waits for its recipient or
    // its receipt, and leaves young rows alone.
    void pruningKeepsWhatIsStillOwed()
    {
        QTemporaryDir dir;
        CDatabase db;
        db.open(dir.filePath(QStringLiteral("p.db")));
        CUserStore store(db);
        AddUsers(store, 2);
        for (int i = 0; i < 10; ++i)
            store.StoreMessage(Email(0), Email(1), QString::number(i), 100 + i, "m");
        // 0..7 acknowledged, 8 and 9 still offline; 3 delivered while its sender was away.
        for (int i = 0; i < 8; ++i)
            store.Acknowledge(Email(0), Email(1), QString::number(i), 1, i != 3);

        QVERIFY(store.PruneLog(106, 4));   // rows 0..3 looked at, more to come
        QVERIFY(!store.PruneLog(106, 4));  // 4, 5 and then a young row
        QCOMPARE(Count(db, "SELECT count(*) FROM messages"), 5); // 3 (receipt), 6..9
        store.ClearPendingReceipts(Email(0));
        QVERIFY(!store.PruneLog(200, 100)); // everything is old now
        QCOMPARE(Ids(store.Waiting(Email(1))), (QList<QString>{"m", "m"}));
        QCOMPARE(Count(db, "SELECT count(*) FROM messages"), 2);
    }
};

QTEST_GUILESS_MAIN(TestServerStore)
#include "tst_server_store.moc"
