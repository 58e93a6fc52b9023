#pragma once

// The small web server of qvserverd: the guide page that lists the message servers
// ("/guide_v2.html"), a plain help page ("/help_v2.htm"), and "/" for the client's reachability
// probe. HTTP/1.0, one request per connection, answered and closed.

#include <QHostAddress>
#include <QObject>
#include <QString>

class QTcpServer;
class QTcpSocket;

class CWebServer : public QObject
{
    Q_OBJECT
public:
    // guideAddress: the host:port listed as the running message server.
    CWebServer(QString guideAddress, QObject* parent = nullptr);

    bool Listen(const QHostAddress& address, quint16 port, QString* error);
    quint16 Port() const;

    // The whole reply to one request line (exposed for tests).
    QByteArray Reply(const QByteArray& requestLine) const;

    static constexpr int kMaxRequestBytes = 8 * 1024;
    static constexpr int kRequestTimeoutMs = 5000;

private:
    void OnConnection();
    void OnReadable(QTcpSocket* socket);

    QString m_strGuideAddress;
    QTcpServer* m_pListener = nullptr; // child
};
