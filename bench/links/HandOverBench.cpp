// Cost of one pass of the result hand-over engine against the simulator's shared image while its
// scan loop runs, every PLC-started job armed and waiting (the machine's usual state between two
// signals). Its floor: the pass's two transfers alone, DB53 read and DB52 written through plc32.
#include "bench/support/Pairs.h"
#include "bench/support/SoftPlcScan.h"
#include "core/HandoverHold.h"
#include "links/tester/HandOver.h"
#include "platform/plc32/Image.h"
#include "platform/plc32/Plc32.h"
#include "platform/registry/Registry.h"
#include "platform/registry/Store.h"
#include "plc/PLCReadDB53.h"
#include "plc/PLCUserSettings.h"
#include "sim/softplc/Config.h"
#include "sim/softplc/SoftPlc.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void BM_EnginePass(benchmark::State& state)
{
    for (const char* key : {CPLCUserSettings::RegistryKey, CPLCReadDB53::RegistryKey}) {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        reg.OpenKey(key, true);
        reg.WriteInteger("Activated", 1);
    }
    CPLCUserSettings db52;
    CPLCReadDB53 db53;
    tManageXmtTestResultWtPLC engine(true, &db52, &db53, nullptr);
    engine.SwitchIOEOT = true;
    engine.SwitchQMReelAbort = true;
    engine.SwitchDetape = true;
    HandoverHold = false;
    for (auto _ : state) {
        if (!engine.Pass()) state.SkipWithError("pass held");
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Transfers(benchmark::State& state)
{
    std::vector<uint16_t> db53(160), db52(268, 0x0101);
    for (auto _ : state) {
        if (!ReadVals('D', 0, 53, 160, db53.data()) || !WriteVals('D', 0, 52, 268, db52.data()))
            state.SkipWithError("transfer failed");
        benchmark::DoNotOptimize(db52.data());
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

int main(int argc, char** argv)
{
    // An image and a settings file of our own, so a running demo is never disturbed.
    const std::string name = "/kavron-bench-links-" + std::to_string(getpid());
    const std::string registry =
        (std::filesystem::temp_directory_path() / (name.substr(1) + ".db")).string();
    setenv("KAVRON_SOFTPLC_SHM", name.c_str(), 1);
    setenv("KAVRON_REGISTRY", registry.c_str(), 1);
    softplc::Config config = softplc::Config::Defaults();
    std::string error;
    auto image = plc32::Image::CreateShared(name, config.layout, &error);
    if (!image) {
        std::fprintf(stderr, "bench_links: %s\n", error.c_str());
        return 1;
    }
    kvbench::Pair("HandOverEnginePass", "DB53 read and DB52 write alone", BM_EnginePass,
                  BM_Transfers, kvbench::Repeated(9));
    const bool ran = kvbench::RunBesideSoftPlc(image, config, argc, argv);
    registry::Store::ResetForTests();
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(registry + suffix, ec);
    return ran ? 0 : 1;
}
