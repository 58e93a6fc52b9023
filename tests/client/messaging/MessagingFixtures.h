#pragma once

// Small builders for the messages the messaging tests feed in.

#include "Packet.h"
#include "messaging/ComposerRules.h"
#include "messaging/MessageBody.h"

#include <QStringList>

#include <memory>

namespace MessagingFixtures {

// A MESSAGE as the server stores it: header from and to, the four body strings.
inline std::unique_ptr<Packet> StoredMessage(const QString& from, const QString& to,
                                             const QString& id, const QString& text)
{
    auto message = MessageBody{id, QStringLiteral("personal"), text, QString()}.MakePacket();
    message->AddHeader(to, QStringLiteral("MESSAGE"), from);
    return message;
}

// A "binary" parameter whose bytes end before the message does.
inline void AddBrokenMessage(Packet& packet)
{
    const QByteArray bytes("Quorvantis/2.0\nfrom: a\n");
    packet.AddParam("binary", qint32(bytes.size()), bytes.constData());
}

// "COMMAND to param param ...": longs as numbers, nested messages as <body>.
inline QString Describe(const Packet& packet)
{
    QStringList words{packet.m_strCommand, packet.m_strTo};
    for (int i = 0; i < packet.ParamCount(); ++i) {
        const QByteArray& type = packet.m_listParams[i].m_strType;
        words << (type == "long"     ? QString::number(packet.GetLongAtIndex(i))
                  : type == "binary" ? QStringLiteral("<body>")
                                     : packet.GetStringAtIndex(i));
    }
    return words.join(QLatin1Char(' '));
}

} // namespace MessagingFixtures
