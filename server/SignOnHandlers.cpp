#include "SignOnHandlers.h"

#include "Address.h"
#include "MessageServer.h"
#include "Presence.h"
#include "ServerTexts.h"

#include <QPointer>

CSignOnHandlers::CSignOnHandlers(CMessageServer& server) : m_server(server)
{
    CCommandTable& t = server.Commands();
    t.Add(
        "REGISTER", 3, [this](auto& c, auto& p) { OnRegister(c, p); }, true);
    t.Add(
        "NETANNOUNCE", 1, [this](auto& c, auto& p) { OnAnnounce(c, p, false); }, true);
    t.Add(
        "RECONNECT", 1, [this](auto& c, auto& p) { OnAnnounce(c, p, true); }, true);
    t.Add(
        "PING", 0, [](auto&, auto&) {}, true);
    t.Add("LOGOFF", 0, [this](auto& c, auto& p) { OnLogOff(c, p); });
    t.Add("NEWPASSWORD", 2, [this](auto& c, auto& p) { OnNewPassword(c, p); });
}

void CSignOnHandlers::Resume(CClientConnection& conn, const std::function<void()>& fn)
{
    conn.SetAuthPending(false);
    if (conn.IsClosed())
        return;
    m_server.RunGuarded(&conn, fn);
    m_server.DrainBacklog(conn);
}

void CSignOnHandlers::OnRegister(CClientConnection& conn, const Packet& packet)
{
    auto reply = [this](CClientConnection& c, const char* result, const QString& text) {
        m_server.Send(c, COutPacket(c.m_strEmail, "REGISTERRESPONSE")
                             .Str(QString::fromLatin1(result))
                             .Str(text));
    };
    CUserRecord user;
    user.m_strEmail = Address::Normal(packet.GetStringAtIndex(0));
    user.m_strNickname = packet.GetStringAtIndex(1).trimmed();
    QByteArray password = packet.GetStringAtIndex(2).toUtf8();
    user.m_nAge = std::max<qint32>(0, packet.GetLongAtIndex(3));
    user.m_strCity = packet.GetStringAtIndex(4);
    user.m_strCompany = packet.GetStringAtIndex(5);
    user.m_strCountry = packet.GetStringAtIndex(6);
    user.m_strFirstName = packet.GetStringAtIndex(7);
    user.m_strGender = packet.GetStringAtIndex(8);
    user.m_strLastName = packet.GetStringAtIndex(9);
    user.m_strState = packet.GetStringAtIndex(10);
    user.m_strHomePage = packet.GetStringAtIndex(11);

    QString why;
    if (user.m_strEmail.isEmpty())
        why = ServerText::RegisterNoEmail();
    else if (!Address::IsAccountAddress(user.m_strEmail))
        why = ServerText::RegisterBadEmail();
    else if (user.m_strNickname.isEmpty())
        why = ServerText::RegisterNoNickname();
    else if (password.isEmpty())
        why = ServerText::RegisterNoPassword();
    else if (m_server.Store().UserId(user.m_strEmail) >= 0)
        why = ServerText::RegisterTaken(user.m_strEmail);
    else if (m_server.Hasher().Busy())
        why = ServerText::Busy();
    if (!why.isEmpty()) {
        reply(conn, kResultError, why);
        return;
    }

    conn.SetAuthPending(true);
    m_server.Hasher().Hash(std::move(password), &conn, [this, &conn, reply, user](QString hash) {
        Resume(conn, [&] {
            CUserRecord created = user;
            created.m_strPasswordHash = hash;
            if (hash.isEmpty())
                reply(conn, kResultError, ServerText::Failure());
            else if (!m_server.Store().CreateUser(created, m_server.Now()))
                reply(conn, kResultError, ServerText::RegisterTaken(created.m_strEmail));
            else
                reply(conn, kResultOk, ServerText::RegisterOk(created.m_strNickname));
        });
    });
}

void CSignOnHandlers::OnAnnounce(CClientConnection& conn, const Packet& packet, bool reconnect)
{
    const QString email = Address::Normal(packet.m_strFrom);
    const std::optional<CUserRecord> user = m_server.Store().FindUser(email);
    if (!user) {
        m_server.Send(conn,
                      COutPacket(email, "NOTREGISTERED").Str(ServerText::NotRegistered(email)));
        return;
    }
    if (m_server.Hasher().Busy()) {
        m_server.Send(conn, COutPacket(email, "KILL").Str(ServerText::Busy()));
        conn.CloseAfterFlush();
        return;
    }
    QStringList contacts;
    for (int i = 1; reconnect && i < packet.ParamCount(); ++i)
        contacts.append(Address::Normal(packet.GetStringAtIndex(i)));

    conn.SetAuthPending(true);
    m_server.Hasher().Verify(
        packet.GetStringAtIndex(0).toUtf8(), user->m_strPasswordHash, &conn,
        [this, &conn, record = *user, reconnect, contacts](bool ok) {
            Resume(conn, [&] {
                if (!ok) {
                    m_server.Send(conn, COutPacket(record.m_strEmail, "WRONGPASSWORD")
                                            .Str(ServerText::WrongPassword()));
                    return;
                }
                m_server.SignOn(conn, record);
                if (!reconnect) {
                    m_server.Send(conn, COutPacket(record.m_strEmail, "ACCEPT"));
                    return;
                }
                m_server.Presence().SendOnlineStates(conn, contacts);
            });
        });
}

void CSignOnHandlers::OnLogOff(CClientConnection& conn, const Packet&)
{
    m_server.SignOff(conn);
}

void CSignOnHandlers::OnNewPassword(CClientConnection& conn, const Packet& packet)
{
    QByteArray newPassword = packet.GetStringAtIndex(1).toUtf8();
    if (newPassword.isEmpty()) {
        m_server.SendError(conn, ServerText::PasswordEmpty());
        return;
    }
    const std::optional<CUserRecord> user = m_server.Store().FindUser(conn.m_strEmail);
    if (!user)
        return;
    if (m_server.Hasher().Busy()) {
        m_server.SendError(conn, ServerText::Busy());
        return;
    }
    const qint64 userId = user->m_nId;
    conn.SetAuthPending(true);
    m_server.Hasher().Verify(
        packet.GetStringAtIndex(0).toUtf8(), user->m_strPasswordHash, &conn,
        [this, &conn, userId, newPassword](bool ok) mutable {
            if (!ok) {
                Resume(conn, [&] { m_server.SendError(conn, ServerText::PasswordMismatch()); });
                return;
            }
            m_server.Hasher().Hash(std::move(newPassword), &conn,
                                   [this, &conn, userId](QString hash) {
                                       Resume(conn, [&] {
                                           if (hash.isEmpty())
                                               m_server.SendError(conn, ServerText::Failure());
                                           else if (conn.m_nUserId == userId)
                                               m_server.Store().SetPasswordHash(userId, hash);
                                       });
                                   });
        });
}
