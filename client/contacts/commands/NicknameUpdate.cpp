#include "contacts/commands/NicknameUpdate.h"

#include "Packet.h"
#include "contacts/ContactList.h"
#include "session/SessionLink.h"

CNicknameUpdate::CNicknameUpdate(ISessionLink& session, CContactList& contacts)
    : m_session(session), m_contacts(contacts)
{
    m_session.SetCommandHandler(Command::ChangeNickname,
                                [this](const Packet& packet) { OnChangeNickname(packet); });
}

void CNicknameUpdate::OnChangeNickname(const Packet& packet)
{
    const QString email = packet.GetStringAtIndex(0);
    const QString nickname = packet.GetStringAtIndex(1);
    m_contacts.SetNickname(email, nickname);

    QStringList groups;
    m_contacts.FindContact(email, QString(), &groups);
    Packet names;
    names.AddHeader(QStringLiteral("SERVER"), QStringLiteral("CHANGENAMES"));
    // One triple per group holding the contact; the message goes out also when none does.
    for (const QString& group : groups) {
        names.AddStringParam(email);
        names.AddStringParam(nickname);
        names.AddStringParam(group);
    }
    m_session.PostPacket(names, 1);
    m_session.CloseWaitDialog();
}
