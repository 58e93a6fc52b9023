#include "net/SocketThread.h"

#include "Packet.h"
#include "net/ClientSocket.h"
#include "net/HttpExchange.h"
#include "net/PacketCopy.h"

#include <QCoreApplication>
#include <QTimer>

Q_LOGGING_CATEGORY(lcConnection, "qv.net", QtWarningMsg)

// Lives on the socket thread and turns each wake-up into a drain of the request mailbox.
class CSocketThreadReceiver : public QObject
{
public:
    explicit CSocketThreadReceiver(CSocketThread* thread) : m_pThread(thread) {}

    bool event(QEvent* e) override
    {
        if (e->type() == Mailbox::WakeEventType()) {
            m_pThread->DrainRequests();
            return true;
        }
        return QObject::event(e);
    }

private:
    CSocketThread* m_pThread;
};

CSocketThread::CSocketThread(QObject* parent)
    : QThread(parent), m_pReceiver(std::make_unique<CSocketThreadReceiver>(this))
{
    m_pReceiver->moveToThread(this);
    m_requests.SetReceiver(m_pReceiver.get());
}

CSocketThread::~CSocketThread()
{
    m_bStopping.store(true);
    quit();
    wait();
}

void CSocketThread::run()
{
    Mailbox::DrainWhenIdle(m_pReceiver.get(), [this] { DrainRequests(); });
    exec();
    // The socket, the timer and the receiver belong to this thread: end them here.
    m_requests.SetReceiver(nullptr);
    m_pKeepAliveTimer.reset();
    DestroySocket();
    m_pReceiver.reset();
}

// --- Posting (any thread) -------------------------------------------------------------------

void CSocketThread::PostRequest(MailboxItem item)
{
    m_requests.Post(std::move(item));
}

void CSocketThread::SetOwner(Mailbox* owner)
{
    MailboxItem item(REQ_SET_OWNER);
    item.m_pOwner = owner;
    PostRequest(std::move(item));
}

void CSocketThread::PostPacket(std::unique_ptr<Packet> packet)
{
    PostRequest(MailboxItem(REQ_SEND_PACKET, std::move(packet)));
}

void CSocketThread::PostSendFirst(std::unique_ptr<Packet> packet)
{
    PostRequest(MailboxItem(REQ_SEND_FIRST, std::move(packet)));
}

void CSocketThread::PostConnect(const ServerList& servers, qint32 successCode,
                                const ConnectionSettings& settings, BacklogHold hold)
{
    MailboxItem item(REQ_CONNECT, successCode);
    item.m_pConnect = std::make_unique<ConnectRequest>(
        ConnectRequest{servers, settings, hold, m_nGeneration.load()});
    PostRequest(std::move(item));
}

void CSocketThread::PostDisconnect()
{
    ++m_nGeneration;
    PostRequest(MailboxItem(REQ_DISCONNECT));
}

void CSocketThread::PostDiscardBacklog()
{
    PostRequest(MailboxItem(REQ_DISCARD_BACKLOG));
}

void CSocketThread::SetKeepAlive(std::unique_ptr<Packet> ping, int intervalMs)
{
    // A stop carries no packet; the interval travels in the value.
    MailboxItem item(REQ_KEEP_ALIVE, intervalMs > 0 ? std::move(ping) : nullptr);
    item.m_nValue = intervalMs;
    PostRequest(std::move(item));
}

void CSocketThread::Reset(ResetMode mode)
{
    const bool keepBacklog = mode == ResetMode::KeepBacklog;
    ++m_nGeneration;
    m_requests.PostReplacing(
        [keepBacklog](const MailboxItem& waiting) {
            if (waiting.m_nCode == REQ_SET_OWNER || waiting.m_nCode == REQ_KEEP_ALIVE)
                return false;
            return !(keepBacklog && waiting.m_nCode == REQ_SEND_PACKET && waiting.m_pPacket &&
                     waiting.m_pPacket->GetQueueStatus() == 1);
        },
        MailboxItem(REQ_RESET, qint32(mode)));
}

// --- Handling (socket thread) ---------------------------------------------------------------

void CSocketThread::DrainRequests()
{
    if (m_bHandling) {
        // A wait inside a request runs events: the drain under way takes this wake-up's
        // items once the request is done.
        m_requests.WakeTaken();
        return;
    }
    m_bHandling = true;
    m_requests.Drain([this](MailboxItem& item) { Handle(item); });
    m_bHandling = false;
}

void CSocketThread::Handle(MailboxItem& item)
{
    switch (item.m_nCode) {
    case REQ_SEND_PACKET:
        if (item.m_pPacket)
            HandleSend(std::move(item.m_pPacket));
        break;
    case REQ_SEND_FIRST:
        if (item.m_pPacket)
            HandleSendFirst(std::move(item.m_pPacket));
        break;
    case REQ_DISCONNECT:
        DestroySocket();
        break;
    case REQ_CONNECT:
        if (item.m_pConnect)
            HandleConnect(*item.m_pConnect, item.m_nValue);
        break;
    case REQ_SET_OWNER:
        m_pOwner = item.m_pOwner;
        break;
    case REQ_RESET:
        HandleReset(ResetMode(item.m_nValue));
        break;
    case REQ_DISCARD_BACKLOG:
        HandleDiscardBacklog();
        break;
    case REQ_KEEP_ALIVE:
        HandleKeepAlive(std::move(item.m_pPacket), item.m_nValue);
        break;
    default:
        qCWarning(lcConnection) << "unknown request" << item.m_nCode;
        break;
    }
    UpdateObservers();
}

bool CSocketThread::CanSend() const
{
    return m_bConnected && !m_bHoldBacklog && m_pSocket;
}

void CSocketThread::HandleSend(std::unique_ptr<Packet> packet)
{
    if (packet->GetQueueStatus() != 0) {
        m_listSendQueue.push_back(std::move(packet));
        if (CanSend())
            FlushSendQueue();
        return;
    }
    // Send now or never: only on a usable connection, and only behind the whole backlog.
    if (!CanSend())
        return;
    FlushSendQueue();
    if (CanSend() && m_listSendQueue.empty())
        SendOne(*packet);
}

void CSocketThread::HandleSendFirst(std::unique_ptr<Packet> packet)
{
    if (!m_bHoldBacklog) {
        packet->SetQueueStatus(0);
        HandleSend(std::move(packet));
        return;
    }
    if (!m_bConnected || !m_pSocket)
        return;
    if (!SendOne(*packet))
        return; // the connection broke; the backlog stays for the next one
    m_bHoldBacklog = false;
    FlushSendQueue();
}

void CSocketThread::FlushSendQueue()
{
    while (CanSend() && !m_listSendQueue.empty()) {
        if (!SendOne(*m_listSendQueue.front()))
            return; // the packet stays at the head for the next connection
        m_listSendQueue.pop_front();
    }
}

bool CSocketThread::SendOne(const Packet& packet)
{
    const int result = m_pSocket->SendPacket(&packet);
    if (result == 1)
        return true;
    // Not sent whole: a refused, failed or cut-short send leaves the stream unusable (the
    // server may hold half a message), so the connection ends here and is reported closed.
    qCDebug(lcConnection) << "send failed with" << result << "- closing the connection";
    m_bConnected = false;
    m_pSocket->ReportClosed();
    m_pSocket->StopWatching();
    m_pSocket->abort();
    return false;
}

void CSocketThread::HandleConnect(const ConnectRequest& request, qint32 successCode)
{
    const quint64 generation = request.m_nGeneration;
    const HttpExchange::CancelCheck overtaken = [this, generation] {
        return m_bStopping.load() || m_nGeneration.load() != generation;
    };
    if (overtaken()) {
        qCDebug(lcConnection) << "connect overtaken by a disconnect or reset; skipped";
        return;
    }
    if (m_pSocket || !m_pOwner) {
        Notify(MailboxItem(NTF_CONNECT_FAILED));
        return;
    }
    m_pSocket = std::make_unique<CClientSocket>(this);
    m_pSocket->Init();
    CClientSocket& socket = *m_pSocket;
    const ConnectionSettings& settings = request.m_settings;
    bool connected = false;
    if (settings.m_nUseProxy != 0) {
        connected = HttpExchange::OpenTunnel(socket, request.m_listServers, settings, overtaken);
    } else {
        for (const ServerAddress& server : request.m_listServers) {
            connected = HttpExchange::Connect(socket, server.m_strHost, server.m_nPort,
                                              settings.m_nConnectTimeoutMs, overtaken);
            if (connected || overtaken())
                break;
        }
    }
    if (overtaken()) {
        qCDebug(lcConnection) << "connect overtaken by a disconnect or reset; abandoned";
        DestroySocket();
        return;
    }
    m_bConnected = connected;
    if (!connected) {
        qCDebug(lcConnection) << "connect failed";
        Notify(MailboxItem(NTF_CONNECT_FAILED));
        return;
    }
    qCDebug(lcConnection) << "connected to" << socket.peerName() << socket.peerPort();
    socket.WatchForClose();
    m_bHoldBacklog = request.m_hold == BacklogHold::UntilSendFirst;
    Notify(MailboxItem(successCode));
    // The backlog leaves before any request posted after this one.
    FlushSendQueue();
    // Bytes that came in with the proxy's reply, while the signals were held.
    if (m_pSocket && m_pSocket->state() == QAbstractSocket::ConnectedState &&
        m_pSocket->bytesAvailable() > 0)
        m_pSocket->OnReceive();
}

void CSocketThread::HandleReset(ResetMode mode)
{
    DestroySocket();
    if (mode == ResetMode::DiscardBacklog)
        m_listSendQueue.clear();
}

void CSocketThread::HandleDiscardBacklog()
{
    if (m_listSendQueue.empty())
        return;
    MailboxItem item(NTF_BACKLOG_DISCARDED);
    item.m_listPackets.reserve(m_listSendQueue.size());
    for (auto& packet : m_listSendQueue)
        item.m_listPackets.push_back(std::move(packet));
    m_listSendQueue.clear();
    Notify(std::move(item));
}

void CSocketThread::HandleKeepAlive(std::unique_ptr<Packet> ping, int intervalMs)
{
    m_pKeepAlivePacket = std::move(ping);
    if (!m_pKeepAlivePacket || intervalMs <= 0) {
        m_pKeepAlivePacket.reset();
        if (m_pKeepAliveTimer)
            m_pKeepAliveTimer->stop();
        return;
    }
    if (!m_pKeepAliveTimer) {
        m_pKeepAliveTimer = std::make_unique<QTimer>();
        QObject::connect(m_pKeepAliveTimer.get(), &QTimer::timeout, m_pKeepAliveTimer.get(),
                         [this] { OnKeepAliveTick(); });
    }
    m_pKeepAliveTimer->start(intervalMs);
}

void CSocketThread::OnKeepAliveTick()
{
    // Requests are handled one at a time: a tick inside a request's own wait is skipped, and so
    // is one without a connection (a PING is no use in a backlog).
    if (m_bHandling || !m_bConnected || !m_pSocket || !m_pKeepAlivePacket)
        return;
    m_bHandling = true;
    HandleSend(PacketCopy::AsSent(*m_pKeepAlivePacket));
    UpdateObservers();
    m_bHandling = false;
}

void CSocketThread::DestroySocket()
{
    if (m_pSocket) {
        m_pSocket->StopWatching(); // closing it ourselves is not the server closing it
        m_pSocket->abort();
        m_pSocket.reset();
    }
    m_bConnected = false;
    m_bHoldBacklog = false;
}

void CSocketThread::Notify(MailboxItem item)
{
    if (m_pOwner)
        m_pOwner->Post(std::move(item));
}

void CSocketThread::OnSocketClosed(int socketError)
{
    // From now on posts queue instead of reaching the dead socket.
    m_bConnected = false;
    m_bHoldBacklog = false;
    UpdateObservers();
    Notify(MailboxItem(NTF_SOCKET_CLOSED, socketError));
}

void CSocketThread::OnPacketReceived(std::unique_ptr<Packet> packet)
{
    Notify(MailboxItem(NTF_PACKET, std::move(packet)));
}

void CSocketThread::UpdateObservers()
{
    m_state.store(!m_pSocket ? State::Idle : m_bConnected ? State::Connected : State::Failed);
    m_nQueued.store(qsizetype(m_listSendQueue.size()));
}
