/*
 * Runs one node's link to NATS and brings its events to the thread the bus lives on. Connect sets
 * the options and starts the link, and Subscribe and Publish need the connection object it leaves
 * in m_pConn. The static callbacks run on libnats' threads: messages and connection changes go
 * through Push into m_inbox, from which event() feeds the two handlers. The closing callbacks
 * instead update a counter and a flag under m_mutex, which the destructor waits for.
 */
#include "ClusterBus.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLoggingCategory>
#include <QUrl>

#include <nats/nats.h>

#include <chrono>

Q_LOGGING_CATEGORY(lcCluster, "qv.cluster", QtWarningMsg)

namespace {
const QEvent::Type kBusEvent = QEvent::Type(QEvent::registerEventType());
// Bounds each of the destructor's two waits, so together they last at most about ten seconds.
constexpr int kCloseWaitMs = 5000;

QString StatusText(natsStatus s)
{
    return QString::fromUtf8(natsStatus_GetText(s));
}
} // namespace

CClusterBus::CClusterBus(QObject* parent) : QObject(parent) {}

CClusterBus::~CClusterBus()
{
    // libnats may be inside a callback on its own threads: unsubscribe, close, and wait until
    // it says no callback runs any more before the members go.
    for (natsSubscription* sub : m_subs)
        natsSubscription_Unsubscribe(sub);
    {
        std::unique_lock lock(m_mutex);
        // Waiting gives up the mutex, which OnSubscriptionDone needs to lower the count. The
        // condition is tested first, so a callback that has already run is not missed.
        m_done.wait_for(lock, std::chrono::milliseconds(kCloseWaitMs),
                        [this] { return m_nLiveSubscriptions == 0; });
    }
    if (m_pConn) {
        // Called without m_mutex held, as OnClosed takes it.
        natsConnection_Close(m_pConn);
        std::unique_lock lock(m_mutex);
        m_done.wait_for(lock, std::chrono::milliseconds(kCloseWaitMs), [this] { return m_bClosed; });
    }
    for (natsSubscription* sub : m_subs)
        natsSubscription_Destroy(sub);
    if (m_pConn)
        natsConnection_Destroy(m_pConn);
    if (m_pOptions)
        natsOptions_Destroy(m_pOptions);
}

QStringList CClusterBus::ParseUrls(const QString& text)
{
    QStringList urls;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString entry = part.trimmed();
        const QUrl url(entry, QUrl::StrictMode);
        if (!url.isValid() || url.scheme() != QLatin1String("nats") || url.host().isEmpty() ||
            url.port() <= 0)
            return {};
        urls.append(entry);
    }
    return urls;
}

bool CClusterBus::Connect(const QStringList& urls, const QString& name, QString* error)
{
    if (urls.isEmpty()) {
        *error = QStringLiteral("no NATS server given");
        return false;
    }
    natsStatus s = natsOptions_Create(&m_pOptions);
    // Owns the UTF-8 text that servers points into, so it has to live until the options have been
    // set.
    std::vector<QByteArray> bytes;
    std::vector<const char*> servers;
    for (const QString& u : urls)
        bytes.push_back(u.toUtf8());
    for (const QByteArray& b : bytes)
        servers.push_back(b.constData());
    const QByteArray nameBytes = name.toUtf8();
    // From here each step runs only if the ones before it succeeded, so the first failure is the
    // status reported below.
    if (s == NATS_OK)
        s = natsOptions_SetServers(m_pOptions, servers.data(), int(servers.size()));
    if (s == NATS_OK)
        s = natsOptions_SetName(m_pOptions, nameBytes.constData());
    // Keep trying for ever: a node cut off from NATS rejoins when it can.
    if (s == NATS_OK)
        s = natsOptions_SetMaxReconnect(m_pOptions, -1);
    if (s == NATS_OK)
        s = natsOptions_SetReconnectWait(m_pOptions, 250);
    // A dead link is noticed in about two seconds, within a lease.
    if (s == NATS_OK)
        s = natsOptions_SetPingInterval(m_pOptions, 1000);
    if (s == NATS_OK)
        s = natsOptions_SetMaxPingsOut(m_pOptions, 2);
    // What this node broadcasts is for the others.
    if (s == NATS_OK)
        s = natsOptions_SetNoEcho(m_pOptions, true);
    // The library's one delivery thread serves both subscriptions, so what another node sent
    // on the broadcast and then to this node's inbox arrives in that order.
    if (s == NATS_OK)
        s = natsOptions_UseGlobalMessageDelivery(m_pOptions, true);
    // With this set, a first attempt that finds no server gives NATS_NOT_YET_CONNECTED instead of
    // an error, and OnConnected reports the link when it comes up.
    if (s == NATS_OK)
        s = natsOptions_SetRetryOnFailedConnect(m_pOptions, true, &CClusterBus::OnConnected,
                                                this);
    if (s == NATS_OK)
        s = natsOptions_SetDisconnectedCB(m_pOptions, &CClusterBus::OnDisconnected, this);
    if (s == NATS_OK)
        s = natsOptions_SetReconnectedCB(m_pOptions, &CClusterBus::OnConnected, this);
    if (s == NATS_OK)
        s = natsOptions_SetClosedCB(m_pOptions, &CClusterBus::OnClosed, this);
    if (s != NATS_OK) {
        *error = QStringLiteral("NATS options: ") + StatusText(s);
        return false;
    }
    s = natsConnection_Connect(&m_pConn, m_pOptions);
    if (s == NATS_OK) {
        // Queued like any later change, so the state handler runs from the event loop and not
        // inside Connect.
        Push({Item::Kind::Connected, {}, {}});
        return true;
    }
    // The connection object exists although there is no link yet, so Subscribe can already be
    // called.
    if (s == NATS_NOT_YET_CONNECTED && m_pConn) {
        qCWarning(lcCluster) << "no NATS server answers yet; trying in the background";
        return true;
    }
    *error = QStringLiteral("cannot connect to NATS: ") + StatusText(s);
    return false;
}

bool CClusterBus::Subscribe(const QByteArray& subject)
{
    if (!m_pConn)
        return false;
    natsSubscription* sub = nullptr;
    natsStatus s = natsConnection_Subscribe(
        &sub, m_pConn, subject.constData(), &CClusterBus::OnMessage, this);
    if (s == NATS_OK) {
        // Counted before the completion callback is set, so that callback finds its subscription
        // in the count.
        std::lock_guard lock(m_mutex);
        ++m_nLiveSubscriptions;
    }
    if (s == NATS_OK)
        s = natsSubscription_SetOnCompleteCB(sub, &CClusterBus::OnSubscriptionDone, this);
    // libnats' own queue per subscription stays generous: the callback only moves messages
    // into the bus's queue, whose cap is the one that counts.
    if (s == NATS_OK)
        s = natsSubscription_SetPendingLimits(sub, -1, int(kMaxWaitingBytes));
    if (s != NATS_OK) {
        qCWarning(lcCluster) << "cannot subscribe to" << subject << StatusText(s);
        if (sub) {
            natsSubscription_Destroy(sub);
            std::lock_guard lock(m_mutex);
            --m_nLiveSubscriptions;
        }
        return false;
    }
    // Only subscriptions that were set up fully get here; the destructor unsubscribes and destroys
    // what this list holds.
    m_subs.push_back(sub);
    return true;
}

bool CClusterBus::Publish(const QByteArray& subject, const QByteArray& data)
{
    if (!m_pConn)
        return false;
    // Success means libnats has taken the data for sending, not that another node has received it.
    const natsStatus s =
        natsConnection_Publish(m_pConn, subject.constData(), data.constData(), int(data.size()));
    if (s != NATS_OK) {
        qCWarning(lcCluster) << "cannot publish on" << subject << StatusText(s);
        return false;
    }
    return true;
}

bool CClusterBus::IsConnected() const
{
    // False while libnats is reconnecting, although m_pConn stays set.
    return m_pConn && natsConnection_Status(m_pConn) == NATS_CONN_STATUS_CONNECTED;
}

bool CClusterBus::Flush(int timeoutMs)
{
    return m_pConn && natsConnection_FlushTimeout(m_pConn, timeoutMs) == NATS_OK;
}

void CClusterBus::Push(Item item)
{
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        const qint64 size = item.m_baData.size() + item.m_baSubject.size();
        // Only messages are subject to the cap; a connection change gets through even when the
        // queue is full. With 67108000 of the 67108864 bytes in use, a message of 900 bytes is
        // dropped and one of 800 still fits.
        if (item.m_eKind == Item::Kind::Message && m_nWaitingBytes + size > kMaxWaitingBytes) {
            if (!m_bDropping)
                qCWarning(lcCluster) << "routed data waiting over" << kMaxWaitingBytes
                                     << "bytes; dropping until it drains";
            m_bDropping = true;
            return;
        }
        // Any item accepted ends the run of drops, so the next drop is logged again.
        m_bDropping = false;
        m_nWaitingBytes += size;
        // A queue that is not empty has its wake-up under way, and event() takes everything at
        // once, so one event serves all the items.
        wake = m_inbox.empty();
        m_inbox.push_back(std::move(item));
    }
    if (wake)
        QCoreApplication::postEvent(this, new QEvent(kBusEvent));
}

bool CClusterBus::event(QEvent* e)
{
    if (e->type() != kBusEvent)
        return QObject::event(e);
    std::deque<Item> items;
    {
        std::lock_guard lock(m_mutex);
        // The swap lets the handlers run without the lock, so libnats' threads can go on pushing
        // meanwhile. The byte count starts again at zero because nothing is left in the queue.
        items.swap(m_inbox);
        m_nWaitingBytes = 0;
    }
    // Messages and connection changes share one queue, so the handlers see them in the order they
    // were pushed.
    for (const Item& item : items) {
        if (item.m_eKind == Item::Kind::Message) {
            if (m_fnMessage)
                m_fnMessage(item.m_baSubject, item.m_baData);
        } else if (m_fnState) {
            m_fnState(item.m_eKind == Item::Kind::Connected);
        }
    }
    return true;
}

void CClusterBus::OnMessage(natsConnection*, natsSubscription*, natsMsg* m, void* closure)
{
    auto* bus = static_cast<CClusterBus*>(closure);
    // Subject and data are copied because the message, which the callback owns, is destroyed next.
    // The explicit length keeps zero bytes in the data.
    Item item{Item::Kind::Message, QByteArray(natsMsg_GetSubject(m)),
              QByteArray(natsMsg_GetData(m), natsMsg_GetDataLength(m))};
    natsMsg_Destroy(m);
    bus->Push(std::move(item));
}

void CClusterBus::OnConnected(natsConnection*, void* closure)
{
    static_cast<CClusterBus*>(closure)->Push({Item::Kind::Connected, {}, {}});
}

void CClusterBus::OnDisconnected(natsConnection*, void* closure)
{
    static_cast<CClusterBus*>(closure)->Push({Item::Kind::Disconnected, {}, {}});
}

void CClusterBus::OnClosed(natsConnection*, void* closure)
{
    auto* bus = static_cast<CClusterBus*>(closure);
    // Notifying under the lock keeps the destructor from leaving its wait, and destroying m_done,
    // before notify_all has finished.
    std::lock_guard lock(bus->m_mutex);
    bus->m_bClosed = true;
    bus->m_done.notify_all();
}

void CClusterBus::OnSubscriptionDone(void* closure)
{
    auto* bus = static_cast<CClusterBus*>(closure);
    std::lock_guard lock(bus->m_mutex);
    --bus->m_nLiveSubscriptions;
    bus->m_done.notify_all();
}
