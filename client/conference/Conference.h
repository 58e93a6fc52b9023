#pragma once

// One open conference: its identity, its people, the administrator, the typing-notice state,
// the window's five preference copies and the dead state. Every rule of the conference
// window lives here; the window (CConferenceDlg) draws through IConferenceView and forwards
// the user's actions. The window owns its conference; destroying it leaves the conference on
// the server.

#include "conference/ChatMarkup.h"
#include "conference/ConferencePeople.h"
#include "session/SessionPrefs.h"

#include <QList>
#include <QString>
#include <QTime>

#include <array>

class CConference;
class CSettingsStore;
class Packet;

struct ConferenceIdentity
{
    QString m_strName;        // the server's key
    QString m_strDescription; // the caption; never sent in CHATSUBSCRIBE
    QString m_strPassword;
    bool m_bPublic = false;
};

// Someone to invite: address and nickname.
struct ConferencePerson
{
    QString m_strEmail;
    QString m_strNickname;
    bool operator==(const ConferencePerson&) const = default;
};
using ConferencePersons = QList<ConferencePerson>;

// The toggles of the window's Preferences menu; the first five are server-stored.
enum class ConferenceToggle
{
    OnTop,
    Flash,
    Foreground,
    CtrlEnter,
    Timestamp,
    PlaySound,
};
inline constexpr std::size_t kConferenceToggleCount = 6;
LongPref PrefOf(ConferenceToggle toggle); // not for PlaySound

// What a conference reaches outside itself (the conference controller).
class IConferenceHost
{
public:
    virtual ~IConferenceHost() = default;
    virtual void PostPacket(const Packet& packet) = 0; // queue status 1
    virtual QString OwnEmail() const = 0;
    virtual QString OwnNickname() const = 0;
    virtual qint32 GetPref(LongPref pref) const = 0;
    // The session's copy takes the value, so windows opened later start with it, and the
    // server hears it (NEWLONGPREFS).
    virtual void StorePref(LongPref pref, qint32 value) = 0;
    virtual const CSettingsStore& Settings() const = 0;
    virtual QTime Now() const = 0;
    virtual void PlayMessageSound() = 0;
    virtual void ConferenceEnded(CConference& conference) = 0;     // leaves the registry
    virtual void ConferenceDestroyed(CConference& conference) = 0; // and unsubscribes
    virtual void StartPrivateConference(const ConferencePersons& invitees) = 0;
    virtual void OpenCenter() = 0;
};

// What the window shows for its conference.
class IConferenceView
{
public:
    virtual ~IConferenceView() = default;
    virtual void ShowMessageLine(const QString& nickname, const QTime& arrival, ChatColour colour,
                                 const QString& markup) = 0;
    virtual void ShowSystemLine(const QString& text, ChatColour colour) = 0;
    // The toggle's check mark and its effect (topmost, the input's Ctrl-Enter flag, the
    // transcript's timestamp switch); flash and foreground are the conference's to use.
    virtual void ApplyToggle(ConferenceToggle toggle, bool bOn) = 0;
    // Flashes the caption every second until the window is activated, unless it is active.
    virtual void FlashUnlessActive() = 0;
    virtual void BringToForeground() = 0;
    // The conference ended: input and people list disabled, menus greyed.
    virtual void EndConference() = 0;
};

class CConference
{
public:
    CConference(IConferenceHost& host, ConferenceIdentity identity);
    ~CConference();
    CConference(const CConference&) = delete;
    CConference& operator=(const CConference&) = delete;

    const QString& Name() const { return m_identity.m_strName; }
    const QString& Description() const { return m_identity.m_strDescription; }
    const QString& Password() const { return m_identity.m_strPassword; }
    bool IsPublic() const { return m_identity.m_bPublic; }
    const QString& Admin() const { return m_strAdmin; }
    bool IsDead() const { return m_bDead; }
    bool IsIdle() const { return m_bIdle; }
    bool Toggle(ConferenceToggle toggle) const { return m_toggles[std::size_t(toggle)]; }
    CConferencePeople& People() { return m_people; }
    const CConferencePeople& People() const { return m_people; }

    // The window that draws this conference; none draws nothing.
    void SetView(IConferenceView* view);
    // The host went away (the program ends): nothing more is sent or asked.
    void Detach() { m_pHost = nullptr; }

    // The window has initialised: the five preferences are applied as the session holds
    // them, CHATSUBSCRIBE goes out, and "Play Sound" takes "MakeConfMsgSound".
    void Open();

    // --- Commands of the conference (the registry found this window) -------------------------
    void OnMessage(const QString& from, const QString& text);
    void OnTyping(const QString& from, bool bTyping);
    void OnJoined(const QString& email, const QString& nickname);
    void OnExit(const QString& from);
    void OnError(const QString& text);
    void OnAdmin(const QString& email);
    void OnInvited(const QString& email, const QString& nickname);
    void OnInviteCancelled(const QString& email, const QString& nickname);
    void OnInviteDenied(const QString& email, const QString& text);
    void OnAwayChanged(const QString& email, bool bAway);
    void OnConnectionLost();

    // --- The user's actions -----------------------------------------------------------------
    // Every change of the input box: the typing notices.
    void InputChanged(const QString& text);
    // Sends the input as a line; false when it held nothing but white space.
    bool Send(const ChatRuns& input);
    void Flip(ConferenceToggle toggle);
    // "Punt" and "Ban" are offered only to the administrator.
    bool IsAdministrator() const;
    void Punt(const QString& email);
    void Ban(const QString& email);
    void CancelInvite(const QString& email, const QString& nickname);
    // Invites someone not yet listed (a dropped contact, "&Invite..."); false when skipped.
    bool Invite(const QString& email, const QString& nickname);
    // CHATWAITFOR, then CHATINVITE with or without the password.
    void SendInvitation(const QString& email, const QString& nickname, bool bWithPassword);
    // "Private Conference" on a person of the list.
    void PrivateConferenceWith(const QString& email, const QString& nickname);
    void OpenCenter();
    // Whether closing asks "Would you like to save this session?".
    bool AskToSave() const;
    bool IsOwnAddress(const QString& email) const;

private:
    void Post(const Packet& packet);
    void ShowLine(const QString& text, ChatColour colour);
    void End(const QString& text);
    MemberIcon RestingIcon(const QString& email) const;

    IConferenceHost* m_pHost;
    IConferenceView* m_pView = nullptr;
    ConferenceIdentity m_identity;
    CConferencePeople m_people;
    QString m_strAdmin;
    bool m_bDead = false;
    bool m_bIdle = true;
    std::array<bool, kConferenceToggleCount> m_toggles{};
};
