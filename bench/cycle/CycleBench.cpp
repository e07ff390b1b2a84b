// Cost of one machine cycle in which all 256 sort bins changed: the DB1 exchange, the counter
// reads and one synchronised call per counter word (257 with the high-yield refresh), each served
// by the GUI thread's event loop while the worker waits, every bin saved to the settings store.
// Its floor: the raw plc32 reads of the same blocks (DB1, the sort-bin area of DB12, the module
// timers DB98) without any hand-over.
#include "bench/support/Pairs.h"
#include "core/GlobalVariable.h"
#include "model/BinSorter.h"
#include "platform/plc32/Image.h"
#include "platform/plc32/Plc32.h"
#include "plc/PCPLC.h"
#include "model/CFTVarianceCount.h"
#include "sequence/ThreadMain.h"
#include "sim/softplc/Config.h"
#include "sim/softplc/SoftPlc.h"

#include <QCoreApplication>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

softplc::SoftPlc* g_plc = nullptr;

// Every sort bin of a 256-bin machine takes one more unit, which also posts the change bit.
void CountEveryBin()
{
    for (int bin = 1; bin <= 256; ++bin) g_plc->Execute("BIN " + std::to_string(bin));
}

// A worker thread that runs one cycle each time it is asked, the way the real thread does,
// while the asking (GUI) thread runs the calls it posts; a cycle is done once they have run.
class CycleRunner {
public:
    explicit CycleRunner(TThreadMain& thread) : thread_(thread), worker_([this] { Loop(); }) {}
    ~CycleRunner()
    {
        {
            std::lock_guard<std::mutex> lock(m_);
            quit_ = true;
        }
        cv_.notify_all();
        worker_.join();
    }
    void RunOne()
    {
        {
            std::lock_guard<std::mutex> lock(m_);
            pending_ = true;
        }
        cv_.notify_all();
        while (true) {
            QCoreApplication::processEvents();
            std::lock_guard<std::mutex> lock(m_);
            if (!pending_ && thread_.HandedCallsRun()) break;
        }
    }

private:
    void Loop()
    {
        std::unique_lock<std::mutex> lock(m_);
        while (true) {
            cv_.wait(lock, [this] { return pending_ || quit_; });
            if (quit_) return;
            lock.unlock();
            thread_.RunCycle();
            lock.lock();
            pending_ = false;
        }
    }
    TThreadMain& thread_;
    std::mutex m_;
    std::condition_variable cv_;
    bool pending_ = false;
    bool quit_ = false;
    std::thread worker_;
};

struct Machine {
    TPCPLC link;
    TGlobalVariable settings;
    CBinSorter sorter{256};
    CCFTVarianceCount counts{4};
    TCycleDisplay display;
    std::unique_ptr<TThreadMain> thread;

    explicit Machine(bool batched)
    {
        TMainThreadHost host;
        host.PCPLC = &link;
        host.GlobalVar = &settings;
        host.BinSorter = &sorter;
        host.VarianceCount = &counts;
        host.MachineType = [] { return 4; };
        thread = std::make_unique<TThreadMain>(host, display);
        thread->BatchSortBinHandOver = batched;
    }
};

void CycleAllBinsChanged(benchmark::State& state, bool batched)
{
    Machine m(batched);
    CycleRunner runner(*m.thread);
    // Start the machine: a standing machine's cycle sends "UB", which waits 50 ms by design.
    m.link.AutoRunRequest = true;
    for (int i = 0; i < 3; ++i) {
        g_plc->Scan();
        runner.RunOne();
    }
    if (m.link.MachineStopped) state.SkipWithError("the machine did not start");
    for (auto _ : state) {
        state.PauseTiming();
        CountEveryBin();
        g_plc->Scan();
        state.ResumeTiming();
        runner.RunOne();
    }
    if (m.sorter.GetBin(256)->CounterCurrent == 0) state.SkipWithError("no count arrived");
}

void BM_RawReads(benchmark::State& state)
{
    // The reads cost the same whatever the counts are, so the bins are counted once.
    CountEveryBin();
    g_plc->Scan();
    std::vector<uint16_t> db1(18), db12(TPCPLC::BinCounterWords), db98(242);
    for (auto _ : state) {
        if (!ReadVals('D', 0, 1, 18, db1.data()) ||
            !ReadVals('D', 0, 12, TPCPLC::BinCounterWords, db12.data()) ||
            !ReadVals('D', 0, 98, 242, db98.data()))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(db12.data());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // A home, settings store and image of our own, so a running demo is never disturbed.
    std::string dir = (fs::temp_directory_path() / "kavron-bench-cycle-XXXXXX").string();
    if (!mkdtemp(dir.data()) || chdir(dir.c_str()) != 0) {
        std::perror("bench_cycle");
        return 1;
    }
    setenv("KAVRON_REGISTRY", (fs::path(dir) / "registry.db").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::string name = "/kavron-bench-cycle-" + std::to_string(getpid());
    setenv("KAVRON_SOFTPLC_SHM", name.c_str(), 1);
    softplc::Config config = softplc::Config::Defaults();
    config.bins = 256;
    std::string error;
    auto image = plc32::Image::CreateShared(name, config.layout, &error);
    if (!image) {
        std::fprintf(stderr, "bench_cycle: %s\n", error.c_str());
        return 1;
    }
    bool ran = false;
    {
        QCoreApplication app(argc, argv);
        softplc::SoftPlc plc(image, config);
        g_plc = &plc;
        // One synchronised call per bin, as the cycle runs; and the whole refresh in one call,
        // for the cost of the hand-overs themselves.
        kvbench::Pair(
            "CycleAllBinsChanged", "raw plc32 reads",
            [](benchmark::State& s) { CycleAllBinsChanged(s, false); }, BM_RawReads,
            kvbench::Repeated(5, benchmark::kMicrosecond));
        kvbench::Pair(
            "CycleAllBinsChangedOneCall", "raw plc32 reads",
            [](benchmark::State& s) { CycleAllBinsChanged(s, true); }, BM_RawReads,
            kvbench::Repeated(5, benchmark::kMicrosecond));
        ran = kvbench::RunSelected(argc, argv);
        g_plc = nullptr;
    }
    image.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
    return ran ? 0 : 1;
}
