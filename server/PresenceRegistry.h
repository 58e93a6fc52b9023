#pragma once

// Who is signed on at the other nodes of a cluster, as far as this node has heard: user ->
// node and session, and per node the time its lease ends. A node whose lease runs out is
// forgotten with its users. Stamps order sign-ons of one user at different nodes: each is past
// every stamp its node had seen, so the later sign-on wins whatever order the news arrives in.
// Pure: the time comes from the caller.

#include "RouteEnvelope.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

class CPresenceRegistry
{
public:
    struct Entry
    {
        QString m_strNode;
        CRouteUser m_user;
    };
    struct Gone
    {
        QString m_strNode;
        QList<CRouteUser> m_users;
    };

    explicit CPresenceRegistry(qint64 leaseMs) : m_nLeaseMs(leaseMs) {}

    // Something came from node: its lease starts again. True when the node was not known.
    bool Touch(const QString& node, qint64 nowMs);
    bool Knows(const QString& node) const { return m_nodes.contains(node); }
    // The user signed on at node. False (nothing changed) when a newer sign-on is known.
    bool SignOn(const QString& node, const CRouteUser& user, qint64 nowMs);
    // The session with this stamp ended at node; false when that is not the one known.
    bool SignOff(const QString& node, const QString& email, quint64 stamp);
    const Entry* Find(const QString& email) const;
    // The user is known to be somewhere else now (signed on here).
    void Remove(const QString& email);
    // The nodes whose lease has run out, each with the users it had; they are forgotten.
    QList<Gone> Expire(qint64 nowMs);
    // A node that said it stops.
    Gone Forget(const QString& node);
    qsizetype UserCount() const { return m_users.size(); }
    qsizetype NodeCount() const { return m_nodes.size(); }

    // Stamps: wall-clock milliseconds, but past everything seen.
    quint64 NextStamp(qint64 wallMs);
    void Witness(quint64 stamp) { m_nLastStamp = std::max(m_nLastStamp, stamp); }

private:
    struct Node
    {
        qint64 m_nLeaseEnd = 0;
        QSet<QString> m_users;
    };
    qint64 m_nLeaseMs;
    quint64 m_nLastStamp = 0;
    QHash<QString, Entry> m_users;
    QHash<QString, Node> m_nodes;
};
