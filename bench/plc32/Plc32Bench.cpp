// Cost of the data-exchange calls against the simulator's shared image while its scan loop runs:
// the result hand-over writes DB52 (268 words) and reads DB53 (160 words) in every pass. Each call
// is paired with its floor: a memcpy of the same bytes under the same image lock.
#include "bench/support/Pairs.h"
#include "bench/support/SoftPlcScan.h"
#include "platform/plc32/Image.h"
#include "platform/plc32/Plc32.h"
#include "sim/softplc/Config.h"
#include "sim/softplc/SoftPlc.h"

#include <atomic>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::shared_ptr<plc32::Image> g_image;

// The floor of a transfer: the image's lock taken and the bytes copied, nothing else.
void CopyUnderLock(benchmark::State& state, int db, int words, bool write)
{
    std::vector<uint16_t> buffer(size_t(words), 0x1234);
    for (auto _ : state) {
        plc32::Image::Lock lock(*g_image);
        std::span<uint8_t> bytes = g_image->Bytes('D', db);
        if (!lock.ok() || bytes.size() < size_t(words) * 2) {
            state.SkipWithError("no image");
            break;
        }
        if (write)
            std::memcpy(bytes.data(), buffer.data(), size_t(words) * 2);
        else
            std::memcpy(buffer.data(), bytes.data(), size_t(words) * 2);
        benchmark::ClobberMemory();
    }
}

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

void HandOverPassFloor(benchmark::State& state)
{
    std::vector<uint16_t> db53(160), db52(268, 0x0101);
    for (auto _ : state) {
        {
            plc32::Image::Lock lock(*g_image);
            std::memcpy(db53.data(), g_image->Bytes('D', 53).data(), db53.size() * 2);
        }
        {
            plc32::Image::Lock lock(*g_image);
            std::memcpy(g_image->Bytes('D', 52).data(), db52.data(), db52.size() * 2);
        }
        db52[0] = db53[0];
        benchmark::DoNotOptimize(db52.data());
    }
    state.SetItemsProcessed(state.iterations());
}

void Register()
{
    const auto repeat = kvbench::Repeated(9);
    kvbench::Pair(
        "Plc32WriteVals268", "memcpy under the lock", BM_WriteVals268,
        [](benchmark::State& s) { CopyUnderLock(s, 52, 268, true); }, repeat);
    kvbench::Pair(
        "Plc32ReadVals160", "memcpy under the lock", BM_ReadVals160,
        [](benchmark::State& s) { CopyUnderLock(s, 53, 160, false); }, repeat);
    kvbench::Pair("Plc32HandOverPass", "memcpy under the lock", BM_HandOverPass, HandOverPassFloor,
                  repeat);
    // The DB1 exchange's masked write beside the plain write of the whole block it replaced.
    kvbench::Pair("Plc32WriteMaskedDB1", "plain WriteVals", BM_WriteMasked18, BM_WriteVals18,
                  repeat);
}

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
    g_image = image;
    Register();
    const bool ran = kvbench::RunBesideSoftPlc(image, config, argc, argv);
    g_image.reset();
    return ran ? 0 : 1;
}
