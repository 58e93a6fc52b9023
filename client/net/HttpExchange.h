#pragma once

// Bounded blocking exchanges with a web server or an HTTP proxy on a QTcpSocket owned by the
// calling thread: connect, send a request, read a reply line by line, open a CONNECT tunnel.
// Every step waits at most the times given in ConnectionSettings.

#include "net/ConnectionSettings.h"
#include "net/ServerAddress.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QTcpSocket;

namespace HttpExchange {

// Asked between the slices of a wait; true makes the step give up at once (the request was
// overtaken, or the thread is stopping). Without one, a step waits in one piece.
using CancelCheck = std::function<bool()>;

// The largest reply text read from a web server or proxy; a longer one is cut there.
constexpr qsizetype kMaxReplyBytes = 1024 * 1024;

// The proxy host to connect to: the first IPv4 address the resolver knows for name, in dotted
// form, or name unchanged. Blocks while resolving.
QString ResolveProxyName(const QString& name);

// With a cancel check the connect waits in a local event loop (a timed-out waitForConnected
// cannot be resumed); the caller must cope with events delivered meanwhile.
bool Connect(QTcpSocket& socket, const QString& host, int port, int timeoutMs,
             const CancelCheck& cancelled = {});
bool SendAll(QTcpSocket& socket, const QByteArray& bytes, int timeoutMs,
             const CancelCheck& cancelled = {});

enum class LineResult
{
    Line,    // line holds one line without its line feed (a carriage return stays)
    End,     // the peer closed and nothing is left to read
    Timeout, // no line feed within the time allowed, or cancelled
    Error,   // a socket error
};
LineResult ReadLine(QTcpSocket& socket, QByteArray& line, int timeoutMs,
                    const CancelCheck& cancelled = {});

// Reads the reply lines, joined without their line ends, until the text contains "</HTML>",
// the reply ends, a wait runs out or the text reaches kMaxReplyBytes.
QString ReadJoinedReply(QTcpSocket& socket, const ConnectionSettings& settings,
                        const CancelCheck& cancelled = {});

// The request bytes sent to the web host or proxy.
QByteArray GuideRequest(const ConnectionSettings& settings);
QByteArray ProbeRequest(const ConnectionSettings& settings);
QByteArray ConnectRequestLine(const ServerAddress& server);

// Tunnels socket through the proxy of settings ("Proxy", "Port") to the first server of
// servers that the proxy accepts, all over one proxy connection. On success the socket
// carries the protocol as if connected to that server directly. The socket's signals are
// blocked during the exchange, so that its own readers never see the proxy's reply.
bool OpenTunnel(QTcpSocket& socket, const ServerList& servers, const ConnectionSettings& settings,
                const CancelCheck& cancelled = {});

} // namespace HttpExchange
