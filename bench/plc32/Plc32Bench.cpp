// Cost of the data-exchange calls against the simulator's shared image while its scan loop runs:
// the result hand-over writes DB52 (268 words) and reads DB53 (160 words) in every pass.
#include "platform/plc32/Image.h"
#include "platform/plc32/Plc32.h"
#include "sim/softplc/Config.h"
#include "sim/softplc/SoftPlc.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

void BM_WriteVals268(benchmark::State& state)
{
    std::vector<uint16_t> db52(268, 0x1234);
    for (auto _ : state) {
        if (!WriteVals('D', 0, 52, 268, db52.data())) state.SkipWithError("WriteVals failed");
        benchmark::ClobberMemory();
    }
}

void BM_ReadVals160(benchmark::State& state)
{
    std::vector<uint16_t> db53(160);
    for (auto _ : state) {
        if (!ReadVals('D', 0, 53, 160, db53.data())) state.SkipWithError("ReadVals failed");
        benchmark::DoNotOptimize(db53.data());
    }
}

// One pass of a hand-over-like loop; items per second is passes per second.
void BM_HandOverPass(benchmark::State& state)
{
    std::vector<uint16_t> db53(160), db52(268, 0x0101);
    for (auto _ : state) {
        if (!ReadVals('D', 0, 53, 160, db53.data()) || !WriteVals('D', 0, 52, 268, db52.data()))
            state.SkipWithError("transfer failed");
        db52[0] = db53[0];
        benchmark::DoNotOptimize(db52.data());
    }
    state.SetItemsProcessed(state.iterations());
}

// The DB1 exchange's write: the PC's own bytes and the event bits taken, under the image's lock.
// Its baseline is BM_WriteVals18, the plain write of the same block it replaced.
void BM_WriteMasked18(benchmark::State& state)
{
    std::vector<uint16_t> db1(18, 0x0101), mask(18, 0x00FF);
    for (auto _ : state) {
        if (!WriteMasked('D', 0, 1, 18, db1.data(), mask.data()))
            state.SkipWithError("WriteMasked failed");
        benchmark::ClobberMemory();
    }
}

void BM_WriteVals18(benchmark::State& state)
{
    std::vector<uint16_t> db1(18, 0x0101);
    for (auto _ : state) {
        if (!WriteVals('D', 0, 1, 18, db1.data())) state.SkipWithError("WriteVals failed");
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_WriteMasked18)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_WriteVals18)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_WriteVals268)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReadVals160)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_HandOverPass)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    // An image of our own, so a running demo's soft PLC is never disturbed.
    const std::string name = "/kavron-bench-" + std::to_string(getpid());
    setenv("KAVRON_SOFTPLC_SHM", name.c_str(), 1);
    softplc::Config config = softplc::Config::Defaults();
    std::string error;
    auto image = plc32::Image::CreateShared(name, config.layout, &error);
    if (!image) {
        std::fprintf(stderr, "bench_plc32: %s\n", error.c_str());
        return 1;
    }
    softplc::SoftPlc plc(image, config);
    std::atomic<bool> stop{false};
    std::thread scan([&] { plc.Run(stop); });

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    stop = true;
    scan.join();
    return 0;
}
