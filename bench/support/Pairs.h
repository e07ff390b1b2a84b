#pragma once
// Benchmarks here come in pairs: ours and the baseline it is judged against (the physical floor,
// or the library a user would pick instead), run in the same process one after the other so the
// ratio holds on a noisy machine. A pair's runs are named "<Work>/<who>"; bench/ratios reads a
// run's JSON output and prints ours, the baseline and the ratio.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

namespace kvbench {

// Registers "<work>/ours" and "<work>/<baselineName>" with the same settings.
inline void Pair(const std::string& work, const std::string& baselineName,
                 std::function<void(benchmark::State&)> ours,
                 std::function<void(benchmark::State&)> baseline,
                 const std::function<void(benchmark::internal::Benchmark*)>& configure = {})
{
    auto* a = benchmark::RegisterBenchmark((work + "/ours").c_str(), std::move(ours));
    auto* b =
        benchmark::RegisterBenchmark((work + "/" + baselineName).c_str(), std::move(baseline));
    if (configure) {
        configure(a);
        configure(b);
    }
}

// The usual settings of a pair: `repetitions` runs judged on their median, wall-clock time.
inline std::function<void(benchmark::internal::Benchmark*)> Repeated(
    int repetitions, benchmark::TimeUnit unit = benchmark::kNanosecond)
{
    return [=](benchmark::internal::Benchmark* b) {
        b->Unit(unit)->Repetitions(repetitions)->ReportAggregatesOnly(true)->UseRealTime();
    };
}

// Runs the benchmarks the command line selects. False for arguments the library does not know;
// the caller then still tidies up what it started (threads, temporary folders) before it exits.
inline bool RunSelected(int& argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return true;
}

}  // namespace kvbench
