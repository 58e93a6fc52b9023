#include "TransferHandlers.h"

#include "MessageServer.h"
#include "Presence.h"

#include <QLoggingCategory>
#include <QSet>

Q_LOGGING_CATEGORY(lcTransfer, "qv.server.transfer", QtWarningMsg)

namespace {
QString Address(const QString& text)
{
    return text.trimmed().toLower();
}

// Parameters by name. The three block messages carry the path first and the key second;
// CANCELFILETRANSFER the other way round.
// An offer: the stated count, the key, then path, name and size per file.
constexpr int kOfferKey = 1, kOfferFirstFile = 2, kOfferFileParams = 3;
constexpr int kBlockPath = 0, kBlockKey = 1, kBlockWanted = 2, kBlockBytes = 2;
constexpr int kCancelKey = 0, kCancelPath = 1, kCancelReason = 2;

CTransferId BlockMessageId(const QString& sender, const QString& receiver, const Packet& packet)
{
    return {sender, receiver, packet.GetStringAtIndex(kBlockKey),
            packet.GetStringAtIndex(kBlockPath)};
}
} // namespace

CTransferHandlers::CTransferHandlers(CMessageServer& server)
    : m_server(server), m_table([&server] {
          CTransferLimits limits;
          limits.m_nMaxTotal = server.Options().m_nMaxTransfers;
          limits.m_nMaxPerUser = server.Options().m_nMaxTransfersPerUser;
          return limits;
      }())
{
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
    CClientConnection* target = m_server.FindOnline(to);
    if (!target)
        return;
    m_server.Send(*target, COutPacket(to, "CANCELFILETRANSFER", from)
                               .Str(key)
                               .Str(path)
                               .Str(QString::fromLatin1(kServerCancelled)));
}

void CTransferHandlers::EndByServer(const CTransferId& id)
{
    if (!m_table.End(id))
        return;
    SendServerCancel(id.m_strSender, id.m_strReceiver, id.m_strKey, id.m_strPath);
    SendServerCancel(id.m_strReceiver, id.m_strSender, id.m_strKey, id.m_strPath);
}

void CTransferHandlers::OnDeparted(const QString& email)
{
    for (const CTransferId& id : m_table.Depart(email)) {
        const bool sent = id.m_strSender == email;
        SendServerCancel(sent ? id.m_strReceiver : id.m_strSender, email, id.m_strKey,
                         id.m_strPath);
    }
}

CClientConnection* CTransferHandlers::Peer(const CTransferId& id, const QString& peer)
{
    if (!m_table.Contains(id))
        return nullptr;
    CClientConnection* target = m_server.FindOnline(peer);
    if (target && !m_server.Presence().BlockedPair(id.m_strSender, id.m_strReceiver))
        return target;
    EndByServer(id);
    return nullptr;
}

void CTransferHandlers::Relay(CClientConnection& conn, CClientConnection& peer,
                              const Packet& packet, const char* command, int params)
{
    COutPacket out(peer.m_strEmail, command, conn.m_strEmail);
    for (int i = 0; i < params && i < packet.ParamCount(); ++i)
        out.Param(packet.m_listParams[i]);
    m_server.Send(peer, out);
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
        const QString path = packet.GetStringAtIndex(i);
        if (seen.contains(path))
            continue;
        seen.insert(path);
        paths.append(path);
        files.append(i);
    }
    if (files.isEmpty() || to.isEmpty())
        return;

    CClientConnection* target = m_server.FindOnline(to);
    const bool relayed = target && target != &conn &&
                         !m_server.Presence().BlockedPair(conn.m_strEmail, to) &&
                         m_table.Offer(conn.m_strEmail, to, key, paths);
    if (!relayed) {
        // A sender sends one file at a time: an offer nobody answers would hold up every later
        // send, so each file is cancelled back at once, as if from the receiver.
        if (target && target != &conn)
            qCInfo(lcTransfer) << "offer not taken:" << paths.size() << "files";
        for (const QString& path : std::as_const(paths))
            SendServerCancel(conn.m_strEmail, to, key, path);
        return;
    }
    COutPacket out(to, "REQUESTFILETRANSFER", conn.m_strEmail);
    out.Long(qint32(files.size())).Param(packet.m_listParams[kOfferKey]);
    for (int i : std::as_const(files))
        for (int j = 0; j < kOfferFileParams; ++j)
            out.Param(packet.m_listParams[i + j]);
    m_server.Send(*target, out);
}

void CTransferHandlers::OnRequestBlock(CClientConnection& conn, const Packet& packet)
{
    const QString sender = Address(packet.m_strTo);
    const CTransferId id = BlockMessageId(sender, conn.m_strEmail, packet);
    CClientConnection* peer = Peer(id, sender);
    if (!peer)
        return;
    if (m_table.Request(id) != CTransferTable::Verdict::Relay) {
        qCInfo(lcTransfer) << "block request ahead of its credit dropped";
        return;
    }
    // No honest receiver asks for more than a block; asked for more, the sender would send
    // a block this server does not relay.
    const qint32 wanted =
        std::clamp<qint32>(packet.GetLongAtIndex(kBlockWanted), 0, CTransferLimits::kBlockBytes);
    m_server.Send(*peer, COutPacket(sender, "REQUESTFILEBLOCK", conn.m_strEmail)
                             .Param(packet.m_listParams[kBlockPath])
                             .Param(packet.m_listParams[kBlockKey])
                             .Long(wanted));
}

void CTransferHandlers::OnNewBlock(CClientConnection& conn, const Packet& packet)
{
    const QString receiver = Address(packet.m_strTo);
    const CTransferId id = BlockMessageId(conn.m_strEmail, receiver, packet);
    CClientConnection* peer = Peer(id, receiver);
    if (!peer)
        return;
    const PacketParam& bytes = packet.m_listParams[kBlockBytes];
    switch (m_table.Block(id, bytes.m_nSize)) {
    case CTransferTable::Verdict::Relay:
        break;
    case CTransferTable::Verdict::Drop:
        qCInfo(lcTransfer) << "block nobody asked for dropped";
        return;
    case CTransferTable::Verdict::End:
        qCInfo(lcTransfer) << "transfer over its block limits ended:" << bytes.m_nSize << "bytes";
        EndByServer(id);
        return;
    }
    m_server.Send(*peer, COutPacket(receiver, "NEWFILEBLOCK", conn.m_strEmail)
                             .Param(packet.m_listParams[kBlockPath])
                             .Param(packet.m_listParams[kBlockKey])
                             .Param(bytes)
                             .Long(bytes.m_nSize));
}

void CTransferHandlers::OnConfirm(CClientConnection& conn, const Packet& packet)
{
    const QString sender = Address(packet.m_strTo);
    const CTransferId id = BlockMessageId(sender, conn.m_strEmail, packet);
    CClientConnection* peer = Peer(id, sender);
    if (!peer)
        return;
    m_table.End(id);
    Relay(conn, *peer, packet, "CONFIRMSUCCESSFULTRANSFER", 2);
}

void CTransferHandlers::OnCancel(CClientConnection& conn, const Packet& packet)
{
    // Either end may cancel: as the client does, the user's own send is looked for first.
    const QString other = Address(packet.m_strTo);
    const QString key = packet.GetStringAtIndex(kCancelKey);
    const QString path = packet.GetStringAtIndex(kCancelPath);
    CTransferId id{conn.m_strEmail, other, key, path};
    if (!m_table.Contains(id))
        id = CTransferId{other, conn.m_strEmail, key, path};
    CClientConnection* peer = Peer(id, other);
    if (!peer)
        return;
    m_table.End(id);
    Relay(conn, *peer, packet, "CANCELFILETRANSFER", kCancelReason + 1);
}
