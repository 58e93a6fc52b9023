/*
 * Turns a received profile packet into a self-contained CUserProfile value, one builder filling
 * the common fields and the other adding presence and date on top.
 */
#include "session/UserProfile.h"

#include "session/IncomingParams.h"

CUserProfile CUserProfile::FromUserInfo(const Packet& packet)
{
    const IncomingParams::Profile in{packet};
    CUserProfile p;
    p.m_strEmail = in.Email();
    p.m_strNickname = in.Nickname();
    p.m_strAwayMessage = in.AwayMessage();
    p.m_strPersonalMessage = in.PersonalMessage();
    p.m_strCity = in.City();
    p.m_strState = in.State();
    p.m_strCountry = in.Country();
    p.m_nAge = in.Age();
    p.m_strComment = in.Comment();
    p.m_strFirstName = in.FirstName();
    p.m_strLastName = in.LastName();
    p.m_strHomePage = in.HomePage();
    p.m_strIpAddress = in.IpAddress();
    p.m_strCompany = in.Company();
    p.m_strGender = in.Gender();
    return p;
}

CUserProfile CUserProfile::FromInfo(const Packet& packet)
{
    const IncomingParams::Profile in{packet};
    // FromUserInfo leaves both flags false and the date empty, so the three assignments below
    // complete the record.
    CUserProfile p = FromUserInfo(packet);
    // Exactly 1 counts as set; 0, 2 or -1 reads as false.
    p.m_bAway = in.Away() == 1;
    p.m_bOnline = in.Online() == 1;
    p.m_strDate = in.Date();
    return p;
}
