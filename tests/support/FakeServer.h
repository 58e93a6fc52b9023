#pragma once

// A scripted server on loopback for wire tests. It accepts connections on an ephemeral port and
// tells by the first bytes what each one speaks:
//  - the protocol: every Packet received is recorded in arrival order (over all connections);
//  - HTTP: a CONNECT request is answered with the next scripted reply (default: 200), and
//    after a 200 the connection carries the protocol, as a tunnel to this same server; a GET
//    request is answered with the scripted page and the connection is closed.
// Everything runs on the test's thread: wait with the Wait* functions or QTRY_* so that its event
// loop turns while the client works on its own thread.

#include "Packet.h"
#include "PacketFramer.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTcpServer>

#include <memory>
#include <vector>

class QTcpSocket;

class FakeServer : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDefaultWaitMs = 10000;

    explicit FakeServer(QObject* parent = nullptr);
    ~FakeServer() override;

    // --- Listening
    bool Listen(); // 127.0.0.1 on an ephemeral port
    QString Host() const { return QStringLiteral("127.0.0.1"); }
    quint16 Port() const { return m_nPort; }
    void StopListening();   // later connects are refused; open connections stay
    bool ResumeListening(); // on the same port
    // A port on which nothing listens: a connect to it is refused.
    static quint16 RefusingPort();

    // --- Connections
    int ConnectionCount() const { return int(m_listConnections.size()); } // accepted so far
    int OpenConnectionCount() const;
    bool WaitForConnections(int count, int timeoutMs = kDefaultWaitMs);
    void CloseConnection(int index = -1); // -1: the latest
    void CloseAll();
    // Accepted connections are closed at once (a server that drops every client).
    void SetCloseOnAccept(bool close) { m_bCloseOnAccept = close; }

    // --- Protocol
    int PacketCount() const { return int(m_listPackets.size()); }
    const Packet* PacketAt(int index) const;
    int PacketConnection(int index) const; // the connection a packet arrived on
    // Command words in arrival order, upper-cased.
    QStringList Commands() const;
    // The first string parameter of every packet, in arrival order (handy to tell messages apart).
    QStringList FirstStrings() const;
    // The next packet not yet returned by NextPacket, waiting for it; null on timeout.
    const Packet* NextPacket(int timeoutMs = kDefaultWaitMs);
    // The first packet with this command word (any case) at or after index from; null on timeout.
    const Packet* WaitForCommand(const QString& command, int from = 0,
                                 int timeoutMs = kDefaultWaitMs);
    bool WaitForPacketCount(int count, int timeoutMs = kDefaultWaitMs);
    // To the given connection (-1: the latest open one).
    void Send(const Packet& packet, int connection = -1);
    void SendRaw(const QByteArray& bytes, int connection = -1);
    // Bytes received on a protocol or tunnel connection after the HTTP exchange, if any.
    QByteArray ReceivedBytes(int connection) const;

    // --- HTTP (proxy and web server)
    // Replies to the next CONNECT requests, in order; once used up, CONNECT gets 200.
    void AddConnectReply(const QByteArray& reply);
    // Replies to the next GET requests, in order; once used up, every GET gets the one of
    // SetGetReply. Each is sent whole, then the connection closes.
    void AddGetReply(const QByteArray& reply) { m_listGetReplies.append(reply); }
    void SetGetReply(const QByteArray& reply) { m_baGetReply = reply; }
    // Read HTTP requests but never answer them (a proxy that hangs).
    void SetHttpSilent(bool silent) { m_bHttpSilent = silent; }
    // Every HTTP request head received ("CONNECT host:port HTTP/1.0\n\n", ...), in order.
    QList<QByteArray> HttpRequests() const { return m_listHttpRequests; }
    bool WaitForHttpRequests(int count, int timeoutMs = kDefaultWaitMs);

    static QByteArray Reply200() { return "HTTP/1.0 200 Connection established\r\n\r\n"; }

Q_SIGNALS:
    void packetReceived(int index);

private:
    struct Connection;

    void OnNewConnection();
    void OnReadyRead(Connection& connection);
    void HandleHttp(Connection& connection);
    void FeedProtocol(Connection& connection, const QByteArray& bytes);
    Connection* Target(int index);

    QTcpServer m_server;
    quint16 m_nPort = 0;
    bool m_bCloseOnAccept = false;
    std::vector<std::unique_ptr<Connection>> m_listConnections;
    std::vector<std::unique_ptr<Packet>> m_listPackets;
    std::vector<int> m_listPacketConnections;
    int m_nNextPacket = 0;
    QList<QByteArray> m_listConnectReplies;
    QList<QByteArray> m_listGetReplies;
    QByteArray m_baGetReply;
    bool m_bHttpSilent = false;
    QList<QByteArray> m_listHttpRequests;
};
