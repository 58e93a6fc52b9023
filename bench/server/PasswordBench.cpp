// What a password check costs: argon2id at each cost the server offers (one thread), and the
// keyed hash the server keeps of a password it has verified.

#include "PasswordHasher.h"

#include <benchmark/benchmark.h>

namespace {
void BM_Verify(benchmark::State& state)
{
    CPasswordHasher::Initialise();
    const auto cost = CServerOptions::HashCost(state.range(0));
    CPasswordHasher hasher(cost, 1);
    const QString hash = hasher.HashNow("correct horse");
    for (auto _ : state)
        benchmark::DoNotOptimize(CPasswordHasher::VerifyNow("correct horse", hash));
    state.SetLabel(CPasswordHasher::CostName(cost).toStdString());
}
BENCHMARK(BM_Verify)
    ->Arg(int(CServerOptions::HashCost::Minimum))
    ->Arg(int(CServerOptions::HashCost::Owasp))
    ->Arg(int(CServerOptions::HashCost::Interactive))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// All cores at once, as a sign-on storm runs them: what the pool can do in all.
BENCHMARK(BM_Verify)
    ->Arg(int(CServerOptions::HashCost::Owasp))
    ->Arg(int(CServerOptions::HashCost::Interactive))
    ->Threads(16)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
} // namespace

BENCHMARK_MAIN();
