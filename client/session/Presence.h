#pragma once

// Presence: contacts signing on and off, going away and coming back, the user's own texts
// (nickname, away and personal message) and own away / hidden state with the status box, the
// Away button and the automatic away when idle; and the last INFO about another user.

#include "core/SettingsKeys.h"
#include "session/SessionUi.h"
#include "session/UserProfile.h"

#include <QPoint>
#include <QString>

class CContactList;
class CPreferenceSync;
class CSessionContext;
class Packet;

class CPresence
{
public:
    static constexpr int kPointerSlackPixels = 5; // pointer moves up to this are not activity

    CPresence(CSessionContext& context, const CPreferenceSync& prefs);

    void SetOwnAway(bool on);
    void SetOwnHidden(bool on);
    // A choice in the status box. Offline only comes back first: signing off is the session's.
    void ChooseStatus(StatusEntry entry);
    void OnAwayButton();
    void OnIdleSampleTimer();
    // The idle time counts from now (the server has just accepted the user).
    void NoteActivity();
    // The user's own profile from USERINFO, with the texts it carries.
    void TakeOwnProfile(const CUserProfile& profile);

    bool IsAway() const { return m_bAwayState; }
    bool IsHidden() const { return m_bHiddenState; }
    bool IsManualAway() const { return m_bManualAway; }
    QString OwnNickname() const { return m_strOwnNickname; }
    QString OwnAwayMessage() const { return m_strOwnAwayMessage; }
    QString OwnPersonalMessage() const { return m_strOwnPersonalMessage; }
    const CUserProfile& OwnProfile() const { return m_ownProfile; }
    const CUserProfile& LastInfo() const { return m_lastInfo; }

    void OnLogin(const Packet& p);
    void OnLogoff(const Packet& p);
    void OnAway(const Packet& p);
    void OnBack(const Packet& p);
    void OnBlockList(const Packet& p);
    void OnNickname(const Packet& p);
    void OnAwayMessage(const Packet& p);
    void OnPersonalMessage(const Packet& p);
    void OnInfo(const Packet& p);

private:
    void PlaySound(const IntSetting& switchKey, const TextSetting& soundKey);

    CSessionContext& m_context;
    const CPreferenceSync& m_prefs;
    ISessionUi& m_ui;
    CContactList& m_contacts;

    QString m_strOwnNickname;
    QString m_strOwnAwayMessage;
    QString m_strOwnPersonalMessage;
    CUserProfile m_ownProfile;
    CUserProfile m_lastInfo;

    bool m_bAwayState = false;
    bool m_bHiddenState = false;
    bool m_bManualAway = false;
    QPoint m_ptLastPointer;
    qint64 m_timeLastActivity = 0;
};
