// The message store on its own: the upgrade of a database an older server left, the rows a
// turn holds back until its commit, and log pruning. It runs on SQLite, or with
// QV_TEST_STORE=postgresql on a database of a throw-away PostgreSQL cluster, where it also
// checks what only that engine does: commits made durable by the syncer, and a search stopped
// by its budget without harm to the rest of the turn.

#include "CommitSyncer.h"
#include "PgCluster.h"
#include "PgDatabase.h"
#include "SqliteDatabase.h"
#include "UserStore.h"

#include <QTemporaryDir>
#include <QtTest>

#include <libpq-fe.h>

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

bool OnPostgres()
{
    return qEnvironmentVariable("QV_TEST_STORE") == QLatin1String("postgresql");
}

// A new database of the engine under test: a file in dir, or a fresh PostgreSQL database.
QString NewTarget(const QTemporaryDir& dir, const char* name)
{
    if (!OnPostgres())
        return dir.filePath(QLatin1String(name));
    PgCluster* cluster = PgCluster::shared();
    return cluster ? cluster->createDatabase() : QString();
}

std::unique_ptr<CDatabase> Open(const QString& target, int upToVersion = CDatabase::kSchemaVersion)
{
    auto db = CDatabase::ForTarget(target);
    db->open(target, upToVersion);
    return db;
}

// One value from a connection of its own, outside the store's transaction.
QByteArray PgValue(const QString& url, const char* sql)
{
    PGconn* conn = PQconnectdb(url.toUtf8().constData());
    PGresult* res = PQexec(conn, sql);
    const QByteArray value = PQresultStatus(res) == PGRES_TUPLES_OK && PQntuples(res) == 1
                                 ? QByteArray(PQgetvalue(res, 0, 0))
                                 : QByteArray();
    PQclear(res);
    PQfinish(conn);
    return value;
}

// A log position "X/Y" as a number.
quint64 Lsn(const QByteArray& text)
{
    const QList<QByteArray> parts = text.split('/');
    return parts.size() == 2 ? (parts[0].toULongLong(nullptr, 16) << 32) |
                                   parts[1].toULongLong(nullptr, 16)
                             : 0;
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
        const QString path = NewTarget(dir, "old.db");
        QVERIFY(!path.isEmpty());
        {
            auto old = Open(path, 1);
            CDatabase& db = *old;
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
        auto opened = Open(path);
        CDatabase& db = *opened;
        CUserStore store(db);
        QCOMPARE(Count(db, db.pick({"PRAGMA user_version",
                                    "SELECT max(version) FROM schema_version"})),
                 CDatabase::kSchemaVersion);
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
        auto opened = Open(NewTarget(dir, "t.db"));
        CDatabase& db = *opened;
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
        auto opened = Open(NewTarget(dir, "p.db"));
        CDatabase& db = *opened;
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

    // The event loop's commit does not wait for the disk; once the syncer reports the turn,
    // the database's log is flushed past that commit.
    void postgresCommitsAreDurableOnceSynced()
    {
        if (!OnPostgres())
            QSKIP("PostgreSQL only; the SQLite syncer is an fdatasync of the log");
        QTemporaryDir dir;
        const QString url = NewTarget(dir, "");
        auto opened = Open(url);
        CDatabase& db = *opened;
        CUserStore store(db);
        QList<QPair<quint64, bool>> synced;
        auto syncer = db.createSyncer(0, [&](quint64 turn, bool ok) { synced.append({turn, ok}); });
        QVERIFY(syncer->IsReady());

        db.beginHandler();
        AddUsers(store, 2);
        store.StoreMessage(Email(0), Email(1), QStringLiteral("d"), 1, "durable");
        db.endHandler(true);
        QVERIFY(db.commitTurn());
        // The cluster's log writer sleeps for 10 s, so only the syncer flushes in between.
        const quint64 committed = Lsn(PgValue(url, "SELECT pg_current_wal_insert_lsn()"));
        QVERIFY(committed > 0);
        syncer->RequestSync(1);
        QTRY_COMPARE_WITH_TIMEOUT(synced.size(), 1, 10000);
        QCOMPARE(synced.first(), qMakePair(quint64(1), true));
        QVERIFY(Lsn(PgValue(url, "SELECT pg_current_wal_flush_lsn()")) >= committed);
        QCOMPARE(PgValue(url, "SELECT count(*) FROM messages"), QByteArray("1"));
    }

    // A search past its budget gives nothing, and the turn it ran in goes on and commits.
    void postgresSearchBudgetSparesTheTurn()
    {
        if (!OnPostgres())
            QSKIP("PostgreSQL only; SQLite stops the search with a progress handler");
        QTemporaryDir dir;
        auto opened = Open(NewTarget(dir, ""));
        CDatabase& db = *opened;
        CUserStore store(db);
        db.execScript("INSERT INTO users (email, nickname, pwhash, created) "
                      "SELECT 'p' || i || '@many.example', 'P' || i, 'x', 0 "
                      "FROM generate_series(1, 300000) i");
        db.beginHandler();
        QVERIFY(!store.Find(QStringLiteral("%1%2%3%4%5%"), {}, {}, {}, 50, 1));
        AddUsers(store, 1);
        db.endHandler(true);
        QVERIFY(db.commitTurn());
        QVERIFY(store.FindUser(Email(0)));
        const auto found = store.Find(QStringLiteral("p12345@%"), {}, {}, {}, 50, 5000);
        QVERIFY(found);
        QCOMPARE(found->size(), 1);
    }

    void postgresPlaceholders_data()
    {
        QTest::addColumn<QByteArray>("sql");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("numbered") << QByteArray("a = ?1 AND b = ?12") << QByteArray("a = $1 AND b = $12");
        QTest::newRow("bare, in order") << QByteArray("VALUES (?,?),(?,?)")
                                        << QByteArray("VALUES ($1,$2),($3,$4)");
        QTest::newRow("quoted text stays") << QByteArray("x LIKE '?1' ESCAPE '\\' AND \"q?\" = ?2")
                                           << QByteArray("x LIKE '?1' ESCAPE '\\' AND \"q?\" = $2");
    }
    void postgresPlaceholders()
    {
        QFETCH(QByteArray, sql);
        QFETCH(QByteArray, expected);
        QCOMPARE(CPgDatabase::Placeholders(sql.constData()), expected);
    }
};

QTEST_GUILESS_MAIN(TestServerStore)
#include "tst_server_store.moc"
