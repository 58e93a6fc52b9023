// File transfers between client cores through qvserverd on loopback: each pair is two users
// in this process (their sessions, socket threads and transfer controllers, as the program
// has them), the sender offers one file and the receiver saves it. Prints each transfer's
// throughput from the offer to the receiver's last block, and the resident memory of the
// server and of this process before and at the peak of the run.
//
//   QT_QPA_PLATFORM=offscreen QV_BUILD_BIN=build/bin build/bin/bench_filexfer [pairs] [MB]
//
// MB are 10^6 bytes, as qvxfer counts them.

#include "ProcStatus.h"
#include "TransferUsers.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace TwoUsers;

namespace {

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Packet::SetVersion(QStringLiteral("3.00"));
    const int pairs = std::clamp(argc > 1 ? QByteArray(argv[1]).toInt() : 1, 1, 200);
    const qint64 size =
        qint64(std::clamp(argc > 2 ? QByteArray(argv[2]).toDouble() : 20.0, 0.001, 1000.0) * 1e6);

    ServerProcess server;
    if (!server.start()) {
        std::fprintf(stderr, "qvserverd: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    std::vector<std::unique_ptr<Sharer>> senders, receivers;
    for (int i = 0; i < pairs; ++i) {
        senders.push_back(std::make_unique<Sharer>(QStringLiteral("s%1@bench.example").arg(i)));
        receivers.push_back(std::make_unique<Sharer>(QStringLiteral("r%1@bench.example").arg(i)));
        Sharer& s = *senders.back();
        Sharer& r = *receivers.back();
        if (!s.Register(server, r.email) || !r.Register(server, s.email) || !s.SignOn(server) ||
            !r.SignOn(server)) {
            std::fprintf(stderr, "sign-on of pair %d failed\n", i);
            return 1;
        }
        r.ui.m_listSavePaths = {r.Folder(QStringLiteral("received.bin"))};
        TransferPackets::MakeFileIn(s.files, QStringLiteral("file.bin"), size);
    }
    // Every sender sees its receiver online before the first offer.
    for (int i = 0; i < pairs; ++i) {
        const QString other = receivers[size_t(i)]->email;
        if (!QTest::qWaitFor(
                [&] {
                    const auto c = senders[size_t(i)]->h.m_contacts.FindContact(other, {});
                    return c && c->m_bOnline;
                },
                kWaitMs)) {
            std::fprintf(stderr, "receiver %d not online\n", i);
            return 1;
        }
    }

    const qint64 serverBefore = RssKiB(server.pid());
    const qint64 selfBefore = RssKiB(QCoreApplication::applicationPid());
    qint64 serverPeak = serverBefore, selfPeak = selfBefore;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        serverPeak = std::max(serverPeak, RssKiB(server.pid()));
        selfPeak = std::max(selfPeak, RssKiB(QCoreApplication::applicationPid()));
    });
    sampler.start(100);

    // A real event loop, as the program runs: QTest::qWaitFor sleeps 10 ms between its turns,
    // which would delay every packet by as much.
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    bound.start(int(std::min<qint64>(3600000, 60000 + size / 100 * pairs)));
    std::vector<double> seconds(size_t(pairs), -1.0);
    int finished = 0;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < pairs; ++i) {
        CFileTransferController& r = receivers[size_t(i)]->transfers;
        QObject::connect(&r, &CFileTransferController::rowsChanged, [&, i, &r = r] {
            if (seconds[size_t(i)] < 0 && r.RowCount() > 0 &&
                r.Row(0).m_nState == FileTransferRules::State::Finished) {
                seconds[size_t(i)] = double(clock.nsecsElapsed()) / 1e9;
                if (++finished == pairs)
                    loop.quit();
            }
        });
        senders[size_t(i)]->transfers.StartSending(receivers[size_t(i)]->email, QStringLiteral("r"),
                                                   {senders[size_t(i)]->Folder("file.bin")});
    }
    loop.exec();
    if (finished != pairs) {
        std::fprintf(stderr, "%d of %d transfers finished\n", finished, pairs);
        return 1;
    }
    const double all = double(clock.nsecsElapsed()) / 1e9;
    sampler.stop();

    std::vector<double> rates;
    for (double s : seconds)
        rates.push_back(double(size) / 1e6 / s);
    std::sort(rates.begin(), rates.end());
    std::printf("%d transfer(s) of %.1f MB through qvserverd, client cores at both ends\n", pairs,
                double(size) / 1e6);
    std::printf("per transfer: median %.3f MB/s (%.3f - %.3f); all together %.2f MB/s in %.1f s\n",
                rates[rates.size() / 2], rates.front(), rates.back(),
                double(size) * pairs / 1e6 / all, all);
    std::printf("server RSS: %lld KiB before, peak %lld KiB (+%lld KiB)\n",
                static_cast<long long>(serverBefore), static_cast<long long>(serverPeak),
                static_cast<long long>(serverPeak - serverBefore));
    std::printf("client process RSS (%d sessions): %lld KiB before, peak %lld KiB (+%lld KiB)\n",
                2 * pairs, static_cast<long long>(selfBefore), static_cast<long long>(selfPeak),
                static_cast<long long>(selfPeak - selfBefore));
    return 0;
}
