#include "IoWorker.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLoggingCategory>
#include <QTcpSocket>

Q_LOGGING_CATEGORY(lcIo, "qv.server.conn", QtWarningMsg)

namespace {
const QEvent::Type kWakeEvent = QEvent::Type(QEvent::registerEventType());
using Clock = std::chrono::steady_clock;
constexpr int kSweepMs = 1000;

// Whether the header at the start of these bytes names RECONNECT, whose contact list may make
// it larger than the other messages allowed before sign-on.
bool HeadNamesReconnect(const QByteArray& head)
{
    for (const QByteArray& raw : head.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty())
            return false; // end of the header
        if (line.size() > 8 && qstrnicmp(line.constData(), "command:", 8) == 0)
            return line.sliced(8).trimmed().toLower() == "reconnect";
    }
    return false;
}
} // namespace

struct CIoWorker::Entry
{
    QTcpSocket* m_pSocket = nullptr; // child of the worker
    PacketFramer m_framer;
    std::shared_ptr<COutputGauge> m_pGauge;
    double m_dTokens = 0;
    Clock::time_point m_lastRefill;
    Clock::time_point m_connected, m_lastRead, m_lastWritten;
    quint64 m_nConn = 0;
    qint64 m_nCounted = 0;  // this connection's share of the input total
    qint64 m_nBuffered = 0; // the socket's own write buffer when last looked at
    QByteArray m_baHead;    // first bytes of the message being framed, before sign-on
    bool m_bSignedOn = false;
    bool m_bAnnounced = false; // a sign-on request has been framed
    bool m_bPaused = false;
    explicit Entry(qint64 maxParam) : m_framer(maxParam) {}
};

CIoWorker::CIoWorker(const CFloodLimits& limits, IIoSink& sink, std::atomic<qint64>& inputTotal)
    : m_limits(limits), m_sink(sink), m_nInputTotal(inputTotal), m_sweepTimer(this)
{
    m_sweepTimer.setInterval(kSweepMs);
    connect(&m_sweepTimer, &QTimer::timeout, this, &CIoWorker::Sweep);
}

CIoWorker::~CIoWorker()
{
    for (Entry* entry : std::as_const(m_entries)) {
        entry->m_pSocket->disconnect(this);
        delete entry->m_pSocket;
        m_nInputTotal -= entry->m_nCounted;
        delete entry;
    }
}

void CIoWorker::Stop()
{
    m_sweepTimer.stop();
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

void CIoWorker::Adopt(quint64 conn, qintptr descriptor, std::shared_ptr<COutputGauge> gauge)
{
    Post({Command::Kind::Adopt, conn, descriptor, {}, false, std::move(gauge)});
}

void CIoWorker::Write(quint64 conn, QByteArray bytes, bool closeAfter)
{
    Post({Command::Kind::Write, conn, -1, std::move(bytes), closeAfter, {}});
}

void CIoWorker::Abort(quint64 conn)
{
    Post({Command::Kind::Abort, conn, -1, {}, false, {}});
}

void CIoWorker::SetSignedOn(quint64 conn, bool signedOn)
{
    Post({Command::Kind::SignedOn, conn, -1, {}, signedOn, {}});
}

void CIoWorker::PauseReading(quint64 conn, bool pause)
{
    Post({Command::Kind::Pause, conn, -1, {}, pause, {}});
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
        if (!m_sweepTimer.isActive())
            m_sweepTimer.start();
        auto* entry = new Entry(m_limits.m_nMaxMessageBytes);
        entry->m_pSocket = new QTcpSocket(this);
        entry->m_pGauge = std::move(command.m_pGauge);
        entry->m_nConn = command.m_nConn;
        entry->m_dTokens = m_limits.m_nBurst;
        entry->m_lastRefill = entry->m_connected = entry->m_lastRead = entry->m_lastWritten =
            Clock::now();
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
        connect(entry->m_pSocket, &QTcpSocket::bytesWritten, this, [this, conn] { OnWritten(conn); });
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
    switch (command.m_kind) {
    case Command::Kind::Abort:
        Close(command.m_nConn, true);
        return;
    case Command::Kind::SignedOn:
        entry->m_bSignedOn = entry->m_bAnnounced = command.m_bFlag;
        entry->m_lastRead = Clock::now();
        return;
    case Command::Kind::Pause:
        entry->m_bPaused = command.m_bFlag;
        // Bytes that arrived while paused raise no new notification: read them now.
        if (!entry->m_bPaused)
            OnReadable(command.m_nConn);
        return;
    default:
        break;
    }
    QTcpSocket* socket = entry->m_pSocket;
    if (!command.m_baBytes.isEmpty()) {
        if (socket->bytesToWrite() == 0)
            entry->m_lastWritten = Clock::now(); // the wait for the peer starts now
        const qint64 size = command.m_baBytes.size();
        socket->write(command.m_baBytes);
        socket->flush(); // out now, not on the next turn of the loop
        if (!m_entries.contains(command.m_nConn))
            return; // the write failed and closed it
        Taken(*entry, size);
        if (socket->bytesToWrite() > m_limits.m_nMaxUnsentBytes) {
            qCInfo(lcIo) << "peer stopped reading; dropped";
            Close(command.m_nConn, true);
            return;
        }
    }
    if (command.m_bFlag)
        socket->disconnectFromHost(); // the disconnected signal reports the close
}

void CIoWorker::OnWritten(quint64 conn)
{
    Entry* entry = m_entries.value(conn);
    if (!entry)
        return;
    entry->m_lastWritten = Clock::now();
    Taken(*entry, 0);
}

void CIoWorker::Taken(Entry& entry, qint64 added)
{
    // What the kernel took: the bytes added to the socket, less what its buffer grew by.
    // Counted from the buffer's level alone, so it holds however the socket reports writes.
    const qint64 buffered = entry.m_pSocket->bytesToWrite();
    const qint64 taken = added - (buffered - entry.m_nBuffered);
    entry.m_nBuffered = buffered;
    COutputGauge& gauge = *entry.m_pGauge;
    const qint64 left = gauge.m_nUnsent -= taken;
    if (left <= m_limits.m_nOutputBound / 2 && gauge.m_bWantDrain.exchange(false)) {
        std::vector<CIoEvent> drained(1);
        drained[0].m_nConn = entry.m_nConn;
        drained[0].m_eKind = CIoEvent::Kind::Drained;
        m_sink.PushEvents(drained);
    }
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

bool CIoWorker::OverSizeLimit(const Entry& entry, qint64 pending) const
{
    if (pending > m_limits.m_nMaxPacketBytes)
        return true;
    return pending > m_limits.m_nMaxSignOnPacketBytes && !entry.m_bSignedOn &&
           !entry.m_bAnnounced && !HeadNamesReconnect(entry.m_baHead);
}

void CIoWorker::OnReadable(quint64 conn)
{
    Entry* entry = m_entries.value(conn);
    if (!entry || entry->m_bPaused)
        return;
    bool drop = false;
    const qint64 available = entry->m_pSocket->bytesAvailable();
    if (available <= 0)
        return;
    entry->m_lastRead = Clock::now();
    const QByteArray bytes = entry->m_pSocket->read(available);
    const PacketFramer::Result result =
        entry->m_framer.feed(bytes, [&](std::unique_ptr<Packet> packet) {
            if (drop)
                return;
            if (!TakeToken(*entry)) {
                qCInfo(lcIo) << "flooding peer dropped";
                drop = true;
                return;
            }
            // A message that arrived whole in one read was never seen growing: its size is
            // checked here as well.
            qint64 size = 0;
            for (const PacketParam& param : packet->m_listParams)
                size += param.m_nSize;
            if (size > m_limits.m_nMaxPacketBytes) {
                qCInfo(lcIo) << "message over the size limit; dropped";
                drop = true;
                return;
            }
            if (!entry->m_bAnnounced) {
                const QString word = packet->m_strCommand.toLower();
                entry->m_bAnnounced =
                    word == QLatin1String("netannounce") || word == QLatin1String("reconnect");
            }
            m_events.push_back({conn, std::move(packet), CIoEvent::Kind::Packet});
        });
    if (!m_events.empty())
        m_sink.PushEvents(m_events);
    m_events.clear();
    if (drop || result != PacketFramer::Result::Ok) {
        if (!drop)
            qCInfo(lcIo) << "peer broke the framing rules; dropped";
        Close(conn, true);
        return;
    }
    // The message being framed is the last 'pending' bytes of the stream. Before sign-on its
    // first bytes are kept, so its command can be told.
    const qint64 pending = entry->m_framer.pendingBytes();
    if (pending == 0) {
        entry->m_baHead.clear();
    } else if (!entry->m_bSignedOn && !entry->m_bAnnounced) {
        const qsizetype keep = PacketFramer::kMaxHeaderBytes;
        if (pending <= bytes.size())
            entry->m_baHead = bytes.sliced(bytes.size() - pending, qMin<qint64>(pending, keep));
        else if (entry->m_baHead.size() < keep)
            entry->m_baHead += bytes.left(keep - entry->m_baHead.size());
    }
    if (OverSizeLimit(*entry, pending)) {
        qCInfo(lcIo) << "message over the size limit; dropped";
        Close(conn, true);
        return;
    }
    const qint64 grown = pending - entry->m_nCounted;
    entry->m_nCounted = pending;
    if (m_nInputTotal.fetch_add(grown) + grown > m_limits.m_nMaxInputTotal && grown > 0) {
        qCWarning(lcIo) << "input held for all connections over its limit; dropped the one adding";
        Close(conn, true);
    }
}

void CIoWorker::Sweep()
{
    const Clock::time_point now = Clock::now();
    const auto signOn = std::chrono::seconds(m_limits.m_nSignOnSeconds);
    const auto idle = std::chrono::seconds(m_limits.m_nIdleSeconds);
    std::vector<quint64> late;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        const Entry& e = *it.value();
        if (!e.m_bSignedOn && now - e.m_connected > signOn)
            late.push_back(it.key());
        else if (e.m_bSignedOn && !e.m_bPaused && now - e.m_lastRead > idle)
            late.push_back(it.key());
        else if (e.m_pSocket->bytesToWrite() > 0 && now - e.m_lastWritten > idle)
            late.push_back(it.key());
    }
    if (!late.empty())
        qCInfo(lcIo) << late.size() << "connections past their time limits closed";
    for (quint64 conn : late)
        Close(conn, true);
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
    m_nInputTotal -= entry->m_nCounted;
    delete entry;
    std::vector<CIoEvent> closed(1);
    closed[0].m_nConn = conn;
    m_sink.PushEvents(closed);
}
