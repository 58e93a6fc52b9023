/*
 * Opens the database that fits a target, migrates its schema and gathers the work of several
 * handlers into one transaction per turn. beginHandler opens the transaction when none is running
 * and sets a savepoint, endHandler keeps or undoes that handler's share, and commitTurn writes the
 * batched rows and commits. Each beginHandler needs its endHandler before the turn is committed.
 */
#include "Database.h"

#include "PgDatabase.h"
#include "SqliteDatabase.h"

#include <QElapsedTimer>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDatabase, "qv.server.db", QtWarningMsg)

bool CDatabase::IsPostgresUrl(const QString& target)
{
    return target.startsWith(QLatin1String("postgresql://")) ||
           target.startsWith(QLatin1String("postgres://"));
}

std::unique_ptr<CDatabase> CDatabase::ForTarget(const QString& target)
{
    if (IsPostgresUrl(target))
        return std::make_unique<CPgDatabase>();
    return std::make_unique<CSqliteDatabase>();
}

void CDatabase::open(const QString& target, int upToVersion)
{
    close();
    openTarget(target);
    // A caller can stop at an older version but cannot ask for one beyond kSchemaVersion.
    migrate(std::min(upToVersion, kSchemaVersion));
}

void CDatabase::migrate(int target)
{
    // Each step runs in a transaction of its own that first reads the version again, so
    // servers that start together on one shared database migrate it once.
    for (;;) {
        if (!control(Step::BeginMigration))
            throw CDatabaseError(lastError());
        try {
            const int version = schemaVersion();
            if (version > kSchemaVersion)
                throw CDatabaseError(
                    QStringLiteral("database schema %1 is newer than this server (%2)")
                        .arg(version)
                        .arg(kSchemaVersion));
            // From version 3 to target 5, two rounds run steps 4 and 5, and a third only finds the
            // target reached and ends its transaction.
            if (version >= target) {
                if (!control(Step::Commit))
                    throw CDatabaseError(lastError());
                return;
            }
            execScript(migrationStep(version + 1));
            // Written in the same transaction as the step, so a failure leaves both schema and
            // number as they were.
            setSchemaVersion(version + 1);
            if (!control(Step::Commit))
                throw CDatabaseError(lastError());
            qCInfo(lcDatabase) << "schema migrated to version" << version + 1;
        } catch (...) {
            control(Step::Rollback);
            throw;
        }
    }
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
    // The -1 means not full; SteadyMs never returns it, as its clock counts up from 0.
    m_nFullSince = -1; // try writing again
    return false;
}

void CDatabase::noteFull() const
{
    if (m_nFullSince < 0)
        qCCritical(lcDatabase) << "storage full: sign-on goes on, new messages are refused";
    // Renewed at each report, so the wait runs from the latest failure, while the log line appears
    // only for the first.
    m_nFullSince = SteadyMs();
}

void CDatabase::beginHandler()
{
    if (!m_bInTransaction) {
        if (!control(Step::Begin))
            throw CDatabaseError(lastError());
        m_bInTransaction = true;
    }
    if (!control(Step::Savepoint))
        throw CDatabaseError(lastError());
    m_listMarks.push_back(m_pBatch ? m_pBatch->BatchMark() : IWriteBatch::Mark{});
}

void CDatabase::endHandler(bool ok)
{
    const IWriteBatch::Mark mark = m_listMarks.empty() ? IWriteBatch::Mark{} : m_listMarks.back();
    if (!m_listMarks.empty())
        m_listMarks.pop_back();
    if (!ok) {
        control(Step::RollbackToSavepoint);
        if (m_pBatch)
            m_pBatch->UndoBatch(mark);
    }
    // Needed after an undo as well, since rolling back to a savepoint leaves the savepoint in
    // place.
    control(Step::Release);
}

bool CDatabase::commitTurn()
{
    if (!m_bInTransaction)
        return true;
    m_listMarks.clear();
    bool ok = true;
    try {
        if (m_pBatch)
            m_pBatch->WriteBatch();
    } catch (const CDatabaseError& e) {
        qCCritical(lcDatabase) << "writing the turn's rows failed:" << e.what();
        ok = false;
    }
    // Cleared before the outcome is known, so that even after a failed turn the next beginHandler
    // opens a new transaction.
    m_bInTransaction = false;
    if (ok)
        ok = control(Step::Commit);
    if (m_pBatch)
        m_pBatch->EndBatch(ok);
    if (ok)
        return true;
    qCCritical(lcDatabase) << "commit failed:" << lastError();
    control(Step::Rollback);
    return false;
}
