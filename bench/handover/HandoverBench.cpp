// One tester result from the wire to the soft PLC: the tester simulator writes ESC "C" bin NUL
// checksum on a pty; the tester window's link parses it on the GUI thread, the result path maps
// the bin and arms result channel 1, and the hand-over thread (its own 1 ms passes) writes the
// bin into DB52 and raises the strobe DBX150.2, which the soft PLC simulator (scanning on its own
// thread) acknowledges. Timed: from the write of the frame to the strobe seen in the image; the
// run also reports the bin word DBW110 seen (the engine raises the strobe two passes after the
// word, so the PLC never sees a strobe before its bin).
//
// Its floor: the same frame written on a pty, read back by a bare blocking reader, and the bin
// written to DBW110 with one plc32 call: what any implementation pays to move the byte and
// touch the PLC.
#include "bench/support/Pairs.h"
#include "core/HandoverHold.h"
#include "links/tester/HandOver.h"
#include "links/tester/Tester.h"
#include "links/tester/TesterHandOverPeers.h"
#include "model/FlexiBin.h"
#include "model/HandlerBin.h"
#include "platform/plc32/Image.h"
#include "platform/plc32/Plc32.h"
#include "platform/registry/Registry.h"
#include "platform/registry/Store.h"
#include "platform/serial/ComDevice.h"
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
#include <termios.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kResults = 10000;
constexpr unsigned kPort = 4;
constexpr int kBin = 17;

// DB52 word 75 holds bytes 150 (high byte in the PC's order) and 151.
bool StrobeUp()
{
    uint16_t w = 0;
    return ReadVals('D', 75, 52, 1, &w) && (w & (1u << (8 + 2))) != 0;
}
int BinWord()
{
    uint16_t w = 0;
    return ReadVals('D', 55, 52, 1, &w) ? int(w) : -1;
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

void BM_TesterResultToStrobe(benchmark::State& state)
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
        HandoverHold = false;
        form.HandOverThread = new tManageXmtTestResultWtPLC(false, &db52, &db53, form.FlexiBin,
                                                            form.HandOverPeers.get());
        testersim::TesterSim sim(pty.FarFd());
        if (!form.Tester1->OpenConnection(kPort, "9600,n,8,1", CommDeviceRS232::fcKeep)) {
            state.SkipWithError("the tester port does not open");
            return;
        }
        std::vector<double> strobe, word;
        int late = 0;
        strobe.reserve(kResults);
        word.reserve(kResults);
        const auto spin = [&](auto done) {
            const auto limit = Clock::now() + std::chrono::seconds(2);
            while (!done()) {
                vcl::Application->ProcessMessages();
                if (Clock::now() > limit) return false;
            }
            return true;
        };
        for (auto _ : state) {
            const auto t0 = Clock::now();
            if (!sim.SendResult(kBin)) {
                state.SkipWithError("the simulator cannot write");
                break;
            }
            bool wordSeen = false;
            const bool up = spin([&] {
                const int w = BinWord();
                if (!wordSeen && w == kBin) {
                    wordSeen = true;
                    word.push_back(
                        std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
                }
                if (StrobeUp()) return true;
                // A GUI thread kept off its core past the strobe's pass sees the exchange
                // already answered (the bin word back to 0): counted, at the later time.
                if (wordSeen && w == 0) {
                    ++late;
                    return true;
                }
                return false;
            });
            const auto t1 = Clock::now();
            if (!up) {
                state.SkipWithError("the strobe never rose");
                break;
            }
            strobe.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
            // The exchange ends before the next unit comes.
            if (!spin([&] {
                    return !form.HandOverThread->IsJobActive(HandOverJob::TestResultTransfer1);
                })) {
                state.SkipWithError("the exchange never ended");
                break;
            }
        }
        Percentiles(state, strobe, "");
        Percentiles(state, word, "word_");
        state.counters["strobe_missed"] = late;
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
    std::string error;
    auto image = plc32::Image::CreateShared(name, config.layout, &error);
    if (!image) {
        std::fprintf(stderr, "bench_handover: %s\n", error.c_str());
        return 1;
    }
    const auto configure = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMicrosecond)->Iterations(kResults)->UseManualTime();
    };
    kvbench::Pair("TesterResultToDB52Strobe", "pty read and one plc32 write",
                  BM_TesterResultToStrobe, BM_PtyReadAndPlcWrite, configure);
    bool ran = false;
    {
        softplc::SoftPlc plc(image, config);
        std::atomic<bool> stop{false};
        std::thread scan([&] { plc.Run(stop); });
        ran = kvbench::RunSelected(argc, argv);
        stop = true;
        scan.join();
    }
    registry::Store::ResetForTests();
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(registry + suffix, ec);
    return ran ? 0 : 1;
}
