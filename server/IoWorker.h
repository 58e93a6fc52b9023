#pragma once

// A thread of socket work for the message server. It owns the sockets of its share of the
// connections: reads and frames their bytes, applies the flood, size and time limits, and
// writes what the server hands it. The server's own thread keeps every rule and all the state;
// the two meet only in two mutex-guarded queues, each drained in batches after a single
// wake-up, and in one small gauge per connection (its unsent bytes).

#include "Packet.h"
#include "PacketFramer.h"

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

struct CFloodLimits
{
    int m_nRatePerSecond = 200;
    int m_nBurst = 1000;
    qint64 m_nMaxMessageBytes = 256 * 1024;      // one parameter
    qint64 m_nMaxPacketBytes = 1024 * 1024;      // one whole message after sign-on
    qint64 m_nMaxSignOnPacketBytes = 16 * 1024;  // before sign-on (RECONNECT: m_nMaxPacketBytes)
    qint64 m_nMaxInputTotal = 256 * 1024 * 1024; // partial messages held over all connections
    qint64 m_nMaxUnsentBytes = 16 * 1024 * 1024; // a peer that stops reading is dropped
    qint64 m_nOutputBound = 1024 * 1024;         // above it a connection's requests wait
    int m_nSignOnSeconds = 30;                   // to sign on after connecting
    int m_nIdleSeconds = 300;                    // silence, or no output taken, while signed on
};

// Shared by the server's thread and a connection's socket thread: the bytes handed to the
// socket thread and not yet taken by the kernel.
struct COutputGauge
{
    std::atomic<qint64> m_nUnsent{0};
    std::atomic<bool> m_bWantDrain{false}; // report when m_nUnsent falls to the bound
};

// What a socket thread reports: a packet from a connection, that it has closed, or that its
// output has drained below the bound.
struct CIoEvent
{
    enum class Kind
    {
        Packet,
        Closed,
        Drained,
    };
    quint64 m_nConn = 0;
    std::unique_ptr<Packet> m_pPacket;
    Kind m_eKind = Kind::Closed;
};

class IIoSink
{
public:
    virtual ~IIoSink() = default;
    virtual void PushEvents(std::vector<CIoEvent>& events) = 0; // any thread
};

// Waits on epoll, so a wake-up costs what the ready sockets cost, however many are idle (Qt's
// dispatcher polls every socket it watches on every wake-up).
class CIoWorker
{
public:
    // Starts the thread; the destructor stops it and closes what it still holds.
    CIoWorker(const CFloodLimits& limits, IIoSink& sink, std::atomic<qint64>& inputTotal);
    ~CIoWorker();
    CIoWorker(const CIoWorker&) = delete;
    CIoWorker& operator=(const CIoWorker&) = delete;

    // Callable from any thread.
    void Adopt(quint64 conn, qintptr descriptor, std::shared_ptr<COutputGauge> gauge);
    void Write(quint64 conn, QByteArray bytes, bool closeAfter);
    void Abort(quint64 conn);
    void SetSignedOn(quint64 conn, bool signedOn); // lifts the sign-on size and time limits
    void PauseReading(quint64 conn, bool pause);   // back-pressure: leave its bytes in the kernel
    // The server is checking the peer's password: the time it waits for the check does not
    // count against its time to sign on.
    void SetChecking(quint64 conn, bool checking);

private:
    struct Command
    {
        enum class Kind
        {
            Adopt,
            Write,
            Abort,
            SignedOn,
            Pause,
            Checking,
        } m_kind;
        quint64 m_nConn;
        qintptr m_nDescriptor = -1;
        QByteArray m_baBytes;
        bool m_bFlag = false; // Write: close after; SignedOn, Pause, Checking: the new state
        std::shared_ptr<COutputGauge> m_pGauge;
    };
    struct Entry;

    void Loop();
    void Post(Command command);
    void RunCommands();
    void Run(Command& command);
    void AdoptSocket(Command& command);
    void OnReady(quint64 conn, quint32 events);
    void OnReadable(Entry& entry);
    bool ReadChunk(Entry& entry, const char* data, qsizetype size); // false: it was closed
    void SendPending(Entry& entry); // as much as the kernel takes; closes it on an error
    void Watch(Entry& entry);       // epoll interest from the entry's state
    void Taken(Entry& entry, qint64 taken); // updates the gauge after the kernel took bytes
    void Close(quint64 conn);
    void Sweep(); // closes connections past their time limits
    bool TakeToken(Entry& entry);
    // The message being framed (pending bytes so far) is over what this peer may send.
    bool OverSizeLimit(const Entry& entry, qint64 pending) const;

    const CFloodLimits& m_limits;
    IIoSink& m_sink;
    std::atomic<qint64>& m_nInputTotal;
    int m_nEpoll = -1;
    int m_nWake = -1; // eventfd: commands are waiting
    std::atomic<bool> m_bStop{false};
    std::mutex m_mutex;
    std::vector<Command> m_commands; // guarded by m_mutex
    std::unordered_map<quint64, std::unique_ptr<Entry>> m_entries;
    std::vector<CIoEvent> m_events; // gathered during one read, pushed at once
    std::vector<char> m_readBuffer; // one for all connections: an idle one holds none
    std::chrono::steady_clock::time_point m_nextSweep;
    std::thread m_thread;
};
