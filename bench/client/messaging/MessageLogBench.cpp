// Loading and sorting a message log: a LOG page of N entries decoded from its wire form, the
// records added to a log window's model one by one, and sorts by each column.

#include "messaging/ComposerRules.h"
#include "messaging/LinkMarker.h"
#include "messaging/LogModel.h"
#include "messaging/LogRules.h"
#include "messaging/MessageBody.h"
#include "messaging/MessageDate.h"

#include <QCoreApplication>
#include <QTimeZone>

#include <benchmark/benchmark.h>

namespace {
// Builds one synthetic log page and times the stages it passes through on its way to a sorted
// table. LogPageWire makes the bytes, BM_DecodeLogPage times turning them into records, and
// DecodedRecords does the same decoding untimed to feed the add and sort benchmarks. BM_MarkLinks
// stands apart and works on a text of its own. kMe is both the log's owner when the page is
// written and the address handed to DecodeLogPage, so the two uses must agree.
const QString kMe = QStringLiteral("me@example.org");

// A LOG page in wire form: the key, then N entries spread over a year, from a few senders.
QByteArray LogPageWire(int n)
{
    Packet log;
    log.AddHeader(kMe, QStringLiteral("LOG"), QStringLiteral("server"));
    log.AddStringParam(QStringLiteral("ALL"));
    // Entries take slots 6151 s apart, so 5000 of them span about 356 days. The slot is (i * 7919)
    // % n: with n = 5000, entry 1 lands in slot 2919 and entry 2 in slot 838. As 7919 is prime, no
    // two entries share a time unless n is a multiple of it.
    const QDateTime start(QDate(2025, 1, 1), QTime(0, 0), QTimeZone::utc());
    for (int i = 0; i < n; ++i) {
        const QString other = QStringLiteral("user%1@example.org").arg(i % 37);
        const bool received = i % 2 == 0;
        const QString from = received ? other : kMe;
        const QString to = received ? kMe : other;
        // Not in time order, as a server may page them.
        const QDateTime at = start.addSecs(qint64((i * 7919) % n) * 6151);
        auto stored = MessageBody{QStringLiteral("0101202512000%1").arg(i), QStringLiteral("busy"),
                                  QStringLiteral("Message number %1 about lunch at "
                                                 "www.example.org and other things")
                                      .arg(i),
                                  QString()}
                          .MakePacket();
        stored->AddHeader(to, QStringLiteral("MESSAGE"), from);
        log.AddStringParam(to);
        log.AddStringParam(from);
        log.AddStringParam(EncodeServerDate(at));
        log.AddLongParam(i % 3);
        AddPacketParam(log, *stored);
    }
    QByteArray wire;
    log.MakeBuffer(wire);
    return wire;
}

// Parsing the buffer and freeing the packet and page count towards the time; building the wire
// bytes and looking up the time zone come before the loop and do not.
void BM_DecodeLogPage(benchmark::State& state)
{
    const QByteArray wire = LogPageWire(int(state.range(0)));
    const QTimeZone zone("Europe/Berlin");
    for (auto _ : state) {
        Packet log;
        log.FillFromBuffer(wire, 0);
        LogPage page = DecodeLogPage(log, kMe, zone);
        benchmark::DoNotOptimize(page.m_records.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

RecordList DecodedRecords(int n)
{
    Packet log;
    log.FillFromBuffer(LogPageWire(n), 0);
    return DecodeLogPage(log, kMe, QTimeZone("Europe/Berlin")).m_records;
}

void BM_AddRecordsToLogModel(benchmark::State& state)
{
    const RecordList records = DecodedRecords(int(state.range(0)));
    for (auto _ : state) {
        // The records are moved into the model, so each round needs fresh copies, made off the
        // clock. Destroying the model at the end of the round is timed.
        state.PauseTiming();
        RecordList copies;
        copies.reserve(records.size());
        for (const auto& r : records) {
            copies.push_back(std::make_unique<CMessageRecord>(*r));
        }
        CLogModel model;
        state.ResumeTiming();
        for (auto& r : copies) {
            // Read before the move below, after which r can no longer be relied on.
            const QString sender = r->IsReceived() ? r->m_strFrom : QStringLiteral("Me");
            model.AddRecord(std::move(r), sender);
        }
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SortLogModel(benchmark::State& state)
{
    CLogModel model;
    for (auto& r : DecodedRecords(int(state.range(0)))) {
        const QString sender = r->m_strFrom;
        model.AddRecord(std::move(r), sender);
    }
    const int column = int(state.range(1));
    Qt::SortOrder order = Qt::AscendingOrder;
    for (auto _ : state) {
        model.sort(column, order);
        // Flipping the order gives each later round rows to reverse; with a fixed order it would
        // sort rows already in place.
        order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_MarkLinks(benchmark::State& state)
{
    // A full-length message with a link every few words.
    QString text;
    // Each pass adds 48 characters holding one full URL and one bare domain.
    while (text.size() < kMaxMessageLength - 40) {
        text += QStringLiteral("see http://www.example.org/page and web.de too, ");
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(MarkLinks(text));
    }
}
} // namespace

BENCHMARK(BM_DecodeLogPage)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddRecordsToLogModel)->Arg(5000)->Unit(benchmark::kMillisecond);
// The first argument is range(0), the number of entries; the second is range(1), the column passed
// to sort.
BENCHMARK(BM_SortLogModel)
    ->ArgNames({"rows", "column"})
    ->Args({5000, 0})
    ->Args({5000, 1})
    ->Args({5000, 2})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarkLinks)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
