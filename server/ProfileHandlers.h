#pragma once

// Profiles (own and others'), the server-stored preferences, the name check and nickname
// look-up, the user directory (find, browse online users) and invitations.

#include <QString>

class CMessageServer;
class CClientConnection;
class COutPacket;
class Packet;
struct CUserRecord;

class CProfileHandlers
{
public:
    explicit CProfileHandlers(CMessageServer& server);

private:
    void OnRequestUserInfo(CClientConnection& conn, const Packet& packet);
    void OnRequestInfo(CClientConnection& conn, const Packet& packet);
    void OnNewUserInfo(CClientConnection& conn, const Packet& packet);
    void OnRequestPrefs(CClientConnection& conn, const Packet& packet, bool longs);
    void OnNewPrefs(CClientConnection& conn, const Packet& packet, bool longs);
    void OnCheckName(CClientConnection& conn, const Packet& packet);
    void OnUpdateNickname(CClientConnection& conn, const Packet& packet);
    void OnFind(CClientConnection& conn, const Packet& packet);
    void OnBrowseOnline(CClientConnection& conn, const Packet& packet);
    void OnInvite(CClientConnection& conn, const Packet& packet);
    void OnOwnText(CClientConnection& conn, const char* command);

    // The 19-field profile record as viewer may see it.
    void AddProfile(COutPacket& out, const CUserRecord& user, const QString& viewer);

    CMessageServer& m_server;
};
