/*
 * Lets several server nodes share their users: each tells the others who is signed on at it, and
 * packets go to the node that has the recipient. Users signed on here are in m_mapLocalStamps,
 * those elsewhere in m_registry, and a stamp per session decides which of two is newer. Presence
 * is broadcast at once, while forwarded packets collect in m_turn until EndTurn publishes, holds
 * or drops them; Synced settles the held ones. Incoming data is decoded and matched against its
 * subject in OnBusMessage before Handle acts on it.
 */
#include "ClusterRouting.h"

#include "Address.h"
#include "MessageServer.h"
#include "PacketFramer.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QRandomGenerator>

Q_DECLARE_LOGGING_CATEGORY(lcCluster)

namespace {
const QByteArray kBroadcast = QByteArrayLiteral("qv.nodes");
const QByteArray kInboxPrefix = QByteArrayLiteral("qv.node.");
constexpr qint64 kMalformedLogMs = 1000; // at most one such log line a second

QByteArray InboxOf(const QString& node)
{
    return kInboxPrefix + node.toLatin1();
}

QString NewNodeId()
{
    // Drawn anew for each routing object, so a restarted node is a new one to the others. The id
    // is padded to 16 hex digits: 0x1f becomes "000000000000001f".
    const quint64 id = QRandomGenerator::system()->generate64();
    return QStringLiteral("%1").arg(id, 16, 16, QLatin1Char('0'));
}

// A routed packet is sound when it frames as exactly one message addressed to its recipient.
bool SoundPacket(const QByteArray& wire, const QString& recipient, qint64 maxParam)
{
    // The recipient must come in normal form, as only the packet's own address is normalised for
    // the comparison.
    PacketFramer framer(maxParam);
    int count = 0;
    bool addressed = true;
    const PacketFramer::Result r = framer.feed(wire, [&](std::unique_ptr<Packet> p) {
        ++count;
        addressed = addressed && Address::Normal(p->m_strTo) == recipient;
    });
    // Two packets in a row fail on the count, and a whole packet followed by part of another fails
    // on the pending bytes.
    return r == PacketFramer::Result::Ok && count == 1 && addressed && framer.pendingBytes() == 0;
}
} // namespace

CClusterRouting::CClusterRouting(CMessageServer& server, qint64 leaseMs, QObject* parent)
    : QObject(parent), m_server(server), m_strNode(NewNodeId()), m_bus(this),
      m_registry(leaseMs)
{
    m_clock.start();
    // Both handlers are in place before Start connects, so no queued event finds them empty.
    m_bus.SetMessageHandler(
        [this](const QByteArray& subject, const QByteArray& data) { OnBusMessage(subject, data); });
    m_bus.SetStateHandler([this](bool connected) { OnBusState(connected); });
    // About three beats fit in a lease, so a single lost one does not end it. A lease of 3000 ms
    // gives 1000; one of 200 would give 66 and is raised to 100.
    m_heartbeat.setInterval(int(std::max<qint64>(100, leaseMs / 3)));
    connect(&m_heartbeat, &QTimer::timeout, this, &CClusterRouting::OnHeartbeat);
}

CClusterRouting::~CClusterRouting()
{
    // The others forget this node's users now instead of when its lease runs out.
    if (m_bus.IsConnected()) {
        Broadcast(Envelope(CRouteEnvelope::Kind::Bye));
        // The bus is destroyed right after this body, so the farewell gets up to a second to reach
        // the server.
        m_bus.Flush(1000);
    }
}

bool CClusterRouting::Start(const QStringList& urls, QString* error)
{
    QStringList parsed;
    for (const QString& u : urls)
        parsed += CClusterBus::ParseUrls(u);
    // ParseUrls gives nothing for a bad entry, so three entries with one bad parse to two and the
    // whole list is refused.
    if (parsed.size() != urls.size() || parsed.isEmpty()) {
        *error = QStringLiteral("--cluster takes nats://host:port[,nats://host:port...]");
        return false;
    }
    // Connect only queues its state change, so OnBusState sends Hello from the event loop, after
    // both subscriptions are made and the answers have an inbox to arrive in.
    if (!m_bus.Connect(parsed, QStringLiteral("qvserverd-") + m_strNode, error) ||
        !m_bus.Subscribe(kBroadcast) || !m_bus.Subscribe(InboxOf(m_strNode))) {
        // Subscribe gives no reason of its own; only Connect fills in the text.
        if (error->isEmpty())
            *error = QStringLiteral("cannot subscribe on NATS");
        return false;
    }
    m_heartbeat.start();
    qCInfo(lcCluster) << "cluster node" << m_strNode << "on" << parsed;
    return true;
}

CRouteEnvelope CClusterRouting::Envelope(CRouteEnvelope::Kind kind) const
{
    CRouteEnvelope e;
    e.m_eKind = kind;
    e.m_strNode = m_strNode;
    return e;
}

const CRouteUser* CClusterRouting::Remote(const QString& email) const
{
    // The result points into the registry, so use it before the registry changes; null means no
    // other node is known to have the user.
    const CPresenceRegistry::Entry* entry = m_registry.Find(email);
    return entry ? &entry->m_user : nullptr;
}

void CClusterRouting::Forward(const QString& email, const QByteArray& wire)
{
    const CPresenceRegistry::Entry* entry = m_registry.Find(email);
    if (!entry)
        return;
    CRouteEnvelope e = Envelope(CRouteEnvelope::Kind::Deliver);
    CRouteUser to;
    to.m_strEmail = email;
    to.m_nStamp = entry->m_user.m_nStamp;
    e.m_users.append(to);
    e.m_baWire = wire;
    // The node is fixed now, not at publishing. If the user moves before the turn goes out, the
    // packet reaches the old node, whose Deliver finds nobody and discards it.
    m_turn.append({entry->m_strNode, e.Encode()});
}

void CClusterRouting::SignedOn(const CClientConnection& conn)
{
    CRouteUser u;
    u.m_strEmail = conn.m_strEmail;
    u.m_nStamp = m_registry.NextStamp(QDateTime::currentMSecsSinceEpoch());
    u.m_bAway = conn.m_bAway;
    u.m_bHidden = conn.m_bHidden;
    u.m_strAwayText = conn.m_strAwayText;
    m_mapLocalStamps.insert(u.m_strEmail, u.m_nStamp);
    m_registry.Remove(u.m_strEmail); // here now, whatever was heard of it elsewhere
    CRouteEnvelope e = Envelope(CRouteEnvelope::Kind::SignOn);
    e.m_users.append(u);
    Broadcast(e);
}

void CClusterRouting::SignedOff(const CClientConnection& conn)
{
    // No stamp is left when Handle has ended this session in favour of a newer one elsewhere; its
    // sign-off has been broadcast already, so none is sent here.
    const auto it = m_mapLocalStamps.constFind(conn.m_strEmail);
    if (it == m_mapLocalStamps.constEnd())
        return;
    CRouteUser u;
    u.m_strEmail = conn.m_strEmail;
    // The sign-off carries the stamp of the sign-on it ends, so the others can tell which session
    // is meant.
    u.m_nStamp = it.value();
    m_mapLocalStamps.erase(it);
    CRouteEnvelope e = Envelope(CRouteEnvelope::Kind::SignOff);
    e.m_users.append(u);
    Broadcast(e);
}

void CClusterRouting::Undo(qsizetype mark)
{
    // The mark is an earlier length of m_turn: with five entries and mark 3 the last two go. A
    // mark at or past the end changes nothing.
    if (mark >= 0 && mark < m_turn.size())
        m_turn.resize(mark);
}

void CClusterRouting::EndTurn(quint64 turn, bool committed, bool hold)
{
    if (m_turn.isEmpty())
        return;
    // Empties the list whatever the outcome, so nothing from this turn can slip into the next.
    QList<Routed> routed = std::exchange(m_turn, {});
    if (!committed) {
        qCWarning(lcCluster) << "turn not committed;" << routed.size() << "routed packets dropped";
        return;
    }
    if (hold)
        m_mapHeld[turn] += routed;
    else
        Publish(routed);
}

void CClusterRouting::Synced(quint64 turn, bool ok)
{
    // The map is sorted by turn, so older turns are published first. With 7, 8 and 10 held,
    // Synced(8) settles 7 and 8 and leaves 10 waiting.
    while (!m_mapHeld.isEmpty() && m_mapHeld.firstKey() <= turn) {
        const QList<Routed> routed = m_mapHeld.take(m_mapHeld.firstKey());
        if (ok)
            Publish(routed);
        else
            qCWarning(lcCluster) << "turn not durable;" << routed.size()
                                 << "routed packets dropped";
    }
}

void CClusterRouting::Publish(const QList<Routed>& list)
{
    // A publish that fails is logged by the bus and not tried again.
    for (const Routed& r : list)
        m_bus.Publish(InboxOf(r.m_strNode), r.m_baEnvelope);
}

void CClusterRouting::Broadcast(const CRouteEnvelope& e)
{
    m_bus.Publish(kBroadcast, e.Encode());
}

void CClusterRouting::SendTo(const QString& node, const CRouteEnvelope& e)
{
    m_bus.Publish(InboxOf(node), e.Encode());
}

void CClusterRouting::SendUsers(const QString& node)
{
    // In parts, so no single NATS message grows past the servers' payload limit.
    CRouteEnvelope part = Envelope(CRouteEnvelope::Kind::Users);
    qsizetype bytes = 0;
    for (auto it = m_mapLocalStamps.cbegin(); it != m_mapLocalStamps.cend(); ++it) {
        const CClientConnection* conn = m_server.FindOnline(it.key());
        // A stamp whose user has no connection here is left out, so the others are told only of
        // users who can be reached.
        if (!conn)
            continue;
        CRouteUser u;
        u.m_strEmail = it.key();
        u.m_nStamp = it.value();
        u.m_bAway = conn->m_bAway;
        u.m_bHidden = conn->m_bHidden;
        u.m_strAwayText = conn->m_strAwayText;
        // An estimate: the text lengths plus 32 for the rest. The limit is tested after adding, so
        // a part can pass kUsersPartBytes by one user.
        bytes += u.m_strEmail.size() + u.m_strAwayText.size() + 32;
        part.m_users.append(u);
        if (bytes >= kUsersPartBytes) {
            SendTo(node, part);
            part.m_users.clear();
            bytes = 0;
        }
    }
    // Sends the remainder; a node without users sends nothing.
    if (!part.m_users.isEmpty())
        SendTo(node, part);
}

void CClusterRouting::OnBusState(bool connected)
{
    if (!connected) {
        // Nothing is forgotten here: users elsewhere stay listed until OnHeartbeat finds their
        // node's lease expired.
        qCWarning(lcCluster) << "lost the connection to NATS; reconnecting";
        return;
    }
    // Everyone answers with the users signed on at it; and hearing this node's heartbeat,
    // each asks for this node's users in turn.
    qCInfo(lcCluster) << "connected to NATS as node" << m_strNode;
    Broadcast(Envelope(CRouteEnvelope::Kind::Hello));
    OnHeartbeat();
}

void CClusterRouting::OnHeartbeat()
{
    Broadcast(Envelope(CRouteEnvelope::Kind::Heartbeat));
    // Leases are checked on the same timer that sends the beat, so a silent node is noticed at the
    // next beat after its lease has run out.
    const QList<CPresenceRegistry::Gone> gone = m_registry.Expire(Elapsed());
    for (const CPresenceRegistry::Gone& g : gone) {
        qCWarning(lcCluster) << "node" << g.m_strNode << "not heard from; its"
                             << g.m_users.size() << "users count as signed off";
        Departed(g);
    }
}

void CClusterRouting::Departed(const CPresenceRegistry::Gone& gone)
{
    for (const CRouteUser& u : gone.m_users)
        if (!m_server.FindOnline(u.m_strEmail))
            m_server.RemoteUserLost(u);
}

void CClusterRouting::Malformed(const QByteArray& subject, qsizetype bytes, const char* why)
{
    const qint64 now = Elapsed();
    // After a line logged at 5000 ms, cases at 5300 and 5900 are only counted, and one at 6000 is
    // logged with the note that there were more.
    if (now - m_nMalformedLoggedMs < kMalformedLogMs) {
        ++m_nMalformedQuiet;
        return;
    }
    qCWarning(lcCluster).nospace() << "ignored routing data on " << subject << " (" << bytes
                                   << " bytes): " << why
                                   << (m_nMalformedQuiet ? " (and more since the last line)" : "");
    m_nMalformedLoggedMs = now;
    m_nMalformedQuiet = 0;
}

void CClusterRouting::OnBusMessage(const QByteArray& subject, const QByteArray& data)
{
    const std::optional<CRouteEnvelope> e = CRouteEnvelope::Decode(data);
    if (!e) {
        Malformed(subject, data.size(), "not a routing envelope");
        return;
    }
    if (e->m_strNode == m_strNode)
        return; // this node's own
    const bool direct = subject != kBroadcast;
    using Kind = CRouteEnvelope::Kind;
    // Users and Deliver are meant for one node and must come by its inbox. Hello is valid both
    // ways: broadcast on connecting, and sent directly to a node whose heartbeat was not known.
    const bool fitsSubject = direct ? (e->m_eKind == Kind::Users || e->m_eKind == Kind::Deliver ||
                                       e->m_eKind == Kind::Hello)
                                    : e->m_eKind != Kind::Users && e->m_eKind != Kind::Deliver;
    if (!fitsSubject) {
        Malformed(subject, data.size(), "a kind that does not belong on this subject");
        return;
    }
    Handle(*e);
}

void CClusterRouting::Handle(const CRouteEnvelope& e)
{
    using Kind = CRouteEnvelope::Kind;
    const qint64 now = Elapsed();
    switch (e.m_eKind) {
    case Kind::Hello:
        m_registry.Touch(e.m_strNode, now);
        SendUsers(e.m_strNode);
        break;
    case Kind::Heartbeat:
        if (m_registry.Touch(e.m_strNode, now))
            SendTo(e.m_strNode, Envelope(Kind::Hello)); // a node not known: ask for its users
        break;
    case Kind::Users:
    case Kind::SignOn:
        // A full list and a single sign-on are treated alike, each user judged by stamp. With a
        // session here stamped 500, a report stamped 480 is passed over, while 520 ends the local
        // session and is recorded.
        for (const CRouteUser& u : e.m_users) {
            const auto local = m_mapLocalStamps.constFind(u.m_strEmail);
            if (local != m_mapLocalStamps.constEnd()) {
                if (local.value() >= u.m_nStamp) {
                    m_registry.Witness(u.m_nStamp); // the session here is the newer one
                    continue;
                }
                // A newer sign-on elsewhere ends the session here; nodes that still list this
                // one forget it.
                CRouteEnvelope off = Envelope(Kind::SignOff);
                CRouteUser old;
                old.m_strEmail = u.m_strEmail;
                // Copied before the erase below, which makes the iterator invalid.
                old.m_nStamp = local.value();
                off.m_users.append(old);
                // Removed before ReplacedElsewhere runs, so a SignedOff for this connection finds
                // no stamp and broadcasts nothing further.
                m_mapLocalStamps.erase(local);
                Broadcast(off);
                if (CClientConnection* conn = m_server.FindOnline(u.m_strEmail))
                    m_server.ReplacedElsewhere(*conn);
            }
            m_registry.SignOn(e.m_strNode, u, now);
        }
        break;
    case Kind::SignOff: {
        // Needs at least one user in the envelope, as Deliver does, since first() must not be
        // called on an empty list.
        const CRouteUser& u = e.m_users.first();
        m_registry.Touch(e.m_strNode, now);
        // Its watchers here have heard LOGOFF from its node already.
        m_registry.SignOff(e.m_strNode, u.m_strEmail, u.m_nStamp);
        break;
    }
    case Kind::Deliver:
        m_registry.Touch(e.m_strNode, now);
        Deliver(e);
        break;
    case Kind::Bye: {
        qCInfo(lcCluster) << "node" << e.m_strNode << "left the cluster";
        // Takes the same path as an expired lease, only without the wait.
        Departed(m_registry.Forget(e.m_strNode));
        break;
    }
    }
}

void CClusterRouting::Deliver(const CRouteEnvelope& e)
{
    const QString& email = e.m_users.first().m_strEmail;
    // The bytes are queued for the client just as they came, so they are checked here, against
    // this server's own message size limit.
    if (!SoundPacket(e.m_baWire, email, m_server.Limits().m_nMaxMessageBytes)) {
        Malformed(InboxOf(m_strNode), e.m_baWire.size(), "a routed packet that is not sound");
        return;
    }
    // Gone from here meanwhile (moved, signed off): a message stays stored and waits for its
    // recipient's next sign-on; presence news is out of date anyway.
    CClientConnection* conn = m_server.FindOnline(email);
    if (!conn)
        return;
    conn->Queue(e.m_baWire);
}
