// From OK in one user's composer to the message window on the other user's screen, over
// loopback through qvserverd: both clients in this process with their windows offscreen.
// Prints the median and the 90th percentile of 100 messages.
//
//   QT_QPA_PLATFORM=offscreen QV_BUILD_BIN=build/bin build/bin/bench_message_delivery

#include "TwoUsers.h"

#include "messaging/widgets/SendMessageDlg.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace TwoUsers;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Packet::SetVersion(QStringLiteral("3.00"));
    constexpr int kMessages = 100;

    ServerProcess server;
    if (!server.start()) {
        std::fprintf(stderr, "qvserverd: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    Person ann(QStringLiteral("ann@example.org"));
    Person bob(QStringLiteral("bob@example.org"));
    if (!ann.Register(server, bob.email) || !bob.Register(server, ann.email) ||
        !ann.SignOn(server) || !bob.SignOn(server)) {
        std::fprintf(stderr, "sign-on failed\n");
        return 1;
    }

    std::vector<double> ms;
    for (int i = 0; i < kMessages; ++i) {
        CSendMessageDlg* composer =
            ann.windows.OpenComposer(QStringLiteral("message %1").arg(i), {}, {{bob.email, {}}});
        QElapsedTimer clock;
        clock.start();
        composer->accept();
        if (!QTest::qWaitFor([&] { return !bob.MessageWindowsFrom(ann.email).isEmpty(); },
                             kWaitMs)) {
            std::fprintf(stderr, "message %d did not arrive\n", i);
            return 1;
        }
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
        for (CMessageDlg* window : bob.MessageWindowsFrom(ann.email))
            window->OnClose();
    }
    std::sort(ms.begin(), ms.end());
    std::printf("OK to message window, %d messages: median %.2f ms, p90 %.2f ms, max %.2f ms\n",
                kMessages, ms[ms.size() / 2], ms[ms.size() * 9 / 10], ms.back());
    return 0;
}
