/*
 * Answers who may see whose presence and sends state commands to those who may. A user is looked
 * up first among the connections of this server and then among the users Routing knows at other
 * nodes. BlockedPair is the shared test behind OnlineFor and the two watcher notifications, while
 * NotifyOne goes by the receiver's contact list alone.
 */
#include "Presence.h"

#include "MessageServer.h"
#include "RouteEnvelope.h"

bool CPresence::BlockedPair(const QString& a, const QString& b)
{
    // The connection of a signed-on owner holds the block set, so the store is asked only about
    // owners with no connection here.
    auto blocks = [this](const QString& owner, const QString& other) {
        if (const CClientConnection* conn = m_server.FindOnline(owner))
            return conn->m_setBlocked.contains(other);
        return m_server.Store().IsBlocked(owner, other);
    };
    return blocks(a, b) || blocks(b, a);
}

bool CPresence::OnlineFor(const QString& viewer, const QString& target)
{
    // A connection here decides alone: its hidden flag counts, and Routing is asked only when
    // there is none.
    const CClientConnection* conn = m_server.FindOnline(target);
    if (!conn) {
        const CRouteUser* remote = m_server.Routing().Remote(target);
        return remote && !remote->m_bHidden && !BlockedPair(viewer, target);
    }
    return !conn->m_bHidden && !BlockedPair(viewer, target);
}

void CPresence::NotifyWatchers(CClientConnection& conn, const char* command, const QString* text)
{
    const QStringList watchers = m_server.Store().Watchers(conn.m_strEmail);
    for (const QString& watcher : watchers) {
        CClientConnection* target = m_server.FindOnline(watcher);
        // A null target is not yet a reason to skip, since the watcher may be signed on at another
        // node. That is also why the packet goes out by address through SendToUser.
        if (target == &conn || (!target && !m_server.Routing().Remote(watcher)) ||
            BlockedPair(watcher, conn.m_strEmail))
            continue;
        COutPacket out(watcher, command, conn.m_strEmail);
        if (text)
            out.Str(*text);
        m_server.SendToUser(watcher, out);
    }
}

void CPresence::NotifyLocalWatchers(const QString& email, const char* command)
{
    const QStringList watchers = m_server.Store().Watchers(email);
    for (const QString& watcher : watchers) {
        CClientConnection* target = m_server.FindOnline(watcher);
        if (!target || BlockedPair(watcher, email))
            continue;
        m_server.Send(*target, COutPacket(watcher, command, email));
    }
}

bool CPresence::NotifyOne(const QString& from, const QString& to, const char* command,
                          const QString* text)
{
    CClientConnection* target = m_server.FindOnline(to);
    // A receiver at another node gives false, and a negative user id never reaches the store.
    if (!target || target->m_nUserId < 0 || !m_server.Store().HasContact(target->m_nUserId, from))
        return false;
    COutPacket out(to, command, from);
    if (text)
        out.Str(*text);
    m_server.Send(*target, out);
    return true;
}

void CPresence::SendOnlineStates(CClientConnection& conn, const QStringList& contacts)
{
    COutPacket out(conn.m_strEmail, "LOGGEDON");
    QList<QPair<QString, QString>> away; // address, away text
    for (const QString& email : contacts) {
        if (!OnlineFor(conn.m_strEmail, email))
            continue;
        out.Str(email);
        if (const CClientConnection* contact = m_server.FindOnline(email)) {
            if (contact->m_bAway)
                away.append({email, contact->m_strAwayText});
        } else if (const CRouteUser* remote = m_server.Routing().Remote(email)) {
            if (remote->m_bAway)
                away.append({email, remote->m_strAwayText});
        }
    }
    // Sent even when no contact is online, so the sign-on gets its LOGGEDON with an empty list.
    m_server.Send(conn, out);
    // Away contacts say so right after, so the list shows them as away.
    for (const auto& contact : std::as_const(away))
        m_server.Send(conn, COutPacket(conn.m_strEmail, "AWAY", contact.first).Str(contact.second));
}
