/*
 * Decodes the server's LOG pages and dated lists into message records, builds the packets a log
 * sends back, and makes the small decisions of a log window in between. The decoders take each
 * stored message out through StoredMessageAt, which drops those that do not parse, so the records
 * they return carry a parsed body. CLogFetch counts records against the page size to tell whether
 * another LOG page is wanted. CLogFetch and CLogSortToggle keep state between calls; the free
 * functions work from their arguments alone.
 */
#include "messaging/LogRules.h"

#include "messaging/ComposerRules.h"
#include "messaging/MessageBody.h"
#include "messaging/MessageDate.h"
#include "messaging/MessagingLog.h"
#include "messaging/MessagingTexts.h"

namespace {
// A stored message carried as "binary"; null when its bytes do not hold a whole message,
// which the library reports as an empty packet (or, for cut-short bytes, by throwing).
std::unique_ptr<Packet> StoredMessageAt(const Packet& list, int index)
{
    std::unique_ptr<Packet> message;
    try {
        message = list.GetPacketAtIndex(index);
    } catch (const PacketIncompleteException&) {
        message.reset();
    }
    // A header-less body has an empty command too, so the packet counts as empty only when it has
    // no parameters either.
    if (!message || (message->m_strCommand.isEmpty() && message->ParamCount() == 0)) {
        qCDebug(lcMessaging) << "skipped a stored message that does not parse";
        return nullptr;
    }
    return message;
}

std::unique_ptr<Packet> MakeReceipt(const QString& command, const QString& sender,
                                    const QString& id)
{
    auto packet = std::make_unique<Packet>();
    // The receipt goes back to whoever sent the message, so sender stands where other packets here
    // name SERVER.
    packet->AddHeader(sender, command);
    packet->AddStringParam(id);
    return packet;
}
} // namespace

QString AllLogKey()
{
    return QStringLiteral("ALL");
}

QString HeldMessagesLogKey()
{
    return QStringLiteral("offline messages");
}

LogKeyKind KindOfLogKey(const QString& key)
{
    if (key == AllLogKey()) {
        return LogKeyKind::All;
    }
    if (key == HeldMessagesLogKey()) {
        return LogKeyKind::HeldMessages;
    }
    return LogKeyKind::Contact;
}

QString LogWindowCaption(const QString& key, const QString& nickname)
{
    if (KindOfLogKey(key) == LogKeyKind::HeldMessages) {
        return MessagingText::NewMessagesCaption();
    }
    if (KindOfLogKey(key) == LogKeyKind::All) {
        return MessagingText::EntireLogCaption();
    }
    return MessagingText::LogCaption(nickname, key);
}

QString DefaultArchiveName()
{
    return QStringLiteral("MsgArchive.txt");
}

LogPage DecodeLogPage(const Packet& log, const QString& owner, const QTimeZone& zone)
{
    constexpr int kEntryParams = 5;
    LogPage page;
    page.m_strKey = log.GetStringAtIndex(0);
    const int count = log.ParamCount();
    // The key sits at index 0, so entries start at 1. With 11 parameters i takes 1 and 6; with 10
    // the second entry would end past the last parameter and is left out, without counting in
    // m_nSkipped.
    for (int i = 1; i + kEntryParams <= count; i += kEntryParams) {
        std::unique_ptr<Packet> message = StoredMessageAt(log, i + 4);
        if (!message) {
            ++page.m_nSkipped;
            continue;
        }
        page.m_records.push_back(std::make_unique<CMessageRecord>(
            owner, log.GetStringAtIndex(i), log.GetStringAtIndex(i + 1),
            DecodeServerDate(log.GetStringAtIndex(i + 2), zone), log.GetLongAtIndex(i + 3),
            std::move(message)));
    }
    return page;
}

std::vector<DatedMessage> DecodeDatedMessages(const Packet& list, const QTimeZone& zone)
{
    std::vector<DatedMessage> messages;
    const int count = list.ParamCount();
    // Five parameters give i = 0 and 2, and the odd fifth is ignored. Unlike DecodeLogPage,
    // nothing counts the messages that do not parse.
    for (int i = 0; i + 2 <= count; i += 2) {
        std::unique_ptr<Packet> message = StoredMessageAt(list, i + 1);
        if (message) {
            messages.push_back(
                {DecodeServerDate(list.GetStringAtIndex(i), zone), std::move(message)});
        }
    }
    return messages;
}

RecordList DecodeOfflineMessages(const Packet& list, const QString& owner, const QTimeZone& zone)
{
    RecordList records;
    for (DatedMessage& m : DecodeDatedMessages(list, zone)) {
        // Both addresses are copied out before the packet is moved into the record.
        const QString to = m.m_message->m_strTo;
        const QString from = m.m_message->m_strFrom;
        records.push_back(std::make_unique<CMessageRecord>(
            owner, to, from, m.m_time, CMessageRecord::kNew, std::move(m.m_message)));
    }
    return records;
}

LogStateIcon StateIconFor(const CMessageRecord& record)
{
    // The state numbers overlap (kSent and kNew are both 0, kDelivered and kSeen both 1), so the
    // direction must be settled before the state means anything.
    if (record.IsReceived()) {
        return record.m_nState == CMessageRecord::kNew ? LogStateIcon::New : LogStateIcon::Seen;
    }
    switch (record.m_nState) {
    case CMessageRecord::kSent:
        return LogStateIcon::NotDelivered;
    case CMessageRecord::kDelivered:
        return LogStateIcon::Delivered;
    default:
        return LogStateIcon::Seen;
    }
}

QString LogSenderText(const CMessageRecord& record, const QString& ownNickname,
                      const std::optional<QString>& senderContactNickname)
{
    if (!record.IsReceived()) {
        return ownNickname;
    }
    return MakeSenderDisplay(record.m_strFrom, senderContactNickname);
}

QString LogMessageText(const QString& text)
{
    QString line = text;
    for (QChar& c : line) {
        // One space per character keeps the length and all positions: a CR LF pair becomes two
        // spaces.
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            c = QLatin1Char(' ');
        }
    }
    return line;
}

void CLogFetch::StartPage()
{
    // Without this, More after a Get All would run on to the end of the log.
    m_bGetAll = false;
    m_nWanted = kLogPageSize;
}

void CLogFetch::StartAll()
{
    m_bGetAll = true;
}

void CLogFetch::Cancel()
{
    // Both must go, since either one left over would keep WantsNextPage true.
    m_bGetAll = false;
    m_nWanted = 0;
}

void CLogFetch::RecordAdded()
{
    // After StartPage, 20 records leave 30 wanted and another page is due; the 50th brings the
    // count to 0. During Get All it may fall below zero, which WantsNextPage does not mind.
    --m_nWanted;
}

Qt::SortOrder CLogSortToggle::Click(LogColumn column)
{
    Qt::SortOrder order = Qt::AscendingOrder;
    if (column == LogColumn::Date && !m_bDateOldestFirst) {
        order = Qt::DescendingOrder;
    }
    // Flipped outside the test above, so a first click on Sender followed by one on Date gives
    // newest first.
    m_bDateOldestFirst = !m_bDateOldestFirst;
    return order;
}

int LogSearchStart(int nSelectedRow, int nLastHitRow)
{
    if (nLastHitRow < 0) {
        return 0;
    }
    // With the last hit in row 4, a selection of 4 or none gives 5, and a selection of 2 gives 2.
    // After a hit in the bottom row the result lies one past the end, so callers must allow for
    // that.
    if (nSelectedRow < 0 || nSelectedRow == nLastHitRow) {
        return nLastHitRow + 1;
    }
    return nSelectedRow;
}

std::vector<std::unique_ptr<Packet>> MakeRemoveLogEntries(const QList<LogEntryRef>& entries)
{
    std::vector<std::unique_ptr<Packet>> packets;
    if (entries.isEmpty()) {
        return packets;
    }
    auto start = [&packets] {
        packets.push_back(std::make_unique<Packet>());
        packets.back()->AddHeader(QStringLiteral("SERVER"), QStringLiteral("REMOVELOGENTRY"));
    };
    start();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // Fetched anew each round, because start() may have added a packet. Twelve entries make
        // packets of 10 and 2, the first closed at i = 9.
        Packet& packet = *packets.back();
        packet.AddStringParam(entries[i].m_strTo);
        packet.AddStringParam(entries[i].m_strFrom);
        packet.AddStringParam(entries[i].m_strId);
        if ((i + 1) % kRemoveBatchSize == 0) {
            start();
        }
    }
    return packets;
}

std::unique_ptr<Packet> MakeLogRequest(const QString& key, bool bNextPage)
{
    auto packet = std::make_unique<Packet>();
    packet->AddHeader(QStringLiteral("SERVER"),
                      bNextPage ? QStringLiteral("REQUESTNEXTLOG") : QStringLiteral("REQUESTLOG"));
    packet->AddStringParam(key);
    return packet;
}

std::unique_ptr<Packet> MakeMessageReceived(const QString& sender, const QString& id)
{
    return MakeReceipt(QStringLiteral("MESSAGERECEIVED"), sender, id);
}

std::unique_ptr<Packet> MakeMessageRead(const QString& sender, const QString& id)
{
    return MakeReceipt(QStringLiteral("MESSAGEREAD"), sender, id);
}

bool NeedsReadReceipt(const CMessageRecord& record, const QString& ownEmail)
{
    return record.m_nState < CMessageRecord::kRead && !SameAddress(record.m_strFrom, ownEmail);
}
