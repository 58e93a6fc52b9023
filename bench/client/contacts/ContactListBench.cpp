// Contact list model at the sizes of a heavy user: the sign-on fill (block list, groups and
// their contacts, the unique list for REQUESTLOGGEDON, the online list of LOGGEDON) and one
// presence change in a big list.

#include "BenchRoster.h"
#include "contacts/ContactList.h"
#include "contacts/ContactListLayout.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {

void BM_SignOnFill(benchmark::State& state)
{
    const Roster roster = MakeRoster(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        CContactList list;
        Fill(list, roster);
        benchmark::DoNotOptimize(list.ContactCount());
    }
    // Heap held by the filled model.
    const size_t before = mallinfo2().uordblks;
    {
        auto list = std::make_unique<CContactList>();
        Fill(*list, roster);
        state.counters["model_bytes"] = double(mallinfo2().uordblks - before);
    }
}
BENCHMARK(BM_SignOnFill)->Args({1000, 20})->Args({5000, 50})->Unit(benchmark::kMillisecond);

// One LOGIN or LOGOFF in the big list, with an observer connected as the view would be.
void BM_PresenceChange(benchmark::State& state)
{
    const Roster roster = MakeRoster(5000, 50);
    CContactList list;
    Fill(list, roster);
    int nSignals = 0;
    QObject::connect(&list, &CContactList::layoutChanged, [&nSignals] { ++nSignals; });
    const QString email = "user4999@example.org";
    bool online = false;
    for (auto _ : state) {
        online = !online;
        benchmark::DoNotOptimize(online ? list.SetContactOnline(email, false)
                                        : list.SetContactOffline(email));
    }
    benchmark::DoNotOptimize(nSignals);
}
BENCHMARK(BM_PresenceChange)->Unit(benchmark::kMicrosecond);

// An indicator change (INCOMING) in the big list.
void BM_TypingStarted(benchmark::State& state)
{
    const Roster roster = MakeRoster(5000, 50);
    CContactList list;
    Fill(list, roster);
    const QString email = "user10@example.org";
    for (auto _ : state) {
        list.TypingStarted(email);
        list.TypingStopped(email);
    }
}
BENCHMARK(BM_TypingStarted)->Unit(benchmark::kMicrosecond);

// Laying out the whole pane of the big list, with and without the offline contacts shown.
void BM_Layout(benchmark::State& state)
{
    const Roster roster = MakeRoster(5000, 50);
    CContactList list;
    Fill(list, roster);
    if (state.range(0))
        list.ToggleShowOffline();
    ContactListLayout::Metrics metrics;
    metrics.m_nRowHeight = 20;
    metrics.m_sizeClient = QSize(220, 700);
    metrics.m_nScrollBarWidth = 15;
    for (auto _ : state)
        benchmark::DoNotOptimize(ContactListLayout::Compute(list, metrics));
}
BENCHMARK(BM_Layout)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// What the pane pays for one LOGIN in the big list: the model change and a fresh layout.
void BM_PresenceWithLayout(benchmark::State& state)
{
    const Roster roster = MakeRoster(5000, 50);
    CContactList list;
    Fill(list, roster);
    ContactListLayout::Metrics metrics;
    metrics.m_nRowHeight = 20;
    metrics.m_sizeClient = QSize(220, 700);
    const QString email = "user4999@example.org";
    bool online = false;
    for (auto _ : state) {
        online = !online;
        online ? list.SetContactOnline(email, false) : list.SetContactOffline(email);
        benchmark::DoNotOptimize(ContactListLayout::Compute(list, metrics));
    }
}
BENCHMARK(BM_PresenceWithLayout)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
