#include "session/SessionWnd.h"

#include "Packet.h"
#include "contacts/ContactList.h"
#include "net/ConnectionSettings.h"
#include "net/PacketCopy.h"
#include "net/ServerDiscovery.h"
#include "net/SocketThread.h"
#include "core/EventSound.h"
#include "core/SettingsStore.h"
#include "session/SessionTexts.h"

#include <QEvent>
#include <QPointer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcSession, "qv.session", QtWarningMsg)

CSessionWnd::CSessionWnd(const SessionServices& services, QObject* parent)
    : CSessionWnd(services, Timings{}, parent)
{
}

CSessionWnd::CSessionWnd(const SessionServices& services, const Timings& timings, QObject* parent)
    : QObject(parent), m_ui(services.ui), m_contacts(services.contacts),
      m_settings(services.settings), m_rememberedPassword(services.password),
      m_sounds(services.sounds), m_idleSampler(services.idleSampler), m_clock(services.clock),
      m_timings(timings), m_mailbox(this), m_pSocketThread(std::make_unique<CSocketThread>()),
      m_pDiscovery(std::make_unique<CServerDiscovery>())
{
    setObjectName(QStringLiteral("Noname"));
    m_pSocketThread->start();
    m_pSocketThread->SetOwner(&m_mailbox);
    Mailbox::DrainWhenIdle(this, [this] { DrainNotifications(); });
    connect(m_pDiscovery.get(), &CServerDiscovery::finished, this,
            &CSessionWnd::OnDiscoveryFinished);

    m_contacts.SetPacketSink([this](const Packet& packet) { PostPacket(packet, 1); });

    m_timerIdleSample.setInterval(m_timings.idleSampleMs);
    m_timerReconnect.setInterval(m_timings.reconnectDelayMs);
    m_timerReconnect.setSingleShot(true);
    m_timerMailboxPoll.setInterval(m_timings.mailboxPollMs);
    connect(&m_timerIdleSample, &QTimer::timeout, this, &CSessionWnd::OnIdleSampleTimer);
    connect(&m_timerReconnect, &QTimer::timeout, this, &CSessionWnd::OnReconnectTimer);
    connect(&m_timerKeepAlive, &QTimer::timeout, this, &CSessionWnd::OnKeepAliveTimer);
    connect(&m_timerMailboxPoll, &QTimer::timeout, this, &CSessionWnd::DrainNotifications);

    m_listRecentUsers = m_settings.RecentUsers();

    InstallHandlers();
}

CSessionWnd::~CSessionWnd()
{
    m_contacts.SetPacketSink({});
    // The thread ends before the mailbox it reports to.
    m_pSocketThread.reset();
}

// --- Sending ---------------------------------------------------------------------------------

std::unique_ptr<Packet> CSessionWnd::WireCopy(const Packet& packet, int queueStatus) const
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

void CSessionWnd::PostPacket(const Packet& packet, int queueStatus)
{
    if (CEditAcks::IsAcknowledgedEdit(packet.m_strCommand))
        m_editAcks.SentAlone();
    m_pSocketThread->PostPacket(WireCopy(packet, queueStatus));
}

void CSessionWnd::PostBatchPacket(const Packet& packet)
{
    m_editAcks.SentInBatch();
    m_pSocketThread->PostPacket(WireCopy(packet, 1));
}

void CSessionWnd::PostCommand(const QString& to, const QString& command, const QStringList& texts)
{
    Q_ASSERT(texts.size() <= 4);
    Packet packet;
    packet.AddHeader(to, command);
    for (const QString& text : texts)
        packet.AddStringParam(text);
    PostPacket(packet, 1);
}

std::unique_ptr<Packet> CSessionWnd::MakePrefPacket(LongPref pref, qint32 value)
{
    auto packet = std::make_unique<Packet>();
    packet->AddHeader(QStringLiteral("SERVER"), QStringLiteral("NEWLONGPREFS"));
    packet->AddStringParam(CSessionPrefs::Name(pref));
    packet->AddLongParam(value);
    return packet;
}

std::unique_ptr<Packet> CSessionWnd::MakePrefPacket(StringPref pref, const QString& value)
{
    auto packet = std::make_unique<Packet>();
    packet->AddHeader(QStringLiteral("SERVER"), QStringLiteral("NEWSTRINGPREFS"));
    packet->AddStringParam(CSessionPrefs::Name(pref));
    packet->AddStringParam(value);
    return packet;
}

QStringList CSessionWnd::UniqueContactEmails() const
{
    QStringList emails;
    const QList<ContactInfo> contacts = m_contacts.GetUniqueContacts();
    emails.reserve(contacts.size());
    for (const ContactInfo& contact : contacts)
        emails.append(contact.m_strEmail);
    return emails;
}

void CSessionWnd::SendRequestLoggedOn()
{
    Packet packet;
    packet.AddHeader(QStringLiteral("SERVER"), QStringLiteral("REQUESTLOGGEDON"));
    for (const QString& email : UniqueContactEmails())
        packet.AddStringParam(email);
    PostPacket(packet, 1);
}

// --- Notifications ---------------------------------------------------------------------------

bool CSessionWnd::event(QEvent* e)
{
    if (e->type() == Mailbox::WakeEventType()) {
        DrainNotifications();
        return true;
    }
    return QObject::event(e);
}

void CSessionWnd::DrainNotifications()
{
    if (m_bHandlingNotification) {
        // Asked for from inside a handler (a window it shows, a loop it runs): the drain under
        // way takes the waiting items once the handler has returned, so packets are never
        // handled inside one another and a handler's replies leave before the next packet.
        m_mailbox.WakeTaken();
        return;
    }
    m_bHandlingNotification = true;
    m_mailbox.Drain([this](MailboxItem& item) { HandleNotification(item); });
    m_bHandlingNotification = false;
}

void CSessionWnd::AfterNotification(std::function<void()> step)
{
    m_listAfterNotification.push_back(std::move(step));
    QMetaObject::invokeMethod(this, &CSessionWnd::RunAfterNotificationSteps,
                              Qt::QueuedConnection);
}

void CSessionWnd::RunAfterNotificationSteps()
{
    // A step may run a modal loop; steps queued meanwhile wait for it and run here after it.
    if (m_bRunningAfterNotification)
        return;
    m_bRunningAfterNotification = true;
    const QPointer<CSessionWnd> self(this);
    while (!m_listAfterNotification.empty()) {
        const std::function<void()> step = std::move(m_listAfterNotification.front());
        m_listAfterNotification.pop_front();
        step();
        if (!self)
            return;
    }
    m_bRunningAfterNotification = false;
}

void CSessionWnd::HandleNotification(MailboxItem& item)
{
    switch (item.m_nCode) {
    case CSocketThread::NTF_PACKET:
        if (item.m_pPacket)
            Dispatch(std::move(item.m_pPacket));
        break;
    case CSocketThread::NTF_SIGNON_CONNECTED:
        OnSignOnConnected();
        break;
    case CSocketThread::NTF_RECONNECTED:
        OnReconnected();
        break;
    case CSocketThread::NTF_BACKLOG_DISCARDED:
        OnBacklogDiscarded(item.m_listPackets);
        break;
    case NTF_REGISTER_CONNECTED:
        break; // REGISTER is already queued behind the connect
    case CSocketThread::NTF_SOCKET_CLOSED:
        // Only a connection of the running session counts; a socket that closes after the
        // user signed off is old news.
        if (IsSignedOn() || IsReconnecting())
            OnConnectionLost();
        break;
    case CSocketThread::NTF_CONNECT_FAILED:
        if (IsReconnecting())
            OnConnectionLost();
        else
            OnSignOnConnectFailed();
        break;
    default:
        qCWarning(lcSession) << "unknown notification" << item.m_nCode;
        break;
    }
}

void CSessionWnd::OnBacklogDiscarded(const std::vector<std::unique_ptr<Packet>>& packets)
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

// --- Dispatch --------------------------------------------------------------------------------

void CSessionWnd::SetCommandHandler(Command command, CommandHandler handler)
{
    m_handlers[std::size_t(command)] = std::move(handler);
}

void CSessionWnd::Dispatch(std::unique_ptr<Packet> packet)
{
    // Command words are ASCII; only ASCII letters change case, like the lower-casing on receipt.
    QString& word = packet->m_strCommand;
    for (QChar& c : word) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    }
    const auto command = CommandTable::Find(word);
    if (!command) {
        qCDebug(lcSession) << "dropped unknown command" << word;
        return;
    }
    qCDebug(lcSession) << "dispatch" << word << "from" << packet->m_strFrom;
    const CommandHandler& handler = m_handlers[std::size_t(*command)];
    if (!handler) {
        qCDebug(lcSession) << "no handler installed for" << word;
        return;
    }
    handler(*packet);
}

// --- Settings --------------------------------------------------------------------------------

ConnectionSettings CSessionWnd::ReadConnectionSettings() const
{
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

void CSessionWnd::PlaySound(const IntSetting& switchKey, const TextSetting& soundKey)
{
    PlayEventSound(m_sounds, switchKey, soundKey, m_settings);
}
