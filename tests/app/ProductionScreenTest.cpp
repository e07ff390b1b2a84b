// The windows inside the main window as the operator finds them, on a screen of the station's
// size: the production screen the start leaves up (the bin display, or the detape window with
// detaper 1 on) maximised over the whole area, and the Window menu's commands keeping each window
// it arranges whole.
#include "platform/db/Pxlib.h"
#include "sim/masterdata/MasterDataSim.h"
#include "sim/softplc/ControlClient.h"
#include "tests/app/ChildWindows.h"
#include "tests/app/ProgramProcess.h"
#include "tests/app/XDisplay.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::string kKavron = "HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron";
// Detaper 1 switched on: the detape window is the production screen.
const std::string kDetapeOn =
    "[" + kKavron + "\\Detape\\1]\r\n\"DetapeActivated\"=dword:00000001\r\n\r\n";

class ProductionScreen : public ::testing::Test {
protected:
    void SetUp() override { home_ = apptest::FreshProgramHome(); }
    void TearDown() override
    {
        if (program_) {
            program_->Signal(SIGTERM);
            EXPECT_EQ(program_->Wait(), 0);
        }
        program_.reset();
        plcProcess_.reset();
        display_.reset();
    }

    // Starts the program with the given settings on top of its first start's, and waits until
    // its start has ended: the master timer's first tick is traced as it begins, and the hook
    // answers after it (the tick closes the windows the user may not see, a minimised one again
    // on each tick). With `login` each Logout command that finds nobody logged in logs in the next
    // of the users (a supervisor of level 10 unless the test names others); with
    // `onX` the program shows itself on an X server of the station's screen size.
    void Start(const std::string& settings, bool login = false, bool onX = false)
    {
        plcProcess_ = std::make_unique<kvtest::SoftPlcProcess>();
        ASSERT_TRUE(plc_.ConnectWithin(kvtest::SoftPlcControlPath(), 20s));
        apptest::Environment env = apptest::ProgramEnvironment(home_);
        ASSERT_EQ(apptest::FirstStart(KAVRON_HALBRECK_EXE, home_, env), 0);
        if (!settings.empty()) {
            const fs::path reg = home_ / "screen.reg";
            std::ofstream(reg) << "REGEDIT4\r\n\r\n" << settings;
            ASSERT_EQ(apptest::RunToEnd(KAVRON_REGEDIT_EXE, {"import", reg.string()}, home_, env),
                      0);
        }
        // The station's screen, or the demo's display (KAVRON_DEMO_PLATFORM=xcb under Xvfb at
        // that size), where no window manager maximises a window for it.
        const fs::path screen = home_ / "screen.json";
        std::ofstream(screen) << R"({"screens": [{"name": "station", "x": 0, "y": 0, )"
                              << R"("width": 1024, "height": 768, "logicalDpi": 96}]})";
        env["QT_QPA_PLATFORM"] = "offscreen:configfile=" + screen.string();
        if (const char* platform = std::getenv("KAVRON_DEMO_PLATFORM"); platform && *platform)
            env["QT_QPA_PLATFORM"] = platform;
        if (onX) {
            display_ = std::make_unique<apptest::XDisplay>(home_);
            ASSERT_NE(display_->Name(), "") << "Xvfb did not start (scripts/setup installs it)";
            display_->AddTo(env);
        }
        const std::string socket = (home_ / "operator.ctl").string();
        trace_ = home_ / "trace.txt";
        env["KAVRON_TEST_OPERATOR"] = socket;
        env["KAVRON_TEST_TRACE"] = trace_.string();
        env["KAVRON_TEST_DIALOGS"] = (home_ / "dialogs.txt").string();
        if (login) {
            const fs::path db = home_ / "DB";
            fs::create_directories(db);
            ASSERT_EQ(masterdatasim::WriteTable(db / "access.DB",
                                                {{"Staff ID", pxfAlpha, 9},
                                                 {"Name", pxfAlpha, 35},
                                                 {"Access Level", pxfShort, 2},
                                                 {"Password", pxfAlpha, 9}},
                                                1, users_),
                      "");
            std::string modal;
            for (const auto& user : users_)
                modal += "frmPassword|txtEditStaffID=" + std::get<std::string>(user[0]) +
                         "|txtEditPassword=" + std::get<std::string>(user[3]) + "|btnPasswordOK\n";
            env["KAVRON_TEST_MODAL"] = modal;
        }
        program_ = std::make_unique<apptest::ProgramProcess>(
            KAVRON_HALBRECK_EXE, std::vector<std::string>{}, home_, env, "halbreck.log");
        ASSERT_TRUE(op_.ConnectWithin(socket, 120s)) << "no operator socket";
        ASSERT_TRUE(kvtest::WaitFor(
            [&] {
                for (const std::string& line : apptest::ReadLines(trace_))
                    if (line.rfind("tick ", 0) == 0) return true;
                return false;
            },
            120s))
            << "the start did not end";
    }

    std::string Ask(const std::string& line)
    {
        const softplc::ControlClient::Reply r = op_.Command(line);
        return r.ok ? r.text : "ERR " + r.text;
    }

    fs::path home_, trace_;
    // The users a login start writes, the login dialog answered by each in turn.
    std::vector<std::vector<masterdatasim::PxValue>> users_ = {{"TOP10", "Cy Ng", 10, "1010"}};
    std::unique_ptr<apptest::XDisplay> display_;
    std::unique_ptr<kvtest::SoftPlcProcess> plcProcess_;
    softplc::ControlClient plc_, op_;
    std::unique_ptr<apptest::ProgramProcess> program_;
};

// The start ends with its production screen maximised over the whole area, and it stays so while
// the master timer ticks: the bin display, or with detaper 1 on the detape window and its button.
TEST_F(ProductionScreen, TheStartLeavesTheBinDisplayMaximised)
{
    ASSERT_NO_FATAL_FAILURE(Start(""));
    EXPECT_TRUE(apptest::MaximisedOverTheArea([this](const std::string& l) { return Ask(l); },
                                              "frmDisplayBinsQty"));
    EXPECT_EQ(Ask("BOUNDS frmMainForm btnDetape"), "hidden");
}

// The detape window is a window of its own, shown while the main window's frame is not up yet: on
// an X server it ends the start over that frame, not under it. The windows the start minimised
// are icons in the frame, each drawn with its caption as the frame is brought up over it.
TEST_F(ProductionScreen, WithDetapeOnTheStartLeavesTheDetapeWindowMaximisedOnTop)
{
    ASSERT_NO_FATAL_FAILURE(Start(kDetapeOn, false, true));
    const auto ask = [this](const std::string& l) { return Ask(l); };
    EXPECT_TRUE(apptest::MaximisedOverTheArea(ask, "frmDetape"));
    EXPECT_NE(Ask("BOUNDS frmMainForm btnDetape"), "hidden");
    EXPECT_TRUE(
        apptest::ComesOnTopOf(*display_, Ask("TEXT frmDetape"), Ask("TEXT frmMainForm"), 20s));
    // Under it, the windows the start minimised are icons the operator can read, none black.
    ASSERT_EQ(Ask("SHOW frmMainForm"), "");
    EXPECT_TRUE(apptest::EveryMinimisedIconIsDrawn(*display_, ask, 20s));
    // The bin display, left normal under it, is a window the operator can read, not a title bar.
    EXPECT_TRUE(apptest::NormalAboveTheIcons(ask, "frmDisplayBinsQty"));
}

// Window > Cascade with manual mode, Scanner Diagnostic, the PLC I/O monitor and the bin display
// shown: each keeps its size, a step from the one before; Tile then gives each a tile.
TEST_F(ProductionScreen, CascadeAndTileKeepEachWindowWhole)
{
    ASSERT_NO_FATAL_FAILURE(Start("", true));
    const auto ask = [this](const std::string& l) { return Ask(l); };
    ASSERT_EQ(Ask("MENU frmMainForm mnuLogout"), "");  // nobody logged in: the login dialog
    const std::vector<std::string> shown = {"frmManualMode", "frmScanner", "frmPLCIOCtrl",
                                            "frmDisplayBinsQty"};
    for (const std::string& form : shown) ASSERT_EQ(Ask("SHOW " + form), "") << form;
    ASSERT_TRUE(apptest::MaximisedOverTheArea(ask, "frmDisplayBinsQty"));
    ASSERT_NO_FATAL_FAILURE(apptest::ExpectCascadeKeepsEachSize(ask, shown, 400, 300));
    ASSERT_NO_FATAL_FAILURE(apptest::ExpectTileGivesEachATile(ask, shown));
}

// The tool buttons whose commands open a window beside the main window (Bins, Manual, Machine,
// Scanner, History): each click brings its window up out of the state the start left it in (the
// bin display maximised, the others minimised), a tile of its own inside the area. Bins goes
// first: once another button has tiled the windows, the bin display is a tile already.
TEST_F(ProductionScreen, EachWindowToolButtonBringsItsWindowUpWhole)
{
    ASSERT_NO_FATAL_FAILURE(Start("", true));
    const auto ask = [this](const std::string& l) { return Ask(l); };
    ASSERT_EQ(Ask("MENU frmMainForm mnuLogout"), "");  // nobody logged in: the login dialog
    apptest::Bounds area;
    ASSERT_TRUE(apptest::MdiArea(ask, area));
    const struct {
        const char* button;
        const char* form;
        const char* left;  // the state the start left the window in
    } buttons[] = {
        {"btnBinSorter", "frmDisplayBinsQty", "maximized"},
        {"btnManualMode", "frmManualMode", "minimized"},
        {"btnMachineSetup", "frmMachineDataSetup", "minimized"},
        {"btnBarcode", "frmScanner", "minimized"},
        {"btnErrMsgHistory", "frmErrHistory", "minimized"},
    };
    for (const auto& [button, form, left] : buttons) {
        SCOPED_TRACE(button);
        ASSERT_EQ(Ask("STATE " + std::string(form)), left) << "as the start leaves it";
        ASSERT_EQ(Ask("CLICK frmMainForm " + std::string(button)), "");
        EXPECT_EQ(Ask("VISIBLE " + std::string(form)), "1");
        EXPECT_EQ(Ask("STATE " + std::string(form)), "normal") << "still as the start left it";
        apptest::Bounds b;
        ASSERT_TRUE(apptest::ParseBounds(Ask("BOUNDS " + std::string(form)), b));
        // A tile beside the windows opened before it, not a title bar alone.
        EXPECT_GE(b.Width(), 100) << b;
        EXPECT_GE(b.Height(), 60) << b;
        EXPECT_TRUE(b.left >= area.left && b.top >= area.top && b.left < area.right &&
                    b.top < area.bottom)
            << b << " outside the area " << area;
    }
}

}  // namespace

// The windows behind a level are refused to the scripted operator as their menu items refuse the
// one logged in: the setup list's (level 8) logged out and at level 5, taken at level 8.
TEST_F(ProductionScreen, AWindowBehindALevelIsShownOnlyToALevelItsMenuItemLetsIn)
{
    struct Row {
        const char* form;
        const char* item;
        int level;
    };
    // Machine Setup and manual mode wait as icons from the start: shown, but not brought up.
    const Row rows[] = {{"frmSystemSetupForm", "mnuSystemSetup", 8},
                        {"frmModuleSetupForm", "mnuModuleSetup", 8},
                        {"frmMachineDataSetup", "mnuMachineSetup", 5},
                        {"frmManualMode", "mnuManualMode", 5}};
    users_ = {{"OP5", "Bo Tan", 5, "5151"}, {"SUP8", "Ann Lee", 8, "8181"}};
    ASSERT_NO_FATAL_FAILURE(Start("", true));
    const auto expect = [&](int level) {
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.form) + " at level " + std::to_string(level));
            const std::string shown = Ask(std::string("SHOW ") + r.form);
            EXPECT_EQ(shown, level >= r.level ? std::string()
                                              : std::string("ERR ") + r.form +
                                                    " is opened by its menu item, which "
                                                    "refuses: " +
                                                    r.item + " is disabled");
        }
    };
    expect(0);
    ASSERT_EQ(Ask("MENU frmMainForm mnuLogout"), "");  // nobody logged in: the login dialog
    expect(5);
    ASSERT_EQ(Ask("MENU frmMainForm mnuLogout"), "");  // the logout, then the next login
    ASSERT_EQ(Ask("MENU frmMainForm mnuLogout"), "");
    expect(8);
}
