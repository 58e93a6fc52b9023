#pragma once

// A user's profile as the server sends it in INFO (another user) and USERINFO (the user).

#include <QString>

class Packet;

struct CUserProfile
{
    QString m_strEmail;
    QString m_strNickname;
    QString m_strAwayMessage;
    QString m_strPersonalMessage;
    bool m_bAway = false;   // INFO only
    bool m_bOnline = false; // INFO only
    QString m_strDate;      // INFO only: last sign-on, or sign-off when offline, server-encoded
    QString m_strCity;
    QString m_strState;
    QString m_strCountry;
    qint32 m_nAge = 0;
    QString m_strComment;
    QString m_strFirstName;
    QString m_strLastName;
    QString m_strHomePage;
    QString m_strIpAddress;
    QString m_strCompany;
    QString m_strGender;

    // The whole record of an INFO.
    static CUserProfile FromInfo(const Packet& packet);
    // The fields the session keeps of its own USERINFO (state and date are not kept).
    static CUserProfile FromUserInfo(const Packet& packet);
};
