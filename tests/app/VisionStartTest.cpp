// The program's start opens vision A on its COM port: against the vision simulator it opens
// without a box and makes the vision's communication log folder; without a line it says so.
#include "sim/softplc/ControlClient.h"
#include "tests/app/ProgramProcess.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using apptest::Box;
using namespace std::chrono_literals;

class VisionStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("KAVRON_TEST_PROCESS_TAG", kvtest::UniqueName().c_str(), 1);
        home_ = fs::path(kvtest::Home()) / "vision";
        fs::create_directories(home_);
        std::ofstream(home_ / "TEMP.RTF").flush();  // the error history's file, as after a run
        link_ = home_ / "vision1.dev";
        const fs::path reg = home_ / "vision.reg";
        std::ofstream(reg, std::ios::binary)
            << "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\SerialPorts]\r\n"
               "\"COM1\"=\""
            << link_.string()
            << "\"\r\n\r\n[HKEY_CURRENT_USER\\Software\\Orvo\\Vision]\r\n"
               "\"ActivateVision\"=dword:00000001\r\n\"VisionProvider\"=dword:00000001\r\n";
        ASSERT_EQ(apptest::RunToEnd(KAVRON_REGEDIT_EXE, {"import", reg.string()}, home_,
                                    {{"KAVRON_REGISTRY", (home_ / "registry.db").string()}}),
                  0);
    }

    std::vector<Box> RunProgram()
    {
        const fs::path dialogs = home_ / "dialogs.txt";
        apptest::Environment env = {
            {"KAVRON_REGISTRY", (home_ / "registry.db").string()},
            {"KAVRON_LOCK_DIR", (home_ / "locks").string()},
            {"KAVRON_DRIVE_ROOT", (home_ / "drives").string()},
            {"KAVRON_TEST_DIALOGS", dialogs.string()},
            {"KAVRON_RUN_SECONDS", "2"},
            {"QT_QPA_PLATFORM", "offscreen"},
            {"LSAN_OPTIONS", "suppressions=" + kvtest::SourceDir() + "/tests/support/lsan.supp"},
        };
        apptest::ProgramProcess program(KAVRON_HALBRECK_EXE, {}, home_, env, "halbreck.log");
        EXPECT_EQ(program.Wait(), 0);
        return apptest::ReadBoxes(dialogs);
    }

    // The boxes of the vision's port; the first start of a fresh store shows others of its own.
    static std::vector<Box> VisionBoxes(const std::vector<Box>& boxes)
    {
        std::vector<Box> out;
        for (const Box& b : boxes)
            if (b.caption.find("Vision") != std::string::npos) out.push_back(b);
        return out;
    }

    fs::path home_, link_;
};

TEST_F(VisionStartTest, VisionAOpensOnTheSimulatorsLine)
{
    kvtest::SoftPlcProcess plc;
    apptest::ProgramProcess vision(KAVRON_VISION_EXE,
                                   {"--kind", "vitrox", "--control",
                                    (home_ / "vision.ctl").string(), "--link", link_.string()},
                                   home_, {}, "vision.log");
    softplc::ControlClient control;
    ASSERT_TRUE(control.ConnectWithin((home_ / "vision.ctl").string(), 10s));
    EXPECT_EQ(VisionBoxes(RunProgram()), std::vector<Box>{});
    EXPECT_TRUE(fs::is_directory(home_ / "MachineLog" / "Comm"));
    const auto log = control.Command("LOG");
    ASSERT_TRUE(log.ok);
    EXPECT_TRUE(log.lines.empty()) << "the start sends the vision nothing";
}

TEST_F(VisionStartTest, WithoutALineTheStartSaysSo)
{
    kvtest::SoftPlcProcess plc;
    const std::vector<Box> expected = {{"MessageBox", "Vision No.1 - Com Port",
                                        "Cannot open serial port for Vision", "OK", "none", 1}};
    EXPECT_EQ(VisionBoxes(RunProgram()), expected);
}

}  // namespace
