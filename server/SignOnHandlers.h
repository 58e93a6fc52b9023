#pragma once

// Accounts and sign-on: REGISTER, NETANNOUNCE, RECONNECT, LOGOFF, PING and NEWPASSWORD.
// Password work runs on the hasher's threads; the connection holds its later packets until
// the answer is in, so their order is kept.

#include "SignOnGuard.h"

#include <QString>
#include <QStringList>

#include <functional>

class CMessageServer;
class CClientConnection;
class Packet;

class CSignOnHandlers
{
public:
    explicit CSignOnHandlers(CMessageServer& server);

private:
    void OnRegister(CClientConnection& conn, const Packet& packet);
    void OnAnnounce(CClientConnection& conn, const Packet& packet, bool reconnect);
    void OnLogOff(CClientConnection& conn, const Packet& packet);
    void OnNewPassword(CClientConnection& conn, const Packet& packet);

    // Runs after the hasher answered: the reply, then the packets held meanwhile.
    void Resume(CClientConnection& conn, const std::function<void()>& fn);
    // The refusal of a sign-on the guard holds back: how long, in a text.
    QString GuardText(const CSignOnGuard::Verdict& verdict) const;

    CMessageServer& m_server;
    CSignOnGuard m_guard;
};
