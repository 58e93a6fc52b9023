#include "net/ServerAddress.h"

ServerAddress::ServerAddress(const QString& host, qint32 port)
    : m_bValid(!host.isEmpty() && port != -1), m_strHost(host), m_nPort(port)
{
}

ServerAddress ServerAddress::FromText(const QString& hostPort)
{
    ServerAddress address;
    const qsizetype colon = hostPort.indexOf(QLatin1Char(':'));
    if (colon < 0 || colon == hostPort.size() - 1)
        return address;
    address.m_bValid = true;
    address.m_strHost = hostPort.left(colon);
    // Leading decimal digits only; anything after them is ignored.
    qint64 port = 0;
    for (qsizetype i = colon + 1;
         i < hostPort.size() && hostPort[i] >= QLatin1Char('0') && hostPort[i] <= QLatin1Char('9');
         ++i) {
        port = port * 10 + hostPort[i].digitValue();
        if (port > 0x7fffffff)
            port = 0x7fffffff; // hold at the largest port value rather than wrap around
    }
    address.m_nPort = qint32(port);
    return address;
}

QString ServerAddress::ToString() const
{
    return m_strHost + QLatin1Char(':') + QString::number(m_nPort);
}
