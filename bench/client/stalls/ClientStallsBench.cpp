// What a hostile or merely busy peer can do to the window thread. The whole client (main window,
// messaging windows, core object) runs offscreen against a scripted server on its own thread;
// the server signs the user on, then sends one case's packets. A 5 ms heartbeat on the window
// thread measures the longest stall; the server notes when the keep-alive PINGs arrive
// ("ProxyTimeout" is 1 s here). A watchdog ends a run whose stall passes --cap seconds.
//
//   QT_QPA_PLATFORM=offscreen build/bin/bench_client_stalls CASE [--cap SECONDS]
//   cases: word1 word5 small1000 huge15m group50k nick4m kill2m error2m away1m
//
// Prints one line: the case, the longest window-thread stall, the longest gap between PINGs,
// the message windows open, the held messages and the growth of the resident memory.

#include "ClientFakes.h"

#include "PacketFramer.h"
#include "app/QuorvantisClient.h"
#include "app/widgets/WidgetUi.h"
#include "core/RememberedPassword.h"
#include "core/SettingsStore.h"
#include "messaging/MessageBody.h"
#include "messaging/widgets/MessageDlg.h"
#include "shell/widgets/MainDlg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

namespace {

// kAnn is the account that signs on and the addressee of the scripted packets. kBob is the one
// contact in the sign-on replies and the sender of the messages.
const QString kAnn = QStringLiteral("ann@example.com");
const QString kBob = QStringLiteral("bob@example.com");

QByteArray Wire(const Packet& p)
{
    QByteArray bytes;
    p.MakeBuffer(bytes);
    return bytes;
}

// The texts always go in before the numbers, whatever the command. GROUPNAMES, for example,
// carries "Friends" and then 1.
QByteArray ServerWire(const QString& command, const QStringList& texts = {},
                      const QList<qint32>& longs = {})
{
    Packet p;
    p.AddHeader(kAnn, command, QStringLiteral("SERVER"));
    for (const QString& t : texts)
        p.AddStringParam(t);
    for (qint32 n : longs)
        p.AddLongParam(n);
    return Wire(p);
}

QByteArray MessageWire(const QString& id, const QString& text)
{
    auto p = MessageBody{id, QStringLiteral("hello"), text, QString()}.MakePacket();
    p->AddHeader(kAnn, QStringLiteral("MESSAGE"), kBob);
    return Wire(*p);
}

// Reads the VmRSS line of Linux's process status: the label is cut off, the rest trimmed, and the
// first word taken, so "VmRSS:  2048 kB" gives 2048. Returns 0 if the file cannot be opened or has
// no such line.
qint64 RssKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

// The server: answers the sign-on chain, records PINGs, sends what it is told.
class HostileServer : public QObject
{
public:
    // Must run on the server's thread, because the sockets are used there. Port 0 lets the system
    // pick a free port, which is returned for the client's settings. There is one socket pointer
    // and one framer, so the script serves a single connection.
    quint16 Listen()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            m_pSocket = m_server.nextPendingConnection();
            m_pSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            connect(m_pSocket, &QTcpSocket::readyRead, this, [this] {
                // A read may end inside a packet or hold several. The framer is a member so that a
                // partial packet survives until the next read.
                m_framer.feed(m_pSocket->readAll(),
                              [this](std::unique_ptr<Packet> p) { OnPacket(*p); });
            });
        });
        return m_server.serverPort();
    }
    // Touches the socket, so it may be called only on the server's thread. Before a client has
    // connected the bytes are dropped.
    void Send(const QByteArray& bytes)
    {
        if (m_pSocket)
            m_pSocket->write(bytes);
    }

    // Written on the server's thread and polled by the window thread, hence atomic.
    std::atomic<bool> m_bSignedOn{false};
    // Guards m_listPings, which the server's thread appends to while the window thread clears and
    // reads it.
    QMutex m_csPings;
    std::vector<qint64> m_listPings; // ms since the clock started
    QElapsedTimer m_clock;

private:
    // A PING is only time-stamped and gets no answer. Any other known request gets its one fixed
    // reply, which lets the client move on to its next request; unknown commands are ignored.
    void OnPacket(const Packet& p)
    {
        const QString word = p.m_strCommand.toUpper();
        if (word == u"PING") {
            QMutexLocker lock(&m_csPings);
            m_listPings.push_back(m_clock.elapsed());
            return;
        }
        if (word == u"NETANNOUNCE")
            Send(ServerWire(QStringLiteral("ACCEPT")));
        else if (word == u"REQUESTUSERINFO")
            Send(ServerWire(QStringLiteral("USERINFO"), {kAnn, QStringLiteral("Ann")}));
        else if (word == u"REQUESTLONGPREFS")
            Send(ServerWire(QStringLiteral("LONGPREFS")));
        else if (word == u"REQUESTSTRINGPREFS")
            Send(ServerWire(QStringLiteral("STRINGPREFS")));
        else if (word == u"REQUESTBLOCKLIST")
            Send(ServerWire(QStringLiteral("BLOCKLIST")));
        else if (word == u"REQUESTGROUPNAMES")
            Send(ServerWire(QStringLiteral("GROUPNAMES"), {QStringLiteral("Friends")}, {1}));
        else if (word == u"REQUESTGROUP")
            Send(ServerWire(QStringLiteral("GROUP"),
                            {QStringLiteral("Friends"), kBob, QStringLiteral("Bob")}));
        else if (word == u"REQUESTLOGGEDON")
            Send(ServerWire(QStringLiteral("LOGGEDON"), {kBob}));
        else if (word == u"REQUESTOFFLINEMESSAGES") {
            // The last reply is queued before the flag is raised, but the client may not have
            // handled it yet when the flag is seen. That is why main keeps processing events for a
            // while afterwards.
            Send(ServerWire(QStringLiteral("OFFLINEMESSAGES")));
            m_bSignedOn = true;
        }
    }

    QTcpServer m_server{this}; // a child, so it moves to the server's thread
    QTcpSocket* m_pSocket = nullptr;
    PacketFramer m_framer;
};

// Each case: the bytes the server sends, built off the window thread.
QByteArray CaseBytes(const QString& name, bool* known)
{
    *known = true;
    // The text has no spaces, so there is no word boundary at which to wrap it. word5 repeats it
    // under the ids w0 to w4.
    if (name == u"word1" || name == u"word5") {
        const QString word(262000, QLatin1Char('a'));
        QByteArray out;
        for (int i = 0; i < (name == u"word1" ? 1 : 5); ++i)
            out += MessageWire(QStringLiteral("w%1").arg(i), word);
        return out;
    }
    if (name == u"small1000") {
        QByteArray out;
        for (int i = 0; i < 1000; ++i)
            out += MessageWire(QStringLiteral("s%1").arg(i), QStringLiteral("message %1").arg(i));
        return out;
    }
    // The loop adds a 27-character phrase until the target of 15,728,640 characters is reached, so
    // the text ends slightly over it, at 15,728,661.
    if (name == u"huge15m") {
        QString text;
        text.reserve(15 * 1024 * 1024);
        while (text.size() < 15 * 1024 * 1024)
            text += QStringLiteral("lorem ipsum dolor sit amet ");
        return MessageWire(QStringLiteral("h"), text);
    }
    // One packet laid out like the "Friends" reply: the group name, then address and nickname in
    // pairs, which makes 100,001 strings.
    if (name == u"group50k") {
        Packet p;
        p.AddHeader(kAnn, QStringLiteral("GROUP"), QStringLiteral("SERVER"));
        p.AddStringParam(QStringLiteral("Crowd"));
        for (int i = 0; i < 50000; ++i) {
            p.AddStringParam(QStringLiteral("user%1@example.com").arg(i));
            p.AddStringParam(QStringLiteral("User %1").arg(i));
        }
        return Wire(p);
    }
    if (name == u"nick4m")
        return ServerWire(QStringLiteral("CHANGENICKNAME"),
                          {kBob, QString(4 * 1024 * 1024, QLatin1Char('n'))});
    if (name == u"kill2m")
        return ServerWire(QStringLiteral("KILL"), {QString(2 * 1024 * 1024, QLatin1Char('k'))});
    if (name == u"error2m")
        return ServerWire(QStringLiteral("ERROR"), {QString(2 * 1024 * 1024, QLatin1Char('e'))});
    if (name == u"away1m") {
        Packet p;
        p.AddHeader(kAnn, QStringLiteral("AWAY"), kBob);
        p.AddStringParam(QString(1024 * 1024, QLatin1Char('z')));
        return Wire(p);
    }
    *known = false;
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Packet::SetVersion(QStringLiteral("3.00"));
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_client_stalls CASE [--cap SECONDS]\n");
        return 2;
    }
    const QString caseName = args.at(1);
    int capSeconds = 120;
    if (const qsizetype i = args.indexOf(QStringLiteral("--cap")); i > 0 && i + 1 < args.size())
        capSeconds = args.at(i + 1).toInt();
    bool known = false;
    // Built before the client exists and before the memory baseline is taken, so neither the time
    // nor the memory spent here counts towards the result.
    const QByteArray attack = CaseBytes(caseName, &known);
    if (!known) {
        std::fprintf(stderr, "unknown case %s\n", qPrintable(caseName));
        return 2;
    }

    QTemporaryDir dir;
    // Set before the client is built, so that configuration looked up through this variable lands
    // in the temporary folder.
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    CSettingsStore settings(dir.filePath(QStringLiteral("config/Quorvantis/Quorvantis.ini")));
    MemorySecretStore keyring;
    keyring.m_secrets.insert(QLatin1String(CRememberedPassword::kName), QStringLiteral("secret"));
    CRememberedPassword password(keyring);
    RecordingSoundPlayer sounds;
    RecordingBrowser browser;
    FakeIdleSampler sampler;
    CSystemClock clock;

    QThread serverThread;
    HostileServer server;
    // The listening socket is a child and moves along. From here on, work on the server's sockets
    // has to be passed to its thread through invokeMethod.
    server.moveToThread(&serverThread);
    serverThread.start();
    quint16 port = 0;
    // Blocks until Listen has returned, so port is filled in before it is used and the captured
    // references stay valid. The server must already have moved: a blocking call to the caller's
    // own thread would deadlock.
    QMetaObject::invokeMethod(
        &server, [&] { port = server.Listen(); }, Qt::BlockingQueuedConnection);
    server.m_clock.start();

    settings.Set(SettingKey::UsePublic, 0);
    settings.Set(SettingKey::DefaultServer, QStringLiteral("127.0.0.1"));
    settings.Set(SettingKey::DefaultServerPort, int(port));
    settings.Set(SettingKey::AutoLogon, 1);
    settings.Set(SettingKey::AutoEmail, kAnn);
    settings.Set(SettingKey::ProxyTimeout, 1); // a PING every second

    int result = 0;
    {
        // The client needs the ui to be built and the ui needs the client to work, so the link
        // back is made by Attach. At the end of the block the client is destroyed first, while the
        // server's thread is still running.
        CWidgetUi ui(MainDlgServices{settings, sounds, browser, password});
        CQuorvantisClient client(
            ClientServices{settings, password, sounds, browser, sampler, clock}, ui);
        ui.Attach(client);
        ui.MainWindow()->show();
        client.Session().SignOn(1, QString());

        QElapsedTimer wait;
        wait.start();
        while (!server.m_bSignedOn && wait.elapsed() < 10000)
            app.processEvents(QEventLoop::AllEvents, 10);
        if (!server.m_bSignedOn) {
            std::fprintf(stderr, "sign-on failed\n");
            return 1;
        }
        // Let the sign-on settle before measuring.
        const QDeadlineTimer settle(500);
        while (!settle.hasExpired())
            app.processEvents(QEventLoop::AllEvents, 10);

        // The heartbeat, and a watchdog that ends a stall longer than the cap.
        std::atomic<qint64> lastBeat{0};
        qint64 worst = 0;
        QElapsedTimer beatClock;
        beatClock.start();
        QTimer heartbeat;
        heartbeat.setInterval(5);
        // A blocked window thread delays the next tick, and the gap between ticks is the stall. If
        // the last tick came at 1000 ms and the next at 1800, worst becomes 800. The timer's own
        // interval is included, so a calm run still shows about 5 ms.
        QObject::connect(&heartbeat, &QTimer::timeout, [&] {
            const qint64 now = beatClock.elapsed();
            worst = std::max(worst, now - lastBeat.load());
            lastBeat = now;
        });
        std::atomic<bool> done{false};
        // Needs a thread of its own, as a stalled window thread runs no timers. It checks every
        // 100 ms, so a run may pass the cap by about that much.
        std::thread watchdog([&] {
            while (!done) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                if (beatClock.elapsed() - lastBeat.load() > qint64(capSeconds) * 1000) {
                    std::printf("%-10s stall > %d s (stopped by the cap)\n", qPrintable(caseName),
                                capSeconds);
                    // _Exit skips the normal shutdown, which could not run while the window thread
                    // is stuck, so the line is flushed by hand.
                    std::fflush(stdout);
                    std::_Exit(3);
                }
            }
        });
        // A user who closes every box after a moment.
        QTimer closer;
        closer.setInterval(300);
        // Closes at most one box per tick. A modal box runs a nested event loop in which this
        // timer and the heartbeat still fire, so an open box is not itself counted as a stall.
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });

        const qint64 rssBefore = RssKiB();
        qint64 pingsFrom = 0;
        {
            QMutexLocker lock(&server.m_csPings);
            // Drops the PINGs of the sign-on and takes a new starting point, so the gaps cover
            // only the measured case.
            server.m_listPings.clear();
            pingsFrom = server.m_clock.elapsed();
        }
        // Without this the first tick would count the time since beatClock was started as a stall.
        lastBeat = beatClock.elapsed();
        heartbeat.start();
        closer.start();
        // The server lives in another thread, so the call is queued and the window thread goes on
        // at once. The bytes are captured by value because the call may run later.
        QMetaObject::invokeMethod(&server, [&server, attack] { server.Send(attack); });

        // Run until the window thread has been calm for 3 s (and at least 4 s in all).
        QElapsedTimer total;
        total.start();
        qint64 calmSince = 0;
        qint64 lastWorst = -1;
        while (true) {
            app.processEvents(QEventLoop::AllEvents, 5);
            if (worst != lastWorst) {
                lastWorst = worst;
                calmSince = total.elapsed();
            }
            // Each new worst value restarts the calm period. If worst last grew at 2500 ms, the
            // loop ends just after 5500; if at 600 ms, the 4 s minimum decides. The check on the
            // last beat keeps the loop from ending while a tick is overdue.
            if (total.elapsed() > 4000 && total.elapsed() - calmSince > 3000 &&
                beatClock.elapsed() - lastBeat < 50)
                break;
        }
        heartbeat.stop();
        closer.stop();
        // The flag must be set before the join, or the join would never return. The thread uses
        // locals of this block and has to end before they go.
        done = true;
        watchdog.join();

        qint64 pingGap = 0;
        {
            QMutexLocker lock(&server.m_csPings);
            qint64 previous = pingsFrom;
            // Starting at 1000 with PINGs at 1900 and 5200 and the end at 5900, the gaps are 900,
            // 3300 and 700, so 3300 is reported. The step after the loop adds the silence at the
            // end; without any PING the whole run is the gap.
            for (qint64 t : server.m_listPings) {
                pingGap = std::max(pingGap, t - previous);
                previous = t;
            }
            pingGap = std::max(pingGap, server.m_clock.elapsed() - previous);
        }
        int windows = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<CMessageDlg*>(w) && w->isVisible())
                ++windows;
        // Messages and memory are read while the client still exists; the end of this block
        // destroys it.
        std::printf("%-10s longest stall %6lld ms  longest PING gap %6lld ms  message windows %4d"
                    "  held %4d  RSS +%lld MiB\n",
                    qPrintable(caseName), static_cast<long long>(worst),
                    static_cast<long long>(pingGap), windows,
                    int(client.Messaging().HeldMessages().Count()),
                    static_cast<long long>((RssKiB() - rssBefore) / 1024));
        result = 0;
    }
    // The event loop must have ended before server and serverThread are destroyed, as a QThread
    // may not be destroyed while it runs.
    serverThread.quit();
    serverThread.wait();
    return result;
}
