#pragma once

// The message log's rules without its window: log keys, decoding of LOG and of the dated
// message lists, the state icons, paging, sorting, search and the messages a log sends.

#include "Packet.h"
#include "messaging/MessageRecord.h"

#include <QList>
#include <QString>
#include <QTimeZone>

#include <memory>
#include <vector>

// A log is named by a contact's address, by "ALL" for the entire log, or by
// "offline messages" for the window of held messages. Keys are compared exactly.
enum class LogKeyKind
{
    Contact,
    All,
    HeldMessages,
};
QString AllLogKey();
QString HeldMessagesLogKey();
LogKeyKind KindOfLogKey(const QString& key);

// "Log for nick (key)", or "New Messages" for the held messages.
QString LogWindowCaption(const QString& key, const QString& nickname);

inline constexpr int kLogPageSize = 50;     // entries wanted per More
inline constexpr int kRemoveBatchSize = 10; // entries per REMOVELOGENTRY
QString DefaultArchiveName();               // "MsgArchive.txt"

using RecordList = std::vector<std::unique_ptr<CMessageRecord>>;

// LOG: the key, then entries of five parameters (to, from, date, state, stored message).
// Entries whose message cannot be parsed are skipped; an entry without a readable date keeps
// an invalid time rather than being lost.
struct LogPage
{
    QString m_strKey;
    RecordList m_records;
    int m_nSkipped = 0;
};
LogPage DecodeLogPage(const Packet& log, const QString& owner, const QTimeZone& zone);

// OFFLINEMESSAGES, RECEIVEDMESSAGES, SENTMESSAGES: pairs of date and stored message.
struct DatedMessage
{
    QDateTime m_time;
    std::unique_ptr<Packet> m_message;
};
std::vector<DatedMessage> DecodeDatedMessages(const Packet& list, const QTimeZone& zone);

// OFFLINEMESSAGES as held records: owner, the stored message's to and from, state 0.
RecordList DecodeOfflineMessages(const Packet& list, const QString& owner, const QTimeZone& zone);

// The four state icons of the log list.
enum class LogStateIcon
{
    Seen = 0,         // received and seen, or sent and read
    NotDelivered = 1, // sent, state 0
    Delivered = 2,    // sent, state 1
    New = 3,          // received, state 0
};
LogStateIcon StateIconFor(const CMessageRecord& record);

// The Sender column: for a received record the sender display of its from-address (pass the
// contact's nickname, or none when the sender is not a contact); for a sent one the user's own
// nickname.
QString LogSenderText(const CMessageRecord& record, const QString& ownNickname,
                      const std::optional<QString>& senderContactNickname);

// The Message column: the text with every carriage return and line feed made a space.
QString LogMessageText(const QString& text);

// Paging of one log window: 50 entries per page, or everything with Get All.
class CLogFetch
{
public:
    void StartPage(); // first page, and More
    void StartAll();  // Get All
    void Cancel();    // the user cancelled the wait
    void RecordAdded();
    // After a LOG page: ask for the next one, or end the wait.
    bool WantsNextPage() const { return m_bGetAll || m_nWanted > 0; }
    bool GettingAll() const { return m_bGetAll; }
    int Wanted() const { return m_nWanted; }

private:
    bool m_bGetAll = false;
    int m_nWanted = 0;
};

enum class LogColumn
{
    Sender = 0,
    Date = 1,
    Message = 2,
};

// A header click sorts by that column. Sender and Message sort ascending; Date alternates,
// oldest first on its first click, and every click on any column flips what Date does next.
class CLogSortToggle
{
public:
    Qt::SortOrder Click(LogColumn column);

private:
    bool m_bDateOldestFirst = true;
};

// Where Search starts: the first row before any hit; the row after the last hit when it is
// still selected or nothing is selected; the selected row otherwise.
int LogSearchStart(int nSelectedRow, int nLastHitRow);

// Which entry a removal names on the server.
struct LogEntryRef
{
    QString m_strTo;
    QString m_strFrom;
    QString m_strId;
    bool operator==(const LogEntryRef&) const = default;
};

// REMOVELOGENTRY messages: three strings per entry, a message after every tenth entry and a
// last one (empty when the count is a multiple of ten). Nothing for no entries.
std::vector<std::unique_ptr<Packet>> MakeRemoveLogEntries(const QList<LogEntryRef>& entries);

// REQUESTLOG or REQUESTNEXTLOG for a key.
std::unique_ptr<Packet> MakeLogRequest(const QString& key, bool bNextPage);

// MESSAGERECEIVED or MESSAGEREAD to a sender, with the message id.
std::unique_ptr<Packet> MakeMessageReceived(const QString& sender, const QString& id);
std::unique_ptr<Packet> MakeMessageRead(const QString& sender, const QString& id);

// Done sends MESSAGEREAD for every listed record below state 2 that someone else sent.
bool NeedsReadReceipt(const CMessageRecord& record, const QString& ownEmail);
