#include "net/ServerDiscovery.h"

#include "net/HttpExchange.h"
#include "net/HttpText.h"

#include <QLoggingCategory>
#include <QTcpSocket>
#include <QThread>

#include <atomic>
#include <memory>
#include <optional>

Q_LOGGING_CATEGORY(lcDiscovery, "qv.net.discovery", QtWarningMsg)

namespace {

// Connects to host:port, sends request and returns the reply's lines joined; nothing when the
// connect or the send fails.
std::optional<QString> Fetch(const QString& host, int port, const QByteArray& request,
                             const ConnectionSettings& settings,
                             const HttpExchange::CancelCheck& cancelled)
{
    QTcpSocket socket;
    if (!HttpExchange::Connect(socket, host, port, settings.m_nConnectTimeoutMs, cancelled) ||
        !HttpExchange::SendAll(socket, request, settings.m_nConnectTimeoutMs, cancelled))
        return std::nullopt;
    const QString reply = HttpExchange::ReadJoinedReply(socket, settings, cancelled);
    socket.abort();
    return reply;
}

bool ProbePublicServer(const ConnectionSettings& settings,
                       const HttpExchange::CancelCheck& cancelled)
{
    if (!settings.ProxyInUse()) {
        QTcpSocket socket;
        const bool reached =
            HttpExchange::Connect(socket, settings.m_strPublicHost, settings.m_nPublicPort,
                                  settings.m_nConnectTimeoutMs, cancelled);
        socket.abort();
        return reached;
    }
    const auto reply =
        Fetch(HttpExchange::ResolveProxyName(settings.m_strProxy), settings.m_nProxyPort,
              HttpExchange::ProbeRequest(settings), settings, cancelled);
    return reply && reply->contains(u"200");
}

ServerList FetchGuidePage(const ConnectionSettings& settings,
                          const HttpExchange::CancelCheck& cancelled)
{
    const bool viaProxy = settings.m_nUseProxy != 0;
    const auto page = Fetch(viaProxy ? HttpExchange::ResolveProxyName(settings.m_strProxy)
                                     : settings.m_strPublicHost,
                            viaProxy ? settings.m_nProxyPort : settings.m_nWebPort,
                            HttpExchange::GuideRequest(settings), settings, cancelled);
    return page ? HttpText::ParseGuidePage(*page) : ServerList{};
}

} // namespace

CServerDiscovery::CServerDiscovery(QObject* parent) : QObject(parent) {}
CServerDiscovery::~CServerDiscovery()
{
    // A run under way gives up within a fraction of a second (a name lookup of the proxy
    // excepted); wait that long so that no worker outlives the program by much.
    if (m_pCancel)
        m_pCancel->store(true);
    if (m_pWorker && !m_pWorker->wait(kStopWaitMs))
        qCDebug(lcDiscovery) << "discovery still busy; it ends on its own";
}

std::optional<ServerAddress> CServerDiscovery::Discover(const ConnectionSettings& settings,
                                                        ServerList& list,
                                                        const std::function<bool()>& cancelled)
{
    list.clear();
    if (settings.m_fixedServer.IsValid()) {
        list.append(settings.m_fixedServer);
        return settings.m_fixedServer;
    }
    if (settings.m_nUsePublic == 0) {
        const ServerAddress configured(settings.m_strDefaultServer, settings.m_nDefaultServerPort);
        if (!configured.IsValid())
            return std::nullopt;
        list.append(configured);
        return configured;
    }
    const ServerAddress publicServer(settings.m_strPublicHost, settings.m_nPublicPort);
    if (publicServer.IsValid() && ProbePublicServer(settings, cancelled)) {
        qCDebug(lcDiscovery) << "public server reached";
        list.append(publicServer);
        return publicServer;
    }
    list = FetchGuidePage(settings, cancelled);
    qCDebug(lcDiscovery) << "guide page listed" << list.size() << "servers";
    if (list.isEmpty())
        return std::nullopt;
    return list.first();
}

void CServerDiscovery::Start(const ConnectionSettings& settings)
{
    if (m_pCancel)
        m_pCancel->store(true); // the run under way is superseded: let it end early
    const quint64 generation = ++m_nGeneration;
    m_bRunning = true;
    auto result = std::make_shared<ServerList>();
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_pCancel = cancel;
    // The worker owns itself (deleteLater when done), so destroying this object while a
    // discovery runs is safe: the result is then simply not delivered.
    QThread* worker = QThread::create([settings, result, cancel] {
        Discover(settings, *result, [cancel] { return cancel->load(); });
    });
    m_pWorker = worker;
    connect(worker, &QThread::finished, this, [this, generation, result] {
        if (generation != m_nGeneration)
            return; // superseded by a later Start()
        m_bRunning = false;
        Q_EMIT finished(*result);
    });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}
