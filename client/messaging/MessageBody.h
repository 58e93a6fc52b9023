#pragma once

// The part of a one-to-one message that travels unchanged from sender to recipient: a
// header-less Packet of four strings (id, personal message, text, quoted text). The same four
// strings are read back from a received MESSAGE. Ids come from MakeMessageId
// (shell/MessageId.h).

#include "Packet.h"

#include <QString>

#include <memory>

struct MessageBody
{
    enum Index
    {
        kId = 0,
        kPersonalMessage = 1,
        kText = 2,
        kQuotedText = 3,
    };

    QString m_strId;
    QString m_strPersonalMessage;
    QString m_strText;
    QString m_strQuotedText;

    // Missing parameters read as "".
    static MessageBody Read(const Packet& packet);
    // The header-less body packet holding the four strings in order.
    std::unique_ptr<Packet> MakePacket() const;
};

// Readers by name for a received MESSAGE or a stored body.
inline QString MessageIdOf(const Packet& body)
{
    return body.GetStringAtIndex(MessageBody::kId);
}
inline QString MessageTextOf(const Packet& body)
{
    return body.GetStringAtIndex(MessageBody::kText);
}

// The quoted text of a reply: "In response to:\r\n" and the answered text, trimmed.
QString MakeReplyQuote(const QString& answeredText);
