#pragma once

// One thread's share of the simulated users: their sockets, sign-on, contact set-up and the
// messages they send and receive. Latency is measured from the send time written into each
// message to its arrival as MESSAGE at the recipient, on the same monotonic clock.

#include "LoadOptions.h"
#include "PacketFramer.h"

#include <QMap>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>

#include <atomic>
#include <memory>
#include <random>
#include <vector>

class Packet;

struct CLoadStats
{
    // Counters the main thread polls while traffic runs.
    std::atomic<qint64> m_nSent{0};
    std::atomic<qint64> m_nReceived{0};
    std::atomic<qint64> m_nReceipts{0};
    std::atomic<qint64> m_nErrors{0};
    std::vector<qint64> m_latencies; // nanoseconds
};

// Which users are signed on, shared by all threads: a message goes only to a recipient that
// is there to receive it, so every message not delivered was lost.
class CSignedOnSet
{
public:
    explicit CSignedOnSet(int users) : m_flags(size_t(users)) {}
    void Set(int user, bool on) { m_flags[size_t(user)].store(on, std::memory_order_relaxed); }
    bool Has(int user) const { return m_flags[size_t(user)].load(std::memory_order_relaxed); }

private:
    std::vector<std::atomic<bool>> m_flags;
};

class CLoadWorker : public QObject
{
    Q_OBJECT
public:
    CLoadWorker(const CLoadOptions& options, CSignedOnSet& signedOn, int firstUser, int endUser);
    ~CLoadWorker() override;

    static QString Email(const CLoadOptions& options, int index);

    // Read by the main thread only after the matching done signal.
    CLoadStats m_stats;
    int m_nSignedOn = 0;
    int m_nFailed = 0;
    QMap<QString, int> m_mapFailures;

public Q_SLOTS:
    void SignOnAll();   // connect, register (an existing account is fine) and sign on
    void ReconnectAll(); // cut every connection and sign on again with RECONNECT
    void AddContacts(); // ADDNAMES for each user's contacts
    void StartTraffic(double ratePerSecond, double seconds);
    void StopTraffic(); // stop sending; keep counting arrivals
    void CloseAll();

Q_SIGNALS:
    // failures: how many failed for each reason (the server's answer, or what the socket saw).
    void SignedOn(int ok, int failed, QMap<QString, int> failures);
    void ContactsAdded(int ok);
    void TrafficSent();
    void Closed();

private:
    struct User;
    void StartNext();
    void OnPacket(User& user, std::unique_ptr<Packet> packet);
    void SendPacket(User& user, const Packet& packet);
    void SendTick();
    void SignOnFinished(User& user, bool ok, const QString& why = QString());

    void Connect(User& user);

    const CLoadOptions& m_options;
    CSignedOnSet& m_signedOn;
    bool m_bReconnecting = false;
    int m_nFirst;
    int m_nEnd;
    std::vector<std::unique_ptr<User>> m_users;
    int m_nNextToStart = 0;
    int m_nInFlight = 0;
    int m_nContactsPending = 0;
    QTimer m_sendTimer;
    qint64 m_nTrafficStartNs = 0;
    qint64 m_nTrafficEndNs = 0;
    double m_dRate = 0;
    std::mt19937 m_random;
};
