#pragma once

// The local settings that discovery and connecting read, as plain values. The caller fills it
// from the settings store at the moment of discovery or connect (section "Settings"), so this
// layer depends on no settings store and tests pass values directly.

#include "core/AppInfo.h"
#include "net/ServerAddress.h"

#include <QString>

struct ConnectionSettings
{
    // "UsePublic": 1 - the public server or the guide page; 0 - the configured server.
    qint32 m_nUsePublic = 1;
    QString m_strDefaultServer;       // "DefaultServer"
    qint32 m_nDefaultServerPort = -1; // "DefaultServerPort"
    qint32 m_nUseProxy = 0;           // "UseProxy": 1 - every connection goes through the proxy
    QString m_strProxy;               // "Proxy": host of the HTTP proxy
    qint32 m_nProxyPort = 80;         // "Port": port of the HTTP proxy

    // A server named for this run (the command line's --server): when valid, it is the whole
    // server list and nothing is probed or fetched. Never stored in the settings.
    ServerAddress m_fixedServer;

    // Where the service lives; fixed at build time, overridable for tests.
    QString m_strPublicHost = AppInfo::publicHost();
    qint32 m_nPublicPort = AppInfo::publicPort();
    qint32 m_nWebPort = AppInfo::webPort();

    // Bounds on every blocking step, so that nothing can hang the client.
    int m_nConnectTimeoutMs = 10000;  // one TCP connect
    int m_nReplyTimeoutMs = 10000;    // first reply bytes from a proxy or web server
    int m_nLineTimeoutMs = 5000;      // each further line of such a reply
    int m_nExchangeTimeoutMs = 30000; // one whole reply, however it trickles in

    bool ProxyInUse() const { return m_nUseProxy != 0 && !m_strProxy.isEmpty(); }
};
