#include "Database.h"

#include <QElapsedTimer>

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#include <sqlite3.h>

#include <chrono>
#include <thread>

Q_LOGGING_CATEGORY(lcDb, "qv.server.db", QtWarningMsg)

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
static_assert(sizeof(kMigrations) / sizeof(kMigrations[0]) == CDatabase::kSchemaVersion);

// --- CQuery ------------------------------------------------------------------------------

CQuery::CQuery(CDatabase& db, const char* sql) : m_db(db), m_stmt(db.statement(sql)) {}

CQuery::~CQuery()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

CQuery& CQuery::bind(int index, const QString& value)
{
    const QByteArray utf8 = value.toUtf8();
    if (sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        m_db.fail("bind");
    return *this;
}

CQuery& CQuery::bind(int index, const QByteArray& blob)
{
    if (sqlite3_bind_blob(m_stmt, index, blob.constData(), int(blob.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        m_db.fail("bind");
    return *this;
}

CQuery& CQuery::bind(int index, qint64 value)
{
    if (sqlite3_bind_int64(m_stmt, index, value) != SQLITE_OK)
        m_db.fail("bind");
    return *this;
}

bool CQuery::next()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    m_db.fail("step");
}

void CQuery::exec()
{
    while (next()) {
    }
}

qint64 CQuery::toInt(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

QString CQuery::toText(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column));
}

QByteArray CQuery::toBlob(int column) const
{
    const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
    return QByteArray(data, sqlite3_column_bytes(m_stmt, column));
}

bool CQuery::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

// --- CDatabase ---------------------------------------------------------------------------

CDatabase::~CDatabase()
{
    close();
}

void CDatabase::open(const QString& path, int upToVersion)
{
    close();
    const QFileInfo info(path);
    QDir().mkpath(info.absolutePath());
    if (sqlite3_open_v2(info.absoluteFilePath().toUtf8().constData(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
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
            if (count * kStepUs >= 5'000'000)
                return 0;
            std::this_thread::sleep_for(std::chrono::microseconds(kStepUs));
            return 1;
        },
        nullptr);
    // WAL with FULL sync: a commit is on disk before anyone is told about it; batching the
    // writes of a turn into one commit keeps the syncs few.
    // Commits only write the log; CCommitSyncer makes them durable and checkpoints, off the
    // event loop. The savepoint of each handler keeps its undo pages in memory.
    execScript("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=0; "
               "PRAGMA foreign_keys=ON; PRAGMA cache_size=-32768; PRAGMA temp_store=MEMORY;");
    migrate(std::min(upToVersion, kSchemaVersion));
}

void CDatabase::setLogLimit(qint64 bytes)
{
    execScript(QByteArray("PRAGMA journal_size_limit=" + QByteArray::number(bytes)).constData());
}

void CDatabase::close()
{
    if (!m_db)
        return;
    if (m_bInTransaction)
        commitTurn();
    for (sqlite3_stmt* stmt : std::as_const(m_statements))
        sqlite3_finalize(stmt);
    m_statements.clear();
    sqlite3_close(m_db);
    m_db = nullptr;
}

void CDatabase::migrate(int target)
{
    int version = 0;
    {
        CQuery q(*this, "PRAGMA user_version");
        if (q.next())
            version = int(q.toInt(0));
    }
    if (version > kSchemaVersion)
        throw CDatabaseError(QStringLiteral("database schema %1 is newer than this server (%2)")
                                 .arg(version)
                                 .arg(kSchemaVersion));
    while (version < target) {
        execScript("BEGIN IMMEDIATE");
        try {
            execScript(kMigrations[version]);
            ++version;
            execScript(
                QByteArray("PRAGMA user_version=" + QByteArray::number(version)).constData());
            execScript("COMMIT");
        } catch (...) {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        qCInfo(lcDb) << "schema migrated to version" << version;
    }
}

void CDatabase::execScript(const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const QString why = QString::fromUtf8(error ? error : "?");
        sqlite3_free(error);
        throw CDatabaseError(why);
    }
}

sqlite3_stmt* CDatabase::statement(const char* sql)
{
    sqlite3_stmt*& slot = m_statements[sql];
    if (!slot &&
        sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &slot, nullptr) != SQLITE_OK) {
        m_statements.remove(sql);
        fail("prepare");
    }
    return slot;
}

void CDatabase::setMaxSize(qint64 bytes)
{
    if (bytes <= 0)
        return;
    qint64 pageSize = 4096;
    {
        CQuery q(*this, "PRAGMA page_size");
        if (q.next())
            pageSize = std::max<qint64>(512, q.toInt(0));
    }
    execScript(QByteArray("PRAGMA max_page_count=" + QByteArray::number(bytes / pageSize))
                   .constData());
}

namespace {
qint64 SteadyMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}
} // namespace

bool CDatabase::storageFull() const
{
    if (m_nFullSince < 0)
        return false;
    if (SteadyMs() - m_nFullSince < kFullRetrySeconds * 1000)
        return true;
    m_nFullSince = -1; // try writing again
    return false;
}

void CDatabase::noteFailure() const
{
    if (sqlite3_errcode(m_db) != SQLITE_FULL)
        return;
    if (m_nFullSince < 0)
        qCCritical(lcDb) << "storage full: sign-on goes on, new messages are refused";
    m_nFullSince = SteadyMs();
}

void CDatabase::fail(const char* what) const
{
    noteFailure();
    throw CDatabaseError(
        QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromUtf8(sqlite3_errmsg(m_db))));
}

void CDatabase::beginHandler()
{
    if (!m_bInTransaction) {
        CQuery(*this, "BEGIN").exec();
        m_bInTransaction = true;
    }
    CQuery(*this, "SAVEPOINT handler").exec();
    m_listMarks.push_back(m_pBatch ? m_pBatch->BatchMark() : IWriteBatch::Mark{});
}

void CDatabase::endHandler(bool ok)
{
    const IWriteBatch::Mark mark = m_listMarks.empty() ? IWriteBatch::Mark{} : m_listMarks.back();
    if (!m_listMarks.empty())
        m_listMarks.pop_back();
    // Prepared once: these run for every command.
    if (!ok) {
        sqlite3_exec(m_db, "ROLLBACK TO handler", nullptr, nullptr, nullptr);
        if (m_pBatch)
            m_pBatch->UndoBatch(mark);
    }
    sqlite3_stmt* release = statement("RELEASE handler");
    sqlite3_step(release);
    sqlite3_reset(release);
}

bool CDatabase::commitTurn()
{
    if (!m_bInTransaction)
        return true;
    m_listMarks.clear();
    int rc = SQLITE_DONE;
    try {
        if (m_pBatch)
            m_pBatch->WriteBatch();
    } catch (const CDatabaseError& e) {
        qCCritical(lcDb) << "writing the turn's rows failed:" << e.what();
        rc = SQLITE_ERROR;
    }
    m_bInTransaction = false;
    if (rc == SQLITE_DONE) {
        sqlite3_stmt* commit = statement("COMMIT");
        rc = sqlite3_step(commit);
        sqlite3_reset(commit);
    }
    if (m_pBatch)
        m_pBatch->EndBatch(rc == SQLITE_DONE);
    if (rc == SQLITE_DONE)
        return true;
    qCCritical(lcDb) << "commit failed:" << sqlite3_errmsg(m_db);
    noteFailure();
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

qint64 CDatabase::lastInsertId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

int CDatabase::changes() const
{
    return sqlite3_changes(m_db);
}
