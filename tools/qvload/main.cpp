// qvload: signs on many users to a qvserverd, gives each a contact list, exchanges messages
// at a set rate and reports the messages relayed per second and the delivery latency.
// Everything runs on loopback; every phase is bounded in time.

#include "ProcStatus.h"
#include "LoadWorker.h"
#include "Packet.h"
#include "ResourceLimits.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <QFileInfo>
#include <QHostAddress>
#include <QTcpSocket>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>

namespace {
// One exchange on a fresh connection: sends the packets and returns the first reply whose
// command is in want (lower case), or null when none came within ms.
std::unique_ptr<Packet> Exchange(const CLoadOptions& o, const QString& source,
                                 const QByteArray& wire, const QStringList& want, int ms)
{
    // Works with blocking waits and needs no event loop; the workers carry on in their own threads
    // meanwhile. The limit applies to connecting and then again to the answer, so a call can take
    // up to twice ms.
    QTcpSocket socket;
    socket.bind(QHostAddress(source), 0);
    socket.connectToHost(o.m_strHost, o.m_nPort);
    if (!socket.waitForConnected(ms))
        return nullptr;
    socket.write(wire);
    PacketFramer framer;
    std::unique_ptr<Packet> answer;
    QDeadlineTimer deadline(ms);
    // Packets with other commands are passed over and the wait goes on with the time that is left.
    // It also ends when the server closes the connection, which gives null.
    while (!answer && !deadline.hasExpired() && socket.waitForReadyRead(int(deadline.remainingTime())))
        framer.feed(socket.readAll(), [&](std::unique_ptr<Packet> p) {
            if (!answer && want.contains(p->m_strCommand))
                answer = std::move(p);
        });
    return answer;
}

// Builds the bytes of a sign-on; the guessers use it with a wrong password and the real user with
// the right one.
QByteArray Announce(const QString& email, const QString& password)
{
    Packet p;
    p.AddHeader(QStringLiteral("SERVER"), QStringLiteral("NETANNOUNCE"), email);
    p.AddStringParam(password);
    QByteArray wire;
    p.MakeBuffer(wire);
    return wire;
}

// Guessers that each send one wrong password and close at once, and, while their checks
// are queued, the first sign-on of a real user from another address.
void GuessingAttack(const CLoadOptions& o)
{
    // Has no number after the prefix, so it cannot be one of the accounts the workers or the
    // guessers use.
    const QString real = QStringLiteral("%1-real@load.example").arg(o.m_strPrefix);
    Packet reg;
    reg.AddHeader(QStringLiteral("SERVER"), QStringLiteral("REGISTER"), real);
    reg.AddStringParam(real);
    reg.AddStringParam(QStringLiteral("Real"));
    reg.AddStringParam(o.m_strPassword);
    QByteArray regWire;
    reg.MakeBuffer(regWire);
    // Waits for the answer so that the account can exist before the guessers start and
    // registration is not part of the measured time.
    Exchange(o, QStringLiteral("127.0.0.2"), regWire, {QStringLiteral("registerresponse")}, 30000);

    std::vector<std::unique_ptr<QTcpSocket>> guessers;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < o.m_nGuessers; ++i) {
        auto s = std::make_unique<QTcpSocket>();
        s->bind(QHostAddress(QStringLiteral("127.0.0.3")), 0);
        s->connectToHost(o.m_strHost, o.m_nPort);
        // Guesses go round the workers' accounts: with 100 users, guesser 249 tries user 49. The
        // bytes are built now and copied into the lambda, which runs later, when the connection is
        // up.
        const QByteArray wire = Announce(CLoadWorker::Email(o, i % o.m_nUsers), QStringLiteral("wrong"));
        QObject::connect(s.get(), &QTcpSocket::connected, s.get(), [sock = s.get(), wire] {
            sock->write(wire);
            sock->flush();
            sock->close();
        });
        // The vector keeps the sockets alive until the function returns; their connections are
        // made while an event loop runs.
        guessers.push_back(std::move(s));
    }
    // Let the connects go out, then sign the real user on.
    QEventLoop loop;
    QTimer::singleShot(200, &loop, &QEventLoop::quit);
    loop.exec();
    // Times the real sign-on alone, while clock has been running since before the first guesser
    // and includes the pause above.
    QElapsedTimer signOn;
    signOn.start();
    // The refusals are wanted too, so that one is reported by name at once rather than as no
    // answer after the full wait.
    const auto answer = Exchange(o, QStringLiteral("127.0.0.4"), Announce(real, o.m_strPassword),
                                 {QStringLiteral("accept"), QStringLiteral("wrongpassword"),
                                  QStringLiteral("kill")},
                                 60000);
    std::printf("real sign-on during %d guessers: %s in %.1f ms (%.1f s after the first "
                "guesser)\n",
                o.m_nGuessers, answer ? qPrintable(answer->m_strCommand) : "no answer",
                signOn.nsecsElapsed() / 1e6, clock.elapsed() / 1000.0);
    std::fflush(stdout);
}

// Runs the event loop until done() or the deadline, looking every few milliseconds.
template <typename Pred> bool WaitUntil(Pred done, int ms)
{
    // The workers' queued signals are delivered while this loop runs, so the counters that done()
    // reads change on this same thread and need no lock. With a condition that is never true it
    // serves as a pause that still handles events.
    const QDeadlineTimer deadline(ms);
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || deadline.hasExpired())
            loop.quit();
    });
    poll.start();
    // Skips the loop when the condition already holds; the final call to done() makes the result
    // right even if it came true at the deadline.
    if (!done())
        loop.exec();
    return done();
}

bool Parse(QCoreApplication& app, CLoadOptions& o)
{
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("qvload - load generator for qvserverd"));
    p.addHelpOption();
    const QList<QCommandLineOption> opts = {
        {QStringLiteral("host"), QStringLiteral("Server address (127.0.0.1)."),
         QStringLiteral("a")},
        {QStringLiteral("port"), QStringLiteral("Server port (1111)."), QStringLiteral("n")},
        {QStringLiteral("users"), QStringLiteral("Users to sign on (100)."), QStringLiteral("n")},
        {QStringLiteral("contacts"), QStringLiteral("Contacts per user (5)."), QStringLiteral("n")},
        {QStringLiteral("rate"), QStringLiteral("Messages per second in all (1000)."),
         QStringLiteral("n")},
        {QStringLiteral("seconds"), QStringLiteral("Length of the traffic phase (10)."),
         QStringLiteral("s")},
        {QStringLiteral("threads"), QStringLiteral("Client threads (4)."), QStringLiteral("n")},
        {QStringLiteral("sources"),
         QStringLiteral("Local addresses to spread connections over, e.g. 127.0.0.1,127.0.0.2 "
                        "(default: each user its own address in 127.0.0.0/8, a new block each "
                        "run)."),
         QStringLiteral("list")},
        {QStringLiteral("prefix"), QStringLiteral("Account name prefix (load)."),
         QStringLiteral("text")},
        {QStringLiteral("server-pid"), QStringLiteral("Sample this process's memory."),
         QStringLiteral("pid")},
        {QStringLiteral("no-receipts"), QStringLiteral("Recipients send no MESSAGERECEIVED.")},
        {QStringLiteral("reconnect"),
         QStringLiteral("After set-up, cut every connection and sign all users on again with "
                        "RECONNECT, as clients do after a network cut; report how long it took.")},
        {QStringLiteral("guessers"),
         QStringLiteral("After sign-on, open this many connections from 127.0.0.3 that each send "
                        "one wrong password and close, and time a real user's first sign-on "
                        "meanwhile."),
         QStringLiteral("n")},
        {QStringLiteral("wal"),
         QStringLiteral("Sample the size of this file (the server's write-ahead log) during the "
                        "traffic and report its largest."),
         QStringLiteral("path")},
        {QStringLiteral("hold"),
         QStringLiteral("Seconds to stay signed on and idle before the traffic (0)."),
         QStringLiteral("s")},
    };
    p.addOptions(opts);
    // Ends the process itself for the help option or an unknown option, so the code below sees
    // only arguments that parsed.
    p.process(app);
    // No option has a default in the parser, so an absent one gives empty text and the fallback is
    // used. An explicit 0 is kept, and text that is not a number becomes 0 and then meets the
    // limits below.
    auto num = [&](const char* name, double fallback) {
        const QString v = p.value(QString::fromLatin1(name));
        return v.isEmpty() ? fallback : v.toDouble();
    };
    if (p.isSet(QStringLiteral("host")))
        o.m_strHost = p.value(QStringLiteral("host"));
    o.m_nPort = quint16(num("port", o.m_nPort));
    // At least two users, so that each can have a contact other than itself.
    o.m_nUsers = std::max(2, int(num("users", o.m_nUsers)));
    // Depends on the user count, so it must come after it. With at most users - 1 contacts, the
    // wrap-around numbering never reaches the user itself: 2 users and the default 5 contacts give
    // 1.
    o.m_nContacts = std::clamp(int(num("contacts", o.m_nContacts)), 1, o.m_nUsers - 1);
    o.m_dRate = std::max(0.0, num("rate", o.m_dRate));
    o.m_dSeconds = std::clamp(num("seconds", o.m_dSeconds), 0.1, 3600.0);
    o.m_nThreads = std::clamp(int(num("threads", o.m_nThreads)), 1, 64);
    if (p.isSet(QStringLiteral("sources")))
        o.m_listSources = p.value(QStringLiteral("sources")).split(QLatin1Char(','));
    if (p.isSet(QStringLiteral("prefix")))
        o.m_strPrefix = p.value(QStringLiteral("prefix"));
    // 0 means that no process is sampled.
    o.m_nServerPid = qint64(num("server-pid", 0));
    o.m_bReceipts = !p.isSet(QStringLiteral("no-receipts"));
    o.m_dHoldSeconds = std::clamp(num("hold", 0), 0.0, 3600.0);
    o.m_bReconnect = p.isSet(QStringLiteral("reconnect"));
    o.m_strWalPath = p.value(QStringLiteral("wal"));
    o.m_nGuessers = std::max(0, int(num("guessers", 0)));
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    // Qt's own event dispatcher handles many sockets per thread more cheaply than GLib's.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    // The variable has to be set before this object exists, because the event dispatcher is chosen
    // when it is constructed.
    QCoreApplication app(argc, argv);
    CLoadOptions o;
    Parse(app, o);
    // Gives 2 to 249, to which SourceOf adds one. The workers keep a reference to o and read it
    // from their threads, so it must be complete before they start and stay unchanged afterwards.
    o.m_nSourceBlock = int(QRandomGenerator::global()->bounded(2, 250));
    // One flag per user of the whole run, shared by reference, since a sender's contact may belong
    // to another worker.
    CSignedOnSet signedOnSet(o.m_nUsers);
    // Each user holds a socket, and so an open file. The request leaves 1024 to spare, but the run
    // goes ahead with as few as 64.
    const long files = RaiseOpenFileLimit(long(o.m_nUsers) + 1024);
    if (files < o.m_nUsers + 64) {
        std::fprintf(stderr, "qvload: open-file limit %ld is too low for %d users\n", files,
                     o.m_nUsers);
        return 1;
    }

    // Taken before anyone signs on, as the base for the memory per user; -1 stands for no sample.
    const qint64 rssBefore = o.m_nServerPid ? RssKiB(o.m_nServerPid) : -1;
    std::vector<std::unique_ptr<QThread>> threads;
    std::vector<CLoadWorker*> workers;
    for (int t = 0; t < o.m_nThreads; ++t) {
        // Each range ends where the next begins, so no user is missed or shared: 100 users on 3
        // threads give 0-32, 33-65 and 66-99. The 64-bit product cannot overflow for large user
        // counts.
        const int first = int(qint64(o.m_nUsers) * t / o.m_nThreads);
        const int end = int(qint64(o.m_nUsers) * (t + 1) / o.m_nThreads);
        auto thread = std::make_unique<QThread>();
        // Created without a parent, because an object with one cannot be moved to another thread.
        // It is deleted through the thread's finished signal instead.
        auto* worker = new CLoadWorker(o, signedOnSet, first, end);
        worker->moveToThread(thread.get());
        QObject::connect(thread.get(), &QThread::finished, worker, &QObject::deleteLater);
        thread->start();
        workers.push_back(worker);
        threads.push_back(std::move(thread));
    }
    // Queues the call so that it runs in each worker's own thread, where its sockets and timer
    // live. The method and arguments are copied, since the call happens after this lambda has
    // returned.
    auto everyone = [&](auto method, auto... args) {
        for (CLoadWorker* w : workers)
            QMetaObject::invokeMethod(
                w, [=] { (w->*method)(args...); }, Qt::QueuedConnection);
    };

    // Phase 1: sign on.
    int signedOn = 0, failed = 0, reported = 0;
    QMap<QString, int> failures;
    // With app as the context these handlers run on the main thread, so the totals need no lock.
    // They stay connected and also collect the results of a reconnection.
    for (CLoadWorker* w : workers)
        QObject::connect(w, &CLoadWorker::SignedOn, &app,
                         [&](int ok, int bad, const QMap<QString, int>& why) {
                             signedOn += ok;
                             failed += bad;
                             ++reported;
                             for (auto it = why.begin(); it != why.end(); ++it)
                                 failures[it.key()] += it.value();
                         });
    // Why sign-ons failed, so that a failure is never a mystery.
    auto printFailures = [&] {
        for (auto it = failures.cbegin(); it != failures.cend(); ++it)
            std::printf("  failed %d: %s\n", it.value(), qPrintable(it.key()));
        // Emptied so that the reconnection phase prints its own failures and not these again.
        failures.clear();
    };
    // Every signal is connected before the request that answers it is queued.
    int contactsDone = 0, sentDone = 0, closed = 0;
    for (CLoadWorker* w : workers) {
        QObject::connect(w, &CLoadWorker::ContactsAdded, &app, [&](int) { ++contactsDone; });
        QObject::connect(w, &CLoadWorker::TrafficSent, &app, [&] { ++sentDone; });
        QObject::connect(w, &CLoadWorker::Closed, &app, [&] { ++closed; });
    }
    QElapsedTimer clock;
    clock.start();
    everyone(&CLoadWorker::SignOnAll);
    // Counts workers that have reported, not users: a worker reports once all its users have
    // either signed on or failed.
    if (!WaitUntil([&] { return reported == o.m_nThreads; }, o.m_nSetupTimeoutS * 1000)) {
        std::fprintf(stderr, "qvload: sign-on did not finish in time\n");
        return 1;
    }
    std::printf("signed on %d users (%d failed) in %.1f s\n", signedOn, failed,
                clock.elapsed() / 1000.0);
    printFailures();

    // Phase 2: contact lists.
    everyone(&CLoadWorker::AddContacts);
    if (!WaitUntil([&] { return contactsDone == o.m_nThreads; }, o.m_nSetupTimeoutS * 1000)) {
        std::fprintf(stderr, "qvload: contact set-up did not finish in time\n");
        return 1;
    }
    // Let the server settle, then sample its memory with every user signed on and idle.
    WaitUntil([] { return false; }, 1000);
    const qint64 rssIdle = o.m_nServerPid ? RssKiB(o.m_nServerPid) : -1;
    // Both samples must be there. For example, 20000 KiB before and 45000 KiB with 100 users gives
    // 250.0 KiB per user.
    if (rssBefore > 0 && rssIdle > 0)
        std::printf("server memory: %lld KiB before, %lld KiB with %d idle users: %.1f KiB per "
                    "user\n",
                    rssBefore, rssIdle, signedOn, double(rssIdle - rssBefore) / signedOn);
    std::fflush(stdout);

    if (o.m_nGuessers > 0)
        GuessingAttack(o);

    if (o.m_bReconnect) {
        // A network cut: every connection drops at once and every client comes back.
        signedOn = failed = reported = 0;
        // The totals are cleared and the clock restarted before the request is queued, so the time
        // covers cutting the connections as well as signing on again.
        clock.restart();
        everyone(&CLoadWorker::ReconnectAll);
        if (!WaitUntil([&] { return reported == o.m_nThreads; }, o.m_nSetupTimeoutS * 1000)) {
            std::fprintf(stderr, "qvload: reconnection did not finish in time\n");
            return 1;
        }
        std::printf("reconnected %d users (%d failed) in %.2f s\n", signedOn, failed,
                    clock.elapsed() / 1000.0);
        printFailures();
        std::fflush(stdout);
    }

    if (o.m_dHoldSeconds > 0) {
        std::printf("holding %d idle users for %.0f s\n", signedOn, o.m_dHoldSeconds);
        std::fflush(stdout);
        WaitUntil([] { return false; }, int(o.m_dHoldSeconds * 1000));
    }

    // Phase 3: traffic, with the log file's size sampled as it runs.
    qint64 largestWal = -1;
    QTimer walSampler;
    if (!o.m_strWalPath.isEmpty()) {
        // A new QFileInfo each time reads the current size rather than one remembered from before.
        // The timer fires on the main thread, so samples are taken while WaitUntil runs the event
        // loop.
        QObject::connect(&walSampler, &QTimer::timeout, &app, [&] {
            largestWal = std::max(largestWal, QFileInfo(o.m_strWalPath).size());
        });
        walSampler.start(100);
    }
    // The rate is shared equally: 1000 per second on 4 threads is 250 for each worker.
    const double perThread = o.m_dRate / o.m_nThreads;
    clock.restart();
    everyone(&CLoadWorker::StartTraffic, perThread, o.m_dSeconds);
    // Allows 30 s beyond the traffic itself, so the default 10 s phase is waited on for at most 40
    // s.
    WaitUntil([&] { return sentDone == o.m_nThreads; }, int(o.m_dSeconds * 1000) + 30000);
    // Read before the wait for stragglers, so that wait does not lower the throughput reported
    // below.
    const double sendSeconds = clock.elapsed() / 1000.0;
    // Takes a pointer to the counter to add up over all workers. The counters are atomic, so they
    // can be read while the workers are still changing them.
    auto total = [&](std::atomic<qint64> CLoadStats::*field) {
        qint64 n = 0;
        for (CLoadWorker* w : workers)
            n += (w->m_stats.*field).load();
        return n;
    };
    const qint64 sent = total(&CLoadStats::m_nSent);
    // Gives messages still on their way up to 10 s to arrive and ends as soon as the count is
    // reached; what has not arrived by then is reported as lost.
    WaitUntil([&] { return total(&CLoadStats::m_nReceived) >= sent; }, 10000);
    const double seconds = clock.elapsed() / 1000.0;
    const qint64 received = total(&CLoadStats::m_nReceived);
    walSampler.stop();

    // The latencies are plain vectors that the workers append to, so the connections are closed
    // and the Closed signals awaited before they are read.
    everyone(&CLoadWorker::CloseAll);
    WaitUntil([&] { return closed == o.m_nThreads; }, 30000);

    std::vector<qint64> latencies;
    for (CLoadWorker* w : workers)
        latencies.insert(latencies.end(), w->m_stats.m_latencies.begin(),
                         w->m_stats.m_latencies.end());
    // The percentiles pick by position, so the merged list has to be in order.
    std::sort(latencies.begin(), latencies.end());
    auto pct = [&](double q) {
        // Takes an actual sample, rounding the position down: with 101 samples the median is at
        // index 50, p99 at 99 and the maximum at 100. Dividing by 1e6 turns nanoseconds into
        // milliseconds; with no samples the result is 0.
        return latencies.empty() ? 0.0 : latencies[size_t(q * double(latencies.size() - 1))] / 1e6;
    };
    std::printf("sent %lld messages in %.2f s, %lld delivered (%lld lost), %lld receipts, %lld "
                "errors\n",
                sent, sendSeconds, received, sent - received, total(&CLoadStats::m_nReceipts),
                total(&CLoadStats::m_nErrors));
    // The lower bound on the time avoids a division by zero.
    std::printf("relayed %.0f messages/s; latency median %.2f ms, p99 %.2f ms, max %.2f ms\n",
                received / std::max(sendSeconds, 0.001), pct(0.5), pct(0.99), pct(1.0));
    // Repeats the main figures as name=value pairs on one line, with -1.0 for the memory when it
    // was not sampled.
    std::printf("RESULT users=%d rate=%.0f relayed_per_s=%.0f p50_ms=%.2f p99_ms=%.2f "
                "server_kib_per_user=%.1f\n",
                signedOn, o.m_dRate, received / std::max(sendSeconds, 0.001), pct(0.5), pct(0.99),
                (rssBefore > 0 && rssIdle > 0) ? double(rssIdle - rssBefore) / signedOn : -1.0);
    (void)seconds;
    if (largestWal >= 0)
        std::printf("write-ahead log: largest %.1f MiB during the traffic\n",
                    largestWal / (1024.0 * 1024.0));

    // quit ends the thread's event loop, and the finished signal then has the worker deleted. The
    // wait for each thread is limited to 10 s.
    for (auto& thread : threads) {
        thread->quit();
        thread->wait(10000);
    }
    // The exit status is 0 when as many messages arrived as were sent and 3 when the counts
    // differ; 1 is used above when the run could not be set up.
    return received == sent ? 0 : 3;
}
