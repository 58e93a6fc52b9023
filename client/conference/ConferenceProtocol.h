#pragma once

// What crosses the wire for conferences: the packets the client builds, and named readers
// over the parameters of the commands it handles. Missing parameters read as empty text; texts
// come cut to the client's limits (core/PeerLimits.h): addresses and nicknames to a name's
// length, conference names, descriptions and passwords to a short text's, lines to what a
// transcript shows, and texts shown as system lines with the "(shortened)" mark.

#include "Packet.h"
#include "session/IncomingParams.h"

#include <QString>

#include <memory>

namespace ConferencePackets {

// To "SERVER".
std::unique_ptr<Packet> Subscribe(const QString& name, const QString& ownNickname,
                                  const QString& password, bool bPublic);
std::unique_ptr<Packet> Unsubscribe(const QString& name);
std::unique_ptr<Packet> WaitFor(const QString& name, const QString& email,
                                const QString& nickname);
std::unique_ptr<Packet> WaitForCancel(const QString& name, const QString& email,
                                      const QString& nickname);
std::unique_ptr<Packet> Punt(const QString& name, const QString& email);
std::unique_ptr<Packet> Ban(const QString& name, const QString& email);
std::unique_ptr<Packet> RequestPublicChats();
std::unique_ptr<Packet> RequestChatUsers(const QString& name);

// To the conference name.
std::unique_ptr<Packet> Message(const QString& name, const QString& markup);
std::unique_ptr<Packet> Incoming(const QString& name);
std::unique_ptr<Packet> CancelIncoming(const QString& name);

// To another user. Some starts send the invitation without its password (three parameters).
std::unique_ptr<Packet> Invite(const QString& invitee, const QString& name,
                               const QString& ownNickname, const QString& description,
                               const QString& password, bool bWithPassword);
std::unique_ptr<Packet> CancelInvite(const QString& invitee, const QString& name);
std::unique_ptr<Packet> DenyInvite(const QString& inviter, const QString& name,
                                   const QString& ownEmail, const QString& ownNickname,
                                   const QString& text);

} // namespace ConferencePackets

namespace ConferenceParams {

// Every CHAT command names its conference first.
struct Named
{
    const Packet& packet;
    QString Name() const { return IncomingParams::ShortTextAt(packet, 0); }
};

// CHATMESSAGE: name, text.
struct Line : Named
{
    QString Text() const
    {
        return ShortenedText(packet.GetStringAtIndex(1), PeerLimit::kMessageShown);
    }
};

// CHATADMIN: name, the administrator's address.
struct Admin : Named
{
    QString Email() const { return IncomingParams::NameAt(packet, 1); }
};

// CHATWAITFOR, CHATWAITFORCANCEL: name, the invitee's address and nickname.
// CHATDENYINVITE adds the text shown to the inviter.
struct Invitee : Named
{
    QString Email() const { return IncomingParams::NameAt(packet, 1); }
    QString Nickname() const { return IncomingParams::NameAt(packet, 2); }
    QString Text() const { return ShortenedText(packet.GetStringAtIndex(3), PeerLimit::kBoxText); }
};

// CHATERROR: name, the server's reason.
struct Error : Named
{
    QString Text() const { return ShortenedText(packet.GetStringAtIndex(1), PeerLimit::kBoxText); }
};

// CHATANNOUNCE: name, then pairs of address and nickname. A trailing address without its
// nickname still counts and reads an empty nickname.
struct Announce : Named
{
    int Count() const { return packet.ParamCount() > 1 ? packet.ParamCount() / 2 : 0; }
    QString Email(int i) const { return IncomingParams::NameAt(packet, 1 + 2 * i); }
    QString Nickname(int i) const { return IncomingParams::NameAt(packet, 2 + 2 * i); }
};

// CHATINVITE: name, the inviter's nickname, the description, the password (may be missing).
struct Invitation : Named
{
    QString InviterNickname() const { return IncomingParams::NameAt(packet, 1); }
    QString Description() const { return IncomingParams::ShortTextAt(packet, 2); }
    QString Password() const { return IncomingParams::ShortTextAt(packet, 3); }
};

// PUBLICCHATS: one name per parameter. CHATUSERS: five strings per user, the nickname and
// the address first. Only the parameters present are read, whatever a count said.
struct Strings
{
    const Packet& packet;
    int Count() const { return packet.ParamCount(); }
    QString At(int i) const { return IncomingParams::ShortTextAt(packet, i); }
};

} // namespace ConferenceParams
