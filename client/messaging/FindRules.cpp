/*
 * Builds the packets for finding, browsing and adding online users, and turns the server's flat
 * parameter lists back into rows. The order of the Add calls is the layout of a message, so it
 * must not change. The decoders walk the parameters in fixed strides and prepend each row, which
 * settles the display order while reading.
 */
#include "messaging/FindRules.h"

#include <algorithm>

QString MakeFindPattern(const QString& text)
{
    if (text.isEmpty()) {
        return {};
    }
    QString pattern = QLatin1Char('*') + text + QLatin1Char('*');
    // Replacing after the wrapping turns the added stars and those the user typed into % in one
    // pass: jo*n becomes *jo*n* and then %jo%n%.
    pattern.replace(QLatin1Char('*'), QLatin1Char('%'));
    return pattern;
}

bool FindCriteria::IsEmpty() const
{
    return m_strEmail.isEmpty() && m_strNickname.isEmpty() && m_strFirstName.isEmpty() &&
           m_strLastName.isEmpty();
}

std::unique_ptr<Packet> MakeFindWithOnline(const FindCriteria& criteria)
{
    if (criteria.IsEmpty()) {
        return nullptr;
    }
    auto packet = std::make_unique<Packet>();
    packet->AddHeader(QStringLiteral("SERVER"), QStringLiteral("FINDWITHONLINE"));
    // An empty field still adds its empty pattern, so the four keep their positions: nickname "a"
    // alone sends "", "%a%", "", "".
    for (const QString* text : {&criteria.m_strEmail, &criteria.m_strNickname,
                                &criteria.m_strFirstName, &criteria.m_strLastName}) {
        packet->AddStringParam(MakeFindPattern(*text));
    }
    return packet;
}

bool IsFindError(const QString& status)
{
    return status.compare(QLatin1String("ERROR"), Qt::CaseInsensitive) == 0;
}

FindResponse DecodeFindResponse(const Packet& response)
{
    constexpr int kResultParams = 5;
    FindResponse decoded;
    decoded.m_strStatus = response.GetStringAtIndex(0);
    if (IsFindError(decoded.m_strStatus)) {
        return decoded;
    }
    // The status at index 0 comes off before the division. With 13 parameters, 12 / 5 gives 2
    // results, starting at 1 and 6, and the last two parameters are ignored.
    const int n = (response.ParamCount() - 1) / kResultParams;
    for (int k = 0; k < n; ++k) {
        const int i = 1 + k * kResultParams;
        decoded.m_results.prepend({response.GetStringAtIndex(i), response.GetStringAtIndex(i + 1),
                                   response.GetStringAtIndex(i + 2),
                                   response.GetStringAtIndex(i + 3),
                                   response.GetLongAtIndex(i + 4) > 0});
    }
    return decoded;
}

QList<OnlineUser> DecodeOnlineUsers(const Packet& list)
{
    QList<OnlineUser> users;
    // With five parameters the pairs at 0 and 2 are read; at 4 the test 6 <= 5 fails.
    for (int i = 0; i + 2 <= list.ParamCount(); i += 2) {
        users.prepend({list.GetStringAtIndex(i), list.GetStringAtIndex(i + 1)});
    }
    return users;
}

std::unique_ptr<Packet> MakeBrowseOnline()
{
    auto packet = std::make_unique<Packet>();
    packet->AddHeader(QStringLiteral("SERVER"), QStringLiteral("BROWSEONLINE"));
    return packet;
}

AddOnlineUserPlan PlanAddOnlineUser(const OnlineUser& user, const QString& group, bool bGroupExists,
                                    bool bAlreadyInGroup)
{
    AddOnlineUserPlan plan;
    // ADDGROUPS is pushed ahead of the ADDNAMES that names the group, so packets sent in vector
    // order create the group first.
    if (!bGroupExists) {
        auto addGroup = std::make_unique<Packet>();
        addGroup->AddHeader(QStringLiteral("SERVER"), QStringLiteral("ADDGROUPS"));
        addGroup->AddStringParam(group);
        addGroup->AddLongParam(1);
        plan.m_packets.push_back(std::move(addGroup));
    }
    // A group that did not exist cannot hold the user yet.
    plan.m_bAlreadyInGroup = bGroupExists && bAlreadyInGroup;
    if (!plan.m_bAlreadyInGroup) {
        auto addName = std::make_unique<Packet>();
        addName->AddHeader(QStringLiteral("SERVER"), QStringLiteral("ADDNAMES"));
        addName->AddStringParam(user.m_strEmail);
        addName->AddStringParam(user.m_strNickname);
        addName->AddStringParam(group);
        plan.m_packets.push_back(std::move(addName));
    }
    return plan;
}
