#pragma once

// The thread that owns the protocol connection. Everything that touches the socket - connect,
// the proxy exchange, every send, every receive - runs here; the user-interface thread talks to
// it only through its request mailbox and hears back through the owner's notification mailbox.
//
// Send queue. A packet with queue status 1 is kept until a connection takes it whole: it waits
// while there is no connection, survives Reset(ResetMode::KeepBacklog) and a lost connection,
// and a send that failed part-way leaves it at the head of the queue for the next connection.
// A packet with queue status 0 is sent at once after everything queued, or dropped when there
// is no usable connection.
//
// A lost connection. When the server closes the connection (or a send breaks it) the thread
// clears "connected" at once, so that later posts queue instead of reaching the dead socket,
// and sends exactly one NTF_SOCKET_CLOSED. The socket object stays until a disconnect or reset.
//
// Reconnecting without losing messages. The session:
//   1. calls Reset(ResetMode::KeepBacklog) before each attempt (the backlog stays queued);
//   2. posts PostConnect(servers, NTF_RECONNECTED, settings, BacklogHold::UntilSendFirst):
//      once connected, the backlog is held back;
//   3. on NTF_RECONNECTED posts PostSendFirst(RECONNECT): RECONNECT goes out first, then the
//      backlog follows in order, and normal sending resumes. Until then status-1 posts join
//      the held backlog and status-0 posts are dropped (the server does not know the user yet).
// A new sign-on calls Reset(ResetMode::DiscardBacklog) (or just posts PostDisconnect(), which
// keeps the queue) and connects with BacklogHold::None: the queue leaves at once on connect,
// ahead of anything posted afterwards.
//
// Ending a session. A backlog left when the session ends would otherwise go out on the next
// connection ahead of its sign-on, where the server drops it. PostDiscardBacklog() (handled in
// order, after every send posted before it) empties the queue and hands the packets back in
// one NTF_BACKLOG_DISCARDED, so the session can tell the user what was not sent.

#include "net/ConnectionSettings.h"
#include "net/MailboxItem.h"
#include "net/ServerAddress.h"

#include <QLoggingCategory>
#include <QThread>

#include <atomic>
#include <deque>
#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcConnection)

class CClientSocket;
class Packet;
class QTimer;

enum class BacklogHold
{
    None,           // the queue leaves as soon as the connection stands
    UntilSendFirst, // the queue waits for REQ_SEND_FIRST after the connection stands
};

enum class ResetMode : qint32
{
    KeepBacklog = 0,    // reconnection attempt: status-1 messages stay queued
    DiscardBacklog = 1, // new sign-on: the queue and every waiting request are discarded
};

// The pointer of REQ_CONNECT: a copy of the session's server list and how to reach them.
struct ConnectRequest
{
    ServerList m_listServers;
    ConnectionSettings m_settings; // "UseProxy", "Proxy", "Port" and the time bounds
    BacklogHold m_hold = BacklogHold::None;
    quint64 m_nGeneration = 0; // set by PostConnect
};

class CSocketThread : public QThread
{
    Q_OBJECT
public:
    // Requests (session -> socket thread).
    static constexpr qint32 REQ_SEND_PACKET = 1076;
    static constexpr qint32 REQ_SEND_FIRST = 1077; // send this packet ahead of a held backlog
    static constexpr qint32 REQ_DISCONNECT = 1079;
    static constexpr qint32 REQ_CONNECT = 1080;
    static constexpr qint32 REQ_SET_OWNER = 1082;
    static constexpr qint32 REQ_RESET = 1084;
    static constexpr qint32 REQ_DISCARD_BACKLOG = 1085;
    static constexpr qint32 REQ_KEEP_ALIVE = 1086;
    // Notifications (socket thread -> session).
    static constexpr qint32 NTF_PACKET = 1075;
    static constexpr qint32 NTF_SOCKET_CLOSED = 1078;
    static constexpr qint32 NTF_CONNECT_FAILED = 1081;
    static constexpr qint32 NTF_SIGNON_CONNECTED = 1106;
    static constexpr qint32 NTF_RECONNECTED = 1107;
    // The packets of a discarded backlog (m_listPackets); sent only when there were any.
    static constexpr qint32 NTF_BACKLOG_DISCARDED = 1109;
    // The wake-up event of both mailboxes.
    static constexpr qint32 WAKE_MAILBOX = Mailbox::kWakeMailbox;

    enum class State
    {
        Idle,      // no socket
        Connected, // the last connect succeeded
        Failed,    // the last connect failed; a further connect fails at once
    };

    explicit CSocketThread(QObject* parent = nullptr);
    // Stops the event loop and waits for the thread (a connect under way gives up at once);
    // the socket is closed on its own thread.
    ~CSocketThread() override;

    // --- Requests: any thread (normally the user-interface thread). Handled in posting order.
    void PostRequest(MailboxItem item);
    // REQ_SET_OWNER: owner receives every notification from now on (not owned; outlives us).
    void SetOwner(Mailbox* owner);
    // REQ_SEND_PACKET: the packet's queue status says whether it may wait in the queue.
    void PostPacket(std::unique_ptr<Packet> packet);
    // REQ_SEND_FIRST: on a connection whose backlog is held, sends packet first, then the
    // backlog; otherwise it behaves like PostPacket with queue status 0.
    void PostSendFirst(std::unique_ptr<Packet> packet);
    // REQ_CONNECT: connect to the first server of servers that answers (through the proxy when
    // settings.m_nUseProxy is set) and notify successCode, or NTF_CONNECT_FAILED.
    void PostConnect(const ServerList& servers, qint32 successCode,
                     const ConnectionSettings& settings, BacklogHold hold = BacklogHold::None);
    // REQ_DISCONNECT: destroy the socket; the send queue stays.
    void PostDisconnect();
    // REQ_DISCARD_BACKLOG: empty the send queue; what it held comes back in
    // NTF_BACKLOG_DISCARDED. Packets posted afterwards queue as usual.
    void PostDiscardBacklog();
    // REQ_KEEP_ALIVE: from now on a copy of ping is sent every intervalMs while a connection
    // stands (skipped while there is none; behind a held backlog it waits with it). The timer
    // runs here, so the keep-alive goes on however busy the user-interface thread is. A null
    // packet or an interval of 0 stops it.
    void SetKeepAlive(std::unique_ptr<Packet> ping, int intervalMs);
    // A disconnect or reset overtakes every connect posted before it: one still waiting is
    // skipped and one under way gives up within a fraction of a second; neither notifies.
    // Destroys the socket and clears "connected". Requests still waiting are discarded, except
    // an owner change, a keep-alive setting and - with KeepBacklog - the queue-status-1 packets, which stay queued in
    // order. With DiscardBacklog the send queue is emptied too. Takes effect on the socket
    // thread after the request being handled now and before any request posted afterwards.
    void Reset(ResetMode mode);

    // --- Observers for tests and diagnostics; safe from any thread, may lag one request.
    State CurrentState() const { return m_state.load(); }
    qsizetype QueuedCount() const { return m_nQueued.load(); }

protected:
    void run() override;

private:
    friend class CSocketThreadReceiver;
    friend class CClientSocket;

    void DrainRequests();
    void Handle(MailboxItem& item);
    void HandleSend(std::unique_ptr<Packet> packet);
    void HandleSendFirst(std::unique_ptr<Packet> packet);
    void HandleConnect(const ConnectRequest& request, qint32 successCode);
    void HandleReset(ResetMode mode);
    void HandleDiscardBacklog();
    void HandleKeepAlive(std::unique_ptr<Packet> ping, int intervalMs);
    void OnKeepAliveTick();
    void DestroySocket();
    bool CanSend() const; // connected, and the backlog is not held
    void FlushSendQueue();
    // Sends one packet; false when the connection cannot take it (the socket is then shut).
    bool SendOne(const Packet& packet);
    void Notify(MailboxItem item);
    void OnSocketClosed(int socketError); // from CClientSocket, socket thread
    void OnPacketReceived(std::unique_ptr<Packet> packet);
    void UpdateObservers();

    // Fields, socket thread only unless noted.
    Mailbox m_requests; // m_csMailbox + m_listRequests; any thread
    std::deque<std::unique_ptr<Packet>> m_listSendQueue;
    bool m_bConnected = false;   // the last connect succeeded and the connection still stands
    bool m_bHoldBacklog = false; // connected, but the queue waits for REQ_SEND_FIRST
    bool m_bHandling = false;    // a request is being handled (its waits may run events)
    std::unique_ptr<CClientSocket> m_pSocket;
    Mailbox* m_pOwner = nullptr;
    std::unique_ptr<QObject> m_pReceiver; // lives on this thread; gets the wake-ups
    std::unique_ptr<QTimer> m_pKeepAliveTimer; // made and ended on this thread
    std::unique_ptr<Packet> m_pKeepAlivePacket;

    std::atomic<quint64> m_nGeneration{0}; // bumped by every disconnect and reset; any thread
    std::atomic<bool> m_bStopping{false};
    std::atomic<State> m_state{State::Idle};
    std::atomic<qsizetype> m_nQueued{0};
};
