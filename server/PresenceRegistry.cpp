/*
 * Keeps two tables in step: m_users finds the node and session of an address, and each node's set
 * lists the addresses signed on there. Whatever adds, moves or drops a user has to edit both,
 * because Forget walks the node's set to find the users that go with it.
 */
#include "PresenceRegistry.h"

bool CPresenceRegistry::Touch(const QString& node, qint64 nowMs)
{
    auto it = m_nodes.find(node);
    const bool fresh = it == m_nodes.end();
    if (fresh)
        it = m_nodes.insert(node, Node{});
    it->m_nLeaseEnd = nowMs + m_nLeaseMs;
    return fresh;
}

bool CPresenceRegistry::SignOn(const QString& node, const CRouteUser& user, qint64 nowMs)
{
    // Witnessed before the sign-on can be refused, so the next stamp given here is past it either
    // way.
    Witness(user.m_nStamp);
    Touch(node, nowMs);
    auto it = m_users.find(user.m_strEmail);
    if (it != m_users.end()) {
        // An equal stamp is let through and replaces the entry: with 20 known, 15 is refused, 20
        // and 21 are stored.
        if (it->m_user.m_nStamp > user.m_nStamp)
            return false;
        // Without this, forgetting the old node would also erase the user's new entry.
        if (it->m_strNode != node)
            m_nodes[it->m_strNode].m_users.remove(user.m_strEmail);
        *it = Entry{node, user};
    } else {
        m_users.insert(user.m_strEmail, Entry{node, user});
    }
    m_nodes[node].m_users.insert(user.m_strEmail);
    return true;
}

bool CPresenceRegistry::SignOff(const QString& node, const QString& email, quint64 stamp)
{
    auto it = m_users.find(email);
    // A late sign-off of an older session, say stamp 10 after a sign-on with 12, must not end the
    // newer one.
    if (it == m_users.end() || it->m_strNode != node || it->m_user.m_nStamp != stamp)
        return false;
    m_users.erase(it);
    auto n = m_nodes.find(node);
    if (n != m_nodes.end())
        n->m_users.remove(email);
    return true;
}

void CPresenceRegistry::Remove(const QString& email)
{
    auto it = m_users.find(email);
    if (it == m_users.end())
        return;
    auto n = m_nodes.find(it->m_strNode);
    if (n != m_nodes.end())
        n->m_users.remove(email);
    m_users.erase(it);
}

const CPresenceRegistry::Entry* CPresenceRegistry::Find(const QString& email) const
{
    auto it = m_users.constFind(email);
    return it == m_users.constEnd() ? nullptr : &*it;
}

QList<CPresenceRegistry::Gone> CPresenceRegistry::Expire(qint64 nowMs)
{
    // Keys are collected first because Forget erases from the hash being walked.
    QStringList dead;
    for (auto it = m_nodes.cbegin(); it != m_nodes.cend(); ++it)
        if (it->m_nLeaseEnd <= nowMs)
            dead.append(it.key());
    QList<Gone> gone;
    for (const QString& node : std::as_const(dead))
        gone.append(Forget(node));
    return gone;
}

CPresenceRegistry::Gone CPresenceRegistry::Forget(const QString& node)
{
    Gone gone{node, {}};
    auto n = m_nodes.find(node);
    if (n == m_nodes.end())
        return gone;
    for (const QString& email : std::as_const(n->m_users)) {
        auto it = m_users.find(email);
        if (it != m_users.end()) {
            gone.m_users.append(it->m_user);
            m_users.erase(it);
        }
    }
    m_nodes.erase(n);
    return gone;
}

quint64 CPresenceRegistry::NextStamp(qint64 wallMs)
{
    // With a last stamp of 700 and a clock at 500 this gives 701. A negative time counts as 0, as
    // the unsigned cast would make it huge.
    m_nLastStamp = std::max<quint64>(m_nLastStamp + 1, quint64(std::max<qint64>(wallMs, 0)));
    return m_nLastStamp;
}
