// The connection's throughput: the mailbox between two threads, small messages out through the
// socket thread to a loopback server, and a burst of incoming messages up to the owner (the
// sign-on fill of a big contact list arrives that way).

#include "FakeServer.h"
#include "Packet.h"
#include "net/SocketThread.h"

#include <QCoreApplication>
#include <QTest>

#include <benchmark/benchmark.h>

namespace {

class Owner : public QObject
{
public:
    Mailbox m_mailbox{this};
    int m_nPackets = 0;
    bool m_bConnected = false;

    bool event(QEvent* e) override
    {
        if (e->type() != Mailbox::WakeEventType())
            return QObject::event(e);
        m_mailbox.Drain([this](MailboxItem& item) {
            if (item.m_nCode == CSocketThread::NTF_PACKET)
                ++m_nPackets;
            else if (item.m_nCode == CSocketThread::NTF_SIGNON_CONNECTED)
                m_bConnected = true;
        });
        return true;
    }
};

std::unique_ptr<Packet> Message(int i)
{
    auto packet = std::make_unique<Packet>();
    packet->AddHeader(QStringLiteral("friend@qv.example"), QStringLiteral("MESSAGE"),
                      QStringLiteral("me@qv.example"));
    packet->AddStringParam(QStringLiteral("message number %1, a line of ordinary length").arg(i));
    return packet;
}

// A connected socket thread with its owner and server.
struct Rig
{
    FakeServer m_server;
    Owner m_owner;
    CSocketThread m_thread;

    Rig()
    {
        m_server.Listen();
        m_thread.start();
        m_thread.SetOwner(&m_owner.m_mailbox);
        m_thread.PostConnect({{m_server.Host(), m_server.Port()}},
                             CSocketThread::NTF_SIGNON_CONNECTED, ConnectionSettings());
        (void)QTest::qWaitFor([&] { return m_owner.m_bConnected; }, 10000);
    }
};

void BM_MailboxAcrossThreads(benchmark::State& state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        Mailbox mailbox;
        std::unique_ptr<QThread> poster(QThread::create([&] {
            for (int i = 0; i < count; ++i)
                mailbox.Post(MailboxItem(1, i));
        }));
        poster->start();
        int taken = 0;
        while (taken < count)
            taken += mailbox.Drain([](MailboxItem&) {});
        poster->wait();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_MailboxAcrossThreads)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SendMessages(benchmark::State& state)
{
    const int count = int(state.range(0));
    Rig rig;
    for (auto _ : state) {
        const int before = rig.m_server.PacketCount();
        for (int i = 0; i < count; ++i)
            rig.m_thread.PostPacket(Message(i));
        if (!rig.m_server.WaitForPacketCount(before + count, 60000))
            state.SkipWithError("messages did not arrive");
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_SendMessages)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReceiveBurst(benchmark::State& state)
{
    const int count = int(state.range(0));
    Rig rig;
    QByteArray burst;
    for (int i = 0; i < count; ++i) {
        QByteArray one;
        Message(i)->MakeBuffer(one);
        burst += one;
    }
    for (auto _ : state) {
        const int before = rig.m_owner.m_nPackets;
        rig.m_server.SendRaw(burst);
        if (!QTest::qWaitFor([&] { return rig.m_owner.m_nPackets >= before + count; }, 60000))
            state.SkipWithError("messages did not arrive");
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.SetBytesProcessed(state.iterations() * burst.size());
}
BENCHMARK(BM_ReceiveBurst)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
