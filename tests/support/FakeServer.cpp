/*
 * Plays the remote end on a loopback port: it accepts connections, tells from their first bytes
 * whether they speak HTTP or Packet messages, and records what arrives. HTTP requests get scripted
 * replies, and a CONNECT answered with 200 turns its connection over to Packet messages for good.
 * Packets of all connections land in one list, with a parallel list saying which connection
 * brought each. The waiting methods run the event loop, which is what lets the sockets make
 * progress. Listen has to succeed before ResumeListening, which reuses its port.
 */
#include "FakeServer.h"

#include <QTcpSocket>
#include <QTest>

struct FakeServer::Connection
{
    enum class Kind
    {
        Unknown,  // too few bytes to tell yet
        Protocol, // Packet messages
        Http,     // HTTP requests (proxy or web server)
        Tunnel,   // after a 200 to CONNECT: Packet messages
    };

    QTcpSocket* m_pSocket = nullptr; // child of the server object
    Kind m_kind = Kind::Unknown;
    // Also holds the first bytes while the kind is still unknown.
    QByteArray m_baHttp;     // HTTP bytes not yet handled
    QByteArray m_baReceived; // protocol bytes as received
    // One framer per connection, since a message may arrive in pieces between those of another
    // connection.
    PacketFramer m_framer;
    bool m_bOpen = true;
    // Position in m_listConnections; a closed connection keeps its entry, so the index stays
    // valid.
    int m_nIndex = 0;
};

FakeServer::FakeServer(QObject* parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &FakeServer::OnNewConnection);
}

FakeServer::~FakeServer()
{
    // Aborts the sockets while the Connection objects still exist, because the disconnected
    // handlers write to them.
    CloseAll();
}

bool FakeServer::Listen()
{
    // Port 0 lets the system pick a free one, so tests running side by side do not collide.
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        return false;
    // Kept because the server no longer knows its port once closed, and ResumeListening must
    // return to the same one.
    m_nPort = m_server.serverPort();
    return true;
}

void FakeServer::StopListening()
{
    // Only new connections are turned away; those already accepted stay open.
    m_server.close();
}

bool FakeServer::ResumeListening()
{
    return m_server.isListening() || m_server.listen(QHostAddress::LocalHost, m_nPort);
}

quint16 FakeServer::RefusingPort()
{
    // Binding and releasing a port yields a number where connecting is refused, as long as nothing
    // else takes it.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

int FakeServer::OpenConnectionCount() const
{
    int open = 0;
    for (const auto& connection : m_listConnections)
        open += connection->m_bOpen ? 1 : 0;
    return open;
}

bool FakeServer::WaitForConnections(int count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return ConnectionCount() >= count; }, timeoutMs);
}

void FakeServer::OnNewConnection()
{
    // One signal may stand for several waiting connections, hence the loop.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        auto connection = std::make_unique<Connection>();
        connection->m_pSocket = socket;
        connection->m_nIndex = int(m_listConnections.size());
        socket->setParent(this);
        // Stays valid as the list grows, since the list moves its unique_ptrs and not the objects
        // they own.
        Connection* raw = connection.get();
        m_listConnections.push_back(std::move(connection));
        connect(socket, &QTcpSocket::readyRead, this, [this, raw] { OnReadyRead(*raw); });
        connect(socket, &QTcpSocket::disconnected, this, [raw] { raw->m_bOpen = false; });
        if (m_bCloseOnAccept)
            CloseConnection(raw->m_nIndex);
        else if (socket->bytesAvailable() > 0)
            OnReadyRead(*raw);
    }
}

void FakeServer::OnReadyRead(Connection& connection)
{
    const QByteArray bytes = connection.m_pSocket->readAll();
    if (bytes.isEmpty())
        return;
    switch (connection.m_kind) {
    case Connection::Kind::Protocol:
    case Connection::Kind::Tunnel:
        FeedProtocol(connection, bytes);
        return;
    case Connection::Kind::Http:
        connection.m_baHttp += bytes;
        HandleHttp(connection);
        return;
    case Connection::Kind::Unknown:
        connection.m_baHttp += bytes;
        break;
    }
    // Tell by the first word: the protocol line never starts with an HTTP method.
    const QByteArray& head = connection.m_baHttp;
    // The space belongs to the match, so a longer word that merely begins like a method does not
    // count.
    static const QByteArray methods[] = {"CONNECT ", "GET ", "HEAD ", "POST "};
    bool couldBeHttp = false;
    for (const QByteArray& method : methods) {
        if (head.startsWith(method)) {
            connection.m_kind = Connection::Kind::Http;
            HandleHttp(connection);
            return;
        }
        // True while the bytes so far are the start of a method: "PO" waits for more, whereas "PA"
        // fits none and means Packet messages.
        couldBeHttp = couldBeHttp || method.startsWith(head);
    }
    if (couldBeHttp)
        return; // wait for more bytes
    connection.m_kind = Connection::Kind::Protocol;
    // The bytes gathered while guessing are the start of the first message and must reach the
    // framer before later ones.
    const QByteArray protocolBytes = connection.m_baHttp;
    connection.m_baHttp.clear();
    FeedProtocol(connection, protocolBytes);
}

void FakeServer::HandleHttp(Connection& connection)
{
    while (connection.m_kind == Connection::Kind::Http) {
        // CONNECT requests end with two bare line feeds; others with CR LF CR LF.
        qsizetype end = connection.m_baHttp.indexOf("\r\n\r\n");
        qsizetype endLength = 4;
        const qsizetype bare = connection.m_baHttp.indexOf("\n\n");
        // The earlier terminator wins. "CONNECT h:1 HTTP/1.0" followed by two line feeds has bare
        // at 20, so 22 bytes are taken. CR LF CR LF never matches the bare form, as a CR stands
        // between its line feeds.
        if (bare >= 0 && (end < 0 || bare < end)) {
            end = bare;
            endLength = 2;
        }
        if (end < 0)
            return;
        const QByteArray request = connection.m_baHttp.left(end + endLength);
        connection.m_baHttp.remove(0, end + endLength);
        m_listHttpRequests.append(request);
        // The request is already recorded, so a test can see it arrive and then watch the client
        // wait in vain.
        if (m_bHttpSilent)
            continue;
        if (request.startsWith("CONNECT ")) {
            const QByteArray reply =
                m_listConnectReplies.isEmpty() ? Reply200() : m_listConnectReplies.takeFirst();
            connection.m_pSocket->write(reply);
            // Only the status line decides, so a 200 elsewhere in a refusal opens no tunnel. After
            // a refusal the connection stays HTTP and the client may send another CONNECT on it.
            const QByteArray statusLine = reply.left(reply.indexOf('\n'));
            if (statusLine.contains(" 200")) {
                connection.m_kind = Connection::Kind::Tunnel;
                // Bytes that followed the CONNECT in the same read already belong to the tunnel.
                const QByteArray rest = connection.m_baHttp;
                connection.m_baHttp.clear();
                if (!rest.isEmpty())
                    FeedProtocol(connection, rest);
            }
        } else {
            // Queued replies are used up first, one per request; after that the standing reply
            // serves.
            connection.m_pSocket->write(m_listGetReplies.isEmpty() ? m_baGetReply
                                                                   : m_listGetReplies.takeFirst());
            // Closes only after the reply has been written out, unlike abort.
            connection.m_pSocket->disconnectFromHost();
            return;
        }
    }
}

void FakeServer::FeedProtocol(Connection& connection, const QByteArray& bytes)
{
    // Kept before framing, so even an unfinished message shows in ReceivedBytes.
    connection.m_baReceived += bytes;
    connection.m_framer.feed(bytes, [this, &connection](std::unique_ptr<Packet> packet) {
        // Both lists are filled before the signal, so a slot can look up the packet and its
        // connection by the index it gets.
        m_listPackets.push_back(std::move(packet));
        m_listPacketConnections.push_back(connection.m_nIndex);
        Q_EMIT packetReceived(int(m_listPackets.size()) - 1);
    });
}

void FakeServer::CloseConnection(int index)
{
    Connection* connection = Target(index);
    if (!connection)
        return;
    // Cleared at once, so that Target already passes over this connection while its socket is
    // still sending.
    connection->m_bOpen = false;
    connection->m_pSocket->disconnectFromHost();
}

void FakeServer::CloseAll()
{
    for (const auto& connection : m_listConnections) {
        connection->m_bOpen = false;
        connection->m_pSocket->abort();
    }
}

FakeServer::Connection* FakeServer::Target(int index)
{
    // A given index finds even a closed connection; a negative one means the newest still open.
    // With 0, 1 and 2 accepted and 2 closed, -1 gives 1.
    if (index >= 0)
        return index < ConnectionCount() ? m_listConnections[size_t(index)].get() : nullptr;
    for (auto it = m_listConnections.rbegin(); it != m_listConnections.rend(); ++it) {
        if ((*it)->m_bOpen)
            return it->get();
    }
    return nullptr;
}

const Packet* FakeServer::PacketAt(int index) const
{
    if (index < 0 || index >= PacketCount())
        return nullptr;
    return m_listPackets[size_t(index)].get();
}

int FakeServer::PacketConnection(int index) const
{
    if (index < 0 || index >= PacketCount())
        return -1;
    return m_listPacketConnections[size_t(index)];
}

QStringList FakeServer::Commands() const
{
    QStringList commands;
    for (const auto& packet : m_listPackets)
        commands.append(packet->m_strCommand.toUpper());
    return commands;
}

QStringList FakeServer::FirstStrings() const
{
    QStringList texts;
    for (const auto& packet : m_listPackets)
        texts.append(packet->GetStringAtIndex(0));
    return texts;
}

const Packet* FakeServer::NextPacket(int timeoutMs)
{
    // The position moves on only when a packet is returned, so a timeout skips nothing.
    if (!QTest::qWaitFor([&] { return PacketCount() > m_nNextPacket; }, timeoutMs))
        return nullptr;
    return PacketAt(m_nNextPacket++);
}

const Packet* FakeServer::WaitForCommand(const QString& command, int from, int timeoutMs)
{
    const Packet* found = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            // Starts at from, which must not be negative, and keeps the first match. NextPacket's
            // position is untouched; to find a later packet of the same command, pass an index
            // beyond the earlier one.
            for (int i = from; i < PacketCount() && !found; ++i) {
                if (PacketAt(i)->m_strCommand.compare(command, Qt::CaseInsensitive) == 0)
                    found = PacketAt(i);
            }
            return found != nullptr;
        },
        timeoutMs);
    return found;
}

bool FakeServer::WaitForPacketCount(int count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return PacketCount() >= count; }, timeoutMs);
}

bool FakeServer::WaitForHttpRequests(int count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return m_listHttpRequests.size() >= count; }, timeoutMs);
}

void FakeServer::Send(const Packet& packet, int connection)
{
    QByteArray bytes;
    packet.MakeBuffer(bytes);
    SendRaw(bytes, connection);
}

void FakeServer::SendRaw(const QByteArray& bytes, int index)
{
    // With no matching connection the bytes are dropped silently.
    if (Connection* connection = Target(index))
        connection->m_pSocket->write(bytes);
}

QByteArray FakeServer::ReceivedBytes(int index) const
{
    // A negative index gives nothing here; it does not mean the newest connection as in Target.
    if (index < 0 || index >= ConnectionCount())
        return {};
    return m_listConnections[size_t(index)]->m_baReceived;
}

void FakeServer::AddConnectReply(const QByteArray& reply)
{
    // HandleHttp takes these in the order added, one per CONNECT, and falls back to Reply200 when
    // none is left.
    m_listConnectReplies.append(reply);
}
