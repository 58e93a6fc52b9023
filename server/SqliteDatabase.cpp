#include "SqliteDatabase.h"

#include "CommitSyncer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLoggingCategory>

#include <sqlite3.h>

#include <chrono>
#include <thread>

Q_LOGGING_CATEGORY(lcSqlite, "qv.server.db", QtWarningMsg)

// The schema, one step per version. Step N brings a database from version N-1 to N; a new
// version appends a step and never edits an old one.
static const char* const kMigrations[] = {
    // 1: accounts, preferences, contact groups, block lists, messages and invitations
    R"SQL(
CREATE TABLE users (
    id INTEGER PRIMARY KEY,
    email TEXT NOT NULL UNIQUE,
    nickname TEXT NOT NULL,
    pwhash TEXT NOT NULL,
    age INTEGER NOT NULL DEFAULT 0,
    city TEXT NOT NULL DEFAULT '',
    state TEXT NOT NULL DEFAULT '',
    country TEXT NOT NULL DEFAULT '',
    company TEXT NOT NULL DEFAULT '',
    first_name TEXT NOT NULL DEFAULT '',
    last_name TEXT NOT NULL DEFAULT '',
    gender TEXT NOT NULL DEFAULT '',
    home_page TEXT NOT NULL DEFAULT '',
    comment TEXT NOT NULL DEFAULT '',
    away_message TEXT NOT NULL DEFAULT '',
    personal_message TEXT NOT NULL DEFAULT '',
    last_ip TEXT NOT NULL DEFAULT '',
    last_on INTEGER NOT NULL DEFAULT 0,
    last_off INTEGER NOT NULL DEFAULT 0,
    created INTEGER NOT NULL
);
CREATE TABLE prefs (
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    kind INTEGER NOT NULL,          -- 0 long, 1 string
    name TEXT NOT NULL,
    lval INTEGER NOT NULL DEFAULT 0,
    sval TEXT NOT NULL DEFAULT '',
    PRIMARY KEY (user_id, kind, name)
) WITHOUT ROWID;
CREATE TABLE groups (
    id INTEGER PRIMARY KEY,
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    expanded INTEGER NOT NULL DEFAULT 1,
    UNIQUE (user_id, name)
);
CREATE TABLE members (
    id INTEGER PRIMARY KEY,
    group_id INTEGER NOT NULL REFERENCES groups(id) ON DELETE CASCADE,
    email TEXT NOT NULL,
    nickname TEXT NOT NULL,
    UNIQUE (group_id, email)
);
CREATE INDEX members_by_email ON members(email);
CREATE TABLE blocks (
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    email TEXT NOT NULL,
    PRIMARY KEY (user_id, email)
) WITHOUT ROWID;
CREATE TABLE messages (
    id INTEGER PRIMARY KEY,
    sender TEXT NOT NULL,
    recipient TEXT NOT NULL,
    msgid TEXT NOT NULL,
    sent_at INTEGER NOT NULL,
    state INTEGER NOT NULL DEFAULT 0,      -- 0 sent, 1 delivered, 2 read
    waiting INTEGER NOT NULL DEFAULT 1,    -- not yet acknowledged by the recipient
    receipt_pending INTEGER NOT NULL DEFAULT 0, -- delivered while the sender was away
    sender_log INTEGER NOT NULL DEFAULT 1,
    recipient_log INTEGER NOT NULL DEFAULT 1,
    body BLOB NOT NULL
);
CREATE INDEX messages_waiting ON messages(recipient, id) WHERE waiting = 1;
CREATE INDEX messages_receipts ON messages(sender, id) WHERE receipt_pending = 1;
CREATE INDEX messages_by_sender ON messages(sender, recipient, msgid);
CREATE INDEX messages_by_recipient ON messages(recipient, sender);
CREATE TABLE invitations (
    id INTEGER PRIMARY KEY,
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    email TEXT NOT NULL,
    invited_at INTEGER NOT NULL
);
)SQL",
    // 2: messages name their users by id. Every message index was keyed on address text and
    // grew with the store; the log indexes are now (user id, row), so a new row lands at the
    // end of its user's range, and the offline-message and receipt indexes cover only rows
    // that still wait for something, so they stay small however large the store grows.
    R"SQL(
CREATE TABLE messages_v2 (
    id INTEGER PRIMARY KEY,
    sender_id INTEGER NOT NULL,
    recipient_id INTEGER NOT NULL,
    msgid TEXT NOT NULL,
    sent_at INTEGER NOT NULL,
    state INTEGER NOT NULL DEFAULT 0,      -- 0 sent, 1 delivered, 2 read
    waiting INTEGER NOT NULL DEFAULT 1,    -- not yet acknowledged by the recipient
    receipt_pending INTEGER NOT NULL DEFAULT 0, -- delivered while the sender was away
    sender_log INTEGER NOT NULL DEFAULT 1,
    recipient_log INTEGER NOT NULL DEFAULT 1,
    body BLOB NOT NULL
);
INSERT INTO messages_v2 (id, sender_id, recipient_id, msgid, sent_at, state, waiting,
                         receipt_pending, sender_log, recipient_log, body)
    SELECT m.id, s.id, r.id, m.msgid, m.sent_at, m.state, m.waiting, m.receipt_pending,
           m.sender_log, m.recipient_log, m.body
    FROM messages m JOIN users s ON s.email = m.sender JOIN users r ON r.email = m.recipient;
DROP TABLE messages;
ALTER TABLE messages_v2 RENAME TO messages;
CREATE INDEX messages_sent ON messages(sender_id, id);
CREATE INDEX messages_received ON messages(recipient_id, id);
CREATE INDEX messages_waiting ON messages(recipient_id, sender_id, msgid) WHERE waiting = 1;
CREATE INDEX messages_open ON messages(sender_id, id) WHERE waiting = 1 OR receipt_pending = 1;
)SQL",
};
// The build stops if a step is added without raising kSchemaVersion, or the other way round. The
// two steps here need a version of 2.
static_assert(sizeof(kMigrations) / sizeof(kMigrations[0]) == CDatabase::kSchemaVersion);

// --- statements --------------------------------------------------------------------------

class CSqliteDatabase::Statement final : public CStatement
{
public:
    // Takes over the prepared statement and finalizes it in the destructor, which has to happen
    // before the connection is closed.
    Statement(CSqliteDatabase& db, sqlite3_stmt* stmt) : m_db(db), m_stmt(stmt) {}
    ~Statement() override { sqlite3_finalize(m_stmt); }

    // Parameters are numbered from 1, while the result columns below count from 0.
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is gone when this
    // returns. A null QString is bound as empty text, not as NULL, so it fits the NOT NULL
    // columns.
    void bindText(int index, const QString& value) override
    {
        const QByteArray utf8 = value.toUtf8();
        if (sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()),
                              SQLITE_TRANSIENT) != SQLITE_OK)
            m_db.fail("bind");
    }
    // Copied like text, so the caller may change or drop its blob before the statement runs.
    void bindBlob(int index, const QByteArray& blob) override
    {
        if (sqlite3_bind_blob(m_stmt, index, blob.constData(), int(blob.size()),
                              SQLITE_TRANSIENT) != SQLITE_OK)
            m_db.fail("bind");
    }
    void bindInt(int index, qint64 value) override
    {
        if (sqlite3_bind_int64(m_stmt, index, value) != SQLITE_OK)
            m_db.fail("bind");
    }
    // True means a row is ready to read, false that the statement has finished. Anything else
    // throws, including a lock that stayed busy and a stop by withBudget.
    bool next() override
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        m_db.fail("step");
    }
    qint64 toInt(int column) const override { return sqlite3_column_int64(m_stmt, column); }
    QString toText(int column) const override
    {
        // The text is fetched before its length, because the fetch may convert the value to UTF-8
        // and the length must be that of the converted form. A NULL column gives an empty string;
        // isNull tells the two apart.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        return QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column));
    }
    QByteArray toBlob(int column) const override
    {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
        // QByteArray copies the data, since SQLite's pointer is good only until the next step or
        // reset.
        return QByteArray(data, sqlite3_column_bytes(m_stmt, column));
    }
    bool isNull(int column) const override
    {
        return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
    }
    void reset() override
    {
        // A reset keeps the old bindings, so they are cleared too; otherwise a reused statement
        // could run with a value from its last use. The result of the reset is not needed, as it
        // only repeats an error that next() has already thrown.
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    // For the transaction steps, whose failure is a result rather than an exception.
    int step()
    {
        // The code is taken before the reset, which leaves the kept statement ready for its next
        // run.
        const int rc = sqlite3_step(m_stmt);
        sqlite3_reset(m_stmt);
        return rc;
    }

private:
    CSqliteDatabase& m_db;
    sqlite3_stmt* m_stmt;
};

// --- CSqliteDatabase ---------------------------------------------------------------------

CSqliteDatabase::~CSqliteDatabase()
{
    close();
}

void CSqliteDatabase::openTarget(const QString& path)
{
    const QFileInfo info(path);
    // SQLite creates a missing file but not a missing directory.
    QDir().mkpath(info.absolutePath());
    // Kept as an absolute path because createSyncer hands it on later, when the working directory
    // may have changed.
    m_strPath = info.absoluteFilePath();
    if (sqlite3_open_v2(m_strPath.toUtf8().constData(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // A failed open usually still leaves a handle, which holds the error text and must be
        // closed, so the text is read first. Without a handle the text is "?", and closing null
        // does nothing.
        const QString why = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("?");
        sqlite3_close(m_db);
        m_db = nullptr;
        throw CDatabaseError(QStringLiteral("cannot open %1: %2").arg(path, why));
    }
    // The checkpointer holds the write lock only for moments; wait for it in short steps
    // (SQLite's own busy wait sleeps in steps of up to 100 ms), for at most 5 seconds.
    sqlite3_busy_handler(
        m_db,
        [](void*, int count) {
            constexpr int kStepUs = 100;
            // count is the number of earlier calls for the same lock, so the wait ends at 50000
            // sleeps of 100 µs, which is 5 seconds. Returning 0 makes the waiting call fail as
            // busy.
            if (count * kStepUs >= 5'000'000)
                return 0;
            std::this_thread::sleep_for(std::chrono::microseconds(kStepUs));
            return 1;
        },
        nullptr);
    // Commits only write the log; CSqliteSyncer makes them durable and checkpoints, off the
    // event loop. The savepoint of each handler keeps its undo pages in memory.
    execScript("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=0; "
               "PRAGMA foreign_keys=ON; PRAGMA cache_size=-32768; PRAGMA temp_store=MEMORY;");
}

// This does not stop the log from growing during writes. It sets the size to which SQLite cuts the
// file back when the log starts over.
void CSqliteDatabase::setLogLimit(qint64 bytes)
{
    execScript(QByteArray("PRAGMA journal_size_limit=" + QByteArray::number(bytes)).constData());
}

// The order matters: an open turn is committed while its statements still exist, then the
// statements are finalized, since sqlite3_close refuses a connection that still has some. A second
// call finds m_db null and does nothing.
void CSqliteDatabase::close()
{
    if (!m_db)
        return;
    if (inTurn())
        commitTurn();
    qDeleteAll(m_statements);
    m_statements.clear();
    sqlite3_close(m_db);
    m_db = nullptr;
}

// The syncer gets the file's path rather than this connection, so openTarget must have run first.
std::unique_ptr<CCommitSyncer>
CSqliteDatabase::createSyncer(qint64 walLimitBytes, std::function<void(quint64, bool)> synced)
{
    return std::make_unique<CSqliteSyncer>(m_strPath, walLimitBytes, std::move(synced));
}

// A new file reports 0, so its migration starts with step 1.
int CSqliteDatabase::schemaVersion()
{
    CQuery q(*this, "PRAGMA user_version");
    return q.next() ? int(q.toInt(0)) : 0;
}

void CSqliteDatabase::setSchemaVersion(int version)
{
    execScript(QByteArray("PRAGMA user_version=" + QByteArray::number(version)).constData());
}

// Steps count from 1 and the array from 0: version 2 is kMigrations[1]. The caller must stay
// within 1 and kSchemaVersion, as nothing is checked here.
const char* CSqliteDatabase::migrationStep(int toVersion) const
{
    return kMigrations[toVersion - 1];
}

// Runs the statements in order and stops at the first that fails. Those before it keep their
// effect unless the caller has a transaction open to roll back.
void CSqliteDatabase::execScript(const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // The message belongs to SQLite, so it is copied before it is freed.
        const QString why = QString::fromUtf8(error ? error : "?");
        sqlite3_free(error);
        noteFailure();
        throw CDatabaseError(why);
    }
}

// The same SQL gives the same statement object, valid until close(). Two users of one text share
// its cursor and bindings, so the first must be done with its rows before the second begins.
CStatement& CSqliteDatabase::prepare(const char* sql)
{
    Statement*& slot = m_statements[sql];
    if (!slot) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
            SQLITE_OK) {
            // Takes out the empty entry that the lookup above has just made.
            m_statements.remove(sql);
            fail("prepare");
        }
        slot = new Statement(*this, stmt);
    }
    return *slot;
}

// Returns false when a step fails, so the caller can decide whether to roll back. Preparing the
// SQL for the first time can still throw.
bool CSqliteDatabase::control(Step step)
{
    const char* sql = nullptr;
    switch (step) {
    case Step::Begin: sql = "BEGIN"; break;
    // Takes the write lock at the start, where a plain BEGIN waits until the first write. A
    // migration thus reads and changes the schema with no other writer in between.
    case Step::BeginMigration: sql = "BEGIN IMMEDIATE"; break;
    case Step::Savepoint: sql = "SAVEPOINT handler"; break;
    // This undoes the work but leaves the savepoint itself in place; Release is still needed to
    // remove it.
    case Step::RollbackToSavepoint: sql = "ROLLBACK TO handler"; break;
    case Step::Release: sql = "RELEASE handler"; break;
    case Step::Commit: sql = "COMMIT"; break;
    case Step::Rollback:
        // Also after a failed COMMIT, which may have left no transaction behind.
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return true;
    }
    // Prepared once: these run for every command.
    auto& stmt = static_cast<Statement&>(prepare(sql));
    const int rc = stmt.step();
    if (rc == SQLITE_DONE)
        return true;
    noteFailure();
    return false;
}

// SQLite keeps only the latest error of a connection, so read this before making another call on
// it.
QString CSqliteDatabase::lastError() const
{
    return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("not open");
}

// Sets the limit in whole pages, rounded down: with 4096-byte pages, 10000000 bytes allow 2441
// pages. A write that needs more fails with SQLITE_FULL, which noteFailure looks for. The limit is
// not saved in the file and has to be set after each open. Zero or less leaves it as it is.
void CSqliteDatabase::setMaxSize(qint64 bytes)
{
    if (bytes <= 0)
        return;
    qint64 pageSize = 4096;
    {
        CQuery q(*this, "PRAGMA page_size");
        // 512 is SQLite's smallest page size; as a lower bound it also keeps the division below
        // from dividing by 0.
        if (q.next())
            pageSize = std::max<qint64>(512, q.toInt(0));
    }
    execScript(QByteArray("PRAGMA max_page_count=" + QByteArray::number(bytes / pageSize))
                   .constData());
}

// Must come right after the failed call, because the next call on the connection replaces the
// error code.
void CSqliteDatabase::noteFailure() const
{
    if (m_db && sqlite3_errcode(m_db) == SQLITE_FULL)
        noteFull();
}

// Always throws, which is why callers such as next() have no return after it. A full database
// during a step reads "step: database or disk is full".
void CSqliteDatabase::fail(const char* what) const
{
    noteFailure();
    throw CDatabaseError(
        QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromUtf8(sqlite3_errmsg(m_db))));
}

// Counts the rows of the latest INSERT, UPDATE or DELETE, without those removed by a cascade.
// Other statements leave the number alone, so read it directly after the change.
int CSqliteDatabase::changes() const
{
    return sqlite3_changes(m_db);
}

namespace {
// Stops a statement once its time is up (SQLite calls this every few thousand steps).
struct CTimeBudget
{
    QElapsedTimer m_timer;
    int m_nMs = 0;
    // Tells withBudget whether an error came from the time limit or from something else.
    bool m_bSpent = false;
    static int Check(void* self)
    {
        auto* b = static_cast<CTimeBudget*>(self);
        // The time must be exceeded, not just reached: with 50 ms, a check at 50 goes on and one
        // at 51 stops. A result other than 0 interrupts the running statement, which then fails in
        // next() or execScript.
        b->m_bSpent = b->m_timer.elapsed() > b->m_nMs;
        return b->m_bSpent ? 1 : 0;
    }
};
} // namespace

// Returns false if the time ran out and rethrows other database errors. The budget covers fn as a
// whole but is looked at only while a statement runs, so slow work between statements is not cut
// short. A budget of 0 or less means no limit.
bool CSqliteDatabase::withBudget(int budgetMs, const std::function<void()>& fn)
{
    if (budgetMs <= 0) {
        fn();
        return true;
    }
    CTimeBudget budget;
    budget.m_nMs = budgetMs;
    budget.m_timer.start();
    // A connection has one progress handler, so calls must not be nested: the inner one would
    // replace the outer budget and then remove it. The handler points at a local object and has to
    // be gone before that object is.
    sqlite3_progress_handler(m_db, 1000, &CTimeBudget::Check, &budget);
    try {
        fn();
    } catch (const CDatabaseError&) {
        // Removed before the error is sorted out, so that whatever the caller runs next, such as a
        // rollback, is not interrupted as well.
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
        if (budget.m_bSpent)
            return false;
        throw;
    }
    sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
    return true;
}
