// Sign-on, the request chain that follows ACCEPT, the rejections and signing off.

#include "session/SessionWnd.h"

#include "Packet.h"
#include "contacts/ContactList.h"
#include "net/ConnectionSettings.h"
#include "net/ServerDiscovery.h"
#include "net/SocketThread.h"
#include "session/IncomingParams.h"
#include "core/SessionClock.h"
#include "session/SessionTexts.h"
#include "core/RememberedPassword.h"
#include "core/SettingsStore.h"

#include <QPointer>

#include <memory>
#include <optional>

namespace {

const QString kServer = QStringLiteral("SERVER");

} // namespace

bool CSessionWnd::SignOn(int mode, const QString& email)
{
    LogOff();
    SetPopupMessages(1);

    // The secret store may answer later; a sign-off or a newer sign-on meanwhile wins.
    const quint64 ticket = ++m_nSignOnTicket;
    auto started = std::make_shared<std::optional<bool>>();
    QPointer<CSessionWnd> self(this);
    m_rememberedPassword.Read([self, ticket, mode, email, started](const QString& remembered) {
        if (self && self->m_nSignOnTicket == ticket)
            *started = self->ContinueSignOn(mode, email, remembered);
    });
    return started->value_or(true);
}

bool CSessionWnd::ContinueSignOn(int mode, const QString& email, const QString& remembered)
{
    const bool autoLogon = m_settings.Get(SettingKey::AutoLogon) != 0;
    const bool savePassword = m_settings.Get(SettingKey::SavePassword) != 0;
    const QString autoEmail = m_settings.Get(SettingKey::AutoEmail);

    bool ask = true;
    if (mode == 1 && autoLogon) {
        m_strUserEmail = autoEmail;
        m_strPassword = remembered;
        ask = m_strUserEmail.isEmpty() || m_strPassword.isEmpty();
    }
    if (ask) {
        m_ui.ShowMainWindow();
        LoginRequest request;
        request.email = email.isEmpty() ? autoEmail : email;
        request.password = remembered;
        request.autoLogon = autoLogon;
        request.savePassword = savePassword;
        const auto answer = m_ui.AskLogin(request);
        if (!answer) {
            m_ui.SetStatus(SessionTexts::NotConnected(), false, 0);
            m_ui.ShowMainWindow();
            return false;
        }
        m_strUserEmail = answer->email;
        m_strPassword = answer->password;
    }

    m_ui.SetStatus(SessionTexts::FindingServer(), true, 0);
    m_state = SessionState::FindingServer;
    StartDiscovery(DiscoveryPurpose::SignOn);
    return true;
}

void CSessionWnd::StartDiscovery(DiscoveryPurpose purpose)
{
    m_discoveryPurpose = purpose;
    m_pDiscovery->Start(ReadConnectionSettings());
}

void CSessionWnd::OnDiscoveryFinished(const ServerList& list)
{
    const DiscoveryPurpose purpose = m_discoveryPurpose;
    m_discoveryPurpose = DiscoveryPurpose::None;
    m_listServers = list;

    if (purpose == DiscoveryPurpose::SignOn && m_state == SessionState::FindingServer) {
        if (m_listServers.isEmpty()) {
            m_settings.Set(SettingKey::AutoLogon, 0);
            m_ui.ShowMessage(SessionTexts::ErrorFindingServer());
            LogOff();
            return;
        }
        m_ui.SetStatus(SessionTexts::Connecting(), true, 0);
        Packet::SetDefaultUsername(m_strUserEmail);
        m_nReconnectAttempts = 0;
        m_state = SessionState::Connecting;
        m_pSocketThread->PostConnect(m_listServers, CSocketThread::NTF_SIGNON_CONNECTED,
                                     ReadConnectionSettings());
    } else if (purpose == DiscoveryPurpose::Reconnect && IsReconnecting()) {
        if (m_listServers.isEmpty())
            m_settings.Set(SettingKey::AutoLogon, 0);
        // The backlog waits until RECONNECT has gone out on the new connection.
        m_pSocketThread->PostConnect(m_listServers, CSocketThread::NTF_RECONNECTED,
                                     ReadConnectionSettings(), BacklogHold::UntilSendFirst);
    }
}

void CSessionWnd::OnSignOnConnected()
{
    if (m_state != SessionState::Connecting)
        return; // the user signed off while the connect was under way
    PostCommand(kServer, QStringLiteral("NETANNOUNCE"), {m_strPassword});
    m_bAnnouncePending = true;
    m_state = SessionState::Verifying;
    m_ui.SetStatus(SessionTexts::VerifyingIdentity(), true, 0);
    emit m_events.stateChanged();
}

void CSessionWnd::OnSignOnConnectFailed()
{
    if (m_state != SessionState::Connecting && m_state != SessionState::Registering)
        return; // the attempt was abandoned when the user signed off
    m_settings.Set(SettingKey::AutoLogon, 0);
    LogOff();
    AfterNotification([this] { m_ui.ShowMessage(SessionTexts::CouldNotConnect()); });
}

void CSessionWnd::PostRegistration(const ServerList& servers, const Packet& registerPacket)
{
    m_listServers = servers;
    m_state = SessionState::Registering;
    m_pSocketThread->PostConnect(m_listServers, NTF_REGISTER_CONNECTED, ReadConnectionSettings());
    // Sent at once behind the connect, or dropped with a failed one: a registration the user
    // gave up must not go out on a later connection.
    PostPacket(registerPacket, 0);
}

void CSessionWnd::ChangePassword(const QString& newPassword)
{
    PostCommand(kServer, QStringLiteral("NEWPASSWORD"), {m_strPassword, newPassword});
    m_strPassword = newPassword;
    if (m_settings.Get(SettingKey::SavePassword) != 0)
        m_rememberedPassword.Remember(newPassword);
}

int CSessionWnd::KeepAliveIntervalMs() const
{
    int proxyTimeout = m_settings.Get(SettingKey::ProxyTimeout);
    if (proxyTimeout <= 0)
        proxyTimeout = SettingKey::ProxyTimeout.def; // a zero period would send PING without pause
    return proxyTimeout * m_timings.keepAliveUnitMs;
}

void CSessionWnd::StartSignedOnTimers()
{
    m_timerKeepAlive.setInterval(KeepAliveIntervalMs());
    m_timerIdleSample.start();
    m_timerKeepAlive.start();
    m_timerMailboxPoll.start();
}

void CSessionWnd::RestartKeepAlive()
{
    // Only a running keep-alive is restarted: signed off or reconnecting, there is none.
    if (!m_timerKeepAlive.isActive())
        return;
    m_timerKeepAlive.setInterval(KeepAliveIntervalMs());
    m_timerKeepAlive.start();
}

void CSessionWnd::StopAllTimers()
{
    m_timerReconnect.stop();
    m_timerKeepAlive.stop();
    m_timerMailboxPoll.stop();
    m_timerIdleSample.stop();
}

void CSessionWnd::ShowTrayIcon(TrayIcon icon)
{
    m_ui.SetTrayIcon(icon, SessionTexts::TrayToolTip(IsSignedOn() ? m_strUserEmail : QString()));
}

void CSessionWnd::RememberRecentUser()
{
    m_listRecentUsers.removeAll(m_strUserEmail);
    m_listRecentUsers.prepend(m_strUserEmail);
    m_settings.WriteRecentUsers(m_listRecentUsers);
    m_settings.Set(SettingKey::AutoEmail, m_strUserEmail);
    if (m_settings.Get(SettingKey::SavePassword) != 0)
        m_rememberedPassword.Remember(m_strPassword);
}

// --- The request chain -----------------------------------------------------------------------

void CSessionWnd::OnAccept(const Packet&)
{
    // ACCEPT answers an announce; one that arrives after the user signed off is stale.
    if (!m_bAnnouncePending)
        return;
    m_bAnnouncePending = false;

    m_ui.EnableSignedOnMenus(true);
    m_ui.CloseWindow(SessionWindow::ConferenceCenter);
    m_ui.SetAlwaysOnTop(false);
    SetOwnAway(false);
    SetOwnHidden(false);

    m_prefs.ResetToAcceptValues();
    m_ui.SetContactListFont(m_prefs.Get(StringPref::MainWndFont),
                            m_prefs.Get(LongPref::MainWndFontSize));
    m_ui.CheckPopupMessages(m_prefs.Get(LongPref::PopupMessages) != 0);
    m_timeLastActivity = m_clock.NowSecs();

    m_state = SessionState::SignedOn;
    m_ui.SetStatus(SessionTexts::ReceivingPreferences(), true, 0);
    ShowTrayIcon(TrayIcon::Online);

    m_ui.SetStatusEntries({StatusEntry::Online, StatusEntry::Away, StatusEntry::Back,
                           StatusEntry::Hidden, StatusEntry::Visible, StatusEntry::Offline},
                          StatusEntry::Online);
    StartSignedOnTimers();
    // The request goes first so that the server works on it while the settings reach the disk.
    PostCommand(kServer, QStringLiteral("REQUESTUSERINFO"));
    RememberRecentUser();
    emit m_events.stateChanged();
}

void CSessionWnd::OnUserInfo(const Packet& p)
{
    SetOwnProfile(CUserProfile::FromUserInfo(p));
    PostCommand(kServer, QStringLiteral("REQUESTLONGPREFS"));
}

void CSessionWnd::SetOwnProfile(const CUserProfile& profile)
{
    m_ownProfile = profile;
    m_strOwnNickname = m_ownProfile.m_strNickname;
    m_strOwnAwayMessage = m_ownProfile.m_strAwayMessage;
    m_strOwnPersonalMessage = m_ownProfile.m_strPersonalMessage;
}

void CSessionWnd::OnInfo(const Packet& p)
{
    m_lastInfo = CUserProfile::FromInfo(p);
    m_ui.CloseWaitDialog();
}

void CSessionWnd::OnGroupNames(const Packet& p)
{
    const IncomingParams::GroupNames in(p);
    m_listPendingGroupNames.clear();
    m_listPendingGroupFlags.clear();
    for (int i = 0; i < in.Count(); ++i) {
        m_listPendingGroupNames.append(in.Name(i));
        m_listPendingGroupFlags.append({in.Name(i), in.Expanded(i)});
    }
    if (m_listPendingGroupNames.isEmpty()) {
        SendRequestLoggedOn();
        return;
    }
    PostCommand(kServer, QStringLiteral("REQUESTGROUP"), {m_listPendingGroupNames.takeFirst()});
}

void CSessionWnd::OnGroup(const Packet& p)
{
    const IncomingParams::Group in{p};
    m_ui.SetStatus(SessionTexts::ReceivingPreferences(), true, 0);

    // The flag that GROUPNAMES gave this name; a reply out of order still gets its own.
    bool expanded = true;
    const QString name = in.Name();
    qsizetype index = -1;
    for (qsizetype i = 0; i < m_listPendingGroupFlags.size(); ++i) {
        if (m_listPendingGroupFlags[i].name == name) {
            index = i;
            break;
        }
    }
    if (index < 0 && !m_listPendingGroupFlags.isEmpty())
        index = 0;
    if (index >= 0)
        expanded = m_listPendingGroupFlags.takeAt(index).expanded;

    {
        const CContactList::UpdateBatch batch(m_contacts); // one relayout for the whole group
        m_contacts.AddGroup(name, expanded);
        for (int i = 0; i < in.ContactCount(); ++i)
            m_contacts.AddContact(name, in.Email(i), in.Nickname(i));
    }

    if (!m_listPendingGroupNames.isEmpty())
        PostCommand(kServer, QStringLiteral("REQUESTGROUP"), {m_listPendingGroupNames.takeFirst()});
    else
        SendRequestLoggedOn();
}

void CSessionWnd::OnLoggedOn(const Packet& p)
{
    m_bAnnouncePending = false; // the answer to RECONNECT
    const IncomingParams::AddressList in{p};
    {
        const CContactList::UpdateBatch batch(m_contacts);
        for (int i = 0; i < in.Count(); ++i)
            m_contacts.SetContactOnline(in.Email(i), false);
    }
    m_ui.SetStatus(SessionTexts::CheckingOfflineMessages(), true, 0);
    PostCommand(kServer, QStringLiteral("REQUESTOFFLINEMESSAGES"));
}

// --- Rejections and other session commands ---------------------------------------------------

void CSessionWnd::RejectSignOn(const Packet& packet, const QString& statusText, bool clearAutoEmail)
{
    if (!m_bAnnouncePending)
        return; // an answer to an announce the user has since abandoned
    m_bAnnouncePending = false;
    if (clearAutoEmail)
        m_settings.Set(SettingKey::AutoEmail, QString());
    LogOff();
    // The reason stays on the line while the box is up; the box and the new login dialog come
    // after this packet, so that the login's own waits (registration) get their answers.
    m_ui.SetStatus(statusText, false, 0);
    AfterNotification([this, text = IncomingParams::TextParam{packet}.Text(),
                       email = m_strUserEmail] {
        m_ui.ShowMessage(text);
        SignOn(0, email);
    });
}

void CSessionWnd::OnWrongPassword(const Packet& p)
{
    RejectSignOn(p, SessionTexts::WrongPassword(), true);
}

void CSessionWnd::OnNotInDb(const Packet& p)
{
    RejectSignOn(p, SessionTexts::NotInDb(), false);
}

void CSessionWnd::OnNotRegistered(const Packet& p)
{
    RejectSignOn(p, SessionTexts::NotRegistered(), true);
}

void CSessionWnd::OnKill(const Packet& p)
{
    const IncomingParams::TextParam in{p};
    SignOffCleanup();
    if (in.HasText())
        AfterNotification([this, text = in.Text()] { m_ui.ShowMessage(text); });
}

void CSessionWnd::OnError(const Packet& p)
{
    // The box must not hold back the packets behind this one while it is open.
    AfterNotification([this, text = IncomingParams::TextParam{p}.Text()] {
        m_ui.ShowMessage(text);
    });
}

void CSessionWnd::OnRegisterResponse(const Packet& p)
{
    const IncomingParams::RegisterResponse in{p};
    m_strRegisterResult = in.Result();
    m_strRegisterText = in.Text();
    m_ui.CloseWaitDialog();
}

// --- Signing off -----------------------------------------------------------------------------

void CSessionWnd::LogOff()
{
    m_ui.SetStatus(SessionTexts::LoggingOff(), true, 0);
    m_ui.SetStatusEntries({StatusEntry::Offline}, StatusEntry::Offline);
    m_timerKeepAlive.stop();
    m_timerMailboxPoll.stop();
    m_ui.CloseWindow(SessionWindow::FileTransfer);
    if (m_bAwayState)
        SetOwnAway(false);
    m_ui.SetAlwaysOnTop(false);
    SignOffCleanup();
}

void CSessionWnd::AskSignOn()
{
    LogOff();
    SignOn(0, QString());
}

void CSessionWnd::SignOffCleanup()
{
    m_pSocketThread->PostDisconnect();
    m_editAcks.Forget();
    // What still waits for a connection belongs to the session that ends here: the next
    // sign-on would carry it out ahead of its NETANNOUNCE, where the server drops it. The
    // user hears what was lost (NTF_BACKLOG_DISCARDED).
    m_pSocketThread->PostDiscardBacklog();
    m_state = SessionState::SignedOff;
    ++m_nSignOnTicket;
    m_discoveryPurpose = DiscoveryPurpose::None;
    m_bAnnouncePending = false;
    m_contacts.Reset();
    // Every way of signing off (KILL included) leaves the status box saying so.
    m_ui.SetStatusEntries({StatusEntry::Offline}, StatusEntry::Offline);
    m_ui.EnableSignedOnMenus(false);
    StopAllTimers();
    SetOwnAway(false);
    SetOwnHidden(false);
    emit m_events.sessionEnded();
    m_ui.CloseWindow(SessionWindow::ConferenceCenter);
    m_ui.CloseWindow(SessionWindow::Composer);
    m_ui.SetStatus(SessionTexts::NotConnected(), false, 0);
    ShowTrayIcon(TrayIcon::Offline);
    emit m_events.stateChanged();
}
