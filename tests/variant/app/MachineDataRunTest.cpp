// The variant program's machine data, judged from outside: a program started in the middle of a
// lot gives the soft PLC's statistics block the totals it had stored, and keeps them stored when
// it ends.
#include "sim/softplc/ControlClient.h"
#include "tests/app/ProgramProcess.h"
#include "tests/variant/app/VariantRun.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>

namespace {

using namespace std::chrono_literals;

const std::string kKey =
    "HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\DownTimeTimers\\MachineData";

class VariantMachineDataRun : public ::testing::Test {
protected:
    void SetUp() override { home_ = apptest::FreshProgramHome(); }
    long Get(const std::string& address)
    {
        const softplc::ControlClient::Reply r = plc_.Command("GET " + address);
        EXPECT_TRUE(r.ok) << r.text;
        return r.ok ? std::stol(r.text) : -1;
    }
    std::filesystem::path home_;
    softplc::ControlClient plc_;
};

}  // namespace

TEST_F(VariantMachineDataRun, ARestartMidLotGivesDb59ItsStoredTotalsAndLeavesItsTestedCount)
{
    kvtest::SoftPlcProcess plc({"--variant"});
    ASSERT_TRUE(plc_.ConnectWithin(kvtest::SoftPlcControlPath(), 20s));
    ASSERT_TRUE(varianttest::RegisterYieldBlock(home_));
    ASSERT_TRUE(varianttest::ImportSettings(
        home_, "[" + kKey + "]\r\n\"LotNo\"=\"LOT7\"\r\n\"TotalInput\"=dword:00000028\r\n" +
                   "\"TotalOutput\"=dword:00000026\r\n"));
    ASSERT_TRUE(plc_.Command("SET DB59.DBD14 33").ok);
    apptest::Environment env = apptest::ProgramEnvironment(home_);
    env["KAVRON_TEST_DIALOGS"] = (home_ / "dialogs.txt").string();
    // The current hour's total takes the restored output: the run's hour is kept off hour 23.
    env["KAVRON_TEST_CLOCK"] = "2026-03-04 10:00:00";
    auto program = std::make_unique<apptest::ProgramProcess>(
        KAVRON_VARIANT_EXE, std::vector<std::string>{}, home_, env, "run.log");
    ASSERT_TRUE(kvtest::WaitFor([&] { return Get("DB59.DBD6") == 40; }, 30s))
        << "the stored total input never reached DB59";
    EXPECT_EQ(Get("DB59.DBD10"), 38);
    // The program keeps no tested count: the soft PLC's is not lowered to a stored nothing.
    EXPECT_EQ(Get("DB59.DBD14"), 33);
    program->Signal(SIGTERM);
    ASSERT_EQ(program->Wait(), 0);
    EXPECT_EQ(apptest::ReadBoxes(home_ / "dialogs.txt"), std::vector<apptest::Box>{});
    const std::map<std::string, long> stored = varianttest::ExportIntegers(home_, kKey);
    EXPECT_EQ(stored.at(kKey + "\\TotalInput"), 40);
    EXPECT_EQ(stored.at(kKey + "\\TotalOutputHourly23"), 0);
    EXPECT_EQ(stored.count(kKey + "\\TotalGoodOutput"),
              0u);  // the primary's value, not the variant's
}
