#pragma once

// The find and online-users windows' rules: search patterns, FINDWITHONLINE, and the results
// of FINDWITHONLINERESPONSE and ONLINEUSERS in the order the windows list them.

#include "Packet.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

// "*" + text + "*", then every "*" made "%"; an empty text stays empty.
QString MakeFindPattern(const QString& text);

struct FindCriteria
{
    QString m_strEmail;
    QString m_strNickname;
    QString m_strFirstName;
    QString m_strLastName;
    bool IsEmpty() const;
};

// FINDWITHONLINE to "SERVER" with the four patterns; null when every text is empty ("You
// must enter some search criteria.").
std::unique_ptr<Packet> MakeFindWithOnline(const FindCriteria& criteria);

struct FindResult
{
    QString m_strEmail;
    QString m_strNickname;
    QString m_strFirstName;
    QString m_strLastName;
    bool m_bOnline = false;
    bool operator==(const FindResult&) const = default;
};

// The status, then five parameters per result. The list is in display order: each result is
// put at the top, so the last one stands first. A status of "ERROR" gives no results; an
// incomplete last result is left out.
struct FindResponse
{
    QString m_strStatus;
    QList<FindResult> m_results;
};
FindResponse DecodeFindResponse(const Packet& response);
bool IsFindError(const QString& status);

struct OnlineUser
{
    QString m_strEmail;
    QString m_strNickname;
    bool operator==(const OnlineUser&) const = default;
};

// Pairs of address and nickname, in display order (the last user first).
QList<OnlineUser> DecodeOnlineUsers(const Packet& list);

// BROWSEONLINE to "SERVER".
std::unique_ptr<Packet> MakeBrowseOnline();

// The messages "Add to Contact List" hands to the batch sender: ADDGROUPS (group, 1) when the
// group is new, then ADDNAMES (address, nickname, group) unless the user is already in it.
struct AddOnlineUserPlan
{
    std::vector<std::unique_ptr<Packet>> m_packets;
    bool m_bAlreadyInGroup = false; // "This user is already in your contact list."
};
AddOnlineUserPlan PlanAddOnlineUser(const OnlineUser& user, const QString& group, bool bGroupExists,
                                    bool bAlreadyInGroup);
