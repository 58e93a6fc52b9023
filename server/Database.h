#pragma once

// A thin owner of one SQLite connection: cached prepared statements with bound parameters,
// the schema and its migrations, and the write batching of the server. Every write of one
// event-loop turn runs in one transaction; each command handler runs inside a savepoint of it,
// so a failed handler undoes only its own writes. Commits reach the write-ahead log without a
// sync; CCommitSyncer makes them durable.

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstdint>
#include <stdexcept>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class CDatabaseError : public std::runtime_error
{
public:
    explicit CDatabaseError(const QString& what) : std::runtime_error(what.toStdString()) {}
};

class CDatabase;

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

// One use of a cached statement: bind, step, read; the statement is reset when it goes.
class CQuery
{
public:
    CQuery(CDatabase& db, const char* sql);
    ~CQuery();
    CQuery(const CQuery&) = delete;
    CQuery& operator=(const CQuery&) = delete;

    CQuery& bind(int index, const QString& value);
    CQuery& bind(int index, const QByteArray& blob);
    CQuery& bind(int index, qint64 value);
    CQuery& bind(int index, int value) { return bind(index, qint64(value)); }
    CQuery& bind(int index, bool value) { return bind(index, qint64(value ? 1 : 0)); }

    // Binds the arguments to ?1, ?2, ... in order.
    template <typename... Args> CQuery& bindAll(const Args&... args)
    {
        int i = 1;
        (bind(i++, args), ...);
        return *this;
    }

    bool next(); // true while a row is available
    void exec(); // runs to the end, ignoring rows

    qint64 toInt(int column) const;
    QString toText(int column) const;
    QByteArray toBlob(int column) const;
    bool isNull(int column) const;

private:
    CDatabase& m_db;
    sqlite3_stmt* m_stmt;
};

class CDatabase
{
public:
    static constexpr int kSchemaVersion = 2;

    CDatabase() = default;
    ~CDatabase();
    CDatabase(const CDatabase&) = delete;
    CDatabase& operator=(const CDatabase&) = delete;

    // Opens (creating when missing) and migrates, up to an older version only for tests that
    // need a database as an earlier server left it. Throws CDatabaseError.
    void open(const QString& path, int upToVersion = kSchemaVersion);
    void close();
    // A write-ahead log that grew beyond this is cut back to it when it starts over.
    void setLogLimit(qint64 bytes);

    // Write batching. beginHandler/endHandler bracket one command; commitTurn ends the turn.
    void beginHandler();
    void endHandler(bool ok);
    bool commitTurn(); // false when the commit failed and the turn was rolled back
    bool inTurn() const { return m_bInTransaction; }

    // Caps the database file (0: no cap); past it writes fail as on a full disk.
    void setMaxSize(qint64 bytes);
    // A write found the disk (or the cap) full within the last kFullRetrySeconds: writes that
    // can wait are skipped and new messages refused, so signing on still works.
    bool storageFull() const;
    static constexpr int kFullRetrySeconds = 30;

    qint64 lastInsertId() const;
    int changes() const;

    // Runs SQL without parameters (schema, pragmas).
    void execScript(const char* sql);

    void SetWriteBatch(IWriteBatch* batch) { m_pBatch = batch; }

    sqlite3* handle() const { return m_db; }
    sqlite3_stmt* statement(const char* sql);
    [[noreturn]] void fail(const char* what) const;

private:
    void migrate(int target);

    sqlite3* m_db = nullptr;
    QHash<const char*, sqlite3_stmt*> m_statements; // keyed by the literal's address
    bool m_bInTransaction = false;
    IWriteBatch* m_pBatch = nullptr;
    std::vector<IWriteBatch::Mark> m_listMarks; // one per open handler savepoint
    void noteFailure() const; // marks the storage full when SQLite says so
    mutable qint64 m_nFullSince = -1; // steady ms when the storage was found full
};
