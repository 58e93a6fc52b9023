/*
 * Packs the four strings of a message into a body packet and reads them back by the same indexes.
 */
#include "messaging/MessageBody.h"

MessageBody MessageBody::Read(const Packet& packet)
{
    return {packet.GetStringAtIndex(kId), packet.GetStringAtIndex(kPersonalMessage),
            packet.GetStringAtIndex(kText), packet.GetStringAtIndex(kQuotedText)};
}

std::unique_ptr<Packet> MessageBody::MakePacket() const
{
    auto body = std::make_unique<Packet>();
    // The order of these calls fixes each string's index, so it must match Index.
    body->AddStringParam(m_strId);
    body->AddStringParam(m_strPersonalMessage);
    body->AddStringParam(m_strText);
    body->AddStringParam(m_strQuotedText);
    return body;
}

QString MakeReplyQuote(const QString& answeredText)
{
    return QStringLiteral("In response to:\r\n") + answeredText.trimmed();
}
