#pragma once

// The contact list kept on the server (groups, names, block list), the question of who is
// online, and the user's own presence (away, back, hidden, listed among the users online).

class CMessageServer;
class CClientConnection;
class Packet;
class QString;

class CContactHandlers
{
public:
    explicit CContactHandlers(CMessageServer& server);

private:
    void OnRequestGroupNames(CClientConnection& conn, const Packet& packet);
    void OnRequestGroup(CClientConnection& conn, const Packet& packet);
    void OnSetGroupVisibility(CClientConnection& conn, const Packet& packet);
    void OnAddGroups(CClientConnection& conn, const Packet& packet);
    void OnDeleteGroups(CClientConnection& conn, const Packet& packet);
    void OnAddNames(CClientConnection& conn, const Packet& packet);
    void OnDeleteNames(CClientConnection& conn, const Packet& packet);
    void OnChangeNames(CClientConnection& conn, const Packet& packet);
    void OnRequestBlockList(CClientConnection& conn, const Packet& packet);
    void OnChangeBlocks(CClientConnection& conn, const Packet& packet, bool block);
    void OnRequestLoggedOn(CClientConnection& conn, const Packet& packet);
    void OnAway(CClientConnection& conn, const Packet& packet);
    void OnBack(CClientConnection& conn, const Packet& packet);
    void OnHide(CClientConnection& conn, const Packet& packet, bool hide);
    void OnShowFlag(CClientConnection& conn, const Packet& packet, bool whoOnline);

    void ChangeBlock(CClientConnection& conn, const QString& email, bool block);
    void NextPref(CClientConnection& conn);

    CMessageServer& m_server;
};
