// A production run, judged from outside: the real halbreck in a fresh home with the demo's
// settings, tester 1 on a pty played by the tester simulator and the soft-PLC simulator running
// units through it at full rate, while a scripted operator watches the bin display and the tester
// log through the program's operator socket.
#include "platform/plc32/Image.h"
#include "sim/masterdata/MasterDataSim.h"
#include "sim/softplc/ControlClient.h"
#include "tests/app/ProgramProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <sys/mman.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using apptest::Box;
using namespace std::chrono_literals;

// The checksum-error bin of the demo's settings.
constexpr int kChecksumErrorBin = 20;
const std::vector<int> kBins = {1, 2, 3, 12};

// "bins=1:5,2:5" of the runner's status into bin -> count.
std::map<int, long> ParseCounts(const std::string& status)
{
    std::map<int, long> counts;
    const size_t at = status.find("bins=");
    if (at == std::string::npos) return counts;
    std::string list = status.substr(at + 5);
    for (size_t p = 0; p < list.size();) {
        size_t comma = list.find(',', p);
        if (comma == std::string::npos) comma = list.size();
        const std::string item = list.substr(p, comma - p);
        const size_t colon = item.find(':');
        if (colon != std::string::npos)
            counts[std::stoi(item.substr(0, colon))] = std::stol(item.substr(colon + 1));
        p = comma + 1;
    }
    return counts;
}

class ProductionRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home_ = apptest::FreshProgramHome();
        // Sockets in the test's own folder, short of the socket path limit.
        testerControl_ = kvtest::Home() + "/tester1.ctl";
        pty_ = kvtest::Home() + "/tester1.pty";
        operatorSocket_ = kvtest::Home() + "/operator.ctl";
        dialogs_ = home_ / "dialogs.txt";
    }

    void TearDown() override
    {
        program_.reset();
        StopPlc();
        tester_.reset();
    }

    // follow: units run only while the machine runs, as on the machine; otherwise on a standing
    // machine too.
    void StartPlc(bool follow = false)
    {
        plc_ = std::make_unique<kvtest::SoftPlcProcess>(std::vector<std::string>{
            "--scan-ms", "5", "--tester", testerControl_, "--unit-ms", "0", "--unit-follow",
            follow ? "1" : "0", "--unit-bins", unitBins_,
            // A loaded machine (a thread-checked tree beside other builds) may take seconds for
            // one hand-over; a unit re-tested meanwhile would take the late answer as its own.
            "--unit-wait-ms", "15000"});
        ASSERT_TRUE(plcControl_.ConnectWithin(kvtest::SoftPlcControlPath(), 20s));
    }

    // Stopped as a PLC that is switched off: its image goes with it.
    void StopPlc()
    {
        plcControl_.Close();
        plc_.reset();
    }

    void StartTester()
    {
        tester_ = std::make_unique<kvtest::ChildProcess>(std::vector<std::string>{
            KAVRON_TESTERSIM_EXE, "--control", testerControl_, "--link", pty_});
        ASSERT_TRUE(testerClient_.ConnectWithin(testerControl_, 20s));
    }

    apptest::Environment Env() const { return apptest::ProgramEnvironment(home_); }

    // The first start lays out the settings, the demo's go over them, then the program runs with
    // tester 1's port on the simulator's pty, until the test ends.
    void StartProgram()
    {
        ASSERT_EQ(apptest::FirstStart(KAVRON_HALBRECK_EXE, home_, Env()), 0);
        ASSERT_EQ(apptest::RunToEnd(KAVRON_REGEDIT_EXE,
                                    {"import", kvtest::SourceDir() + "/scripts/demo-settings.reg"},
                                    home_, Env()),
                  0);
        if (!extraSettings_.empty()) {
            const fs::path extra = home_ / "extra-settings.reg";
            std::ofstream(extra) << "REGEDIT4\n\n" << extraSettings_;
            ASSERT_EQ(
                apptest::RunToEnd(KAVRON_REGEDIT_EXE, {"import", extra.string()}, home_, Env()), 0);
        }
        // The host's master data: the demo's chip type with a program for each site, without
        // the reel scan option (no reel reader stands beside this run).
        masterdatasim::LotProduct product;
        product.ControlFile = "";
        ASSERT_EQ(masterdatasim::WriteLotMasterData(home_ / "DB", product), "");
        ASSERT_EQ(masterdatasim::WriteUsers(home_ / "DB", {{"OP5", "Bo Tan", 5, "5151"}}), "");
        std::ofstream(home_ / "SOT23A.PRG") << "DEMO SOT23 TEST PROGRAM\r\n";
        apptest::Environment env = Env();
        env["KAVRON_SERIAL_MAP"] = "COM2=" + pty_;
        env["KAVRON_TEST_OPERATOR"] = operatorSocket_;
        env["KAVRON_TEST_DIALOGS"] = dialogs_.string();
        env["KAVRON_TEST_MODAL"] =
            "frmPassword|txtEditStaffID=OP5|txtEditPassword=5151|btnPasswordOK\n"
            "frmStartLot|btnNewLot|@grdDBGridChipType|btnOK|btnClose\n"
            "frmCreateNewLot|txtOperatorID=OP1|txtLotInputQty=1000|"
            "txtEditLotStHeaderLotNo=DEMO1|btnOK";
        program_ = std::make_unique<apptest::ProgramProcess>(
            KAVRON_HALBRECK_EXE, std::vector<std::string>{}, home_, env, "halbreck.log");
        ASSERT_TRUE(operator_.ConnectWithin(operatorSocket_, 120s)) << "no operator socket";
        ASSERT_TRUE(kvtest::WaitFor(
            [&] { return TesterLogHas("Tester1: Com port opened successfully."); }, 60s));
        // The operator logs in, opens the tester window and turns the RS232 diagnostic on, so
        // that the tester log shows each result.
        ASSERT_TRUE(Operate("CLICK frmMainForm btnPassword").ok);
        ASSERT_TRUE(Operate("SHOW frmTester").ok);
        ASSERT_TRUE(Operate("CHECK frmTester cbTesterRS232ResultDiagnostic 1").ok);
    }

    softplc::ControlClient::Reply Operate(const std::string& line)
    {
        return operator_.Command(line);
    }

    // The operator starts a new lot with the demo's chip type in the start-lot window, references
    // the machine (which lets the bins the lot start froze count again) and presses Auto Run:
    // tester 1 takes its program, the machine runs.
    void StartLotAndRun()
    {
        ASSERT_NO_FATAL_FAILURE(StartLot());
        const auto ref = Operate("CLICK frmMainForm btnStepperRef");
        ASSERT_TRUE(ref.ok) << ref.text;
        const auto reply = Operate("CLICK frmMainForm btnAutoRun");
        ASSERT_TRUE(reply.ok) << reply.text;
        std::string boxes;
        for (const Box& b : Boxes()) boxes += b.caption + ": " + b.text + "\n";
        ASSERT_EQ(Operate("TEXT frmStartLot paMessage").text,
                  "NEW Lot: Uploading test program completed")
            << boxes;
        ASSERT_TRUE(kvtest::WaitFor([&] { return PlcStanding() == 0; }, 20s))
            << "the machine does not run";
    }

    // The operator (logged in at the start) starts a new lot with the demo's chip type in the
    // start-lot window its menu opens.
    void StartLot()
    {
        for (const char* step : {"MENU frmMainForm mnuStartLot"}) {
            const auto reply = Operate(step);
            std::string boxes;
            for (const Box& b : Boxes()) boxes += b.caption + ": " + b.text + "\n";
            ASSERT_TRUE(reply.ok) << step << ": " << reply.text << "\n" << boxes;
        }
    }

    long PlcStanding()
    {
        const auto reply = plcControl_.Command("GET DB1.DBX0.0");
        return reply.ok ? std::stol(reply.text) : -1;
    }

    std::vector<std::string> TesterLog() { return Operate("LINES frmTester txtRETester").lines; }

    bool TesterLogHas(const std::string& text)
    {
        for (const std::string& line : TesterLog())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    std::string RunnerStatus() { return plcControl_.Command("UNITS").text; }

    // Runs n units and waits until the runner has done them all.
    void RunUnits(long n, std::chrono::milliseconds timeout = 240s)
    {
        const std::string status = RunnerStatus();
        const long before =
            apptest::StatusField(status, "done") + apptest::StatusField(status, "lost");
        ASSERT_GE(before, 0) << status;
        ASSERT_TRUE(plcControl_.Command("UNITS RUN " + std::to_string(n)).ok);
        ASSERT_TRUE(kvtest::WaitFor(
            [&] {
                const std::string s = RunnerStatus();
                return apptest::StatusField(s, "left") == 0 &&
                       apptest::StatusField(s, "done") + apptest::StatusField(s, "lost") >=
                           before + n;
            },
            timeout))
            << RunnerStatus();
    }

    long PlcCount(int bin)
    {
        const auto reply = plcControl_.Command("GET DB12.DBW" + std::to_string(2 * (bin - 1)));
        return reply.ok ? std::stol(reply.text) : -1;
    }

    std::string DisplayText(int bin)
    {
        return Operate("TEXT frmDisplayBinsQty txtMEditSortBin" + std::to_string(bin) + "Qty").text;
    }

    // Waits until the bin display shows every bin's count as the soft PLC holds it.
    void ExpectDisplayEqualsPlc(const std::vector<int>& bins)
    {
        std::string mismatch;
        const bool equal = kvtest::WaitFor(
            [&] {
                for (int bin : bins) {
                    const std::string shown = DisplayText(bin);
                    const long counted = PlcCount(bin);
                    if (shown != std::to_string(counted)) {
                        mismatch = "bin " + std::to_string(bin) + " shows \"" + shown +
                                   "\", the soft PLC counted " + std::to_string(counted);
                        return false;
                    }
                }
                return true;
            },
            20s);
        EXPECT_TRUE(equal) << mismatch;
    }

    // The bin's running total as the program keeps it: accumulated over the soft PLC's counter
    // restarts plus its present counter.
    long Total(int bin)
    {
        const fs::path exported = home_ / ("bin" + std::to_string(bin) + ".reg");
        if (apptest::RunToEnd(KAVRON_REGEDIT_EXE,
                              {"export",
                               "HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\BinSorter\\Bin" +
                                   std::to_string(bin),
                               exported.string()},
                              home_, Env()) != 0)
            return -1;
        std::string text;
        for (const std::string& line : apptest::ReadLines(exported))
            for (char c : line)
                if (c != '\0') text += c;
        const auto value = [&](const std::string& name) {
            const size_t at = text.find("\"" + name + "\"=dword:");
            return at == std::string::npos
                       ? -1L
                       : std::stol(text.substr(at + name.size() + 9, 8), nullptr, 16);
        };
        return value("CounterAccumulated") + value("CounterCurrent");
    }

    void ExpectTotals(const std::map<int, long>& expected)
    {
        for (const auto& entry : expected) {
            const int bin = entry.first;
            const long count = entry.second;
            EXPECT_TRUE(kvtest::WaitFor([&] { return Total(bin) == count; }, 20s))
                << "bin " << bin << " total " << Total(bin) << ", units sorted " << count;
        }
    }

    // The boxes shown; the login dialog the start fills in is none of them.
    std::vector<Box> Boxes() const
    {
        std::vector<Box> all = apptest::ReadBoxes(dialogs_);
        all.erase(std::remove_if(all.begin(), all.end(),
                                 [](const Box& b) {
                                     return b.kind == "ModalForm" && b.text == "frmPassword";
                                 }),
                  all.end());
        return all;
    }

    // The hand-over thread writes DB52 whole from its own image at the end of every pass, so a
    // byte changed behind its back comes back: from the second time on, in passes that read DB53
    // after the test's last change. A data-logger monitor has then seen its trigger fall twice,
    // from its step that waits for the fall through the one that waits for it to rise.
    void HandOverPassesAfterAChange()
    {
        for (int i = 0; i < 3; ++i) {
            const std::string own = plcControl_.Command("GET DB52.DBB0").text;
            ASSERT_TRUE(
                plcControl_.Command("SET DB52.DBB0 " + std::to_string(std::stoi(own) ^ 0x5A)).ok);
            ASSERT_TRUE(kvtest::WaitFor(
                [&] { return plcControl_.Command("GET DB52.DBB0").text == own; }, 20s));
        }
    }

    // The lines of every file in the folder, each without its CR.
    static std::vector<std::string> FolderLines(const fs::path& folder)
    {
        std::vector<std::string> lines;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder, ec))
            for (std::string line : apptest::ReadLines(entry.path())) {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                lines.push_back(line);
            }
        return lines;
    }

    fs::path home_, dialogs_;
    std::string extraSettings_;          // imported over the demo's settings when set
    std::string unitBins_ = "1,2,3,12";  // the units' program bins in turn
    std::string testerControl_, pty_, operatorSocket_;
    std::unique_ptr<kvtest::ChildProcess> tester_;
    std::unique_ptr<kvtest::SoftPlcProcess> plc_;
    std::unique_ptr<apptest::ProgramProcess> program_;
    softplc::ControlClient plcControl_, testerClient_, operator_;
};

std::map<int, long> Sum(std::map<int, long> a, const std::map<int, long>& b)
{
    for (const auto& [bin, n] : b) a[bin] += n;
    return a;
}

TEST_F(ProductionRunTest, AThousandUnitsAtFullRateAreEachCountedOnceInTheirBins)
{
    ASSERT_NO_FATAL_FAILURE(StartTester());
    ASSERT_NO_FATAL_FAILURE(StartPlc(true));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(StartLotAndRun());

    // The main road: every unit's result reaches DB52 on channel 1, the soft PLC sorts it, the
    // bin display follows the soft PLC's counters and the tester log shows the hand-overs.
    ASSERT_NO_FATAL_FAILURE(RunUnits(400));
    std::string status = RunnerStatus();
    EXPECT_EQ(apptest::StatusField(status, "done"), 400) << status;
    EXPECT_EQ(apptest::StatusField(status, "retests"), 0) << status;
    const std::map<int, long> beforeReset = ParseCounts(status);
    EXPECT_EQ(beforeReset, (std::map<int, long>{{1, 100}, {2, 100}, {3, 100}, {12, 100}}));
    ExpectDisplayEqualsPlc(kBins);
    const std::regex success(
        R"(^\d\d:\d\d:\d\d: Tester1 \| Successfully transfer result\((1|2|3|12)\) to PLC \(\d+ ms\)\.$)");
    int successes = 0;
    for (const std::string& line : TesterLog()) {
        successes += std::regex_match(line, success) ? 1 : 0;
        EXPECT_EQ(line.find("Fail to exchange"), std::string::npos) << line;
    }
    EXPECT_GT(successes, 10);

    // The PLC restarts its counters: the display starts again from 0, the totals carry on.
    ASSERT_TRUE(plcControl_.Command("COUNTERS RESET").ok);
    ExpectDisplayEqualsPlc(kBins);
    ASSERT_NO_FATAL_FAILURE(RunUnits(300));

    // A result the tester never sends is tested again; a garbled one goes to the checksum-error
    // bin. Neither costs a count.
    ASSERT_TRUE(testerClient_.Command("SET dropresult=1").ok);
    ASSERT_NO_FATAL_FAILURE(RunUnits(150));
    ASSERT_TRUE(testerClient_.Command("SET garble=1").ok);
    ASSERT_NO_FATAL_FAILURE(RunUnits(150));

    status = RunnerStatus();
    EXPECT_EQ(apptest::StatusField(status, "done"), 1000) << status;
    EXPECT_EQ(apptest::StatusField(status, "lost"), 0) << status;
    EXPECT_EQ(apptest::StatusField(status, "retests"), 1) << status;
    const std::map<int, long> all = ParseCounts(status);
    EXPECT_EQ(all.at(kChecksumErrorBin), 1);
    long units = 0;
    for (const auto& [bin, n] : all) units += n;
    EXPECT_EQ(units, 1000);

    std::vector<int> bins = kBins;
    bins.push_back(kChecksumErrorBin);
    ExpectDisplayEqualsPlc(bins);
    ExpectTotals(all);
    // (The login at the start is no box.) A fresh machine counts as running a lot, so New Lot in
    // the Start Lot window first ends it; the new-lot dialog filled in and confirmed; then the lot
    // start's one box: tester 1 took its program; the Start Lot window closed; then the reference's
    // confirmation.
    std::vector<std::string> boxes;
    for (const Box& b : Boxes()) boxes.push_back(b.caption + ": " + b.text);
    EXPECT_EQ(boxes, (std::vector<std::string>{
                         "Confirm: End Lot?", "Start Lot: End lot process completed !!",
                         "Create New Lot Options: frmCreateNewLot",
                         "Test No1 - File Transmisison: Transmission OK", "Start Lot: frmStartLot",
                         "Stepper Motor: Are you sure want to do stepper motor reference ?"}));
    // It ends normally (a sanitizer's report would end it otherwise).
    program_->Signal(SIGTERM);
    EXPECT_EQ(program_->Wait(), 0);
}

// A SmartBin machine: the program hands each unit's program bin over as the tester gave it, and
// the soft PLC sorts the unit into the location bin that its location map DB182 gives that
// program bin (here the map the PC's last full bin map left in the PLC). The bins the display
// and the totals count are the physical ones.
TEST_F(ProductionRunTest, ASmartBinLotSortsEachProgramBinIntoItsMappedLocationBin)
{
    extraSettings_ =
        "[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\FlexiBin]\n"
        "\"SmartBinActivated\"=dword:00000001\n";
    ASSERT_NO_FATAL_FAILURE(StartTester());
    ASSERT_NO_FATAL_FAILURE(StartPlc(true));
    const std::map<int, int> locationOf = {{1, 5}, {2, 6}, {3, 7}, {12, 8}};
    for (const auto& [program, location] : locationOf)
        ASSERT_TRUE(plcControl_
                        .Command("SET DB182.DBW" + std::to_string(2 * location) + " " +
                                 std::to_string(program))
                        .ok);
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(StartLotAndRun());
    EXPECT_EQ(plcControl_.Command("GET DB52.DBX155.0").text, "1");  // the PC's smart-bin bit

    ASSERT_NO_FATAL_FAILURE(RunUnits(40));
    const std::string status = RunnerStatus();
    EXPECT_EQ(apptest::StatusField(status, "done"), 40) << status;
    EXPECT_EQ(apptest::StatusField(status, "lost"), 0) << status;
    const std::map<int, long> sorted = ParseCounts(status);
    EXPECT_EQ(sorted, (std::map<int, long>{{5, 10}, {6, 10}, {7, 10}, {8, 10}}));
    for (int bin : kBins) EXPECT_EQ(PlcCount(bin), 0) << "program bin " << bin;
    ExpectDisplayEqualsPlc({1, 2, 3, 5, 6, 7, 8, 12});
    ExpectTotals(sorted);
    program_->Signal(SIGTERM);
    EXPECT_EQ(program_->Wait(), 0);
}

// The soft PLC is switched off between two units and started again: the program tells the
// operator what the PLC link's blocks tell (their boxes), re-attaches to the new image and counts
// on; a unit the first PLC counted is not counted again.
TEST_F(ProductionRunTest, ASoftPlcRestartIsSurvivedAndCountsNothingTwice)
{
    ASSERT_NO_FATAL_FAILURE(StartTester());
    ASSERT_NO_FATAL_FAILURE(StartPlc());
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(RunUnits(100));
    const std::map<int, long> first = ParseCounts(RunnerStatus());
    ExpectDisplayEqualsPlc(kBins);
    ASSERT_EQ(Boxes(), std::vector<Box>{});

    StopPlc();
    // The box of the hand-over's first failed pass.
    ASSERT_TRUE(kvtest::WaitFor([&] { return !Boxes().empty(); }, 30s));
    ASSERT_NO_FATAL_FAILURE(StartPlc());
    ASSERT_NO_FATAL_FAILURE(RunUnits(100));
    const std::map<int, long> second = ParseCounts(RunnerStatus());
    EXPECT_EQ(second, first);
    // The bags still in the machine went back to the new soft PLC: each bin counts both runs.
    for (int bin : kBins) {
        EXPECT_EQ(PlcCount(bin), first.at(bin) + second.at(bin)) << "bin " << bin;
    }
    ExpectDisplayEqualsPlc(kBins);
    ExpectTotals(Sum(first, second));

    const std::set<std::pair<std::string, std::string>> allowed = {
        {"CPLCReadDB53 - ReadCounter", "Unable to read user timers DB53!!"},
        {"CPLCUserSettings - WriteCounter", "Unable to write user PLC settings DB52!!"},
        {"Main Thread", "Error in extracting bins counters! Pls exit program."},
        {"PLC - Yield Data", "Not able to retrieve yield data !"},
        // The statistics window's tick, when one falls while the soft PLC is away.
        {"Machine Statistic", "Error in reading from PLC"},
    };
    // The yield counter's first read from the new soft PLC, which gets the lot's counts back,
    // and the sorted bins' bags with them.
    const std::pair<std::string, std::string> restarted{
        "PC-PLC Link",
        "The soft PLC has been restarted: the lot's counts were written back to "
        "its DB 3, the counts of " +
            std::to_string(std::count_if(first.begin(), first.end(),
                                         [](const auto& b) { return b.second > 0; })) +
            " bags still in the machine to its counter blocks !"};
    bool db53 = false;
    for (const Box& b : Boxes()) {
        EXPECT_TRUE(allowed.count({b.caption, b.text}) || std::pair(b.caption, b.text) == restarted)
            << b.caption << ": " << b.text;
        db53 = db53 || b.caption == "CPLCReadDB53 - ReadCounter";
    }
    EXPECT_TRUE(db53);
    // The program has kept running and ends normally.
    ASSERT_TRUE(program_->Running());
    program_->Signal(SIGTERM);
    EXPECT_EQ(program_->Wait(), 0);
}

// The high-yield cans: the HYB block on, the pre-run 40 units, MULTI result mode (one test bin
// per can), the demo's sorter bins all good or undefined.
std::string HighYieldSettings(const std::string& more)
{
    return "[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\PLC\\HYBDB]\n"
           "\"Activated\"=dword:00000001\n"
           "\"PreRunSetting\"=dword:00000028\n" +
           more;
}

// The lines of the program's daily high-yield mapping logs.
std::vector<std::string> MappingLog(const fs::path& home)
{
    std::vector<std::string> lines;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(home / "MachineLog" / "HYBMapping", ec))
        for (std::string line : apptest::ReadLines(entry.path())) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
    return lines;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& text)
{
    for (const std::string& line : lines)
        if (line.size() >= text.size() &&
            line.compare(line.size() - text.size(), text.size(), text) == 0)
            return true;
    return false;
}

// The station comes back with the map an earlier lot left; the new lot clears it and starts the
// pre-run. Once the pre-run's 40 units are tested, the worker's refresh maps the busiest test
// bins to the cans in falling count (bin 8 takes 4 of every 10 units, 7 three, 6 two, 5 one); the
// soft PLC holds the map in DB88 and diverts bin 8's units into can 1, and the bin display's
// high-yield page shows both.
TEST_F(ProductionRunTest, ANewLotClearsTheHighYieldMapAndThePreRunMapsTheCansByCount)
{
    extraSettings_ = HighYieldSettings(
        "\"DB88DBW[ref+1]\"=dword:00000009\n"
        "\"LastIndexForTestResultAssignment\"=dword:00000005\n");
    unitBins_ = "5,6,6,7,7,7,8,8,8,8";
    ASSERT_NO_FATAL_FAILURE(StartTester());
    ASSERT_NO_FATAL_FAILURE(StartPlc(true));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    const auto word = [&](int db, int n) {
        return plcControl_.Command("GET DB" + std::to_string(db) + ".DBW" + std::to_string(2 * n))
            .text;
    };
    const auto page = [&](const std::string& edit, int can) {
        return Operate("TEXT frmDisplayBinsQty " + edit + std::to_string(can)).text;
    };
    ASSERT_EQ(word(88, 1), "9") << "the stored map goes to the soft PLC at the start";
    ASSERT_NO_FATAL_FAILURE(StartLot());
    EXPECT_EQ(word(88, 1), "0");
    EXPECT_EQ(page("meHighYieldBinAssignTestBin", 1), "0");
    EXPECT_EQ(plcControl_.Command("GET DB52.DBX151.5").text, "1") << "the pre-run runs";

    const auto autoRun = Operate("CLICK frmMainForm btnAutoRun");
    ASSERT_TRUE(autoRun.ok) << autoRun.text;
    ASSERT_TRUE(kvtest::WaitFor([&] { return PlcStanding() == 0; }, 20s));
    ASSERT_NO_FATAL_FAILURE(RunUnits(70));
    std::vector<std::string> map;
    for (int n = 1; n <= 6; ++n) map.push_back(word(88, n));
    EXPECT_EQ(map, (std::vector<std::string>{"8", "7", "6", "5", "0", "0"}));
    EXPECT_EQ(page("meHighYieldBinAssignTestBin", 1), "8");
    EXPECT_EQ(page("meHighYieldBinAssignTestBin", 4), "5");
    EXPECT_NE(word(84, 1), "0") << "bin 8's units reach can 1";
    EXPECT_TRUE(kvtest::WaitFor([&] { return page("meHighYieldBinQty", 1) == word(84, 1); }, 20s))
        << page("meHighYieldBinQty", 1) << " shown, " << word(84, 1) << " in the can";
    const std::vector<std::string> log = MappingLog(home_);
    EXPECT_TRUE(HasLine(log, "MULTI TEST RESULT - ORDER DESC MODE : CURRENT HYB INDEX (\"1\")"));
    EXPECT_TRUE(HasLine(
        log, "MULTI TEST RESULT - ORDER DESC MODE : ASSIGN TEST BIN NO (\"8\") TO HYB (\"1\")"));
    EXPECT_TRUE(HasLine(log, "MULTI TEST RESULT - ORDER DESC MODE : COMPLETED"));
    EXPECT_EQ(plcControl_.Command("GET DB52.DBX152.0").text, "0") << "no pass under way";
    EXPECT_EQ(plcControl_.Command("GET DB52.DBX151.5").text, "1") << "the map is not complete";
    program_->Signal(SIGTERM);
    EXPECT_EQ(program_->Wait(), 0);
}

// With the good-yield calculation the pre-run counts good units only (bins 5 and up); once the
// first pass has run out of bins the threshold selection waits for the next interval. When the
// rejects (bins 1 to 4) then pass the 10 % limit, the refresh that finds the good total due aborts
// the lot with error 2973: no pass runs after it, and a run refuses until the lot has ended.
TEST_F(ProductionRunTest, HighYieldRejectYieldAboveItsLimitAbortsTheLot)
{
    extraSettings_ = HighYieldSettings(
        "\"ActivateHYBMapByGoodYieldCalc\"=dword:00000001\n"
        "\"HYBPreRunRejectYieldPercentage\"=dword:0000000a\n"
        "\"PreRunByCalculateThreshold\"=dword:00000001\n"
        "\"MinimumThreshold\"=dword:0000000a\n");
    unitBins_ = "5,6,6,7";
    ASSERT_NO_FATAL_FAILURE(StartTester());
    ASSERT_NO_FATAL_FAILURE(StartPlc(false));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(StartLotAndRun());
    ASSERT_NO_FATAL_FAILURE(RunUnits(50));
    ASSERT_TRUE(kvtest::WaitFor(
        [&] {
            return HasLine(MappingLog(home_), "MULTI TEST RESULT - ORDER DESC MODE : COMPLETED");
        },
        20s));
    EXPECT_EQ(plcControl_.Command("GET DB88.DBW2").text, "6");

    // A quarter of the units now go to reject bin 1.
    ASSERT_TRUE(plcControl_.Command("UNITS BINS 1,8,8,8").ok);
    ASSERT_NO_FATAL_FAILURE(RunUnits(160));
    // The demo has no error catalogue: the error window names the number it could not find.
    const auto errorLines = [&] { return Operate("LINES frmErrorMsg txtErrorMsg").lines; };
    ASSERT_TRUE(kvtest::WaitFor(
        [&] {
            for (const std::string& line : errorLines())
                if (line.find("Code No: 2973") != std::string::npos) return true;
            return false;
        },
        20s));
    const std::vector<std::string> log = MappingLog(home_);
    bool aborted = false;
    for (const std::string& line : log)
        aborted =
            aborted || line.find("% : LOT ABORTED, MACHINE ERROR (\"2973\")") != std::string::npos;
    EXPECT_TRUE(aborted);
    EXPECT_FALSE(HasLine(log, "MULTI TEST RESULT - THRESHOLD MODE : CURRENT HYB INDEX (\"4\")"))
        << "no pass after the abort";
    EXPECT_EQ(plcControl_.Command("GET DB52.DBX151.5").text, "0") << "the pre-run has ended";
    ASSERT_TRUE(Operate("CLICK frmMainForm btnStopRun").ok);
    ASSERT_TRUE(kvtest::WaitFor([&] { return PlcStanding() == 1; }, 20s));
    const auto abortLines = [&] {
        int n = 0;
        for (const std::string& line : errorLines())
            n += line.find("Code No: 2973") != std::string::npos ? 1 : 0;
        return n;
    };
    const int before = abortLines();
    const auto cycleRun = Operate("CLICK frmMainForm btnCycleRun");
    ASSERT_TRUE(cycleRun.ok) << cycleRun.text;
    ASSERT_TRUE(plcControl_.Command("SYNC 20").ok);
    EXPECT_EQ(PlcStanding(), 1) << "Cycle Run refused until the lot has ended";
    EXPECT_EQ(abortLines(), before + 1) << "with error 2973 again";
    program_->Signal(SIGTERM);
    EXPECT_EQ(program_->Wait(), 0);
}

// A customer-1 machine, test station 1 fitted and its test-bin data logger on: each end of test the
// PLC signals for station 1 (its unit ID and test bin set first) is a record of the lot's datalog.
TEST_F(ProductionRunTest, EachEndOfTestOfAFittedStationIsARecordOfTheTestBinDatalog)
{
    extraSettings_ =
        "[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron]\n"
        "\"CustomerID\"=dword:00000001\n\n"
        "[HKEY_CURRENT_USER\\Software\\KAVRON\\Modules]\n"
        "\"Test1\"=dword:00000001\n\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\TestBinDataLogger\\Test1]\n"
        "\"ActivateTestBinDataLogger\"=dword:00000001\n";
    ASSERT_NO_FATAL_FAILURE(StartTester());
    ASSERT_NO_FATAL_FAILURE(StartPlc(true));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(StartLotAndRun());

    const fs::path folder = home_ / "Datalog" / "TestDatalog" / "Test1";
    const auto records = [&] {
        std::vector<std::string> found;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder, ec))
            for (const std::string& line : apptest::ReadLines(entry.path()))
                if (line.find(", UnitID: ") != std::string::npos) found.push_back(line);
        return found;
    };
    const std::regex record(
        R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}, No: \d+, UnitID: (\d+), .*Test Bin Result: (\d+)\r?$)");
    const std::pair<long, int> units[] = {{4711, 3}, {4712, 1}, {4713, 12}};
    for (size_t n = 0; n < std::size(units); ++n) {
        const auto [unit, bin] = units[n];
        ASSERT_NO_FATAL_FAILURE(HandOverPassesAfterAChange());
        ASSERT_TRUE(plcControl_.Command("SET DB53.DBD124 " + std::to_string(unit)).ok);
        ASSERT_TRUE(plcControl_.Command("SET DB53.DBW112 " + std::to_string(bin)).ok);
        // The PLC holds its end of test until the unit has moved on: here until the record is
        // there, so a loaded machine cannot miss the signal.
        ASSERT_TRUE(plcControl_.Command("SET DB53.DBX2.4 1").ok);
        ASSERT_TRUE(kvtest::WaitFor([&] { return records().size() == n + 1; }, 30s))
            << "unit " << unit << ": " << records().size() << " records in " << folder;
        ASSERT_TRUE(plcControl_.Command("SET DB53.DBX2.4 0").ok);
        std::smatch m;
        const std::string line = records().back();
        ASSERT_TRUE(std::regex_match(line, m, record)) << line;
        EXPECT_EQ(m[1].str(), std::to_string(unit));
        EXPECT_EQ(m[2].str(), std::to_string(bin));
    }
    program_->Signal(SIGTERM);
    EXPECT_EQ(program_->Wait(), 0);
}

// A customer-1 machine, vision station 1 in use and its vision-bin data logger on: the new lot
// opens the vision datalog with its header, and each vision trigger the PLC raises is a unit line
// with the final result (1 passes) and the named criterion's result (1 fails) from DB53.
TEST_F(ProductionRunTest, EachVisionTriggerIsAUnitLineOfTheVisionBinDatalog)
{
    extraSettings_ =
        "[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron]\n"
        "\"CustomerID\"=dword:00000001\n\n"
        "[HKEY_CURRENT_USER\\Software\\KAVRON\\Modules]\n"
        "\"Vision1\"=dword:00000001\n\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\VisionBinDataLogger\\Vision1]\n"
        "\"ActivateVisionBinDataLogger\"=dword:00000001\n"
        "\"VisionStation\"=\"V1\"\n"
        "\"Criteria1VariableName\"=\"Mark\"\n";
    ASSERT_NO_FATAL_FAILURE(StartTester());
    ASSERT_NO_FATAL_FAILURE(StartPlc(true));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(StartLotAndRun());

    const fs::path folder = home_ / "Datalog" / "VisionDatalog" / "Vision1";
    const auto units = [&] {
        std::vector<std::string> found;
        for (const std::string& line : FolderLines(folder))
            if (line.find(" | Vision ID: ") != std::string::npos) found.push_back(line);
        return found;
    };
    {
        const std::vector<std::string> lines = FolderLines(folder);
        ASSERT_GE(lines.size(), 8u) << folder;
        EXPECT_EQ(lines[0].rfind("Machine ID: ", 0), 0u) << lines[0];
        EXPECT_EQ(lines[1], "Lot Number: DEMO1");
        EXPECT_EQ(lines[2].rfind("Part Number: ", 0), 0u) << lines[2];
        EXPECT_EQ(lines[3].rfind("Base Part: ", 0), 0u) << lines[3];
        EXPECT_TRUE(std::regex_match(
            lines[4], std::regex(R"(Start Time: \d\d/\d\d/\d{4} \d\d:\d\d:\d\d (AM|PM))")))
            << lines[4];
        EXPECT_EQ(lines[5], "Vision ID: 1");
        EXPECT_EQ(lines[6], "Station Name: V1");
        EXPECT_EQ(lines[7], "Bin Result List: ");
    }
    const std::regex unitLine(
        R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \| Vision ID: 1, Station Name: V1, No: (\d+), )"
        R"(Final Result: (\w+), Mark Result: (\w+)$)");
    const struct {
        int finalResult, secondResult;
        const char* finalText;
        const char* markText;
    } rows[] = {{1, 0, "Pass", "Pass"}, {0, 1, "Fail", "Fail"}, {2, 2, "Fail", "Pass"}};
    for (size_t n = 0; n < std::size(rows); ++n) {
        const auto& r = rows[n];
        SCOPED_TRACE(n);
        ASSERT_NO_FATAL_FAILURE(HandOverPassesAfterAChange());
        ASSERT_TRUE(plcControl_.Command("SET DB53.DBW148 " + std::to_string(r.finalResult)).ok);
        ASSERT_TRUE(plcControl_.Command("SET DB53.DBW164 " + std::to_string(r.secondResult)).ok);
        // Held until the line is there, so a loaded machine cannot miss the trigger.
        ASSERT_TRUE(plcControl_.Command("SET DB53.DBX8.0 1").ok);
        ASSERT_TRUE(kvtest::WaitFor([&] { return units().size() == n + 1; }, 30s))
            << units().size() << " unit lines in " << folder;
        ASSERT_TRUE(plcControl_.Command("SET DB53.DBX8.0 0").ok);
        std::smatch m;
        const std::string line = units().back();
        ASSERT_TRUE(std::regex_match(line, m, unitLine)) << line;
        EXPECT_EQ(m[1].str(), std::to_string(n + 1));
        EXPECT_EQ(m[2].str(), r.finalText);
        EXPECT_EQ(m[3].str(), r.markText);
    }
    program_->Signal(SIGTERM);
    EXPECT_EQ(program_->Wait(), 0);
}

}  // namespace
