#pragma once

// One invitation to a conference, from its arrival until it is accepted, declined or
// withdrawn. The invitation dialog (CConferenceInviteDlg) owns it and draws it; the answers
// go to the conference controller.

#include <QString>

class CConferenceInvitation;

struct InvitationData
{
    QString m_strName;
    QString m_strInviterEmail; // the from-field of CHATINVITE
    QString m_strInviterNickname;
    QString m_strDescription;
    QString m_strPassword;
};

class IInvitationHost
{
public:
    virtual ~IInvitationHost() = default;
    virtual void AcceptInvitation(CConferenceInvitation& invitation, bool bAlwaysAccept) = 0;
    virtual void DeclineInvitation(CConferenceInvitation& invitation) = 0;
    virtual void InvitationGone(CConferenceInvitation& invitation) = 0;
};

class CConferenceInvitation
{
public:
    // bAlwaysAccept: the check box's first state, "Always Accept Chat".
    CConferenceInvitation(IInvitationHost& host, InvitationData data, bool bAlwaysAccept);
    ~CConferenceInvitation();
    CConferenceInvitation(const CConferenceInvitation&) = delete;
    CConferenceInvitation& operator=(const CConferenceInvitation&) = delete;

    const InvitationData& Data() const { return m_data; }
    const QString& Name() const { return m_data.m_strName; }
    bool AlwaysAcceptAtFirst() const { return m_bAlwaysAccept; }
    // "Would you like to conference with nickname(email)?\nDescription: description"
    QString Question() const;

    // "Yes": the check box becomes "Always Accept Chat", the conference opens.
    void Accept(bool bAlwaysAccept);
    // "No", or the dialog closed: the inviter hears that the user declined.
    void Decline();
    // Withdrawn by the inviter (or the session ended): no answer is sent any more.
    void Withdraw()
    {
        m_bAnswered = true;
        m_pHost = nullptr;
    }
    bool IsAnswered() const { return m_bAnswered; }
    void Detach() { m_pHost = nullptr; }

private:
    IInvitationHost* m_pHost;
    InvitationData m_data;
    bool m_bAlwaysAccept;
    bool m_bAnswered = false;
};
