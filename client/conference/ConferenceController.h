#pragma once

// The session's side of conferences: the handlers of the CHAT command words, the registry of
// open conference windows, starting and joining conferences, invitations both ways, and the
// conference center's requests. It installs its handlers on the session at construction, hears
// the session's events (connection lost, sign-off, away and back) and reaches the windows
// through IConferenceUi, which the widget layer implements and tests record.

#include "conference/Conference.h"
#include "conference/ConferenceCenter.h"
#include "conference/ConferenceInvitation.h"
#include "conference/OpenConferences.h"
#include "session/SessionLink.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class CSettingsStore;
class ISoundPlayer;

// The conference windows, the invitation dialogs, the center and the main window's notice of
// pending invitations.
class IConferenceUi
{
public:
    virtual ~IConferenceUi() = default;
    // A new window takes the conference over and shows itself; it calls Open() once as it
    // initialises, before it is first shown.
    virtual void OpenConferenceWindow(std::unique_ptr<CConference> conference) = 0;
    // Shown normally and brought to the foreground.
    virtual void RaiseConferenceWindow(CConference& conference) = 0;
    // The window goes (its conference with it).
    virtual void CloseConferenceWindow(CConference& conference) = 0;
    // The invitation dialog takes the invitation over and shows itself without taking the
    // keyboard from the window that has it.
    virtual void ShowInvitation(std::unique_ptr<CConferenceInvitation> invitation) = 0;
    // Withdrawn: the dialog goes without an answer.
    virtual void CloseInvitation(CConferenceInvitation& invitation) = 0;
    // The main window's list of pending invitations, which makes its notice flash.
    virtual void NotePendingInvitation(const QString& name) = 0;
    virtual void ClearPendingInvitation(const QString& name) = 0;
    // The center's window takes the center over, shows itself and calls Refresh() once when
    // first shown.
    virtual void OpenCenterWindow(std::unique_ptr<CConferenceCenter> center) = 0;
    virtual void RaiseCenterWindow(CConferenceCenter& center) = 0;
    virtual void CloseCenterWindow(CConferenceCenter& center) = 0;
};

class CConferenceController : public QObject,
                              private IConferenceHost,
                              private IInvitationHost,
                              private IConferenceCenterHost
{
    Q_OBJECT

public:
    struct Services
    {
        ISessionLink& session;
        IConferenceUi& ui;
        ISoundPlayer& sounds;
        const CSettingsStore& settings;
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    };

    // How much of CHATINVITE a start sends: from a contact, a group or a message window the
    // first three parameters, from a conference window or the online users all four.
Q_SIGNALS:
    // An invitation waits for the user's answer (a desktop notice may tell of it).
    void invitationArrived(const QString& from, const QString& name);
    // No invitation waits any more.
    void invitationsAnswered();

public:
    enum class InviteForm
    {
        WithoutPassword,
        WithPassword,
    };

    // More invitation dialogs than this at once are not shown: further invitations are
    // dropped until the user answers some.
    static constexpr int kMaxPendingInvitations = 20;

    explicit CConferenceController(Services services, QObject* parent = nullptr);
    ~CConferenceController() override;

    // --- The registry -------------------------------------------------------------------------
    void RegisterConference(CConference* conference) { m_conferences.Register(conference); }
    void UnregisterConference(CConference* conference) { m_conferences.Unregister(conference); }
    CConference* FindConference(const QString& name) const { return m_conferences.Find(name); }
    const COpenConferences& Conferences() const { return m_conferences; }

    // --- Opening conferences ------------------------------------------------------------------
    // A new private conference with a fresh name, shown (and so subscribed); then everyone
    // but the user is invited. Gives the conference's name.
    QString StartPrivateConference(const ConferencePersons& invitees, const QString& description,
                                   InviteForm form);
    // CHATWAITFOR to the server, then CHATINVITE to the invitee.
    void InviteToConference(CConference& conference, const QString& email,
                            const QString& nickname, InviteForm form = InviteForm::WithPassword);
    // An open conference of that name is raised; otherwise a new window opens and subscribes.
    void JoinConference(const QString& name, const QString& description, const QString& password,
                        bool bPublic) override;
    // The main window's conference button: the public "Conference Center".
    void OpenLobby();
    // The conference center: the open one is raised, or a new one opens.
    void OpenCenter() override;
    CConferenceCenter* Center() const { return m_pCenter; }

    // --- Invitations and the server's lists -----------------------------------------------------
    const QList<CConferenceInvitation*>& PendingInvitations() const
    {
        return m_pendingInvitations;
    }
    const QStringList& PublicConferenceNames() const { return m_publicConferenceNames; }
    const QStringList& ConferenceUserFields() const { return m_conferenceUserFields; }

    // --- What the session tells (connected at construction) -----------------------------------
    // The connection dropped: every window shows it and ends; the center goes.
    void OnConnectionLost();
    // The user signed off: every open window goes (dead ones stay), so do the center and the
    // invitation dialogs.
    void OnSessionEnded();
    // AWAY and BACK: the windows in which that person is a member say so.
    void OnContactAwayChanged(const QString& email, bool bAway);

private:
    // IConferenceHost
    void PostPacket(const Packet& packet) override;
    QString OwnEmail() const override;
    QString OwnNickname() const override;
    qint32 GetPref(LongPref pref) const override;
    void StorePref(LongPref pref, qint32 value) override;
    const CSettingsStore& Settings() const override { return m_settings; }
    QTime Now() const override;
    void PlayMessageSound() override;
    void ConferenceEnded(CConference& conference) override;
    void ConferenceDestroyed(CConference& conference) override;
    void StartPrivateConference(const ConferencePersons& invitees) override;

    // IInvitationHost
    void AcceptInvitation(CConferenceInvitation& invitation, bool bAlwaysAccept) override;
    void DeclineInvitation(CConferenceInvitation& invitation) override;
    void InvitationGone(CConferenceInvitation& invitation) override;

    // IConferenceCenterHost
    bool RequestPublicConferences(QStringList& names) override;
    bool RequestConferenceUsers(const QString& name, QList<ConferenceUser>& users) override;
    void CenterGone(CConferenceCenter& center) override;

    void InstallHandlers();
    CConference& OpenWindow(ConferenceIdentity identity);
    void CloseCenter();
    // The found window of a command, or none (the command is then dropped).
    CConference* Target(const Packet& packet) const;

    void OnMessage(const Packet& p);
    void OnIncoming(const Packet& p);
    void OnCancelIncoming(const Packet& p);
    void OnAnnounce(const Packet& p);
    void OnExit(const Packet& p);
    void OnError(const Packet& p);
    void OnAdmin(const Packet& p);
    void OnWaitFor(const Packet& p);
    void OnWaitForCancel(const Packet& p);
    void OnDenyInvite(const Packet& p);
    void OnInvite(const Packet& p);
    void OnCancelInvite(const Packet& p);
    void OnPublicChats(const Packet& p);
    void OnChatUsers(const Packet& p);
    void OnNewPublicChat(const Packet& p);
    void OnRemovePublicChat(const Packet& p);

    ISessionLink& m_session;
    IConferenceUi& m_ui;
    ISoundPlayer& m_sounds;
    const CSettingsStore& m_settings;
    std::function<QDateTime()> m_fnNow;

    COpenConferences m_conferences;             // registered: commands reach them
    QList<CConference*> m_listLive;             // every conference not yet destroyed
    QList<CConferenceInvitation*> m_pendingInvitations;
    QStringList m_publicConferenceNames;        // the last PUBLICCHATS
    QStringList m_conferenceUserFields;         // the last CHATUSERS, five per user
    CConferenceCenter* m_pCenter = nullptr;
    // Which wait of the center is showing: a reply closes only its own wait.
    bool m_bWaitingForPublic = false;
    bool m_bWaitingForUsers = false;
};
