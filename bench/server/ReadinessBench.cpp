// What one wake-up costs a socket thread that watches many idle sockets and one busy one, for
// each way of waiting for readiness the server could use: Qt's event dispatcher with a
// QSocketNotifier per socket (GLib's, or Qt's own with QT_NO_GLIB=1), plain epoll, and
// standalone Asio when its headers are installed. The busy socket answers one byte with one
// byte; the figure is the watching thread's CPU time per round trip.
//
//   build/bin/bench_io_readiness [--idle 9000] [--trips 5000]
//   QT_NO_GLIB=1 build/bin/bench_io_readiness ...

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#if __has_include(<asio.hpp>)
#include <asio.hpp>
#define QV_HAVE_ASIO 1
#endif

namespace {

struct Sockets
{
    std::vector<int> idle;     // watched, never ready
    std::vector<int> idlePeer; // their other ends, kept open
    int serve = -1, drive = -1;
};

Sockets MakeSockets(int idle)
{
    Sockets s;
    for (int i = 0; i < idle; ++i) {
        int fds[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fds) != 0) {
            std::perror("socketpair");
            std::exit(1);
        }
        s.idle.push_back(fds[0]);
        s.idlePeer.push_back(fds[1]);
    }
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) {
        std::perror("socketpair");
        std::exit(1);
    }
    s.serve = fds[0];
    s.drive = fds[1];
    return s;
}

void CloseSockets(Sockets& s)
{
    for (int fd : s.idle)
        ::close(fd);
    for (int fd : s.idlePeer)
        ::close(fd);
    ::close(s.serve);
    ::close(s.drive);
}

double ThreadCpuSeconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}

// Echoes one byte; false when the driver has closed its end.
bool Echo(int fd)
{
    char c = 0;
    const ssize_t n = ::read(fd, &c, 1);
    if (n <= 0)
        return false;
    return ::write(fd, &c, 1) == 1;
}

struct Result
{
    double cpuUsPerTrip = 0;
    double wallUsPerTrip = 0;
};

// Runs the trips from this thread against a serving thread whose CPU clock is given.
Result Drive(int fd, int trips, clockid_t serverClock)
{
    char c = 'x';
    const double cpu0 = ThreadCpuSeconds(serverClock);
    const auto wall0 = std::chrono::steady_clock::now();
    for (int i = 0; i < trips; ++i) {
        if (::write(fd, &c, 1) != 1 || ::read(fd, &c, 1) != 1) {
            std::fprintf(stderr, "round trip failed\n");
            std::exit(1);
        }
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    const double cpu = ThreadCpuSeconds(serverClock) - cpu0;
    return {cpu * 1e6 / trips, wall * 1e6 / trips};
}

// The serving thread reports its CPU clock once it is set up and waiting.
struct Ready
{
    std::atomic<bool> ready{false};
    clockid_t clock{};
    void Set()
    {
        pthread_getcpuclockid(pthread_self(), &clock);
        ready = true;
    }
    void Wait() const
    {
        while (!ready)
            std::this_thread::yield();
    }
};

Result RunQt(Sockets& s, int trips)
{
    Ready ready;
    QThread thread;
    std::vector<QSocketNotifier*> notifiers;
    QObject::connect(&thread, &QThread::started, [&] {
        for (int fd : s.idle)
            notifiers.push_back(new QSocketNotifier(fd, QSocketNotifier::Read));
        auto* busy = new QSocketNotifier(s.serve, QSocketNotifier::Read);
        notifiers.push_back(busy);
        QObject::connect(busy, &QSocketNotifier::activated, [&s, busy] {
            if (!Echo(s.serve)) {
                busy->setEnabled(false);
                QThread::currentThread()->quit();
            }
        });
        ready.Set();
    });
    thread.start();
    ready.Wait();
    const Result r = Drive(s.drive, trips, ready.clock);
    ::shutdown(s.drive, SHUT_WR);
    thread.wait();
    qDeleteAll(notifiers); // no longer watched: the thread has ended
    return r;
}

Result RunEpoll(Sockets& s, int trips)
{
    Ready ready;
    std::thread thread([&] {
        const int ep = epoll_create1(EPOLL_CLOEXEC);
        epoll_event ev{};
        ev.events = EPOLLIN;
        for (int fd : s.idle) {
            ev.data.fd = fd;
            epoll_ctl(ep, EPOLL_CTL_ADD, fd, &ev);
        }
        ev.data.fd = s.serve;
        epoll_ctl(ep, EPOLL_CTL_ADD, s.serve, &ev);
        ready.Set();
        epoll_event events[64];
        for (bool run = true; run;) {
            const int n = epoll_wait(ep, events, 64, -1);
            for (int i = 0; i < n; ++i)
                if (events[i].data.fd == s.serve && !Echo(s.serve))
                    run = false;
        }
        ::close(ep);
    });
    ready.Wait();
    const Result r = Drive(s.drive, trips, ready.clock);
    ::shutdown(s.drive, SHUT_WR);
    thread.join();
    return r;
}

#ifdef QV_HAVE_ASIO
Result RunAsio(Sockets& s, int trips)
{
    Ready ready;
    asio::io_context io;
    std::vector<std::unique_ptr<asio::posix::stream_descriptor>> idle;
    for (int fd : s.idle) {
        idle.push_back(std::make_unique<asio::posix::stream_descriptor>(io, fd));
        idle.back()->async_wait(asio::posix::stream_descriptor::wait_read,
                                [](const asio::error_code&) {});
    }
    asio::posix::stream_descriptor busy(io, s.serve);
    std::function<void()> arm = [&] {
        busy.async_wait(asio::posix::stream_descriptor::wait_read, [&](const asio::error_code& e) {
            if (!e && Echo(busy.native_handle())) {
                arm();
                return;
            }
            // The driver is done: with every wait cancelled, run() returns. The descriptors
            // stay open, closed with the others.
            for (auto& d : idle) {
                d->cancel();
                d->release();
            }
            busy.cancel();
            busy.release();
        });
    };
    arm();
    std::thread thread([&] {
        ready.Set();
        io.run();
    });
    ready.Wait();
    const Result r = Drive(s.drive, trips, ready.clock);
    ::shutdown(s.drive, SHUT_WR);
    thread.join();
    return r;
}
#endif

int Arg(const QStringList& args, const char* name, int fallback)
{
    const int at = args.indexOf(QString::fromLatin1(name));
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1).toInt() : fallback;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int idleCount = std::max(0, Arg(args, "--idle", 9000));
    const int trips = std::max(1, Arg(args, "--trips", 5000));
    const char* qtName = qEnvironmentVariableIsSet("QT_NO_GLIB") ? "Qt (own dispatcher, poll)"
                                                                 : "Qt (GLib dispatcher)";
    struct Backend
    {
        const char* name;
        Result (*run)(Sockets&, int);
    };
    std::vector<Backend> backends = {{qtName, RunQt}, {"epoll", RunEpoll}};
#ifdef QV_HAVE_ASIO
    backends.push_back({"Asio (epoll reactor)", RunAsio});
#endif
    std::printf("%d idle sockets, %d round trips on a busy one\n", idleCount, trips);
    std::printf("%-28s %16s %16s\n", "backend", "CPU us/trip", "wall us/trip");
    for (const Backend& b : backends) {
        Sockets s = MakeSockets(idleCount);
        const Result r = b.run(s, trips);
        CloseSockets(s);
        std::printf("%-28s %16.2f %16.2f\n", b.name, r.cpuUsPerTrip, r.wallUsPerTrip);
        std::fflush(stdout);
    }
    return 0;
}
