/*
 * Handles the chat conference commands of signed-on users. The constructor enters one handler per
 * command word in the server's command table. A handler reads the packet, asks or changes the
 * conference registry, which holds the members, the administrator and the open invitations, and
 * then queues packets to the connections concerned. Unsubscribing, removal by the administrator
 * and LeaveAll end in the same Leave, so the remaining members get the same news each time. An
 * invitation takes two steps: CHATWAITFOR records it and shows it to the members, and only then
 * does CHATINVITE reach the invitee.
 */
#include "ConferenceHandlers.h"

#include "MessageServer.h"
#include "Presence.h"
#include "ServerTexts.h"
#include "WireDate.h"

namespace {
QString Address(const QString& text)
{
    return text.trimmed().toLower();
}

constexpr int kInviteParams = 4; // name, inviter's nickname, description, password
} // namespace

// The registry's limits are read from the options once, here; the line length limit is not among
// them and is read for each message.
CConferenceHandlers::CConferenceHandlers(CMessageServer& server)
    : m_server(server), m_registry([&] {
          const CServerOptions& o = server.Options();
          CConferenceRegistry::Limits limits;
          limits.m_nMaxMembers = o.m_nConferenceMembers;
          limits.m_nMaxNameLength = o.m_nConferenceNameLength;
          limits.m_nMaxPerUser = o.m_nConferencesPerUser;
          limits.m_nMaxPublic = o.m_nPublicConferences;
          // Open invitations are capped by the same option as members.
          limits.m_nMaxInvited = o.m_nConferenceMembers;
          return limits;
      }())
{
    // The handlers capture this, so this object must live as long as the table may call them. The
    // number is the least parameter count, and OnMessage relies on it when it takes parameter 0
    // directly. No word is marked as allowed before sign-on, because the handlers identify the
    // user by conn.m_strEmail.
    CCommandTable& t = server.Commands();
    t.Add("CHATSUBSCRIBE", 1, [this](auto& c, auto& p) { OnSubscribe(c, p); });
    t.Add("CHATUNSUBSCRIBE", 1, [this](auto& c, auto& p) { OnUnsubscribe(c, p); });
    t.Add("CHATMESSAGE", 1, [this](auto& c, auto& p) { OnMessage(c, p); });
    t.Add("CHATINCOMING", 0, [this](auto& c, auto& p) { OnTyping(c, p, "CHATINCOMING"); });
    t.Add("CHATCANCELINCOMING", 0,
          [this](auto& c, auto& p) { OnTyping(c, p, "CHATCANCELINCOMING"); });
    t.Add("CHATWAITFOR", 2, [this](auto& c, auto& p) { OnWaitFor(c, p); });
    t.Add("CHATWAITFORCANCEL", 2, [this](auto& c, auto& p) { OnWaitForCancel(c, p); });
    t.Add("CHATINVITE", 1, [this](auto& c, auto& p) { OnInvite(c, p); });
    t.Add("CHATCANCELINVITE", 1, [this](auto& c, auto& p) { OnCancelInvite(c, p); });
    t.Add("CHATDENYINVITE", 1, [this](auto& c, auto& p) { OnDenyInvite(c, p); });
    t.Add("CHATPUNTUSERS", 2, [this](auto& c, auto& p) { OnRemove(c, p, false); });
    t.Add("CHATBANUSERS", 2, [this](auto& c, auto& p) { OnRemove(c, p, true); });
    t.Add("REQUESTPUBLICCHATS", 0, [this](auto& c, auto& p) { OnRequestPublic(c, p); });
    t.Add("REQUESTCHATUSERS", 1, [this](auto& c, auto& p) { OnRequestUsers(c, p); });
}

// Gives null both for an unknown conference and for one the user is not in, so callers treat the
// two alike and an outsider cannot tell them apart.
const CConference* CConferenceHandlers::MemberOf(const QString& name, const QString& email) const
{
    const CConference* conf = m_registry.Find(name);
    return conf && conf->IsMember(email) ? conf : nullptr;
}

// The packet is serialised once and the same bytes are queued for each member. A member without a
// connection here is passed over. The address in except must be spelled as the registry stores it,
// since the comparison is exact.
void CConferenceHandlers::SendToMembers(const CConference& conf, const COutPacket& out,
                                        const QString& except)
{
    QByteArray wire;
    out.packet().MakeBuffer(wire);
    for (const CConferenceMember& member : conf.m_listMembers) {
        if (member.m_strEmail == except)
            continue;
        if (CClientConnection* target = m_server.FindOnline(member.m_strEmail))
            target->Queue(wire);
    }
}

// Goes to all online users, not just members; it keeps their lists of public conferences current.
void CConferenceHandlers::SendToEveryone(const COutPacket& out)
{
    QByteArray wire;
    out.packet().MakeBuffer(wire);
    for (CClientConnection* target : m_server.Online())
        target->Queue(wire);
}

// Takes an address instead of a connection so that OnRemove can reach the person it removes; when
// that user is not online the text is dropped.
void CConferenceHandlers::SendChatError(const QString& email, const QString& name,
                                        const QString& text)
{
    if (CClientConnection* target = m_server.FindOnline(email))
        m_server.Send(*target, COutPacket(email, "CHATERROR").Str(name).Str(text));
}

void CConferenceHandlers::OnSubscribe(CClientConnection& conn, const Packet& packet)
{
    using R = CConferenceRegistry::JoinResult;
    const QString name = packet.GetStringAtIndex(0);
    // The fourth parameter is optional: a packet with three or fewer asks for a conference that is
    // not public.
    const bool isPublic = packet.ParamCount() > 3 && packet.GetLongAtIndex(3) != 0;
    // The nickname shown to the others is the account's, not whatever the packet says.
    const R result = m_registry.Join(name, conn.m_strEmail, conn.m_strNickname,
                                     packet.GetStringAtIndex(2), isPublic, m_server.Now());
    const CConferenceRegistry::Limits& limits = m_registry.limits();
    // An empty refusal means the user is in. A new refusing JoinResult must set a text here, or
    // the code below would go on as if the join had worked and use a conference that may not
    // exist.
    QString refusal;
    switch (result) {
    // Someone already in is not refused: it gets the member list and administrator again, while
    // the others hear nothing.
    case R::Created:
    case R::Joined:
    case R::AlreadyMember:
        break;
    case R::NoName:
        refusal = ServerText::ConferenceNoName();
        break;
    case R::BadName:
        refusal = ServerText::ConferenceBadName();
        break;
    case R::NameTooLong:
        refusal = ServerText::ConferenceNameTooLong(limits.m_nMaxNameLength);
        break;
    case R::Private:
        refusal = ServerText::ConferencePrivate();
        break;
    case R::Banned:
        refusal = ServerText::ConferenceBanned();
        break;
    case R::Full:
        refusal = ServerText::ConferenceFull();
        break;
    case R::TooManyForUser:
        refusal = ServerText::ConferenceTooManyForUser(limits.m_nMaxPerUser);
        break;
    case R::TooManyPublic:
        refusal = ServerText::ConferenceTooManyPublic();
        break;
    case R::TooFast:
        refusal = ServerText::ConferenceTooFast();
        break;
    }
    if (!refusal.isEmpty()) {
        SendChatError(conn.m_strEmail, name, refusal);
        return;
    }

    // Found without a null check because each result that gets this far leaves the user in an
    // existing conference.
    const CConference& conf = *m_registry.Find(name);
    // The joiner hears of everyone, itself included (its window shows lines only from
    // people it lists); the others hear of the joiner.
    COutPacket everyone(conn.m_strEmail, "CHATANNOUNCE");
    // The name comes first, then an address and nickname for each member, so two members make five
    // parameters.
    everyone.Str(conf.m_strName);
    for (const CConferenceMember& member : conf.m_listMembers)
        everyone.Str(member.m_strEmail).Str(member.m_strNickname);
    m_server.Send(conn, everyone);
    // Created needs no such notice, as there is nobody else yet, and after AlreadyMember the
    // others know the user.
    if (result == R::Joined)
        SendToMembers(conf,
                      COutPacket(conf.m_strName, "CHATANNOUNCE")
                          .Str(conf.m_strName)
                          .Str(conn.m_strEmail)
                          .Str(conn.m_strNickname),
                      conn.m_strEmail);
    m_server.Send(
        conn, COutPacket(conn.m_strEmail, "CHATADMIN").Str(conf.m_strName).Str(conf.m_strAdmin));
    if (result == R::Created && conf.m_bPublic)
        SendToEveryone(COutPacket(conf.m_strName, "NEWPUBLICCHAT").Str(conf.m_strName));
}

// The registry removes the member first and the packets go out afterwards, so the one who left
// gets no CHATEXIT. A call for someone who is not a member ends without sending anything.
void CConferenceHandlers::Leave(const QString& name, const QString& email)
{
    const CConferenceRegistry::LeaveResult left = m_registry.Leave(name, email);
    if (!left.m_bWasMember)
        return;
    // A closed conference can no longer be looked up, so its name and whether it was public come
    // from the result, and this return must stay ahead of the Find below.
    if (left.m_bClosed) {
        if (left.m_bWasPublic)
            SendToEveryone(COutPacket(left.m_strName, "REMOVEPUBLICCHAT").Str(left.m_strName));
        return;
    }
    const CConference& conf = *m_registry.Find(left.m_strName);
    SendToMembers(conf, COutPacket(conf.m_strName, "CHATEXIT", email).Str(conf.m_strName));
    // Empty when the administrator has not changed. The news follows CHATEXIT, so members see the
    // departure before the succession.
    if (!left.m_strNewAdmin.isEmpty())
        SendToMembers(
            conf,
            COutPacket(conf.m_strName, "CHATADMIN").Str(conf.m_strName).Str(left.m_strNewAdmin));
}

void CConferenceHandlers::LeaveAll(const QString& email)
{
    if (email.isEmpty())
        return;
    // The list is taken before the first Leave because each Leave changes the registry.
    const QStringList keys = m_registry.ConferencesOf(email);
    for (const QString& key : keys)
        Leave(key, email);
}

void CConferenceHandlers::OnUnsubscribe(CClientConnection& conn, const Packet& packet)
{
    Leave(packet.GetStringAtIndex(0), conn.m_strEmail);
}

void CConferenceHandlers::OnMessage(CClientConnection& conn, const Packet& packet)
{
    // The conference is named by the packet's recipient field, not by a parameter; parameter 0 is
    // the line itself.
    const CConference* conf = MemberOf(packet.m_strTo, conn.m_strEmail);
    if (!conf) {
        // The line would be lost without a word; the window learns that it is not in.
        SendChatError(conn.m_strEmail, packet.m_strTo, ServerText::ConferenceNotMember());
        return;
    }
    // Every member gets a copy: a long line costs the server its length times the members.
    if (packet.m_listParams[0].m_pData.size() > m_server.Options().m_nConferenceLineBytes) {
        m_server.SendError(conn, ServerText::ConferenceLineTooLong());
        return;
    }
    // No address is excepted, so the sender gets its own line back too.
    SendToMembers(*conf, COutPacket(conf->m_strName, "CHATMESSAGE", conn.m_strEmail)
                             .Str(conf->m_strName)
                             .Str(packet.GetStringAtIndex(0)));
}

// Serves both typing words and passes on the one it was registered with. Unlike a message, a
// notice from a non-member is dropped without an error, and the sender gets no echo.
void CConferenceHandlers::OnTyping(CClientConnection& conn, const Packet& packet,
                                   const char* command)
{
    if (const CConference* conf = MemberOf(packet.m_strTo, conn.m_strEmail))
        SendToMembers(*conf,
                      COutPacket(conf->m_strName, command, conn.m_strEmail).Str(conf->m_strName),
                      conn.m_strEmail);
}

void CConferenceHandlers::OnWaitFor(CClientConnection& conn, const Packet& packet)
{
    using R = CConferenceRegistry::InviteResult;
    const QString name = packet.GetStringAtIndex(0);
    const QString invitee = Address(packet.GetStringAtIndex(1));
    const QString nickname = packet.GetStringAtIndex(2);
    // Only a member invites: an invitation is a way in.
    const CConference* conf = MemberOf(name, conn.m_strEmail);
    if (!conf || invitee.isEmpty() || invitee == conn.m_strEmail)
        return;
    // Someone who cannot be reached (offline, hidden, or one of a blocked pair) is shown as
    // invited and at once as not coming, the same in every case.
    const bool reachable = m_server.Presence().OnlineFor(conn.m_strEmail, invitee);
    // For an unreachable invitee the registry is not asked, so nothing is recorded; TooMany merely
    // stands for any outcome other than Invited and leads to the same two packets below.
    const R result = reachable ? m_registry.Invite(name, conn.m_strEmail, invitee) : R::TooMany;
    if (result == R::AlreadyIn)
        return;
    // Looked up again because Invite may have changed the registry.
    conf = m_registry.Find(name);
    SendToMembers(*conf, COutPacket(conf->m_strName, "CHATWAITFOR", conn.m_strEmail)
                             .Str(conf->m_strName)
                             .Str(invitee)
                             .Str(nickname));
    if (result != R::Invited)
        SendToMembers(*conf, COutPacket(conf->m_strName, "CHATWAITFORCANCEL", conn.m_strEmail)
                                 .Str(conf->m_strName)
                                 .Str(invitee)
                                 .Str(nickname));
}

// Serves two sides: a member may call off any invitation, and an invitee may decline its own
// without being a member.
void CConferenceHandlers::OnWaitForCancel(CClientConnection& conn, const Packet& packet)
{
    const QString name = packet.GetStringAtIndex(0);
    const QString invitee = Address(packet.GetStringAtIndex(1));
    const CConference* conf = m_registry.Find(name);
    if (!conf)
        return;
    QString nickname = packet.GetStringAtIndex(2);
    if (!conf->IsMember(conn.m_strEmail)) {
        // From outside only the invitee declining its own invitation counts.
        if (invitee != conn.m_strEmail || !conf->m_mapInvited.contains(invitee))
            return;
        // An outsider's nickname is taken from its account, so it cannot show the members a name
        // of its choosing.
        nickname = conn.m_strNickname;
    }
    // The result is not looked at: the members are told even when no invitation was recorded, as
    // for an invitee OnWaitFor showed without recording.
    m_registry.Withdraw(name, invitee);
    SendToMembers(*conf, COutPacket(conf->m_strName, "CHATWAITFORCANCEL", conn.m_strEmail)
                             .Str(conf->m_strName)
                             .Str(invitee)
                             .Str(nickname));
}

void CConferenceHandlers::OnInvite(CClientConnection& conn, const Packet& packet)
{
    const QString to = Address(packet.m_strTo);
    const CConference* conf = MemberOf(packet.GetStringAtIndex(0), conn.m_strEmail);
    // The invitation is announced to the members first (CHATWAITFOR), which records it.
    if (!conf || !conf->m_mapInvited.contains(to) ||
        m_server.Presence().BlockedPair(conn.m_strEmail, to))
        return;
    CClientConnection* target = m_server.FindOnline(to);
    if (!target)
        return;
    COutPacket out(to, "CHATINVITE", conn.m_strEmail);
    // At most four parameters are passed on, as the inviter wrote them: six arrive as four, two as
    // two.
    for (int i = 0; i < packet.ParamCount() && i < kInviteParams; ++i)
        out.Str(packet.GetStringAtIndex(i));
    m_server.Send(*target, out);
}

void CConferenceHandlers::OnCancelInvite(CClientConnection& conn, const Packet& packet)
{
    const QString to = Address(packet.m_strTo);
    const QString name = packet.GetStringAtIndex(0);
    // Membership is tested first, so an outsider's request never reaches Withdraw. The invitation
    // is gone from here on, even if the invitee turns out to be offline or blocked and hears
    // nothing.
    if (!MemberOf(name, conn.m_strEmail) || !m_registry.Withdraw(name, to))
        return;
    CClientConnection* target = m_server.FindOnline(to);
    if (!target || m_server.Presence().BlockedPair(conn.m_strEmail, to))
        return;
    // The name goes on as the inviter wrote it: the invitee's dialogs compare it exactly.
    m_server.Send(*target, COutPacket(to, "CHATCANCELINVITE", conn.m_strEmail).Str(name));
}

void CConferenceHandlers::OnDenyInvite(CClientConnection& conn, const Packet& packet)
{
    const QString to = Address(packet.m_strTo);
    const QString name = packet.GetStringAtIndex(0);
    const CConference* conf = m_registry.Find(name);
    // Only someone invited declines, and only to a member.
    if (!conf || !conf->m_mapInvited.contains(conn.m_strEmail) || !conf->IsMember(to) ||
        m_server.Presence().BlockedPair(conn.m_strEmail, to))
        return;
    CClientConnection* target = m_server.FindOnline(to);
    if (!target)
        return;
    // Address and nickname come from the connection, not from the packet. The invitation itself
    // stays recorded here; OnWaitForCancel is what withdraws it.
    m_server.Send(*target, COutPacket(to, "CHATDENYINVITE", conn.m_strEmail)
                               .Str(name)
                               .Str(conn.m_strEmail)
                               .Str(conn.m_strNickname)
                               .Str(packet.GetStringAtIndex(3)));
}

void CConferenceHandlers::OnRemove(CClientConnection& conn, const Packet& packet, bool ban)
{
    const QString name = packet.GetStringAtIndex(0);
    const CConference* conf = m_registry.Find(name);
    // An unknown conference gets the same answer as one run by somebody else.
    if (!conf || conf->m_strAdmin != conn.m_strEmail) {
        m_server.SendError(conn, ServerText::ConferenceNotAdmin());
        return;
    }
    // A copy, because conf is looked up anew for each target and Leave changes the registry in
    // between.
    const QString confName = conf->m_strName;
    for (int i = 1; i < packet.ParamCount(); ++i) {
        const QString target = Address(packet.GetStringAtIndex(i));
        // The administrator cannot remove itself this way; it leaves through CHATUNSUBSCRIBE.
        if (target.isEmpty() || target == conn.m_strEmail)
            continue;
        // The ban comes before the membership test, so someone who is not in the conference can be
        // banned ahead of time.
        if (ban)
            m_registry.Ban(confName, target);
        conf = m_registry.Find(confName);
        if (!conf || !conf->IsMember(target))
            continue;
        // This is the only notice the removed user gets, since Leave writes only to those who
        // remain.
        SendChatError(target, confName,
                      ban ? ServerText::ConferenceBannedNow() : ServerText::ConferencePunted());
        Leave(confName, target);
    }
}

void CConferenceHandlers::OnRequestPublic(CClientConnection& conn, const Packet&)
{
    // Sent even when there are no public conferences, then without any names.
    COutPacket out(conn.m_strEmail, "PUBLICCHATS");
    for (const QString& name : m_registry.PublicNames())
        out.Str(name);
    m_server.Send(conn, out);
}

void CConferenceHandlers::OnRequestUsers(CClientConnection& conn, const Packet& packet)
{
    // Always answered, so the asking window's wait ends; a private conference shows its
    // members only to themselves.
    COutPacket out(conn.m_strEmail, "CHATUSERS");
    const CConference* conf = m_registry.Find(packet.GetStringAtIndex(0));
    // An unknown conference and a private one the asker is not in give the same empty list.
    if (conf && (conf->m_bPublic || conf->IsMember(conn.m_strEmail)))
        for (const CConferenceMember& member : conf->m_listMembers) {
            // Five fields follow per member: nickname, address, administrator flag, away flag and
            // joining time. A member with no connection here counts as not away.
            const CClientConnection* online = m_server.FindOnline(member.m_strEmail);
            out.Str(member.m_strNickname)
                .Str(member.m_strEmail)
                .Str(member.m_strEmail == conf->m_strAdmin ? QStringLiteral("1")
                                                           : QStringLiteral("0"))
                .Str(online && online->m_bAway ? QStringLiteral("1") : QStringLiteral("0"))
                .Str(WireDate::Encode(member.m_nJoinedAt));
        }
    m_server.Send(conn, out);
}
