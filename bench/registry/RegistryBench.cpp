// Write rate of the registry store with its flusher running, and the cost of one flush.
#include "platform/registry/Registry.h"
#include "platform/registry/Store.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::vector<std::string> ValueNames(int count)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back("MCBinForTape" + std::to_string(i) + "Result");
    return names;
}

// The machine data saves a few hundred values on an open key, many times a second.
void BM_WriteInteger(benchmark::State& state)
{
    static const std::vector<std::string> names = ValueNames(500);
    TRegistry reg;
    reg.OpenKey("\\Software\\KAVRON\\MachineData\\Bench" + std::to_string(state.thread_index()),
                true);
    size_t i = 0;
    for (auto _ : state) {
        reg.WriteInteger(names[i % names.size()], int(i));
        ++i;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_WriteInteger)->Threads(1)->Threads(4)->UseRealTime();

void BM_ReadInteger(benchmark::State& state)
{
    static const std::vector<std::string> names = ValueNames(500);
    TRegistry reg;
    reg.OpenKey("\\Software\\KAVRON\\MachineData\\Read", true);
    for (size_t i = 0; i < names.size(); ++i) reg.WriteInteger(names[i], int(i));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(reg.ReadInteger(names[i % names.size()]));
        ++i;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_ReadInteger);

// One transaction of 10 000 changed values in 20 keys; the flusher is held so that this flush
// is the one that writes them.
void BM_Flush10000(benchmark::State& state)
{
    static const std::vector<std::string> names = ValueNames(500);
    registry::Store::HoldFlusherForTests(true);
    registry::Store::Flush();
    TRegistry reg;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int k = 0; k < 20; ++k) {
            reg.OpenKey("\\Software\\KAVRON\\Flush\\Key " + std::to_string(k), true);
            for (const std::string& n : names) reg.WriteInteger(n, round);
        }
        ++round;
        state.ResumeTiming();
        if (!registry::Store::Flush()) state.SkipWithError("flush failed");
    }
    registry::Store::HoldFlusherForTests(false);
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}
BENCHMARK(BM_Flush10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    std::string dir = (fs::temp_directory_path() / "kavron-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) {
        std::perror("mkdtemp");
        return 2;
    }
    setenv("KAVRON_REGISTRY", (fs::path(dir) / "registry.db").c_str(), 1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    registry::Store::Shutdown();
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
