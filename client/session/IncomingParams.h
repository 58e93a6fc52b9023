#pragma once

// Named readers over the parameters of incoming commands, so that handlers say what they read
// instead of which index. Missing parameters read as the packet's defaults ("" and -1). Texts
// come cut to the client's limits (core/PeerLimits.h): names to a name's length, away texts
// and profile fields to a short text's, texts for a box with the "(shortened)" mark.

#include "Packet.h"
#include "core/PeerLimits.h"

#include <QString>

namespace IncomingParams {

inline QString NameAt(const Packet& p, int i)
{
    return CappedText(p.GetStringAtIndex(i), PeerLimit::kName);
}
inline QString ShortTextAt(const Packet& p, int i)
{
    return CappedText(p.GetStringAtIndex(i), PeerLimit::kShortText);
}

// ERROR, KILL, NICKNAME, AWAYMESSAGE, PERSONALMESSAGE, AWAY and the sign-on rejections: one
// text in parameter 0.
struct TextParam
{
    const Packet& packet;
    bool HasText() const { return packet.ParamCount() > 0; }
    // ERROR, KILL, the rejections: shown in a box.
    QString Text() const { return ShortenedText(packet.GetStringAtIndex(0), PeerLimit::kBoxText); }
    // NICKNAME.
    QString Name() const { return NameAt(packet, 0); }
    // AWAY, AWAYMESSAGE, PERSONALMESSAGE.
    QString ShortText() const { return ShortTextAt(packet, 0); }
};

// REGISTERRESPONSE: the result ("OK" on success) and the server's explanation.
struct RegisterResponse
{
    const Packet& packet;
    QString Result() const { return NameAt(packet, 0); }
    QString Text() const { return ShortenedText(packet.GetStringAtIndex(1), PeerLimit::kBoxText); }
};

// LOGGEDON and BLOCKLIST: one e-mail address per parameter.
struct AddressList
{
    const Packet& packet;
    int Count() const { return packet.ParamCount(); }
    QString Email(int i) const { return NameAt(packet, i); }
};

// Parameters taken two at a time from an offset; a trailing first half without its second
// still counts as a pair and reads the default for the missing half.
struct Pairs
{
    const Packet& packet;
    int offset = 0;
    int Count() const
    {
        const int n = packet.ParamCount() - offset;
        return n > 0 ? (n + 1) / 2 : 0;
    }
    QString First(int i) const { return NameAt(packet, offset + 2 * i); }
    QString SecondText(int i) const { return ShortTextAt(packet, offset + 2 * i + 1); }
    QString SecondName(int i) const { return NameAt(packet, offset + 2 * i + 1); }
    qint32 SecondLong(int i) const { return packet.GetLongAtIndex(offset + 2 * i + 1); }
};

// LONGPREFS and STRINGPREFS: pairs of name and value.
struct PrefPairs
{
    Pairs pairs;
    explicit PrefPairs(const Packet& p) : pairs{p, 0} {}
    int Count() const { return pairs.Count(); }
    QString Name(int i) const { return pairs.First(i); }
    qint32 LongValue(int i) const { return pairs.SecondLong(i); }
    QString StringValue(int i) const { return pairs.SecondText(i); }
};

// GROUPNAMES: pairs of group name and expanded flag.
struct GroupNames
{
    Pairs pairs;
    explicit GroupNames(const Packet& p) : pairs{p, 0} {}
    int Count() const { return pairs.Count(); }
    QString Name(int i) const { return pairs.First(i); }
    bool Expanded(int i) const { return pairs.SecondLong(i) != 0; }
};

// GROUP: the group name, then pairs of e-mail address and nickname.
struct Group
{
    const Packet& packet;
    Pairs pairs{packet, 1};
    QString Name() const { return NameAt(packet, 0); }
    int ContactCount() const { return pairs.Count(); }
    QString Email(int i) const { return pairs.First(i); }
    QString Nickname(int i) const { return pairs.SecondName(i); }
};

// INFO and USERINFO: the profile record.
struct Profile
{
    const Packet& packet;
    QString Email() const { return NameAt(packet, 0); }
    QString Nickname() const { return NameAt(packet, 1); }
    QString AwayMessage() const { return ShortTextAt(packet, 3); }
    QString PersonalMessage() const { return ShortTextAt(packet, 4); }
    qint32 Away() const { return packet.GetLongAtIndex(5); }
    qint32 Online() const { return packet.GetLongAtIndex(6); }
    QString Date() const { return NameAt(packet, 7); }
    QString City() const { return ShortTextAt(packet, 8); }
    QString State() const { return ShortTextAt(packet, 9); }
    QString Country() const { return ShortTextAt(packet, 10); }
    qint32 Age() const { return packet.GetLongAtIndex(11); }
    QString Comment() const { return ShortTextAt(packet, 12); }
    QString FirstName() const { return ShortTextAt(packet, 13); }
    QString LastName() const { return ShortTextAt(packet, 14); }
    QString HomePage() const { return ShortTextAt(packet, 15); }
    QString IpAddress() const { return NameAt(packet, 16); }
    QString Company() const { return ShortTextAt(packet, 17); }
    QString Gender() const { return NameAt(packet, 18); }
};

} // namespace IncomingParams
