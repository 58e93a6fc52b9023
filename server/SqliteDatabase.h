#pragma once

// The embedded engine: one SQLite connection on a file in WAL mode. Commits run with
// synchronous=NORMAL (they reach the log, not yet the disk); CSqliteSyncer syncs the log and
// keeps it bounded.

#include "Database.h"

#include <QHash>

struct sqlite3;
struct sqlite3_stmt;

class CSqliteDatabase final : public CDatabase
{
public:
    CSqliteDatabase() = default;
    ~CSqliteDatabase() override;

    SqlDialect dialect() const override { return SqlDialect::Sqlite; }
    void close() override;
    void setLogLimit(qint64 bytes) override;
    void setMaxSize(qint64 bytes) override;
    std::unique_ptr<CCommitSyncer>
    createSyncer(qint64 walLimitBytes, std::function<void(quint64, bool)> synced) override;
    int changes() const override;
    void execScript(const char* sql) override;
    bool withBudget(int budgetMs, const std::function<void()>& fn) override;

    sqlite3* handle() const { return m_db; }
    [[noreturn]] void fail(const char* what) const;

protected:
    bool control(Step step) override;
    QString lastError() const override;
    void openTarget(const QString& path) override;
    CStatement& prepare(const char* sql) override;
    int schemaVersion() override;
    void setSchemaVersion(int version) override;
    const char* migrationStep(int toVersion) const override;

private:
    class Statement;
    void noteFailure() const; // marks the storage full when SQLite says so

    QString m_strPath;
    sqlite3* m_db = nullptr;
    QHash<const char*, Statement*> m_statements; // keyed by the literal's address
};
