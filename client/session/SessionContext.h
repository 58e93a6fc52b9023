#pragma once

// What the parts of the session (sign-on flow, connection supervisor, preferences, presence)
// share: the services the session was given, the one SessionState, who the user is, the
// socket thread and the ways to send through it, the server discovery, the session's timers,
// and the steps that wait until the notification being handled is done. The session owns one;
// every part holds it, and none of the parts owns another.

#include "core/SettingsKeys.h"
#include "net/ConnectionSettings.h"
#include "net/ServerAddress.h"
#include "session/EditAcks.h"
#include "session/SessionLink.h"
#include "session/SessionUi.h"

#include <QLoggingCategory>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcSession)

class CContactList;
class CRememberedPassword;
class CServerDiscovery;
class CSettingsStore;
class CSocketThread;
class IIdleSampler;
class ISessionClock;
class ISoundPlayer;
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

// Periods of the session's timers. The defaults are the product's; tests shorten them.
struct SessionTimings
{
    int idleSampleMs = 250;      // timer 1029
    int reconnectDelayMs = 5000; // timer 1047
    int keepAliveUnitMs = 1000;  // timer 1048 runs "ProxyTimeout" units
    int mailboxPollMs = 1000;    // timer 1089
};

class CSessionContext
{
public:
    enum class DiscoveryPurpose
    {
        None,
        SignOn,
        Reconnect
    };

    // owner: the session object; queued steps run on it and are dropped when it goes.
    CSessionContext(const SessionServices& services, const SessionTimings& timings,
                    CSocketThread& thread, QObject& owner);
    ~CSessionContext();
    CSessionContext(const CSessionContext&) = delete;
    CSessionContext& operator=(const CSessionContext&) = delete;

    // --- Services ----------------------------------------------------------------------------
    ISessionUi& Ui() const { return m_ui; }
    CContactList& Contacts() const { return m_contacts; }
    CSettingsStore& Settings() const { return m_settings; }
    CRememberedPassword& RememberedPassword() const { return m_rememberedPassword; }
    ISoundPlayer& Sounds() const { return m_sounds; }
    IIdleSampler& IdleSampler() const { return m_idleSampler; }
    ISessionClock& Clock() const { return m_clock; }
    const SessionTimings& Timings() const { return m_timings; }
    CSessionEvents& Events() { return m_events; }
    CSocketThread& Thread() const { return m_thread; }
    QObject& Owner() const { return m_owner; }

    // --- The one state -----------------------------------------------------------------------
    SessionState State() const { return m_state; }
    void SetState(SessionState state) { m_state = state; }
    // From the announce on (NETANNOUNCE or RECONNECT sent) until the connection drops or the
    // user signs off.
    bool IsSignedOn() const
    {
        return m_state == SessionState::Verifying || m_state == SessionState::SignedOn;
    }
    bool IsConnected() const { return m_state == SessionState::SignedOn; }
    bool IsReconnecting() const { return m_state == SessionState::Reconnecting; }
    // NETANNOUNCE or RECONNECT sent and no verdict yet: the only time ACCEPT and the
    // rejections count.
    bool IsAnnouncePending() const { return m_bAnnouncePending; }
    void SetAnnouncePending(bool pending) { m_bAnnouncePending = pending; }

    // --- Who the user is ---------------------------------------------------------------------
    QString UserEmail() const { return m_strUserEmail; }
    void SetUserEmail(const QString& email) { m_strUserEmail = email; }
    QString Password() const { return m_strPassword; }
    void SetPassword(const QString& password) { m_strPassword = password; }

    // --- Sending -----------------------------------------------------------------------------
    // The packet as it leaves: header values as the wire form gives them back, the queue
    // status, and this session's user in place of the process-wide default sender.
    std::unique_ptr<Packet> WireCopy(const Packet& packet, int queueStatus) const;
    void PostPacket(const Packet& packet, int queueStatus);
    // A message of the running batch (queue status 1): its NEXTPREF paces the batch.
    void PostBatchPacket(const Packet& packet);
    // Which NEXTPREF answers a batch message and which an edit sent alone.
    CEditAcks& EditAcks() { return m_editAcks; }
    void PostCommand(const QString& to, const QString& command, const QStringList& texts = {});
    // REQUESTLOGGEDON with every contact once.
    void SendRequestLoggedOn();
    QStringList UniqueContactEmails() const;

    // The tray icon, with the user's address in its tooltip while signed on.
    void ShowTrayIcon(TrayIcon icon);

    // --- Servers -----------------------------------------------------------------------------
    ConnectionSettings ReadConnectionSettings() const;
    void SetFixedServer(const ServerAddress& server) { m_fixedServer = server; }
    const ServerAddress& FixedServer() const { return m_fixedServer; }
    const ServerList& Servers() const { return m_listServers; }
    void SetServers(const ServerList& servers) { m_listServers = servers; }
    // Discovery runs asynchronously; its result goes to whoever asked, by the purpose.
    CServerDiscovery& Discovery() const { return *m_pDiscovery; }
    void FindServers(DiscoveryPurpose purpose);
    DiscoveryPurpose TakeDiscoveryPurpose();
    void ForgetDiscovery() { m_discoveryPurpose = DiscoveryPurpose::None; }

    // --- Timers ------------------------------------------------------------------------------
    QTimer& IdleSampleTimer() { return m_timerIdleSample; }   // 1029: idle sampling
    QTimer& ReconnectTimer() { return m_timerReconnect; }     // 1047: next attempt, one shot
    QTimer& MailboxPollTimer() { return m_timerMailboxPoll; } // 1089: drain the mailbox
    const QTimer& IdleSampleTimer() const { return m_timerIdleSample; }
    const QTimer& ReconnectTimer() const { return m_timerReconnect; }
    // The keep-alive period the socket thread runs (timer 1048 there); 0 while it is off.
    int KeepAliveIntervalMs() const { return m_nKeepAliveMs; }
    const QTimer& MailboxPollTimer() const { return m_timerMailboxPoll; }
    // Idle sampling, PING every "ProxyTimeout" seconds and the mailbox poll.
    void StartSignedOnTimers();
    void StopAllTimers();
    // PING every "ProxyTimeout" seconds, sent by the socket thread: a window thread busy with
    // a long text or a modal box must not let the server time the connection out.
    void StartKeepAlive();
    void StopKeepAlive();
    // A running keep-alive starts again with "ProxyTimeout" as the store holds it now.
    void RestartKeepAlive();

    // --- After the notification --------------------------------------------------------------
    // Runs step after the notification being handled and outside the drain, from the event
    // loop: for what opens a modal box or dialog, which must neither hold back the packets
    // behind it nor handle them inside the handler. Steps run one at a time, in order.
    void AfterNotification(std::function<void()> step);

private:
    void RunAfterNotificationSteps();

    ISessionUi& m_ui;
    CContactList& m_contacts;
    CSettingsStore& m_settings;
    CRememberedPassword& m_rememberedPassword;
    ISoundPlayer& m_sounds;
    IIdleSampler& m_idleSampler;
    ISessionClock& m_clock;
    const SessionTimings m_timings;
    CSocketThread& m_thread;
    QObject& m_owner;
    CSessionEvents m_events;

    SessionState m_state = SessionState::SignedOff;
    bool m_bAnnouncePending = false;
    QString m_strUserEmail;
    QString m_strPassword;

    std::unique_ptr<CServerDiscovery> m_pDiscovery;
    DiscoveryPurpose m_discoveryPurpose = DiscoveryPurpose::None;
    ServerList m_listServers;
    ServerAddress m_fixedServer;
    CEditAcks m_editAcks;

    std::deque<std::function<void()>> m_listAfterNotification;
    bool m_bRunningAfterNotification = false;

    QTimer m_timerIdleSample;
    QTimer m_timerReconnect;
    int m_nKeepAliveMs = 0;
    QTimer m_timerMailboxPoll;
};
