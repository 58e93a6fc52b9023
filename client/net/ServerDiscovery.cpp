#include "net/ServerDiscovery.h"

#include "net/HttpExchange.h"

#include <QLoggingCategory>
#include <QTcpSocket>
#include <QThread>

#include <memory>

Q_LOGGING_CATEGORY(lcDiscovery, "qv.net.discovery", QtWarningMsg)

namespace {

const QString kEntryMarker = QStringLiteral("Quorvantis Server = ");
const QString kEntrySuffix = QStringLiteral(" - Status OK");

bool ProbePublicServer(const ConnectionSettings& settings)
{
    QTcpSocket socket;
    if (!settings.ProxyInUse()) {
        const bool reached = HttpExchange::Connect(
            socket, settings.m_strPublicHost, settings.m_nPublicPort, settings.m_nConnectTimeoutMs);
        socket.abort();
        return reached;
    }
    const QString proxy = HttpExchange::ResolveProxyName(settings.m_strProxy);
    if (!HttpExchange::Connect(socket, proxy, settings.m_nProxyPort, settings.m_nConnectTimeoutMs))
        return false;
    if (!HttpExchange::SendAll(socket, HttpExchange::ProbeRequest(settings),
                               settings.m_nConnectTimeoutMs))
        return false;
    const bool reached = HttpExchange::ReadJoinedReply(socket, settings).contains(u"200");
    socket.abort();
    return reached;
}

ServerList FetchGuidePage(const ConnectionSettings& settings)
{
    QTcpSocket socket;
    const bool connected =
        settings.m_nUseProxy != 0
            ? HttpExchange::Connect(socket, HttpExchange::ResolveProxyName(settings.m_strProxy),
                                    settings.m_nProxyPort, settings.m_nConnectTimeoutMs)
            : HttpExchange::Connect(socket, settings.m_strPublicHost, settings.m_nWebPort,
                                    settings.m_nConnectTimeoutMs);
    if (!connected)
        return {};
    if (!HttpExchange::SendAll(socket, HttpExchange::GuideRequest(settings),
                               settings.m_nConnectTimeoutMs))
        return {};
    const QString page = HttpExchange::ReadJoinedReply(socket, settings);
    socket.abort();
    return CServerDiscovery::ParseGuidePage(page);
}

} // namespace

CServerDiscovery::CServerDiscovery(QObject* parent) : QObject(parent) {}
CServerDiscovery::~CServerDiscovery() = default;

ServerList CServerDiscovery::ParseGuidePage(const QString& text)
{
    ServerList list;
    if (!text.contains(u"200"))
        return list;
    qsizetype from = 0;
    for (;;) {
        const qsizetype marker = text.indexOf(kEntryMarker, from);
        if (marker < 0)
            break;
        from = marker + kEntryMarker.size();
        // The text up to the next suffix, which may belong to a later entry; the host:port
        // reading stops at the first colon and the digits after it anyway.
        const qsizetype suffix = text.indexOf(kEntrySuffix, from);
        if (suffix < 0)
            continue;
        const ServerAddress entry = ServerAddress::FromText(text.mid(from, suffix - from));
        if (entry.IsValid())
            list.append(entry);
    }
    return list;
}

std::optional<ServerAddress> CServerDiscovery::Discover(const ConnectionSettings& settings,
                                                        ServerList& list)
{
    list.clear();
    if (settings.m_nUsePublic == 0) {
        const ServerAddress configured(settings.m_strDefaultServer, settings.m_nDefaultServerPort);
        if (!configured.IsValid())
            return std::nullopt;
        list.append(configured);
        return configured;
    }
    const ServerAddress publicServer(settings.m_strPublicHost, settings.m_nPublicPort);
    if (publicServer.IsValid() && ProbePublicServer(settings)) {
        qCDebug(lcDiscovery) << "public server reached";
        list.append(publicServer);
        return publicServer;
    }
    list = FetchGuidePage(settings);
    qCDebug(lcDiscovery) << "guide page listed" << list.size() << "servers";
    if (list.isEmpty())
        return std::nullopt;
    return list.first();
}

void CServerDiscovery::Start(const ConnectionSettings& settings)
{
    const quint64 generation = ++m_nGeneration;
    m_bRunning = true;
    auto result = std::make_shared<ServerList>();
    // The worker owns itself (deleteLater when done), so destroying this object while a
    // discovery runs is safe: the result is then simply not delivered.
    QThread* worker = QThread::create([settings, result] { Discover(settings, *result); });
    connect(worker, &QThread::finished, this, [this, generation, result] {
        if (generation != m_nGeneration)
            return; // superseded by a later Start()
        m_bRunning = false;
        Q_EMIT finished(*result);
    });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}
