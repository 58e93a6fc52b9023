/*
 * Answers a client's account commands: registering, signing on, reconnecting, signing off and
 * changing the password. Slow password work goes to the server's hasher; meanwhile the connection
 * is marked auth-pending, and Resume later lifts the mark, sends the reply and works off the held
 * packets. Sign-ons also pass the guard: Check comes before any password work, then Begin, then
 * End with the result or Abandon if the peer has gone. A password the hasher already knows is
 * answered at once, without the pending state.
 */
#include "SignOnHandlers.h"

#include "Address.h"
#include "MessageServer.h"
#include "Presence.h"
#include "ServerTexts.h"

#include <QPointer>

#include <sodium.h>

namespace {
// sodium_memzero is used because a compiler may drop a plain memset on memory that is not read
// again. Clearing comes last, since it gives up the buffer and size the zeroing needs.
void Wipe(QByteArray& secret)
{
    if (!secret.isEmpty())
        sodium_memzero(secret.data(), size_t(secret.size()));
    secret.clear();
}

// Integer division rounded up, for values of zero or more, with 1 as the least result, so a
// refusal never tells the user to wait 0 units. With unit 1000, 1500 gives 2499 / 1000 = 2, and 0
// gives 1.
qint64 RoundUp(qint64 value, qint64 unit)
{
    return std::max<qint64>(1, (value + unit - 1) / unit);
}
} // namespace

// Locks are told in minutes and delays in seconds, both rounded up so the user is not sent back
// too early: a lock with 61000 ms left reads as 2 minutes.
QString CSignOnHandlers::GuardText(const CSignOnGuard::Verdict& verdict) const
{
    return verdict.m_bLocked ? ServerText::SignOnLocked(RoundUp(verdict.m_nWaitMs, 60000))
                             : ServerText::SignOnDelayed(RoundUp(verdict.m_nWaitMs, 1000));
}

CSignOnHandlers::CSignOnHandlers(CMessageServer& server)
    : m_server(server), m_guard(server.Options().m_signOnPolicy)
{
    CCommandTable& t = server.Commands();
    t.Add(
        "REGISTER", 3, [this](auto& c, auto& p) { OnRegister(c, p); }, true);
    t.Add(
        "NETANNOUNCE", 1, [this](auto& c, auto& p) { OnAnnounce(c, p, false); }, true);
    t.Add(
        "RECONNECT", 1, [this](auto& c, auto& p) { OnAnnounce(c, p, true); }, true);
    // An empty handler makes PING a known command that gets no reply.
    t.Add(
        "PING", 0, [](auto&, auto&) {}, true);
    t.Add("LOGOFF", 0, [this](auto& c, auto& p) { OnLogOff(c, p); });
    t.Add("NEWPASSWORD", 2, [this](auto& c, auto& p) { OnNewPassword(c, p); });
}

void CSignOnHandlers::Resume(CClientConnection& conn, const std::function<void()>& fn)
{
    // The mark must be lifted before the backlog is drained. A connection that closed meanwhile
    // gets neither the reply nor its held packets run.
    conn.SetAuthPending(false);
    if (conn.IsClosed())
        return;
    // The reply goes first, so that answers leave in the order of the packets that asked for them.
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
    // A negative age is stored as 0.
    user.m_nAge = std::max<qint32>(0, packet.GetLongAtIndex(3));
    user.m_strCity = packet.GetStringAtIndex(4);
    user.m_strCompany = packet.GetStringAtIndex(5);
    user.m_strCountry = packet.GetStringAtIndex(6);
    user.m_strFirstName = packet.GetStringAtIndex(7);
    user.m_strGender = packet.GetStringAtIndex(8);
    user.m_strLastName = packet.GetStringAtIndex(9);
    user.m_strState = packet.GetStringAtIndex(10);
    user.m_strHomePage = packet.GetStringAtIndex(11);

    // The first failed test decides the text. The cheap tests on the input come before the store
    // lookup, and nothing is marked pending or hashed until all have passed.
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
    // The new account's password is known right: remembered, the sign-on that follows a
    // registration needs no second hash.
    QByteArray remembered = password;
    m_server.Hasher().Hash(
        std::move(password), &conn,
        [this, &conn, reply, user, remembered = std::move(remembered)](QString hash) mutable {
            // An empty hash means that hashing failed. CreateUser can still refuse although the
            // address was free above, because another registration may have taken it while this
            // hash ran.
            Resume(conn, [&] {
                CUserRecord created = user;
                created.m_strPasswordHash = hash;
                if (hash.isEmpty()) {
                    reply(conn, kResultError, ServerText::Failure());
                } else if (!m_server.Store().CreateUser(created, m_server.Now())) {
                    reply(conn, kResultError, ServerText::RegisterTaken(created.m_strEmail));
                } else {
                    // The record built from the packet carries no id, so m_nId is read only after
                    // CreateUser has succeeded.
                    m_server.Hasher().Remember(created.m_nId, remembered, hash);
                    reply(conn, kResultOk, ServerText::RegisterOk(created.m_strNickname));
                }
            });
            Wipe(remembered);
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
    const QString address = conn.PeerAddress();
    // An account with no recorded address is never trusted, even if the peer address is empty as
    // well.
    const bool trusted = !user->m_strLastIp.isEmpty() && user->m_strLastIp == address;
    const CSignOnGuard::Verdict verdict = m_guard.Check(email, address, trusted);
    if (!verdict.m_bAllowed) {
        m_server.Send(conn, COutPacket(email, "WRONGPASSWORD").Str(GuardText(verdict)));
        return;
    }
    // Parameter 0 is the password, so contacts start at 1: a RECONNECT with three parameters names
    // two contacts. For NETANNOUNCE the list stays empty.
    QStringList contacts;
    for (int i = 1; reconnect && i < packet.ParamCount(); ++i)
        contacts.append(Address::Normal(packet.GetStringAtIndex(i)));

    // Shared by the immediate and the queued answer; both must have called Begin, which End closes
    // here. It holds copies of the record, address and contacts because the queued answer arrives
    // after this handler has returned.
    auto finish = [this, record = *user, address, trusted, reconnect,
                   contacts](CClientConnection& c, bool ok) {
        m_guard.End(record.m_strEmail, address, trusted, ok);
        if (!ok) {
            // A failure that starts a delay says so at once.
            const CSignOnGuard::Verdict next = m_guard.Check(record.m_strEmail, address, trusted);
            m_server.Send(c, COutPacket(record.m_strEmail, "WRONGPASSWORD")
                                 .Str(next.m_bAllowed ? ServerText::WrongPassword()
                                                      : GuardText(next)));
            return;
        }
        m_server.SignOn(c, record);
        // A first sign-on is answered with ACCEPT; a reconnect gets the online states of the
        // contacts it listed instead.
        if (!reconnect) {
            m_server.Send(c, COutPacket(record.m_strEmail, "ACCEPT"));
            return;
        }
        m_server.Presence().SendOnlineStates(c, contacts);
    };

    QByteArray password = packet.GetStringAtIndex(0).toUtf8();
    CPasswordHasher& hasher = m_server.Hasher();
    // A password verified before in this process is answered now, without the hash queue.
    if (const std::optional<bool> known =
            hasher.CheckKnown(user->m_nId, password, user->m_strPasswordHash)) {
        Wipe(password);
        m_guard.Begin(email, address);
        finish(conn, *known);
        return;
    }
    using Priority = CPasswordHasher::Priority;
    // Trusted wins over suspect: a user at their usual address keeps the better priority even
    // while failures are being counted against the account.
    const Priority priority =
        trusted ? Priority::Trusted : verdict.m_bSuspect ? Priority::Suspect : Priority::Normal;
    // Tested before Begin, so a sign-on turned away for load takes no in-flight place and counts
    // as no failure. KILL is flushed before the connection closes.
    if (hasher.Busy(priority)) {
        Wipe(password);
        m_server.Send(conn, COutPacket(email, "KILL").Str(ServerText::Busy()));
        conn.CloseAfterFlush();
        return;
    }
    m_guard.Begin(email, address);
    conn.SetAuthPending(true);
    // QPointer turns null when the connection is destroyed, so the callback can tell that the peer
    // has gone. Abandon then gives back the in-flight place Begin took, without counting a result.
    QPointer<CClientConnection> alive(&conn);
    hasher.Verify(
        user->m_nId, std::move(password), user->m_strPasswordHash, &conn,
        [this, alive, email, address, finish](bool ok) {
            if (!alive || alive->IsClosed()) {
                m_guard.Abandon(email, address); // nobody to answer
                return;
            }
            Resume(*alive, [&] { finish(*alive, ok); });
        },
        priority);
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
    // The account comes from the connection, not from the packet, so a client can change only the
    // password it is signed on for.
    const std::optional<CUserRecord> user = m_server.Store().FindUser(conn.m_strEmail);
    if (!user)
        return;
    CPasswordHasher& hasher = m_server.Hasher();
    if (hasher.Busy()) {
        m_server.SendError(conn, ServerText::Busy());
        return;
    }
    const qint64 userId = user->m_nId;
    // The new password is hashed once the old one is confirmed; it is remembered as the
    // account's verified password when its hash is stored.
    auto change = [this, &conn, userId, newPassword]() mutable {
        QByteArray remembered = newPassword;
        m_server.Hasher().Hash(
            std::move(newPassword), &conn,
            [this, &conn, userId, remembered](QString hash) mutable {
                Resume(conn, [&] {
                    if (hash.isEmpty()) {
                        m_server.SendError(conn, ServerText::Failure());
                    } else if (conn.m_nUserId == userId) {
                        m_server.Store().SetPasswordHash(userId, hash);
                        m_server.Hasher().Remember(userId, remembered, hash);
                    }
                });
                Wipe(remembered);
            });
    };
    // Set before the old password is looked at, because both ways to change() need it: later
    // packets stay held until the new hash is stored.
    conn.SetAuthPending(true);
    QByteArray oldPassword = packet.GetStringAtIndex(0).toUtf8();
    if (const std::optional<bool> known =
            hasher.CheckKnown(userId, oldPassword, user->m_strPasswordHash);
        known && *known) {
        Wipe(oldPassword);
        change();
        return;
    }
    QPointer<CClientConnection> alive(&conn);
    hasher.Verify(userId, std::move(oldPassword), user->m_strPasswordHash, &conn,
                  [this, alive, change](bool ok) mutable {
                      if (!alive || alive->IsClosed())
                          return;
                      if (!ok) {
                          Resume(*alive, [&] {
                              m_server.SendError(*alive, ServerText::PasswordMismatch());
                          });
                          return;
                      }
                      // No Resume here: the connection stays pending from the check of the old
                      // password through the hashing of the new one, and the callback inside
                      // change() lifts it.
                      change();
                  });
}
