/*
 * Runs the server on one event-loop thread: it accepts peers, takes parsed packets from the socket
 * threads through a locked inbox, and runs the matching handlers. Pump drives each connection,
 * asking MayRun whether output and time allow another request and then passing it to OnPacket,
 * which checks it and calls the handler inside RunGuarded. What handlers write and queue collects
 * in a turn; EndTurn commits the writes first and only then flushes the output, or holds it until
 * OnSynced reports the turn on disk. Handler depth, the marks and the turn's output list tie these
 * steps together, so output has to go through OnQueue to be undone or sent correctly. Start must
 * succeed before peers can arrive, since it creates the socket workers and the syncer that later
 * steps use.
 */
#include "MessageServer.h"

#include "ClusterRouting.h"
#include "CommitSyncer.h"
#include "ConferenceHandlers.h"
#include "ContactHandlers.h"
#include "MessagingHandlers.h"
#include "Presence.h"
#include "ProfileHandlers.h"
#include "RequestLimits.h"
#include "ResourceLimits.h"
#include "ServerTexts.h"
#include "SignOnHandlers.h"
#include "TransferHandlers.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QLoggingCategory>
#include <QTcpServer>

#include <sys/socket.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcServer, "qv.server", QtWarningMsg)

// Hands each accepted descriptor to the server, which gives it to a socket thread.
class CListener : public QTcpServer
{
public:
    CListener(CMessageServer& server) : QTcpServer(&server), m_server(server) {}

protected:
    void incomingConnection(qintptr descriptor) override { m_server.OnIncoming(descriptor); }

private:
    CMessageServer& m_server;
};

namespace {
const QEvent::Type kInboxEvent = QEvent::Type(QEvent::registerEventType());

// An IPv4 peer on a dual-stack socket shows up as a mapped IPv6 address; it is turned back into
// plain IPv4 text, so one host counts under one key in m_mapUnsignedByAddress. When getpeername
// fails the result is an empty string, and all such peers share that one key.
QString PeerOf(qintptr descriptor)
{
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    if (::getpeername(int(descriptor), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return QString();
    QHostAddress host(reinterpret_cast<sockaddr*>(&address));
    bool mapped = false;
    const quint32 v4 = host.toIPv4Address(&mapped);
    return (mapped ? QHostAddress(v4) : host).toString();
}
} // namespace

const QString COutPacket::kServer = QStringLiteral("SERVER");

namespace {
// The header time of every packet the server sends, in the packets' own format. Formatting the
// local time is costly, so the text is made once per second.
QString PacketTime()
{
    // Starting at -1 makes the first call format the text. The test is for a different second, not
    // a later one, so a clock set back also refreshes it.
    static qint64 s_nSecond = -1;
    static QString s_strTime;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (now != s_nSecond) {
        s_nSecond = now;
        s_strTime =
            QDateTime::fromSecsSinceEpoch(now).toString(QStringLiteral("HH:mm:ss_MM/dd/yyyy"));
    }
    return s_strTime;
}
} // namespace

COutPacket::COutPacket(const QString& to, const char* command, const QString& from)
{
    m_packet.AddFromField(from);
    m_packet.AddCommandField(QString::fromLatin1(command));
    m_packet.AddToField(to);
    m_packet.AddTimeField(PacketTime());
}

COutPacket& COutPacket::Binary(const QByteArray& wire)
{
    m_packet.AddParam("binary", qint32(wire.size()), wire.constData());
    return *this;
}

// The store gets a reference to the database object made just before it, which is why m_pDb is
// declared ahead of m_store. Nothing is opened here; that waits for Start.
CMessageServer::CMessageServer(const CServerOptions& options, QObject* parent)
    : QObject(parent), m_options(options), m_pDb(CDatabase::ForTarget(options.m_strDatabase)),
      m_store(*m_pDb)
{
    m_limits.m_nRatePerSecond = options.m_nRatePerSecond;
    m_limits.m_nBurst = options.m_nRateBurst;
    m_limits.m_nMaxMessageBytes = options.m_nMaxMessageBytes;
    m_limits.m_nMaxPacketBytes = options.m_nMaxPacketBytes;
    m_limits.m_nMaxSignOnPacketBytes = options.m_nMaxSignOnPacketBytes;
    m_limits.m_nMaxInputTotal = options.m_nMaxInputTotal;
    m_limits.m_nMaxUnsentBytes = options.m_nMaxUnsentBytes;
    m_limits.m_nOutputBound = options.m_nOutputBound;
    m_limits.m_nSignOnSeconds = int(options.m_nSignOnSeconds);
    m_limits.m_nIdleSeconds = int(options.m_nIdleSeconds);
    m_clock.start();
    m_pHasher = std::make_unique<CPasswordHasher>(options.m_hashCost, options.m_nHashThreads);
    m_pPresence = std::make_unique<CPresence>(*this);
    m_pSignOn = std::make_unique<CSignOnHandlers>(*this);
    m_pContacts = std::make_unique<CContactHandlers>(*this);
    m_pMessaging = std::make_unique<CMessagingHandlers>(*this);
    m_pProfile = std::make_unique<CProfileHandlers>(*this);
    m_pTransfers = std::make_unique<CTransferHandlers>(*this);
    m_pConferences = std::make_unique<CConferenceHandlers>(*this);
    // Stands in until Start installs cluster routing, so the rest of the code can use m_pRouting
    // without a null check.
    m_pRouting = std::make_unique<CLocalRouting>();

    // A turn ends when the event loop has handled everything that was ready and is about to
    // wait: all sockets readable at once share one commit. Under constant load the loop may
    // not wait for a while, so a short timer ends the turn then.
    m_turnTimer.setSingleShot(true);
    m_turnTimer.setInterval(kMaxTurnMs);
    connect(&m_turnTimer, &QTimer::timeout, this, &CMessageServer::EndTurn);
    if (auto* dispatcher = QAbstractEventDispatcher::instance(thread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            if (!m_bTurnScheduled)
                return;
            // Keeps commits at least kMinTurnMs apart. If the last commit was 1 ms ago and the
            // timer has 4 ms left, it is restarted with 1 ms; if it has 1 ms or less left, it is
            // not touched.
            const qint64 since = m_lastCommit.elapsed();
            if (since >= kMinTurnMs)
                EndTurn();
            else if (m_turnTimer.remainingTime() > kMinTurnMs - since)
                m_turnTimer.start(int(kMinTurnMs - since)); // idle: end it once the gap is up
        });
    m_lastCommit.start();
}

CMessageServer::~CMessageServer()
{
    // The socket threads stop first, then the connections go: their close must not reach
    // handlers that are already gone.
    m_ioWorkers.clear();
    // The loop runs over a copy because OnClosed removes entries from m_mapConnections.
    const auto connections = m_mapConnections;
    for (CClientConnection* conn : connections)
        delete conn;
    // EndTurn will not run again, so the writes of an unfinished turn are committed here.
    m_pDb->commitTurn();
    m_pSyncer.reset();
}

// Returns false with *error set when the log, the cluster or the listening port cannot be had.
// Listening comes last, so that the database, routing and workers are in place before the first
// peer.
bool CMessageServer::Start(QString* error)
{
    m_pDb->open(m_options.m_strDatabase);
    // The cast comes first so the product is worked out in 64 bits: 2048 MiB is 2147483648 bytes,
    // one more than a signed 32-bit integer holds.
    const qint64 walLimit = qint64(m_options.m_nWalLimitMiB) * 1024 * 1024;
    m_pDb->setLogLimit(walLimit);
    m_pDb->setMaxSize(m_options.m_nMaxDatabaseBytes);
    m_pSyncer =
        m_pDb->createSyncer(walLimit, [this](quint64 turn, bool ok) { OnSynced(turn, ok); });
    if (!m_pSyncer->IsReady()) {
        *error = QStringLiteral("cannot open the write-ahead log of the database");
        return false;
    }
    if (!m_options.m_listCluster.isEmpty()) {
        // Replaces the local routing only after it has started; on failure m_pRouting still holds
        // the local one.
        auto cluster = std::make_unique<CClusterRouting>(*this, m_options.m_nClusterLeaseMs);
        if (!cluster->Start(m_options.m_listCluster, error))
            return false;
        m_pRouting = std::move(cluster);
    }
    // OnIncoming picks a worker by a running number modulo the size of this list, so it needs at
    // least one entry before connections arrive.
    for (int i = 0; i < m_options.m_nIoThreads; ++i) {
        m_ioWorkers.push_back(std::make_unique<CIoWorker>(m_limits, *this, m_nInputTotal));
    }
    // Zero or fewer days turns pruning off and keeps the log. Otherwise the first pass runs as
    // soon as the event loop does, and each pass starts the single-shot timer for the next, so
    // passes cannot overlap.
    if (m_options.m_nLogDays > 0) {
        m_pruneTimer.setSingleShot(true);
        connect(&m_pruneTimer, &QTimer::timeout, this, &CMessageServer::PruneLog);
        m_pruneTimer.start(0);
    }
    m_pListener = new CListener(*this);
    // Out of descriptors, the listening socket stays readable: without a pause the loop
    // would spin on it. Connections are capped below the open-file limit, leaving room for
    // the database, the web server, the hashing threads and one more accept, so accepting
    // never stalls: when full, the oldest connection that has not signed on makes room.
    connect(m_pListener, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError) {
        m_pListener->pauseAccepting();
        QTimer::singleShot(kAcceptPauseMs, this, [this] { UpdateAccepting(); });
    });
    const long files = OpenFileLimit();
    // With a limit of 1024 files this gives 1024 - 128 = 896 connections; a limit of 128 or less
    // still gives 1, and an unknown limit gives 1000. The option below can only lower the result.
    m_nMaxConnections = files > 0 ? std::max<long>(1, files - kReservedFiles) : 1000;
    if (m_options.m_nMaxConnections > 0)
        m_nMaxConnections = std::min<qsizetype>(m_nMaxConnections, m_options.m_nMaxConnections);
    if (!m_pListener->listen(m_options.m_listenAddress, m_options.m_nPort)) {
        *error = m_pListener->errorString();
        return false;
    }
    return true;
}

// Gives the port really in use, which matters when the options ask for port 0 and the system picks
// one. It is 0 before listening.
quint16 CMessageServer::Port() const
{
    return m_pListener ? m_pListener->serverPort() : 0;
}

// Wall-clock seconds, for times that are stored. Work budgets use the monotonic m_clock instead,
// so a changed system clock does not disturb them.
qint64 CMessageServer::Now() const
{
    return QDateTime::currentSecsSinceEpoch();
}

// The descriptor belongs to this method until Adopt passes it on, so each refusal has to close it.
// The per-address check comes before the total one, so a peer refused for its address does not
// cost another its place.
void CMessageServer::OnIncoming(qintptr descriptor)
{
    const QString peer = PeerOf(descriptor);
    // Zero turns this check off. With a limit of 5, the sixth connection from an address is
    // refused while five others there have not signed on.
    if (m_options.m_nMaxUnsignedPerAddress > 0 &&
        m_mapUnsignedByAddress.value(peer) >= m_options.m_nMaxUnsignedPerAddress) {
        qCInfo(lcServer) << "too many connections without sign-on from one address; refused";
        ::close(int(descriptor));
        return;
    }
    if (m_mapConnections.size() >= m_nMaxConnections) {
        // Signed-on users are not pushed out for a newcomer: if everyone has signed on, the new
        // peer is refused.
        if (m_mapUnsigned.isEmpty()) {
            qCWarning(lcServer) << "connection limit reached; refused";
            ::close(int(descriptor));
            return;
        }
        qCInfo(lcServer) << "connection limit reached; the oldest without sign-on closed";
        m_mapUnsigned.first()->Drop();
    }
    CIoWorker& io = *m_ioWorkers[m_nNextWorker++ % m_ioWorkers.size()];
    // Ids only rise and are not reused. An event still in the inbox for a closed connection
    // therefore cannot reach a newer one, and the smallest key in m_mapUnsigned is the oldest.
    const quint64 id = ++m_nNextConnection;
    auto* conn = new CClientConnection(id, peer, io, *this, m_limits, this);
    conn->m_dWorkBudgetMs = double(m_options.m_nWorkBurstMs);
    conn->m_nWorkRefilledMs = m_clock.elapsed();
    m_mapConnections.insert(id, conn);
    CountUnsigned(*conn, true);
    io.Adopt(id, descriptor, conn->Gauge());
    UpdateAccepting();
}

// The flag on the connection makes repeated calls harmless, so sign-on, sign-off and close can
// each state what they want without counting twice.
void CMessageServer::CountUnsigned(CClientConnection& conn, bool counted)
{
    if (conn.m_bCountedUnsigned == counted)
        return;
    conn.m_bCountedUnsigned = counted;
    if (counted) {
        m_mapUnsigned.insert(conn.Id(), &conn);
        ++m_mapUnsignedByAddress[conn.PeerAddress()];
        return;
    }
    m_mapUnsigned.remove(conn.Id());
    auto it = m_mapUnsignedByAddress.find(conn.PeerAddress());
    // An address is erased when its count reaches zero; otherwise the map would keep an entry for
    // every address that ever connected.
    if (it != m_mapUnsignedByAddress.end() && --it.value() <= 0)
        m_mapUnsignedByAddress.erase(it);
}

// Called by the socket threads. Only the push that finds the inbox empty posts an event, so three
// pushes before the loop gets to run cause one wake-up. No push is missed, because event() empties
// the inbox under the same lock and the next push then finds it empty and posts again.
void CMessageServer::PushEvents(std::vector<CIoEvent>& events)
{
    bool wake = false;
    {
        std::lock_guard lock(m_inboxMutex);
        wake = m_inbox.empty();
        if (wake)
            m_inbox.swap(events);
        else
            for (CIoEvent& e : events)
                m_inbox.push_back(std::move(e));
    }
    // After the append branch the vector still holds moved-from entries; the caller gets it back
    // empty in both cases.
    events.clear();
    if (wake)
        QCoreApplication::postEvent(this, new QEvent(kInboxEvent));
}

bool CMessageServer::event(QEvent* e)
{
    if (e->type() != kInboxEvent)
        return QObject::event(e);
    std::vector<CIoEvent> events;
    {
        std::lock_guard lock(m_inboxMutex);
        // Takes the whole batch at once, so handlers run without the lock and the socket threads
        // can go on pushing.
        events.swap(m_inbox);
    }
    for (CIoEvent& ev : events) {
        // Looked up anew for each event, since handling an earlier one in the batch may have
        // closed this connection.
        CClientConnection* conn = m_mapConnections.value(ev.m_nConn);
        if (!conn)
            continue; // closed here already
        switch (ev.m_eKind) {
        case CIoEvent::Kind::Packet:
            conn->OnPeerPacket(std::move(ev.m_pPacket));
            break;
        case CIoEvent::Kind::Closed:
            conn->OnPeerClosed();
            break;
        case CIoEvent::Kind::Drained:
            Pump(*conn);
            break;
        }
    }
    return true;
}

void CMessageServer::UpdateAccepting()
{
    // Only an accept error pauses accepting; a full house makes room instead.
    if (m_pListener)
        m_pListener->resumeAccepting();
}

void CMessageServer::SendError(CClientConnection& conn, const QString& text)
{
    Send(conn, COutPacket(conn.m_strEmail, "ERROR").Str(text));
}

// Checks run from cheap to costly: known command, enough parameters, size limits, then the
// handler. Each error reply goes through RunGuarded too, so it joins the turn's output like any
// other packet.
void CMessageServer::OnPacket(CClientConnection& conn, std::unique_ptr<Packet> packet)
{
    // Looked up in upper case, so the same word in any mix of cases finds the same entry.
    const QString word = packet->m_strCommand.toUpper();
    const CCommandDef* def = m_commands.Find(word);
    // Before sign-on only the few commands that lead to it count; the rest (a client's queued
    // presence changes, say) is dropped without an answer.
    if (!conn.SignedOn() && !(def && def->m_bBeforeSignOn))
        return;
    if (!def) {
        RunGuarded(&conn, [&] { SendError(conn, ServerText::UnknownCommand(word)); });
        return;
    }
    if (packet->ParamCount() < def->m_nMinParams) {
        RunGuarded(&conn, [&] { SendError(conn, ServerText::MissingParameters(word)); });
        return;
    }
    if (const CRequestRule* rule = RequestLimits::RuleOf(word)) {
        const int maxItems = int(m_options.m_nMaxItems);
        const RequestLimits::Verdict verdict = RequestLimits::Check(*rule, *packet, maxItems);
        if (verdict != RequestLimits::Verdict::Ok) {
            const QString why = verdict == RequestLimits::Verdict::TooLong
                                    ? ServerText::FieldTooLong(word)
                                    : ServerText::TooManyItems(word, maxItems);
            // The refusal is sent in the form the rule names for this command, not always as a
            // plain ERROR.
            RunGuarded(&conn, [&] {
                using Reply = CRequestRule::Reply;
                const QString& to = conn.m_strEmail;
                switch (rule->m_eReply) {
                case Reply::RegisterResponse:
                    Send(conn, COutPacket(to, "REGISTERRESPONSE")
                                   .Str(QString::fromLatin1(kResultError))
                                   .Str(why));
                    break;
                case Reply::WrongPassword:
                    Send(conn, COutPacket(to, "WRONGPASSWORD").Str(why));
                    break;
                case Reply::NextPref:
                    SendError(conn, why);
                    Send(conn, COutPacket(to, "NEXTPREF"));
                    break;
                case Reply::Error:
                    SendError(conn, why);
                    break;
                }
            });
            return;
        }
    }
    // The packet is destroyed when OnPacket returns. A handler that leaves a step with Continue
    // must copy what that step needs.
    RunGuarded(&conn, [&] { def->m_handler(conn, *packet); });
}

// Calls may nest. Each level has its own beginHandler and endHandler pair, but the output marks
// belong to the outermost call. When that one fails, the queued and routed output goes back to
// where it stood at its start, and the peer gets a failure message if conn is given and still
// open.
void CMessageServer::RunGuarded(CClientConnection* conn, const std::function<void()>& fn)
{
    ScheduleEndOfTurn();
    const bool outer = m_nHandlerDepth == 0;
    if (outer)
        m_listHandlerMarks.clear();
    const qsizetype routedMark = outer ? m_pRouting->Mark() : 0;
    ++m_nHandlerDepth;
    bool ok = true;
    try {
        m_pDb->beginHandler();
        try {
            fn();
        } catch (...) {
            // The writes are rolled back before the exception travels on to the outer catch, which
            // logs it.
            m_pDb->endHandler(false);
            throw;
        }
        // Inside the outer try on purpose: an exception while the writes are being kept counts as
        // a failed command, and its output is undone as well.
        m_pDb->endHandler(true);
    } catch (const std::exception& e) {
        ok = false;
        qCWarning(lcServer) << "command failed:" << e.what();
    }
    --m_nHandlerDepth;
    if (!ok && outer) {
        // Each connection is cut back to the length it had before this handler first queued to it;
        // one deleted since then has a null pointer and is skipped.
        for (const auto& mark : std::as_const(m_listHandlerMarks))
            if (mark.first)
                mark.first->TruncateQueued(mark.second);
        m_pRouting->Undo(routedMark);
        // Sent after the cut, or it would be removed along with the failed output. The depth is
        // back at zero, so it gets no mark of its own.
        if (conn && !conn->IsClosed())
            SendError(*conn, ServerText::Failure());
    }
    if (outer)
        m_listHandlerMarks.clear();
}

// Must be called before the new bytes are added, as the mark has to hold the old length. With 300
// bytes queued earlier, a handler that adds 50 and then 70 has one mark at 300, and a failure cuts
// back to 300.
void CMessageServer::OnQueue(CClientConnection& conn)
{
    if (m_nHandlerDepth > 0) {
        bool marked = false;
        for (const auto& mark : std::as_const(m_listHandlerMarks))
            if (mark.first == &conn) {
                marked = true;
                break;
            }
        if (!marked)
            m_listHandlerMarks.append({QPointer<CClientConnection>(&conn), conn.QueuedBytes()});
    }
    // The flag puts a connection in the turn's list once, however many packets it gets.
    if (!conn.m_bInTurnList) {
        conn.m_bInTurnList = true;
        m_listTurnOutput.append(QPointer<CClientConnection>(&conn));
    }
    ScheduleEndOfTurn();
}

// Only the first work of a turn starts the timer. Later work does not push it back, so a steady
// stream of requests cannot delay the commit without end.
void CMessageServer::ScheduleEndOfTurn()
{
    if (m_bTurnScheduled)
        return;
    m_bTurnScheduled = true;
    m_turnTimer.start();
}

void CMessageServer::EndTurn()
{
    if (!m_bTurnScheduled)
        return;
    // Cleared first, so that work caused by the steps below starts a new turn. The early return
    // above makes it harmless when both the timer and the idle hook call in.
    m_bTurnScheduled = false;
    m_turnTimer.stop();
    // The commit comes before any output leaves: a peer must not hear of a change that was not
    // committed.
    const bool committed = m_pDb->commitTurn();
    if (m_pSyncer)
        m_pSyncer->OfferGap(); // the log may need to start over, which only works between turns
    m_lastCommit.restart();
    // The list is taken out before the loop, so anything queued while flushing or dropping goes to
    // the next turn's list.
    const auto outputs = std::exchange(m_listTurnOutput, {});
    const quint64 turn = ++m_nTurn;
    bool held = false;
    for (const QPointer<CClientConnection>& conn : outputs) {
        if (!conn)
            continue;
        conn->m_bInTurnList = false;
        if (!committed) {
            conn->Drop(); // what it was about to hear is not on disk; it will ask again
        } else if (m_options.m_bFullSync) {
            conn->Hold(turn);
            m_mapHeld[turn].append(conn);
            held = true;
        } else {
            conn->Flush();
        }
    }
    m_pRouting->EndTurn(turn, committed, m_options.m_bFullSync);
    // With full sync a committed turn asks for a sync even if no connection here is waiting,
    // because routing is told of the result as well.
    if (held || (committed && m_options.m_bFullSync))
        m_pSyncer->RequestSync(turn);
}

void CMessageServer::OnSynced(quint64 turn, bool ok)
{
    m_pRouting->Synced(turn, ok);
    // One sync covers all turns up to its number. If turns 5, 6 and 7 are held and 7 is reported,
    // all three are handled, lowest first.
    while (!m_mapHeld.isEmpty() && m_mapHeld.firstKey() <= turn) {
        const QList<QPointer<CClientConnection>> conns = m_mapHeld.take(m_mapHeld.firstKey());
        for (const QPointer<CClientConnection>& conn : conns) {
            if (!conn)
                continue;
            if (ok)
                conn->Release(turn);
            else
                conn->Drop(); // not on disk: better a reconnect than a false promise
        }
    }
}

void CMessageServer::PruneLog()
{
    bool more = false;
    // For 30 days the cutoff lies 30 * 86400 = 2592000 seconds back.
    const qint64 cutoff = Now() - qint64(m_options.m_nLogDays) * 86400;
    RunGuarded(nullptr, [&] { more = m_store.PruneLog(cutoff, kPruneBatch); });
    // If the pass failed, more is still false, so the next try comes after the long pause instead
    // of at once.
    m_pruneTimer.start(more ? kPruneBusyMs : kPruneIdleMs);
}

void CMessageServer::OnInput(CClientConnection& conn)
{
    // Runs first, so the bounds below count only what could not be handled now. It may also close
    // the connection, hence the check that follows.
    Pump(conn);
    // Requests that wait are bounded: past the bound the socket thread leaves the rest in the
    // kernel, and the peer's sends stall instead of the server's memory growing.
    if (!conn.IsClosed() &&
        (conn.InputBytes() > m_limits.m_nMaxPacketBytes || conn.InputCount() > kMaxWaitingPackets))
        conn.PauseReading(true);
}

// Decides whether one more request may run, first by unsent output and then by a time budget. The
// budget refills with elapsed time up to the burst: at a rate of 200 ms per second, 100 ms of
// waiting adds 20 ms. Each refusal arranges for Pump to run again, by a drain event or by a timer,
// so a waiting request is not forgotten.
bool CMessageServer::MayRun(CClientConnection& conn)
{
    if (conn.UnsentBytes() > m_limits.m_nOutputBound) {
        // Set before looking again, so a drain in between is not missed.
        conn.Gauge()->m_bWantDrain = true;
        if (conn.UnsentBytes() > m_limits.m_nOutputBound)
            return false;
        conn.Gauge()->m_bWantDrain = false;
    }
    const qint64 now = m_clock.elapsed();
    conn.m_dWorkBudgetMs =
        std::min<double>(double(m_options.m_nWorkBurstMs),
                         conn.m_dWorkBudgetMs + double(now - conn.m_nWorkRefilledMs) *
                                                    double(m_options.m_nWorkRateMs) / 1000.0);
    conn.m_nWorkRefilledMs = now;
    // A request's cost is taken off after it has run, so a long one can push the budget below
    // zero; the next must wait until time has paid that back.
    if (conn.m_dWorkBudgetMs >= 0)
        return true;
    if (!conn.m_bWorkTimer) {
        conn.m_bWorkTimer = true;
        // At -30 ms and a rate of 200 ms per second the wait is 30 * 1000 / 200 + 1 = 151 ms. The
        // extra millisecond makes up for the fraction lost in the cast.
        const int wait =
            int(-conn.m_dWorkBudgetMs * 1000.0 / double(m_options.m_nWorkRateMs)) + 1;
        // With conn as the context object the timer call is dropped when the connection is
        // destroyed, so the captured reference stays valid. The flag allows one such timer at a
        // time.
        QTimer::singleShot(wait, &conn, [this, &conn] {
            conn.m_bWorkTimer = false;
            Pump(conn);
        });
    }
    return false;
}

// The next step of a long answer goes before new input, so answers keep the order of their
// requests. The loop stops while a password check is pending; DrainBacklog starts it again.
void CMessageServer::Pump(CClientConnection& conn)
{
    while (!conn.IsClosed() && !conn.AuthPending() && (conn.m_fnContinue || conn.HasInput())) {
        if (!MayRun(conn))
            break;
        QElapsedTimer timer;
        timer.start();
        if (conn.m_fnContinue) {
            // Taken out while it runs (it keeps its own position), put back unless finished.
            std::function<bool()> step = std::exchange(conn.m_fnContinue, nullptr);
            // Stays true if the step throws, so a failed step counts as finished and is not
            // repeated.
            bool done = true;
            RunGuarded(&conn, [&] { done = step(); });
            // A step that set a new continuation through Continue has replaced itself, and the old
            // one is not put back over it.
            if (!done && !conn.m_fnContinue)
                conn.m_fnContinue = std::move(step);
        } else {
            OnPacket(conn, conn.TakeInput());
        }
        // Time is charged for failed and refused requests too; 2500000 ns take 2.5 ms off the
        // budget.
        conn.m_dWorkBudgetMs -= double(timer.nsecsElapsed()) / 1e6;
    }
    // Reading stops above the full bounds but resumes only at half of both, for packets above 1000
    // and at 500 or fewer, so it does not flip on and off with each packet.
    if (conn.m_bReadingPaused && conn.InputBytes() <= m_limits.m_nMaxPacketBytes / 2 &&
        conn.InputCount() <= kMaxWaitingPackets / 2)
        conn.PauseReading(false);
}

// Only stores the step, replacing an earlier one; Pump's loop picks it up on its next pass.
void CMessageServer::Continue(CClientConnection& conn, std::function<bool()> step)
{
    conn.m_fnContinue = std::move(step);
}

// Signing on again as the same user on the same connection is allowed: previous is then conn
// itself and is not ended.
void CMessageServer::SignOn(CClientConnection& conn, const CUserRecord& user)
{
    if (conn.SignedOn() && conn.m_strEmail != user.m_strEmail)
        SignOff(conn);

    CClientConnection* previous = FindOnline(user.m_strEmail);
    // Both flags are read before the fields are reset below, because previous may be this very
    // connection.
    const bool wasVisible = previous && !previous->m_bHidden;
    // Every sign-on starts present; watchers who saw the earlier session away must hear so.
    const bool wasAway = wasVisible && previous->m_bAway;
    if (previous && previous != &conn)
        EndReplacedSession(*previous);

    conn.m_strEmail = user.m_strEmail;
    conn.m_nUserId = user.m_nId;
    conn.m_strNickname = user.m_strNickname;
    conn.m_bAway = false;
    conn.m_bHidden = false;
    conn.m_strAwayText.clear();
    conn.m_mapLogCursor.clear();
    const QStringList blocked = m_store.BlockList(user.m_nId);
    conn.m_setBlocked = QSet<QString>(blocked.begin(), blocked.end());
    // A user who never set these preferences is shown in the list, while the IP stays hidden.
    conn.m_bShowInWhoOnline =
        m_store.LongPref(user.m_nId, QStringLiteral("Show In Who Online")).value_or(1) != 0;
    conn.m_bShowIp = m_store.LongPref(user.m_nId, QStringLiteral("Show IP")).value_or(0) != 0;
    // Overwrites the entry of an earlier session, so the address now leads to this connection.
    m_mapOnline.insert(user.m_strEmail, &conn);
    m_pRouting->SignedOn(conn);
    CountUnsigned(conn, false);
    conn.TellSignedOn(true);
    m_store.SetSignedOn(user.m_nId, Now(), conn.PeerAddress());
    // Watchers hear only of a change: LOGIN if the user was offline or hidden, BACK if seen as
    // away, and nothing if already seen as present.
    if (!wasVisible)
        m_pPresence->NotifyWatchers(conn, "LOGIN");
    else if (wasAway)
        m_pPresence->NotifyWatchers(conn, "BACK");
}

// Leaves m_mapOnline to the caller: SignOn overwrites the entry, ReplacedElsewhere removes it. The
// address is copied first because it is still needed after the field is cleared, and KILL is
// queued before the close so that it is still sent.
void CMessageServer::EndReplacedSession(CClientConnection& previous)
{
    // The newer sign-on wins; the older connection is told why and closed. Its close does not
    // sign the user off, since the address belongs to the newer session now.
    const QString email = previous.m_strEmail;
    Send(previous, COutPacket(email, "KILL").Str(ServerText::Killed()));
    m_pConferences->LeaveAll(email);
    previous.m_strEmail.clear();
    previous.m_nUserId = -1;
    previous.m_fnContinue = nullptr;
    previous.CloseAfterFlush();
    m_pTransfers->OnDeparted(email); // they ran in the session just ended
}

void CMessageServer::ReplacedElsewhere(CClientConnection& conn)
{
    // A notice for a session that has already ended or been replaced here is ignored.
    if (!conn.SignedOn() || m_mapOnline.value(conn.m_strEmail) != &conn)
        return;
    // Watchers get no LOGOFF, since the user is still signed on, only at another node.
    RunGuarded(nullptr, [&] {
        m_mapOnline.remove(conn.m_strEmail);
        EndReplacedSession(conn);
    });
}

void CMessageServer::RemoteUserLost(const CRouteUser& user)
{
    RunGuarded(nullptr, [&] {
        m_pConferences->LeaveAll(user.m_strEmail);
        m_pTransfers->OnDeparted(user.m_strEmail);
        // A hidden user's loss is not announced, as that would reveal the earlier presence.
        if (!user.m_bHidden)
            m_pPresence->NotifyLocalWatchers(user.m_strEmail, "LOGOFF");
    });
}

// A session here is preferred to one at another node. True means queued or forwarded, not that the
// user has received it.
bool CMessageServer::SendToUser(const QString& email, const QByteArray& wire)
{
    if (CClientConnection* conn = FindOnline(email)) {
        conn->Queue(wire);
        return true;
    }
    if (!m_pRouting->Remote(email))
        return false;
    m_pRouting->Forward(email, wire);
    return true;
}

bool CMessageServer::SendToUser(const QString& email, const COutPacket& out)
{
    if (CClientConnection* conn = FindOnline(email)) {
        conn->Queue(out.packet());
        return true;
    }
    if (!m_pRouting->Remote(email))
        return false;
    // The packet is turned into bytes only when it has to leave this node.
    QByteArray wire;
    out.packet().MakeBuffer(wire);
    m_pRouting->Forward(email, wire);
    return true;
}

void CMessageServer::SignOff(CClientConnection& conn)
{
    if (!conn.SignedOn())
        return;
    // Only the session that owns the address signs the user off; a connection that lost it to a
    // newer one just clears its own fields.
    if (m_mapOnline.value(conn.m_strEmail) == &conn) {
        m_pConferences->LeaveAll(conn.m_strEmail);
        // The entry goes before transfers and watchers are told, so a lookup made from there finds
        // the user offline. The address and id are cleared last because the calls in this block
        // need them.
        m_mapOnline.remove(conn.m_strEmail);
        m_pRouting->SignedOff(conn);
        m_pTransfers->OnDeparted(conn.m_strEmail);
        if (!conn.m_bHidden)
            m_pPresence->NotifyWatchers(conn, "LOGOFF");
        m_store.SetSignedOff(conn.m_nUserId, Now());
    }
    conn.m_strEmail.clear();
    conn.m_nUserId = -1;
    conn.m_setBlocked.clear();
    conn.m_mapLogCursor.clear();
    conn.m_fnContinue = nullptr;
    // A closed connection is not counted as unsigned again, since OnClosed has already taken it
    // out.
    if (!conn.IsClosed()) {
        CountUnsigned(conn, true);
        conn.TellSignedOn(false);
    }
}

void CMessageServer::OnClosed(CClientConnection& conn)
{
    // A second report of the same close finds no entry and stops here, so sign-off and deletion
    // happen once.
    if (!m_mapConnections.remove(conn.Id()))
        return;
    CountUnsigned(conn, false);
    if (conn.SignedOn())
        RunGuarded(nullptr, [&] { SignOff(conn); });
    // Deletion waits for the event loop, because callers further up the stack, such as Pump, may
    // still be using the connection.
    conn.deleteLater();
}
