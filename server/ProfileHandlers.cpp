/*
 * Serves the commands about profiles, preferences, nicknames, the directory and invitations. The
 * constructor binds each command word to a handler, which reads parameters by position, works on
 * the store and answers on the same connection. AddProfile builds the record for both the own
 * profile and that of others. Nickname and two display preferences are also held in the
 * connection, so the handlers that store them update both copies.
 */
#include "ProfileHandlers.h"

#include "MessageServer.h"
#include "Presence.h"
#include "ServerTexts.h"
#include "WireDate.h"

namespace {
// Brings a typed address to one form before it is looked up or stored: " Ann " becomes "ann".
QString Address(const QString& text)
{
    return text.trimmed().toLower();
}

// NEWUSERINFO marks the fields it leaves alone with this text, and the age with -1.
const QString kNoChange = QStringLiteral("<no change>");

// Only the exact marker keeps the old value; an empty text is a real value and clears the field.
void Update(QString& field, const QString& value)
{
    if (value != kNoChange)
        field = value;
}

// Limits new names only: a user at the cap can still change the preferences already stored.
constexpr int kMaxPrefs = 256;
// Counts parameters of one request, including those skipped as no address; the rest are dropped
// without an error.
constexpr int kMaxInvitations = 100;
} // namespace

CProfileHandlers::CProfileHandlers(CMessageServer& server) : m_server(server)
{
    // The lambdas hold this, so the object has to live as long as the table may call them. The
    // numbers go with the fixed indexes the handlers read, such as 4 for OnFind, which reads 0 to
    // 3; change the two together.
    CCommandTable& t = server.Commands();
    t.Add("REQUESTUSERINFO", 0, [this](auto& c, auto& p) { OnRequestUserInfo(c, p); });
    t.Add("REQUESTINFO", 1, [this](auto& c, auto& p) { OnRequestInfo(c, p); });
    t.Add("NEWUSERINFO", 14, [this](auto& c, auto& p) { OnNewUserInfo(c, p); });
    t.Add("REQUESTLONGPREFS", 0, [this](auto& c, auto& p) { OnRequestPrefs(c, p, true); });
    t.Add("REQUESTSTRINGPREFS", 0, [this](auto& c, auto& p) { OnRequestPrefs(c, p, false); });
    t.Add("NEWLONGPREFS", 2, [this](auto& c, auto& p) { OnNewPrefs(c, p, true); });
    t.Add("NEWSTRINGPREFS", 2, [this](auto& c, auto& p) { OnNewPrefs(c, p, false); });
    t.Add("CHECKNAME", 1, [this](auto& c, auto& p) { OnCheckName(c, p); });
    t.Add("UPDATENICKNAME", 1, [this](auto& c, auto& p) { OnUpdateNickname(c, p); });
    t.Add("FINDWITHONLINE", 4, [this](auto& c, auto& p) { OnFind(c, p); });
    t.Add("BROWSEONLINE", 0, [this](auto& c, auto& p) { OnBrowseOnline(c, p); });
    t.Add("EMAILNEWPEOPLE", 0, [this](auto& c, auto& p) { OnInvite(c, p); });
    t.Add("REQUESTAWAYMESSAGE", 0, [this](auto& c, auto&) { OnOwnText(c, "AWAYMESSAGE"); });
    t.Add("REQUESTPERSONALMESSAGE", 0, [this](auto& c, auto&) { OnOwnText(c, "PERSONALMESSAGE"); });
    t.Add("REQUESTNICKNAME", 0, [this](auto& c, auto&) { OnOwnText(c, "NICKNAME"); });
}

void CProfileHandlers::AddProfile(COutPacket& out, const CUserRecord& user, const QString& viewer)
{
    const bool own = viewer == user.m_strEmail;
    const CClientConnection* conn = m_server.FindOnline(user.m_strEmail);
    // The own profile skips the visibility check, so a hidden user still sees themselves as
    // online.
    const bool online = own || m_server.Presence().OnlineFor(viewer, user.m_strEmail);
    // A user online at another node has no connection here, so conn is tested before its away flag
    // is read.
    const bool away = online && conn && conn->m_bAway;
    // The own address is always shown. For others the flag of a live connection decides, and
    // without one the stored preference, where a missing value counts as 0 and hides it.
    const bool showIp =
        own ||
        (conn ? conn->m_bShowIp
              : m_server.Store().LongPref(user.m_nId, QStringLiteral("Show IP")).value_or(0) != 0);
    // While online this is the last sign-on. Otherwise the later of the two times is taken: with a
    // sign-on at 200 and a sign-off at 150 it is 200.
    const qint64 date = online ? user.m_nLastOn : std::max(user.m_nLastOff, user.m_nLastOn);
    // The fields carry no names, so their order is the format, and the empty third one keeps the
    // later ones in place. The away text comes from the connection while the user is away and from
    // the stored profile otherwise.
    out.Str(user.m_strEmail)
        .Str(user.m_strNickname)
        .Str(QString())
        .Str(away ? conn->m_strAwayText : user.m_strAwayMessage)
        .Str(user.m_strPersonalMessage)
        .Long(away ? 1 : 0)
        .Long(online ? 1 : 0)
        .Str(WireDate::Encode(date))
        .Str(user.m_strCity)
        .Str(user.m_strState)
        .Str(user.m_strCountry)
        .Long(user.m_nAge)
        .Str(user.m_strComment)
        .Str(user.m_strFirstName)
        .Str(user.m_strLastName)
        .Str(user.m_strHomePage)
        .Str(showIp ? user.m_strLastIp : QString())
        .Str(user.m_strCompany)
        .Str(user.m_strGender);
}

void CProfileHandlers::OnRequestUserInfo(CClientConnection& conn, const Packet&)
{
    // Without a stored record the request ends with no reply.
    const std::optional<CUserRecord> user = m_server.Store().FindUser(conn.m_strEmail);
    if (!user)
        return;
    COutPacket out(conn.m_strEmail, "USERINFO");
    AddProfile(out, *user, conn.m_strEmail);
    m_server.Send(conn, out);
}

void CProfileHandlers::OnRequestInfo(CClientConnection& conn, const Packet& packet)
{
    const QString email = Address(packet.GetStringAtIndex(0));
    const std::optional<CUserRecord> user = m_server.Store().FindUser(email);
    // Unlike the request for the own profile, an unknown address is answered with an error.
    if (!user) {
        m_server.SendError(conn, ServerText::NoSuchUser(email));
        return;
    }
    COutPacket out(conn.m_strEmail, "INFO");
    AddProfile(out, *user, conn.m_strEmail);
    m_server.Send(conn, out);
}

void CProfileHandlers::OnNewUserInfo(CClientConnection& conn, const Packet& packet)
{
    // The whole record is loaded, changed in memory and written back once, so fields marked as
    // unchanged keep their stored values.
    std::optional<CUserRecord> user = m_server.Store().FindUser(conn.m_strEmail);
    if (!user)
        return;
    // Field 0, the e-mail address, names the account and is not changed here.
    const QString nickname = packet.GetStringAtIndex(1).trimmed();
    // A nickname that is empty after trimming is ignored. OnCheckName and OnUpdateNickname read an
    // empty nickname as no such user.
    if (!nickname.isEmpty())
        Update(user->m_strNickname, nickname);
    Update(user->m_strAwayMessage, packet.GetStringAtIndex(2));
    Update(user->m_strPersonalMessage, packet.GetStringAtIndex(3));
    Update(user->m_strCity, packet.GetStringAtIndex(4));
    Update(user->m_strState, packet.GetStringAtIndex(5));
    Update(user->m_strCountry, packet.GetStringAtIndex(6));
    if (const qint32 age = packet.GetLongAtIndex(7); age != -1)
        user->m_nAge = age;
    Update(user->m_strComment, packet.GetStringAtIndex(8));
    Update(user->m_strFirstName, packet.GetStringAtIndex(9));
    Update(user->m_strLastName, packet.GetStringAtIndex(10));
    Update(user->m_strHomePage, packet.GetStringAtIndex(11));
    Update(user->m_strCompany, packet.GetStringAtIndex(12));
    Update(user->m_strGender, packet.GetStringAtIndex(13));
    m_server.Store().UpdateProfile(*user);
    // OnBrowseOnline lists the nickname from the connection, so this copy has to follow the stored
    // one.
    conn.m_strNickname = user->m_strNickname;
    m_server.Send(conn, COutPacket(conn.m_strEmail, "NEXTPREF"));
}

// Names and values alternate, the same layout OnNewPrefs reads. A user with no preferences still
// gets a reply, just without pairs.
void CProfileHandlers::OnRequestPrefs(CClientConnection& conn, const Packet&, bool longs)
{
    CUserStore& store = m_server.Store();
    if (longs) {
        COutPacket out(conn.m_strEmail, "LONGPREFS");
        for (const CNamedLong& pref : store.LongPrefs(conn.m_nUserId))
            out.Str(pref.first).Long(pref.second);
        m_server.Send(conn, out);
    } else {
        COutPacket out(conn.m_strEmail, "STRINGPREFS");
        for (const CNamedText& pref : store.StringPrefs(conn.m_nUserId))
            out.Str(pref.first).Str(pref.second);
        m_server.Send(conn, out);
    }
}

void CProfileHandlers::OnNewPrefs(CClientConnection& conn, const Packet& packet, bool longs)
{
    CUserStore& store = m_server.Store();
    bool refused = false;
    // Takes the parameters in pairs; with five of them, 0 to 3 make two pairs and the last is
    // ignored.
    for (int i = 0; i + 1 < packet.ParamCount(); i += 2) {
        const QString name = packet.GetStringAtIndex(i);
        if (name.isEmpty())
            continue;
        // At the cap only unknown names are refused. The loop goes on, so changes to existing
        // names later in the same packet are still stored.
        if (!store.HasPref(conn.m_nUserId, longs, name) &&
            store.PrefCount(conn.m_nUserId) >= kMaxPrefs) {
            refused = true;
            continue;
        }
        if (longs) {
            const qint32 value = packet.GetLongAtIndex(i + 1);
            store.SetLongPref(conn.m_nUserId, name, value);
            // AddProfile and OnBrowseOnline read these flags from the connection, so a change
            // works at once, without a new sign-on. Any value other than 0 turns the flag on.
            if (name == QLatin1String("Show In Who Online"))
                conn.m_bShowInWhoOnline = value != 0;
            else if (name == QLatin1String("Show IP"))
                conn.m_bShowIp = value != 0;
        } else {
            store.SetStringPref(conn.m_nUserId, name, packet.GetStringAtIndex(i + 1));
        }
    }
    // One error stands for all refused names of the packet. NEXTPREF follows in either case,
    // because the client waits for it before its next edit.
    if (refused)
        m_server.SendError(conn, ServerText::TooManyPrefs());
    m_server.Send(conn, COutPacket(conn.m_strEmail, "NEXTPREF"));
}

void CProfileHandlers::OnCheckName(CClientConnection& conn, const Packet& packet)
{
    // An empty nickname is the sign that the address is not known, so the last field is filled
    // only with FOUND.
    const QString nickname = m_server.Store().Nickname(Address(packet.GetStringAtIndex(0)));
    m_server.Send(conn, COutPacket(conn.m_strEmail, "CHECKNAMERESULT")
                            .Str(QLatin1String(nickname.isEmpty() ? "NOTFOUND" : "FOUND"))
                            .Str(QString())
                            .Str(nickname));
}

void CProfileHandlers::OnUpdateNickname(CClientConnection& conn, const Packet& packet)
{
    const QString email = Address(packet.GetStringAtIndex(0));
    QString nickname = m_server.Store().Nickname(email);
    // The section before the first "@" is used; a text without one comes back whole.
    if (nickname.isEmpty())
        nickname = email.section(QLatin1Char('@'), 0, 0); // as the client names unregistered ones
    m_server.Send(conn, COutPacket(conn.m_strEmail, "CHANGENICKNAME").Str(email).Str(nickname));
}

void CProfileHandlers::OnFind(CClientConnection& conn, const Packet& packet)
{
    const QString email = packet.GetStringAtIndex(0).toLower();
    const QString nickname = packet.GetStringAtIndex(1);
    const QString first = packet.GetStringAtIndex(2);
    const QString last = packet.GetStringAtIndex(3);
    COutPacket out(conn.m_strEmail, "FINDWITHONLINERESPONSE");
    // At least one field must be given, or the search would have nothing to narrow it.
    if (email.isEmpty() && nickname.isEmpty() && first.isEmpty() && last.isEmpty()) {
        out.Str(QString::fromLatin1(kResultError));
        m_server.Send(conn, out);
        return;
    }
    const auto found = m_server.Store().Find(email, nickname, first, last,
                                             m_server.Options().m_nFindLimit,
                                             int(m_server.Options().m_nFindBudgetMs));
    // No result means the store gave up the search, which is not the same as an empty list: that
    // one is answered with the OK word and no users.
    if (!found) {
        m_server.SendError(conn, ServerText::SearchTooBroad());
        // The response follows the error text, so the request is still answered by its own
        // command.
        out.Str(QString::fromLatin1(kResultError));
        m_server.Send(conn, out);
        return;
    }
    out.Str(QString::fromLatin1(kResultOk));
    // Each user adds five fields, and the online flag is worked out for this viewer, so a hidden
    // or blocked user shows as 0.
    for (const CFoundUser& user : *found)
        out.Str(user.m_strEmail)
            .Str(user.m_strNickname)
            .Str(user.m_strFirstName)
            .Str(user.m_strLastName)
            .Long(m_server.Presence().OnlineFor(conn.m_strEmail, user.m_strEmail) ? 1 : 0);
    m_server.Send(conn, out);
}

void CProfileHandlers::OnBrowseOnline(CClientConnection& conn, const Packet&)
{
    COutPacket out(conn.m_strEmail, "ONLINEUSERS");
    int listed = 0;
    const int limit = m_server.Options().m_nBrowseLimit;
    for (const CClientConnection* user : m_server.Online()) {
        // Only listed users count towards the limit, not the ones skipped below; a limit of 0
        // gives an empty list.
        if (listed >= limit)
            break;
        if (user->m_bHidden || !user->m_bShowInWhoOnline ||
            m_server.Presence().BlockedPair(conn.m_strEmail, user->m_strEmail))
            continue;
        out.Str(user->m_strEmail).Str(user->m_strNickname);
        ++listed;
    }
    m_server.Send(conn, out);
}

void CProfileHandlers::OnInvite(CClientConnection& conn, const Packet& packet)
{
    // Sends nothing back. A parameter without "@" is passed over, and the others are still taken.
    for (int i = 0; i < packet.ParamCount() && i < kMaxInvitations; ++i) {
        const QString email = Address(packet.GetStringAtIndex(i));
        if (email.contains(QLatin1Char('@')))
            m_server.Store().AddInvitation(conn.m_nUserId, email, m_server.Now());
    }
}

void CProfileHandlers::OnOwnText(CClientConnection& conn, const char* command)
{
    const std::optional<CUserRecord> user = m_server.Store().FindUser(conn.m_strEmail);
    if (!user)
        return;
    const QString word = QString::fromLatin1(command);
    // Every word but the two named here gets the away text, so a further command needs its own
    // branch. The reference points into user, which lives until the packet is sent.
    const QString& text = word == QLatin1String("NICKNAME")          ? user->m_strNickname
                          : word == QLatin1String("PERSONALMESSAGE") ? user->m_strPersonalMessage
                                                                     : user->m_strAwayMessage;
    m_server.Send(conn, COutPacket(conn.m_strEmail, command).Str(text));
}
