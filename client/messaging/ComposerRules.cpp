#include "messaging/ComposerRules.h"

QString MakeRecipientLine(const RecipientList& checked, const RecipientList& added)
{
    QString line;
    for (const RecipientList* list : {&checked, &added}) {
        for (const Recipient& r : *list) {
            line += QLatin1Char(' ') + r.m_strNickname + QLatin1Char(' ');
        }
    }
    return line;
}

ComposerCheck ValidateComposer(const QString& text, const RecipientList& checked,
                               const RecipientList& added)
{
    if (text.isEmpty()) {
        return ComposerCheck::BlankMessage;
    }
    if (checked.isEmpty() && added.isEmpty()) {
        return ComposerCheck::NoRecipients;
    }
    return ComposerCheck::Ok;
}

OfflineCheck CheckOfflineRecipients(const RecipientList& checked, bool bSendIfOffline,
                                    const PresenceLookup& presence)
{
    OfflineCheck result;
    for (int i = 0; i < checked.size(); ++i) {
        const RecipientPresence p = presence(checked[i].m_strEmail);
        if (p == RecipientPresence::NotAContact) {
            result.nGoneIndex = i;
            break;
        }
        if (p == RecipientPresence::Offline && !bSendIfOffline) {
            result.offlineToAsk.append(i);
        }
    }
    return result;
}

QStringList SendToManyAddresses(const RecipientList& checked, const RecipientList& added)
{
    QStringList addresses;
    for (const RecipientList* list : {&checked, &added}) {
        for (const Recipient& r : *list) {
            if (!r.m_strEmail.isEmpty()) {
                addresses.append(r.m_strEmail);
            }
        }
    }
    return addresses;
}

bool SameAddress(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool MarksPending(const QString& recipient, const QString& ownEmail)
{
    return !SameAddress(recipient, ownEmail);
}

void AddPacketParam(Packet& packet, const Packet& nested)
{
    QByteArray wire;
    nested.MakeBuffer(wire);
    packet.AddParam("binary", qint32(wire.size()), wire.constData());
}

std::unique_ptr<Packet> MakeSendToMany(const QStringList& addresses, const Packet& body)
{
    auto packet = std::make_unique<Packet>();
    packet->AddHeader(QStringLiteral("SERVER"), QStringLiteral("SENDTOMANY"));
    for (const QString& address : addresses) {
        packet->AddStringParam(address);
    }
    AddPacketParam(*packet, body);
    return packet;
}
