#pragma once

// The session: everything that belongs to the signed-on user. It owns the socket thread and the
// notification mailbox through which that thread reports, runs the sign-on and its request
// chain, dispatches every incoming command, holds the server-stored preferences and the user's
// own presence, keeps the connection alive and restores it when the server drops it. Every
// other part of the client sends through PostPacket, PostCommand or PostBatch.
//
// Core only: the screen, sounds, the secret store, the idle sampler and the clock are reached
// through the interfaces given at construction. Everything runs on the user-interface thread.

#include "net/ConnectionSettings.h"
#include "net/MailboxItem.h"
#include "net/ServerAddress.h"
#include "session/CommandTable.h"
#include "session/EditAcks.h"
#include "session/SessionLink.h"
#include "session/SessionPrefs.h"
#include "session/SessionUi.h"
#include "session/UserProfile.h"
#include "core/SettingsKeys.h"

#include <QLoggingCategory>
#include <QObject>
#include <QPoint>
#include <QStringList>
#include <QTimer>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcSession)

class CContactList;
class CServerDiscovery;
class CRememberedPassword;
class CSettingsStore;
class ISoundPlayer;
class CSocketThread;
class IIdleSampler;
class ISessionClock;
class Packet;

// What the session works with; none of it is owned, all of it outlives the session.
struct SessionServices
{
    ISessionUi& ui;
    CContactList& contacts;
    CSettingsStore& settings;
    CRememberedPassword& password; // "AutoPassword" in the secret store
    ISoundPlayer& sounds;
    IIdleSampler& idleSampler;
    ISessionClock& clock;
};

// Where the session stands; one value, so that no two flags can disagree.
enum class SessionState
{
    SignedOff,
    FindingServer, // discovery for a sign-on
    Connecting,    // REQ_CONNECT posted for a sign-on
    Verifying,     // NETANNOUNCE sent
    SignedOn,      // ACCEPT received, or RECONNECT sent on a restored connection
    Reconnecting,  // the connection dropped; the reconnection cycle runs
    Registering,   // connected or connecting for REGISTER only
};

class CSessionWnd : public QObject, public ISessionLink
{
    Q_OBJECT
public:
    // Periods of the session's timers. The defaults are the product's; tests shorten them.
    struct Timings
    {
        int idleSampleMs = 250;      // timer 1029
        int reconnectDelayMs = 5000; // timer 1047
        int keepAliveUnitMs = 1000;  // timer 1048 runs "ProxyTimeout" units
        int mailboxPollMs = 1000;    // timer 1089
    };
    static constexpr int kTimerIdleSample = 1029;
    static constexpr int kTimerReconnect = 1047;
    static constexpr int kTimerKeepAlive = 1048;
    static constexpr int kTimerMailboxPoll = 1089;
    static constexpr int kMaxReconnectAttempts = 50;
    static constexpr int kPointerSlackPixels = 5; // pointer moves up to this are not activity
    // Success code of the registration's connect request: nothing follows it.
    static constexpr qint32 NTF_REGISTER_CONNECTED = 1108;

    explicit CSessionWnd(const SessionServices& services, QObject* parent = nullptr);
    CSessionWnd(const SessionServices& services, const Timings& timings, QObject* parent = nullptr);
    ~CSessionWnd() override;

    // --- Sending -------------------------------------------------------------------------
    // Posts a copy of packet with the given queue status (1: may wait in the send queue;
    // 0: now or never). The caller keeps its packet.
    void PostPacket(const Packet& packet, int queueStatus = 1) override;
    void PostCommand(const QString& to, const QString& command,
                     const QStringList& texts = {}) override;
    // Sends the packets one per NEXTPREF behind the wait dialog and ends with REQUESTLOGGEDON.
    // Returns when the wait dialog closes: true when the batch completed, false on Cancel (the
    // batch then goes on without the dialog).
    bool PostBatch(std::vector<std::unique_ptr<Packet>> packets) override;
    // NEWLONGPREFS / NEWSTRINGPREFS with a single pair, for callers that send or batch them.
    static std::unique_ptr<Packet> MakePrefPacket(LongPref pref, qint32 value);
    static std::unique_ptr<Packet> MakePrefPacket(StringPref pref, const QString& value);

    // --- Sign-on ---------------------------------------------------------------------------
    // mode 0 asks with the login dialog (showing email when not empty); mode 1 is the automatic
    // sign-on of start-up. True when a connection attempt was started.
    bool SignOn(int mode, const QString& email);
    void LogOff();
    void SignOffCleanup();
    // Registration of a new user (the new-user dialog, after its own discovery): connects to
    // the first of servers that answers, announcing no one, and sends registerPacket as soon as
    // the connection stands. The answer arrives as REGISTERRESPONSE (RegisterResult,
    // RegisterText, and the wait dialog closes); a connection that fails is reported as at
    // sign-on.
    void PostRegistration(const ServerList& servers, const Packet& registerPacket);
    // The password of the current sign-on (what RECONNECT sends), and the change-password
    // step: NEWPASSWORD with the old and the new one, the new one kept for this session and
    // remembered when "SavePassword" is set.
    QString Password() const { return m_strPassword; }
    void ChangePassword(const QString& newPassword);
    // "UsePublic", "DefaultServer", ... as discovery and connecting read them now.
    ConnectionSettings ReadConnectionSettings() const;
    // A server for this run only (the command line's --server): sign-on, registration and
    // reconnection use it and nothing else, with no discovery. An invalid address clears it.
    void SetFixedServer(const ServerAddress& server) { m_fixedServer = server; }
    const ServerAddress& FixedServer() const override { return m_fixedServer; }

    // --- Own presence ----------------------------------------------------------------------
    void SetOwnAway(bool on);
    void SetOwnHidden(bool on);
    void OnStatusEntryChosen(StatusEntry entry);
    void OnAwayButton();

    // --- Preferences -----------------------------------------------------------------------
    qint32 GetPref(LongPref pref) const override { return m_prefs.Get(pref); }
    QString GetPref(StringPref pref) const override { return m_prefs.Get(pref); }
    // Stores the value and acts on it; the values that travel alone ("Popup Messages",
    // "Always Accept Chat", "Ask To Save Conf", "Ask Before Exit", "Show In Who Online",
    // "Show IP") are sent at once while signed on.
    void SetPref(LongPref pref, qint32 value) override;
    void SetPref(StringPref pref, const QString& value) override;

    // --- Incoming commands -----------------------------------------------------------------
    // Replaces the handler of one command word; later subsystems install theirs here.
    void SetCommandHandler(Command command, CommandHandler handler) override;
    // Upper-cases the command word in the packet, runs its handler, frees the packet.
    void Dispatch(std::unique_ptr<Packet> packet);
    // Whether a notification (an incoming packet, a connect result) is being handled now. A
    // drain asked for meanwhile waits for it, so items are handled one at a time in order.
    bool IsHandlingNotification() const { return m_bHandlingNotification; }

    // --- State for the windows ---------------------------------------------------------------
    SessionState State() const { return m_state; }
    // From the announce on (NETANNOUNCE or RECONNECT sent) until the connection drops or the
    // user signs off.
    bool IsSignedOn() const override
    {
        return m_state == SessionState::Verifying || m_state == SessionState::SignedOn;
    }
    bool IsConnected() const override { return m_state == SessionState::SignedOn; }
    bool IsReconnecting() const override { return m_state == SessionState::Reconnecting; }
    int ReconnectAttempts() const { return m_nReconnectAttempts; }
    bool IsAway() const { return m_bAwayState; }
    bool IsHidden() const { return m_bHiddenState; }
    bool IsManualAway() const { return m_bManualAway; }
    QString UserEmail() const override { return m_strUserEmail; }
    QString OwnNickname() const override { return m_strOwnNickname; }
    QString OwnAwayMessage() const override { return m_strOwnAwayMessage; }
    QString OwnPersonalMessage() const override { return m_strOwnPersonalMessage; }
    const CUserProfile& OwnProfile() const override { return m_ownProfile; }
    void SetOwnProfile(const CUserProfile& profile) override;
    const CUserProfile& LastInfo() const override { return m_lastInfo; }
    QString RegisterResult() const { return m_strRegisterResult; }
    QString RegisterText() const { return m_strRegisterText; }
    QStringList RecentUsers() const { return m_listRecentUsers; }
    const ServerList& Servers() const { return m_listServers; }
    bool IsBatchActive() const { return m_bBatchActive; }
    CSocketThread& SocketThread() { return *m_pSocketThread; }

    // The session's screen, for the areas.
    bool RunWaitDialog() override { return m_ui.RunWaitDialog(); }
    void CloseWaitDialog() override { m_ui.CloseWaitDialog(); }
    void AskSignOn() override;
    void RestartKeepAlive() override;
    CSessionEvents& Events() override { return m_events; }

    // The timers, for the windows and the tests to look at.
    const QTimer& IdleSampleTimer() const { return m_timerIdleSample; }
    const QTimer& ReconnectTimer() const { return m_timerReconnect; }
    const QTimer& KeepAliveTimer() const { return m_timerKeepAlive; }
    const QTimer& MailboxPollTimer() const { return m_timerMailboxPoll; }

public Q_SLOTS:
    void DrainNotifications();
    void OnIdleSampleTimer(); // timer 1029
    void OnReconnectTimer();  // timer 1047
    void OnKeepAliveTimer();  // timer 1048

protected:
    bool event(QEvent* e) override;

private:
    enum class DiscoveryPurpose
    {
        None,
        SignOn,
        Reconnect
    };

    struct PendingGroupFlag
    {
        QString name;
        bool expanded = true;
    };

    std::unique_ptr<Packet> WireCopy(const Packet& packet, int queueStatus) const;
    void PostBatchPacket(const Packet& packet);
    bool ContinueSignOn(int mode, const QString& email, const QString& remembered);
    void PlaySound(const IntSetting& switchKey, const TextSetting& soundKey);
    void InstallHandlers();
    void HandleNotification(MailboxItem& item);
    // Runs step after the notification being handled and outside the drain, from the event
    // loop: for what opens a modal box or dialog, which must neither hold back the packets
    // behind it nor handle them inside the handler. Steps run one at a time, in order.
    void AfterNotification(std::function<void()> step);
    void RunAfterNotificationSteps();
    void StartDiscovery(DiscoveryPurpose purpose);
    void OnDiscoveryFinished(const ServerList& list);
    void OnSignOnConnected();
    void OnSignOnConnectFailed();
    void OnConnectionLost();
    void OnReconnected();
    void OnBacklogDiscarded(const std::vector<std::unique_ptr<Packet>>& packets);
    void StartSignedOnTimers();
    int KeepAliveIntervalMs() const;
    void StopAllTimers();
    void RememberRecentUser();
    void SendRequestLoggedOn();
    QStringList UniqueContactEmails() const;
    void ApplyPref(LongPref pref, qint32 value);
    void ApplyPref(StringPref pref, const QString& value);
    void SetPopupMessages(qint32 value);
    void ShowTrayIcon(TrayIcon icon);
    void RejectSignOn(const Packet& packet, const QString& statusText, bool clearAutoEmail);

    // Handlers of the incoming commands that belong to the session.
    void OnError(const Packet& p);
    void OnAccept(const Packet& p);
    void OnWrongPassword(const Packet& p);
    void OnNotInDb(const Packet& p);
    void OnNotRegistered(const Packet& p);
    void OnGroupNames(const Packet& p);
    void OnGroup(const Packet& p);
    void OnLoggedOn(const Packet& p);
    void OnKill(const Packet& p);
    void OnRegisterResponse(const Packet& p);
    void OnLogin(const Packet& p);
    void OnLogoff(const Packet& p);
    void OnAway(const Packet& p);
    void OnBack(const Packet& p);
    void OnBlockList(const Packet& p);
    void OnNickname(const Packet& p);
    void OnAwayMessage(const Packet& p);
    void OnPersonalMessage(const Packet& p);
    void OnNextPref(const Packet& p);
    void OnLongPrefs(const Packet& p);
    void OnStringPrefs(const Packet& p);
    void OnUserInfo(const Packet& p);
    void OnInfo(const Packet& p);

    // Links, not owned.
    ISessionUi& m_ui;
    CContactList& m_contacts;
    CSettingsStore& m_settings;
    CRememberedPassword& m_rememberedPassword;
    ISoundPlayer& m_sounds;
    IIdleSampler& m_idleSampler;
    ISessionClock& m_clock;
    const Timings m_timings;
    CSessionEvents m_events;

    // Owned machinery.
    Mailbox m_mailbox; // m_csMailbox + m_listNotifications
    std::unique_ptr<CSocketThread> m_pSocketThread;
    std::unique_ptr<CServerDiscovery> m_pDiscovery;
    DiscoveryPurpose m_discoveryPurpose = DiscoveryPurpose::None;
    ServerList m_listServers;
    ServerAddress m_fixedServer;
    QStringList m_listRecentUsers;
    QStringList m_listPendingGroupNames;
    QList<PendingGroupFlag> m_listPendingGroupFlags;
    std::array<CommandHandler, kCommandCount> m_handlers;
    bool m_bHandlingNotification = false;
    std::deque<std::function<void()>> m_listAfterNotification;
    bool m_bRunningAfterNotification = false;

    SessionState m_state = SessionState::SignedOff;
    int m_nReconnectAttempts = 0;
    bool m_bAnnouncePending = false; // NETANNOUNCE or RECONNECT sent, no verdict yet
    quint64 m_nSignOnTicket = 0;     // a sign-on waiting for the secret store, if it matches

    // Identity and own texts.
    QString m_strUserEmail;
    QString m_strPassword;
    QString m_strOwnNickname;
    QString m_strOwnAwayMessage;
    QString m_strOwnPersonalMessage;
    CUserProfile m_ownProfile;
    CUserProfile m_lastInfo;
    QString m_strRegisterResult;
    QString m_strRegisterText;

    // Own state and idle tracking.
    bool m_bAwayState = false;
    bool m_bHiddenState = false;
    bool m_bManualAway = false;
    QPoint m_ptLastPointer;
    qint64 m_timeLastActivity = 0;

    CSessionPrefs m_prefs;
    std::deque<std::unique_ptr<Packet>> m_listBatch;
    bool m_bBatchActive = false;
    CEditAcks m_editAcks; // which NEXTPREF answers a batch message

    QTimer m_timerIdleSample;  // 1029: idle sampling
    QTimer m_timerReconnect;   // 1047: next reconnection attempt, one shot
    QTimer m_timerKeepAlive;   // 1048: PING
    QTimer m_timerMailboxPoll; // 1089: drain the notification mailbox
};
