// The variant program's machine cycle, judged from outside: halbreck-variant beside the soft PLC
// laid out as the variant's, the machine put in auto and units sorted through the simulator's
// control socket; at the end the bin counts, the reject-class counts and the yield counter the
// program keeps in the registry are the simulator's.
#include "sim/softplc/ControlClient.h"
#include "tests/app/ProgramProcess.h"
#include "tests/variant/app/VariantRun.h"
#include "tests/variant/sequence/VariantWords.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <memory>
#include <string>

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

    std::unique_ptr<apptest::ProgramProcess> StartProgram(const std::string& log)
    {
        apptest::Environment env = apptest::ProgramEnvironment(home_);
        env["KAVRON_TEST_DIALOGS"] = (home_ / "dialogs.txt").string();
        return std::make_unique<apptest::ProgramProcess>(
            KAVRON_VARIANT_EXE, std::vector<std::string>{}, home_, env, log);
    }
    // Auto, as the machine's start does it: a rising AutoRun bit. The program writes its own
    // request bits back at each exchange, so the bit is raised again until the machine runs.
    bool GoIntoAuto()
    {
        return kvtest::WaitFor(
            [&] {
                Ask("SET DB1.DBX2.4 1");
                Ask("SYNC 2");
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

    fs::path home_;
    softplc::ControlClient plc_;
};

TEST_F(VariantRunTest, AThousandUnitsInAutoLeaveTheSimulatorsBinRejectAndYieldCountsInTheRegistry)
{
    kvtest::SoftPlcProcess plc({"--variant"});
    ASSERT_TRUE(plc_.ConnectWithin(kvtest::SoftPlcControlPath(), 20s));
    ASSERT_TRUE(varianttest::RegisterYieldBlock(home_));
    apptest::Environment env = apptest::ProgramEnvironment(home_);
    env["KAVRON_TEST_DIALOGS"] = (home_ / "dialogs.txt").string();
    auto program = std::make_unique<apptest::ProgramProcess>(
        KAVRON_VARIANT_EXE, std::vector<std::string>{}, home_, env, "run.log");
    ASSERT_TRUE(CyclesRanOver()) << "the program's cycle does not run";

    // Auto, as the machine's start does it: a rising AutoRun bit. The program writes its own
    // request bits back at each exchange, so the bit is raised again until the machine runs.
    ASSERT_TRUE(kvtest::WaitFor(
        [&] {
            Ask("SET DB1.DBX2.4 1");
            Ask("SYNC 2");
            return Status("stopped") == 0;
        },
        30s))
        << "the machine does not go into auto";

    constexpr int kUnits = 1000;
    // Every bin, in a scattered order; every seventh unit also rejected in one of the classes.
    for (int unit = 0; unit < kUnits; ++unit) {
        Ask("BIN " + std::to_string(1 + unit * 37 % 128));
        if (unit % 7 == 0) Ask("BUMP DB12.DBW" + std::to_string(kClassWords[unit / 7 % 35].first));
    }
    ASSERT_TRUE(CyclesRanOver());
    EXPECT_EQ(Status("stopped"), 0) << "the machine left auto";

    std::map<int, long> sorter, yield;
    long sorted = 0;
    for (int n = 1; n <= 128; ++n) {
        sorter[n] = Get("DB12.DBW" + std::to_string(SorterWord(n)));
        yield[n] = Get("DB3.DBD" + std::to_string(YieldDword(n)));
        sorted += sorter[n];
    }
    ASSERT_EQ(sorted, kUnits);
    std::map<int, long> rejects;
    for (const auto& [address, bin] : kClassWords)
        rejects[bin] = Get("DB12.DBW" + std::to_string(address));

    program->Signal(SIGTERM);
    ASSERT_EQ(program->Wait(), 0);
    EXPECT_EQ(apptest::ReadBoxes(home_ / "dialogs.txt"), std::vector<apptest::Box>{});

    const std::map<std::string, long> bins =
        varianttest::ExportIntegers(home_, kKavron + "\\BinSorter");
    const std::map<std::string, long> link =
        varianttest::ExportIntegers(home_, kKavron + "\\PCPLC");
    const std::map<std::string, long> others =
        varianttest::ExportIntegers(home_, kKavron + "\\OtherRejectBin");
    const auto value = [](const std::map<std::string, long>& m, const std::string& name) {
        const auto it = m.find(name);
        return it == m.end() ? -1L : it->second;
    };
    for (int n = 1; n <= 128; ++n) {
        const std::string bin = kKavron + "\\BinSorter\\Bin" + std::to_string(n) + "\\";
        EXPECT_EQ(value(bins, bin + "CounterAccumulated") + value(bins, bin + "CounterCurrent"),
                  sorter[n])
            << "bin " << n;
        EXPECT_EQ(value(link, kKavron + "\\PCPLC\\SorterBin" + std::to_string(n) + "_Yield"),
                  yield[n])
            << "bin " << n;
    }
    for (const auto& [bin, count] : rejects) {
        const std::string key = kKavron + "\\OtherRejectBin\\Bin R" + std::to_string(bin) + "\\";
        EXPECT_EQ(value(others, key + "CounterAccumulated") + value(others, key + "CounterCurrent"),
                  count)
            << "reject bin " << bin;
    }
    EXPECT_EQ(value(link, kKavron + "\\PCPLC\\GrossTotal_Yield"), kUnits);
    EXPECT_EQ(value(link, kKavron + "\\PCPLC\\Total_Yield"), kUnits);
}

// A restart mid-lot, of the program and of the soft PLC with empty blocks: the program puts
// each bin's stored counter back into DB12 before its cycle starts, the soft PLC counts on from
// there, and at the end every bin's total is what the soft PLC counted over both runs.
TEST_F(VariantRunTest, ARestartMidLotPutsTheCountsBackAndLosesOrDoublesNone)
{
    std::map<int, long> first;  // sorter bin -> units of the first run
    long firstReject = 0;       // DB12.DBW920, top vision all reject A (other-reject bin 20)
    {
        kvtest::SoftPlcProcess plc({"--variant"});
        ASSERT_TRUE(plc_.ConnectWithin(kvtest::SoftPlcControlPath(), 20s));
        ASSERT_TRUE(varianttest::RegisterYieldBlock(home_));
        auto program = StartProgram("run1.log");
        ASSERT_TRUE(CyclesRanOver()) << "the program's cycle does not run";
        ASSERT_TRUE(GoIntoAuto());
        for (int unit = 0; unit < 300; ++unit) {
            Ask("BIN " + std::to_string(1 + unit * 37 % 128));
            if (unit % 10 == 0) Ask("BUMP DB12.DBW920");
        }
        ASSERT_TRUE(CyclesRanOver());
        for (int n = 1; n <= 128; ++n) first[n] = Get("DB12.DBW" + std::to_string(SorterWord(n)));
        firstReject = Get("DB12.DBW920");
        program->Signal(SIGTERM);
        ASSERT_EQ(program->Wait(), 0);
        plc_.Close();
    }
    kvtest::SoftPlcProcess plc({"--variant"});  // a power cycle: every block empty
    ASSERT_TRUE(plc_.ConnectWithin(kvtest::SoftPlcControlPath(), 20s));
    ASSERT_EQ(Get("DB12.DBW" + std::to_string(SorterWord(2))), 0);
    auto program = StartProgram("run2.log");
    ASSERT_TRUE(CyclesRanOver());
    for (int n = 1; n <= 128; ++n)
        EXPECT_EQ(Get("DB12.DBW" + std::to_string(SorterWord(n))), first[n]) << "bin " << n;
    EXPECT_EQ(Get("DB12.DBW920"), firstReject);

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

}  // namespace
