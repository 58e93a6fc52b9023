#include "session/ConnectionSupervisor.h"

#include "Packet.h"
#include "contacts/ContactList.h"
#include "core/SettingsStore.h"
#include "net/SocketThread.h"
#include "session/Presence.h"
#include "session/SessionContext.h"
#include "session/SessionTexts.h"

namespace {

const QString kServer = QStringLiteral("SERVER");

} // namespace

CConnectionSupervisor::CConnectionSupervisor(CSessionContext& context, CPresence& presence)
    : m_context(context), m_presence(presence)
{
}

void CConnectionSupervisor::OnConnectionLost()
{
    if (!m_context.IsReconnecting())
        m_nAttempts = 0;
    m_context.SetState(SessionState::Reconnecting);
    m_context.EditAcks().Forget(); // what the server answered is lost with the connection
    ISessionUi& ui = m_context.Ui();
    ui.SetStatus(SessionTexts::Reconnecting(), true, 0);
    {
        CContactList& contacts = m_context.Contacts();
        const CContactList::UpdateBatch batch(contacts);
        contacts.SetAllOffline();
    }
    m_presence.SetOwnAway(false);
    m_presence.SetOwnHidden(false);
    emit m_context.Events().connectionLost();
    ui.CloseWindow(SessionWindow::ConferenceCenter);
    m_context.ReconnectTimer().start(m_context.Timings().reconnectDelayMs);
    emit m_context.Events().stateChanged();
}

bool CConnectionSupervisor::OnReconnectTimer()
{
    m_context.ReconnectTimer().stop();
    if (!m_context.IsReconnecting())
        return true;
    // The socket goes; what waits in the send queue stays for the next connection.
    m_context.Thread().Reset(ResetMode::KeepBacklog);
    ++m_nAttempts;
    if (m_nAttempts > kMaxAttempts) {
        m_context.Settings().Set(SettingKey::AutoLogon, 0);
        return false;
    }
    m_context.FindServers(CSessionContext::DiscoveryPurpose::Reconnect);
    return true;
}

void CConnectionSupervisor::OnServersFound()
{
    if (!m_context.IsReconnecting())
        return;
    if (m_context.Servers().isEmpty())
        m_context.Settings().Set(SettingKey::AutoLogon, 0);
    // The backlog waits until RECONNECT has gone out on the new connection.
    m_context.Thread().PostConnect(m_context.Servers(), CSocketThread::NTF_RECONNECTED,
                                   m_context.ReadConnectionSettings(), BacklogHold::UntilSendFirst);
}

void CConnectionSupervisor::OnReconnected()
{
    if (!m_context.IsReconnecting())
        return; // the user signed off while the attempt was under way
    Packet packet;
    packet.AddHeader(kServer, QStringLiteral("RECONNECT"));
    packet.AddStringParam(m_context.Password());
    for (const QString& email : m_context.UniqueContactEmails())
        packet.AddStringParam(email);
    // Ahead of the held backlog, so that the server knows the user again before it arrives.
    m_context.Thread().PostSendFirst(m_context.WireCopy(packet, 0));
    m_context.SetAnnouncePending(true);

    m_context.SetState(SessionState::SignedOn);
    m_context.ShowTrayIcon(TrayIcon::Online);
    m_context.StartSignedOnTimers();
    emit m_context.Events().stateChanged();
}
