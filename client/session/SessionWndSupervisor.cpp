// Keeping the connection: the keep-alive PING, and the reconnection cycle that restores a
// dropped connection without a new sign-on. Messages queued meanwhile stay in the socket
// thread's send queue and follow the RECONNECT of the connection that succeeds.

#include "session/SessionWnd.h"

#include "Packet.h"
#include "contacts/ContactList.h"
#include "net/SocketThread.h"
#include "session/SessionTexts.h"
#include "core/SettingsStore.h"

namespace {

const QString kServer = QStringLiteral("SERVER");

} // namespace

void CSessionWnd::OnKeepAliveTimer()
{
    PostCommand(kServer, QStringLiteral("PING"));
}

void CSessionWnd::OnConnectionLost()
{
    if (!IsReconnecting())
        m_nReconnectAttempts = 0;
    m_state = SessionState::Reconnecting;
    m_editAcks.Forget(); // what the server answered is lost with the connection
    m_ui.SetStatus(SessionTexts::Reconnecting(), true, 0);
    {
        const CContactList::UpdateBatch batch(m_contacts);
        m_contacts.SetAllOffline();
    }
    SetOwnAway(false);
    SetOwnHidden(false);
    emit m_events.connectionLost();
    m_ui.CloseWindow(SessionWindow::ConferenceCenter);
    m_timerReconnect.start(m_timings.reconnectDelayMs);
    emit m_events.stateChanged();
}

void CSessionWnd::OnReconnectTimer()
{
    m_timerReconnect.stop();
    if (!IsReconnecting())
        return;
    // The socket goes; what waits in the send queue stays for the next connection.
    m_pSocketThread->Reset(ResetMode::KeepBacklog);
    ++m_nReconnectAttempts;
    if (m_nReconnectAttempts > kMaxReconnectAttempts) {
        m_settings.Set(SettingKey::AutoLogon, 0);
        LogOff();
        m_ui.ShowMessage(SessionTexts::ServerNotContacted());
        return;
    }
    StartDiscovery(DiscoveryPurpose::Reconnect);
}

void CSessionWnd::OnReconnected()
{
    if (!IsReconnecting())
        return; // the user signed off while the attempt was under way
    Packet packet;
    packet.AddHeader(kServer, QStringLiteral("RECONNECT"));
    packet.AddStringParam(m_strPassword);
    for (const QString& email : UniqueContactEmails())
        packet.AddStringParam(email);
    // Ahead of the held backlog, so that the server knows the user again before it arrives.
    m_pSocketThread->PostSendFirst(WireCopy(packet, 0));
    m_bAnnouncePending = true;

    m_state = SessionState::SignedOn;
    ShowTrayIcon(TrayIcon::Online);
    StartSignedOnTimers();
    emit m_events.stateChanged();
}
