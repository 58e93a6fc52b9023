/*
 * Answers a single HTTP request line per connection with a page built in memory, driven by Qt
 * signals. OnConnection takes in each new socket, OnReadable waits for its first full line and
 * passes it to Reply, and the socket closes once the answer is sent. Listen must run first, since
 * it creates the listener that the other steps use. The replies depend only on the request line
 * and the guide address.
 */
#include "WebServer.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {
QByteArray Response(const char* status, const QByteArray& body)
{
    return QByteArray("HTTP/1.0 ") + status +
           "\r\nContent-Type: text/html; charset=utf-8\r\nPragma: no-cache\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}
} // namespace

CWebServer::CWebServer(QString guideAddress, QObject* parent)
    : QObject(parent), m_strGuideAddress(std::move(guideAddress))
{
}

bool CWebServer::Listen(const QHostAddress& address, quint16 port, QString* error)
{
    m_pListener = new QTcpServer(this);
    connect(m_pListener, &QTcpServer::newConnection, this, &CWebServer::OnConnection);
    if (!m_pListener->listen(address, port)) {
        *error = m_pListener->errorString();
        return false;
    }
    return true;
}

quint16 CWebServer::Port() const
{
    // After listening on port 0 this gives the port the system picked.
    return m_pListener ? m_pListener->serverPort() : 0;
}

QByteArray CWebServer::Reply(const QByteArray& requestLine) const
{
    // simplified() also strips the line's CR LF, so "GET /\r\n" without a version still yields two
    // words.
    const QList<QByteArray> words = requestLine.simplified().split(' ');
    if (words.size() < 2 || (words[0] != "GET" && words[0] != "HEAD"))
        return Response("400 Bad Request", "<HTML><BODY>Bad request</BODY></HTML>");
    QByteArray path = words[1];
    // A request through a proxy names the whole address: keep only its path.
    if (path.startsWith("http://")) {
        const qsizetype slash = path.indexOf('/', 7);
        path = slash < 0 ? QByteArray("/") : path.mid(slash);
    }
    if (const qsizetype query = path.indexOf('?'); query >= 0)
        path.truncate(query);

    if (path == "/guide_v2.html")
        return Response("200 OK", "<HTML><HEAD><TITLE>Quorvantis servers</TITLE></HEAD><BODY>\n"
                                  "Quorvantis Server = " +
                                      m_strGuideAddress.toUtf8() +
                                      " - Status OK<BR>\n</BODY></HTML>");
    if (path == "/help_v2.htm")
        return Response(
            "200 OK",
            "<HTML><HEAD><TITLE>Quorvantis help</TITLE></HEAD><BODY>\n"
            "<H1>Quorvantis</H1>\n"
            "<P>Sign on with your e-mail address and password. New users register with the "
            "New User button of the sign-on window.</P>\n"
            "<P>Add friends with the Contact List editor, send them messages whether they are "
            "online or not, and find other users with Find A Friend or Browse Online Users.</P>\n"
            "<P>This server: " +
                m_strGuideAddress.toUtf8() + "</P>\n</BODY></HTML>");
    if (path == "/")
        return Response("200 OK", "<HTML><BODY>Quorvantis server - Status OK</BODY></HTML>");
    return Response("404 Not Found", "<HTML><BODY>Not found</BODY></HTML>");
}

void CWebServer::OnConnection()
{
    while (QTcpSocket* socket = m_pListener->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnReadable(socket); });
        // Deleting the socket also cancels the timer below, whose context object it is.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // A peer that never finishes its request is not kept.
        QTimer::singleShot(kRequestTimeoutMs, socket, [socket] { socket->abort(); });
    }
}

void CWebServer::OnReadable(QTcpSocket* socket)
{
    // A line may arrive in pieces, so a partial one stays buffered until the next readyRead, up to
    // 8192 bytes.
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxRequestBytes)
            socket->abort();
        return;
    }
    const QByteArray line = socket->readLine(kMaxRequestBytes);
    // Later header lines would otherwise trigger a second reply; the deleteLater connection stays,
    // as its receiver is the socket.
    socket->disconnect(this);
    socket->write(Reply(line));
    // Closes only after the pending reply bytes are written, where abort() would discard them.
    socket->disconnectFromHost();
}
