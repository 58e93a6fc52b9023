// What the store costs per relayed message: the insert, the receipt update, a turn's commit,
// a log page and a directory search, on a database file in a temporary folder.

#include "SqliteDatabase.h"
#include "UserStore.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
struct Fixture
{
    QTemporaryDir dir;
    CSqliteDatabase db;
    CUserStore store{db};
    QByteArray body = QByteArray(300, 'm');
    int users = 1000;

    Fixture()
    {
        db.open(dir.filePath(QStringLiteral("bench.db")));
        db.beginHandler();
        for (int i = 0; i < users; ++i) {
            CUserRecord u;
            u.m_strEmail = Email(i);
            u.m_strNickname = QStringLiteral("User %1").arg(i);
            u.m_strPasswordHash = QStringLiteral("x");
            store.CreateUser(u, 0);
        }
        db.endHandler(true);
        db.commitTurn();
    }
    static QString Email(int i) { return QStringLiteral("user%1@bench.example").arg(i); }
};

// One message per iteration; a commit every 64 messages, as a busy turn would batch them.
void BM_StoreMessage(benchmark::State& state)
{
    Fixture f;
    qint64 n = 0;
    for (auto _ : state) {
        f.db.beginHandler();
        f.store.StoreMessage(Fixture::Email(int(n % f.users)),
                             Fixture::Email(int((n + 1) % f.users)), QString::number(n), n, f.body);
        f.db.endHandler(true);
        if (++n % 64 == 0)
            f.db.commitTurn();
    }
    f.db.commitTurn();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreMessage);

// The same without the handler savepoint, to show what the savepoint costs.
void BM_StoreMessageBare(benchmark::State& state)
{
    Fixture f;
    qint64 n = 0;
    f.db.beginHandler();
    for (auto _ : state) {
        f.store.StoreMessage(Fixture::Email(int(n % f.users)),
                             Fixture::Email(int((n + 1) % f.users)), QString::number(n), n, f.body);
        if (++n % 64 == 0) {
            f.db.endHandler(true);
            f.db.commitTurn();
            f.db.beginHandler();
        }
    }
    f.db.endHandler(true);
    f.db.commitTurn();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreMessageBare);

// The receipt of a stored message: its state, its wait and the pending-receipt flag.
void BM_Acknowledge(benchmark::State& state)
{
    Fixture f;
    constexpr int kMessages = 20000;
    f.db.beginHandler();
    for (int n = 0; n < kMessages; ++n)
        f.store.StoreMessage(Fixture::Email(n % f.users), Fixture::Email((n + 1) % f.users),
                             QString::number(n), n, f.body);
    f.db.endHandler(true);
    f.db.commitTurn();
    int n = 0;
    for (auto _ : state) {
        const int m = n++ % kMessages;
        f.db.beginHandler();
        f.store.Acknowledge(Fixture::Email(m % f.users), Fixture::Email((m + 1) % f.users),
                            QString::number(m), 1, true);
        f.db.endHandler(true);
        if (n % 64 == 0)
            f.db.commitTurn();
    }
    f.db.commitTurn();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Acknowledge);

// A 50-entry page of the entire log of a user with a long history.
void BM_LogPage(benchmark::State& state)
{
    Fixture f;
    f.db.beginHandler();
    for (int n = 0; n < 20000; ++n)
        f.store.StoreMessage(Fixture::Email(n % 2), Fixture::Email(1 - n % 2), QString::number(n),
                             n, f.body);
    f.db.endHandler(true);
    f.db.commitTurn();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.store.LogPage(Fixture::Email(0), QStringLiteral("ALL"), 0, 51));
}
BENCHMARK(BM_LogPage);

// A nickname search with wildcards over 1 000 users.
void BM_Find(benchmark::State& state)
{
    Fixture f;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            f.store.Find(QString(), QStringLiteral("%er 1%"), QString(), QString(), 100));
}
BENCHMARK(BM_Find);
} // namespace

BENCHMARK_MAIN();
