// The variant hand-over thread's pass: DB53 read, every armed job of its 50 stepped (the 32 the
// loop arms by itself all waiting for their signals, the six result jobs in turn carrying a bin),
// DB52 written, against the simulator's shared image while its scan runs, beside its floor: the
// same two transfers as a memcpy under the image lock.
#include "bench/support/Pairs.h"
#include "bench/support/SoftPlcScan.h"
#include "core/HandoverHold.h"
#include "links/tester/HandOver.h"
#include "platform/plc32/Image.h"
#include "plc/PLCReadDB53.h"
#include "plc/PLCUserSettings.h"
#include "sim/softplc/Config.h"
#include "sim/softplc/SoftPlc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::shared_ptr<plc32::Image> g_image;

void BM_VariantPass(benchmark::State& state)
{
    CPLCUserSettings db52;
    CPLCReadDB53 db53;
    db52.Activate();
    db53.Activate();
    db53.Activated = true;
    tManageXmtTestResultWtPLC thread(nullptr, &db53, &db52, true);
    thread.IOEOT = true;
    thread.ActivateTesterFullTcpIpFeature = true;
    thread.PartialOrFullReelAbortFeature = true;
    thread.ActivateTapePocketIndexSignal = true;
    thread.DetapeActivated = true;
    HandoverHold = false;
    int station = 0;
    for (auto _ : state) {
        thread.StartTestResultExchange(station % 6 + 1, 7, 0);
        ++station;
        if (!thread.Pass()) state.SkipWithError("pass held");
    }
    HandoverHold = true;
    state.SetItemsProcessed(state.iterations());
}

void PassFloor(benchmark::State& state)
{
    std::vector<uint8_t> db53(320), db52(536, 0x01);
    for (auto _ : state) {
        {
            plc32::Image::Lock lock(*g_image);
            std::memcpy(db53.data(), g_image->Bytes('D', 53).data(), db53.size());
        }
        {
            plc32::Image::Lock lock(*g_image);
            std::memcpy(g_image->Bytes('D', 52).data(), db52.data(), db52.size());
        }
        db52[0] = db53[0];
        benchmark::DoNotOptimize(db52.data());
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string name = "/kavron-bench-" + std::to_string(getpid());
    setenv("KAVRON_SOFTPLC_SHM", name.c_str(), 1);
    const std::string registry = "/tmp/kavron-bench-registry-" + std::to_string(getpid()) + ".db";
    setenv("KAVRON_REGISTRY", registry.c_str(), 1);
    softplc::Config config = softplc::Config::Defaults();
    config.UseVariantLayout();
    std::string error;
    auto image = plc32::Image::CreateShared(name, config.layout, &error);
    if (!image) {
        std::fprintf(stderr, "bench_handover_variant: %s\n", error.c_str());
        return 1;
    }
    g_image = image;
    kvbench::Pair("VariantHandOverPass", "memcpy under the lock", BM_VariantPass, PassFloor,
                  kvbench::Repeated(9));
    const bool ran = kvbench::RunBesideSoftPlc(image, config, argc, argv);
    g_image.reset();
    std::remove(registry.c_str());
    return ran ? 0 : 1;
}
