#pragma once

// One message kept by the client: held while "Popup Messages" is off, and listed in log
// windows. Owns a copy of its body.

#include "Packet.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

class CMessageRecord
{
public:
    // Receipt states. Sent: 0 sent, 1 delivered, 2 read. Received: 0 new, 1 seen.
    enum State
    {
        kSent = 0,
        kNew = 0,
        kDelivered = 1,
        kSeen = 1,
        kRead = 2,
    };

    CMessageRecord(const QString& owner, const QString& to, const QString& from,
                   const QDateTime& time, int nState, const Packet& body);
    // Takes the body over instead of copying it.
    CMessageRecord(const QString& owner, const QString& to, const QString& from,
                   const QDateTime& time, int nState, std::unique_ptr<Packet> body);
    CMessageRecord(const CMessageRecord& other);
    CMessageRecord& operator=(const CMessageRecord& other);
    CMessageRecord(CMessageRecord&&) noexcept = default;
    CMessageRecord& operator=(CMessageRecord&&) noexcept = default;
    ~CMessageRecord();

    // A record is received when it belongs to its addressee.
    bool IsReceived() const;
    QString MessageId() const;
    QString MessageText() const;
    const Packet& Body() const { return *m_body; }

    // Fields, in declared order.
    QDateTime m_time; // local time, whole seconds
    QString m_strOwner;
    QString m_strSenderDisplay; // the sender's address until a log window names it
    QString m_strFrom;
    QString m_strTo;
    int m_nState = 0;
    std::unique_ptr<Packet> m_body; // never null
};

// How a sender is named in captions and in the log's Sender column: the contact's nickname,
// " (", the address and ")" when the sender is in the contact list (contactNickname given, even
// when empty), the bare address otherwise.
QString MakeSenderDisplay(const QString& email, const std::optional<QString>& contactNickname);

// A received MESSAGE as a record: to is the packet's to-field, from its sender; the body is
// the whole packet. State 0 while held, 1 when it goes straight into an open log window.
std::unique_ptr<CMessageRecord> MakeReceivedRecord(const QString& owner, const Packet& message,
                                                   const QDateTime& now, int nState);
// A message the user sent to one recipient, as the composer adds it to that log window.
std::unique_ptr<CMessageRecord> MakeSentRecord(const QString& owner, const QString& recipient,
                                               const QDateTime& now, const Packet& body);
