#pragma once

// The store's view of a SQL database: cached prepared statements with bound parameters, the
// schema and its migrations, and the write batching of the server. Every write of one
// event-loop turn runs in one transaction; each command handler runs inside a savepoint of it,
// so a failed handler undoes only its own writes. Commits do not wait for the disk; the
// database's CCommitSyncer makes them durable off the event loop.
//
// Two engines sit behind it: SQLite (CSqliteDatabase, an embedded file, the default) and
// PostgreSQL (CPgDatabase, through libpq, for several servers sharing one store). Statements
// are written once with ?N parameters; where the engines' SQL differs a statement gives one
// text per engine (CDialectSql).

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class CCommitSyncer;

class CDatabaseError : public std::runtime_error
{
public:
    explicit CDatabaseError(const QString& what) : std::runtime_error(what.toStdString()) {}
};

// Rows a caller keeps in memory during a turn and writes in one go at its end (or earlier,
// before a read that must see them). The database tells it where each handler's savepoint
// began, so a handler that fails takes back exactly the rows it added.
class IWriteBatch
{
public:
    struct Mark
    {
        size_t m_nRows = 0;    // rows held when the savepoint began
        size_t m_nWritten = 0; // of those, rows already written to SQL
    };
    virtual ~IWriteBatch() = default;
    virtual Mark BatchMark() const = 0;
    // The savepoint that began at mark was rolled back.
    virtual void UndoBatch(const Mark& mark) = 0;
    virtual void WriteBatch() = 0;
    // The turn committed (true) or was rolled back (false); nothing is held any more.
    virtual void EndBatch(bool committed) = 0;
};

// A prepared statement of one engine, used by one CQuery at a time.
class CStatement
{
public:
    virtual ~CStatement() = default;
    virtual void bindText(int index, const QString& value) = 0;
    virtual void bindBlob(int index, const QByteArray& value) = 0;
    virtual void bindInt(int index, qint64 value) = 0;
    virtual bool next() = 0; // true while a row is available
    virtual qint64 toInt(int column) const = 0;
    virtual QString toText(int column) const = 0;
    virtual QByteArray toBlob(int column) const = 0;
    virtual bool isNull(int column) const = 0;
    virtual void reset() = 0;
};

enum class SqlDialect { Sqlite, Postgres };

// One statement in each engine's words, for the few places where they differ.
struct CDialectSql
{
    const char* m_pSqlite;
    const char* m_pPostgres;
};

class CDatabase
{
public:
    static constexpr int kSchemaVersion = 2;

    // The engine a --database value names: a postgresql:// (or postgres://) URL, or a file.
    static std::unique_ptr<CDatabase> ForTarget(const QString& target);
    static bool IsPostgresUrl(const QString& target);

    virtual ~CDatabase() = default;
    CDatabase(const CDatabase&) = delete;
    CDatabase& operator=(const CDatabase&) = delete;

    virtual SqlDialect dialect() const = 0;
    const char* pick(const CDialectSql& sql) const
    {
        return dialect() == SqlDialect::Postgres ? sql.m_pPostgres : sql.m_pSqlite;
    }

    // Opens (creating when missing) and migrates, up to an older version only for tests that
    // need a database as an earlier server left it. Throws CDatabaseError.
    void open(const QString& target, int upToVersion = kSchemaVersion);
    virtual void close() = 0;
    // A write-ahead log that grew beyond this is cut back to it when it starts over.
    virtual void setLogLimit(qint64 bytes) { (void)bytes; }
    // Caps the database (0: no cap); past it writes fail as on a full disk.
    virtual void setMaxSize(qint64 bytes) { (void)bytes; }
    // The worker that makes commits durable; synced(turn, ok) runs on the caller's thread.
    // Called once, after open.
    virtual std::unique_ptr<CCommitSyncer>
    createSyncer(qint64 walLimitBytes, std::function<void(quint64, bool)> synced) = 0;

    // Write batching. beginHandler/endHandler bracket one command; commitTurn ends the turn.
    void beginHandler();
    void endHandler(bool ok);
    bool commitTurn(); // false when the commit failed and the turn was rolled back
    bool inTurn() const { return m_bInTransaction; }

    // A write found the disk (or the cap) full within the last kFullRetrySeconds: writes that
    // can wait are skipped and new messages refused, so signing on still works.
    bool storageFull() const;
    static constexpr int kFullRetrySeconds = 30;

    // Rows the last statement changed.
    virtual int changes() const = 0;

    // Runs SQL without parameters (schema, pragmas).
    virtual void execScript(const char* sql) = 0;

    // Runs fn, stopping its statements once budgetMs have passed (0: no bound). False when
    // the budget ran out; what fn did in the database is then undone.
    virtual bool withBudget(int budgetMs, const std::function<void()>& fn) = 0;

    void SetWriteBatch(IWriteBatch* batch) { m_pBatch = batch; }

    CStatement& statement(const char* sql) { return prepare(sql); }

protected:
    CDatabase() = default;

    enum class Step { Begin, BeginMigration, Savepoint, RollbackToSavepoint, Release, Commit,
                      Rollback };
    // Runs a transaction step; false (with the reason in lastError) when it failed.
    virtual bool control(Step step) = 0;
    virtual QString lastError() const = 0;
    virtual void openTarget(const QString& target) = 0;
    virtual CStatement& prepare(const char* sql) = 0;
    virtual int schemaVersion() = 0;
    virtual void setSchemaVersion(int version) = 0;
    virtual const char* migrationStep(int toVersion) const = 0;

    // The engine reports that a write failed for lack of space.
    void noteFull() const;

private:
    void migrate(int target);

    bool m_bInTransaction = false;
    IWriteBatch* m_pBatch = nullptr;
    std::vector<IWriteBatch::Mark> m_listMarks; // one per open handler savepoint
    mutable qint64 m_nFullSince = -1;           // steady ms when the storage was found full
};

// One use of a cached statement: bind, step, read; the statement is reset when it goes.
class CQuery
{
public:
    CQuery(CDatabase& db, const char* sql) : m_stmt(db.statement(sql)) {}
    CQuery(CDatabase& db, const CDialectSql& sql) : m_stmt(db.statement(db.pick(sql))) {}
    ~CQuery() { m_stmt.reset(); }
    CQuery(const CQuery&) = delete;
    CQuery& operator=(const CQuery&) = delete;

    CQuery& bind(int index, const QString& value)
    {
        m_stmt.bindText(index, value);
        return *this;
    }
    CQuery& bind(int index, const QByteArray& blob)
    {
        m_stmt.bindBlob(index, blob);
        return *this;
    }
    CQuery& bind(int index, qint64 value)
    {
        m_stmt.bindInt(index, value);
        return *this;
    }
    CQuery& bind(int index, int value) { return bind(index, qint64(value)); }
    CQuery& bind(int index, bool value) { return bind(index, qint64(value ? 1 : 0)); }

    // Binds the arguments to ?1, ?2, ... in order.
    template <typename... Args> CQuery& bindAll(const Args&... args)
    {
        int i = 1;
        (bind(i++, args), ...);
        return *this;
    }

    bool next() { return m_stmt.next(); }
    void exec()
    {
        while (next()) {
        }
    }

    qint64 toInt(int column) const { return m_stmt.toInt(column); }
    QString toText(int column) const { return m_stmt.toText(column); }
    QByteArray toBlob(int column) const { return m_stmt.toBlob(column); }
    bool isNull(int column) const { return m_stmt.isNull(column); }

private:
    CStatement& m_stmt;
};
