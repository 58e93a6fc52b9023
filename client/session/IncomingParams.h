#pragma once

// Named readers over the parameters of incoming commands, so that handlers say what they read
// instead of which index. Missing parameters read as the packet's defaults ("" and -1).

#include "Packet.h"

#include <QString>

namespace IncomingParams {

// ERROR, KILL, NICKNAME, AWAYMESSAGE, PERSONALMESSAGE, AWAY and the sign-on rejections: one
// text in parameter 0.
struct TextParam
{
    const Packet& packet;
    bool HasText() const { return packet.ParamCount() > 0; }
    QString Text() const { return packet.GetStringAtIndex(0); }
};

// REGISTERRESPONSE: the result ("OK" on success) and the server's explanation.
struct RegisterResponse
{
    const Packet& packet;
    QString Result() const { return packet.GetStringAtIndex(0); }
    QString Text() const { return packet.GetStringAtIndex(1); }
};

// LOGGEDON and BLOCKLIST: one e-mail address per parameter.
struct AddressList
{
    const Packet& packet;
    int Count() const { return packet.ParamCount(); }
    QString Email(int i) const { return packet.GetStringAtIndex(i); }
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
    QString First(int i) const { return packet.GetStringAtIndex(offset + 2 * i); }
    QString SecondText(int i) const { return packet.GetStringAtIndex(offset + 2 * i + 1); }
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
    QString Name() const { return packet.GetStringAtIndex(0); }
    int ContactCount() const { return pairs.Count(); }
    QString Email(int i) const { return pairs.First(i); }
    QString Nickname(int i) const { return pairs.SecondText(i); }
};

// INFO and USERINFO: the profile record.
struct Profile
{
    const Packet& packet;
    QString Email() const { return packet.GetStringAtIndex(0); }
    QString Nickname() const { return packet.GetStringAtIndex(1); }
    QString AwayMessage() const { return packet.GetStringAtIndex(3); }
    QString PersonalMessage() const { return packet.GetStringAtIndex(4); }
    qint32 Away() const { return packet.GetLongAtIndex(5); }
    qint32 Online() const { return packet.GetLongAtIndex(6); }
    QString Date() const { return packet.GetStringAtIndex(7); }
    QString City() const { return packet.GetStringAtIndex(8); }
    QString State() const { return packet.GetStringAtIndex(9); }
    QString Country() const { return packet.GetStringAtIndex(10); }
    qint32 Age() const { return packet.GetLongAtIndex(11); }
    QString Comment() const { return packet.GetStringAtIndex(12); }
    QString FirstName() const { return packet.GetStringAtIndex(13); }
    QString LastName() const { return packet.GetStringAtIndex(14); }
    QString HomePage() const { return packet.GetStringAtIndex(15); }
    QString IpAddress() const { return packet.GetStringAtIndex(16); }
    QString Company() const { return packet.GetStringAtIndex(17); }
    QString Gender() const { return packet.GetStringAtIndex(18); }
};

} // namespace IncomingParams
