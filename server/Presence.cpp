#include "Presence.h"

#include "MessageServer.h"

bool CPresence::BlockedPair(const QString& a, const QString& b)
{
    auto blocks = [this](const QString& owner, const QString& other) {
        if (const CClientConnection* conn = m_server.FindOnline(owner))
            return conn->m_setBlocked.contains(other);
        return m_server.Store().IsBlocked(owner, other);
    };
    return blocks(a, b) || blocks(b, a);
}

bool CPresence::OnlineFor(const QString& viewer, const QString& target)
{
    const CClientConnection* conn = m_server.FindOnline(target);
    return conn && !conn->m_bHidden && !BlockedPair(viewer, target);
}

void CPresence::NotifyWatchers(CClientConnection& conn, const char* command, const QString* text)
{
    const QStringList watchers = m_server.Store().Watchers(conn.m_strEmail);
    for (const QString& watcher : watchers) {
        CClientConnection* target = m_server.FindOnline(watcher);
        if (!target || target == &conn || BlockedPair(watcher, conn.m_strEmail))
            continue;
        COutPacket out(watcher, command, conn.m_strEmail);
        if (text)
            out.Str(*text);
        m_server.Send(*target, out);
    }
}

void CPresence::NotifyOne(const QString& from, const QString& to, const char* command)
{
    CClientConnection* target = m_server.FindOnline(to);
    if (!target || target->m_nUserId < 0 || !m_server.Store().HasContact(target->m_nUserId, from))
        return;
    m_server.Send(*target, COutPacket(to, command, from));
}
