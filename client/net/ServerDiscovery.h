#pragma once

// Finding a message server before a sign-on or a reconnection attempt: the public server when a
// quick probe reaches it, else the servers listed on the guide page of the web host, or the one
// server the user configured ("UsePublic" 0), or - ahead of all of them - the server named for
// this run (ConnectionSettings::m_fixedServer). Every connect and every wait for a reply is
// bounded by the times in ConnectionSettings, so discovery always ends.

#include "net/ConnectionSettings.h"
#include "net/ServerAddress.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class CServerDiscovery : public QObject
{
    Q_OBJECT
public:
    explicit CServerDiscovery(QObject* parent = nullptr);
    ~CServerDiscovery() override;

    // Asynchronous form: runs Discover() on a worker thread and emits finished() on this
    // object's thread. Starting again before the previous run ended supersedes it: only the
    // latest run's result is emitted.
    void Start(const ConnectionSettings& settings);
    bool IsRunning() const { return m_bRunning; }

    // Synchronous form; blocks the calling thread. Empties list, refills it, and returns its
    // first entry, or nothing when no server was found. A cancel check (asked between slices
    // of every wait) ends it early with what it has; with one, connects wait in a local event
    // loop, so give one only off the user-interface thread.
    static std::optional<ServerAddress> Discover(const ConnectionSettings& settings,
                                                 ServerList& list,
                                                 const std::function<bool()>& cancelled = {});

Q_SIGNALS:
    // list is empty when nothing was found.
    void finished(const ServerList& list);

private:
    static constexpr int kStopWaitMs = 2000;

    quint64 m_nGeneration = 0;
    bool m_bRunning = false;
    std::shared_ptr<std::atomic<bool>> m_pCancel; // of the latest run
    QPointer<QThread> m_pWorker;                  // the latest run's thread, while it exists
};
