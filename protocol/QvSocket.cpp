/*
 * Connects a TCP socket to the message framer. readyRead leads to OnReceive, which reads what is
 * available, feeds it to m_framer and passes a delivered packet, HTTP text or broken stream to a
 * virtual hook. Sends go the other way through SendBuffer, which blocks until the bytes are
 * written, the deadline passes or the connection fails. Receive and ReadString bypass the framer
 * while m_bBlockingRead is set. Sends are refused until Init sets m_bConnected.
 */
#include "QvSocket.h"

#include "PacketParser.h"

#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QThread>

Q_LOGGING_CATEGORY(lcNet, "qv.net", QtWarningMsg)

namespace {

const char kAcceptance[] = "Thank you! May I have another.\n";
const char kRefusal[] = "Quorvantis/2.0 - No thank you.\n";

} // namespace

QvSocket::QvSocket(QObject* parent) : QTcpSocket(parent)
{
    connect(this, &QIODevice::readyRead, this, &QvSocket::OnReceive);
}

QvSocket::~QvSocket()
{
    m_bConnected = 0;
    // Signals are no use to anyone while this object is going away.
    blockSignals(true);
    abort();
}

void QvSocket::Init()
{
    m_bConnected = 1;
}

// Reports the flag set by Init and cleared when this side ends the connection, not the TCP state
// itself.
int QvSocket::isConnected() const
{
    return m_bConnected;
}

// Returns 0 when nothing was attempted, 1 when the bytes were handed over, and -1 when the send
// failed and the connection was dropped.
int QvSocket::SendPacket(const Packet* packet)
{
    if (!m_bConnected || !packet)
        return 0;
    QByteArray bytes;
    packet->MakeBuffer(bytes);
    return SendBuffer(bytes.constData(), bytes.size());
}

int QvSocket::SendString(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return SendBuffer(bytes.constData(), bytes.size());
}

int QvSocket::SendYesMessage()
{
    return SendString(QString::asprintf("%s%s", kAcceptance, "\n"));
}

int QvSocket::SendNoMessage(int code)
{
    return SendString(QString::asprintf("%s: %d\n", kRefusal, code));
}

void QvSocket::setBlockingLimits(int sendMs, int readMs)
{
    m_nSendLimitMs = sendMs;
    m_nReadLimitMs = readMs;
}

void QvSocket::dropConnection()
{
    // Cleared first, so a slot run by abort's signals already sees the socket as not connected.
    m_bConnected = 0;
    abort();
}

int QvSocket::SendBuffer(const char* bytes, qsizetype count)
{
    if (!m_bConnected)
        return 0;
    // One deadline covers the whole send, not each chunk: 2500 bytes go out as 1024, 1024 and 452
    // within the same limit.
    QDeadlineTimer deadline(m_nSendLimitMs);
    for (qsizetype sent = 0; sent < count;) {
        const qsizetype chunk = qMin(kSendChunk, count - sent);
        if (write(bytes + sent, chunk) != chunk) {
            qCDebug(lcNet) << "send failed:" << errorString();
            dropConnection();
            return -1;
        }
        while (bytesToWrite() > 0) {
            // A false result while still connected and past the deadline is a timeout, left to the
            // check after the loop; any other false result is a failure. The wait is at least 1 ms
            // because a timeout of -1 would mean waiting without end.
            if (!waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime()))) &&
                (state() != ConnectedState || !deadline.hasExpired())) {
                qCDebug(lcNet) << "send failed:" << errorString();
                dropConnection();
                return -1;
            }
            if (deadline.hasExpired())
                break;
        }
        sent += chunk;
        if (sent < count && deadline.hasExpired()) {
            // Half a message would corrupt the peer's framing for everything after it, so a
            // send that cannot finish in time ends the connection instead.
            qCDebug(lcNet) << "send timed out after" << sent << "of" << count << "bytes";
            dropConnection();
            return -1;
        }
        if (sent < count)
            QThread::msleep(1);
    }
    return 1;
}

void QvSocket::OnReceive()
{
    if (m_bBlockingRead)
        return;
    const qint64 available = bytesAvailable();
    if (available <= 0)
        return;
    const QByteArray bytes = read(available);
    m_nReceived += bytes.size();
    PacketFramer::Result result = PacketFramer::Result::Ok;
    try {
        result =
            m_framer.feed(bytes, [this](std::unique_ptr<Packet> p) { processPacket(p.get()); });
    } catch (const std::exception& e) {
        // A hook that fails ends this notification quietly; the framer has already moved past
        // the message it was handed, and what is pending stays pending.
        qCDebug(lcNet) << "receive ended early:" << e.what();
        return;
    }
    switch (result) {
    case PacketFramer::Result::Ok:
        break;
    case PacketFramer::Result::Http: {
        // The text is copied because clear() empties the string httpText() refers to. Clearing
        // before the hook also lets the framer accept bytes again.
        const QString text = m_framer.httpText();
        m_framer.clear();
        processHTTP(text);
        break;
    }
    case PacketFramer::Result::Broken:
        m_framer.clear();
        qCDebug(lcNet) << "peer broke the framing rules; dropping the connection";
        processBroken();
        break;
    }
}

void QvSocket::processHTTP(const QString& text)
{
    Q_UNUSED(text);
    m_bConnected = 0;
    close();
}

// The packet belongs to OnReceive's sink and is destroyed after this returns, so an override must
// not keep the pointer.
void QvSocket::processPacket(Packet* packet)
{
    Q_UNUSED(packet);
}

void QvSocket::processBroken()
{
    dropConnection();
}

void QvSocket::waitReadable(qint64 atLeast)
{
    QDeadlineTimer deadline(m_nReadLimitMs);
    // The byte count is tested first, so bytes already buffered satisfy the wait even after a
    // disconnect.
    while (bytesAvailable() < atLeast) {
        if (state() != ConnectedState)
            throw QvSocketException("socket error");
        if (deadline.hasExpired())
            throw QvSocketException("timed out waiting for data");
        if (!waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))) &&
            bytesAvailable() < atLeast && state() != ConnectedState)
            throw QvSocketException("socket error");
    }
}

namespace {

// While a blocking reader waits, readyRead must not hand the bytes to the framer; what is left
// afterwards goes to the framer from the event loop.
class BlockingRead
{
public:
    BlockingRead(QvSocket* socket, bool& flag) : m_socket(socket), m_flag(flag), m_was(flag)
    {
        m_flag = true;
    }
    // Receive called inside ReadString finds the flag already set, so only the outermost guard
    // clears it and queues OnReceive. This also happens when the reader throws.
    ~BlockingRead()
    {
        m_flag = m_was;
        if (!m_was && m_socket->bytesAvailable() > 0)
            QMetaObject::invokeMethod(m_socket, &QvSocket::OnReceive, Qt::QueuedConnection);
    }

private:
    QvSocket* m_socket;
    bool& m_flag;
    bool m_was;
};

} // namespace

// The line feed is consumed but not stored. Each byte gets its own read limit, so a slow line can
// take longer than one limit in total.
void QvSocket::ReadString(QString& text)
{
    text.clear();
    BlockingRead guard(this, m_bBlockingRead);
    QByteArray line;
    for (;;) {
        waitReadable(1);
        char c = 0;
        if (Receive(&c, 1) != 1)
            break;
        if (c == '\n')
            break;
        line.append(c);
    }
    text = QString::fromUtf8(line);
}

// Waits for the whole count before taking any byte, so a timeout leaves what has arrived in the
// socket for the framer.
int QvSocket::Receive(char* bytes, int count)
{
    if (count < 1)
        return 0;
    BlockingRead guard(this, m_bBlockingRead);
    waitReadable(count);
    int got = 0;
    while (got < count) {
        const qint64 n = read(bytes + got, count - got);
        if (n <= 0)
            break;
        got += int(n);
    }
    return got;
}

QString QvSocket::ReadStringFromBuffer(QString& text, const QByteArray& array, qsizetype& position)
{
    const qsizetype from = qMax<qsizetype>(0, position);
    const qsizetype end = PacketParser::FindLineEnd(array.constData(), from, array.size() - from);
    if (end < 0)
        throw PacketIncompleteException();
    text = QString::fromUtf8(array.constData() + from, end - from);
    position = end + 1;
    return text;
}
