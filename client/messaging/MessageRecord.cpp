/*
 * Builds message records, each with its own body packet, a time cut to whole seconds and a receipt
 * state. Both factories go through the copying constructor, which clones the packet and passes the
 * clone to the constructor that takes ownership. Whether a record is received is worked out from
 * its owner and to-address on each call, not stored.
 */
#include "messaging/MessageRecord.h"

#include "messaging/ComposerRules.h"
#include "messaging/MessageBody.h"

namespace {
QDateTime WholeSeconds(const QDateTime& time)
{
    // A time ending in 12.750 seconds loses 750 ms; an invalid time is passed through unchanged.
    const qint64 ms = time.isValid() ? time.toMSecsSinceEpoch() % 1000 : 0;
    return ms == 0 ? time : time.addMSecs(-ms);
}
} // namespace

CMessageRecord::CMessageRecord(const QString& owner, const QString& to, const QString& from,
                               const QDateTime& time, int nState, const Packet& body)
    : CMessageRecord(owner, to, from, time, nState, std::make_unique<Packet>(&body))
{
}

// A null body is replaced by an empty packet, so MessageId and MessageText can dereference m_body
// unchecked.
CMessageRecord::CMessageRecord(const QString& owner, const QString& to, const QString& from,
                               const QDateTime& time, int nState, std::unique_ptr<Packet> body)
    : m_time(WholeSeconds(time)), m_strOwner(owner), m_strSenderDisplay(from), m_strFrom(from),
      m_strTo(to), m_nState(nState), m_body(body ? std::move(body) : std::make_unique<Packet>())
{
}

CMessageRecord::CMessageRecord(const CMessageRecord& other)
    : m_time(other.m_time), m_strOwner(other.m_strOwner),
      m_strSenderDisplay(other.m_strSenderDisplay), m_strFrom(other.m_strFrom),
      m_strTo(other.m_strTo), m_nState(other.m_nState),
      m_body(std::make_unique<Packet>(other.m_body.get()))
{
}

CMessageRecord& CMessageRecord::operator=(const CMessageRecord& other)
{
    if (this != &other) {
        // The copy is complete before this record changes, so a throw while copying leaves it as
        // it was.
        CMessageRecord copy(other);
        *this = std::move(copy);
    }
    return *this;
}

CMessageRecord::~CMessageRecord() = default;

bool CMessageRecord::IsReceived() const
{
    // A message the user sent to their own address therefore counts as received.
    return SameAddress(m_strOwner, m_strTo);
}

QString CMessageRecord::MessageId() const
{
    return MessageIdOf(*m_body);
}

QString CMessageRecord::MessageText() const
{
    return MessageTextOf(*m_body);
}

QString MakeSenderDisplay(const QString& email, const std::optional<QString>& contactNickname)
{
    if (!contactNickname) {
        return email;
    }
    return *contactNickname + QStringLiteral(" (") + email + QLatin1Char(')');
}

std::unique_ptr<CMessageRecord> MakeReceivedRecord(const QString& owner, const Packet& message,
                                                   const QDateTime& now, int nState)
{
    // The record clones the packet, so the caller's message may go away afterwards.
    return std::make_unique<CMessageRecord>(owner, message.m_strTo, message.m_strFrom, now, nState,
                                            message);
}

std::unique_ptr<CMessageRecord> MakeSentRecord(const QString& owner, const QString& recipient,
                                               const QDateTime& now, const Packet& body)
{
    return std::make_unique<CMessageRecord>(owner, recipient, owner, now, CMessageRecord::kSent,
                                            body);
}
