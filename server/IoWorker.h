#pragma once

// A thread of socket work for the message server. It owns the sockets of its share of the
// connections: reads and frames their bytes, applies the flood limits, and writes what the
// server hands it. The server's own thread keeps every rule and all the state; the two meet
// only in two mutex-guarded queues, each drained in batches after a single wake-up.

#include "Packet.h"
#include "PacketFramer.h"

#include <QByteArray>
#include <QHash>
#include <QObject>

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

class QTcpSocket;

struct CFloodLimits
{
    int m_nRatePerSecond = 200;
    int m_nBurst = 1000;
    qint64 m_nMaxMessageBytes = 256 * 1024;
    qint64 m_nMaxUnsentBytes = 16 * 1024 * 1024; // a peer that stops reading is dropped
    int m_nMaxBacklog = 1000;                    // packets held while a password is checked
};

// What a socket thread reports: a packet from a connection, or that it has closed.
struct CIoEvent
{
    quint64 m_nConn = 0;
    std::unique_ptr<Packet> m_pPacket; // null: the connection has closed
};

class IIoSink
{
public:
    virtual ~IIoSink() = default;
    virtual void PushEvents(std::vector<CIoEvent>& events) = 0; // any thread
};

class CIoWorker : public QObject
{
    Q_OBJECT
public:
    CIoWorker(const CFloodLimits& limits, IIoSink& sink);
    ~CIoWorker() override;

    // Callable from any thread.
    void Adopt(quint64 conn, qintptr descriptor);
    void Write(quint64 conn, QByteArray bytes, bool closeAfter);
    void Abort(quint64 conn);

protected:
    bool event(QEvent* e) override;

private:
    struct Command
    {
        enum class Kind
        {
            Adopt,
            Write,
            Abort,
        } m_kind;
        quint64 m_nConn;
        qintptr m_nDescriptor = -1;
        QByteArray m_baBytes;
        bool m_bClose = false;
    };
    struct Entry;

    void Post(Command command);
    void Run(Command& command);
    void OnReadable(quint64 conn);
    void Close(quint64 conn, bool abort);
    bool TakeToken(Entry& entry);

    const CFloodLimits& m_limits;
    IIoSink& m_sink;
    std::mutex m_mutex;
    std::vector<Command> m_commands; // guarded by m_mutex
    QHash<quint64, Entry*> m_entries;
    std::vector<CIoEvent> m_events; // gathered during one read, pushed at once
};
