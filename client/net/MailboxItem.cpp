/*
 * Carries items from posting threads to one receiver object. Posting queues an item under the
 * mutex and then sends the receiver a wake-up event, which it must answer by calling Drain. Drain
 * takes one item at a time and runs the handler with the mutex released, so a handler may post
 * again.
 */
#include "net/MailboxItem.h"

#include "Packet.h"
#include "net/SocketThread.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QMutexLocker>
#include <QThread>

// The special members are defined here because destroying the owned packet needs the complete
// Packet type.
MailboxItem::MailboxItem() = default;
MailboxItem::MailboxItem(qint32 code, qint32 value) : m_nCode(code), m_nValue(value) {}
MailboxItem::MailboxItem(qint32 code, std::unique_ptr<Packet> packet)
    : m_nCode(code), m_pPacket(std::move(packet))
{
}
MailboxItem::~MailboxItem() = default;
MailboxItem::MailboxItem(MailboxItem&&) noexcept = default;
MailboxItem& MailboxItem::operator=(MailboxItem&&) noexcept = default;

Mailbox::Mailbox(QObject* receiver) : m_pReceiver(receiver) {}

void Mailbox::SetReceiver(QObject* receiver)
{
    m_pReceiver.store(receiver);
    // Items posted while there was no receiver caused no wake-up, so they are announced now.
    if (!IsEmpty())
        Wake();
}

QEvent::Type Mailbox::WakeEventType()
{
    // Qt hands out another free number if the wanted one is taken, so receivers must compare with
    // this function's result and not with the constant.
    static const auto type = QEvent::Type(QEvent::registerEventType(kWakeMailbox));
    return type;
}

void Mailbox::Wake()
{
    QObject* receiver = m_pReceiver.load();
    // Leaves before the flag is set; otherwise it would claim a wake-up that was never posted and
    // hold back later ones.
    if (!receiver)
        return;
    // One pending wake-up is enough: the drain it triggers takes everything queued by then.
    if (!m_bWakePending.exchange(true))
        QCoreApplication::postEvent(receiver, new QEvent(WakeEventType()));
}

void Mailbox::Post(MailboxItem item)
{
    {
        QMutexLocker lock(&m_csMailbox);
        m_listItems.push_back(std::move(item));
    }
    Wake();
}

// Removal and insertion happen under one lock, so no reader sees the queue between them. With A,
// B, C waiting and B matched, the queue becomes A, C, item. The predicate runs under that lock and
// should not call back into the mailbox.
void Mailbox::PostReplacing(const std::function<bool(const MailboxItem&)>& remove, MailboxItem item)
{
    std::deque<MailboxItem> removed; // freed after the lock is released
    {
        QMutexLocker lock(&m_csMailbox);
        std::deque<MailboxItem> kept;
        for (auto& waiting : m_listItems)
            (remove(waiting) ? removed : kept).push_back(std::move(waiting));
        kept.push_back(std::move(item));
        m_listItems.swap(kept);
    }
    Wake();
}

std::optional<MailboxItem> Mailbox::Take()
{
    QMutexLocker lock(&m_csMailbox);
    if (m_listItems.empty())
        return std::nullopt;
    MailboxItem item = std::move(m_listItems.front());
    m_listItems.pop_front();
    return item;
}

int Mailbox::Drain(const std::function<void(MailboxItem&)>& handler)
{
    return Drain(handler, QDeadlineTimer(QDeadlineTimer::Forever));
}

int Mailbox::Drain(const std::function<void(MailboxItem&)>& handler, const QDeadlineTimer& until)
{
    // Cleared before taking: a post from now on wakes us again, so nothing can be missed.
    m_bWakePending.store(false);
    int handled = 0;
    while (auto item = Take()) {
        handler(*item);
        ++handled;
        // Checked after the handler, so even an expired deadline lets one item through. If time
        // runs out after the second of five items, the result is 2 and a new wake-up covers the
        // other three.
        if (until.hasExpired()) {
            if (!IsEmpty())
                Wake();
            break;
        }
    }
    return handled;
}

// The answer can be outdated as soon as the lock is released, since other threads may post or
// take.
bool Mailbox::IsEmpty() const
{
    QMutexLocker lock(&m_csMailbox);
    return m_listItems.empty();
}

qsizetype Mailbox::Size() const
{
    QMutexLocker lock(&m_csMailbox);
    return qsizetype(m_listItems.size());
}

// The drain runs directly in the dispatcher's thread each time its event loop is about to sleep,
// until context is destroyed. A thread without a dispatcher yet gets no connection, so call this
// once it has one.
void Mailbox::DrainWhenIdle(QObject* context, std::function<void()> drain)
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(context->thread());
    if (!dispatcher)
        return;
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, context, std::move(drain),
                     Qt::DirectConnection);
}
