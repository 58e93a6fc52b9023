// The connection's throughput: the mailbox between two threads, small messages out through the
// socket thread to a loopback server, and a burst of incoming messages up to the owner (the
// sign-on fill of a big contact list arrives that way).

#include "FakeServer.h"
#include "Packet.h"
#include "net/PacketCopy.h"
#include "net/SocketThread.h"

#include <QCoreApplication>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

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

// One message as the session sends it: the header and a body of four texts.
std::unique_ptr<Packet> TypicalMessage()
{
    auto p = std::make_unique<Packet>();
    p->AddHeader(QStringLiteral("Bob@Example.org"), QStringLiteral("MESSAGE"),
                 QStringLiteral("ann@example.org"));
    p->AddStringParam(QStringLiteral("12182026120500 1234"));
    p->AddStringParam(QStringLiteral("Out sailing this weekend"));
    p->AddStringParam(QString(200, QLatin1Char('x')));
    p->AddStringParam(QString());
    return p;
}

// The copy each side makes when a packet crosses to the other thread, 1000 packets a round:
// the former copy through the wire form (arg 0) against the copy that keeps the fields
// (arg 1, outgoing) and the move of a received packet (arg 2).
void BM_CrossThreadCopy(benchmark::State& state)
{
    constexpr int kPackets = 1000;
    const std::unique_ptr<Packet> message = TypicalMessage();
    std::vector<std::unique_ptr<Packet>> received(kPackets);
    std::vector<std::unique_ptr<Packet>> copies(kPackets);
    for (auto _ : state) {
        if (state.range(0) == 2) {
            state.PauseTiming();
            for (auto& p : received)
                p = PacketCopy::AsSent(*message);
            state.ResumeTiming();
        }
        for (int i = 0; i < kPackets; ++i) {
            if (state.range(0) == 0)
                copies[i] = std::make_unique<Packet>(message.get());
            else if (state.range(0) == 1)
                copies[i] = PacketCopy::AsSent(*message);
            else
                copies[i] = PacketCopy::Take(*received[i]);
        }
        benchmark::DoNotOptimize(copies.data());
    }
    state.SetItemsProcessed(state.iterations() * kPackets);
}
BENCHMARK(BM_CrossThreadCopy)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
