// qvxfer: file transfers through a qvserverd on this machine, as the client makes them: the
// receiver pulls one block of at most 50 000 bytes per request, the sender answers each
// request with one NEWFILEBLOCK sent through QvSocket (1 024-byte writes with a 1 ms pause
// between them). Reports the throughput of each transfer, its ratio to the same sender
// talking to a peer that answers at once (the protocol's ceiling), and the server's memory
// while the transfers run. Everything goes to 127.0.0.1, and every phase is bounded in time.

#include "ProcStatus.h"
#include "Packet.h"
#include "QvSocket.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTcpServer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {
const QString kHost = QStringLiteral("127.0.0.1");
const QString kServer = QStringLiteral("SERVER");
const QString kKey = QStringLiteral("qvxfer");
const QString kPath = QStringLiteral("/qvxfer/payload.bin");
constexpr qint32 kBlockBytes = 50000;

// Gives the file's byte at an offset from the offset alone, so sender and receiver agree without a
// real file. The product repeats every 256 bytes and the shifted part changes that run every 65
// 536: offset 50000 gives 48 and offset 65536 gives 1, where offset 0 gives 0.
char PatternAt(qint64 offset)
{
    return char((offset * 7 + (offset >> 16)) & 0xff);
}

// Shared by the peers' threads, which count, and the main thread, which polls the counts in
// WaitUntil; hence the atomics. It must outlive every peer that holds a reference to it.
struct Progress
{
    std::atomic<int> m_nSignedOn{0};
    std::atomic<int> m_nFinished{0};
    std::atomic<int> m_nFailed{0};
    std::atomic<bool> m_bEnding{false}; // the run is over: the server cancels what is left
};

// One end of a transfer, living on its own thread. Replies are sent from the event loop,
// never from inside the receive hook, as the client's socket thread does.
class CXferPeer : public QvSocket
{
public:
    enum class Role
    {
        Sender,
        Receiver,
    };

    CXferPeer(Role role, QString email, QString peer, qint64 size, QString password,
              Progress& progress, bool greedy = false)
        : m_role(role), m_bGreedy(greedy), m_strEmail(std::move(email)), m_strPeer(std::move(peer)),
          m_nSize(size), m_strPassword(std::move(password)), m_progress(progress)
    {
    }

    // Connects; with an account, registers (an existing account is fine) and signs on.
    bool Open(quint16 port, bool signOn)
    {
        connectToHost(kHost, port);
        if (!waitForConnected(10000))
            return false;
        // Turns off the delay TCP puts on small writes, which would otherwise add to the times
        // measured here.
        setSocketOption(QAbstractSocket::LowDelayOption, 1);
        Init();
        if (!signOn) {
            m_progress.m_nSignedOn++;
            return true;
        }
        // Only the first step of signing on. The rest runs in processPacket: REGISTERRESPONSE,
        // whatever it says, brings out NETANNOUNCE with the password, and ACCEPT is what counts as
        // signed on. So true from here means connected and asked, not accepted.
        Packet p;
        p.AddHeader(kServer, QStringLiteral("REGISTER"), m_strEmail);
        p.AddStringParam(m_strEmail);
        p.AddStringParam(m_strEmail.section(u'@', 0, 0));
        p.AddStringParam(m_strPassword);
        p.AddLongParam(30);
        for (int i = 0; i < 8; ++i)
            p.AddStringParam(QString());
        SendPacket(&p);
        return true;
    }

    void Offer()
    {
        Packet p;
        p.AddHeader(m_strPeer, QStringLiteral("REQUESTFILETRANSFER"), m_strEmail);
        p.AddLongParam(1);
        p.AddStringParam(kKey);
        p.AddStringParam(kPath);
        p.AddStringParam(QStringLiteral("payload.bin"));
        p.AddLongParam(qint32(m_nSize));
        // Started before sending, so the measured time includes the offer.
        m_clock.start();
        SendPacket(&p);
        if (m_bGreedy)
            Later([this] { PushAll(); });
    }

    qint64 ElapsedNs() const { return m_nElapsedNs; }
    // Per block: sending it, and waiting from its end to the next request.
    double SendMs() const { return m_nBlocks ? double(m_nSendNs) / 1e6 / m_nBlocks : 0; }
    // Between n blocks lie n - 1 waits, as processPacket counts none before the first block: 20
    // 000 000 bytes make 400 blocks and 399 waits.
    double WaitMs() const { return m_nBlocks > 1 ? double(m_nWaitNs) / 1e6 / (m_nBlocks - 1) : 0; }

protected:
    // Drives both roles: an incoming command leads to the next step, so no step waits in a loop.
    // Values needed later are read from the packet now, and the queued functions carry those
    // instead of the packet pointer.
    void processPacket(Packet* packet) override
    {
        const QString word = packet->m_strCommand.toUpper();
        if (word == QLatin1String("REGISTERRESPONSE")) {
            Later([this] { Command(kServer, "NETANNOUNCE", {m_strPassword}); });
        } else if (word == QLatin1String("ACCEPT")) {
            m_progress.m_nSignedOn++;
        } else if (word == QLatin1String("REQUESTFILETRANSFER") && m_role == Role::Receiver) {
            Later([this] {
                RequestNext();
                if (m_bGreedy) {
                    // Takes the offer, then stops reading: what the server sends it stays
                    // unsent in the server.
                    blockSignals(true);
                    // Counted as soon as the offer is taken, because no block will be read; the
                    // greedy sender counts itself when PushAll ends.
                    m_progress.m_nFinished++;
                }
            });
        } else if (word == QLatin1String("NEWFILEBLOCK") && m_role == Role::Receiver) {
            // SendBlock puts path, key, bytes and length in that order, so index 2 holds the
            // bytes.
            const qint32 n = packet->GetParamSize(2);
            const char* bytes = packet->GetBufferAtIndex(2);
            // The block is checked as the part of the file starting at m_nDone, so blocks must
            // arrive in order. m_nDone moves on only after the whole block has matched.
            for (qint32 i = 0; i < n; ++i)
                if (bytes[i] != PatternAt(m_nDone + i))
                    return Fail("block bytes differ from what was sent");
            m_nDone += n;
            // RequestNext ends on equality, so going past the size has to be caught here.
            if (m_nDone > m_nSize)
                return Fail("more bytes than offered");
            Later([this] { RequestNext(); });
        } else if (word == QLatin1String("REQUESTFILEBLOCK") && m_role == Role::Sender) {
            const qint32 wanted = packet->GetLongAtIndex(2);
            // Before the first block there is no previous end in m_nSentAt to measure from.
            if (m_nBlocks > 0)
                m_nWaitNs += m_clock.nsecsElapsed() - m_nSentAt;
            Later([this, wanted] { SendBlock(wanted); });
        } else if (word == QLatin1String("CONFIRMSUCCESSFULTRANSFER") && m_role == Role::Sender) {
            // Taken on arrival, so the time until main asks for it is not counted.
            m_nElapsedNs = m_clock.nsecsElapsed();
            m_progress.m_nFinished++;
        } else if (word == QLatin1String("CANCELFILETRANSFER") || word == QLatin1String("KILL") ||
                   word == QLatin1String("WRONGPASSWORD") ||
                   word == QLatin1String("NOTREGISTERED") || word == QLatin1String("ERROR")) {
            Fail(qPrintable(word + QLatin1Char(' ') + packet->GetStringAtIndex(0)));
        }
    }

private:
    // Posts fn to the event loop of the thread this peer lives on, where it runs after
    // processPacket has returned and in the order posted. Calls still waiting are dropped when the
    // peer is deleted, so the captured this stays valid.
    void Later(std::function<void()> fn)
    {
        QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
    }

    void Fail(const char* why)
    {
        // Once m_bEnding is set, a cancel caused by the other end leaving is no failure and is
        // neither printed nor counted.
        if (m_progress.m_bEnding)
            return;
        std::fprintf(stderr, "qvxfer: %s: %s\n", qPrintable(m_strEmail), why);
        m_progress.m_nFailed++;
        disconnectFromHost();
    }

    void Command(const QString& to, const char* command, const QStringList& strings)
    {
        Packet p;
        p.AddHeader(to, QString::fromLatin1(command), m_strEmail);
        for (const QString& s : strings)
            p.AddStringParam(s);
        SendPacket(&p);
    }

    // Asks for the next block or, with the whole file received, confirms and counts this end as
    // finished. A file of 120 000 bytes is asked for as 50 000, 50 000 and 20 000; an empty one is
    // confirmed right after the offer.
    void RequestNext()
    {
        if (m_nDone == m_nSize) {
            Command(m_strPeer, "CONFIRMSUCCESSFULTRANSFER", {kPath, kKey});
            m_progress.m_nFinished++;
            return;
        }
        Packet p;
        p.AddHeader(m_strPeer, QStringLiteral("REQUESTFILEBLOCK"), m_strEmail);
        p.AddStringParam(kPath);
        p.AddStringParam(kKey);
        p.AddLongParam(qint32(std::min<qint64>(kBlockBytes, m_nSize - m_nDone)));
        SendPacket(&p);
    }

    // Every block of the file, one after the other, without waiting to be asked.
    void PushAll()
    {
        SendBlock(kBlockBytes);
        // One block per pass through the event loop, so that the socket's other events get their
        // turn; a lost connection ends the pushing.
        if (m_nDone < m_nSize && state() == ConnectedState)
            Later([this] { PushAll(); });
        else
            m_progress.m_nFinished++;
    }

    void SendBlock(qint32 wanted)
    {
        // With 20 000 bytes left, a request for 50 000 gets 20 000; a negative request gets an
        // empty block. The sender's m_nDone cannot pass m_nSize, so the upper bound is never below
        // 0, as std::clamp requires.
        const qint32 n = qint32(std::clamp<qint64>(wanted, 0, m_nSize - m_nDone));
        QByteArray bytes(n, Qt::Uninitialized);
        for (qint32 i = 0; i < n; ++i)
            bytes[i] = PatternAt(m_nDone + i);
        m_nDone += n;
        Packet p;
        p.AddHeader(m_strPeer, QStringLiteral("NEWFILEBLOCK"), m_strEmail);
        p.AddStringParam(kPath);
        p.AddStringParam(kKey);
        p.AddParam("buffer", n, bytes.constData());
        p.AddLongParam(n);
        // Read after the block is built, so that only SendPacket counts as sending.
        const qint64 start = m_clock.nsecsElapsed();
        if (SendPacket(&p) < 0)
            Fail("block send failed");
        m_nSentAt = m_clock.nsecsElapsed();
        m_nSendNs += m_nSentAt - start;
        ++m_nBlocks;
    }

    Role m_role;
    bool m_bGreedy;
    QString m_strEmail;
    QString m_strPeer;
    qint64 m_nSize;
    QString m_strPassword;
    Progress& m_progress;
    // Sender: bytes put into blocks so far. Receiver: bytes received and checked.
    qint64 m_nDone = 0;
    // Started by Offer, so it runs in senders only; m_nSentAt is a reading of it.
    QElapsedTimer m_clock;
    qint64 m_nElapsedNs = 0;
    qint64 m_nSentAt = 0;
    qint64 m_nSendNs = 0;
    qint64 m_nWaitNs = 0;
    qint64 m_nBlocks = 0;
};

// The far end of the ceiling run: a receiver with no server in between, answering every block
// with the next request at once.
class CMirror : public QTcpServer
{
public:
    explicit CMirror(qint64 size) : m_nSize(size) {}

protected:
    // Takes the raw connection instead of letting QTcpServer queue a plain QTcpSocket, since a
    // QvSocket is needed to read messages. The descriptor comes first because the option applies
    // to an open socket. One socket is held at a time, enough for the single sender of Ceiling.
    void incomingConnection(qintptr descriptor) override
    {
        m_pSocket = std::make_unique<QvSocketAnswering>(m_nSize);
        m_pSocket->setSocketDescriptor(descriptor);
        m_pSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_pSocket->Init();
    }

private:
    class QvSocketAnswering : public QvSocket
    {
    public:
        explicit QvSocketAnswering(qint64 size) : m_nSize(size) {}

    protected:
        // An offer and a block get the same answer: a request for the next part or, when all bytes
        // are in, the confirmation. Bytes are counted but not compared with the pattern.
        void processPacket(Packet* packet) override
        {
            const QString word = packet->m_strCommand.toUpper();
            if (word == QLatin1String("NEWFILEBLOCK"))
                m_nDone += packet->GetParamSize(2);
            else if (word != QLatin1String("REQUESTFILETRANSFER"))
                return;
            const QString sender = packet->m_strFrom;
            QMetaObject::invokeMethod(
                this,
                [this, sender] {
                    Packet p;
                    if (m_nDone >= m_nSize) {
                        p.AddHeader(sender, QStringLiteral("CONFIRMSUCCESSFULTRANSFER"), kServer);
                        p.AddStringParam(kPath);
                        p.AddStringParam(kKey);
                    } else {
                        p.AddHeader(sender, QStringLiteral("REQUESTFILEBLOCK"), kServer);
                        p.AddStringParam(kPath);
                        p.AddStringParam(kKey);
                        p.AddLongParam(qint32(std::min<qint64>(kBlockBytes, m_nSize - m_nDone)));
                    }
                    SendPacket(&p);
                },
                Qt::QueuedConnection);
        }

    private:
        qint64 m_nSize;
        qint64 m_nDone = 0;
    };

    qint64 m_nSize;
    std::unique_ptr<QvSocketAnswering> m_pSocket;
};

// A thread with one object made and later destroyed on it.
template <typename T> class COnThread
{
public:
    // Makes the object on the new thread, because a QObject belongs to the thread that creates it.
    // The call blocks until make is done, so make may capture the caller's locals by reference,
    // and m_pObject is set when the constructor returns.
    template <typename Make> explicit COnThread(Make make)
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_context, [&] { m_pObject = make(); }, Qt::BlockingQueuedConnection);
    }
    // The delete is queued behind earlier Run calls, so they come first. It must happen on the
    // object's thread and before quit, while the event loop can still run it; waiting then keeps
    // m_thread from being destroyed while it runs.
    ~COnThread()
    {
        QMetaObject::invokeMethod(
            &m_context, [&] { delete m_pObject; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    // Returns at once and runs fn later on the object's thread. Whatever fn refers to must still
    // exist then, so copy locals into it.
    template <typename Fn> void Run(Fn fn)
    {
        QMetaObject::invokeMethod(
            &m_context, [this, fn] { fn(*m_pObject); }, Qt::QueuedConnection);
    }
    T& Object() { return *m_pObject; }

private:
    QThread m_thread;
    QObject m_context;
    T* m_pObject = nullptr;
};

// Runs the event loop until done() or the deadline; each() runs every few milliseconds.
bool WaitUntil(const std::function<bool()>& done, int ms, const std::function<void()>& each = {})
{
    // Callers pass at least 1, because QDeadlineTimer takes -1 to mean no deadline at all.
    const QDeadlineTimer deadline(ms);
    QEventLoop loop;
    QTimer poll;
    // The counts change on other threads without waking this loop, so they are polled; a wait may
    // end about 20 ms late.
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (each)
            each();
        if (done() || deadline.hasExpired())
            loop.quit();
    });
    poll.start();
    if (!done())
        loop.exec();
    // Asked once more, so a condition met just as time ran out still counts as success.
    return done();
}

// A megabyte is 10^6 bytes: 20 000 000 bytes in 2 000 000 000 ns are 20 MB in 2 s, so 10. A time
// of zero or less gives 0 instead of a division by zero.
double MegabytesPerSecond(qint64 bytes, qint64 ns)
{
    return ns > 0 ? double(bytes) / 1e6 / (double(ns) / 1e9) : 0;
}

struct Timing
{
    qint64 m_nNs = -1; // the whole transfer; -1 when it did not finish
    double m_dSendMs = 0;
    double m_dWaitMs = 0;
};

// Reads the figures on the sender's thread, as they are not atomic, and waits for them. Called
// from that same thread it would block forever.
Timing TimingOf(CXferPeer& sender)
{
    Timing t;
    QMetaObject::invokeMethod(
        &sender,
        [&] {
            t.m_nNs = sender.ElapsedNs();
            t.m_dSendMs = sender.SendMs();
            t.m_dWaitMs = sender.WaitMs();
        },
        Qt::BlockingQueuedConnection);
    return t;
}

// The same sender against a peer that answers at once.
Timing Ceiling(qint64 size, int timeoutMs)
{
    COnThread<CMirror> mirror([size] {
        auto* m = new CMirror(size);
        // Port 0 lets the system pick a free one, known by the time the COnThread constructor
        // returns.
        m->listen(QHostAddress(kHost), 0);
        return m;
    });
    const quint16 port = mirror.Object().serverPort();
    Progress progress;
    COnThread<CXferPeer> sender([&] {
        return new CXferPeer(CXferPeer::Role::Sender, QStringLiteral("ceiling@example.org"),
                             QStringLiteral("mirror@example.org"), size, QString(), progress);
    });
    sender.Run([port](CXferPeer& s) {
        if (s.Open(port, false))
            s.Offer();
    });
    // One count is enough, as the mirror has no Progress and only the sender reports. Failure or
    // timeout returns a Timing whose time is -1.
    if (!WaitUntil([&] { return progress.m_nFinished > 0 || progress.m_nFailed > 0; }, timeoutMs) ||
        progress.m_nFailed > 0)
        return {};
    return TimingOf(sender.Object());
}
} // namespace

// Signs on all peers, runs all transfers at once, reports, and then repeats one transfer without
// the server for comparison. Returns 2 for a missing port, 1 when a phase fails or runs out of
// time and 0 when the run completes.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(
        QStringLiteral("qvxfer - file transfer throughput and server memory through qvserverd "
                       "on 127.0.0.1"));
    p.addHelpOption();
    p.addOptions({
        {QStringLiteral("port"), QStringLiteral("Port of the qvserverd on 127.0.0.1."),
         QStringLiteral("n")},
        {QStringLiteral("pairs"), QStringLiteral("Transfers at once, each between two users (1)."),
         QStringLiteral("n")},
        {QStringLiteral("megabytes"), QStringLiteral("Size of each file in MB of 10^6 bytes (20)."),
         QStringLiteral("n")},
        {QStringLiteral("server-pid"), QStringLiteral("Sample this process's memory."),
         QStringLiteral("pid")},
        {QStringLiteral("prefix"), QStringLiteral("Account name prefix (xfer<time>)."),
         QStringLiteral("text")},
        {QStringLiteral("timeout"), QStringLiteral("Bound on the whole run in seconds (600)."),
         QStringLiteral("s")},
        {QStringLiteral("no-ceiling"), QStringLiteral("Skip the run without the server.")},
        {QStringLiteral("greedy"),
         QStringLiteral("Senders push every block unasked and receivers stop reading after the "
                        "offer: shows what the server holds for a peer that does not read.")},
    });
    p.process(app);
    const quint16 port = quint16(p.value(QStringLiteral("port")).toUInt());
    if (port == 0) {
        std::fprintf(stderr, "qvxfer: --port is required\n");
        return 2;
    }
    const int pairs = std::clamp(p.value(QStringLiteral("pairs")).toInt(), 1, 500);
    const double mb = p.isSet(QStringLiteral("megabytes"))
                          ? p.value(QStringLiteral("megabytes")).toDouble()
                          : 20.0;
    // The upper limit keeps the size within the 32-bit parameter that Offer sends.
    const qint64 size = std::clamp<qint64>(qint64(mb * 1e6), 0, 2000000000);
    const qint64 pid = p.value(QStringLiteral("server-pid")).toLongLong();
    const int timeoutMs = 1000 * std::clamp(p.isSet(QStringLiteral("timeout"))
                                                ? p.value(QStringLiteral("timeout")).toInt()
                                                : 600,
                                            1, 3600);
    const QString prefix = p.isSet(QStringLiteral("prefix"))
                               ? p.value(QStringLiteral("prefix"))
                               : QStringLiteral("xfer%1").arg(QDateTime::currentSecsSinceEpoch());
    const QString password = QStringLiteral("qvxfer-password");
    const bool greedy = p.isSet(QStringLiteral("greedy"));
    // One clock for the whole run: each phase gets what is left, so a sign-on of 5 s out of 600
    // leaves 595 for the transfers.
    QElapsedTimer whole;
    whole.start();

    // Declared before the peers so that it is destroyed after them, also on the early returns.
    Progress progress;
    // Held by pointer because a QThread cannot be moved or copied when the vector grows.
    std::vector<std::unique_ptr<COnThread<CXferPeer>>> senders, receivers;
    for (int i = 0; i < pairs; ++i) {
        const QString s = QStringLiteral("%1s%2@example.org").arg(prefix).arg(i);
        const QString r = QStringLiteral("%1r%2@example.org").arg(prefix).arg(i);
        senders.push_back(std::make_unique<COnThread<CXferPeer>>([&] {
            return new CXferPeer(CXferPeer::Role::Sender, s, r, size, password, progress, greedy);
        }));
        receivers.push_back(std::make_unique<COnThread<CXferPeer>>([&] {
            return new CXferPeer(CXferPeer::Role::Receiver, r, s, size, password, progress, greedy);
        }));
    }
    for (auto* list : {&senders, &receivers})
        for (auto& peer : *list)
            peer->Run([port, &progress](CXferPeer& x) {
                // Open counts nothing when it cannot connect, so that is counted here.
                if (!x.Open(port, true))
                    progress.m_nFailed++;
            });
    if (!WaitUntil([&] { return progress.m_nSignedOn == 2 * pairs || progress.m_nFailed > 0; },
                   std::max(1, timeoutMs - int(whole.elapsed()))) ||
        progress.m_nFailed > 0) {
        std::fprintf(stderr, "qvxfer: sign-on failed (%d of %d signed on)\n",
                     progress.m_nSignedOn.load(), 2 * pairs);
        return 1;
    }

    // Sampled after every peer has signed on, so the growth shows the transfers and not the
    // connections.
    const qint64 rssBefore = pid ? RssKiB(pid) : -1;
    qint64 rssPeak = rssBefore;
    QElapsedTimer traffic;
    traffic.start();
    for (auto& sender : senders)
        sender->Run([](CXferPeer& s) { s.Offer(); });
    // Each pair counts twice: the receiver confirms, the sender hears it.
    const bool done =
        WaitUntil([&] { return progress.m_nFinished == 2 * pairs || progress.m_nFailed > 0; },
                  std::max(1, timeoutMs - int(whole.elapsed())),
                  [&] {
                      if (pid)
                          rssPeak = std::max(rssPeak, RssKiB(pid));
                  });
    const qint64 trafficNs = traffic.nsecsElapsed();
    // Must come before any peer is destroyed, also on the return below; otherwise Fail would
    // report the cancels that follow.
    progress.m_bEnding = true;
    if (!done || progress.m_nFailed > 0) {
        std::fprintf(stderr, "qvxfer: %d of %d transfers finished, %d failed\n",
                     progress.m_nFinished.load() / 2, pairs, progress.m_nFailed.load());
        return 1;
    }

    if (greedy) {
        std::printf("greedy: %d senders pushed %lld bytes each to receivers that stopped reading\n",
                    pairs, static_cast<long long>(size));
        if (pid)
            std::printf("server RSS: %lld KiB before, peak %lld KiB during (+%lld KiB)\n",
                        static_cast<long long>(rssBefore), static_cast<long long>(rssPeak),
                        static_cast<long long>(rssPeak - rssBefore));
        return 0;
    }

    std::vector<double> rates;
    double sendMs = 0, waitMs = 0;
    for (auto& sender : senders) {
        const Timing t = TimingOf(sender->Object());
        rates.push_back(MegabytesPerSecond(size, t.m_nNs));
        sendMs += t.m_dSendMs / pairs;
        waitMs += t.m_dWaitMs / pairs;
    }
    std::sort(rates.begin(), rates.end());
    // With an even number this is the upper of the two middle rates: index 2 of 4. There is at
    // least one pair, so the list is not empty.
    const double median = rates[rates.size() / 2];
    std::printf("transfers: %d at once, %lld bytes each\n", pairs, static_cast<long long>(size));
    std::printf("throughput per transfer: median %.3f MB/s, min %.3f, max %.3f\n", median,
                rates.front(), rates.back());
    std::printf("per block: %.2f ms sending, %.2f ms to the next request\n", sendMs, waitMs);
    // All bytes over the time of the whole phase: 4 transfers of 20 MB in 10 s give 8 MB/s,
    // however fast each one was.
    std::printf("all transfers: %.3f MB/s over %.2f s\n",
                MegabytesPerSecond(size * pairs, trafficNs), double(trafficNs) / 1e9);
    if (pid)
        std::printf("server RSS: %lld KiB before, peak %lld KiB during (+%lld KiB, %.1f KiB per "
                    "transfer)\n",
                    static_cast<long long>(rssBefore), static_cast<long long>(rssPeak),
                    static_cast<long long>(rssPeak - rssBefore),
                    double(rssPeak - rssBefore) / pairs);

    // Ends the peers' threads and connections first, so that they do not share the machine with
    // the ceiling run.
    senders.clear();
    receivers.clear();
    if (!p.isSet(QStringLiteral("no-ceiling"))) {
        const Timing t = Ceiling(size, std::max(1, timeoutMs - int(whole.elapsed())));
        if (t.m_nNs < 0) {
            std::fprintf(stderr, "qvxfer: the ceiling run did not finish\n");
            return 1;
        }
        const double ceiling = MegabytesPerSecond(size, t.m_nNs);
        std::printf("ceiling (same sender, peer answering at once): %.3f MB/s; per block %.2f ms "
                    "sending, %.2f ms to the next request\n",
                    ceiling, t.m_dSendMs, t.m_dWaitMs);
        // Compares the median transfer with the ceiling: 8 MB/s against 10 gives 80 %.
        std::printf("ratio to the ceiling: %.1f %%\n", 100.0 * median / ceiling);
    }
    return 0;
}
