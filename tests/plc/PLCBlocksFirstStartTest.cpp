// The registry layout the parameter blocks leave after a first start on an empty store, in the
// main window's order of construction, against golden exports written by golden/make_plc_golden.py.
#include "plc/ColletOrClamperActivation.h"
#include "plc/PLCHYBDB.h"
#include "plc/PLCReadDB53.h"
#include "plc/PLCSeqResetButton.h"
#include "plc/PLCTape.h"
#include "plc/PLCTimersDB.h"
#include "plc/PLCUserSettings.h"
#include "plc/PLCUserTimers.h"
#include "plc/Retest.h"

#include "platform/registry/RegFile.h"
#include "tests/plc/ParamBlockFixture.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

constexpr const char* MachineTree = "HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron";
constexpr const char* TapeTree = "HKEY_CURRENT_USER\\Software\\Orvo\\TapeSetting";

// Lines of a registry file, from the settings tests.
struct RegText : kvtest::SettingsTest {
    using SettingsTest::Lines;
};

std::string Golden(const std::string& name)
{
    std::ifstream in(std::filesystem::path(kvtest::SourceDir()) / "tests/plc/golden" / name,
                     std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class FirstStart : public ParamBlockFixture {
protected:
    void Start()
    {
        CPLCTimersDB timers;
        CPLCUserTimers userTimers;
        CPLCTape tape;
        CPLCUserSettings userSettings;
        CPLCReadDB53 db53;
        CPLCHYBDB hyb;
        CColletOrClamperActivation collet;
        CRetest retest;
        ASSERT_TRUE(retest.LoadFromRegistry());
        CPLCSeqResetButton button;
    }
};

TEST_F(FirstStart, CreatesTheGroupsAsTheGoldenExportsShow)
{
    Set("DB10.DBW38", 0x0015);
    Start();
    EXPECT_EQ(dialogs_.count(), 0u);
    for (auto [tree, golden] : {std::pair{MachineTree, "first-start-hklm.reg"},
                                std::pair{TapeTree, "first-start-hkcu.reg"}}) {
        const std::string want = Golden(golden);
        ASSERT_FALSE(want.empty()) << golden;
        const std::string got = registry::ExportRegText(tree);
        EXPECT_EQ(RegText::Lines(got), RegText::Lines(want)) << golden;
        EXPECT_TRUE(got == want) << golden << ": the bytes differ";
    }
}

TEST_F(FirstStart, ASecondStartChangesNothing)
{
    Set("DB10.DBW38", 0x0015);
    Start();
    const std::string machine = registry::ExportRegText(MachineTree);
    const std::string tape = registry::ExportRegText(TapeTree);
    Set("DB10.DBW38", 0x0020);
    Start();
    EXPECT_EQ(registry::ExportRegText(MachineTree), machine);
    EXPECT_EQ(registry::ExportRegText(TapeTree), tape);
    EXPECT_EQ(Get("DB10.DBW38"), 0x0015) << "the stored sealing time goes out";
}

}  // namespace
