/*
 * Shared ground for the parts of a session: it prepares packets for the socket thread, starts
 * server discovery, owns the timers and defers work until a notification has been handled.
 * Outgoing packets are copied by WireCopy() before the thread gets them. PostPacket() and
 * PostBatchPacket() also record acknowledged edits in the shared queue, which later tells batch
 * answers from others. Deferred steps run in order from the owner's event loop and may end the
 * session itself.
 */
#include "session/SessionContext.h"

#include "Packet.h"
#include "contacts/ContactList.h"
#include "core/SettingsStore.h"
#include "net/PacketCopy.h"
#include "net/ServerDiscovery.h"
#include "net/SocketThread.h"
#include "session/SessionTexts.h"

#include <QPointer>

Q_LOGGING_CATEGORY(lcSession, "qv.session", QtWarningMsg)

CSessionContext::CSessionContext(const SessionServices& services, const SessionTimings& timings,
                                 CSocketThread& thread, QObject& owner)
    : m_ui(services.ui), m_contacts(services.contacts), m_settings(services.settings),
      m_rememberedPassword(services.password), m_sounds(services.sounds),
      m_idleSampler(services.idleSampler), m_clock(services.clock), m_timings(timings),
      m_thread(thread), m_owner(owner), m_pDiscovery(std::make_unique<CServerDiscovery>())
{
    // The callback captures this context, so the destructor has to take it back.
    m_contacts.SetPacketSink([this](const Packet& packet) { PostPacket(packet, 1); });

    m_timerIdleSample.setInterval(m_timings.idleSampleMs);
    m_timerReconnect.setInterval(m_timings.reconnectDelayMs);
    // One loss leads to one attempt; the timer must be started again for the next.
    m_timerReconnect.setSingleShot(true);
    m_timerMailboxPoll.setInterval(m_timings.mailboxPollMs);
}

CSessionContext::~CSessionContext()
{
    // The contact list is only referenced here and may live on; a callback left in it would point
    // to a destroyed context.
    m_contacts.SetPacketSink({});
}

// --- Sending ---------------------------------------------------------------------------------

std::unique_ptr<Packet> CSessionContext::WireCopy(const Packet& packet, int queueStatus) const
{
    // As the wire form would give it back: header values in lower case.
    auto copy = PacketCopy::AsSent(packet);
    copy->SetQueueStatus(queueStatus);
    // A packet built with the process-wide default sender carries this session's user, so
    // that a second session in the same process (tools, tests) speaks for its own user.
    if (!m_strUserEmail.isEmpty() && copy->m_strFrom == Packet::m_strDefaultUsername.toLower())
        copy->m_strFrom = m_strUserEmail.toLower();
    return copy;
}

void CSessionContext::PostPacket(const Packet& packet, int queueStatus)
{
    // Recorded before the packet is handed over, so the entry is already there when its answer
    // arrives. Packets of other commands leave no entry, as they get no NEXTPREF.
    if (CEditAcks::IsAcknowledgedEdit(packet.m_strCommand))
        m_editAcks.SentAlone();
    m_thread.PostPacket(WireCopy(packet, queueStatus));
}

void CSessionContext::PostBatchPacket(const Packet& packet)
{
    // Does not go through PostPacket(), which would add a second entry for the same packet and
    // shift every later answer by one.
    m_editAcks.SentInBatch();
    m_thread.PostPacket(WireCopy(packet, 1));
}

void CSessionContext::PostCommand(const QString& to, const QString& command,
                                  const QStringList& texts)
{
    // Checked in debug builds only.
    Q_ASSERT(texts.size() <= 4);
    Packet packet;
    packet.AddHeader(to, command);
    for (const QString& text : texts)
        packet.AddStringParam(text);
    PostPacket(packet, 1);
}

QStringList CSessionContext::UniqueContactEmails() const
{
    QStringList emails;
    const QList<ContactInfo> contacts = m_contacts.GetUniqueContacts();
    emails.reserve(contacts.size());
    for (const ContactInfo& contact : contacts)
        emails.append(contact.m_strEmail);
    return emails;
}

void CSessionContext::SendRequestLoggedOn()
{
    // The server is asked about each address once, even if a contact appears in several groups.
    Packet packet;
    packet.AddHeader(QStringLiteral("SERVER"), QStringLiteral("REQUESTLOGGEDON"));
    for (const QString& email : UniqueContactEmails())
        packet.AddStringParam(email);
    PostPacket(packet, 1);
}

void CSessionContext::ShowTrayIcon(TrayIcon icon)
{
    // The address appears in the tool tip only while signed on, so the session state has to be
    // changed before this call, as the reconnection code does.
    m_ui.SetTrayIcon(icon, SessionTexts::TrayToolTip(IsSignedOn() ? m_strUserEmail : QString()));
}

// --- Servers ---------------------------------------------------------------------------------

ConnectionSettings CSessionContext::ReadConnectionSettings() const
{
    // Read anew for each search or connection, so changed settings take effect at the next one.
    ConnectionSettings s;
    s.m_nUsePublic = m_settings.Get(SettingKey::UsePublic);
    s.m_strDefaultServer = m_settings.Get(SettingKey::DefaultServer);
    s.m_nDefaultServerPort = m_settings.Get(SettingKey::DefaultServerPort);
    s.m_nUseProxy = m_settings.Get(SettingKey::UseProxy);
    s.m_strProxy = m_settings.Get(SettingKey::Proxy);
    s.m_nProxyPort = m_settings.Get(SettingKey::Port);
    s.m_fixedServer = m_fixedServer;
    return s;
}

void CSessionContext::FindServers(DiscoveryPurpose purpose)
{
    // Set before the search starts, so that its result finds the right purpose.
    m_discoveryPurpose = purpose;
    m_pDiscovery->Start(ReadConnectionSettings());
}

CSessionContext::DiscoveryPurpose CSessionContext::TakeDiscoveryPurpose()
{
    const DiscoveryPurpose purpose = m_discoveryPurpose;
    // Taking the purpose clears it: a second call returns None until FindServers() runs again.
    m_discoveryPurpose = DiscoveryPurpose::None;
    return purpose;
}

// --- Timers ----------------------------------------------------------------------------------

void CSessionContext::StartSignedOnTimers()
{
    m_timerIdleSample.start();
    StartKeepAlive();
    m_timerMailboxPoll.start();
}

void CSessionContext::StopAllTimers()
{
    m_timerReconnect.stop();
    StopKeepAlive();
    m_timerMailboxPoll.stop();
    m_timerIdleSample.stop();
}

void CSessionContext::StartKeepAlive()
{
    int proxyTimeout = m_settings.Get(SettingKey::ProxyTimeout);
    if (proxyTimeout <= 0)
        proxyTimeout = 120; // a zero period would send PING without pause
    // With a setting of 0 and a unit of 1000 ms, the fallback gives 120 * 1000 = 120000 ms. The
    // value also marks the keep-alive as running for RestartKeepAlive().
    m_nKeepAliveMs = proxyTimeout * m_timings.keepAliveUnitMs;
    Packet ping;
    ping.AddHeader(QStringLiteral("SERVER"), QStringLiteral("PING"));
    // The thread receives a finished packet and the period, so the sender is fixed at this point;
    // a new user needs a new call.
    m_thread.SetKeepAlive(WireCopy(ping, 1), m_nKeepAliveMs);
}

void CSessionContext::RestartKeepAlive()
{
    // Signed off or reconnecting there is none to restart.
    if (m_nKeepAliveMs != 0)
        StartKeepAlive();
}

void CSessionContext::StopKeepAlive()
{
    // Zero means off, which keeps RestartKeepAlive() from starting it again after a settings
    // change.
    m_nKeepAliveMs = 0;
    m_thread.SetKeepAlive(nullptr, 0);
}

// --- After the notification ------------------------------------------------------------------

void CSessionContext::AfterNotification(std::function<void()> step)
{
    // The step never runs inside this call, only when control is back in the event loop. Each step
    // queues its own call, but one run empties the whole list, so a later call may find nothing to
    // do.
    m_listAfterNotification.push_back(std::move(step));
    QMetaObject::invokeMethod(
        &m_owner, [this] { RunAfterNotificationSteps(); }, Qt::QueuedConnection);
}

void CSessionContext::RunAfterNotificationSteps()
{
    // A step may run a modal loop; steps queued meanwhile wait for it and run here after it.
    if (m_bRunningAfterNotification)
        return;
    m_bRunningAfterNotification = true;
    // The session (and this context with it) may be gone once a step returns.
    const QPointer<QObject> owner(&m_owner);
    while (!m_listAfterNotification.empty()) {
        // Moved out and removed before it runs: the step may add to the list, and the local copy
        // stays valid even if the step destroys this context.
        const std::function<void()> step = std::move(m_listAfterNotification.front());
        m_listAfterNotification.pop_front();
        step();
        if (!owner)
            return;
    }
    // Reached only while the owner still exists; after its end no member may be touched, this flag
    // included.
    m_bRunningAfterNotification = false;
}
