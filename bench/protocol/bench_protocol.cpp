// Packet wire form and stream framing costs. Run on one core:
//   taskset -c 2 build/bin/bench_protocol

#include "PacketFramer.h"

#include <benchmark/benchmark.h>

namespace {

void fillMessage(Packet& p)
{
    p.AddHeader("friend@example.com", "MESSAGE", "me@example.com");
    p.AddStringParam("msg-1234567890");
    p.AddStringParam("Hello, how are you today?");
    p.AddStringParam("Arial");
    p.AddStringParam("0");
}

// Fills the block with a repeatable pattern. Since 31 is odd, every 256 bytes in a row hold each
// byte value once, zero included: 0, 31, 62 and so on, with index 9 giving 279, stored as 23.
QByteArray blockOf(qsizetype size)
{
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(i * 31);
    return bytes;
}

void BM_RoundTripMessage(benchmark::State& state)
{
    Packet p;
    fillMessage(p);
    QByteArray wire;
    for (auto _ : state) {
        p.MakeBuffer(wire);
        Packet q;
        benchmark::DoNotOptimize(q.FillFromBuffer(wire, 0));
    }
    state.SetItemsProcessed(state.iterations());
    // The size is taken after the loop because wire is first filled inside it.
    state.SetBytesProcessed(state.iterations() * wire.size());
}
BENCHMARK(BM_RoundTripMessage);

void BM_RoundTripBlock(benchmark::State& state)
{
    const QByteArray block = blockOf(50000);
    Packet p;
    p.AddHeader("me@example.com", "FILEBLOCK", "friend@example.com");
    p.AddLongParam(7);
    // The length is passed explicitly, since the block contains zero bytes and could not be
    // measured as a C string.
    p.AddParam("buffer", qint32(block.size()), block.constData());
    QByteArray wire;
    for (auto _ : state) {
        p.MakeBuffer(wire);
        Packet q;
        benchmark::DoNotOptimize(q.FillFromBuffer(wire, 0));
    }
    state.SetItemsProcessed(state.iterations());
    // Counts the payload only, whereas the message benchmark above counts the whole wire form.
    state.SetBytesProcessed(state.iterations() * block.size());
}
BENCHMARK(BM_RoundTripBlock);

// Feeds the stream in reads of the given size (0: all of it at once) and counts the messages.
void frameStream(benchmark::State& state, const QByteArray& stream, qint64 expected)
{
    const qsizetype read = state.range(0) > 0 ? qsizetype(state.range(0)) : stream.size();
    for (auto _ : state) {
        // A new framer for each pass, so no leftover bytes carry over and each pass must deliver
        // exactly the expected number.
        PacketFramer framer;
        qint64 delivered = 0;
        const auto sink = [&delivered](std::unique_ptr<Packet>) { ++delivered; };
        // The last read is cut to what remains: a stream of 2500 bytes in reads of 1024 is fed as
        // 1024, 1024 and 452.
        for (qsizetype at = 0; at < stream.size(); at += read)
            framer.feed(stream.constData() + at, qMin(read, stream.size() - at), sink);
        if (delivered != expected)
            state.SkipWithError("messages lost");
    }
    state.SetBytesProcessed(state.iterations() * stream.size());
    state.SetItemsProcessed(state.iterations() * expected);
}

void BM_FrameSmallMessages(benchmark::State& state)
{
    Packet p;
    fillMessage(p);
    QByteArray one;
    p.MakeBuffer(one);
    QByteArray stream;
    // The stream is one packet's bytes repeated, built before the timed loop so that only the
    // framing is measured.
    stream.reserve(one.size() * 10000);
    for (int i = 0; i < 10000; ++i)
        stream += one;
    frameStream(state, stream, 10000);
}
BENCHMARK(BM_FrameSmallMessages)->Arg(1024)->Arg(64 * 1024)->Arg(0);

void BM_FrameLargeMessage(benchmark::State& state)
{
    // With reads of 1024 the single message needs over a thousand feeds before it is complete,
    // which shows the cost of gathering a partial packet.
    const QByteArray block = blockOf(1024 * 1024);
    Packet p;
    p.AddHeader("me@example.com", "FILEBLOCK", "friend@example.com");
    p.AddParam("buffer", qint32(block.size()), block.constData());
    QByteArray stream;
    p.MakeBuffer(stream);
    frameStream(state, stream, 1);
}
BENCHMARK(BM_FrameLargeMessage)->Arg(1024)->Arg(64 * 1024)->Arg(0);

} // namespace

BENCHMARK_MAIN();
