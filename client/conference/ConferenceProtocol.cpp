/*
 * Builds the outgoing conference packets, one function per command word. Most go through Make,
 * which writes the header and then the text parameters; the wait and invite packets start from the
 * builders shared with the contact commands. The addressee depends on the command: the server for
 * subscriptions, waits, removals and list requests, the conference's name for messages and typing
 * notices, and a person's address for invitations and their answers. Nothing is sent here: the
 * caller owns the returned packet.
 */
#include "conference/ConferenceProtocol.h"

#include "contacts/commands/ContactCommands.h"

#include <initializer_list>

namespace ConferencePackets {

namespace {

const QString kServer = QStringLiteral("SERVER");

// The texts are added in the order given, so the order in each caller's braces is the parameter
// order of that command. With no texts the packet is a header alone, as for REQUESTPUBLICCHATS.
std::unique_ptr<Packet> Make(const QString& to, const char* command,
                             std::initializer_list<QString> texts = {})
{
    auto packet = std::make_unique<Packet>();
    packet->AddHeader(to, QLatin1String(command));
    for (const QString& text : texts)
        packet->AddStringParam(text);
    return packet;
}

} // namespace

std::unique_ptr<Packet> Subscribe(const QString& name, const QString& ownNickname,
                                  const QString& password, bool bPublic)
{
    auto packet = Make(kServer, "CHATSUBSCRIBE", {name, ownNickname, password});
    // The public flag goes last and as a number, 1 or 0, after the three texts.
    packet->AddLongParam(bPublic ? 1 : 0);
    return packet;
}

std::unique_ptr<Packet> Unsubscribe(const QString& name)
{
    return Make(kServer, "CHATUNSUBSCRIBE", {name});
}

std::unique_ptr<Packet> WaitFor(const QString& name, const QString& email, const QString& nickname)
{
    return ContactCommands::MakeChatWaitFor(name, email, nickname);
}

std::unique_ptr<Packet> WaitForCancel(const QString& name, const QString& email,
                                      const QString& nickname)
{
    return Make(kServer, "CHATWAITFORCANCEL", {name, email, nickname});
}

std::unique_ptr<Packet> Punt(const QString& name, const QString& email)
{
    return Make(kServer, "CHATPUNTUSERS", {name, email});
}

std::unique_ptr<Packet> Ban(const QString& name, const QString& email)
{
    return Make(kServer, "CHATBANUSERS", {name, email});
}

std::unique_ptr<Packet> RequestPublicChats()
{
    return Make(kServer, "REQUESTPUBLICCHATS");
}

std::unique_ptr<Packet> RequestChatUsers(const QString& name)
{
    return Make(kServer, "REQUESTCHATUSERS", {name});
}

std::unique_ptr<Packet> Message(const QString& name, const QString& markup)
{
    // Addressed to the conference by name, so the name is not repeated as a parameter.
    return Make(name, "CHATMESSAGE", {markup});
}

std::unique_ptr<Packet> Incoming(const QString& name)
{
    return Make(name, "CHATINCOMING");
}

std::unique_ptr<Packet> CancelIncoming(const QString& name)
{
    return Make(name, "CHATCANCELINCOMING");
}

std::unique_ptr<Packet> Invite(const QString& invitee, const QString& name,
                               const QString& ownNickname, const QString& description,
                               const QString& password, bool bWithPassword)
{
    auto packet = ContactCommands::MakeChatInvite(invitee, name, ownNickname, description);
    // Without a password the fourth parameter is left out altogether, which differs from sending
    // an empty one.
    if (bWithPassword)
        packet->AddStringParam(password);
    return packet;
}

std::unique_ptr<Packet> CancelInvite(const QString& invitee, const QString& name)
{
    return Make(invitee, "CHATCANCELINVITE", {name});
}

std::unique_ptr<Packet> DenyInvite(const QString& inviter, const QString& name,
                                   const QString& ownEmail, const QString& ownNickname,
                                   const QString& text)
{
    // Goes to the inviter, so the parameters must say which conference is meant and who declined.
    return Make(inviter, "CHATDENYINVITE", {name, ownEmail, ownNickname, text});
}

} // namespace ConferencePackets
