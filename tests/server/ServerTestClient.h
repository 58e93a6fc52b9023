#pragma once

// A protocol client for the server's end-to-end tests: connects over TCP, sends packets, and
// waits (bounded) for the commands the server sends back.

#include "Packet.h"
#include "PacketFramer.h"

#include <QObject>
#include <QStringList>
#include <QTcpSocket>

#include <deque>
#include <memory>

class ServerTestClient : public QObject
{
    Q_OBJECT
public:
    static constexpr int kWaitMs = 10000;

    explicit ServerTestClient(QString email = QString(), QObject* parent = nullptr);

    // source: the local address to connect from (any of 127.0.0.0/8), or the default.
    bool connectTo(quint16 port, const QString& source = QString());
    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    bool waitForDisconnected(int ms = kWaitMs);
    void close() { m_socket.abort(); }
    QString email() const { return m_strEmail; }

    // A packet from this client: to, command, and string parameters.
    void send(const QString& to, const QString& command, const QStringList& strings = {});
    void send(const Packet& packet);
    void sendRaw(const QByteArray& bytes);

    // The first received packet with this command (upper or lower case), taken out of the
    // received queue; null when none came in time.
    std::unique_ptr<Packet> waitFor(const QString& command, int ms = kWaitMs);
    // The next received packet whatever it is.
    std::unique_ptr<Packet> next(int ms = kWaitMs);
    // Whether a packet with this command has been received and not taken yet.
    bool has(const QString& command) const;
    int countOf(const QString& command) const;
    void clearReceived() { m_received.clear(); }

    // A request whose answer proves that everything sent before it has been handled and that
    // everything the server wrote to this client before it has arrived.
    bool roundTrip();

    // Conveniences over the protocol.
    QString registerUser(const QString& nickname, const QString& password); // result word
    QString lastRegisterText() const { return m_strRegisterText; } // the reply's text
    bool signOn(const QString& password);      // NETANNOUNCE until ACCEPT
    bool signOnChain(const QString& password); // the whole chain up to SENTMESSAGES

    // SENDTOMANY with a message body of id, personal message, text and no quoted text; the
    // from-field is this client's address unless another is given.
    void sendToMany(const QStringList& recipients, const QString& id, const QString& text,
                    const QString& from = QString());

    static QStringList strings(const Packet& packet, int from = 0);

private:
    void onReadyRead();

    QString m_strEmail;
    QString m_strRegisterText;
    QTcpSocket m_socket;
    PacketFramer m_framer;
    std::deque<std::unique_ptr<Packet>> m_received;
};

// Registers owner (nickname: the part before "@") on the server at port and stores contact in
// its group "Friends", as the contact list editor would; true when the server confirmed all.
bool RegisterWithContact(quint16 port, const QString& owner, const QString& password,
                         const QString& contact);
