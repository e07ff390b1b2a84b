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
#include "tests/support/PrimaryOnly.h"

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

// The variant's own export where it has one (its collet counters), else the shared one.
std::string Golden(const std::string& name)
{
    const std::filesystem::path root(kvtest::SourceDir());
    std::filesystem::path path = root / "tests/plc/golden" / name;
    if (kvtest::VariantBuild() && std::filesystem::exists(root / "tests/variant/plc/golden" / name))
        path = root / "tests/variant/plc/golden" / name;
    std::ifstream in(path, std::ios::binary);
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

// The demo runs with the hand-over blocks live: its settings switch DB52 and DB53 on over the
// first start's defaults, and a handshake then reaches the soft PLC and is read back from it.
TEST_F(FirstStart, TheDemoSettingsSwitchTheHandOverBlocksOn)
{
    Start();
    registry::ImportRegFile(
        (std::filesystem::path(kvtest::SourceDir()) / "scripts/demo-settings.reg").string());
    CPLCUserSettings userSettings;
    CPLCReadDB53 db53;
    EXPECT_TRUE(userSettings.Activated);
    EXPECT_TRUE(db53.Activated);
    userSettings.SetHandshakeBit(2, 4, true);
    ASSERT_TRUE(userSettings.WriteUserSettings());
    EXPECT_EQ(Get("DB52.DBX152.2"), 1);
    Set("DB53.DBW164", 0x0A0B);
    ASSERT_TRUE(db53.RefreshDB53());
    EXPECT_EQ(db53.GetWord(72), 0x0A0B);
    EXPECT_EQ(dialogs_.count(), 0u);
}

}  // namespace
