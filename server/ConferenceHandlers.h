#pragma once

// Conferences on the wire: joining and leaving, the lines and typing notices relayed to the
// members, invitations between members and the people they invite, the administrator's
// punt and ban, and the public list. The rules of entry live in CConferenceRegistry.

#include "ConferenceRegistry.h"

#include <QString>

class CMessageServer;
class CClientConnection;
class COutPacket;
class Packet;

class CConferenceHandlers
{
public:
    explicit CConferenceHandlers(CMessageServer& server);

    // The user leaves every conference: sign-off, a lost connection, or a newer sign-on that
    // takes the address over (that client has no conference windows).
    void LeaveAll(const QString& email);

    const CConferenceRegistry& Registry() const { return m_registry; }

private:
    void OnSubscribe(CClientConnection& conn, const Packet& packet);
    void OnUnsubscribe(CClientConnection& conn, const Packet& packet);
    void OnMessage(CClientConnection& conn, const Packet& packet);
    void OnTyping(CClientConnection& conn, const Packet& packet, const char* command);
    void OnWaitFor(CClientConnection& conn, const Packet& packet);
    void OnWaitForCancel(CClientConnection& conn, const Packet& packet);
    void OnInvite(CClientConnection& conn, const Packet& packet);
    void OnCancelInvite(CClientConnection& conn, const Packet& packet);
    void OnDenyInvite(CClientConnection& conn, const Packet& packet);
    void OnRemove(CClientConnection& conn, const Packet& packet, bool ban);
    void OnRequestPublic(CClientConnection& conn, const Packet& packet);
    void OnRequestUsers(CClientConnection& conn, const Packet& packet);

    // Takes the user out and tells the others (CHATEXIT, a new CHATADMIN, REMOVEPUBLICCHAT).
    void Leave(const QString& name, const QString& email);
    void SendChatError(const QString& email, const QString& name, const QString& text);
    // One wire form for all: to every member but 'except' (empty: to all).
    void SendToMembers(const CConference& conf, const COutPacket& out,
                       const QString& except = QString());
    void SendToEveryone(const COutPacket& out);
    // The conference the user is in, or null.
    const CConference* MemberOf(const QString& name, const QString& email) const;

    CMessageServer& m_server;
    CConferenceRegistry m_registry;
};
