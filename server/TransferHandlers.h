#pragma once

// File transfer: offers, block requests, blocks, confirmations and cancels relayed between two
// signed-on users who do not block each other, for the transfers of the table only. When a
// transfer cannot go on (its peer is gone, it broke a limit) both ends hear CANCELFILETRANSFER
// with "SERVER CANCELLED", each from the other end's address, since clients match every
// transfer message by (peer, key, path).

#include "TransferTable.h"

#include <QString>

class CMessageServer;
class CClientConnection;
class Packet;

// The reason of a cancel that comes from the server; clients compare it as it stands.
inline constexpr auto kServerCancelled = "SERVER CANCELLED";

class CTransferHandlers
{
public:
    explicit CTransferHandlers(CMessageServer& server);

    // The user's session ends (sign-off, lost connection, a newer sign-on elsewhere): every
    // transfer with it is cancelled towards the other end.
    void OnDeparted(const QString& email);

    static bool IsTransferCommand(const QString& command);
    // A transfer message from a user at another node for conn's user, relayed by that user's
    // node: whether to pass it on. Other packets pass.
    bool OnRouted(CClientConnection& conn, const Packet& packet);

    const CTransferTable& Table() const { return m_table; }

private:
    void OnOffer(CClientConnection& conn, const Packet& packet);
    void OnRequestBlock(CClientConnection& conn, const Packet& packet);
    void OnNewBlock(CClientConnection& conn, const Packet& packet);
    void OnConfirm(CClientConnection& conn, const Packet& packet);
    void OnCancel(CClientConnection& conn, const Packet& packet);

    // Whether a message about a transfer in flight may go to peer (signed on here or at
    // another node); false for a transfer not in flight, and false after ending it towards
    // both ends when the two may not exchange it any more.
    bool Peer(const CTransferId& id, const QString& peer);
    // Relays the first params parameters of packet from conn's user to peer.
    void Relay(CClientConnection& conn, const QString& peer, const Packet& packet,
               const char* command, int params);
    void SendServerCancel(const QString& to, const QString& from, const QString& key,
                          const QString& path);
    void EndByServer(const CTransferId& id);

    CMessageServer& m_server;
    CTransferTable m_table;
};
