#include "contacts/commands/NicknameUpdate.h"

#include "Packet.h"
#include "contacts/ContactList.h"

namespace NicknameUpdate {

void OnChangeNickname(const Packet& packet, CContactList& contacts, const PacketSink& post,
                      const std::function<void()>& closeWait)
{
    const QString email = packet.GetStringAtIndex(0);
    const QString nickname = packet.GetStringAtIndex(1);
    contacts.SetNickname(email, nickname);

    QStringList groups;
    contacts.FindContact(email, QString(), &groups);
    Packet names;
    names.AddHeader(QStringLiteral("SERVER"), QStringLiteral("CHANGENAMES"));
    // One triple per group holding the contact; the message goes out also when none does.
    for (const QString& group : groups) {
        names.AddStringParam(email);
        names.AddStringParam(nickname);
        names.AddStringParam(group);
    }
    post(names);
    closeWait();
}

} // namespace NicknameUpdate
