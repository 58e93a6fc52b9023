// Contact list model at the sizes of a heavy user: the sign-on fill (block list, groups and
// their contacts, the unique list for REQUESTLOGGEDON, the online list of LOGGEDON) and one
// presence change in a big list.

#include "contacts/ContactList.h"
#include "contacts/ContactListLayout.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <random>

namespace {

struct Roster
{
    QStringList m_listGroups;
    // (group index, e-mail, nickname), in the order the server sends them
    QList<std::tuple<int, QString, QString>> m_listContacts;
    QStringList m_listOnline;
    QStringList m_listBlocked;
};

// nContacts distinct contacts spread over nGroups, one in ten also standing in a second group,
// one in three online, one in fifty blocked.
Roster MakeRoster(int nContacts, int nGroups)
{
    Roster roster;
    std::minstd_rand random; // fixed default state: the same roster every run
    for (int g = 0; g < nGroups; ++g)
        roster.m_listGroups << QString("Group %1").arg(int(random() % 100000));
    for (int i = 0; i < nContacts; ++i) {
        const QString email = QString("user%1@example.org").arg(i);
        const QString nick = QString("Nick%1 %2").arg(int(random() % 1000000)).arg(i);
        const int group = int(random() % nGroups);
        roster.m_listContacts.append({group, email, nick});
        if (i % 10 == 0)
            roster.m_listContacts.append({(group + 1) % nGroups, email, nick});
        if (i % 3 == 0)
            roster.m_listOnline << email;
        if (i % 50 == 0)
            roster.m_listBlocked << email;
    }
    std::stable_sort(roster.m_listContacts.begin(), roster.m_listContacts.end(),
                     [](const auto& a, const auto& b) { return std::get<0>(a) < std::get<0>(b); });
    return roster;
}

void Fill(CContactList& list, const Roster& roster)
{
    for (const QString& email : roster.m_listBlocked)
        list.BlockContact(email, false);
    int current = -1;
    for (const auto& [group, email, nick] : roster.m_listContacts) {
        if (group != current) {
            current = group;
            list.AddGroup(roster.m_listGroups[group], true);
        }
        list.AddContact(roster.m_listGroups[group], email, nick);
    }
    benchmark::DoNotOptimize(list.GetUniqueContacts());
    CContactList::UpdateBatch batch(list);
    for (const QString& email : roster.m_listOnline)
        list.SetContactOnline(email, false);
}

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
