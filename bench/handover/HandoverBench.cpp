// One tester result from the wire to the soft PLC: the tester simulator writes ESC "C" bin NUL
// checksum on a pty; the tester window's link parses it on the GUI thread, the result path maps
// the bin and arms result channel 1, and the hand-over thread (its own 1 ms passes) writes the
// bin into DB52 and, two passes later, raises the strobe DBX150.2, which the soft PLC simulator
// (scanning on its own thread) takes. Timed: from the write of the frame to the simulator's
// taking of the result, stamped on the simulator's thread as it logs "RESULT 1 <bin> <type>", so
// nothing depends on anyone watching the strobe in the few milliseconds it is up. A result the
// hand-over gives up on (its 30-pass window missed) is counted as missed and the run goes on.
// Reported beside the times: the hand-over's late passes (a whole pass late) during the run and
// whether its thread got real-time scheduling.
//
// Its floor: the same frame written on a pty, read back by a bare blocking reader, and the bin
// written to DBW110 with one plc32 call: what any implementation pays to move the byte and
// touch the PLC. The handshake itself adds to it by design: the words must stand in DB52 for two
// passes before the strobe rises, then the PLC's scan (every millisecond here) takes them, about
// 3 ms in all.
//
// KAVRON_BENCH_LOAD=N (or "cores", one per core) runs N busy processes beside the run, the
// loaded machine on which the hand-over must still keep its windows.
#include "bench/support/Pairs.h"
#include "core/HandoverHold.h"
#include "core/ThreadPriority.h"
#include "links/tester/HandOver.h"
#include "links/tester/Tester.h"
#include "app/bindings/TesterHandOverPeers.h"
#include "model/FlexiBin.h"
#include "model/HandlerBin.h"
#include "platform/plc32/Image.h"
#include "platform/plc32/Plc32.h"
#include "platform/registry/Registry.h"
#include "platform/registry/Store.h"
#include "platform/serial/ComDevice.h"
#include "platform/win/Priority.h"
#include "plc/PLCManager.h"
#include "plc/PLCReadDB53.h"
#include "plc/PLCUserSettings.h"
#include "sim/softplc/Config.h"
#include "sim/softplc/SoftPlc.h"
#include "sim/tester/TesterSim.h"
#include "tests/support/PtyPair.h"

#include <QApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kResults = 10000;
constexpr unsigned kPort = 4;
constexpr int kBin = 17;

// The soft PLC of the run and the moments it took channel 1's results, stamped on its thread.
softplc::SoftPlc* g_plc = nullptr;
std::vector<Clock::time_point> g_taken;
std::atomic<size_t> g_takenCount{0};

void StampTakenResults()
{
    g_taken.assign(size_t(kResults) + 16, Clock::time_point{});
    g_takenCount = 0;
    g_plc->SetLogObserver([](const std::string& entry) {
        if (entry.rfind("RESULT 1 ", 0) != 0) return;
        const size_t n = g_takenCount.load(std::memory_order_relaxed);
        if (n < g_taken.size()) g_taken[n] = Clock::now();
        g_takenCount.store(n + 1, std::memory_order_release);
    });
}

void Percentiles(benchmark::State& state, std::vector<double>& us, const char* prefix)
{
    if (us.empty()) return;
    std::sort(us.begin(), us.end());
    auto at = [&](double q) { return us[size_t(q * double(us.size() - 1))]; };
    const std::string p = prefix;
    state.counters[p + "p50_us"] = at(0.50);
    state.counters[p + "p99_us"] = at(0.99);
    state.counters[p + "max_us"] = us.back();
}

void BM_TesterResultToTaken(benchmark::State& state)
{
    for (const char* key : {CPLCUserSettings::RegistryKey, CPLCReadDB53::RegistryKey}) {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        reg.OpenKey(key, true);
        reg.WriteInteger("Activated", 1);
    }
    {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        reg.OpenKey(CFlexiBin::RegistryKey, true);
        reg.WriteBool("RS232TestResultActivated", true);
    }
    CPLCManager::DestroyInstance();
    CPLCManager::GetInstance()->AddDataBlock(CHandlerBin::CountBlock);
    CPLCManager::GetInstance()->AddDataBlock(CHandlerBin::ResultBlock);
    kvtest::PtyPair pty;
    serial::SetComDeviceResolver(
        [&](unsigned n) { return n == kPort ? pty.DevicePath() : std::string(); });
    CPLCUserSettings db52;
    CPLCReadDB53 db53;
    {
        TfrmTester form(nullptr);
        delete form.HandOverThread;
        form.HandOverThread = nullptr;
        form.HandOverPeers = std::make_unique<TTesterHandOverPeers>(form);
        HandoverHold = false;
        form.HandOverThread = new tManageXmtTestResultWtPLC(false, &db52, &db53, form.FlexiBin,
                                                            form.HandOverPeers.get());
        testersim::TesterSim sim(pty.FarFd());
        if (!form.Tester1->OpenConnection(kPort, "9600,n,8,1", CommDeviceRS232::fcKeep)) {
            state.SkipWithError("the tester port does not open");
            return;
        }
        std::vector<double> taken;
        taken.reserve(kResults);
        int missed = 0;
        StampTakenResults();
        const auto spin = [&](auto done, std::chrono::milliseconds limit) {
            const auto until = Clock::now() + limit;
            while (!done()) {
                vcl::Application->ProcessMessages();
                if (Clock::now() > until) return false;
            }
            return true;
        };
        tManageXmtTestResultWtPLC& engine = *form.HandOverThread;
        const uint64_t late0 = engine.LatePasses(), passes0 = engine.Passes();
        for (auto _ : state) {
            const size_t before = g_takenCount.load(std::memory_order_acquire);
            const auto t0 = Clock::now();
            if (!sim.SendResult(kBin)) {
                state.SkipWithError("the simulator cannot write");
                break;
            }
            // The exchange ends (taken, or given up after its 30 passes) before the next unit.
            const bool ended = spin(
                [&] {
                    return g_takenCount.load(std::memory_order_acquire) > before &&
                           !engine.IsJobActive(HandOverJob::TestResultTransfer1);
                },
                std::chrono::seconds(2));
            const bool got = g_takenCount.load(std::memory_order_acquire) > before;
            if (!got) {
                ++missed;
                state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
                if (!spin([&] { return !engine.IsJobActive(HandOverJob::TestResultTransfer1); },
                          std::chrono::seconds(2))) {
                    state.SkipWithError("the exchange never ended");
                    break;
                }
                continue;
            }
            const double us =
                std::chrono::duration<double, std::micro>(g_taken[before] - t0).count();
            taken.push_back(us);
            state.SetIterationTime(us / 1e6);
            if (!ended) {
                state.SkipWithError("the exchange never ended");
                break;
            }
        }
        g_plc->SetLogObserver({});
        Percentiles(state, taken, "");
        state.counters["missed"] = missed;
        state.counters["late_passes"] = double(engine.LatePasses() - late0);
        state.counters["passes"] = double(engine.Passes() - passes0);
        state.counters["realtime"] = engine.RealTime ? 1 : 0;
        form.Tester1->CloseConnection();
    }
    serial::SetComDeviceResolver({});
    CPLCManager::DestroyInstance();
}

void BM_PtyReadAndPlcWrite(benchmark::State& state)
{
    kvtest::PtyPair pty;
    const int fd = ::open(pty.DevicePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios t{};
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &t);
    const std::string digits = std::to_string(kBin);
    unsigned char sum = 0;
    for (char c : digits) sum ^= static_cast<unsigned char>(c);
    const std::string frame =
        "\x1b"
        "C" +
        digits + std::string(1, '\0') + std::string(1, char(sum | 0x80));
    std::vector<double> us;
    us.reserve(kResults);
    char buffer[64];
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (::write(pty.FarFd(), frame.data(), frame.size()) != ssize_t(frame.size())) {
            state.SkipWithError("write failed");
            break;
        }
        size_t got = 0;
        while (got < frame.size()) {
            const ssize_t n = ::read(fd, buffer + got, sizeof buffer - got);
            if (n <= 0) break;
            got += size_t(n);
        }
        uint16_t bin = kBin;
        if (got < frame.size() || !WriteVals('D', 55, 52, 1, &bin)) {
            state.SkipWithError("read or plc32 write failed");
            break;
        }
        const auto t1 = Clock::now();
        us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    Percentiles(state, us, "");
    ::close(fd);
}

// KAVRON_BENCH_LOAD: the busy processes of a loaded machine, each spinning until it is stopped.
std::vector<pid_t> StartBackgroundLoad()
{
    const char* text = std::getenv("KAVRON_BENCH_LOAD");
    if (!text || !*text) return {};
    const int n =
        std::string(text) == "cores" ? int(std::thread::hardware_concurrency()) : std::atoi(text);
    std::vector<pid_t> pids;
    for (int i = 0; i < n; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            volatile unsigned long spin = 0;
            for (;;) spin = spin + 1;
        }
        if (pid > 0) pids.push_back(pid);
    }
    std::fprintf(stderr, "bench_handover: %zu busy processes beside the run\n", pids.size());
    return pids;
}

void StopBackgroundLoad(const std::vector<pid_t>& pids)
{
    for (pid_t pid : pids) kill(pid, SIGKILL);
    for (pid_t pid : pids) waitpid(pid, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv)
{
    // An image and a settings file of our own, so a running demo is never disturbed.
    const std::string name = "/kavron-bench-handover-" + std::to_string(getpid());
    const std::string registry =
        (std::filesystem::temp_directory_path() / (name.substr(1) + ".db")).string();
    setenv("KAVRON_SOFTPLC_SHM", name.c_str(), 1);
    setenv("KAVRON_REGISTRY", registry.c_str(), 1);
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    softplc::Config config = softplc::Config::Defaults();
    // The PLC scans as often as the hand-over passes, so its scan adds at most a millisecond to
    // the handshake's floor instead of the simulator's default ten.
    config.scanMs = 1;
    std::string error;
    auto image = plc32::Image::CreateShared(name, config.layout, &error);
    if (!image) {
        std::fprintf(stderr, "bench_handover: %s\n", error.c_str());
        return 1;
    }
    const auto configure = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMicrosecond)->Iterations(kResults)->UseManualTime();
    };
    kvbench::Pair("TesterResultTakenByThePlc", "pty read and one plc32 write",
                  BM_TesterResultToTaken, BM_PtyReadAndPlcWrite, configure);
    const std::vector<pid_t> load = StartBackgroundLoad();
    bool ran = false;
    {
        softplc::SoftPlc plc(image, config);
        g_plc = &plc;
        std::atomic<bool> stop{false};
        std::thread scan([&] {
            // The soft PLC runs at real-time priority on the station (the core-assignment
            // setting gives it that); in this process its scan is a thread, raised the same way.
            win::SetCurrentThreadRealTime(kHandOverRealTimePriority + 10);
            plc.Run(stop);
        });
        ran = kvbench::RunSelected(argc, argv);
        stop = true;
        scan.join();
        g_plc = nullptr;
    }
    StopBackgroundLoad(load);
    registry::Store::ResetForTests();
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(registry + suffix, ec);
    return ran ? 0 : 1;
}
