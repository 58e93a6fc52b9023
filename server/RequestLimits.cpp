/*
 * Holds a fixed table of limits by command word and measures a packet against one of its rules.
 * RuleOf finds the rule, Check applies it together with the item limit its caller passes, and the
 * rule's reply kind tells what a refusal has to send.
 */
#include "RequestLimits.h"

#include "Packet.h"

#include <QHash>

namespace {
// Names (addresses, nicknames, group names, passwords, patterns) and the longer texts people
// write (profile fields, away texts, preference values).
constexpr int kName = 256;
// A rule has one limit for all string parameters of its command, so NEWUSERINFO, which mixes names
// and long texts, takes the larger one.
constexpr int kText = 1024;
using R = CRequestRule::Reply;

const QHash<QString, CRequestRule>& Rules()
{
    // Built at the first call and never changed after, so the pointers RuleOf hands out stay
    // valid. Each row gives the longest string, the parameters per entry and the reply.
    static const QHash<QString, CRequestRule> rules = {
        {QStringLiteral("REGISTER"), {kName, 0, R::RegisterResponse}},
        {QStringLiteral("NETANNOUNCE"), {kName, 0, R::WrongPassword}},
        {QStringLiteral("RECONNECT"), {kName, 0, R::WrongPassword}},
        {QStringLiteral("NEWPASSWORD"), {kName, 0, R::Error}},
        {QStringLiteral("NEWUSERINFO"), {kText, 0, R::NextPref}},
        {QStringLiteral("ADDGROUPS"), {kName, 2, R::NextPref}},
        {QStringLiteral("DELETEGROUPS"), {kName, 1, R::NextPref}},
        {QStringLiteral("ADDNAMES"), {kName, 3, R::NextPref}},
        {QStringLiteral("DELETENAMES"), {kName, 2, R::NextPref}},
        {QStringLiteral("CHANGENAMES"), {kName, 3, R::NextPref}},
        {QStringLiteral("ADDBLOCKED"), {kName, 1, R::NextPref}},
        {QStringLiteral("DELETEBLOCKED"), {kName, 1, R::NextPref}},
        {QStringLiteral("NEWLONGPREFS"), {kName, 2, R::NextPref}},
        {QStringLiteral("NEWSTRINGPREFS"), {kText, 2, R::NextPref}},
        {QStringLiteral("REMOVELOGENTRY"), {kName, 3, R::Error}},
        {QStringLiteral("EMAILNEWPEOPLE"), {kName, 1, R::Error}},
        {QStringLiteral("REQUESTGROUP"), {kName, 0, R::Error}},
        {QStringLiteral("SETGROUPVISIBILITY"), {kName, 0, R::Error}},
        {QStringLiteral("REQUESTLOGGEDON"), {kName, 0, R::Error}},
        {QStringLiteral("AWAY"), {kText, 0, R::Error}},
        {QStringLiteral("FINDWITHONLINE"), {kName, 0, R::Error}},
        {QStringLiteral("CHECKNAME"), {kName, 0, R::Error}},
        {QStringLiteral("UPDATENICKNAME"), {kName, 0, R::Error}},
        {QStringLiteral("REQUESTINFO"), {kName, 0, R::Error}},
        {QStringLiteral("REQUESTLOG"), {kName, 0, R::Error}},
        {QStringLiteral("REQUESTNEXTLOG"), {kName, 0, R::Error}},
    };
    return rules;
}
} // namespace

namespace RequestLimits {
const CRequestRule* RuleOf(const QString& word)
{
    // The look-up is case-sensitive; a word in lower case finds no rule.
    const auto& rules = Rules();
    const auto it = rules.constFind(word);
    return it == rules.constEnd() ? nullptr : &it.value();
}

Verdict Check(const CRequestRule& rule, const Packet& packet, int maxItems)
{
    // With 3 parameters per entry and 100 entries allowed, 300 parameters pass and 301 do not. The
    // product is taken in 64 bits so that it cannot overflow an int.
    if (rule.m_nParamsPerItem > 0 &&
        qint64(packet.ParamCount()) > qint64(maxItems) * rule.m_nParamsPerItem)
        return Verdict::TooManyItems;
    // UTF-8 takes at least one byte a character: only a long parameter needs decoding. A
    // string ends with a zero byte on the wire.
    for (const PacketParam& param : packet.m_listParams) {
        if (param.m_strType != "string")
            continue;
        // Only one closing zero byte is left out of the length.
        qsizetype bytes = param.m_pData.size();
        if (bytes > 0 && param.m_pData.at(bytes - 1) == '\0')
            --bytes;
        // With a limit of 256, 300 bytes holding 150 two-byte characters are decoded and pass.
        if (bytes > rule.m_nMaxChars &&
            QString::fromUtf8(param.m_pData.constData(), bytes).size() > rule.m_nMaxChars)
            return Verdict::TooLong;
    }
    return Verdict::Ok;
}
} // namespace RequestLimits
