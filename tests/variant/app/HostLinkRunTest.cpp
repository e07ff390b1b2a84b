// The variant program's host file link, judged from outside: halbreck-variant beside the soft
// PLC laid out as the variant's. End Lot arms the worker's pre-run watcher; once the machine has
// run and stands again, the watcher ends the lot only while host-file-link side 1 says a lot is
// open ("AllowMachineToRun" of its settings). The end of the lot reaches the side: its history
// "LotInfo.Log" gets the "ended." line, its gate is taken back and saved, and the online log
// "Orvonet.RTF" tells it. A pre-run of side 1 raises DB52's pre-run bits at the start.
#include "sim/softplc/ControlClient.h"
#include "tests/app/ProgramProcess.h"
#include "tests/variant/app/VariantRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kSide1 = "HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\Orvonet\\Settings";

bool FileHas(const fs::path& file, const std::string& part)
{
    const std::vector<std::string> lines = apptest::ReadLines(file);
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(part) != std::string::npos;
    });
}

class HostLinkRunTest : public ::testing::TestWithParam<bool>, protected varianttest::ProgramRun {
protected:
    void SetUp() override { ASSERT_TRUE(StartSimulator()); }

    std::string Ask(const std::string& line)
    {
        const softplc::ControlClient::Reply r = plc_.Command(line);
        EXPECT_TRUE(r.ok) << line << ": " << r.text;
        return r.text;
    }
    long Stopped() { return apptest::StatusField(Ask("STATUS"), "stopped"); }
    // The machine's own start (a rising AutoRun bit until it runs), then its stop (the stop bit
    // until it stands).
    bool RunAndStop()
    {
        if (!IntoAuto(30s)) return false;
        // The worker sees the machine run before it stops.
        if (!TwoExchanges()) return false;
        return kvtest::WaitFor(
            [&] {
                Ask("SET DB1.DBX2.0 1");
                Ask("SYNC 2");
                return Stopped() == 1;
            },
            30s);
    }
    void Terminate()
    {
        program_->Signal(SIGTERM);
        EXPECT_EQ(program_->Wait(), 0);
    }
};

// The automated end lot (no question), side 1 with an open lot (On) or with none (Off).
TEST_P(HostLinkRunTest, EndLotsWatcherEndsTheLotAfterTheRunOnlyWhileSideOneAllowsRunning)
{
    const bool lotOpen = GetParam();
    ASSERT_TRUE(varianttest::ImportSettings(
        home_,
        "[HKEY_CURRENT_USER\\Software\\ORVO\\DEFAULT]\r\n"
        "\"LotEndClearFeedingOption\"=dword:00000001\r\n"
        "\"AutomatedEndLotWithClearFeed\"=dword:00000001\r\n"
        "\"LotEndTriggerSLEndLot\"=dword:00000001\r\n\r\n"
        "[" +
            kSide1 + "]\r\n\"LotID\"=\"LOT57\"\r\n\"AllowMachineToRun\"=dword:0000000" +
            (lotOpen ? "1" : "0") + "\r\n\r\n"));
    ASSERT_TRUE(StartProgram()) << "no operator socket";
    ASSERT_TRUE(TwoExchanges());
    Ask("LOG CLEAR");
    const auto click = op_.Command("CLICK frmMainForm btnEndLot");
    ASSERT_TRUE(click.ok) << click.text;
    // The end lot's command to the PLC, then the Auto Run sequence (refused: no program).
    ASSERT_TRUE(kvtest::WaitFor(
        [&] {
            const std::vector<std::string> lines = plc_.Command("LOG").lines;
            return std::any_of(lines.begin(), lines.end(),
                               [](const std::string& l) { return l.rfind("MAILBOX LE ", 0) == 0; });
        },
        30s));
    ASSERT_TRUE(RunAndStop()) << "the machine does not run and stop";

    const fs::path history = home_ / "LotInfo.Log";
    if (lotOpen) {
        EXPECT_TRUE(kvtest::WaitFor([&] { return FileHas(history, " - LotID LOT57 ended."); }, 30s))
            << "the watcher did not end the lot";
        // The watcher's stop request, as the program's own exchanges write DB1.DBB2.
        ASSERT_TRUE(TwoExchanges());
        EXPECT_EQ(Get("DB1.DBX2.0"), 1) << "the watcher raised no stop";
    } else {
        // Several cycles of the worker pass with the machine standing: the watcher waits.
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(TwoExchanges());
        EXPECT_FALSE(FileHas(history, "ended.")) << "a lot with no open side was ended";
        EXPECT_EQ(Get("DB1.DBX2.0"), 0) << "the watcher raised the stop";
    }
    Terminate();
    // The side's gate is closed either way: taken back by the end of the lot, or never open.
    const std::map<std::string, long> side = varianttest::ExportIntegers(home_, kSide1);
    ASSERT_TRUE(side.count(kSide1 + "\\AllowMachineToRun"));
    EXPECT_EQ(side.at(kSide1 + "\\AllowMachineToRun"), 0);
    EXPECT_EQ(FileHas(home_ / "Orvonet.RTF", " # OrvoNet: End Lot Process OK."), lotOpen);
}

// A program started while side 1 holds the QM host's pre-run (master-host options on) raises the
// pre-run bit and both lot-side bits of DB52 at its first show.
TEST_P(HostLinkRunTest, TheStartRaisesThePrerunBitsOnlyForSideOnesPrerun)
{
    const bool prerun = GetParam();
    ASSERT_TRUE(varianttest::ImportSettings(
        home_, std::string("[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\QuelmMaster]\r\n"
                           "\"Activated\"=dword:00000001\r\n\r\n[") +
                   kSide1 + "]\r\n\"LotPrerunActive\"=dword:0000000" + (prerun ? "1" : "0") +
                   "\r\n\r\n"));
    for (const char* bit : {"DB52.DBX150.0", "DB52.DBX151.3", "DB52.DBX151.4"})
        ASSERT_TRUE(plc_.Command(std::string("SET ") + bit + (prerun ? " 0" : " 1")).ok);
    ASSERT_TRUE(StartProgram()) << "no operator socket";
    ASSERT_TRUE(kvtest::WaitFor(
        [&] { return FileHas(home_ / "trace.txt", "show db52 start-up bits written"); }, 60s));
    for (const char* bit : {"DB52.DBX150.0", "DB52.DBX151.3", "DB52.DBX151.4"})
        EXPECT_EQ(Get(bit), prerun ? 1 : 0) << bit;
    Terminate();
}

// A start continues side 1's lot only while it is open: a lot whose end was saved keeps its ID
// (the history's last line is its "ended." one) and is not "continued." after it.
TEST_P(HostLinkRunTest, TheStartContinuesSideOnesLotOnlyWhileItIsOpen)
{
    const bool lotOpen = GetParam();
    ASSERT_TRUE(varianttest::ImportSettings(
        home_, "[" + kSide1 + "]\r\n\"LotID\"=\"KE-1\"\r\n\"AllowMachineToRun\"=dword:0000000" +
                   (lotOpen ? "1" : "0") + "\r\n\r\n"));
    ASSERT_TRUE(StartProgram()) << "no operator socket";
    ASSERT_TRUE(HandOverReleased());
    ASSERT_TRUE(TwoExchanges());
    if (lotOpen)
        EXPECT_TRUE(kvtest::WaitFor(
            [&] { return FileHas(home_ / "LotInfo.Log", " - LotID KE-1 continued."); }, 30s));
    else
        EXPECT_FALSE(FileHas(home_ / "LotInfo.Log", "continued.")) << "an ended lot continued";
    Terminate();
}

INSTANTIATE_TEST_SUITE_P(SideOne, HostLinkRunTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "On" : "Off";
                         });

}  // namespace
