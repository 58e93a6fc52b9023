#pragma once

// Group commit off the event loop. The event loop commits each turn with synchronous=NORMAL
// (the frames reach the operating system, not yet the disk) and asks this syncer to make them
// durable; a worker thread fdatasyncs the write-ahead log and reports the last turn it covers,
// and only then does the server send what those turns queued. One fsync thus covers every
// turn committed while the previous one ran, and the event loop never waits for the disk.
// The worker also checkpoints the log on a connection of its own.

#include <QObject>
#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class CCommitSyncer : public QObject
{
    Q_OBJECT
public:
    // synced(turn, ok) runs on the owner's thread.
    CCommitSyncer(QString databasePath, std::function<void(quint64, bool)> synced,
                  QObject* parent = nullptr);
    ~CCommitSyncer() override;

    bool IsReady() const { return m_nLogFd >= 0; }
    void RequestSync(quint64 turn);

    static constexpr int kCheckpointIntervalMs = 1000;

private:
    void Run();
    bool SyncLog();
    void Checkpoint();

    QString m_strPath;
    std::function<void(quint64, bool)> m_synced;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    quint64 m_nRequested = 0;        // guarded by m_mutex
    bool m_bStop = false;            // guarded by m_mutex
    int m_nLogFd = -1;               // worker thread only
    void* m_pCheckpointDb = nullptr; // sqlite3*, worker thread only
    std::thread m_thread;
};
