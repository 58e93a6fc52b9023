#include "CommitSyncer.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>

#include <sqlite3.h>

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcSync, "qv.server.db", QtWarningMsg)

CCommitSyncer::CCommitSyncer(std::function<void(quint64, bool)> synced, QObject* parent)
    : QObject(parent), m_synced(std::move(synced))
{
}

CCommitSyncer::~CCommitSyncer()
{
    StopWorker();
}

void CCommitSyncer::StartWorker()
{
    m_thread = std::thread([this] { Run(); });
}

void CCommitSyncer::StopWorker()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_bStop = true;
    }
    m_wake.notify_one();
    WakeWaiters();
    m_thread.join();
}

CSqliteSyncer::CSqliteSyncer(QString databasePath, qint64 walLimitBytes,
                             std::function<void(quint64, bool)> synced, QObject* parent)
    : CCommitSyncer(std::move(synced), parent),
      m_strPath(QFileInfo(databasePath).absoluteFilePath()), m_nWalLimit(walLimitBytes)
{
    // Opened now, while the database is open: the descriptor then names the very file SQLite
    // writes to for as long as the server runs.
    m_nLogFd = ::open((m_strPath + QStringLiteral("-wal")).toLocal8Bit().constData(),
                      O_RDONLY | O_CLOEXEC);
    StartWorker();
}

CSqliteSyncer::~CSqliteSyncer()
{
    StopWorker();
}

void CSqliteSyncer::OfferGap()
{
    if (!m_bWantGap.load(std::memory_order_relaxed))
        return;
    std::unique_lock lock(m_mutex);
    m_bGapOpen = true;
    m_gap.notify_all();
    m_gap.wait_for(lock, std::chrono::milliseconds(kGapMs), [&] { return !m_bWantGap; });
    m_bGapOpen = false;
}

void CCommitSyncer::RequestSync(quint64 turn)
{
    {
        std::lock_guard lock(m_mutex);
        m_nRequested = std::max(m_nRequested, turn);
    }
    m_wake.notify_one();
}

bool CSqliteSyncer::SyncLog()
{
    // fdatasync flushes the file, whichever descriptor names it.
    if (m_nLogFd < 0 || ::fdatasync(m_nLogFd) != 0) {
        qCCritical(lcSync) << "cannot sync the write-ahead log";
        return false;
    }
    return true;
}

qint64 CSqliteSyncer::LogFileSize() const
{
    struct stat st{};
    return m_nLogFd >= 0 && ::fstat(m_nLogFd, &st) == 0 ? qint64(st.st_size) : 0;
}

CSqliteSyncer::Stats CSqliteSyncer::CheckpointStats() const
{
    return {m_nLargestLog.load(), m_nRestarts.load(), m_nSlowestCheckpointUs.load()};
}

namespace {
// Waits for the writer in short steps: a gap between two turns lasts well under a
// millisecond, and SQLite's own busy wait would sleep through it.
int WaitForGap(void* deadline, int)
{
    if (std::chrono::steady_clock::now() >= *static_cast<std::chrono::steady_clock::time_point*>(
                                                deadline))
        return 0;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
    return 1;
}
} // namespace

void CSqliteSyncer::Checkpoint()
{
    using Clock = std::chrono::steady_clock;
    auto* db = static_cast<sqlite3*>(m_pCheckpointDb);
    if (!db) {
        if (sqlite3_open_v2(m_strPath.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
            SQLITE_OK) {
            sqlite3_close(db);
            return;
        }
        // NORMAL: a checkpoint syncs the log before it and the database after it.
        sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            m_nFrameBytes = sqlite3_column_int64(stmt, 0) + 24; // a frame: header and page
        sqlite3_finalize(stmt);
        m_pCheckpointDb = db;
    }
    const Clock::time_point start = Clock::now();
    m_nLargestLog = std::max(m_nLargestLog.load(), LogFileSize());
    // PASSIVE never waits for the writer; what it cannot copy now it copies next time.
    sqlite3_busy_handler(db, nullptr, nullptr);
    int frames = 0, copied = 0;
    sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &frames, &copied);
    if (qint64(frames) * m_nFrameBytes >= m_nWalLimit / 2) {
        // The log file itself may have grown past the limit (a migration, a burst while the
        // disk was slow): TRUNCATE then gives the space back, RESTART reuses the file.
        const int mode = LogFileSize() > m_nWalLimit ? SQLITE_CHECKPOINT_TRUNCATE
                                                     : SQLITE_CHECKPOINT_RESTART;
        Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kRestartWaitMs);
        sqlite3_busy_handler(db, WaitForGap, &deadline);
        int rc = sqlite3_wal_checkpoint_v2(db, nullptr, mode, &frames, &copied);
        if (rc == SQLITE_BUSY) {
            // Ask the writer for a gap and restart while it waits.
            std::unique_lock lock(m_mutex);
            m_bWantGap = true;
            const bool open = m_gap.wait_for(lock, std::chrono::milliseconds(kGapMs),
                                             [&] { return m_bGapOpen || m_bStop; });
            lock.unlock();
            if (open) {
                deadline = Clock::now() + std::chrono::milliseconds(kGapMs);
                rc = sqlite3_wal_checkpoint_v2(db, nullptr, mode, &frames, &copied);
            }
            lock.lock();
            m_bWantGap = false;
            lock.unlock();
            m_gap.notify_all();
        }
        sqlite3_busy_handler(db, nullptr, nullptr);
        if (rc == SQLITE_OK)
            ++m_nRestarts;
        else
            qCDebug(lcSync) << "log restart postponed:" << sqlite3_errstr(rc);
    }
    const qint64 us =
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
    m_nSlowestCheckpointUs = std::max(m_nSlowestCheckpointUs.load(), us);
    const qint64 size = LogFileSize();
    m_nLargestLog = std::max(m_nLargestLog.load(), size);
    if (size > m_nWalLimit)
        qCWarning(lcSync) << "write-ahead log at" << size / (1024 * 1024) << "MiB, above its limit";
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
            Periodic();
            lastCheckpoint = Clock::now();
        }
        lock.lock();
    }
    lock.unlock();
    Finish();
}

void CSqliteSyncer::Finish()
{
    if (m_pCheckpointDb)
        sqlite3_close(static_cast<sqlite3*>(m_pCheckpointDb));
    m_pCheckpointDb = nullptr;
    if (m_nLogFd >= 0)
        ::close(m_nLogFd);
    m_nLogFd = -1;
}
