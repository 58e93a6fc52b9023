#include "session/SignOnFlow.h"

#include "Packet.h"
#include "contacts/ContactList.h"
#include "core/RememberedPassword.h"
#include "core/SettingsStore.h"
#include "net/SocketThread.h"
#include "session/ConnectionSupervisor.h"
#include "session/IncomingParams.h"
#include "session/PreferenceSync.h"
#include "session/Presence.h"
#include "session/SessionContext.h"
#include "session/SessionTexts.h"

#include <QPointer>

#include <algorithm>
#include <optional>

namespace {

const QString kServer = QStringLiteral("SERVER");

} // namespace

CSignOnFlow::CSignOnFlow(CSessionContext& context, CPreferenceSync& prefs, CPresence& presence,
                         CConnectionSupervisor& supervisor)
    : m_context(context), m_prefs(prefs), m_presence(presence), m_supervisor(supervisor),
      m_ui(context.Ui()), m_contacts(context.Contacts()), m_settings(context.Settings()),
      m_listRecentUsers(m_settings.RecentUsers())
{
}

bool CSignOnFlow::SignOn(int mode, const QString& email)
{
    LogOff();
    m_prefs.SetPopupMessages(1);

    // The secret store may answer later; a sign-off or a newer sign-on meanwhile wins, and so
    // does the end of the session.
    const quint64 ticket = ++m_nSignOnTicket;
    auto started = std::make_shared<std::optional<bool>>();
    const QPointer<QObject> alive(&m_context.Owner());
    m_context.RememberedPassword().Read(
        [this, alive, ticket, mode, email, started](const QString& remembered) {
            if (alive && m_nSignOnTicket == ticket)
                *started = ContinueSignOn(mode, email, remembered);
        });
    return started->value_or(true);
}

bool CSignOnFlow::ContinueSignOn(int mode, const QString& email, const QString& remembered)
{
    const bool autoLogon = m_settings.Get(SettingKey::AutoLogon) != 0;
    const bool savePassword = m_settings.Get(SettingKey::SavePassword) != 0;
    const QString autoEmail = m_settings.Get(SettingKey::AutoEmail);

    bool ask = true;
    if (mode == 1 && autoLogon) {
        m_context.SetUserEmail(autoEmail);
        m_context.SetPassword(remembered);
        ask = autoEmail.isEmpty() || remembered.isEmpty();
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
        m_context.SetUserEmail(answer->email);
        m_context.SetPassword(answer->password);
    }

    m_ui.SetStatus(SessionTexts::FindingServer(), true, 0);
    m_context.SetState(SessionState::FindingServer);
    m_context.FindServers(CSessionContext::DiscoveryPurpose::SignOn);
    return true;
}

void CSignOnFlow::OnServersFound()
{
    if (m_context.State() != SessionState::FindingServer)
        return;
    if (m_context.Servers().isEmpty()) {
        m_settings.Set(SettingKey::AutoLogon, 0);
        m_ui.ShowMessage(SessionTexts::ErrorFindingServer());
        LogOff();
        return;
    }
    m_ui.SetStatus(SessionTexts::Connecting(), true, 0);
    Packet::SetDefaultUsername(m_context.UserEmail());
    m_supervisor.ResetAttempts();
    m_context.SetState(SessionState::Connecting);
    m_context.Thread().PostConnect(m_context.Servers(), CSocketThread::NTF_SIGNON_CONNECTED,
                                   m_context.ReadConnectionSettings());
}

void CSignOnFlow::OnConnected()
{
    if (m_context.State() != SessionState::Connecting)
        return; // the user signed off while the connect was under way
    m_context.PostCommand(kServer, QStringLiteral("NETANNOUNCE"), {m_context.Password()});
    m_context.SetAnnouncePending(true);
    m_context.SetState(SessionState::Verifying);
    m_ui.SetStatus(SessionTexts::VerifyingIdentity(), true, 0);
    emit m_context.Events().stateChanged();
}

void CSignOnFlow::OnConnectFailed()
{
    const SessionState state = m_context.State();
    if (state != SessionState::Connecting && state != SessionState::Registering)
        return; // the attempt was abandoned when the user signed off
    m_settings.Set(SettingKey::AutoLogon, 0);
    LogOff();
    m_context.AfterNotification([this] { m_ui.ShowMessage(SessionTexts::CouldNotConnect()); });
}

void CSignOnFlow::PostRegistration(const ServerList& servers, const Packet& registerPacket)
{
    m_context.SetServers(servers);
    m_context.SetState(SessionState::Registering);
    m_context.Thread().PostConnect(m_context.Servers(), NTF_REGISTER_CONNECTED,
                                   m_context.ReadConnectionSettings());
    // Sent at once behind the connect, or dropped with a failed one: a registration the user
    // gave up must not go out on a later connection.
    m_context.PostPacket(registerPacket, 0);
}

void CSignOnFlow::ChangePassword(const QString& newPassword)
{
    m_context.PostCommand(kServer, QStringLiteral("NEWPASSWORD"),
                          {m_context.Password(), newPassword});
    m_context.SetPassword(newPassword);
    if (m_settings.Get(SettingKey::SavePassword) != 0)
        m_context.RememberedPassword().Remember(newPassword);
}

void CSignOnFlow::RememberRecentUser()
{
    const QString email = m_context.UserEmail();
    m_listRecentUsers.removeAll(email);
    m_listRecentUsers.prepend(email);
    m_settings.WriteRecentUsers(m_listRecentUsers);
    m_settings.Set(SettingKey::AutoEmail, email);
    if (m_settings.Get(SettingKey::SavePassword) != 0)
        m_context.RememberedPassword().Remember(m_context.Password());
}

// --- The request chain -----------------------------------------------------------------------

void CSignOnFlow::OnAccept(const Packet&)
{
    // ACCEPT answers an announce; one that arrives after the user signed off is stale.
    if (!m_context.IsAnnouncePending())
        return;
    m_context.SetAnnouncePending(false);

    m_ui.EnableSignedOnMenus(true);
    m_ui.CloseWindow(SessionWindow::ConferenceCenter);
    m_ui.SetAlwaysOnTop(false);
    m_presence.SetOwnAway(false);
    m_presence.SetOwnHidden(false);

    m_prefs.ResetToAcceptValues();
    m_presence.NoteActivity();

    m_context.SetState(SessionState::SignedOn);
    m_ui.SetStatus(SessionTexts::ReceivingPreferences(), true, 0);
    m_context.ShowTrayIcon(TrayIcon::Online);

    m_ui.SetStatusEntries({StatusEntry::Online, StatusEntry::Away, StatusEntry::Back,
                           StatusEntry::Hidden, StatusEntry::Visible, StatusEntry::Offline},
                          StatusEntry::Online);
    m_context.StartSignedOnTimers();
    // The request goes first so that the server works on it while the settings reach the disk.
    m_context.PostCommand(kServer, QStringLiteral("REQUESTUSERINFO"));
    RememberRecentUser();
    emit m_context.Events().stateChanged();
}

void CSignOnFlow::OnUserInfo(const Packet& p)
{
    m_presence.TakeOwnProfile(CUserProfile::FromUserInfo(p));
    m_context.PostCommand(kServer, QStringLiteral("REQUESTLONGPREFS"));
}

void CSignOnFlow::OnGroupNames(const Packet& p)
{
    const IncomingParams::GroupNames in(p);
    m_listPendingGroupNames.clear();
    m_listPendingGroupFlags.clear();
    for (int i = 0; i < in.Count(); ++i) {
        m_listPendingGroupNames.append(in.Name(i));
        m_listPendingGroupFlags.append({in.Name(i), in.Expanded(i)});
    }
    if (m_listPendingGroupNames.isEmpty()) {
        m_context.SendRequestLoggedOn();
        return;
    }
    m_context.PostCommand(kServer, QStringLiteral("REQUESTGROUP"),
                          {m_listPendingGroupNames.takeFirst()});
}

void CSignOnFlow::OnGroup(const Packet& p)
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
    // A GROUP nobody asked for cannot hold the screen with a list of any length.
    const int nContacts = index >= 0 ? in.ContactCount()
                                     : qMin(in.ContactCount(), PeerLimit::kUnaskedGroupContacts);

    {
        const CContactList::UpdateBatch batch(m_contacts); // one relayout for the whole group
        m_contacts.AddGroup(name, expanded);
        for (int i = 0; i < nContacts; ++i)
            m_contacts.AddContact(name, in.Email(i), in.Nickname(i));
    }

    if (!m_listPendingGroupNames.isEmpty())
        m_context.PostCommand(kServer, QStringLiteral("REQUESTGROUP"),
                              {m_listPendingGroupNames.takeFirst()});
    else
        m_context.SendRequestLoggedOn();
}

void CSignOnFlow::OnLoggedOn(const Packet& p)
{
    m_context.SetAnnouncePending(false); // the answer to RECONNECT
    const IncomingParams::AddressList in{p};
    {
        const CContactList::UpdateBatch batch(m_contacts);
        for (int i = 0; i < in.Count(); ++i)
            m_contacts.SetContactOnline(in.Email(i), false);
    }
    m_ui.SetStatus(SessionTexts::CheckingOfflineMessages(), true, 0);
    m_context.PostCommand(kServer, QStringLiteral("REQUESTOFFLINEMESSAGES"));
}

// --- Rejections and other session commands ---------------------------------------------------

void CSignOnFlow::RejectSignOn(const Packet& packet, const QString& statusText, bool clearAutoEmail)
{
    if (!m_context.IsAnnouncePending())
        return; // an answer to an announce the user has since abandoned
    m_context.SetAnnouncePending(false);
    if (clearAutoEmail)
        m_settings.Set(SettingKey::AutoEmail, QString());
    LogOff();
    // The reason stays on the line while the box is up; the box and the new login dialog come
    // after this packet, so that the login's own waits (registration) get their answers.
    m_ui.SetStatus(statusText, false, 0);
    m_context.AfterNotification(
        [this, text = IncomingParams::TextParam{packet}.Text(), email = m_context.UserEmail()] {
            m_ui.ShowMessage(text);
            SignOn(0, email);
        });
}

void CSignOnFlow::OnWrongPassword(const Packet& p)
{
    RejectSignOn(p, SessionTexts::WrongPassword(), true);
}

void CSignOnFlow::OnNotInDb(const Packet& p)
{
    RejectSignOn(p, SessionTexts::NotInDb(), false);
}

void CSignOnFlow::OnNotRegistered(const Packet& p)
{
    RejectSignOn(p, SessionTexts::NotRegistered(), true);
}

void CSignOnFlow::OnKill(const Packet& p)
{
    const IncomingParams::TextParam in{p};
    SignOffCleanup();
    if (in.HasText())
        m_context.AfterNotification([this, text = in.Text()] { m_ui.ShowMessage(text); });
}

void CSignOnFlow::OnError(const Packet& p)
{
    // The box must not hold back the packets behind this one while it is open.
    m_context.AfterNotification(
        [this, text = IncomingParams::TextParam{p}.Text()] { m_ui.ShowMessage(text); });
}

void CSignOnFlow::OnRegisterResponse(const Packet& p)
{
    const IncomingParams::RegisterResponse in{p};
    m_strRegisterResult = in.Result();
    m_strRegisterText = in.Text();
    m_ui.CloseWaitDialog();
}

// --- Signing off -----------------------------------------------------------------------------

void CSignOnFlow::LogOff()
{
    m_ui.SetStatus(SessionTexts::LoggingOff(), true, 0);
    m_ui.SetStatusEntries({StatusEntry::Offline}, StatusEntry::Offline);
    m_context.StopKeepAlive();
    m_context.MailboxPollTimer().stop();
    m_ui.CloseWindow(SessionWindow::FileTransfer);
    if (m_presence.IsAway())
        m_presence.SetOwnAway(false);
    m_ui.SetAlwaysOnTop(false);
    SignOffCleanup();
}

void CSignOnFlow::AskSignOn()
{
    LogOff();
    SignOn(0, QString());
}

void CSignOnFlow::SignOffCleanup()
{
    CSocketThread& thread = m_context.Thread();
    thread.PostDisconnect();
    m_context.EditAcks().Forget();
    // What still waits for a connection belongs to the session that ends here: the next
    // sign-on would carry it out ahead of its NETANNOUNCE, where the server drops it. The
    // user hears what was lost (NTF_BACKLOG_DISCARDED).
    thread.PostDiscardBacklog();
    m_context.SetState(SessionState::SignedOff);
    ++m_nSignOnTicket;
    m_context.ForgetDiscovery();
    m_context.SetAnnouncePending(false);
    m_contacts.Reset();
    // Every way of signing off (KILL included) leaves the status box saying so.
    m_ui.SetStatusEntries({StatusEntry::Offline}, StatusEntry::Offline);
    m_ui.EnableSignedOnMenus(false);
    m_context.StopAllTimers();
    m_presence.SetOwnAway(false);
    m_presence.SetOwnHidden(false);
    emit m_context.Events().sessionEnded();
    m_ui.CloseWindow(SessionWindow::ConferenceCenter);
    m_ui.CloseWindow(SessionWindow::Composer);
    m_ui.SetStatus(SessionTexts::NotConnected(), false, 0);
    m_context.ShowTrayIcon(TrayIcon::Offline);
    emit m_context.Events().stateChanged();
}

void CSignOnFlow::OnBacklogDiscarded(const std::vector<std::unique_ptr<Packet>>& packets)
{
    // Notices, receipts and preferences of an ended session mean nothing to the next one;
    // only the user's own messages are worth a word.
    const auto lost = std::count_if(packets.begin(), packets.end(), [](const auto& p) {
        return p && p->m_strCommand.compare(QLatin1String("SENDTOMANY"), Qt::CaseInsensitive) == 0;
    });
    qCDebug(lcSession) << "discarded" << packets.size() << "queued packets," << lost
                       << "of them messages";
    if (lost > 0)
        m_ui.ShowMessage(SessionTexts::MessagesNotSent(int(lost)));
}
