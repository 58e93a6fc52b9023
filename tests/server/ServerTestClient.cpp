/*
 * Lets blocking test code talk to the server over one socket. Outgoing packets are serialized and
 * flushed at once; incoming bytes pass from onReadyRead() through m_framer into the queue
 * m_received, from which waitFor() and next() take packets. These two drive the socket themselves,
 * so a test needs no event loop between steps. Call connectTo() first, then registerUser() for a
 * new address, then signOn() or signOnChain().
 */
#include "ServerTestClient.h"

#include <QHostAddress>

#include <QDeadlineTimer>
#include <QSignalSpy>

ServerTestClient::ServerTestClient(QString email, QObject* parent)
    : QObject(parent), m_strEmail(std::move(email))
{
    connect(&m_socket, &QTcpSocket::readyRead, this, &ServerTestClient::onReadyRead);
}

bool ServerTestClient::connectTo(quint16 port, const QString& source)
{
    // Binding has to come before connecting; port 0 leaves the choice of the local port to the
    // system.
    if (!source.isEmpty() && !m_socket.bind(QHostAddress(source), 0))
        return false;
    m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    return m_socket.waitForConnected(kWaitMs);
}

bool ServerTestClient::waitForDisconnected(int ms)
{
    // If the connection is already gone, its signal has passed and the spy would wait in vain.
    if (m_socket.state() == QAbstractSocket::UnconnectedState)
        return true;
    QSignalSpy spy(&m_socket, &QTcpSocket::disconnected);
    return spy.wait(ms) || m_socket.state() == QAbstractSocket::UnconnectedState;
}

void ServerTestClient::send(const QString& to, const QString& command, const QStringList& strings)
{
    Packet packet;
    packet.AddHeader(to, command, m_strEmail);
    for (const QString& s : strings)
        packet.AddStringParam(s);
    send(packet);
}

void ServerTestClient::send(const Packet& packet)
{
    QByteArray wire;
    packet.MakeBuffer(wire);
    sendRaw(wire);
}

void ServerTestClient::sendRaw(const QByteArray& bytes)
{
    m_socket.write(bytes);
    // Hands the bytes to the system now. close() aborts the socket, which would discard anything
    // still buffered.
    m_socket.flush();
}

void ServerTestClient::onReadyRead()
{
    // One read can hold part of a packet or several packets, so the callback may run not at all,
    // once or repeatedly.
    m_framer.feed(m_socket.readAll(),
                  [this](std::unique_ptr<Packet> p) { m_received.push_back(std::move(p)); });
}

std::unique_ptr<Packet> ServerTestClient::waitFor(const QString& command, int ms)
{
    const QString word = command.toLower();
    const QDeadlineTimer deadline(ms);
    for (;;) {
        // The queue is searched before the deadline and the connection are checked, so a packet
        // that came just before the server hung up is still found. Packets with other commands
        // stay queued in their order.
        for (auto it = m_received.begin(); it != m_received.end(); ++it) {
            if ((*it)->m_strCommand.toLower() == word) {
                std::unique_ptr<Packet> p = std::move(*it);
                m_received.erase(it);
                return p;
            }
        }
        if (deadline.hasExpired() || m_socket.state() != QAbstractSocket::ConnectedState)
            return nullptr;
        // readyRead is emitted from inside this call, and that is what fills m_received. At least
        // 1 ms is passed, since the deadline may run out after the check above.
        m_socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    }
}

std::unique_ptr<Packet> ServerTestClient::next(int ms)
{
    const QDeadlineTimer deadline(ms);
    while (m_received.empty()) {
        if (deadline.hasExpired() || m_socket.state() != QAbstractSocket::ConnectedState)
            return nullptr;
        m_socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    }
    std::unique_ptr<Packet> p = std::move(m_received.front());
    m_received.pop_front();
    return p;
}

bool ServerTestClient::has(const QString& command) const
{
    return countOf(command) > 0;
}

// Looks only at what is queued and does not read the socket. To show that something did not
// arrive, call roundTrip() first.
int ServerTestClient::countOf(const QString& command) const
{
    const QString word = command.toLower();
    int n = 0;
    for (const auto& p : m_received)
        if (p->m_strCommand.toLower() == word)
            ++n;
    return n;
}

bool ServerTestClient::roundTrip()
{
    send(QStringLiteral("SERVER"), QStringLiteral("REQUESTBLOCKLIST"));
    // An older BLOCKLIST still in the queue would be taken first, so the proof needs earlier ones
    // to have been taken out.
    return waitFor(QStringLiteral("BLOCKLIST")) != nullptr;
}

QString ServerTestClient::registerUser(const QString& nickname, const QString& password)
{
    // The parameters go by position: address, nickname, password, a number, then eight strings.
    Packet p;
    p.AddHeader(QStringLiteral("SERVER"), QStringLiteral("REGISTER"), m_strEmail);
    p.AddStringParam(m_strEmail);
    p.AddStringParam(nickname);
    p.AddStringParam(password);
    p.AddLongParam(30);
    for (const char* field : {"Springfield", "Acme", "Freedonia", "First", "Female", "Last",
                              "State", "http://example.org/"})
        p.AddStringParam(QString::fromLatin1(field));
    send(p);
    const std::unique_ptr<Packet> reply = waitFor(QStringLiteral("REGISTERRESPONSE"));
    m_strRegisterText = reply ? reply->GetStringAtIndex(1) : QString();
    // Without a reply the result is empty, so a timeout cannot pass for "OK".
    return reply ? reply->GetStringAtIndex(0) : QString();
}

bool ServerTestClient::signOn(const QString& password)
{
    send(QStringLiteral("SERVER"), QStringLiteral("NETANNOUNCE"), {password});
    // A refusal is not recognized as such: the result is false once the wait ends or the
    // connection drops, and whatever the server sent instead stays queued.
    return waitFor(QStringLiteral("ACCEPT")) != nullptr;
}

bool ServerTestClient::signOnChain(const QString& password)
{
    if (!signOn(password))
        return false;
    const QString server = QStringLiteral("SERVER");
    // Waits for each reply before the next request goes out; the reply's contents are dropped.
    auto step = [&](const char* request, const char* reply, const QStringList& args = {}) {
        send(server, QString::fromLatin1(request), args);
        return waitFor(QString::fromLatin1(reply)) != nullptr;
    };
    if (!step("REQUESTUSERINFO", "USERINFO") || !step("REQUESTLONGPREFS", "LONGPREFS") ||
        !step("REQUESTSTRINGPREFS", "STRINGPREFS") || !step("REQUESTBLOCKLIST", "BLOCKLIST"))
        return false;
    send(server, QStringLiteral("REQUESTGROUPNAMES"));
    const std::unique_ptr<Packet> names = waitFor(QStringLiteral("GROUPNAMES"));
    if (!names)
        return false;
    QStringList contacts;
    // Group names sit at the even indices: with four parameters, i is 0 and 2.
    for (int i = 0; i < names->ParamCount(); i += 2) {
        send(server, QStringLiteral("REQUESTGROUP"), {names->GetStringAtIndex(i)});
        const std::unique_ptr<Packet> group = waitFor(QStringLiteral("GROUP"));
        if (!group)
            return false;
        // Index 0 is skipped and addresses sit at the odd indices: with five parameters, j is 1
        // and 3. A contact in two groups is asked about once.
        for (int j = 1; j < group->ParamCount(); j += 2)
            if (!contacts.contains(group->GetStringAtIndex(j)))
                contacts.append(group->GetStringAtIndex(j));
    }
    if (!step("REQUESTLOGGEDON", "LOGGEDON", contacts) ||
        !step("REQUESTOFFLINEMESSAGES", "OFFLINEMESSAGES") ||
        !waitFor(QStringLiteral("RECEIVEDMESSAGES")) ||
        !step("REQUESTSENTMESSAGES", "SENTMESSAGES"))
        return false;
    return true;
}

QStringList ServerTestClient::strings(const Packet& packet, int from)
{
    QStringList list;
    for (int i = from; i < packet.ParamCount(); ++i)
        list.append(packet.GetStringAtIndex(i));
    return list;
}

void ServerTestClient::sendToMany(const QStringList& recipients, const QString& id,
                                  const QString& text, const QString& from)
{
    // The body is a packet without a header, serialized and carried as one binary parameter. It
    // goes after the recipients, whose number varies.
    Packet body;
    body.AddStringParam(id);
    body.AddStringParam(QStringLiteral("personal"));
    body.AddStringParam(text);
    body.AddStringParam(QString());
    QByteArray wire;
    body.MakeBuffer(wire);
    Packet p;
    p.AddHeader(QStringLiteral("SERVER"), QStringLiteral("SENDTOMANY"),
                from.isEmpty() ? m_strEmail : from);
    for (const QString& r : recipients)
        p.AddStringParam(r);
    p.AddParam("binary", qint32(wire.size()), wire.constData());
    send(p);
}

bool RegisterWithContact(quint16 port, const QString& owner, const QString& password,
                         const QString& contact)
{
    ServerTestClient client(owner);
    if (!client.connectTo(port))
        return false;
    if (client.registerUser(owner.section(u'@', 0, 0), password) != QLatin1String("OK"))
        return false;
    if (!client.signOn(password))
        return false;
    Packet groups;
    groups.AddHeader(QStringLiteral("SERVER"), QStringLiteral("ADDGROUPS"), owner);
    groups.AddStringParam(QStringLiteral("Friends"));
    groups.AddLongParam(1);
    client.send(groups);
    // Waiting here makes sure the group is confirmed before a name is put into it.
    if (!client.waitFor(QStringLiteral("NEXTPREF")))
        return false;
    client.send(QStringLiteral("SERVER"), QStringLiteral("ADDNAMES"),
                {contact, contact.section(u'@', 0, 0), QStringLiteral("Friends")});
    return client.waitFor(QStringLiteral("NEXTPREF")) != nullptr;
}
