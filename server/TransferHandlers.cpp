/*
 * Relays file transfer messages between two users and refuses what the transfer table does not
 * know or allow. A handler registered in the constructor works out which end of the file its
 * caller is, builds the transfer's identity, has Peer check that the two may still exchange it,
 * asks the table, and sends the other end a packet rebuilt from the checked parameters. An offer
 * has to come first, since it alone creates the table entry that later messages are matched
 * against. Messages relayed by another node go through OnRouted, which applies the same table but
 * mostly just answers whether to pass the packet on.
 */
#include "TransferHandlers.h"

#include "MessageServer.h"
#include "Presence.h"

#include <QLoggingCategory>
#include <QSet>

Q_LOGGING_CATEGORY(lcTransfer, "qv.server.transfer", QtWarningMsg)

namespace {
// Identities in the table compare case-sensitively, so " Ann" and "ann" have to become one text
// before a CTransferId is built or an address is compared with m_strEmail.
QString Address(const QString& text)
{
    return text.trimmed().toLower();
}

// Parameters by name. The three block messages carry the path first and the key second;
// CANCELFILETRANSFER the other way round.
// An offer: the stated count, the key, then path, name and size per file.
constexpr int kOfferKey = 1, kOfferFirstFile = 2, kOfferFileParams = 3;
// Index 2 has two meanings: in REQUESTFILEBLOCK it is the number of bytes asked for, in
// NEWFILEBLOCK the data itself.
constexpr int kBlockPath = 0, kBlockKey = 1, kBlockWanted = 2, kBlockBytes = 2;
// The reason is the last parameter of a cancel, so OnCancel relays kCancelReason + 1 = 3
// parameters.
constexpr int kCancelKey = 0, kCancelPath = 1, kCancelReason = 2;

// Sender and receiver are the ends of the file, not of the packet. A request or confirmation is
// written by the file's receiver, so its handler passes the packet's addressee as the sender.
CTransferId BlockMessageId(const QString& sender, const QString& receiver, const Packet& packet)
{
    return {sender, receiver, packet.GetStringAtIndex(kBlockKey),
            packet.GetStringAtIndex(kBlockPath)};
}
} // namespace

CTransferHandlers::CTransferHandlers(CMessageServer& server)
    : m_server(server), m_table([&server] {
          // The two counts come from the server's options; key, path, block and credit limits keep
          // the defaults of CTransferLimits.
          CTransferLimits limits;
          limits.m_nMaxTotal = server.Options().m_nMaxTransfers;
          limits.m_nMaxPerUser = server.Options().m_nMaxTransfersPerUser;
          return limits;
      }())
{
    // The number beside a command covers the parameters its handler reads by fixed index, such as
    // 3 for NEWFILEBLOCK, whose data is at index 2. The lambdas hold this, so the object has to
    // stay in place as long as commands can run.
    CCommandTable& t = server.Commands();
    t.Add("REQUESTFILETRANSFER", 2, [this](auto& c, auto& p) { OnOffer(c, p); });
    t.Add("REQUESTFILEBLOCK", 3, [this](auto& c, auto& p) { OnRequestBlock(c, p); });
    t.Add("NEWFILEBLOCK", 3, [this](auto& c, auto& p) { OnNewBlock(c, p); });
    t.Add("CONFIRMSUCCESSFULTRANSFER", 2, [this](auto& c, auto& p) { OnConfirm(c, p); });
    t.Add("CANCELFILETRANSFER", 3, [this](auto& c, auto& p) { OnCancel(c, p); });
}

void CTransferHandlers::SendServerCancel(const QString& to, const QString& from, const QString& key,
                                         const QString& path)
{
    // Key, path, reason is the order that kCancelKey, kCancelPath and kCancelReason describe; it
    // must change together with them.
    m_server.SendToUser(to, COutPacket(to, "CANCELFILETRANSFER", from)
                                .Str(key)
                                .Str(path)
                                .Str(QString::fromLatin1(kServerCancelled)));
}

void CTransferHandlers::EndByServer(const CTransferId& id)
{
    // Taking the entry out first makes the cancel go out once: a second call for the same transfer
    // finds nothing and stays silent.
    if (!m_table.End(id))
        return;
    SendServerCancel(id.m_strSender, id.m_strReceiver, id.m_strKey, id.m_strPath);
    SendServerCancel(id.m_strReceiver, id.m_strSender, id.m_strKey, id.m_strPath);
}

void CTransferHandlers::OnDeparted(const QString& email)
{
    // Depart has already emptied the table of these transfers when the loop starts, so the loop
    // has only the other ends to tell.
    for (const CTransferId& id : m_table.Depart(email)) {
        const bool sent = id.m_strSender == email;
        SendServerCancel(sent ? id.m_strReceiver : id.m_strSender, email, id.m_strKey,
                         id.m_strPath);
    }
}

bool CTransferHandlers::Peer(const CTransferId& id, const QString& peer)
{
    // An unknown transfer is ignored without an answer; no cancel is sent for it.
    if (!m_table.Contains(id))
        return false;
    // Asked again for every message, because either user may sign off or block the other while a
    // file is under way.
    if (m_server.OnlineAnywhere(peer) &&
        !m_server.Presence().BlockedPair(id.m_strSender, id.m_strReceiver))
        return true;
    // The entry is gone after this, so a caller that gets false has to stop without touching the
    // transfer.
    EndByServer(id);
    return false;
}

void CTransferHandlers::Relay(CClientConnection& conn, const QString& peer, const Packet& packet,
                              const char* command, int params)
{
    // The origin is the address of the connection, not the one written in the packet.
    COutPacket out(peer, command, conn.m_strEmail);
    // Both bounds count: of five parameters with params = 3 the first three go on, and a packet
    // with only two is relayed with two.
    for (int i = 0; i < params && i < packet.ParamCount(); ++i)
        out.Param(packet.m_listParams[i]);
    m_server.SendToUser(peer, out);
}

void CTransferHandlers::OnOffer(CClientConnection& conn, const Packet& packet)
{
    const QString to = Address(packet.m_strTo);
    const QString key = packet.GetStringAtIndex(kOfferKey);
    // The count the offer states is not trusted: the files are the triples present.
    // A path offered twice would be two transfers to the receiver and one here: it goes once.
    QList<int> files;
    QStringList paths;
    QSet<QString> seen;
    for (int i = kOfferFirstFile; i + kOfferFileParams <= packet.ParamCount();
         i += kOfferFileParams) {
        // Only whole triples get here: with 8 parameters files start at 2 and 5, with 7 the second
        // one is incomplete and left out.
        const QString path = packet.GetStringAtIndex(i);
        if (seen.contains(path))
            continue;
        seen.insert(path);
        paths.append(path);
        // Keeps the index where the triple starts, so that path, name and size can be copied
        // unchanged further down.
        files.append(i);
    }
    if (files.isEmpty() || to.isEmpty())
        return;

    const bool reachable = to != conn.m_strEmail && m_server.OnlineAnywhere(to);
    // Offer has to stay last in this chain: it writes to the table, and an offer stopped by an
    // earlier condition must leave no entries behind.
    const bool relayed = reachable && !m_server.Presence().BlockedPair(conn.m_strEmail, to) &&
                         m_table.Offer(conn.m_strEmail, to, key, paths);
    if (!relayed) {
        // A sender sends one file at a time: an offer nobody answers would hold up every later
        // send, so each file is cancelled back at once, as if from the receiver.
        if (reachable)
            qCInfo(lcTransfer) << "offer not taken:" << paths.size() << "files";
        for (const QString& path : std::as_const(paths))
            SendServerCancel(conn.m_strEmail, to, key, path);
        return;
    }
    COutPacket out(to, "REQUESTFILETRANSFER", conn.m_strEmail);
    // The count is that of the triples really sent on. If three were offered and two share a path,
    // the receiver is told 2.
    out.Long(qint32(files.size())).Param(packet.m_listParams[kOfferKey]);
    for (int i : std::as_const(files))
        for (int j = 0; j < kOfferFileParams; ++j)
            out.Param(packet.m_listParams[i + j]);
    m_server.SendToUser(to, out);
}

void CTransferHandlers::OnRequestBlock(CClientConnection& conn, const Packet& packet)
{
    // The receiver of the file writes this message, so its addressee is the file's sender.
    const QString sender = Address(packet.m_strTo);
    const CTransferId id = BlockMessageId(sender, conn.m_strEmail, packet);
    if (!Peer(id, sender))
        return;
    // Request also settles the oldest unanswered block and adds a credit, so it is to be called
    // once per message.
    if (m_table.Request(id) != CTransferTable::Verdict::Relay) {
        qCInfo(lcTransfer) << "block request ahead of its credit dropped";
        return;
    }
    // No honest receiver asks for more than a block; asked for more, the sender would send
    // a block this server does not relay.
    const qint32 wanted =
        std::clamp<qint32>(packet.GetLongAtIndex(kBlockWanted), 0, CTransferLimits::kBlockBytes);
    // Path and key go on as they came, the count as clamped: 80000 becomes 50000 and -5 becomes 0.
    m_server.SendToUser(sender, COutPacket(sender, "REQUESTFILEBLOCK", conn.m_strEmail)
                                    .Param(packet.m_listParams[kBlockPath])
                                    .Param(packet.m_listParams[kBlockKey])
                                    .Long(wanted));
}

void CTransferHandlers::OnNewBlock(CClientConnection& conn, const Packet& packet)
{
    const QString receiver = Address(packet.m_strTo);
    const CTransferId id = BlockMessageId(conn.m_strEmail, receiver, packet);
    if (!Peer(id, receiver))
        return;
    const PacketParam& bytes = packet.m_listParams[kBlockBytes];
    switch (m_table.Block(id, bytes.m_nSize)) {
    case CTransferTable::Verdict::Relay:
        break;
    // A drop changes neither credit nor entry, so the transfer can go on with the next request.
    case CTransferTable::Verdict::Drop:
        qCInfo(lcTransfer) << "block nobody asked for dropped";
        return;
    case CTransferTable::Verdict::End:
        qCInfo(lcTransfer) << "transfer over its block limits ended:" << bytes.m_nSize << "bytes";
        EndByServer(id);
        return;
    }
    // The size sent after the data is taken from the data parameter itself; a count stated by the
    // sender is not copied.
    m_server.SendToUser(receiver, COutPacket(receiver, "NEWFILEBLOCK", conn.m_strEmail)
                                      .Param(packet.m_listParams[kBlockPath])
                                      .Param(packet.m_listParams[kBlockKey])
                                      .Param(bytes)
                                      .Long(bytes.m_nSize));
}

void CTransferHandlers::OnConfirm(CClientConnection& conn, const Packet& packet)
{
    const QString sender = Address(packet.m_strTo);
    const CTransferId id = BlockMessageId(sender, conn.m_strEmail, packet);
    if (!Peer(id, sender))
        return;
    // Ended before relaying, so a repeated confirmation no longer finds the transfer and goes
    // nowhere.
    m_table.End(id);
    Relay(conn, sender, packet, "CONFIRMSUCCESSFULTRANSFER", 2);
}

void CTransferHandlers::OnCancel(CClientConnection& conn, const Packet& packet)
{
    // Either end may cancel: as the client does, the user's own send is looked for first.
    const QString other = Address(packet.m_strTo);
    const QString key = packet.GetStringAtIndex(kCancelKey);
    const QString path = packet.GetStringAtIndex(kCancelPath);
    CTransferId id{conn.m_strEmail, other, key, path};
    // If the swapped identity is not in flight either, Peer returns false and the cancel is
    // ignored.
    if (!m_table.Contains(id))
        id = CTransferId{other, conn.m_strEmail, key, path};
    if (!Peer(id, other))
        return;
    m_table.End(id);
    Relay(conn, other, packet, "CANCELFILETRANSFER", kCancelReason + 1);
}

bool CTransferHandlers::IsTransferCommand(const QString& command)
{
    // These words have to match the commands registered in the constructor and those compared in
    // OnRouted.
    for (const char* word : {"REQUESTFILETRANSFER", "REQUESTFILEBLOCK", "NEWFILEBLOCK",
                             "CONFIRMSUCCESSFULTRANSFER", "CANCELFILETRANSFER"})
        if (command.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool CTransferHandlers::OnRouted(CClientConnection& conn, const Packet& packet)
{
    // The other end's node checked and relayed it; the transfer is mirrored here so that this
    // end's answers find it, and what does not fit the transfer as known here is not passed on.
    const QString from = Address(packet.m_strFrom);
    const QString& me = conn.m_strEmail;
    const QString command = packet.m_strCommand.toUpper();
    if (command == QLatin1String("REQUESTFILETRANSFER")) {
        if (packet.ParamCount() < 2)
            return false;
        const QString key = packet.GetStringAtIndex(kOfferKey);
        QStringList paths;
        for (int i = kOfferFirstFile; i + kOfferFileParams <= packet.ParamCount();
             i += kOfferFileParams)
            paths.append(packet.GetStringAtIndex(i));
        // Offer skips repeated paths itself, so the list is passed with its duplicates.
        if (!paths.isEmpty() && m_table.Offer(from, me, key, paths))
            return true;
        qCInfo(lcTransfer) << "routed offer not taken:" << paths.size() << "files";
        // The offering user gets one cancel per path in the name of the local user, as OnOffer
        // does for a refused offer.
        for (const QString& path : std::as_const(paths))
            SendServerCancel(from, me, key, path);
        return false;
    }
    // A request comes from the file's receiver, so the local user is the sender here; for a block
    // below the roles are the other way round.
    if (command == QLatin1String("REQUESTFILEBLOCK") && packet.ParamCount() >= 3)
        return m_table.Request(BlockMessageId(me, from, packet)) == CTransferTable::Verdict::Relay;
    if (command == QLatin1String("NEWFILEBLOCK") && packet.ParamCount() >= 3) {
        const CTransferId id = BlockMessageId(from, me, packet);
        switch (m_table.Block(id, packet.m_listParams[kBlockBytes].m_nSize)) {
        case CTransferTable::Verdict::Relay:
            return true;
        case CTransferTable::Verdict::Drop:
            return false;
        case CTransferTable::Verdict::End:
            EndByServer(id);
            return false;
        }
    }
    // End doubles as the check: it is true only for a transfer in flight, so a second confirmation
    // is not passed on.
    if (command == QLatin1String("CONFIRMSUCCESSFULTRANSFER") && packet.ParamCount() >= 2)
        return m_table.End(BlockMessageId(me, from, packet));
    if (command == QLatin1String("CANCELFILETRANSFER") && packet.ParamCount() >= 3) {
        const QString key = packet.GetStringAtIndex(kCancelKey);
        const QString path = packet.GetStringAtIndex(kCancelPath);
        // The second lookup runs only if the first found nothing, so one cancel ends at most one
        // transfer.
        return m_table.End({me, from, key, path}) || m_table.End({from, me, key, path});
    }
    return false; // a transfer message without its parameters
}
