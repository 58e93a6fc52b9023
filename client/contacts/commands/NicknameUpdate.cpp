#include "contacts/commands/NicknameUpdate.h"

#include "Packet.h"
#include "contacts/ContactList.h"
#include "core/PeerLimits.h"
#include "session/SessionLink.h"

CNicknameUpdate::CNicknameUpdate(ISessionLink& session, CContactList& contacts)
    : m_session(session), m_contacts(contacts)
{
    m_session.SetCommandHandler(Command::ChangeNickname,
                                [this](const Packet& packet) { OnChangeNickname(packet); });
}

void CNicknameUpdate::OnChangeNickname(const Packet& packet)
{
    // A name longer than any the server stores comes from a broken server; cut, it cannot
    // slow the pane nor travel back in CHANGENAMES.
    const QString email = CappedText(packet.GetStringAtIndex(0), PeerLimit::kName);
    const QString nickname = CappedText(packet.GetStringAtIndex(1), PeerLimit::kName);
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
