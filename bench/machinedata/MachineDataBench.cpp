// One refresh of the machine statistics from the soft PLC, against its floor: the same block read
// and the ten saves of every stored value that the refresh owes the registry (each total setter
// saves all of them), written as plain integers on an open key.
#include "bench/support/Pairs.h"
#include "platform/plc32/Image.h"
#include "platform/plc32/Plc32.h"
#include "platform/plc32/TestHooks.h"
#include "platform/registry/Registry.h"
#include "platform/registry/Store.h"
#include "reports/MachineData.h"
#include "reports/MachineErrorLog.h"
#include "sim/softplc/Config.h"
#include "sim/softplc/SoftPlc.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kStoredValues = 331;
constexpr int kSavesPerRefresh = 10;

softplc::SoftPlc* g_plc = nullptr;

void RefreshOurs(benchmark::State& state)
{
    CMachineData* md = CMachineData::GetInstance();
    for (auto _ : state) {
        g_plc->Execute("BIN 5 1");
        benchmark::DoNotOptimize(md->RefreshFromPLC());
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void RefreshFloor(benchmark::State& state)
{
    std::vector<std::string> names;
    for (int i = 0; i < kStoredValues; ++i) names.push_back("Value" + std::to_string(i));
    registry::TRegistry reg(registry::KEY_ALL_ACCESS);
    reg.setRootKey(registry::HKEY_LOCAL_MACHINE);
    reg.OpenKey("\\Software\\Velmarke\\Kavron\\DownTimeTimers\\Floor", true);
    uint16_t block[64];
    int i = 0;
    for (auto _ : state) {
        g_plc->Execute("BIN 5 1");
        int length = 64;
        benchmark::DoNotOptimize(ReadDB(59, block, &length, 0));
        for (int s = 0; s < kSavesPerRefresh; ++s)
            for (const std::string& n : names) reg.WriteInteger(n, ++i);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

}  // namespace

int main(int argc, char** argv)
{
    std::string dir = (fs::temp_directory_path() / "kavron-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) {
        std::perror("mkdtemp");
        return 2;
    }
    setenv("KAVRON_REGISTRY", (fs::path(dir) / "registry.db").c_str(), 1);
    fs::current_path(dir);  // the statistics tables' alias folder lives in the home
    const softplc::Config config = softplc::Config::Defaults();
    auto image = plc32::Image::CreatePrivate(config.layout);
    bool ran = false;
    {
        plc32::test::ScopedImage scoped(image);
        softplc::SoftPlc plc(image, config);
        g_plc = &plc;
        kvbench::Pair("MachineDataRefresh", "block read and ten saves", RefreshOurs, RefreshFloor,
                      kvbench::Repeated(5, benchmark::kMicrosecond));
        ran = kvbench::RunSelected(argc, argv);
        CMachineData::ReleaseInstance();
        CMachineErrorLog::ReleaseInstance();
        g_plc = nullptr;
    }
    registry::Store::Shutdown();
    std::error_code ec;
    fs::current_path(fs::temp_directory_path(), ec);
    fs::remove_all(dir, ec);
    return ran ? 0 : 1;
}
