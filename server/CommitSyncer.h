#pragma once

// Group commit off the event loop. The event loop commits each turn without waiting for the
// disk and asks a syncer to make the commits durable; a worker thread does that and reports
// the last turn it covers, and only then does the server send what those turns queued. One
// sync thus covers every turn committed while the previous one ran, and the event loop never
// waits for the disk. Each engine brings its own syncer (CDatabase::createSyncer).
//
// SQLite (CSqliteSyncer): the turn commits with synchronous=NORMAL (the frames reach the
// operating system, not yet the disk); the worker fdatasyncs the write-ahead log. The same
// thread keeps the log bounded. Passive checkpoints copy the log into the database
// without stopping anyone; but under constant traffic a passive checkpoint never catches up
// with the writer, and SQLite only starts the log over once a checkpoint has copied all of
// it. So when the log holds more than half of its limit the syncer runs a RESTART
// checkpoint: it takes the write lock in a gap between two turns, copies the few frames the
// passive pass left, and the next turn writes the log from its start again. A busy writer
// leaves gaps of microseconds; when none is found the syncer asks the writer to hold still
// after its next commit until the restart is done.

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class CCommitSyncer : public QObject
{
    Q_OBJECT
public:
    ~CCommitSyncer() override;

    virtual bool IsReady() const = 0;
    void RequestSync(quint64 turn);
    // Called by the writer between two turns, where an engine may need it to hold still.
    virtual void OfferGap() {}

    static constexpr int kCheckpointIntervalMs = 250;

protected:
    // synced(turn, ok) runs on the owner's thread.
    explicit CCommitSyncer(std::function<void(quint64, bool)> synced, QObject* parent = nullptr);
    // The derived syncer starts the worker once it is built and stops it in its destructor,
    // so the worker never runs the hooks of a half-built or half-destroyed object.
    void StartWorker();
    void StopWorker();

    // Worker thread: make every commit so far durable.
    virtual bool SyncLog() = 0;
    // Worker thread, every kCheckpointIntervalMs.
    virtual void Periodic() {}
    // Worker thread, last of all.
    virtual void Finish() {}
    // Any thread: the worker is stopping; wake whatever the engine's own waits are.
    virtual void WakeWaiters() {}

    std::mutex m_mutex;
    bool m_bStop = false; // guarded by m_mutex

private:
    void Run();

    std::function<void(quint64, bool)> m_synced;
    std::condition_variable m_wake;
    quint64 m_nRequested = 0; // guarded by m_mutex
    std::thread m_thread;
};

class CSqliteSyncer final : public CCommitSyncer
{
    Q_OBJECT
public:
    // walLimitBytes: the write-ahead log is kept below this size.
    CSqliteSyncer(QString databasePath, qint64 walLimitBytes,
                  std::function<void(quint64, bool)> synced, QObject* parent = nullptr);
    ~CSqliteSyncer() override;

    bool IsReady() const override { return m_nLogFd >= 0; }
    // When the log must start over and the writer never left a gap long enough, the syncer
    // asks for one: the writer then waits here (at most kGapMs) while the restart runs.
    void OfferGap() override;

    // What the checkpoints have done so far (any thread).
    struct Stats
    {
        qint64 m_nLargestLog = 0; // bytes of the log file at its largest
        qint64 m_nRestarts = 0;   // checkpoints after which the log started over
        qint64 m_nSlowestCheckpointUs = 0;
    };
    Stats CheckpointStats() const;

    static constexpr int kRestartWaitMs = 5; // how long a restart looks for a gap by itself
    static constexpr int kGapMs = 200;       // how long the writer holds still for one

private:
    bool SyncLog() override;
    void Periodic() override { Checkpoint(); }
    void Finish() override;
    void WakeWaiters() override { m_gap.notify_all(); }
    void Checkpoint();
    qint64 LogFileSize() const;

    QString m_strPath;
    qint64 m_nWalLimit;
    bool m_bGapOpen = false;         // guarded by m_mutex: the writer waits in OfferGap
    std::atomic<bool> m_bWantGap{false};
    std::condition_variable m_gap;
    int m_nLogFd = -1;               // worker thread only
    void* m_pCheckpointDb = nullptr; // sqlite3*, worker thread only
    qint64 m_nFrameBytes = 4096 + 24; // worker thread only
    std::atomic<qint64> m_nLargestLog{0};
    std::atomic<qint64> m_nRestarts{0};
    std::atomic<qint64> m_nSlowestCheckpointUs{0};
};
