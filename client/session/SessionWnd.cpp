#include "session/SessionWnd.h"

#include "Packet.h"
#include "net/ServerDiscovery.h"
#include "net/SocketThread.h"
#include "session/SessionTexts.h"

#include <QEvent>

CSessionWnd::CSessionWnd(const SessionServices& services, QObject* parent)
    : CSessionWnd(services, Timings{}, parent)
{
}

CSessionWnd::CSessionWnd(const SessionServices& services, const Timings& timings, QObject* parent)
    : QObject(parent), m_mailbox(this), m_pSocketThread(std::make_unique<CSocketThread>()),
      m_context(services, timings, *m_pSocketThread, *this), m_prefs(m_context),
      m_presence(m_context, m_prefs), m_supervisor(m_context, m_presence),
      m_signOn(m_context, m_prefs, m_presence, m_supervisor)
{
    setObjectName(QStringLiteral("Noname"));
    m_pSocketThread->start();
    m_pSocketThread->SetOwner(&m_mailbox);
    Mailbox::DrainWhenIdle(this, [this] { DrainNotifications(); });
    connect(&m_context.Discovery(), &CServerDiscovery::finished, this,
            &CSessionWnd::OnDiscoveryFinished);

    connect(&m_context.IdleSampleTimer(), &QTimer::timeout, this, &CSessionWnd::OnIdleSampleTimer);
    connect(&m_context.ReconnectTimer(), &QTimer::timeout, this, &CSessionWnd::OnReconnectTimer);
    connect(&m_context.MailboxPollTimer(), &QTimer::timeout, this,
            &CSessionWnd::DrainNotifications);

    InstallHandlers();
}

CSessionWnd::~CSessionWnd()
{
    // The thread ends before the mailbox it reports to and the parts it could report to.
    m_pSocketThread.reset();
}

// --- The parts together ----------------------------------------------------------------------

void CSessionWnd::OnStatusEntryChosen(StatusEntry entry)
{
    m_presence.ChooseStatus(entry);
    if (entry == StatusEntry::Offline)
        m_signOn.LogOff();
    m_context.Ui().FocusConferenceButton();
}

void CSessionWnd::OnReconnectTimer()
{
    if (m_supervisor.OnReconnectTimer())
        return;
    // The attempts are used up: the session ends.
    m_signOn.LogOff();
    m_context.Ui().ShowMessage(SessionTexts::ServerNotContacted());
}

void CSessionWnd::OnDiscoveryFinished(const ServerList& list)
{
    const CSessionContext::DiscoveryPurpose purpose = m_context.TakeDiscoveryPurpose();
    m_context.SetServers(list);
    switch (purpose) {
    case CSessionContext::DiscoveryPurpose::SignOn:
        m_signOn.OnServersFound();
        break;
    case CSessionContext::DiscoveryPurpose::Reconnect:
        m_supervisor.OnServersFound();
        break;
    case CSessionContext::DiscoveryPurpose::None:
        break; // the user signed off meanwhile
    }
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
    // A burst is taken in slices, so paints, timers and input run between them.
    m_mailbox.Drain([this](MailboxItem& item) { HandleNotification(item); },
                    QDeadlineTimer(kDrainSliceMs));
    m_bHandlingNotification = false;
}

void CSessionWnd::HandleNotification(MailboxItem& item)
{
    switch (item.m_nCode) {
    case CSocketThread::NTF_PACKET:
        if (item.m_pPacket)
            Dispatch(std::move(item.m_pPacket));
        break;
    case CSocketThread::NTF_SIGNON_CONNECTED:
        m_signOn.OnConnected();
        break;
    case CSocketThread::NTF_RECONNECTED:
        m_supervisor.OnReconnected();
        break;
    case CSocketThread::NTF_BACKLOG_DISCARDED:
        m_signOn.OnBacklogDiscarded(item.m_listPackets);
        break;
    case NTF_REGISTER_CONNECTED:
        break; // REGISTER is already queued behind the connect
    case CSocketThread::NTF_SOCKET_CLOSED:
        // Only a connection of the running session counts; a socket that closes after the
        // user signed off is old news.
        if (IsSignedOn() || IsReconnecting())
            m_supervisor.OnConnectionLost();
        break;
    case CSocketThread::NTF_CONNECT_FAILED:
        if (IsReconnecting())
            m_supervisor.OnConnectionLost();
        else
            m_signOn.OnConnectFailed();
        break;
    default:
        qCWarning(lcSession) << "unknown notification" << item.m_nCode;
        break;
    }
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
