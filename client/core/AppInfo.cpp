/*
 * Turns build-time macros into the service's host, ports and help address.
 */
#include "core/AppInfo.h"

namespace AppInfo {

QString publicHost()
{
    return QStringLiteral(QV_PUBLIC_HOST);
}

int publicPort()
{
    return QV_PUBLIC_PORT;
}

int webPort()
{
    return QV_WEB_PORT;
}

QString onlineHelpUrl()
{
    const int port = webPort();
    // Port 80 is the http default and is left out; 8080 gives "host:8080".
    const QString hostPart =
        port == 80 ? publicHost() : publicHost() + QLatin1Char(':') + QString::number(port);
    return QStringLiteral("http://") + hostPart + QStringLiteral("/help_v2.htm");
}

} // namespace AppInfo
