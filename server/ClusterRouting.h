#pragma once

// The routing of a cluster node: a node inbox on NATS (qv.node.<id>) and a broadcast subject
// (qv.nodes) that carries hellos, heartbeats, sign-ons and sign-offs into every node's
// CPresenceRegistry. Packets for a user at another node go to that node's inbox, one ordered
// stream per pair of nodes, after the turn that made them is durable. Everything that comes
// from another node is checked before it is used and dropped with a log line when it is not
// sound.

#include "ClusterBus.h"
#include "PresenceRegistry.h"
#include "Routing.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QTimer>

class CMessageServer;

class CClusterRouting final : public QObject, public IRouting
{
    Q_OBJECT
public:
    // A list of users is sent in parts of about this size.
    static constexpr qsizetype kUsersPartBytes = 256 * 1024;

    CClusterRouting(CMessageServer& server, qint64 leaseMs, QObject* parent = nullptr);
    ~CClusterRouting() override;

    // Connects to NATS and joins; false with the reason when the list or the connection is bad.
    bool Start(const QStringList& urls, QString* error);
    const QString& NodeId() const { return m_strNode; }
    const CPresenceRegistry& Registry() const { return m_registry; }

    // IRouting
    const CRouteUser* Remote(const QString& email) const override;
    void Forward(const QString& email, const QByteArray& wire) override;
    void SignedOn(const CClientConnection& conn) override;
    void SignedOff(const CClientConnection& conn) override;
    qsizetype Mark() const override { return m_turn.size(); }
    void Undo(qsizetype mark) override;
    void EndTurn(quint64 turn, bool committed, bool hold) override;
    void Synced(quint64 turn, bool ok) override;

private:
    struct Routed
    {
        QString m_strNode;
        QByteArray m_baEnvelope;
    };
    void OnBusMessage(const QByteArray& subject, const QByteArray& data);
    void OnBusState(bool connected);
    void OnHeartbeat();
    void Handle(const CRouteEnvelope& e);
    void Deliver(const CRouteEnvelope& e);
    void Departed(const CPresenceRegistry::Gone& gone);
    void Broadcast(const CRouteEnvelope& e);
    void SendTo(const QString& node, const CRouteEnvelope& e);
    void SendUsers(const QString& node);
    void Publish(const QList<Routed>& list);
    CRouteEnvelope Envelope(CRouteEnvelope::Kind kind) const;
    void Malformed(const QByteArray& subject, qsizetype bytes, const char* why);
    qint64 Elapsed() const { return m_clock.elapsed(); }

    CMessageServer& m_server;
    QString m_strNode;
    CClusterBus m_bus;
    CPresenceRegistry m_registry;
    QTimer m_heartbeat;
    QElapsedTimer m_clock;
    QHash<QString, quint64> m_mapLocalStamps; // signed on here -> its sign-on's stamp
    QList<Routed> m_turn;                      // routed in the current turn
    QMap<quint64, QList<Routed>> m_mapHeld;    // turn -> routed, waiting for it to be durable
    qint64 m_nMalformedLoggedMs = -1000000;
    int m_nMalformedQuiet = 0; // dropped since the last log line
};
