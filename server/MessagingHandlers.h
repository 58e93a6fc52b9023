#pragma once

// One-to-one messages: delivery (SENDTOMANY, MESSAGE), receipts, writing notices and group
// hand-overs relayed between users, the offline store and the message log.

#include <QString>

class CMessageServer;
class CClientConnection;
class Packet;

class CMessagingHandlers
{
public:
    explicit CMessagingHandlers(CMessageServer& server);

    // Stores and (when the recipient is online) delivers one message body.
    void Deliver(CClientConnection& conn, const QString& recipient, const Packet& body);

private:
    void OnSendToMany(CClientConnection& conn, const Packet& packet);
    void OnMessage(CClientConnection& conn, const Packet& packet);
    void OnReceipt(CClientConnection& conn, const Packet& packet, const char* command,
                   qint32 state);
    void OnRelay(CClientConnection& conn, const Packet& packet, const char* command);
    void OnRequestOfflineMessages(CClientConnection& conn, const Packet& packet);
    void OnRequestSentMessages(CClientConnection& conn, const Packet& packet);
    void OnRequestLog(CClientConnection& conn, const Packet& packet, bool fromStart);
    void OnRemoveLogEntry(CClientConnection& conn, const Packet& packet);

    CMessageServer& m_server;
};
