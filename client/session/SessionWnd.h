#pragma once

// The session: everything that belongs to the signed-on user. It owns the socket thread and the
// notification mailbox through which that thread reports, runs the sign-on and its request
// chain, dispatches every incoming command, holds the server-stored preferences and the user's
// own presence, keeps the connection alive and restores it when the server drops it. Every
// other part of the client sends through PostPacket, PostCommand or PostBatch.
//
// Core only: the screen, sounds, the secret store, the idle sampler and the clock are reached
// through the interfaces given at construction. Everything runs on the user-interface thread.

#include "net/MailboxItem.h"
#include "session/CommandTable.h"
#include "session/ConnectionSupervisor.h"
#include "session/PreferenceSync.h"
#include "session/Presence.h"
#include "session/SessionContext.h"
#include "session/SessionLink.h"
#include "session/SignOnFlow.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <array>
#include <memory>
#include <vector>

class CSocketThread;
class Packet;

// The session's one face to the rest of the client. Behind it each concern is a part of its own:
// CSignOnFlow (sign-on, rejections, registration, signing off), CConnectionSupervisor (keep-alive
// and reconnection), CPreferenceSync (server-stored preferences and paced batches) and CPresence
// (contacts' and the user's own presence). They share one CSessionContext, which holds the one
// SessionState. The facade owns the machinery (socket thread, mailbox, dispatch) and hands each
// notification and command word to the part it belongs to.
class CSessionWnd : public QObject, public ISessionLink
{
    Q_OBJECT
public:
    using Timings = SessionTimings;
    static constexpr int kTimerIdleSample = 1029;
    static constexpr int kTimerReconnect = 1047;
    static constexpr int kTimerKeepAlive = 1048;
    static constexpr int kTimerMailboxPoll = 1089;
    static constexpr int kMaxReconnectAttempts = CConnectionSupervisor::kMaxAttempts;
    // A drain of the notification mailbox hands over items for at most this long.
    static constexpr int kDrainSliceMs = 8;
    static constexpr int kPointerSlackPixels = CPresence::kPointerSlackPixels;
    static constexpr qint32 NTF_REGISTER_CONNECTED = CSignOnFlow::NTF_REGISTER_CONNECTED;

    explicit CSessionWnd(const SessionServices& services, QObject* parent = nullptr);
    CSessionWnd(const SessionServices& services, const Timings& timings, QObject* parent = nullptr);
    ~CSessionWnd() override;

    // --- Sending -------------------------------------------------------------------------
    // Posts a copy of packet with the given queue status (1: may wait in the send queue;
    // 0: now or never). The caller keeps its packet.
    void PostPacket(const Packet& packet, int queueStatus = 1) override
    {
        m_context.PostPacket(packet, queueStatus);
    }
    void PostCommand(const QString& to, const QString& command,
                     const QStringList& texts = {}) override
    {
        m_context.PostCommand(to, command, texts);
    }
    // Sends the packets one per NEXTPREF behind the wait dialog and ends with REQUESTLOGGEDON.
    // Returns when the wait dialog closes: true when the batch completed, false on Cancel (the
    // batch then goes on without the dialog).
    bool PostBatch(std::vector<std::unique_ptr<Packet>> packets) override
    {
        return m_prefs.PostBatch(std::move(packets));
    }
    // NEWLONGPREFS / NEWSTRINGPREFS with a single pair, for callers that send or batch them.
    static std::unique_ptr<Packet> MakePrefPacket(LongPref pref, qint32 value)
    {
        return CPreferenceSync::MakePrefPacket(pref, value);
    }
    static std::unique_ptr<Packet> MakePrefPacket(StringPref pref, const QString& value)
    {
        return CPreferenceSync::MakePrefPacket(pref, value);
    }

    // --- Sign-on ---------------------------------------------------------------------------
    // mode 0 asks with the login dialog (showing email when not empty); mode 1 is the automatic
    // sign-on of start-up. True when a connection attempt was started.
    bool SignOn(int mode, const QString& email) { return m_signOn.SignOn(mode, email); }
    void LogOff() { m_signOn.LogOff(); }
    void SignOffCleanup() { m_signOn.SignOffCleanup(); }
    // Registration of a new user (the new-user dialog, after its own discovery): connects to
    // the first of servers that answers, announcing no one, and sends registerPacket as soon as
    // the connection stands. The answer arrives as REGISTERRESPONSE (RegisterResult,
    // RegisterText, and the wait dialog closes); a connection that fails is reported as at
    // sign-on.
    void PostRegistration(const ServerList& servers, const Packet& registerPacket)
    {
        m_signOn.PostRegistration(servers, registerPacket);
    }
    // The password of the current sign-on (what RECONNECT sends), and the change-password
    // step: NEWPASSWORD with the old and the new one, the new one kept for this session and
    // remembered when "SavePassword" is set.
    QString Password() const { return m_context.Password(); }
    void ChangePassword(const QString& newPassword) { m_signOn.ChangePassword(newPassword); }
    // "UsePublic", "DefaultServer", ... as discovery and connecting read them now.
    ConnectionSettings ReadConnectionSettings() const { return m_context.ReadConnectionSettings(); }
    // A server for this run only (the command line's --server): sign-on, registration and
    // reconnection use it and nothing else, with no discovery. An invalid address clears it.
    void SetFixedServer(const ServerAddress& server) { m_context.SetFixedServer(server); }
    const ServerAddress& FixedServer() const override { return m_context.FixedServer(); }

    // --- Own presence ----------------------------------------------------------------------
    void SetOwnAway(bool on) { m_presence.SetOwnAway(on); }
    void SetOwnHidden(bool on) { m_presence.SetOwnHidden(on); }
    void OnStatusEntryChosen(StatusEntry entry);
    void OnAwayButton() { m_presence.OnAwayButton(); }

    // --- Preferences -----------------------------------------------------------------------
    qint32 GetPref(LongPref pref) const override { return m_prefs.Get(pref); }
    QString GetPref(StringPref pref) const override { return m_prefs.Get(pref); }
    // Stores the value and acts on it; the values that travel alone ("Popup Messages",
    // "Always Accept Chat", "Ask To Save Conf", "Ask Before Exit", "Show In Who Online",
    // "Show IP") are sent at once while signed on.
    void SetPref(LongPref pref, qint32 value) override { m_prefs.Set(pref, value); }
    void SetPref(StringPref pref, const QString& value) override { m_prefs.Set(pref, value); }

    // --- Incoming commands -----------------------------------------------------------------
    // Replaces the handler of one command word; later subsystems install theirs here.
    void SetCommandHandler(Command command, CommandHandler handler) override;
    // Upper-cases the command word in the packet, runs its handler, frees the packet.
    void Dispatch(std::unique_ptr<Packet> packet);
    // Whether a notification (an incoming packet, a connect result) is being handled now. A
    // drain asked for meanwhile waits for it, so items are handled one at a time in order.
    bool IsHandlingNotification() const { return m_bHandlingNotification; }

    // --- State for the windows ---------------------------------------------------------------
    SessionState State() const { return m_context.State(); }
    // From the announce on (NETANNOUNCE or RECONNECT sent) until the connection drops or the
    // user signs off.
    bool IsSignedOn() const override { return m_context.IsSignedOn(); }
    bool IsConnected() const override { return m_context.IsConnected(); }
    bool IsReconnecting() const override { return m_context.IsReconnecting(); }
    int ReconnectAttempts() const { return m_supervisor.Attempts(); }
    bool IsAway() const { return m_presence.IsAway(); }
    bool IsHidden() const { return m_presence.IsHidden(); }
    bool IsManualAway() const { return m_presence.IsManualAway(); }
    QString UserEmail() const override { return m_context.UserEmail(); }
    QString OwnNickname() const override { return m_presence.OwnNickname(); }
    QString OwnAwayMessage() const override { return m_presence.OwnAwayMessage(); }
    QString OwnPersonalMessage() const override { return m_presence.OwnPersonalMessage(); }
    const CUserProfile& OwnProfile() const override { return m_presence.OwnProfile(); }
    void SetOwnProfile(const CUserProfile& profile) override { m_presence.TakeOwnProfile(profile); }
    const CUserProfile& LastInfo() const override { return m_presence.LastInfo(); }
    QString RegisterResult() const { return m_signOn.RegisterResult(); }
    QString RegisterText() const { return m_signOn.RegisterText(); }
    QStringList RecentUsers() const { return m_signOn.RecentUsers(); }
    const ServerList& Servers() const { return m_context.Servers(); }
    bool IsBatchActive() const { return m_prefs.IsBatchActive(); }
    CSocketThread& SocketThread() { return *m_pSocketThread; }

    // The session's screen, for the areas.
    bool RunWaitDialog() override { return m_context.Ui().RunWaitDialog(); }
    void CloseWaitDialog() override { m_context.Ui().CloseWaitDialog(); }
    void AskSignOn() override { m_signOn.AskSignOn(); }
    void RestartKeepAlive() override { m_context.RestartKeepAlive(); }
    CSessionEvents& Events() override { return m_context.Events(); }

    // The timers, for the windows and the tests to look at.
    const QTimer& IdleSampleTimer() const { return m_context.IdleSampleTimer(); }
    const QTimer& ReconnectTimer() const { return m_context.ReconnectTimer(); }
    // The keep-alive period the socket thread runs; 0 while it is off.
    int KeepAliveIntervalMs() const { return m_context.KeepAliveIntervalMs(); }
    const QTimer& MailboxPollTimer() const { return m_context.MailboxPollTimer(); }

public Q_SLOTS:
    void DrainNotifications();
    void OnIdleSampleTimer() { m_presence.OnIdleSampleTimer(); } // timer 1029
    void OnReconnectTimer();                                     // timer 1047

protected:
    bool event(QEvent* e) override;

private:
    void InstallHandlers();
    void HandleNotification(MailboxItem& item);
    void OnDiscoveryFinished(const ServerList& list);

    // Owned machinery; the thread ends before the mailbox it reports to.
    Mailbox m_mailbox; // m_csMailbox + m_listNotifications
    std::unique_ptr<CSocketThread> m_pSocketThread;

    // The parts, each after what it uses.
    CSessionContext m_context;
    CPreferenceSync m_prefs;
    CPresence m_presence;
    CConnectionSupervisor m_supervisor;
    CSignOnFlow m_signOn;

    std::array<CommandHandler, kCommandCount> m_handlers;
    bool m_bHandlingNotification = false;
};
