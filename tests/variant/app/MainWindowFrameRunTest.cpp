// The variant main window's frame as the operator sees it, on a screen of the demo's size: a
// maximised MDI frame with its caption, the three status rows showing every panel side by side
// at its designed width, and the user panel's lot labels, the references and the run buttons on
// the screen, clear of one another, of the status rows and of the area the child windows take.
#include "tests/variant/app/VariantRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct Area {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Meets(const Area& o) const
    {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
};

std::ostream& operator<<(std::ostream& out, const Area& b)
{
    return out << b.left << "," << b.top << "-" << b.right << "," << b.bottom;
}

class MainWindowFrameRunTest : public ::testing::Test, protected varianttest::ProgramRun {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartSimulator());
        // The screen the demo runs on.
        const auto config = home_ / "screen.json";
        std::ofstream(config) << R"({"screens": [{"name": "demo", "x": 0, "y": 0, )"
                              << R"("width": 1024, "height": 768, "logicalDpi": 96}]})";
        env_["QT_QPA_PLATFORM"] = "offscreen:configfile=" + config.string();
        // Or the demo's display (KAVRON_DEMO_PLATFORM=xcb under Xvfb at that size), where no window
        // manager maximises the frame for it.
        if (const char* platform = std::getenv("KAVRON_DEMO_PLATFORM"); platform && *platform)
            env_["QT_QPA_PLATFORM"] = platform;
        ASSERT_TRUE(StartProgram()) << "no operator socket";
        ASSERT_TRUE(HandOverReleased()) << "the start did not end";
    }
    void TearDown() override
    {
        if (!program_) return;
        program_->Signal(SIGTERM);
        EXPECT_EQ(program_->Wait(), 0);
    }

    std::string Ask(const std::string& line)
    {
        const softplc::ControlClient::Reply r = op_.Command(line);
        return r.ok ? r.text : "ERR " + r.text;
    }
    // "left top right bottom" as the operator hook answers it.
    static bool Parse(const std::string& text, Area& box)
    {
        std::istringstream in(text);
        return bool(in >> box.left >> box.top >> box.right >> box.bottom);
    }
};

TEST_F(MainWindowFrameRunTest, TheFrameIsMaximisedAndEveryPanelAndButtonShowsClearOfTheOthers)
{
    EXPECT_EQ(Ask("STATE frmMainForm"), "maximized");
    EXPECT_EQ(Ask("TEXT frmMainForm"), "VELMARKE - KAVRON  Ver 5.4.1.01 P15");
    Area window;
    ASSERT_TRUE(Parse(Ask("BOUNDS frmMainForm"), window)) << Ask("BOUNDS frmMainForm");
    EXPECT_GE(window.right - window.left, 1000) << window;
    EXPECT_GE(window.bottom - window.top, 700) << window;
    const Area inside{0, 0, window.right - window.left, window.bottom - window.top};

    // Each panel at its designed width from the bar's left edge, the next where it ends; only
    // the last may be cut off at the bar's right edge, and it still shows.
    struct Row {
        const char* bar;
        std::vector<int> widths;
    };
    const Row rows[] = {
        {"barMainStatusBar", {100, 540, 80, 80, 80, 120}},
        {"barMainStatusBar2", {148, 148, 148, 148, 148, 148, 148}},
        {"barMainStatusBar3", {175, 290, 285, 145, 145}},
    };
    for (const Row& row : rows) {
        const std::string panels = Ask(std::string("PANELS frmMainForm ") + row.bar);
        std::istringstream in(panels);
        int width = 0;
        ASSERT_TRUE(in >> width) << panels;
        int end = -1;
        for (size_t i = 0; i < row.widths.size(); ++i) {
            std::string shown;
            ASSERT_TRUE(in >> shown) << row.bar << " has no panel " << i << ": " << panels;
            int left = 0, right = 0;
            ASSERT_EQ(std::sscanf(shown.c_str(), "%d-%d", &left, &right), 2)
                << row.bar << " panel " << i << " does not show: " << panels;
            if (end < 0)
                EXPECT_LE(left, 4) << row.bar << ": its first panel is not at its left edge";
            else
                EXPECT_EQ(left, end) << row.bar << " panel " << i << ": " << panels;
            EXPECT_LE(right, width) << row.bar << " panel " << i << ": " << panels;
            if (i + 1 < row.widths.size())
                EXPECT_EQ(right - left, row.widths[i])
                    << row.bar << " panel " << i << ": " << panels;
            else
                EXPECT_GT(right - left, 100) << row.bar << " last panel: " << panels;
            end = right;
        }
    }

    Area children;
    ASSERT_TRUE(Parse(Ask("CLIENT frmMainForm"), children)) << Ask("CLIENT frmMainForm");
    EXPECT_GT(children.bottom - children.top, 200) << "room left for the child windows";
    const char* const shown[] = {
        "txtLotNo",         "txtStaffID",         "txtTimeStamp",     "txtProduct",
        "lblOperator",      "btnServoRef",        "btnStepperRef",    "btnBowlStop",
        "labelBowlStatus",  "btnCycleRun",        "btnStopRun",       "btnAutoRun",
        "btnEndLot",        "labelMachineStatus", "btnStartLot",      "btnSysPwdSetup",
        "barMainStatusBar", "barMainStatusBar2",  "barMainStatusBar3"};
    std::vector<std::pair<std::string, Area>> boxes;
    for (const char* name : shown) {
        const std::string answer = Ask(std::string("BOUNDS frmMainForm ") + name);
        Area b;
        ASSERT_TRUE(Parse(answer, b)) << name << ": " << answer;
        EXPECT_TRUE(b.left >= inside.left && b.top >= inside.top && b.right <= inside.right &&
                    b.bottom <= inside.bottom)
            << name << " " << b << " is not on the screen " << inside;
        EXPECT_FALSE(b.Meets(children))
            << name << " " << b << " under the child windows " << children;
        for (const auto& [other, o] : boxes)
            EXPECT_FALSE(b.Meets(o)) << name << " " << b << " over " << other << " " << o;
        boxes.emplace_back(name, b);
    }
}

}  // namespace

// A restore by the window system leaves the frame in its normal state for a moment only: the
// resize that follows puts it back to maximised, over the whole screen again.
TEST_F(MainWindowFrameRunTest, AResizedFrameIsMaximisedAgain)
{
    const std::string full = Ask("BOUNDS frmMainForm");
    ASSERT_EQ(Ask("STATE frmMainForm"), "maximized");
    ASSERT_EQ(Ask("RESTORE frmMainForm"), "");
    EXPECT_TRUE(kvtest::WaitFor(
        [&] {
            return Ask("STATE frmMainForm") == "maximized" && Ask("BOUNDS frmMainForm") == full;
        },
        10s))
        << Ask("STATE frmMainForm") << " " << Ask("BOUNDS frmMainForm") << ", was " << full;
}

namespace {

// The third status row is bold but for the SECS/GEM communication and control states.
TEST_F(MainWindowFrameRunTest, TheThirdStatusRowIsBoldButForTheSecsGemStates)
{
    const std::string panels = Ask("PANELS frmMainForm barMainStatusBar3");
    std::istringstream in(panels);
    int width = 0;
    ASSERT_TRUE(in >> width) << panels;
    const bool bold[] = {true, false, false, true, true};
    for (size_t i = 0; i < std::size(bold); ++i) {
        std::string shown;
        ASSERT_TRUE(in >> shown) << "no panel " << i << ": " << panels;
        ASSERT_NE(shown, "-") << "panel " << i << " does not show: " << panels;
        EXPECT_EQ(shown.back() == 'b', bold[i]) << "panel " << i << ": " << panels;
    }
}

// The tool buttons stand side by side from the bar's left edge; the detape button, hidden while
// detaper 1 is off, leaves no gap where it would be.
TEST_F(MainWindowFrameRunTest, TheToolButtonsLeaveNoGapForTheHiddenDetapeButton)
{
    EXPECT_EQ(Ask("BOUNDS frmMainForm btnDetape"), "hidden");
    const char* const buttons[] = {"btnPassword",         "btnExit",         "btnStartLot",
                                   "btnBinSorter",        "btnMachineSetup", "btnManualMode",
                                   "btnErrMsgHistory",    "btnTester",       "btnBarcode",
                                   "btnProductDirectory", "btnBinDef",       "btnReelType",
                                   "btnShiftSetup",       "btnLotControl",   "btnEditErrMsg",
                                   "btnSysSetup",         "btnSysPwdSetup"};
    std::vector<std::pair<Area, std::string>> boxes;
    for (const char* name : buttons) {
        Area b;
        const std::string answer = Ask(std::string("BOUNDS frmMainForm ") + name);
        ASSERT_TRUE(Parse(answer, b)) << name << ": " << answer;
        boxes.emplace_back(b, name);
    }
    std::sort(boxes.begin(), boxes.end(),
              [](const auto& a, const auto& b) { return a.first.left < b.first.left; });
    for (size_t i = 1; i < boxes.size(); ++i) {
        EXPECT_EQ(boxes[i].first.top, boxes[0].first.top) << boxes[i].second;
        EXPECT_LE(boxes[i].first.left - boxes[i - 1].first.right, 2)
            << "a gap between " << boxes[i - 1].second << " " << boxes[i - 1].first << " and "
            << boxes[i].second << " " << boxes[i].first;
    }
}

}  // namespace
