#pragma once

// One candidate message server of the server list.

#include <QList>
#include <QString>

class ServerAddress
{
public:
    ServerAddress() = default;
    // Valid when host is not empty and port is not -1.
    ServerAddress(const QString& host, qint32 port);
    // From "host:port": split at the first colon; valid when there is a colon and it is not the
    // last character. The port is the decimal value of the leading digits after the colon
    // (0 when there are none).
    static ServerAddress FromText(const QString& hostPort);

    bool IsValid() const { return m_bValid; }
    // "host:port", as used in the CONNECT request.
    QString ToString() const;

    bool operator==(const ServerAddress& other) const = default;

    bool m_bValid = false;
    QString m_strHost;
    qint32 m_nPort = 0;
};

// The ordered server list: the session keeps one, discovery refills it, a connect request
// carries a copy of it to the socket thread. Only valid entries are ever added.
using ServerList = QList<ServerAddress>;
