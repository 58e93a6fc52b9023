#pragma once

// Accounts and sign-on: REGISTER, NETANNOUNCE, RECONNECT, LOGOFF, PING and NEWPASSWORD.
// Password work runs on the hasher's threads; the connection holds its later packets until
// the answer is in, so their order is kept.

#include <QString>
#include <QStringList>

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

    CMessageServer& m_server;
};
