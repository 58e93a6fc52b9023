// PacketFramer fed in reads of random sizes: no crash, bounded pending bytes, and the same
// messages as when the whole stream arrives in one read.

#include "PacketFramer.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

struct Outcome
{
    PacketFramer::Result result = PacketFramer::Result::Ok;
    std::vector<QByteArray> messages; // each delivered message in wire form
};

// A small parameter cap lets the fuzzer reach the length limit with short inputs.
constexpr qint64 kCap = 4096;
const PacketParseLimits kLimits = PacketFramer::peerLimits(kCap);

Outcome frame(const QByteArray& stream, const std::vector<qsizetype>& reads)
{
    PacketFramer framer(kCap);
    Outcome outcome;
    const auto sink = [&outcome](std::unique_ptr<Packet> p) {
        if (!p->VerifyPacket())
            std::abort(); // unverified messages are never delivered
        QByteArray wire;
        p->MakeBuffer(wire);
        outcome.messages.push_back(wire);
    };
    qsizetype at = 0;
    for (qsizetype read : reads) {
        const qsizetype n = qMin(read, stream.size() - at);
        const QByteArray piece = stream.mid(at, n); // exact-size copy for ASan
        outcome.result = framer.feed(piece, sink);
        at += n;
        if (outcome.result != PacketFramer::Result::Ok)
            break;
        if (framer.pendingBytes() > at || framer.pendingBytes() > kLimits.maxMessageBytes)
            std::abort();
    }
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider provider(data, size);
    std::vector<qsizetype> reads;
    const int count = provider.ConsumeIntegralInRange<int>(1, 16);
    for (int i = 0; i < count; ++i)
        reads.push_back(provider.ConsumeIntegralInRange<qsizetype>(1, 300));
    const std::string rest = provider.ConsumeRemainingBytesAsString();
    const QByteArray stream(rest.data(), qsizetype(rest.size()));
    qsizetype total = 0;
    for (qsizetype r : reads)
        total += r;
    if (total < stream.size())
        reads.push_back(stream.size() - total);

    const Outcome pieces = frame(stream, reads);
    const Outcome whole = frame(stream, {qMax<qsizetype>(1, stream.size())});
    // An HTTP first line is looked for at read boundaries only, and an extra line can tip a
    // header over its cap; when both runs framed cleanly they agree.
    if (pieces.result == PacketFramer::Result::Ok && whole.result == PacketFramer::Result::Ok &&
        pieces.messages != whole.messages)
        std::abort();
    return 0;
}
