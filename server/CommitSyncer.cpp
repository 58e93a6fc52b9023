#include "CommitSyncer.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>

#include <sqlite3.h>

#include <chrono>
#include <fcntl.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcSync, "qv.server.db", QtWarningMsg)

CCommitSyncer::CCommitSyncer(QString databasePath, std::function<void(quint64, bool)> synced,
                             QObject* parent)
    : QObject(parent), m_strPath(QFileInfo(databasePath).absoluteFilePath()),
      m_synced(std::move(synced))
{
    // Opened now, while the database is open: the descriptor then names the very file SQLite
    // writes to for as long as the server runs.
    m_nLogFd = ::open((m_strPath + QStringLiteral("-wal")).toLocal8Bit().constData(),
                      O_RDONLY | O_CLOEXEC);
    m_thread = std::thread([this] { Run(); });
}

CCommitSyncer::~CCommitSyncer()
{
    {
        std::lock_guard lock(m_mutex);
        m_bStop = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void CCommitSyncer::RequestSync(quint64 turn)
{
    {
        std::lock_guard lock(m_mutex);
        m_nRequested = std::max(m_nRequested, turn);
    }
    m_wake.notify_one();
}

bool CCommitSyncer::SyncLog()
{
    // fdatasync flushes the file, whichever descriptor names it.
    if (m_nLogFd < 0 || ::fdatasync(m_nLogFd) != 0) {
        qCCritical(lcSync) << "cannot sync the write-ahead log";
        return false;
    }
    return true;
}

void CCommitSyncer::Checkpoint()
{
    auto* db = static_cast<sqlite3*>(m_pCheckpointDb);
    if (!db) {
        if (sqlite3_open_v2(m_strPath.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
            SQLITE_OK) {
            sqlite3_close(db);
            return;
        }
        sqlite3_busy_timeout(db, 0);
        // NORMAL: a checkpoint syncs the log before it and the database after it.
        sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        m_pCheckpointDb = db;
    }
    // PASSIVE never waits for the writer; what it cannot copy now it copies next time.
    sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

void CCommitSyncer::Run()
{
    using Clock = std::chrono::steady_clock;
    quint64 synced = 0;
    Clock::time_point lastCheckpoint = Clock::now();
    std::unique_lock lock(m_mutex);
    while (!m_bStop) {
        m_wake.wait_for(lock, std::chrono::milliseconds(kCheckpointIntervalMs),
                        [&] { return m_bStop || m_nRequested > synced; });
        const quint64 turn = m_nRequested;
        lock.unlock();
        if (turn > synced) {
            const bool ok = SyncLog();
            synced = turn;
            QPointer<CCommitSyncer> self(this);
            QMetaObject::invokeMethod(
                this,
                [self, turn, ok] {
                    if (self)
                        self->m_synced(turn, ok);
                },
                Qt::QueuedConnection);
        }
        if (Clock::now() - lastCheckpoint >= std::chrono::milliseconds(kCheckpointIntervalMs)) {
            Checkpoint();
            lastCheckpoint = Clock::now();
        }
        lock.lock();
    }
    lock.unlock();
    if (m_pCheckpointDb)
        sqlite3_close(static_cast<sqlite3*>(m_pCheckpointDb));
    if (m_nLogFd >= 0)
        ::close(m_nLogFd);
}
