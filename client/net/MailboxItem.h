#pragma once

// The unit of the two mailboxes between the user-interface thread and the socket thread, and
// the mailbox itself. A mailbox is a queue guarded by a mutex that is held only to push or pop;
// the receiving object is woken by a posted event and drains the queue on its own thread.

#include <QDeadlineTimer>
#include <QEvent>
#include <QMutex>
#include <QObject>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Packet;
class Mailbox;
struct ConnectRequest;

// One request (session -> socket thread) or notification (socket thread -> session).
// Movable only: what it points to belongs to whoever holds the item.
struct MailboxItem
{
    MailboxItem();
    explicit MailboxItem(qint32 code, qint32 value = 0);
    MailboxItem(qint32 code, std::unique_ptr<Packet> packet);
    ~MailboxItem();
    MailboxItem(MailboxItem&&) noexcept;
    MailboxItem& operator=(MailboxItem&&) noexcept;
    MailboxItem(const MailboxItem&) = delete;
    MailboxItem& operator=(const MailboxItem&) = delete;

    qint32 m_nCode = 0;
    // REQ_SEND_PACKET, REQ_SEND_FIRST: the packet to send; NTF_PACKET: the packet received.
    std::unique_ptr<Packet> m_pPacket;
    // REQ_CONNECT: the servers to try and how to reach them.
    std::unique_ptr<ConnectRequest> m_pConnect;
    // NTF_BACKLOG_DISCARDED: the queued packets that will never be sent, oldest first.
    std::vector<std::unique_ptr<Packet>> m_listPackets;
    // REQ_SET_OWNER: the mailbox that receives the notifications (not owned).
    Mailbox* m_pOwner = nullptr;
    // NTF_SOCKET_CLOSED: the socket error (QAbstractSocket::SocketError);
    // REQ_RESET: the reset mode; otherwise 0.
    qint32 m_nValue = 0;
};

// Thread-safe queue of MailboxItem. Post() may be called from any thread; Take() and Drain()
// belong to the receiver's thread. Each Post() makes sure a wake-up event is pending for the
// receiver; several posts before the receiver runs share one wake-up.
//
// The receiver handles the wake-up in its event():
//     if (e->type() == Mailbox::WakeEventType()) { DrainMine(); return true; }
// where DrainMine() calls m_mailbox.Drain(handler). Drain() may also run from a timer or the
// idle hook (DrainWhenIdle); items are always handled one at a time in posting order, and a
// handler may re-enter Drain() (a modal dialog's loop), which simply goes on with the next item.
class Mailbox
{
public:
    // WAKE_MAILBOX: the wake-up event's type number (QEvent::User + 83, registered).
    static constexpr int kWakeMailbox = 1083;

    explicit Mailbox(QObject* receiver = nullptr);
    Mailbox(const Mailbox&) = delete;
    Mailbox& operator=(const Mailbox&) = delete;

    // The object whose event() receives the wake-up. Set it before the first Post().
    void SetReceiver(QObject* receiver);
    QObject* Receiver() const { return m_pReceiver.load(); }

    void Post(MailboxItem item);
    std::optional<MailboxItem> Take();
    // Hands every waiting item to handler, oldest first; the lock is not held while it runs.
    // Returns the number of items handled.
    int Drain(const std::function<void(MailboxItem&)>& handler);
    // The same, but stops once until has passed (after one item at least); what is left
    // stays queued and a wake-up is posted for it, so the thread's other events run between.
    int Drain(const std::function<void(MailboxItem&)>& handler, const QDeadlineTimer& until);
    // Under one lock: removes the waiting items for which remove() is true (the rest keep
    // their order), then appends item. No post in between can slip ahead of item.
    void PostReplacing(const std::function<bool(const MailboxItem&)>& remove, MailboxItem item);
    // The receiver took a wake-up without draining, because a drain is already under way on
    // its thread (it takes the items when it resumes); the next post wakes it again.
    void WakeTaken() { m_bWakePending.store(false); }
    bool IsEmpty() const;
    qsizetype Size() const;

    static QEvent::Type WakeEventType();

    // Calls drain() each time the event loop of context's thread is about to wait
    // (QAbstractEventDispatcher::aboutToBlock); the connection ends with context.
    static void DrainWhenIdle(QObject* context, std::function<void()> drain);

private:
    void Wake();

    mutable QMutex m_csMailbox;
    std::deque<MailboxItem> m_listItems;
    std::atomic<QObject*> m_pReceiver{nullptr};
    std::atomic<bool> m_bWakePending{false};
};
