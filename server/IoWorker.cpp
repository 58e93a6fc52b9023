/*
 * Runs one epoll loop on its own thread that reads, frames, limits and writes the bytes of the
 * connections handed to it. Calls from other threads become commands in a locked queue, and an
 * eventfd wakes the loop to run them. Bytes from a socket go through the framer and the limit
 * checks to the sink as packets, while output waits in the connection's entry until the kernel
 * takes it. The entries have no lock, since they belong to the socket thread until the destructor
 * has joined it. A close can happen deep inside a read or a write and destroys the entry, so
 * callers go by the return value or look the connection up again.
 */
#include "IoWorker.h"

#include <QLoggingCategory>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>

Q_LOGGING_CATEGORY(lcIo, "qv.server.conn", QtWarningMsg)

namespace {
using Clock = std::chrono::steady_clock;
constexpr auto kSweepInterval = std::chrono::seconds(1);
constexpr int kMaxEvents = 256;
// With four reads per wake-up, one connection hands over at most 256 KiB before the others get
// their turn.
constexpr qsizetype kReadChunk = 64 * 1024;
// Read at most this much from one connection per wake-up, so one fast sender cannot hold the
// thread; what is left keeps the socket readable for the next wake-up.
constexpr int kReadsPerWake = 4;

// Whether the header at the start of these bytes names RECONNECT, whose contact list may make
// it larger than the other messages allowed before sign-on.
bool HeadNamesReconnect(const QByteArray& head)
{
    // The header may still be incomplete. The first command line decides, and one cut off in the
    // middle of its value does not match, so the smaller limit then applies.
    for (const QByteArray& raw : head.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty())
            return false; // end of the header
        if (line.size() > 8 && qstrnicmp(line.constData(), "command:", 8) == 0)
            return line.sliced(8).trimmed().toLower() == "reconnect";
    }
    return false;
}

// An interrupted call counts as "try later" too: epoll is level-triggered here, so a socket that
// is still ready is reported again on the next wait.
bool WouldBlock(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}
} // namespace

struct CIoWorker::Entry
{
    int m_nFd = -1;
    PacketFramer m_framer;
    std::shared_ptr<COutputGauge> m_pGauge;
    double m_dTokens = 0;
    Clock::time_point m_lastRefill;
    Clock::time_point m_connected, m_lastRead, m_lastWritten;
    quint64 m_nConn = 0;
    // Whatever is counted here must be taken off the shared total when the connection goes, or the
    // total would creep up to its limit and stay there.
    qint64 m_nCounted = 0; // this connection's share of the input total
    QByteArray m_baOut;    // bytes the kernel has not taken yet, from m_nOutStart on
    qsizetype m_nOutStart = 0;
    QByteArray m_baHead; // first bytes of the message being framed, before sign-on
    quint32 m_nWatched = 0; // the epoll events asked for
    bool m_bSignedOn = false;
    bool m_bChecking = false; // since m_checkingSince
    Clock::time_point m_checkingSince;
    bool m_bAnnounced = false; // a sign-on request has been framed
    bool m_bPaused = false;
    bool m_bCloseWhenSent = false;
    explicit Entry(qint64 maxParam) : m_framer(maxParam) {}
    qint64 Unsent() const { return m_baOut.size() - m_nOutStart; }
};

// The limits, the sink and the total are held by reference and must outlive the worker. The thread
// starts last because its loop uses both descriptors at once.
CIoWorker::CIoWorker(const CFloodLimits& limits, IIoSink& sink, std::atomic<qint64>& inputTotal)
    : m_limits(limits), m_sink(sink), m_nInputTotal(inputTotal), m_readBuffer(kReadChunk)
{
    m_nEpoll = epoll_create1(EPOLL_CLOEXEC);
    m_nWake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_nEpoll < 0 || m_nWake < 0)
        qFatal("qvserverd: cannot create the socket thread's epoll set: %s", strerror(errno));
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = 0; // connection ids start at 1
    epoll_ctl(m_nEpoll, EPOLL_CTL_ADD, m_nWake, &ev);
    m_thread = std::thread([this] { Loop(); });
}

CIoWorker::~CIoWorker()
{
    // The flag has to be set before the wake-up: with no connections the loop waits without a
    // timeout, and if it woke to an unset flag it would go back to sleep and the join would hang.
    // The entries may be touched after the join. No closed events are sent for them.
    m_bStop = true;
    const quint64 one = 1;
    (void)!::write(m_nWake, &one, sizeof one);
    m_thread.join();
    for (auto& [conn, entry] : m_entries) {
        ::close(entry->m_nFd);
        m_nInputTotal -= entry->m_nCounted;
    }
    m_entries.clear();
    {
        // Descriptors handed over but never adopted.
        std::lock_guard lock(m_mutex);
        for (const Command& command : m_commands)
            if (command.m_kind == Command::Kind::Adopt)
                ::close(int(command.m_nDescriptor));
    }
    ::close(m_nWake);
    ::close(m_nEpoll);
}

void CIoWorker::Loop()
{
    pthread_setname_np(pthread_self(), "qvserverd io");
    epoll_event events[kMaxEvents];
    while (!m_bStop) {
        // With no connections there is nothing to sweep, so the wait lasts until a command
        // arrives.
        int timeout = -1;
        if (!m_entries.empty()) {
            // Rounded up, because with 0.4 ms left a timeout of 0 would make the loop spin until
            // the sweep is due. A sweep already overdue gives a negative value, which is raised to
            // 0, as -1 would mean waiting forever.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_nextSweep - Clock::now());
            timeout = int(std::max<qint64>(0, left.count()));
        }
        const int n = epoll_wait(m_nEpoll, events, kMaxEvents, timeout);
        if (n < 0 && errno != EINTR)
            qFatal("qvserverd: epoll_wait failed: %s", strerror(errno));
        for (int i = 0; i < n && !m_bStop; ++i) {
            if (events[i].data.u64 == 0)
                RunCommands();
            else
                OnReady(events[i].data.u64, events[i].events);
        }
        if (!m_entries.empty() && Clock::now() >= m_nextSweep) {
            Sweep();
            m_nextSweep = Clock::now() + kSweepInterval;
        }
    }
}

// Only the command that finds the queue empty writes to the eventfd. RunCommands takes the whole
// queue at once, so a queue with something in it already has its wake-up on the way.
void CIoWorker::Post(Command command)
{
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        wake = m_commands.empty();
        m_commands.push_back(std::move(command));
    }
    if (wake) {
        const quint64 one = 1;
        (void)!::write(m_nWake, &one, sizeof one);
    }
}

void CIoWorker::Adopt(quint64 conn, qintptr descriptor, std::shared_ptr<COutputGauge> gauge)
{
    Post({Command::Kind::Adopt, conn, descriptor, {}, false, std::move(gauge)});
}

void CIoWorker::Write(quint64 conn, QByteArray bytes, bool closeAfter)
{
    Post({Command::Kind::Write, conn, -1, std::move(bytes), closeAfter, {}});
}

void CIoWorker::Abort(quint64 conn)
{
    Post({Command::Kind::Abort, conn, -1, {}, false, {}});
}

void CIoWorker::SetSignedOn(quint64 conn, bool signedOn)
{
    Post({Command::Kind::SignedOn, conn, -1, {}, signedOn, {}});
}

void CIoWorker::SetChecking(quint64 conn, bool checking)
{
    Post({Command::Kind::Checking, conn, -1, {}, checking, {}});
}

void CIoWorker::PauseReading(quint64 conn, bool pause)
{
    Post({Command::Kind::Pause, conn, -1, {}, pause, {}});
}

void CIoWorker::RunCommands()
{
    // The counter first, then the queue: a command posted in between is in the queue taken
    // now, one posted after it wakes the next wait.
    quint64 count = 0;
    (void)!::read(m_nWake, &count, sizeof count);
    std::vector<Command> commands;
    {
        // The lock covers just the swap, so posting threads do not wait for the socket calls made
        // while the commands run.
        std::lock_guard lock(m_mutex);
        commands.swap(m_commands);
    }
    for (Command& command : commands)
        Run(command);
}

void CIoWorker::AdoptSocket(Command& command)
{
    const int fd = int(command.m_nDescriptor);
    auto entry = std::make_unique<Entry>(m_limits.m_nMaxMessageBytes);
    entry->m_nFd = fd;
    entry->m_pGauge = std::move(command.m_pGauge);
    entry->m_nConn = command.m_nConn;
    // A new connection starts with its full burst, so the messages it sends right after connecting
    // are not taken for a flood.
    entry->m_dTokens = m_limits.m_nBurst;
    entry->m_lastRefill = entry->m_connected = entry->m_lastRead = entry->m_lastWritten =
        Clock::now();
    // Replies are small and latency matters more than packet count; each turn's bytes for
    // a peer already go out in one write.
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    const int flags = fcntl(fd, F_GETFL);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = command.m_nConn;
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0 ||
        epoll_ctl(m_nEpoll, EPOLL_CTL_ADD, fd, &ev) != 0) {
        qCWarning(lcIo) << "cannot watch a new connection:" << strerror(errno);
        ::close(fd);
        // The entry is not in the map yet, so Close would find nothing to do. The event is built
        // here instead, its kind being Closed by default, so the server still learns that the
        // connection is gone.
        std::vector<CIoEvent> closed(1);
        closed[0].m_nConn = command.m_nConn;
        m_sink.PushEvents(closed);
        return;
    }
    entry->m_nWatched = EPOLLIN;
    // The sweep time went stale while no connections were held, so the first one starts it afresh.
    if (m_entries.empty())
        m_nextSweep = Clock::now() + kSweepInterval;
    m_entries.emplace(command.m_nConn, std::move(entry));
}

void CIoWorker::Run(Command& command)
{
    if (command.m_kind == Command::Kind::Adopt) {
        AdoptSocket(command);
        return;
    }
    // The server may post commands before it has heard that a connection closed; those are dropped
    // here.
    const auto it = m_entries.find(command.m_nConn);
    if (it == m_entries.end())
        return;
    Entry& entry = *it->second;
    switch (command.m_kind) {
    case Command::Kind::Abort:
        Close(command.m_nConn);
        return;
    case Command::Kind::SignedOn:
        // Clearing the state clears both flags, so the smaller message limit applies again until
        // another sign-on request is framed. The read time restarts because the idle limit counts
        // from it once signed on.
        entry.m_bSignedOn = entry.m_bAnnounced = command.m_bFlag;
        entry.m_lastRead = Clock::now();
        return;
    case Command::Kind::Pause:
        entry.m_bPaused = command.m_bFlag;
        Watch(entry);
        return;
    case Command::Kind::Checking:
        // A repeated state must be ignored: a second "true" would restart the check's clock, and a
        // second "false" would credit the same wait twice. Example: connected at 0 s and checked
        // from 5 s to 25 s, m_connected moves to 20 s, so a 30-second limit ends at 50 s.
        if (command.m_bFlag == entry.m_bChecking)
            return;
        entry.m_bChecking = command.m_bFlag;
        // A sign-on storm can keep a check waiting in the hash queue for a while; the peer
        // keeps the rest of its own time.
        if (entry.m_bChecking)
            entry.m_checkingSince = Clock::now();
        else
            entry.m_connected += Clock::now() - entry.m_checkingSince;
        return;
    default:
        break;
    }
    if (!command.m_baBytes.isEmpty()) {
        if (entry.Unsent() == 0) {
            entry.m_lastWritten = Clock::now(); // the wait for the peer starts now
            entry.m_baOut = std::move(command.m_baBytes);
            entry.m_nOutStart = 0;
        } else {
            // Bytes already sent are cut off before appending, otherwise a connection that is
            // never quite drained would keep its sent output in memory.
            if (entry.m_nOutStart > 0) {
                entry.m_baOut.remove(0, entry.m_nOutStart);
                entry.m_nOutStart = 0;
            }
            entry.m_baOut += command.m_baBytes;
        }
        SendPending(entry);
        if (!m_entries.count(command.m_nConn))
            return; // the write failed and closed it
        // Measured after the send attempt, so only what the kernel refused counts against the
        // peer.
        if (entry.Unsent() > m_limits.m_nMaxUnsentBytes) {
            qCInfo(lcIo) << "peer stopped reading; dropped";
            Close(command.m_nConn);
            return;
        }
    }
    if (command.m_bFlag) {
        entry.m_bCloseWhenSent = true;
        if (entry.Unsent() == 0)
            Close(command.m_nConn); // reported as closed, as when the peer closes
    }
}

// Write interest is asked for only while output waits, since an idle socket is nearly always
// writable and would wake the loop without end. Errors and hang-ups are reported even when nothing
// is asked for. m_nWatched changes only on success, so a failed change is tried again at the next
// call.
void CIoWorker::Watch(Entry& entry)
{
    const quint32 wanted = (entry.m_bPaused ? 0u : quint32(EPOLLIN)) |
                           (entry.Unsent() > 0 ? quint32(EPOLLOUT) : 0u);
    if (wanted == entry.m_nWatched)
        return;
    epoll_event ev{};
    ev.events = wanted;
    ev.data.u64 = entry.m_nConn;
    if (epoll_ctl(m_nEpoll, EPOLL_CTL_MOD, entry.m_nFd, &ev) == 0)
        entry.m_nWatched = wanted;
}

void CIoWorker::SendPending(Entry& entry)
{
    qint64 taken = 0;
    while (entry.Unsent() > 0) {
        // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE,
        // which by default ends the process.
        const ssize_t n = ::send(entry.m_nFd, entry.m_baOut.constData() + entry.m_nOutStart,
                                 size_t(entry.Unsent()), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (WouldBlock(errno))
                break;
            // The gauge is updated first, because Close destroys the entry.
            Taken(entry, taken);
            Close(entry.m_nConn);
            return;
        }
        entry.m_nOutStart += n;
        taken += n;
    }
    if (entry.Unsent() == 0) {
        entry.m_baOut = QByteArray();
        entry.m_nOutStart = 0;
    }
    Taken(entry, taken);
    Watch(entry);
}

void CIoWorker::OnReady(quint64 conn, quint32 events)
{
    auto it = m_entries.find(conn);
    if (it == m_entries.end())
        return; // closed earlier in this wake-up
    Entry& entry = *it->second;
    if (events & EPOLLOUT) {
        const qint64 before = entry.Unsent();
        SendPending(entry);
        if (!m_entries.count(conn))
            return;
        // Only progress restarts the output clock, so a peer that takes nothing runs into the idle
        // limit in Sweep.
        if (entry.Unsent() < before)
            entry.m_lastWritten = Clock::now();
        if (entry.Unsent() == 0 && entry.m_bCloseWhenSent) {
            Close(conn);
            return;
        }
    }
    if (!entry.m_bPaused) {
        if (events & (EPOLLIN | EPOLLERR | EPOLLHUP))
            OnReadable(entry); // a broken connection reads as closed
    } else if (events & (EPOLLERR | EPOLLHUP)) {
        Close(conn); // broken while paused: its peer can take nothing more
    }
}

// Reports at half the bound, 512 KiB with the default of 1 MiB, so a connection does not flip
// between waiting and running around one value. The exchange clears the request, which gives one
// event for each time it was set.
void CIoWorker::Taken(Entry& entry, qint64 taken)
{
    COutputGauge& gauge = *entry.m_pGauge;
    const qint64 left = gauge.m_nUnsent -= taken;
    if (left <= m_limits.m_nOutputBound / 2 && gauge.m_bWantDrain.exchange(false)) {
        std::vector<CIoEvent> drained(1);
        drained[0].m_nConn = entry.m_nConn;
        drained[0].m_eKind = CIoEvent::Kind::Drained;
        m_sink.PushEvents(drained);
    }
}

// Tokens return with elapsed time, up to the burst, and fractions are kept. With the defaults, 10
// ms gives back 2 tokens, and a peer sending 1000 messages at once has used up its burst.
bool CIoWorker::TakeToken(Entry& entry)
{
    const Clock::time_point now = Clock::now();
    const double seconds = std::chrono::duration<double>(now - entry.m_lastRefill).count();
    entry.m_lastRefill = now;
    entry.m_dTokens =
        std::min<double>(m_limits.m_nBurst, entry.m_dTokens + seconds * m_limits.m_nRatePerSecond);
    if (entry.m_dTokens < 1.0)
        return false;
    entry.m_dTokens -= 1.0;
    return true;
}

bool CIoWorker::OverSizeLimit(const Entry& entry, qint64 pending) const
{
    if (pending > m_limits.m_nMaxPacketBytes)
        return true;
    // The header is parsed last, when the cheaper tests have not settled it. By default a peer
    // that has not announced itself may have 16 KiB pending, or 1 MiB when the header names
    // RECONNECT.
    return pending > m_limits.m_nMaxSignOnPacketBytes && !entry.m_bSignedOn &&
           !entry.m_bAnnounced && !HeadNamesReconnect(entry.m_baHead);
}

void CIoWorker::OnReadable(Entry& entry)
{
    const quint64 conn = entry.m_nConn;
    for (int i = 0; i < kReadsPerWake; ++i) {
        const ssize_t n = ::read(entry.m_nFd, m_readBuffer.data(), m_readBuffer.size());
        if (n < 0 && WouldBlock(errno))
            return;
        if (n <= 0) {
            Close(conn); // the peer closed, or the connection broke
            return;
        }
        entry.m_lastRead = Clock::now();
        if (!ReadChunk(entry, m_readBuffer.data(), n))
            return;
        // A short read saves the extra call that would just report an empty socket. Should more
        // arrive meanwhile, epoll reports it again.
        if (n < ssize_t(m_readBuffer.size()))
            return; // the kernel held no more
    }
}

bool CIoWorker::ReadChunk(Entry& entry, const char* data, qsizetype size)
{
    const quint64 conn = entry.m_nConn;
    bool drop = false;
    const PacketFramer::Result result =
        entry.m_framer.feed(data, size, [&](std::unique_ptr<Packet> packet) {
            // The framer can hand over further packets from the same chunk after the decision to
            // drop, and these are discarded. Packets accepted before it are still delivered.
            if (drop)
                return;
            if (!TakeToken(entry)) {
                qCInfo(lcIo) << "flooding peer dropped";
                drop = true;
                return;
            }
            // A message that arrived whole in one read was never seen growing: its size is
            // checked here as well.
            qint64 bytes = 0;
            for (const PacketParam& param : packet->m_listParams)
                bytes += param.m_nSize;
            if (bytes > m_limits.m_nMaxPacketBytes) {
                qCInfo(lcIo) << "message over the size limit; dropped";
                drop = true;
                return;
            }
            // Noted as soon as the request is framed, so larger messages sent right behind it are
            // not refused while the server has yet to answer.
            if (!entry.m_bAnnounced) {
                const QString word = packet->m_strCommand.toLower();
                entry.m_bAnnounced =
                    word == QLatin1String("netannounce") || word == QLatin1String("reconnect");
            }
            m_events.push_back({conn, std::move(packet), CIoEvent::Kind::Packet});
        });
    // Pushed before any Close below, so the sink gets a connection's last packets ahead of its
    // closed event.
    if (!m_events.empty())
        m_sink.PushEvents(m_events);
    m_events.clear();
    if (drop || result != PacketFramer::Result::Ok) {
        if (!drop)
            qCInfo(lcIo) << "peer broke the framing rules; dropped";
        Close(conn);
        return false;
    }
    // The message being framed is the last 'pending' bytes of the stream. Before sign-on its
    // first bytes are kept, so its command can be told. (Copied: 'data' is the shared buffer.)
    const qint64 pending = entry.m_framer.pendingBytes();
    if (pending == 0) {
        entry.m_baHead.clear();
    } else if (!entry.m_bSignedOn && !entry.m_bAnnounced) {
        // If the pending bytes fit in this chunk, the message began in it and the head starts
        // anew: with 100 bytes read and 30 pending, it is copied from offset 70. Otherwise the
        // message began earlier and the head is topped up to its maximum.
        const qsizetype keep = PacketFramer::kMaxHeaderBytes;
        if (pending <= size)
            entry.m_baHead = QByteArray(data + size - pending, qMin<qint64>(pending, keep));
        else if (entry.m_baHead.size() < keep)
            entry.m_baHead.append(data, qMin<qsizetype>(size, keep - entry.m_baHead.size()));
    }
    if (OverSizeLimit(entry, pending)) {
        qCInfo(lcIo) << "message over the size limit; dropped";
        Close(conn);
        return false;
    }
    // Negative when a message was completed: from 5000 counted to 200 pending gives -4800. A
    // connection that shrinks is not dropped even if the total is over its limit. The share is
    // stored before the check so that Close takes back the right amount.
    const qint64 grown = pending - entry.m_nCounted;
    entry.m_nCounted = pending;
    if (m_nInputTotal.fetch_add(grown) + grown > m_limits.m_nMaxInputTotal && grown > 0) {
        qCWarning(lcIo) << "input held for all connections over its limit; dropped the one adding";
        Close(conn);
        return false;
    }
    return true;
}

void CIoWorker::Sweep()
{
    const Clock::time_point now = Clock::now();
    const auto signOn = std::chrono::seconds(m_limits.m_nSignOnSeconds);
    const auto idle = std::chrono::seconds(m_limits.m_nIdleSeconds);
    // Late connections are gathered first, because Close erases from the map being walked. A
    // paused connection is spared the silence limit, as its bytes are left unread on purpose, but
    // not the one for output.
    std::vector<quint64> late;
    for (const auto& [conn, entry] : m_entries) {
        const Entry& e = *entry;
        if (!e.m_bSignedOn && !e.m_bChecking && now - e.m_connected > signOn)
            late.push_back(conn);
        else if (e.m_bSignedOn && !e.m_bPaused && now - e.m_lastRead > idle)
            late.push_back(conn);
        else if (e.Unsent() > 0 && now - e.m_lastWritten > idle)
            late.push_back(conn);
    }
    if (!late.empty())
        qCInfo(lcIo) << late.size() << "connections past their time limits closed";
    for (quint64 conn : late)
        Close(conn);
}

// Any reference to the entry is dead after this returns. A second call for the same connection
// finds nothing and reports nothing, so the sink gets one closed event.
void CIoWorker::Close(quint64 conn)
{
    const auto it = m_entries.find(conn);
    if (it == m_entries.end())
        return;
    std::unique_ptr<Entry> entry = std::move(it->second);
    m_entries.erase(it);
    ::close(entry->m_nFd); // also leaves the epoll set
    m_nInputTotal -= entry->m_nCounted;
    std::vector<CIoEvent> closed(1);
    closed[0].m_nConn = conn;
    m_sink.PushEvents(closed);
}
