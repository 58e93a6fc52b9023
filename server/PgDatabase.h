#pragma once

// The shared engine: PostgreSQL through libpq, for several servers on one store. The event
// loop's connection commits each turn with synchronous_commit off, so a commit returns once
// its record is in the server's log buffers and is visible to every later statement (this
// server's next turn and the other servers alike) without waiting for the disk. CPgSyncer's
// worker then runs a small transaction of its own with synchronous_commit on; its commit
// returns once the log is flushed up to its own record, which lies past every turn committed
// before it. Only then are those turns' replies sent.

#include "Database.h"

#include <QHash>

#include <atomic>

struct pg_conn;
using PGconn = pg_conn;

class CPgDatabase final : public CDatabase
{
public:
    CPgDatabase() = default;
    ~CPgDatabase() override;

    SqlDialect dialect() const override { return SqlDialect::Postgres; }
    void close() override;
    std::unique_ptr<CCommitSyncer>
    createSyncer(qint64 walLimitBytes, std::function<void(quint64, bool)> synced) override;
    int changes() const override { return m_nChanges; }
    void execScript(const char* sql) override;
    bool withBudget(int budgetMs, const std::function<void()>& fn) override;

    // The URL as it may be shown: without its password or query.
    static QString Redacted(const QString& url);
    // ?1, ?2 ... (and bare ?, numbered in order) as PostgreSQL's $1, $2 ...; text inside
    // quotes is left alone.
    static QByteArray Placeholders(const char* sql);

protected:
    bool control(Step step) override;
    QString lastError() const override { return m_strError; }
    void openTarget(const QString& url) override;
    CStatement& prepare(const char* sql) override;
    int schemaVersion() override;
    void setSchemaVersion(int version) override;
    const char* migrationStep(int toVersion) const override;

private:
    class Statement;
    friend class Statement;
    // Runs SQL of the simple protocol; false with m_strError set when it failed.
    bool run(const char* sql, const char* expectStatus = nullptr);
    [[noreturn]] void fail(const QString& what, const char* sqlState);
    void reconnectIfLost();

    QString m_strUrl;
    PGconn* m_pConn = nullptr;
    QHash<const char*, Statement*> m_statements; // keyed by the literal's address
    int m_nGeneration = 0;  // bumped when the connection is made again: statements re-prepare
    int m_nNextName = 0;
    int m_nChanges = 0;
    QString m_strError;
    QByteArray m_baLastState; // SQLSTATE of the last failure
};
