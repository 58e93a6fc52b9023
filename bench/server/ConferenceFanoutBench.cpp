// One conference line fanned out by qvserverd to every member: the time from writing the
// CHATMESSAGE until the last member (the sender included) has read its copy. The server runs
// on loopback with a database in a temporary folder; every user is a protocol client in this
// process. Prints the median, the fastest and the slowest of the measured lines.
//
//   QV_BUILD_BIN=build/bin build/bin/bench_conference_fanout [--members 200] [--lines 25]
//       [--gap-ms 20] [-- further qvserverd options, e.g. --sync normal]

#include "ServerProcess.h"
#include "ServerTestClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {
const QString kServer = QStringLiteral("SERVER");
const QString kPassword = QStringLiteral("fan-out password");
const QString kName = QStringLiteral("Fan-out Hall");

int IntArg(const QStringList& args, const char* name, int fallback, int low, int high)
{
    const int at = args.indexOf(QString::fromLatin1(name));
    if (at < 0 || at + 1 >= args.size())
        return fallback;
    return std::clamp(args.at(at + 1).toInt(), low, high);
}

bool Subscribe(ServerTestClient& c)
{
    Packet p;
    p.AddHeader(kServer, QStringLiteral("CHATSUBSCRIBE"), c.email());
    p.AddStringParam(kName);
    p.AddStringParam(c.email());
    p.AddStringParam(QString());
    p.AddLongParam(1);
    c.send(p);
    return c.waitFor(QStringLiteral("CHATADMIN")) != nullptr;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int members = IntArg(args, "--members", 200, 2, 2000);
    const int lines = IntArg(args, "--lines", 25, 3, 10000);
    // Lines are paced as people write them: each arrives at a server that is idle, so the
    // figure is one line's cost and not the wait for the end of a busy turn.
    const int gapMs = IntArg(args, "--gap-ms", 20, 0, 1000);
    QStringList serverArgs = {QStringLiteral("--conference-members"),
                              QString::number(members),
                              QStringLiteral("--rate"),
                              QStringLiteral("100000"),
                              QStringLiteral("--burst"),
                              QStringLiteral("100000")};
    if (const int dash = args.indexOf(QStringLiteral("--")); dash >= 0)
        serverArgs += args.mid(dash + 1);

    ServerProcess server(ServerProcess::Options{false, serverArgs});
    if (!server.start()) {
        std::fprintf(stderr, "qvserverd: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    std::vector<std::unique_ptr<ServerTestClient>> users;
    for (int i = 0; i < members; ++i) {
        auto c = std::make_unique<ServerTestClient>(QStringLiteral("fan%1@bench.example").arg(i));
        if (!c->connectTo(server.port()) ||
            c->registerUser(QStringLiteral("Fan %1").arg(i), kPassword) != QLatin1String("OK") ||
            !c->signOn(kPassword) || !Subscribe(*c)) {
            std::fprintf(stderr, "user %d could not sign on and join\n", i);
            return 1;
        }
        users.push_back(std::move(c));
    }
    // Everything the joins produced has arrived and is set aside.
    for (auto& c : users) {
        if (!c->roundTrip()) {
            std::fprintf(stderr, "a member stopped answering\n");
            return 1;
        }
        c->clearReceived();
    }

    // A line of about the size a formatted sentence takes in chat markup.
    const QString text =
        QStringLiteral("<B><SIZE=+2>H</B><SIZE=+2>ello everyone, this is one line to all of "
                       "you <I>at once</I>.");
    std::vector<double> ms, firstMs;
    for (int line = 0; line < lines; ++line) {
        QThread::msleep(gapMs);
        ServerTestClient& sender = *users[size_t(line) % users.size()];
        QElapsedTimer clock;
        clock.start();
        sender.send(kName, QStringLiteral("CHATMESSAGE"), {text + QString::number(line)});
        double first = 0;
        for (auto& c : users) {
            if (!c->waitFor(QStringLiteral("CHATMESSAGE"))) {
                std::fprintf(stderr, "line %d did not reach %s\n", line, qPrintable(c->email()));
                return 1;
            }
            if (first == 0) // the server queues in join order: this one is served first
                first = double(clock.nsecsElapsed()) / 1e6;
        }
        if (line > 0) { // the first line warms up both ends
            ms.push_back(double(clock.nsecsElapsed()) / 1e6);
            firstMs.push_back(first);
        }
    }
    std::sort(ms.begin(), ms.end());
    std::sort(firstMs.begin(), firstMs.end());
    std::printf("one line to %d members, %zu lines: until the last member has it median %.2f ms, "
                "fastest %.2f ms, slowest %.2f ms; the first member median %.2f ms\n",
                members, ms.size(), ms[ms.size() / 2], ms.front(), ms.back(),
                firstMs[firstMs.size() / 2]);
    return 0;
}
