#include "IoWorker.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLoggingCategory>
#include <QTcpSocket>

Q_LOGGING_CATEGORY(lcIo, "qv.server.conn", QtWarningMsg)

namespace {
const QEvent::Type kWakeEvent = QEvent::Type(QEvent::registerEventType());
using Clock = std::chrono::steady_clock;
} // namespace

struct CIoWorker::Entry
{
    QTcpSocket* m_pSocket = nullptr; // child of the worker
    PacketFramer m_framer;
    double m_dTokens = 0;
    Clock::time_point m_lastRefill;
    explicit Entry(qint64 maxParam) : m_framer(maxParam) {}
};

CIoWorker::CIoWorker(const CFloodLimits& limits, IIoSink& sink) : m_limits(limits), m_sink(sink) {}

CIoWorker::~CIoWorker()
{
    for (Entry* entry : std::as_const(m_entries)) {
        entry->m_pSocket->disconnect(this);
        delete entry->m_pSocket;
        delete entry;
    }
}

void CIoWorker::Post(Command command)
{
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        wake = m_commands.empty();
        m_commands.push_back(std::move(command));
    }
    if (wake)
        QCoreApplication::postEvent(this, new QEvent(kWakeEvent));
}

void CIoWorker::Adopt(quint64 conn, qintptr descriptor)
{
    Post({Command::Kind::Adopt, conn, descriptor, {}, false});
}

void CIoWorker::Write(quint64 conn, QByteArray bytes, bool closeAfter)
{
    Post({Command::Kind::Write, conn, -1, std::move(bytes), closeAfter});
}

void CIoWorker::Abort(quint64 conn)
{
    Post({Command::Kind::Abort, conn, -1, {}, false});
}

bool CIoWorker::event(QEvent* e)
{
    if (e->type() != kWakeEvent)
        return QObject::event(e);
    std::vector<Command> commands;
    {
        std::lock_guard lock(m_mutex);
        commands.swap(m_commands);
    }
    for (Command& command : commands)
        Run(command);
    return true;
}

void CIoWorker::Run(Command& command)
{
    if (command.m_kind == Command::Kind::Adopt) {
        auto* entry = new Entry(m_limits.m_nMaxMessageBytes);
        entry->m_pSocket = new QTcpSocket(this);
        entry->m_dTokens = m_limits.m_nBurst;
        entry->m_lastRefill = Clock::now();
        // Unbuffered, and read below exactly what the kernel holds: an idle connection then
        // keeps no read buffer of its own (a buffered socket keeps a 16 KiB chunk).
        if (!entry->m_pSocket->setSocketDescriptor(command.m_nDescriptor,
                                                   QAbstractSocket::ConnectedState,
                                                   QIODevice::ReadWrite | QIODevice::Unbuffered)) {
            delete entry->m_pSocket;
            delete entry;
            std::vector<CIoEvent> closed(1);
            closed[0].m_nConn = command.m_nConn;
            m_sink.PushEvents(closed);
            return;
        }
        // Replies are small and latency matters more than packet count; each turn's bytes for
        // a peer already go out in one write.
        entry->m_pSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        const quint64 conn = command.m_nConn;
        m_entries.insert(conn, entry);
        connect(entry->m_pSocket, &QTcpSocket::readyRead, this, [this, conn] { OnReadable(conn); });
        connect(entry->m_pSocket, &QTcpSocket::disconnected, this,
                [this, conn] { Close(conn, false); });
        connect(entry->m_pSocket, &QTcpSocket::errorOccurred, this,
                [this, conn] { Close(conn, false); });
        if (entry->m_pSocket->bytesAvailable() > 0)
            OnReadable(conn);
        return;
    }
    Entry* entry = m_entries.value(command.m_nConn);
    if (!entry)
        return;
    if (command.m_kind == Command::Kind::Abort) {
        Close(command.m_nConn, true);
        return;
    }
    QTcpSocket* socket = entry->m_pSocket;
    if (!command.m_baBytes.isEmpty()) {
        socket->write(command.m_baBytes);
        socket->flush(); // out now, not on the next turn of the loop
        if (socket->bytesToWrite() > m_limits.m_nMaxUnsentBytes) {
            qCInfo(lcIo) << "peer stopped reading; dropped";
            Close(command.m_nConn, true);
            return;
        }
    }
    if (command.m_bClose)
        socket->disconnectFromHost(); // the disconnected signal reports the close
}

bool CIoWorker::TakeToken(Entry& entry)
{
    const Clock::time_point now = Clock::now();
    const double seconds = std::chrono::duration<double>(now - entry.m_lastRefill).count();
    entry.m_lastRefill = now;
    entry.m_dTokens =
        std::min<double>(m_limits.m_nBurst, entry.m_dTokens + seconds * m_limits.m_nRatePerSecond);
    if (entry.m_dTokens < 1.0)
        return false;
    entry.m_dTokens -= 1.0;
    return true;
}

void CIoWorker::OnReadable(quint64 conn)
{
    Entry* entry = m_entries.value(conn);
    if (!entry)
        return;
    bool drop = false;
    const qint64 available = entry->m_pSocket->bytesAvailable();
    if (available <= 0)
        return;
    const PacketFramer::Result result = entry->m_framer.feed(
        entry->m_pSocket->read(available), [&](std::unique_ptr<Packet> packet) {
            if (drop)
                return;
            if (!TakeToken(*entry)) {
                qCInfo(lcIo) << "flooding peer dropped";
                drop = true;
                return;
            }
            m_events.push_back({conn, std::move(packet)});
        });
    if (!m_events.empty())
        m_sink.PushEvents(m_events);
    m_events.clear();
    if (drop || result != PacketFramer::Result::Ok) {
        if (!drop)
            qCInfo(lcIo) << "peer broke the framing rules; dropped";
        Close(conn, true);
    }
}

void CIoWorker::Close(quint64 conn, bool abort)
{
    Entry* entry = m_entries.take(conn);
    if (!entry)
        return;
    entry->m_pSocket->disconnect(this);
    if (abort)
        entry->m_pSocket->abort();
    entry->m_pSocket->deleteLater();
    delete entry;
    std::vector<CIoEvent> closed(1);
    closed[0].m_nConn = conn;
    m_sink.PushEvents(closed);
}
