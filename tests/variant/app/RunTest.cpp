// The variant program's machine cycle, judged from outside: halbreck-variant beside the soft PLC
// laid out as the variant's, the machine put in auto and units sorted through the simulator's
// control socket; at the end the bin counts, the reject-class counts and the yield counter the
// program keeps in the registry are the simulator's.
#include "platform/rtl/Strings.h"
#include "sim/softplc/ControlClient.h"
#include "tests/app/ProgramProcess.h"
#include "tests/variant/app/VariantRun.h"
#include "tests/variant/sequence/VariantWords.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace variant_words;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kKavron = "HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron";

class VariantRunTest : public ::testing::Test {
protected:
    void SetUp() override { home_ = apptest::FreshProgramHome(); }

    std::string Ask(const std::string& line)
    {
        const softplc::ControlClient::Reply r = plc_.Command(line);
        EXPECT_TRUE(r.ok) << line << ": " << r.text;
        return r.text;
    }
    long Get(const std::string& address) { return std::stol(Ask("GET " + address)); }
    long Status(const std::string& field) { return apptest::StatusField(Ask("STATUS"), field); }

    // An error the soft PLC announces is acknowledged and cleared by the program's cycle only
    // from its second cycle that sees it: once it is gone, the program has run whole cycles
    // over everything the soft PLC held before the error was queued.
    bool CyclesRanOver()
    {
        Ask("ERROR 1");
        return kvtest::WaitFor(
            [&] {
                return Status("pendingErrors") == 0 && Status("errorUpdated") == 0 &&
                       Get("DB2.DBB0") == 0;
            },
            60s);
    }

    // The variant program beside the soft PLC laid out as the variant's, its cycle running and
    // the machine in auto.
    void StartInAuto()
    {
        simulator_ =
            std::make_unique<kvtest::SoftPlcProcess>(std::vector<std::string>{"--variant"});
        ASSERT_TRUE(plc_.ConnectWithin(kvtest::SoftPlcControlPath(), 20s));
        ASSERT_TRUE(varianttest::RegisterYieldBlock(home_));
        apptest::Environment env = apptest::ProgramEnvironment(home_);
        env["KAVRON_TEST_DIALOGS"] = (home_ / "dialogs.txt").string();
        env["KAVRON_TEST_TRACE"] = (home_ / "trace.txt").string();
        program_ = std::make_unique<apptest::ProgramProcess>(
            KAVRON_VARIANT_EXE, std::vector<std::string>{}, home_, env, "run.log");
        ASSERT_TRUE(CyclesRanOver()) << "the program's cycle does not run";

        // Auto, as the machine's start does it: a rising AutoRun bit. The program writes its own
        // request bits back at each exchange, so the bit is raised again until the machine runs.
        ASSERT_TRUE(kvtest::WaitFor(
            [&] {
                varianttest::RaiseAutoRun([&](const std::string& line) { return Ask(line); });
                return Status("stopped") == 0;
            },
            30s))
            << "the machine does not go into auto";
    }

    // Each sorter bin's count as the soft PLC holds it.
    std::map<int, long> SorterCounts()
    {
        std::map<int, long> sorter;
        for (int n = 1; n <= 128; ++n) sorter[n] = Get("DB12.DBW" + std::to_string(SorterWord(n)));
        return sorter;
    }

    std::vector<apptest::Box> Boxes() const { return apptest::ReadBoxes(home_ / "dialogs.txt"); }

    // The program ends as the machine's shutdown ends it, with status 0; the boxes it showed.
    std::vector<apptest::Box> Terminate()
    {
        program_->Signal(SIGTERM);
        EXPECT_EQ(program_->Wait(), 0);
        return Boxes();
    }

    // Each sorter bin's count the program left in the registry (accumulated and current).
    std::map<int, long> RegistryBinCounts()
    {
        const std::map<std::string, long> bins =
            varianttest::ExportIntegers(home_, kKavron + "\\BinSorter");
        std::map<int, long> counts;
        for (int n = 1; n <= 128; ++n) {
            const std::string bin = kKavron + "\\BinSorter\\Bin" + std::to_string(n) + "\\";
            counts[n] =
                Value(bins, bin + "CounterAccumulated") + Value(bins, bin + "CounterCurrent");
        }
        return counts;
    }

    std::unique_ptr<apptest::ProgramProcess> StartProgram(const std::string& log)
    {
        apptest::Environment env = apptest::ProgramEnvironment(home_);
        env["KAVRON_TEST_DIALOGS"] = (home_ / "dialogs.txt").string();
        return std::make_unique<apptest::ProgramProcess>(
            KAVRON_VARIANT_EXE, std::vector<std::string>{}, home_, env, log);
    }
    // The first units of a lot under a program just started: its cycle running, the machine in
    // auto, 300 units over every bin in a scattered order and a top vision all reject (DBW920)
    // every tenth, with the program's cycle run over them.
    void SortFirstUnits()
    {
        ASSERT_TRUE(CyclesRanOver()) << "the program's cycle does not run";
        ASSERT_TRUE(GoIntoAuto());
        for (int unit = 0; unit < 300; ++unit) {
            Ask("BIN " + std::to_string(1 + unit * 37 % 128));
            if (unit % 10 == 0) Ask("BUMP DB12.DBW920");
        }
        ASSERT_TRUE(CyclesRanOver());
    }
    // Auto, as the machine's start does it: a rising AutoRun bit, raised until the machine runs.
    bool GoIntoAuto()
    {
        return kvtest::WaitFor(
            [&] {
                varianttest::RaiseAutoRun([&](const std::string& line) { return Ask(line); });
                return Status("stopped") == 0;
            },
            30s);
    }
    // The sum of CounterAccumulated and CounterCurrent of each bin below key (BinSorter or
    // OtherRejectBin), by the bin's subkey ("Bin7", "Bin R20").
    std::map<std::string, long> RegistryTotals(const std::string& kind)
    {
        std::map<std::string, long> totals;
        const std::string key = kKavron + "\\" + kind;
        for (const auto& [name, v] : varianttest::ExportIntegers(home_, key)) {
            const size_t slash = name.rfind('\\');
            const std::string value = name.substr(slash + 1);
            if (value != "CounterAccumulated" && value != "CounterCurrent") continue;
            totals[name.substr(key.size() + 1, slash - key.size() - 1)] += v;
        }
        return totals;
    }

    static long Value(const std::map<std::string, long>& m, const std::string& name)
    {
        const auto it = m.find(name);
        return it == m.end() ? -1L : it->second;
    }

    fs::path home_;
    softplc::ControlClient plc_;
    std::unique_ptr<kvtest::SoftPlcProcess> simulator_;
    std::unique_ptr<apptest::ProgramProcess> program_;
};

TEST_F(VariantRunTest, AThousandUnitsInAutoLeaveTheSimulatorsBinRejectAndYieldCountsInTheRegistry)
{
    StartInAuto();

    constexpr int kUnits = 1000;
    // Every bin, in a scattered order; every seventh unit also rejected in one of the classes.
    for (int unit = 0; unit < kUnits; ++unit) {
        Ask("BIN " + std::to_string(1 + unit * 37 % 128));
        if (unit % 7 == 0) Ask("BUMP DB12.DBW" + std::to_string(kClassWords[unit / 7 % 35].first));
    }
    ASSERT_TRUE(CyclesRanOver());
    EXPECT_EQ(Status("stopped"), 0) << "the machine left auto";

    const std::map<int, long> sorter = SorterCounts();
    std::map<int, long> yield;
    long sorted = 0;
    for (int n = 1; n <= 128; ++n) {
        yield[n] = Get("DB3.DBD" + std::to_string(YieldDword(n)));
        sorted += sorter.at(n);
    }
    ASSERT_EQ(sorted, kUnits);
    std::map<int, long> rejects;
    for (const auto& [address, bin] : kClassWords)
        rejects[bin] = Get("DB12.DBW" + std::to_string(address));

    EXPECT_EQ(Terminate(), std::vector<apptest::Box>{});

    EXPECT_EQ(RegistryBinCounts(), sorter);
    const std::map<std::string, long> link =
        varianttest::ExportIntegers(home_, kKavron + "\\PCPLC");
    const std::map<std::string, long> others =
        varianttest::ExportIntegers(home_, kKavron + "\\OtherRejectBin");
    const auto value = &VariantRunTest::Value;
    for (int n = 1; n <= 128; ++n)
        EXPECT_EQ(value(link, kKavron + "\\PCPLC\\SorterBin" + std::to_string(n) + "_Yield"),
                  yield[n])
            << "bin " << n;
    for (const auto& [bin, count] : rejects) {
        const std::string key = kKavron + "\\OtherRejectBin\\Bin R" + std::to_string(bin) + "\\";
        EXPECT_EQ(value(others, key + "CounterAccumulated") + value(others, key + "CounterCurrent"),
                  count)
            << "reject bin " << bin;
    }
    EXPECT_EQ(value(link, kKavron + "\\PCPLC\\GrossTotal_Yield"), kUnits);
    EXPECT_EQ(value(link, kKavron + "\\PCPLC\\Total_Yield"), kUnits);
}

// The soft PLC fails the reads of the sorter counters for a while after units have flagged a
// change, while the machine runs: the program shows its box at each failed read and skips those
// passes, and the first good pass brings the counts, so every bin the program keeps equals the
// soft PLC's. Handing a failed read on as zeros would have moved each bin's count into its
// accumulated count and counted it again at the next good pass.
TEST_F(VariantRunTest, FailedSorterReadsShowTheirBoxAndLoseOrDoubleNoCount)
{
    StartInAuto();
    for (int unit = 0; unit < 60; ++unit) Ask("BIN " + std::to_string(1 + unit * 37 % 128));
    ASSERT_TRUE(CyclesRanOver());
    ASSERT_EQ(Boxes().size(), 0u);

    // Every sorter read fails from now on; the units sorted meanwhile flag a change. Two more
    // boxes after the units: at least one read failed on a pass that saw their change.
    Ask("FAULT DB12 READS 100000 FROM 0");
    Ask("BIN 5 2");
    Ask("BIN 70 3");
    const size_t before = Boxes().size();
    ASSERT_TRUE(kvtest::WaitFor([&] { return Boxes().size() >= before + 2; }, 30s))
        << "no failed sorter read";
    Ask("FAULT DB12 CLEAR");
    for (int unit = 0; unit < 60; ++unit) Ask("BIN " + std::to_string(128 - unit * 11 % 128));
    ASSERT_TRUE(CyclesRanOver());
    EXPECT_EQ(Status("stopped"), 0) << "the machine left auto";

    const std::map<int, long> sorter = SorterCounts();
    long sorted = 0;
    for (const auto& [bin, count] : sorter) sorted += count;
    ASSERT_EQ(sorted, 125);
    const std::vector<apptest::Box> boxes = Terminate();
    ASSERT_GE(boxes.size(), before + 2);
    for (const apptest::Box& box : boxes) {
        EXPECT_EQ(box.caption, "Main Thread");
        EXPECT_EQ(box.text, "Error in extracting bins counters! Pls exit program.");
    }
    EXPECT_EQ(RegistryBinCounts(), sorter);
}

// While the machine runs, the status bar shows the cycle figures the PLC link computes from the
// soft PLC's DB1: a cycle of 2.5 s gives 1440 units per hour (3 600 000 / 2 500 ms), and a new
// cycle time shows at the next ticks. Before, the main window showed figures nothing set.
TEST_F(VariantRunTest, TheStatusBarShowsTheCycleFiguresOfTheRunningMachine)
{
    StartInAuto();
    const auto shown = [&](const std::string& line) {
        return kvtest::WaitFor(
            [&] {
                for (const std::string& l : apptest::ReadLines(home_ / "trace.txt"))
                    if (l == line) return true;
                return false;
            },
            30s);
    };
    Ask("TIMES 2500 1200");
    EXPECT_TRUE(shown("status U: 1440 C: 2500MS T: 1200MS"));
    Ask("TIMES 1500 300");
    EXPECT_TRUE(shown("status U: 2400 C: 1500MS T: 300MS"));
    EXPECT_EQ(Terminate(), std::vector<apptest::Box>{});
}

// With the module-timer switch on, the figures come from DB98's machine cycle and test time
// (DBD900, DBD904), not from DB1: 3 000 ms there give 1200 units per hour while DB1 says 2 500.
TEST_F(VariantRunTest, TheModuleTimerSwitchTakesTheCycleFiguresFromDb98)
{
    ASSERT_TRUE(varianttest::ImportSettings(
        home_,
        "[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\ModuleTimer]\r\n"
        "\"ActivateReadMcCycleTestTime\"=dword:00000001\r\n\r\n"));
    StartInAuto();
    Ask("TIMES 2500 1200");
    Ask("SET DB98.DBD900 3000");
    Ask("SET DB98.DBD904 700");
    const auto lines = [&] { return apptest::ReadLines(home_ / "trace.txt"); };
    EXPECT_TRUE(kvtest::WaitFor(
        [&] {
            for (const std::string& l : lines())
                if (l == "status U: 1200 C: 3S 0MS T:  700MS") return true;
            return false;
        },
        30s));
    Ask("SET DB98.DBD900 0");
    EXPECT_TRUE(kvtest::WaitFor(
        [&] {
            for (const std::string& l : lines())
                if (l == "status U: 0 C:  0MS T:  700MS") return true;
            return false;
        },
        30s))
        << "a cycle time of 0 gives 0 units per hour";
    for (const std::string& l : lines()) EXPECT_EQ(l.find("2500MS"), std::string::npos) << l;
    EXPECT_EQ(Terminate(), std::vector<apptest::Box>{});
}

// The module setup's tape pocket index switch reaches DB52.DBX159.6 once the result exchange
// is made at the main window's show; a fresh home gets both tape switches stored false.
TEST_F(VariantRunTest, TheTapePocketIndexSwitchReachesDb52AtTheStart)
{
    const std::string modules = "HKEY_CURRENT_USER\\Software\\Kavron\\Modules";
    {
        StartInAuto();
        EXPECT_EQ(Get("DB52.DBX159.6"), 0);
        EXPECT_EQ(Terminate(), std::vector<apptest::Box>{});
        plc_.Close();
        simulator_.reset();
        // Key names keep the case first written: the manual-mode window's "Software\KAVRON"
        // comes before the module setup's "Software\Kavron\Modules".
        std::map<std::string, long> stored;
        for (const auto& [name, value] : varianttest::ExportIntegers(home_, modules))
            stored[UpperCase(name)] = value;
        EXPECT_EQ(stored.at(UpperCase(modules + "\\ActivateTapePocketIndexSignal")), 0);
        EXPECT_EQ(stored.at(UpperCase(modules + "\\ActivateTapeLogFeature")), 0);
    }
    ASSERT_TRUE(varianttest::ImportSettings(
        home_, "[" + modules + "]\r\n\"ActivateTapePocketIndexSignal\"=dword:00000001\r\n\r\n"));
    StartInAuto();
    EXPECT_TRUE(kvtest::WaitFor([&] { return Get("DB52.DBX159.6") == 1; }, 30s));
    EXPECT_EQ(Terminate(), std::vector<apptest::Box>{});
}

// At the start the lifespan store puts the saved counters (activated) and the IMQ values back
// into the soft PLC at the variant's addresses: other counter 48 at DB18.DBD332, its accumulated
// count at DBD1440, IMQ value n at DB19.DBD 4(n-1).
TEST_F(VariantRunTest, TheStartPutsTheSavedLifespanCountersAndImqValuesBack)
{
    ASSERT_TRUE(varianttest::ImportSettings(
        home_,
        "[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\LifeSpanCounter]\r\n"
        "\"Activated\"=dword:00000001\r\n"
        "\"TestProbeCounterSave2\"=dword:00000190\r\n"
        "\"OtherCounterSave48\"=dword:000012c0\r\n"
        "\"ActualOtherCounterSave48\"=dword:00002328\r\n"
        "\"IMQData1Value\"=dword:01020304\r\n"
        "\"IMQData60Value\"=dword:00000258\r\n\r\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\KAVRON\\LifeSpanCounter\\IMQInfo]\r\n"
        "\"IMQSelections60\"=dword:00000002\r\n"
        "\"IMQBytes60\"=dword:00000001\r\n"
        "\"IMQBits60\"=dword:00000001\r\n\r\n"));
    StartInAuto();
    EXPECT_EQ(Get("DB18.DBD4"), 400);
    EXPECT_EQ(Get("DB18.DBD332"), 4800);
    EXPECT_EQ(Get("DB18.DBD1440"), 9000);
    // The feature is on, so the manual-mode window then sends each counter's code from its IMQ
    // information: none for counter 1, Q 1.0 (10000 + 8 + 1) for counter 60.
    EXPECT_EQ(Get("DB19.DBD0"), 0);
    EXPECT_EQ(Get("DB19.DBD236"), 10009);
    EXPECT_EQ(Get("DB19.DBD240"), 0);
    EXPECT_EQ(Terminate(), std::vector<apptest::Box>{});
}

// The module setup's timer block is made at the start and sends the stored sealing time to
// DB10.DBW38 as S5TIME (250 ms: 25 on the 10 ms base).
TEST_F(VariantRunTest, TheStartSendsTheStoredSealingTimeToDb10)
{
    ASSERT_TRUE(varianttest::ImportSettings(
        home_,
        "[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\PLC\\Timers]\r\n"
        "\"SealingTime\"=dword:000000fa\r\n\r\n"));
    StartInAuto();
    EXPECT_TRUE(kvtest::WaitFor([&] { return Get("DB10.DBW38") == 0x0025; }, 30s));
    EXPECT_EQ(Terminate(), std::vector<apptest::Box>{});
}

// A restart mid-lot, of the program and of the soft PLC with empty blocks: the program puts
// each bin's stored counter back into DB12 before its cycle starts, the soft PLC counts on from
// there, and at the end every bin's total is what the soft PLC counted over both runs. The tape
// stations and the lot's input quantity put theirs back too, a station beyond the sixth where
// the worker reads it.
TEST_F(VariantRunTest, ARestartMidLotPutsTheCountsBackAndLosesOrDoublesNone)
{
    std::map<int, long> first;  // sorter bin -> units of the first run
    long firstReject = 0;       // DB12.DBW920, top vision all reject A (other-reject bin 20)
    {
        kvtest::SoftPlcProcess plc({"--variant"});
        ASSERT_TRUE(plc_.ConnectWithin(kvtest::SoftPlcControlPath(), 20s));
        ASSERT_TRUE(varianttest::RegisterYieldBlock(home_));
        auto program = StartProgram("run1.log");
        ASSERT_NO_FATAL_FAILURE(SortFirstUnits());
        for (int n = 1; n <= 128; ++n) first[n] = Get("DB12.DBW" + std::to_string(SorterWord(n)));
        firstReject = Get("DB12.DBW920");
        program->Signal(SIGTERM);
        ASSERT_EQ(program->Wait(), 0);
        plc_.Close();
    }
    const std::string kavron = "HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\";
    const auto counter = [](long n) { return "\"CounterCurrent\"=dword:" + varianttest::Hex(n); };
    ASSERT_TRUE(varianttest::ImportSettings(
        home_, varianttest::Key(kavron + "TapeStation\\Tape1", counter(21)) +
                   varianttest::Key(kavron + "TapeStation\\Tape7", counter(27)) +
                   varianttest::Key(kavron + "LotInfo",
                                    "\"LotInputQtyA\"=dword:" + varianttest::Hex(70001))));
    kvtest::SoftPlcProcess plc({"--variant"});  // a power cycle: every block empty
    ASSERT_TRUE(plc_.ConnectWithin(kvtest::SoftPlcControlPath(), 20s));
    ASSERT_EQ(Get("DB12.DBW" + std::to_string(SorterWord(2))), 0);
    auto program = StartProgram("run2.log");
    ASSERT_TRUE(CyclesRanOver());
    for (int n = 1; n <= 128; ++n)
        EXPECT_EQ(Get("DB12.DBW" + std::to_string(SorterWord(n))), first[n]) << "bin " << n;
    EXPECT_EQ(Get("DB12.DBW920"), firstReject);
    EXPECT_EQ(Get("DB12.DBW46"), 21) << "tape station 1";
    EXPECT_EQ(Get("DB12.DBW376"), 27) << "tape station 7, where the worker reads it";
    EXPECT_EQ(Get("DB12.DBD348"), 70001) << "the lot's input quantity of side A";

    ASSERT_TRUE(GoIntoAuto());
    for (int unit = 0; unit < 200; ++unit) Ask("BIN " + std::to_string(1 + unit * 11 % 128));
    Ask("BUMP DB12.DBW920");
    ASSERT_TRUE(CyclesRanOver());
    std::map<int, long> last;
    long units = 0;
    for (int n = 1; n <= 128; ++n) {
        last[n] = Get("DB12.DBW" + std::to_string(SorterWord(n)));
        units += last[n];
    }
    ASSERT_EQ(units, 500);
    program->Signal(SIGTERM);
    ASSERT_EQ(program->Wait(), 0);
    EXPECT_EQ(apptest::ReadBoxes(home_ / "dialogs.txt"), std::vector<apptest::Box>{});

    const std::map<std::string, long> bins = RegistryTotals("BinSorter");
    for (int n = 1; n <= 128; ++n) {
        const auto it = bins.find("Bin" + std::to_string(n));
        EXPECT_EQ(it == bins.end() ? -1 : it->second, last[n]) << "bin " << n;
    }
    const std::map<std::string, long> others = RegistryTotals("OtherRejectBin");
    EXPECT_EQ(others.count("Bin R20") ? others.at("Bin R20") : -1, firstReject + 1);
}

// Every word of each block the program writes counters back into at its start, as the soft PLC
// holds them: the sorter and reject counts (DB12), the yield counter (DB3), the statistics
// (DB59), the unit-ID counters (DB201, DB211, DB221) and the lifespan counters (DB18, DB19).
std::map<int, std::vector<long>> RestoredBlocks(const std::function<long(const std::string&)>& get)
{
    std::map<int, std::vector<long>> blocks;
    for (const auto& [db, words] : std::vector<std::pair<int, int>>{
             {3, 534}, {12, 900}, {18, 800}, {19, 600}, {59, 16}, {201, 96}, {211, 96}, {221, 96}})
        for (int w = 0; w < words; ++w)
            blocks[db].push_back(get("DB" + std::to_string(db) + ".DBW" + std::to_string(2 * w)));
    return blocks;
}

// A crash beside a soft PLC that runs on: the program is killed mid-lot, the soft PLC sorts on
// (and hands out unit IDs) while it is down, and the restarted program's restore from the
// registry (now older than the blocks) lowers none of the soft PLC's counters in any block; the
// program takes the live counts over at once and then counts on from them. A close while the
// machine runs saves the unit-ID counters handed out since the last stop.
TEST_F(VariantRunTest, ARestartAfterACrashLowersNoCountTheSoftPlcHeldOn)
{
    kvtest::SoftPlcProcess plc({"--variant"});
    ASSERT_TRUE(plc_.ConnectWithin(kvtest::SoftPlcControlPath(), 20s));
    ASSERT_TRUE(varianttest::RegisterYieldBlock(home_));
    ASSERT_TRUE(varianttest::ImportSettings(
        home_, varianttest::Key(kKavron + "\\PLCUnitIDCounter",
                                "\"Activated\"=dword:00000001\r\n"
                                "\"UnitIDSideACounterDB201\"=dword:00000007\r\n"
                                "\"UnitIDSideBCounterDB221\"=dword:00000009\r\n")));
    {
        auto program = StartProgram("run1.log");
        ASSERT_NO_FATAL_FAILURE(SortFirstUnits());
        EXPECT_EQ(Get("DB201.DBD164"), 7) << "the saved counter goes into an emptied block";
        // Unit IDs the soft PLC handed out since: the registry still holds 7.
        Ask("SET DB201.DBD164 127");
        program->Signal(SIGKILL);
        ASSERT_EQ(program->Wait(), 128 + SIGKILL);
    }
    // Units the machine finished sorting while the program was down.
    for (int unit = 0; unit < 40; ++unit) Ask("BIN " + std::to_string(1 + unit * 3 % 128));
    Ask("BUMP DB12.DBW920 4");
    const std::map<int, long> live = SorterCounts();
    const long liveReject = Get("DB12.DBW920");
    long units = 0;
    for (const auto& [n, count] : live) units += count;
    ASSERT_EQ(units, 340);
    ASSERT_EQ(Get("DB3.DBD84"), 340);
    ASSERT_EQ(Get("DB59.DBD10"), 340);
    // The sorter's change bits of those units went to no program; the restarted one cannot wait
    // for them (nor for the next unit's) to take the live counts over.
    Ask("SET DB1.DBX4.0 0");
    Ask("SET DB1.DBX7.7 0");
    const auto get = [this](const std::string& address) { return Get(address); };
    const std::map<int, std::vector<long>> blocks = RestoredBlocks(get);

    auto program = StartProgram("run2.log");
    ASSERT_TRUE(CyclesRanOver());
    EXPECT_EQ(SorterCounts(), live) << "the restore lowered the soft PLC's counts";
    EXPECT_EQ(Get("DB12.DBW920"), liveReject);
    const std::map<int, std::vector<long>> restored = RestoredBlocks(get);
    for (const auto& [db, words] : blocks)
        for (size_t w = 0; w < words.size(); ++w)
            EXPECT_EQ(restored.at(db)[w], words[w]) << "DB" << db << ".DBW" << 2 * w;
    EXPECT_EQ(RegistryBinCounts(), live) << "the live counts are taken over before the next unit";

    ASSERT_TRUE(GoIntoAuto());
    for (int unit = 0; unit < 60; ++unit) Ask("BIN " + std::to_string(1 + unit * 11 % 128));
    ASSERT_TRUE(CyclesRanOver());
    const std::map<int, long> last = SorterCounts();
    units = 0;
    for (const auto& [n, count] : last) units += count;
    ASSERT_EQ(units, 400);
    // More unit IDs handed out while the machine runs, then the close.
    Ask("SET DB221.DBD168 100");
    program->Signal(SIGTERM);
    ASSERT_EQ(program->Wait(), 0);
    EXPECT_EQ(Boxes(), std::vector<apptest::Box>{});
    EXPECT_EQ(RegistryBinCounts(), last) << "each bin's total is what the soft PLC counted";
    const std::map<std::string, long> others = RegistryTotals("OtherRejectBin");
    EXPECT_EQ(others.count("Bin R20") ? others.at("Bin R20") : -1, liveReject);
    const std::map<std::string, long> unitIds =
        varianttest::ExportIntegers(home_, kKavron + "\\PLCUnitIDCounter");
    const std::string key = kKavron + "\\PLCUnitIDCounter\\";
    EXPECT_EQ(Value(unitIds, key + "UnitIDSideACounterDB201"), 127);
    EXPECT_EQ(Value(unitIds, key + "UnitIDSideBCounterDB221"), 100);
}

// At the main window's first show the program writes the switches the soft PLC reads before the
// first unit into DB52: the SECS/GEM link's unit validation (155.7) as its settings hold it, the
// other-reject bins' activation (155.1), and the tape-abort features (153.0, none switched on
// here, so a bit left set in the block is cleared).
TEST_F(VariantRunTest, AtItsFirstShowTheProgramWritesItsStartUpSwitchesIntoDB52)
{
    simulator_ = std::make_unique<kvtest::SoftPlcProcess>(std::vector<std::string>{"--variant"});
    ASSERT_TRUE(plc_.ConnectWithin(kvtest::SoftPlcControlPath(), 20s));
    ASSERT_TRUE(varianttest::RegisterYieldBlock(home_));
    ASSERT_TRUE(varianttest::ImportSettings(
        home_, "[" + kKavron + "\\VelmSECSGEM]\r\n\"ActivatePPUpdate\"=dword:00000001\r\n[" +
                   kKavron + "\\OtherRejectBin\\Settings]\r\n\"Activated\"=dword:00000001\r\n"));
    Ask("SET DB52.DBX153.0 1");
    auto program = StartProgram("run.log");
    EXPECT_TRUE(kvtest::WaitFor(
        [&] {
            return Get("DB52.DBX155.7") == 1 && Get("DB52.DBX155.1") == 1 &&
                   Get("DB52.DBX153.0") == 0;
        },
        60s))
        << "155.7=" << Get("DB52.DBX155.7") << " 155.1=" << Get("DB52.DBX155.1")
        << " 153.0=" << Get("DB52.DBX153.0");
    program->Signal(SIGTERM);
    EXPECT_EQ(program->Wait(), 0);
    EXPECT_EQ(Boxes(), std::vector<apptest::Box>{});
}

// A soft PLC started again under the running program, after it took the start-up values, has
// lost them: the station activation, the bin limit and the tube limit (a start-up write of the
// machine data setup, DB11.DBW144) go to the new one too.
TEST_F(VariantRunTest, ASoftPlcRestartedUnderTheProgramGetsTheStartUpValuesAgain)
{
    simulator_ = std::make_unique<kvtest::SoftPlcProcess>(std::vector<std::string>{"--variant"});
    ASSERT_TRUE(plc_.ConnectWithin(kvtest::SoftPlcControlPath(), 20s));
    ASSERT_TRUE(varianttest::RegisterYieldBlock(home_));
    auto program = StartProgram("run.log");
    const auto heard = [&](const std::string& command) {
        for (const std::string& line : plc_.Command("LOG").lines)
            if (line.find("MAILBOX " + command + " ") != std::string::npos) return true;
        return false;
    };
    ASSERT_TRUE(kvtest::WaitFor([&] { return heard("AC") && heard("BL"); }, 60s))
        << "the start's activation and bin limit";
    ASSERT_TRUE(CyclesRanOver()) << "the program's cycle does not run";
    const long tubeLimit = Get("DB11.DBW144");
    EXPECT_NE(tubeLimit, 0);

    plc_.Close();
    simulator_.reset();
    simulator_ = std::make_unique<kvtest::SoftPlcProcess>(std::vector<std::string>{"--variant"});
    ASSERT_TRUE(plc_.ConnectWithin(kvtest::SoftPlcControlPath(), 20s));
    EXPECT_TRUE(kvtest::WaitFor([&] { return heard("AC") && heard("BL"); }, 60s))
        << "the new soft PLC's activation and bin limit";
    EXPECT_TRUE(kvtest::WaitFor([&] { return Get("DB11.DBW144") == tubeLimit; }, 30s))
        << Get("DB11.DBW144");
    program->Signal(SIGTERM);
    EXPECT_EQ(program->Wait(), 0);
}

}  // namespace
