/*
 * Carries the user's answer to the host at most once. Accepting, declining or withdrawing marks
 * the invitation answered and drops the host pointer, so a later answer returns early.
 */
#include "conference/ConferenceInvitation.h"

#include "conference/ConferenceTexts.h"

#include <utility>

CConferenceInvitation::CConferenceInvitation(IInvitationHost& host, InvitationData data,
                                             bool bAlwaysAccept)
    : m_pHost(&host), m_data(std::move(data)), m_bAlwaysAccept(bAlwaysAccept)
{
}

// An answered, withdrawn or detached invitation has no host left and goes silently.
CConferenceInvitation::~CConferenceInvitation()
{
    if (m_pHost)
        m_pHost->InvitationGone(*this);
}

QString CConferenceInvitation::Question() const
{
    return ConferenceText::InvitationQuestion(m_data.m_strInviterNickname,
                                              m_data.m_strInviterEmail, m_data.m_strDescription);
}

void CConferenceInvitation::Accept(bool bAlwaysAccept)
{
    if (m_bAnswered)
        return;
    m_bAnswered = true;
    // Answered, it is no longer the controller's to keep.
    if (IInvitationHost* host = std::exchange(m_pHost, nullptr))
        host->AcceptInvitation(*this, bAlwaysAccept);
}

void CConferenceInvitation::Decline()
{
    if (m_bAnswered)
        return;
    m_bAnswered = true;
    // The pointer is cleared before the call, so destroying this object during it cannot trigger
    // InvitationGone.
    if (IInvitationHost* host = std::exchange(m_pHost, nullptr))
        host->DeclineInvitation(*this);
}
