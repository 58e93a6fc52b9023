#include "MessagingHandlers.h"

#include "Address.h"
#include "MessageServer.h"
#include "Presence.h"
#include "ServerTexts.h"
#include "WireDate.h"

namespace {
using Address::Normal;

constexpr int kBodyParams = 4; // id, personal message, text, quoted text

// Sends OFFLINEMESSAGES, RECEIVEDMESSAGES or SENTMESSAGES: pairs of date and stored message.
void SendMessageList(CMessageServer& server, CClientConnection& conn, const char* command,
                     const QList<CStoredMessage>& list)
{
    COutPacket out(conn.m_strEmail, command);
    for (const CStoredMessage& m : list)
        out.Str(WireDate::Encode(m.m_nSentAt)).Binary(m.m_baBody);
    server.Send(conn, out);
}

// Log rows below this one do not exist: a log whose end was reached stays there.
constexpr qint64 kLogExhausted = 1;

// A page of offline messages or of the log stops at this many bytes (after at least one
// message), so a long answer goes out in parts the peer takes one after another.
constexpr qint64 kPageBytes = 256 * 1024;
constexpr int kOfflinePageMessages = 100;

// The bytes a message body takes on the wire.
qint64 BodyBytes(const Packet& body)
{
    qint64 bytes = 0;
    for (int i = 0; i < kBodyParams; ++i)
        bytes += body.GetStringAtIndex(i).toUtf8().size();
    return bytes;
}
} // namespace

CMessagingHandlers::CMessagingHandlers(CMessageServer& server) : m_server(server)
{
    CCommandTable& t = server.Commands();
    t.Add("SENDTOMANY", 2, [this](auto& c, auto& p) { OnSendToMany(c, p); });
    t.Add("MESSAGE", 0, [this](auto& c, auto& p) { OnMessage(c, p); });
    t.Add("MESSAGERECEIVED", 1,
          [this](auto& c, auto& p) { OnReceipt(c, p, "MESSAGERECEIVED", 1); });
    t.Add("MESSAGEREAD", 1, [this](auto& c, auto& p) { OnReceipt(c, p, "MESSAGEREAD", 2); });
    t.Add("INCOMING", 0, [this](auto& c, auto& p) { OnRelay(c, p, "INCOMING"); });
    t.Add("CANCELINCOMING", 0, [this](auto& c, auto& p) { OnRelay(c, p, "CANCELINCOMING"); });
    t.Add("SENDGROUP", 1, [this](auto& c, auto& p) { OnRelay(c, p, "SENDGROUP"); });
    t.Add("REQUESTOFFLINEMESSAGES", 0,
          [this](auto& c, auto& p) { OnRequestOfflineMessages(c, p); });
    t.Add("REQUESTSENTMESSAGES", 0, [this](auto& c, auto& p) { OnRequestSentMessages(c, p); });
    t.Add("REQUESTLOG", 1, [this](auto& c, auto& p) { OnRequestLog(c, p, true); });
    t.Add("REQUESTNEXTLOG", 1, [this](auto& c, auto& p) { OnRequestLog(c, p, false); });
    t.Add("REMOVELOGENTRY", 0, [this](auto& c, auto& p) { OnRemoveLogEntry(c, p); });
}

void CMessagingHandlers::Deliver(CClientConnection& conn, const QString& recipient,
                                 const Packet& body)
{
    if (recipient.isEmpty())
        return;
    CClientConnection* target = m_server.FindOnline(recipient);
    const bool elsewhere = !target && m_server.Routing().Remote(recipient);
    if (!target && !elsewhere && m_server.Store().UserId(recipient) < 0) {
        m_server.SendError(conn, ServerText::NotAUser(recipient));
        return;
    }
    // A blocked pair exchanges nothing; the sender is not told why.
    if (m_server.Presence().BlockedPair(conn.m_strEmail, recipient))
        return;
    if (m_server.StorageFull()) {
        m_server.SendError(conn, ServerText::StorageFull());
        return;
    }
    // The sender is the signed-on user, whatever the message claims.
    COutPacket message(recipient, "MESSAGE", conn.m_strEmail);
    for (int i = 0; i < kBodyParams; ++i)
        message.Str(body.GetStringAtIndex(i));
    QByteArray wire;
    message.packet().MakeBuffer(wire);
    const QString msgid = body.GetStringAtIndex(0);
    // What waits for a user who is away is bounded; one who is here takes it at once.
    if (!target && !elsewhere) {
        const CServerOptions& o = m_server.Options();
        const QPair<qint64, qint64> box = m_server.Store().MailboxUsage(recipient);
        if (box.first >= o.m_nMailboxMessages || box.second + wire.size() > o.m_nMailboxBytes) {
            m_server.SendError(conn, ServerText::MailboxFull(recipient));
            return;
        }
    }
    // A client does not acknowledge its own messages: one to oneself is stored as delivered,
    // so it never waits for a receipt that does not come.
    m_server.Store().StoreMessage(conn.m_strEmail, recipient, msgid, m_server.Now(), wire,
                                  target == &conn);
    if (target || elsewhere)
        m_server.SendToUser(recipient, wire);
}

void CMessagingHandlers::OnSendToMany(CClientConnection& conn, const Packet& packet)
{
    const int last = packet.ParamCount() - 1;
    if (packet.m_listParams[last].m_strType != "binary") {
        m_server.SendError(conn, ServerText::MissingParameters(QStringLiteral("SENDTOMANY")));
        return;
    }
    const std::unique_ptr<Packet> body = packet.GetPacketAtIndex(last);
    QStringList recipients;
    QSet<QString> seen;
    for (int i = 0; i < last; ++i) {
        const QString recipient = Normal(packet.GetStringAtIndex(i));
        if (!seen.contains(recipient)) {
            seen.insert(recipient);
            recipients.append(recipient);
        }
    }
    const CServerOptions& o = m_server.Options();
    if (recipients.size() > o.m_nMaxRecipients) {
        m_server.SendError(conn, ServerText::TooManyRecipients(int(o.m_nMaxRecipients)));
        return;
    }
    const qint64 bytes = BodyBytes(*body);
    if (bytes > o.m_nMaxBodyBytes || bytes * recipients.size() > o.m_nMaxFanoutBytes) {
        m_server.SendError(conn, ServerText::MessageTooLarge());
        return;
    }
    for (const QString& recipient : std::as_const(recipients))
        Deliver(conn, recipient, *body);
}

void CMessagingHandlers::OnMessage(CClientConnection& conn, const Packet& packet)
{
    if (BodyBytes(packet) > m_server.Options().m_nMaxBodyBytes) {
        m_server.SendError(conn, ServerText::MessageTooLarge());
        return;
    }
    Deliver(conn, Normal(packet.m_strTo), packet);
}

void CMessagingHandlers::OnReceipt(CClientConnection& conn, const Packet& packet,
                                   const char* command, qint32 state)
{
    const QString sender = Normal(packet.m_strTo);
    if (sender.isEmpty() || m_server.Presence().BlockedPair(conn.m_strEmail, sender))
        return;
    const QString msgid = packet.GetStringAtIndex(0);
    const bool online = m_server.OnlineAnywhere(sender);
    m_server.Store().Acknowledge(sender, conn.m_strEmail, msgid, state, online);
    if (online)
        m_server.SendToUser(sender, COutPacket(sender, command, conn.m_strEmail).Str(msgid));
}

void CMessagingHandlers::OnRelay(CClientConnection& conn, const Packet& packet, const char* command)
{
    const QString to = Normal(packet.m_strTo);
    CClientConnection* target = m_server.FindOnline(to);
    if (!target || m_server.Presence().BlockedPair(conn.m_strEmail, to))
        return;
    COutPacket out(to, command, conn.m_strEmail);
    for (const PacketParam& param : packet.m_listParams)
        out.Param(param);
    m_server.Send(*target, out);
}

void CMessagingHandlers::OnRequestOfflineMessages(CClientConnection& conn, const Packet&)
{
    // A full mailbox goes out in pages, each once the peer has taken what came before, so it
    // never overflows the output bound; the receipts follow the last page.
    const QString email = conn.m_strEmail;
    m_server.Continue(conn, [this, &conn, email, after = qint64(0), sent = false]() mutable {
        if (conn.m_strEmail != email)
            return true; // signed off meanwhile
        CUserStore& store = m_server.Store();
        const QList<CStoredMessage> rows =
            store.WaitingPage(email, after, kOfflinePageMessages);
        COutPacket out(email, "OFFLINEMESSAGES");
        qint64 bytes = 0;
        qsizetype taken = 0;
        for (const CStoredMessage& m : rows) {
            if (taken > 0 && bytes + m.m_baBody.size() > kPageBytes)
                break;
            out.Str(WireDate::Encode(m.m_nSentAt)).Binary(m.m_baBody);
            bytes += m.m_baBody.size();
            after = m.m_nRow;
            ++taken;
        }
        if (taken > 0 || !sent)
            m_server.Send(conn, out);
        sent = true;
        if (taken < rows.size() || rows.size() == kOfflinePageMessages)
            return false;
        SendMessageList(m_server, conn, "RECEIVEDMESSAGES", store.PendingReceipts(email));
        store.ClearPendingReceipts(email);
        return true;
    });
}

void CMessagingHandlers::OnRequestSentMessages(CClientConnection& conn, const Packet&)
{
    SendMessageList(m_server, conn, "SENTMESSAGES", m_server.Store().Undelivered(conn.m_strEmail));
}

void CMessagingHandlers::OnRequestLog(CClientConnection& conn, const Packet& packet, bool fromStart)
{
    const QString key = packet.GetStringAtIndex(0);
    const QString cursorKey = key.toLower();
    if (fromStart)
        conn.m_mapLogCursor.remove(cursorKey);
    const qint64 before = conn.m_mapLogCursor.value(cursorKey, 0);
    const int pageSize = m_server.Options().m_nLogPageSize;
    QList<CStoredMessage> page;
    if (before != kLogExhausted)
        page = m_server.Store().LogPage(conn.m_strEmail, key, before, pageSize + 1);
    // A page also ends at its byte bound; the next request goes on from there.
    qint64 bytes = 0;
    qsizetype fits = 0;
    while (fits < page.size() && fits < pageSize && (fits == 0 || bytes < kPageBytes))
        bytes += page[fits++].m_baBody.size();
    const bool more = page.size() > fits;
    page.resize(fits);
    if (!page.isEmpty()) {
        COutPacket out(conn.m_strEmail, "LOG");
        out.Str(key);
        for (const CStoredMessage& m : std::as_const(page))
            out.Str(m.m_strRecipient)
                .Str(m.m_strSender)
                .Str(WireDate::Encode(m.m_nSentAt))
                .Long(m.m_nState)
                .Binary(m.m_baBody);
        m_server.Send(conn, out);
    }
    conn.m_mapLogCursor.insert(cursorKey, more ? page.last().m_nRow : kLogExhausted);
    if (!more)
        m_server.Send(conn, COutPacket(conn.m_strEmail, "LOGDONE").Str(key));
}

void CMessagingHandlers::OnRemoveLogEntry(CClientConnection& conn, const Packet& packet)
{
    for (int i = 0; i + 2 < packet.ParamCount(); i += 3)
        m_server.Store().RemoveLogEntry(conn.m_strEmail, Normal(packet.GetStringAtIndex(i)),
                                        Normal(packet.GetStringAtIndex(i + 1)),
                                        packet.GetStringAtIndex(i + 2));
}
