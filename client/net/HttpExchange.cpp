/*
 * Runs short HTTP conversations on a socket with blocking waits, each measured against a deadline.
 * OpenTunnel chains most of the pieces: it resolves the proxy name, connects, then sends one
 * CONNECT request after another and reads each reply until a server is accepted. ReadJoinedReply
 * gathers a web page from ReadLine in the same way. The functions share nothing but the socket,
 * whose own buffer holds whatever has arrived and not yet been read, so each step must leave it
 * exactly at the start of the next reply.
 */
#include "net/HttpExchange.h"

#include "net/HttpText.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QHostInfo>
#include <QLoggingCategory>
#include <QTcpSocket>
#include <QTimer>

Q_LOGGING_CATEGORY(lcHttp, "qv.net.http", QtWarningMsg)

namespace HttpExchange {

// A failed lookup gives an empty address list, and a host with only IPv6 addresses matches nothing
// in the loop; both end with the name itself, which the socket then resolves again when it
// connects.
QString ResolveProxyName(const QString& name)
{
    if (name.isEmpty())
        return name;
    const QHostInfo info = QHostInfo::fromName(name);
    for (const QHostAddress& address : info.addresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            return address.toString();
    }
    return name;
}

namespace {

constexpr int kCancelSliceMs = 100;

// The next wait: what is left of the deadline, in slices when the wait may be cancelled.
int Slice(const QDeadlineTimer& deadline, const CancelCheck& cancelled)
{
    // The floor of 1 ms still gives the socket a brief look when the deadline has just passed.
    // With a cancel check and 250 ms left, the waits come out as 100, 100 and 50.
    const qint64 left = qMax<qint64>(1, deadline.remainingTime());
    return int(cancelled ? qMin<qint64>(left, kCancelSliceMs) : left);
}

bool WaitConnected(QTcpSocket& socket, int timeoutMs, const CancelCheck& cancelled)
{
    if (!cancelled)
        return socket.waitForConnected(timeoutMs);
    const QDeadlineTimer deadline(timeoutMs);
    // Unconnected counts as settled because a failed attempt falls back to that state. Expiry and
    // cancelling settle the wait too, so the result is read from the state afterwards and not from
    // what ended the loop.
    const auto settled = [&] {
        const auto state = socket.state();
        return state == QAbstractSocket::ConnectedState ||
               state == QAbstractSocket::UnconnectedState || deadline.hasExpired() || cancelled();
    };
    // An attempt that is already decided skips the event loop. Otherwise a state change ends it at
    // once, while expiry or a cancel is noticed at the next tick, up to 100 ms late.
    if (!settled()) {
        QEventLoop loop;
        QTimer poll; // also sees a state change while the socket's signals are blocked
        poll.setInterval(kCancelSliceMs);
        const auto check = [&] {
            if (settled())
                loop.quit();
        };
        QObject::connect(&poll, &QTimer::timeout, &loop, check);
        QObject::connect(&socket, &QAbstractSocket::stateChanged, &loop, check);
        poll.start();
        loop.exec();
    }
    return socket.state() == QAbstractSocket::ConnectedState;
}

} // namespace

bool Connect(QTcpSocket& socket, const QString& host, int port, int timeoutMs,
             const CancelCheck& cancelled)
{
    // The range is checked before the cast to 16 bits, where 65536 would silently become port 0.
    if (host.isEmpty() || port < 0 || port > 65535)
        return false;
    socket.connectToHost(host, quint16(port));
    if (WaitConnected(socket, timeoutMs, cancelled)) {
        // Messages are small and each should leave at once, not wait for the previous
        // segment's acknowledgement.
        socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        return true;
    }
    qCDebug(lcHttp) << "connect to" << host << port << "failed:" << socket.errorString();
    // Drops an attempt that may still be under way, so the socket is unconnected again when the
    // caller gets false.
    socket.abort();
    return false;
}

bool SendAll(QTcpSocket& socket, const QByteArray& bytes, int timeoutMs,
             const CancelCheck& cancelled)
{
    // The write only queues the bytes in the socket's buffer; the loop below pushes them out.
    // After a false result part of the request may already have left, so the stream cannot be
    // reused for another one.
    if (socket.write(bytes) != bytes.size())
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    while (socket.bytesToWrite() > 0) {
        // A wait that moved bytes goes straight round again; the deadline and the cancel check are
        // consulted only after one that moved none.
        if (socket.waitForBytesWritten(Slice(deadline, cancelled)))
            continue;
        if (socket.state() != QAbstractSocket::ConnectedState || deadline.hasExpired() ||
            (cancelled && cancelled()))
            return false;
    }
    return true;
}

LineResult ReadLine(QTcpSocket& socket, QByteArray& line, int timeoutMs,
                    const CancelCheck& cancelled)
{
    line.clear();
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // Buffered data is looked at before the connection state and the deadline, so a complete
        // line that has already arrived is delivered even after the peer closed or the time ran
        // out.
        if (socket.canReadLine()) {
            line = socket.readLine(kMaxReplyBytes);
            // A line longer than the limit is cut by readLine and has no line feed at its end,
            // hence the test before chopping.
            if (line.endsWith('\n'))
                line.chop(1);
            return LineResult::Line;
        }
        if (socket.bytesAvailable() >= kMaxReplyBytes) {
            line = socket.read(kMaxReplyBytes); // an endless line: hand it over in pieces
            return LineResult::Line;
        }
        if (socket.state() != QAbstractSocket::ConnectedState) {
            if (socket.bytesAvailable() == 0)
                return LineResult::End;
            line = socket.readAll(); // the last line, without a line feed
            return LineResult::Line;
        }
        if (deadline.hasExpired() || (cancelled && cancelled()))
            return LineResult::Timeout;
        if (!socket.waitForReadyRead(Slice(deadline, cancelled))) {
            if (socket.state() != QAbstractSocket::ConnectedState)
                continue; // closed: what is left is the last line
            // A slice that merely ran out is no error: the next pass decides whether the whole
            // deadline is over.
            if (socket.error() != QAbstractSocket::SocketTimeoutError)
                return LineResult::Error;
        }
    }
}

static void StripLineEnd(QByteArray& line)
{
    while (line.endsWith('\r') || line.endsWith('\n'))
        line.chop(1);
}

// A timeout, a cancel or an error ends the reading like a normal end does, so the caller gets the
// text so far and must judge from its content whether it is complete.
QString ReadJoinedReply(QTcpSocket& socket, const ConnectionSettings& settings,
                        const CancelCheck& cancelled)
{
    QByteArray joined;
    QByteArray line;
    int wait = settings.m_nReplyTimeoutMs;
    const QDeadlineTimer whole(settings.m_nExchangeTimeoutMs);
    while (joined.size() < kMaxReplyBytes) {
        // The first line may take the reply timeout and later ones the line timeout, but never
        // more than the exchange has left: 28 s into a 30 s exchange, a 5 s line wait shrinks to 2
        // s.
        if (ReadLine(socket, line, int(qMin<qint64>(wait, whole.remainingTime())), cancelled) !=
            LineResult::Line)
            break;
        StripLineEnd(line);
        static const QByteArray endTag = "</HTML>";
        // Only the new line and the few bytes before it can complete the tag.
        const qsizetype searchFrom = qMax<qsizetype>(0, joined.size() - (endTag.size() - 1));
        joined += line;
        if (joined.indexOf(endTag, searchFrom) >= 0)
            break;
        wait = settings.m_nLineTimeoutMs;
    }
    // The last line can carry the text past the limit, so it is cut here. Latin-1 turns each byte
    // into one character and cannot fail on odd bytes.
    return QString::fromLatin1(joined.left(kMaxReplyBytes));
}

// Port 80 is the HTTP default and is left out; with 8080 the result is the host followed by
// ":8080".
static QString WebHostPart(const ConnectionSettings& settings)
{
    if (settings.m_nWebPort == 80)
        return settings.m_strPublicHost;
    return settings.m_strPublicHost + QLatin1Char(':') + QString::number(settings.m_nWebPort);
}

// The full URL in the request line is the form a proxy needs to find the host. Under HTTP/1.0 the
// server normally closes after its reply, which ends the reading of a page that lacks the closing
// tag.
QByteArray GuideRequest(const ConnectionSettings& settings)
{
    const QByteArray host = WebHostPart(settings).toLatin1();
    return "GET http://" + host + "/guide_v2.html HTTP/1.0\r\n" + "Pragma: no-cache\r\n" +
           "Host: " + host + "\r\n\r\n";
}

QByteArray ProbeRequest(const ConnectionSettings& settings)
{
    const QByteArray host = WebHostPart(settings).toLatin1();
    return "GET / HTTP/1.0\r\nPragma: no-cache\r\nHost: " + host + "\r\n\r\n";
}

QByteArray ConnectRequestLine(const ServerAddress& server)
{
    return "CONNECT " + server.ToString().toLatin1() + " HTTP/1.0\n\n";
}

namespace {

enum class ReplyOutcome
{
    Accepted,
    Refused, // a complete refusal; the connection can carry the next CONNECT
    Failed,  // a silence, a socket error or a closed connection: the attempt is over
};

// Reads one CONNECT reply: the status line, the header lines up to the empty line and, for a
// refusal, its body, so that the next request starts on a clean stream.
ReplyOutcome ReadConnectReply(QTcpSocket& socket, const ConnectionSettings& settings,
                              const CancelCheck& cancelled)
{
    QByteArray statusLine;
    if (ReadLine(socket, statusLine, settings.m_nReplyTimeoutMs, cancelled) != LineResult::Line)
        return ReplyOutcome::Failed;
    qCDebug(lcHttp) << "proxy replied" << statusLine;
    // Stays -1 until a header gives a valid length; other headers leave it alone, and a repeated
    // one overwrites it.
    qint64 bodyLength = -1;
    QByteArray line;
    int headerLines = 0;
    const QDeadlineTimer whole(settings.m_nExchangeTimeoutMs);
    for (;;) {
        const int wait = int(qMin<qint64>(settings.m_nLineTimeoutMs, whole.remainingTime()));
        if (ReadLine(socket, line, wait, cancelled) != LineResult::Line)
            return ReplyOutcome::Failed;
        StripLineEnd(line);
        if (line.isEmpty())
            break;
        // Bounds the header count, since a proxy sending short lines quickly would meet no line
        // timeout.
        if (++headerLines > 100)
            return ReplyOutcome::Failed;
        if (const qint64 length = HttpText::ContentLength(line); length >= 0)
            bodyLength = length;
    }
    // This comes before any body handling: after a 200 the bytes behind the empty line already
    // belong to the tunnelled protocol and must stay in the buffer.
    if (HttpText::IsStatus200(statusLine))
        return ReplyOutcome::Accepted;
    if (bodyLength > kMaxReplyBytes)
        return ReplyOutcome::Failed;
    if (bodyLength > 0) {
        const QDeadlineTimer deadline(settings.m_nLineTimeoutMs);
        // The body is left in the buffer until all of it is there, then read and discarded in one
        // go. Stopping short would make its remainder look like the next status line.
        while (socket.bytesAvailable() < bodyLength && !deadline.hasExpired() &&
               socket.state() == QAbstractSocket::ConnectedState && !(cancelled && cancelled()))
            socket.waitForReadyRead(Slice(deadline, cancelled));
        if (socket.bytesAvailable() < bodyLength)
            return ReplyOutcome::Failed;
        socket.read(bodyLength);
    } else {
        socket.readAll(); // no length given: take what has come with the reply
    }
    // A proxy that closes after refusing ends the attempt, even if more servers are on the list.
    return socket.state() == QAbstractSocket::ConnectedState ? ReplyOutcome::Refused
                                                             : ReplyOutcome::Failed;
}

} // namespace

bool OpenTunnel(QTcpSocket& socket, const ServerList& servers, const ConnectionSettings& settings,
                const CancelCheck& cancelled)
{
    const QString proxy = ResolveProxyName(settings.m_strProxy);
    if (!Connect(socket, proxy, settings.m_nProxyPort, settings.m_nConnectTimeoutMs, cancelled))
        return false;
    // Blocked signals are lost, not postponed: protocol bytes that arrive along with the 200 reply
    // raise no readyRead, so the caller has to check the buffer itself. On failure the connection
    // is left for the caller to close.
    const QSignalBlocker quiet(socket);
    for (const ServerAddress& server : servers) {
        if (!SendAll(socket, ConnectRequestLine(server), settings.m_nConnectTimeoutMs, cancelled))
            return false;
        switch (ReadConnectReply(socket, settings, cancelled)) {
        case ReplyOutcome::Accepted:
            return true;
        case ReplyOutcome::Refused:
            continue;
        case ReplyOutcome::Failed:
            return false;
        }
    }
    return false;
}

} // namespace HttpExchange
