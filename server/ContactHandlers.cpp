/*
 * Answers the commands for a user's contact list, blocks and presence, which the constructor
 * enters in the server's command table. Edits of groups, names and blocks go to the store under
 * the connection's user id and end with one NEXTPREF per packet. Away and hidden live on the
 * connection instead: a change is passed to Routing and announced to the watchers, unless the user
 * is hidden. ChangeBlock joins the two halves, since a block is stored and also changes what two
 * users see of each other.
 */
#include "ContactHandlers.h"

#include "Address.h"
#include "MessageServer.h"
#include "Presence.h"
#include "RouteEnvelope.h"

CContactHandlers::CContactHandlers(CMessageServer& server) : m_server(server)
{
    CCommandTable& t = server.Commands();
    // The lambdas capture this, so the object must stay alive and in place for as long as the
    // table can call them.
    t.Add("REQUESTGROUPNAMES", 0, [this](auto& c, auto& p) { OnRequestGroupNames(c, p); });
    t.Add("REQUESTGROUP", 1, [this](auto& c, auto& p) { OnRequestGroup(c, p); });
    t.Add("SETGROUPVISIBILITY", 2, [this](auto& c, auto& p) { OnSetGroupVisibility(c, p); });
    t.Add("ADDGROUPS", 0, [this](auto& c, auto& p) { OnAddGroups(c, p); });
    t.Add("DELETEGROUPS", 0, [this](auto& c, auto& p) { OnDeleteGroups(c, p); });
    t.Add("ADDNAMES", 0, [this](auto& c, auto& p) { OnAddNames(c, p); });
    t.Add("DELETENAMES", 0, [this](auto& c, auto& p) { OnDeleteNames(c, p); });
    t.Add("CHANGENAMES", 0, [this](auto& c, auto& p) { OnChangeNames(c, p); });
    t.Add("REQUESTBLOCKLIST", 0, [this](auto& c, auto& p) { OnRequestBlockList(c, p); });
    t.Add("ADDBLOCKED", 0, [this](auto& c, auto& p) { OnChangeBlocks(c, p, true); });
    t.Add("DELETEBLOCKED", 0, [this](auto& c, auto& p) { OnChangeBlocks(c, p, false); });
    t.Add("REQUESTLOGGEDON", 0, [this](auto& c, auto& p) { OnRequestLoggedOn(c, p); });
    t.Add("AWAY", 0, [this](auto& c, auto& p) { OnAway(c, p); });
    t.Add("BACK", 0, [this](auto& c, auto& p) { OnBack(c, p); });
    t.Add("HIDE", 0, [this](auto& c, auto& p) { OnHide(c, p, true); });
    t.Add("UNHIDE", 0, [this](auto& c, auto& p) { OnHide(c, p, false); });
    t.Add("SHOWINWHOSONLINE", 1, [this](auto& c, auto& p) { OnShowFlag(c, p, true); });
    t.Add("SHOWIP", 1, [this](auto& c, auto& p) { OnShowFlag(c, p, false); });
}

// Called after the loop over the parameters, so the client gets its one reply even when every
// entry was skipped.
void CContactHandlers::NextPref(CClientConnection& conn)
{
    m_server.Send(conn, COutPacket(conn.m_strEmail, "NEXTPREF"));
}

void CContactHandlers::OnRequestGroupNames(CClientConnection& conn, const Packet&)
{
    COutPacket out(conn.m_strEmail, "GROUPNAMES");
    for (const auto& group : m_server.Store().GroupNames(conn.m_nUserId))
        out.Str(group.first).Long(group.second ? 1 : 0);
    m_server.Send(conn, out);
}

void CContactHandlers::OnRequestGroup(CClientConnection& conn, const Packet& packet)
{
    // Always answered, also for a group that does not exist: the client pairs each GROUP with
    // the next name it asked for.
    const QString name = packet.GetStringAtIndex(0);
    COutPacket out(conn.m_strEmail, "GROUP");
    out.Str(name);
    for (const CNamedText& member : m_server.Store().GroupMembers(conn.m_nUserId, name))
        out.Str(member.first).Str(member.second);
    m_server.Send(conn, out);
}

void CContactHandlers::OnSetGroupVisibility(CClientConnection& conn, const Packet& packet)
{
    m_server.Store().SetGroupExpanded(conn.m_nUserId, packet.GetStringAtIndex(0),
                                      packet.GetLongAtIndex(1) != 0);
}

void CContactHandlers::OnAddGroups(CClientConnection& conn, const Packet& packet)
{
    // Parameters come in pairs of name and flag; an empty name is passed over and the pairs after
    // it still count.
    for (int i = 0; i < packet.ParamCount(); i += 2) {
        const QString name = packet.GetStringAtIndex(i);
        if (!name.isEmpty())
            m_server.Store().AddGroup(conn.m_nUserId, name, packet.GetLongAtIndex(i + 1) != 0);
    }
    NextPref(conn);
}

void CContactHandlers::OnDeleteGroups(CClientConnection& conn, const Packet& packet)
{
    for (int i = 0; i < packet.ParamCount(); ++i)
        m_server.Store().DeleteGroup(conn.m_nUserId, packet.GetStringAtIndex(i));
    NextPref(conn);
}

void CContactHandlers::OnAddNames(CClientConnection& conn, const Packet& packet)
{
    // Three parameters make one entry, and an incomplete rest is ignored: with 7 parameters the
    // entries at 0 and 3 are handled and the seventh is dropped. An address that normalizes to
    // nothing skips only its own entry.
    for (int i = 0; i + 2 < packet.ParamCount(); i += 3) {
        const QString email = Address::Normal(packet.GetStringAtIndex(i));
        const QString group = packet.GetStringAtIndex(i + 2);
        if (!email.isEmpty() && !group.isEmpty())
            m_server.Store().AddName(conn.m_nUserId, email, packet.GetStringAtIndex(i + 1), group);
    }
    NextPref(conn);
}

void CContactHandlers::OnDeleteNames(CClientConnection& conn, const Packet& packet)
{
    // Pairs of address and group; a last address without its group is ignored, so it cannot delete
    // from a group that was not named.
    for (int i = 0; i + 1 < packet.ParamCount(); i += 2)
        m_server.Store().DeleteName(conn.m_nUserId, Address::Normal(packet.GetStringAtIndex(i)),
                                    packet.GetStringAtIndex(i + 1));
    NextPref(conn);
}

void CContactHandlers::OnChangeNames(CClientConnection& conn, const Packet& packet)
{
    for (int i = 0; i + 2 < packet.ParamCount(); i += 3)
        m_server.Store().ChangeName(conn.m_nUserId, Address::Normal(packet.GetStringAtIndex(i)),
                                    packet.GetStringAtIndex(i + 1), packet.GetStringAtIndex(i + 2));
    NextPref(conn);
}

void CContactHandlers::OnRequestBlockList(CClientConnection& conn, const Packet&)
{
    COutPacket out(conn.m_strEmail, "BLOCKLIST");
    for (const QString& email : m_server.Store().BlockList(conn.m_nUserId))
        out.Str(email);
    m_server.Send(conn, out);
}

void CContactHandlers::OnChangeBlocks(CClientConnection& conn, const Packet& packet, bool block)
{
    for (int i = 0; i < packet.ParamCount(); ++i) {
        const QString email = Address::Normal(packet.GetStringAtIndex(i));
        // Users cannot block themselves; their own address is passed over without an error.
        if (!email.isEmpty() && email != conn.m_strEmail)
            ChangeBlock(conn, email, block);
    }
    NextPref(conn);
}

void CContactHandlers::ChangeBlock(CClientConnection& conn, const QString& email, bool block)
{
    // The set on the connection decides whether there is anything to do, so an address repeated in
    // one packet is stored and announced once.
    if (conn.m_setBlocked.contains(email) == block)
        return;
    CPresence& presence = m_server.Presence();
    // Asked before and after the change, because only a different answer alters what the two see.
    // When it stays the same, the block is still stored but neither side is told.
    const bool before = presence.BlockedPair(conn.m_strEmail, email);
    if (block) {
        m_server.Store().AddBlock(conn.m_nUserId, email);
        // Store and set change together; otherwise the test at the top would take a later request
        // for one already done.
        conn.m_setBlocked.insert(email);
    } else {
        m_server.Store().DeleteBlock(conn.m_nUserId, email);
        conn.m_setBlocked.remove(email);
    }
    const bool after = presence.BlockedPair(conn.m_strEmail, email);
    if (before == after)
        return;
    // The other side as this node knows it, signed on here or at another node.
    struct Side
    {
        QString m_strEmail;
        bool m_bHidden = false;
        bool m_bAway = false;
        QString m_strAwayText;
    };
    // A local connection and a user at another node are brought into one form, so that tell need
    // not know the difference. If neither is found, the other side is offline and there is nothing
    // to announce.
    Side other;
    if (const CClientConnection* local = m_server.FindOnline(email))
        other = {email, local->m_bHidden, local->m_bAway, local->m_strAwayText};
    else if (const CRouteUser* remote = m_server.Routing().Remote(email))
        other = {email, remote->m_bHidden, remote->m_bAway, remote->m_strAwayText};
    else
        return;
    const Side self{conn.m_strEmail, conn.m_bHidden, conn.m_bAway, conn.m_strAwayText};
    // The pair now sees each other go offline (a new block) or come online (a lifted one),
    // and, coming online, away when that side is away.
    const char* command = after ? "LOGOFF" : "LOGIN";
    // A hidden subject already looks offline to the viewer, so a LOGIN or LOGOFF would give its
    // presence away. AWAY follows only a LOGIN for which NotifyOne returned true.
    auto tell = [&](const Side& subject, const QString& viewer) {
        if (subject.m_bHidden || !presence.NotifyOne(subject.m_strEmail, viewer, command))
            return;
        if (!after && subject.m_bAway)
            presence.NotifyOne(subject.m_strEmail, viewer, "AWAY", &subject.m_strAwayText);
    };
    // Each direction is judged by its own subject. If a block is lifted while the other side is
    // away and this user is hidden, this user gets LOGIN and then AWAY, and the other side gets
    // nothing.
    tell(other, conn.m_strEmail);
    tell(self, email);
}

void CContactHandlers::OnRequestLoggedOn(CClientConnection& conn, const Packet& packet)
{
    // The addresses come from the packet, not from the stored contact list, so the client chooses
    // whom it asks about.
    QStringList contacts;
    contacts.reserve(packet.ParamCount());
    for (int i = 0; i < packet.ParamCount(); ++i)
        contacts.append(Address::Normal(packet.GetStringAtIndex(i)));
    m_server.Presence().SendOnlineStates(conn, contacts);
}

void CContactHandlers::OnAway(CClientConnection& conn, const Packet& packet)
{
    // Unlike BACK, a repeated AWAY is not ignored: it replaces the text and is announced again.
    conn.m_bAway = true;
    conn.m_strAwayText = packet.GetStringAtIndex(0);
    // Routing hears of the change even from a hidden user, while the watchers do not. ChangeBlock
    // relies on the state kept there when the other side is at another node.
    m_server.Routing().StateChanged(conn);
    if (!conn.m_bHidden)
        m_server.Presence().NotifyWatchers(conn, "AWAY", &conn.m_strAwayText);
}

void CContactHandlers::OnBack(CClientConnection& conn, const Packet&)
{
    // A BACK without an earlier AWAY changes nothing, so nobody is told.
    if (!conn.m_bAway)
        return;
    conn.m_bAway = false;
    conn.m_strAwayText.clear();
    m_server.Routing().StateChanged(conn);
    if (!conn.m_bHidden)
        m_server.Presence().NotifyWatchers(conn, "BACK");
}

void CContactHandlers::OnHide(CClientConnection& conn, const Packet&, bool hide)
{
    if (conn.m_bHidden == hide)
        return;
    CPresence& presence = m_server.Presence();
    if (hide) {
        // Both notices go out while m_bHidden is false: LOGOFF before the flag is set, LOGIN after
        // it is cleared. Keep this order when changing either branch.
        presence.NotifyWatchers(conn, "LOGOFF");
        conn.m_bHidden = true;
        m_server.Routing().StateChanged(conn);
        return;
    }
    conn.m_bHidden = false;
    m_server.Routing().StateChanged(conn);
    presence.NotifyWatchers(conn, "LOGIN");
    // Away may have been set while hidden, when watchers were not told. A user who hides, goes
    // away with "lunch" and then unhides is announced with LOGIN, then AWAY "lunch".
    if (conn.m_bAway)
        presence.NotifyWatchers(conn, "AWAY", &conn.m_strAwayText);
}

void CContactHandlers::OnShowFlag(CClientConnection& conn, const Packet& packet, bool whoOnline)
{
    // Any value but 0 means on; the connection takes it at once and the store keeps it as 1 or 0.
    const bool on = packet.GetLongAtIndex(0) != 0;
    (whoOnline ? conn.m_bShowInWhoOnline : conn.m_bShowIp) = on;
    m_server.Store().SetLongPref(
        conn.m_nUserId,
        whoOnline ? QStringLiteral("Show In Who Online") : QStringLiteral("Show IP"), on ? 1 : 0);
}
