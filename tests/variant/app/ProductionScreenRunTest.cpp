// The windows inside the variant's main window as the operator finds them, on a screen of the
// station's size: the production screen the start leaves up (the bin display, or the detape window
// with detaper 1 on) maximised over the whole area, and the Window menu's commands keeping each
// window they arrange whole.
#include "tests/app/ChildWindows.h"
#include "tests/app/XDisplay.h"
#include "tests/variant/app/VariantRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

const std::string kKavron = "HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron";

class ProductionScreenRunTest : public ::testing::Test, protected varianttest::ProgramRun {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartSimulator());
        const auto config = home_ / "screen.json";
        std::ofstream(config) << R"({"screens": [{"name": "station", "x": 0, "y": 0, )"
                              << R"("width": 1024, "height": 768, "logicalDpi": 96}]})";
        env_["QT_QPA_PLATFORM"] = "offscreen:configfile=" + config.string();
        // Or the demo's display (KAVRON_DEMO_PLATFORM=xcb under Xvfb at that size).
        if (const char* platform = std::getenv("KAVRON_DEMO_PLATFORM"); platform && *platform)
            env_["QT_QPA_PLATFORM"] = platform;
    }
    void TearDown() override
    {
        if (!program_) return;
        program_->Signal(SIGTERM);
        EXPECT_EQ(program_->Wait(), 0);
        program_.reset();
        display_.reset();
    }
    // The program shows itself on an X server of the station's screen size.
    void OnX()
    {
        display_ = std::make_unique<apptest::XDisplay>(home_);
        ASSERT_NE(display_->Name(), "") << "Xvfb did not start (scripts/setup installs it)";
        display_->AddTo(env_);
    }
    // The program, once its start is through and the master timer has ticked (the tick closes
    // the windows the user may not see); the hook answers after that tick.
    void Start()
    {
        ASSERT_TRUE(StartProgram()) << "no operator socket";
        ASSERT_TRUE(HandOverReleased()) << "the start did not end";
        ASSERT_TRUE(kvtest::WaitFor(
            [&] {
                for (const std::string& line : Trace())
                    if (line.rfind("tick ", 0) == 0) return true;
                return false;
            },
            60s));
    }
    std::string Ask(const std::string& line)
    {
        const softplc::ControlClient::Reply r = op_.Command(line);
        return r.ok ? r.text : "ERR " + r.text;
    }
    apptest::AskHook Hook()
    {
        return [this](const std::string& line) { return Ask(line); };
    }
    std::unique_ptr<apptest::XDisplay> display_;
};

TEST_F(ProductionScreenRunTest, TheStartLeavesTheBinDisplayMaximised)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_TRUE(apptest::MaximisedOverTheArea(Hook(), "frmDisplayBinsQty"));
    EXPECT_EQ(Ask("BOUNDS frmMainForm btnDetape"), "hidden");
}

// The detape window is a window of its own, shown while the main window's frame is not up yet: on
// an X server it ends the start over that frame, not under it. The windows the start minimised
// are icons in the frame, each drawn with its caption as the frame is brought up over it.
TEST_F(ProductionScreenRunTest, WithDetapeOnTheStartLeavesTheDetapeWindowMaximisedOnTop)
{
    ASSERT_TRUE(varianttest::ImportSettings(
        home_, "[" + kKavron + "\\Detape\\1]\r\n\"DetapeActivated\"=dword:00000001\r\n\r\n"));
    ASSERT_NO_FATAL_FAILURE(OnX());
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_TRUE(apptest::MaximisedOverTheArea(Hook(), "frmDetape"));
    EXPECT_NE(Ask("BOUNDS frmMainForm btnDetape"), "hidden");
    EXPECT_TRUE(
        apptest::ComesOnTopOf(*display_, Ask("TEXT frmDetape"), Ask("TEXT frmMainForm"), 20s));
    // Under it, the windows the start minimised are icons the operator can read, none black.
    ASSERT_EQ(Ask("SHOW frmMainForm"), "");
    EXPECT_TRUE(apptest::EveryMinimisedIconIsDrawn(*display_, Hook(), 20s));
    // The bin display, left normal under it, is a window the operator can read, not a title bar.
    EXPECT_TRUE(apptest::NormalAboveTheIcons(Hook(), "frmDisplayBinsQty"));
}

// Window > Cascade with manual mode, Scanner Diagnostic, the PLC I/O monitor and the bin display
// shown: each keeps its size, a step from the one before; Tile then gives each a tile.
TEST_F(ProductionScreenRunTest, CascadeAndTileKeepEachWindowWhole)
{
    ASSERT_TRUE(varianttest::WriteUsers(home_, {{"TOP10", "Cy Ng", 10, "1010"}}));
    modal_ = "frmPassword|txtEditStaffID=TOP10|txtEditPassword=1010|btnPasswordOK\n";
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(Menu("mnuLogout"), "");  // nobody logged in: the login dialog
    const std::vector<std::string> shown = {"frmManualMode", "frmScanner", "frmPLCIOCtrl",
                                            "frmDisplayBinsQty"};
    for (const std::string& form : shown) ASSERT_EQ(Ask("SHOW " + form), "") << form;
    ASSERT_TRUE(apptest::MaximisedOverTheArea(Hook(), "frmDisplayBinsQty"));
    ASSERT_NO_FATAL_FAILURE(apptest::ExpectCascadeKeepsEachSize(Hook(), shown, 400, 300));
    ASSERT_NO_FATAL_FAILURE(apptest::ExpectTileGivesEachATile(Hook(), shown));
}

}  // namespace
