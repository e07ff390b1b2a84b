// The variant program's manual-mode window, judged from outside: halbreck-variant beside the soft
// PLC laid out as the variant's. Its steps reach the program's own objects: a reel abort sends the
// tape block's manual abort mode and is refused while the machine runs, the QA sample's auto cut
// drops the station's DB51 request bit, the "PC<->PLC Global Object" group shows the worker's
// cycle, the test GRR's quantity and cycles go out in DB52 and the clamper panels follow DB53. The
// worker's lifespan check at every run start reports each counter over its limit and turns its
// edit red until the operator resets it.
#include "sim/softplc/ControlClient.h"
#include "tests/app/ProgramProcess.h"
#include "tests/variant/app/VariantRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace std::chrono_literals;
using varianttest::Key;

const std::string kKavron = "HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron";
const std::string kTapeSetting = "HKEY_CURRENT_USER\\Software\\Orvo\\TapeSetting";
const std::string kRed = std::to_string(0x0000FF);
const std::string kLime = std::to_string(0x00FF00);
// Two ASCII characters in one mailbox word: "01" and "02".
const std::string kText01 = std::to_string(0x3031);
const std::string kText02 = std::to_string(0x3032);

class ManualModeRunTest : public ::testing::Test, protected varianttest::ProgramRun {
protected:
    void SetUp() override { ASSERT_TRUE(StartSimulator()); }

    void Start()
    {
        ASSERT_TRUE(StartProgram()) << "no operator socket";
        ASSERT_TRUE(kvtest::WaitFor([&] { return Traced("show hand-over released"); }, 60s));
        ASSERT_TRUE(TwoExchanges());
    }
    std::vector<apptest::Box> Boxes() const { return apptest::ReadBoxes(home_ / "dialogs.txt"); }
    bool Logged(const std::string& entry)
    {
        const std::vector<std::string> log = plc_.Command("LOG").lines;
        return std::find(log.begin(), log.end(), entry) != log.end();
    }
    std::string Colour(const std::string& control)
    {
        const auto r = op_.Command("COLOR frmManualMode " + control);
        return r.ok ? r.text : "ERR " + r.text;
    }
    // The error window's lines that hold `text`.
    long Posted(const std::string& text)
    {
        const auto errors = op_.Command("LINES frmErrorMsg txtErrorMsg");
        return long(std::count_if(errors.lines.begin(), errors.lines.end(),
                                  [&](auto& l) { return l.find(text) != std::string::npos; }));
    }
    std::string ErrorLines()
    {
        std::string all;
        for (const std::string& l : op_.Command("LINES frmErrorMsg txtErrorMsg").lines)
            all += l + "\n";
        return all;
    }
    // The machine stopped as a stop request stops it, held only until the soft PLC has stopped:
    // the program's next exchange writes its own request back, so the next start is not refused.
    bool Stop()
    {
        return kvtest::WaitFor(
            [&] {
                plc_.Command("SET DB1.DBX2.0 1");
                plc_.Command("SYNC 2");
                return apptest::StatusField(plc_.Command("STATUS").text, "stopped") == 1;
            },
            30s);
    }
    void Terminate()
    {
        program_->Signal(SIGTERM);
        EXPECT_EQ(program_->Wait(), 0);
    }
};

// The tape block's manual abort mode 2: Abort Reel of station 4 on the stopped machine asks first,
// then sends "MR" with "02" in the mailbox. While the machine runs, Abort Reel of station 6 is
// refused with its box and nothing reaches the soft PLC.
TEST_F(ManualModeRunTest, AbortReelSendsTheTapeBlocksManualModeOnlyWhileTheMachineStands)
{
    ASSERT_TRUE(varianttest::ImportSettings(
        home_, Key(kTapeSetting, "\"TapeAbortManual\"=dword:00000002\r\n")));
    // Manual mode's presses ask the level of the one pressing: an operator logs in at the start.
    ASSERT_TRUE(varianttest::WriteUsers(home_, {{"OP5", "Bo Tan", 5, "5151"}}));
    modal_ = "frmPassword|txtEditStaffID=OP5|txtEditPassword=5151|btnPasswordOK\n";
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(Menu("mnuLogout"), "");  // nobody logged in: the login dialog
    ASSERT_TRUE(plc_.Command("LOG CLEAR").ok);
    ASSERT_TRUE(op_.Command("SHOW frmManualMode").ok);
    const auto abort4 = OnItsPage("CLICK frmManualMode btnTape4NewReel");
    ASSERT_TRUE(abort4.ok) << abort4.text;
    EXPECT_TRUE(kvtest::WaitFor([&] { return Logged("MAILBOX MR " + kText02); }, 30s))
        << "the abort of station 4 with mode 2";
    EXPECT_FALSE(Logged("REQUEST DBX3.2")) << "mode 2 is no request bit";
    std::vector<apptest::Box> boxes = Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().caption, "Manual Mode - Tape4");
    EXPECT_EQ(boxes.back().text, "Are you sure want to abort reel ?");

    ASSERT_TRUE(IntoAuto()) << "the machine does not go into auto";
    ASSERT_TRUE(TwoExchanges());
    const std::string length = Text("frmMainForm", "lblTapeLengthTS6");
    ASSERT_TRUE(plc_.Command("LOG CLEAR").ok);
    const size_t before = Boxes().size();
    ASSERT_TRUE(op_.Command("SHOW frmManualMode").ok);
    ASSERT_TRUE(OnItsPage("CLICK frmManualMode btnTape6NewReel").ok);
    boxes = Boxes();
    ASSERT_EQ(boxes.size(), before + 1);
    EXPECT_EQ(boxes.back().caption, "Manual Mode - Tape6");
    EXPECT_EQ(boxes.back().text, "=>Machine is not in STOP mode.");
    ASSERT_TRUE(TwoExchanges());
    const std::vector<std::string> log = plc_.Command("LOG").lines;
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) {
                                return l.rfind("MAILBOX MT", 0) == 0 || l == "REQUEST DBX3.4";
                            }),
              0);
    EXPECT_EQ(Text("frmMainForm", "lblTapeLengthTS6"), length);
    Terminate();
}

// With the QA sample's auto cut, the operator's sample requests of stations 2 and 5 raise their
// DB51 bits; Abort Reel of station 2 drops DB51.DBX12.1 and frees its request button, that of
// station 5 drops no bit but frees its button too. Both aborts go out with mode 1 ("01").
TEST_F(ManualModeRunTest, AbortReelEndsAPendingQaSampleAndDropsItsAutoCutBit)
{
    ASSERT_TRUE(
        varianttest::ImportSettings(home_, Key(kTapeSetting,
                                               "\"TapeAbortQASampleAutoCut\"=dword:00000001\r\n"
                                               "\"TapeAbortManual\"=dword:00000001\r\n")));
    // Manual mode's presses ask the level of the one pressing: an operator logs in at the start.
    ASSERT_TRUE(varianttest::WriteUsers(home_, {{"OP5", "Bo Tan", 5, "5151"}}));
    modal_ = "frmPassword|txtEditStaffID=OP5|txtEditPassword=5151|btnPasswordOK\n";
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(Menu("mnuLogout"), "");  // nobody logged in: the login dialog
    struct Station {
        int n;
        std::string bit, mailbox;
        long after;
    };
    for (const Station& s : {Station{2, "DB51.DBX12.1", "MAILBOX MP " + kText01, 0},
                             Station{5, "DB51.DBX16.0", "MAILBOX MS " + kText01, 1}}) {
        SCOPED_TRACE("station " + std::to_string(s.n));
        const std::string sampling =
            "CLICK frmMachineDataSetup btnTS" + std::to_string(s.n) + "Sampling";
        // The operator goes from the machine setup's window to manual mode's and back.
        ASSERT_TRUE(op_.Command("SHOW frmMachineDataSetup").ok);
        const auto request = OnItsPage(sampling);
        ASSERT_TRUE(request.ok) << request.text;
        ASSERT_TRUE(kvtest::WaitFor([&] { return Get(s.bit) == 1; }, 30s));
        ASSERT_FALSE(op_.Command(sampling).ok) << "the request button waits for the sample";

        ASSERT_TRUE(plc_.Command("LOG CLEAR").ok);
        ASSERT_TRUE(op_.Command("SHOW frmManualMode").ok);
        const auto abort =
            OnItsPage("CLICK frmManualMode btnTape" + std::to_string(s.n) + "NewReel");
        ASSERT_TRUE(abort.ok) << abort.text;
        EXPECT_TRUE(kvtest::WaitFor([&] { return Logged(s.mailbox); }, 30s));
        EXPECT_EQ(Get(s.bit), s.after);
        ASSERT_TRUE(op_.Command("SHOW frmMachineDataSetup").ok);
        const auto again = op_.Command(sampling);
        EXPECT_TRUE(again.ok) << "the request button is free again: " << again.text;
    }
    Terminate();
}

// The window's indicators and the blocks behind its pages: the group's activity text follows the
// soft PLC's activity word; the test GRR of a supervisor writes its quantity and cycles to
// DB52.DBW200 and DBW202 and sends "TR" "01"; a fitted test station's clamper panel shows
// DB53.DBX2.0 as "Probe Close" in red, then "Probe Open" in lime.
TEST_F(ManualModeRunTest, TheWindowShowsTheCycleAndSendsAndReadsItsBlocks)
{
    // DB53 read as on an installed machine.
    ASSERT_TRUE(varianttest::ImportSettings(
        home_, Key(kKavron + "\\PLC\\ReadDB53", "\"Activated\"=dword:00000001\r\n")));
    ASSERT_TRUE(varianttest::WriteUsers(home_, {{"SUP8", "Ann Lee", 8, "954"}}));
    modal_ = "frmPassword|txtEditStaffID=SUP8|txtEditPassword=954|btnPasswordOK\n";
    ASSERT_NO_FATAL_FAILURE(Start());

    // The soft PLC counts its activity word up every scan: the text shows a value it has held
    // since the wait began.
    const long from = Get("DB1.DBW8");
    long shown = -1;
    EXPECT_TRUE(kvtest::WaitFor(
        [&] {
            shown = std::strtol(Text("frmManualMode", "lblStaticActivity").c_str(), nullptr, 10);
            return shown >= from;
        },
        30s))
        << Text("frmManualMode", "lblStaticActivity") << " before " << from;
    EXPECT_LE(shown, Get("DB1.DBW8"));

    ASSERT_EQ(Menu("mnuLogout"), "");
    ASSERT_EQ(Text("frmMainForm", "txtStaffID"), "SUP8");
    ASSERT_TRUE(op_.Command("SHOW frmManualMode").ok);
    ASSERT_TRUE(OnItsPage("SET frmManualMode meditTestGRRQty 12").ok);
    ASSERT_TRUE(OnItsPage("SET frmManualMode meditTestGRRCycle 07").ok);
    ASSERT_TRUE(plc_.Command("LOG CLEAR").ok);
    ASSERT_TRUE(op_.Command("CLICK frmManualMode btnTestGRR").ok);
    EXPECT_TRUE(kvtest::WaitFor([&] { return Logged("MAILBOX TR " + kText01); }, 30s));
    EXPECT_EQ(Get("DB52.DBW200"), 12);
    EXPECT_EQ(Get("DB52.DBW202"), 7);

    ASSERT_TRUE(op_.Command("SHOW frmModuleSetupForm").ok);
    ASSERT_TRUE(OnItsPage("CHECK frmModuleSetupForm cbTest1 1").ok);
    for (const auto& row :
         {std::tuple{"1", kRed, "Probe Close"}, std::tuple{"0", kLime, "Probe Open"}}) {
        const char* bit = std::get<0>(row);
        const std::string& colour = std::get<1>(row);
        const char* text = std::get<2>(row);
        SCOPED_TRACE(std::string("DB53.DBX2.0 ") + bit);
        ASSERT_TRUE(plc_.Command(std::string("SET DB53.DBX2.0 ") + bit).ok);
        EXPECT_TRUE(kvtest::WaitFor(
            [&] {
                return Colour("PnlManualMCNo1Clamper") == colour &&
                       Text("frmManualMode", "PnlManualMCNo1Clamper") == text;
            },
            30s))
            << Colour("PnlManualMCNo1Clamper") << " "
            << Text("frmManualMode", "PnlManualMCNo1Clamper");
    }
    Terminate();
}

// The worker's check at each run start, over counters the soft PLC holds at the start: test probe
// 2, chute B1 and other counters 5 and 30 are over their limits and are reported in that order
// and turn red; a counter at its limit and one without a limit are not. At the next run start
// the counters still over are reported again; the reset probe is not, and the counter that has
// passed its limit since is.
TEST_F(ManualModeRunTest, EachRunStartReportsEveryCounterOverItsLimitUntilItIsReset)
{
    struct Counter {
        std::string address, limitName, edit, label;
        long value, limit;
        bool over;
    };
    std::vector<Counter> counters = {
        {"DB18.DBD0", "TestProbeCounterLimit1", "txtTestProbe1", "Test Probe 1", 9999, 0, false},
        {"DB18.DBD4", "TestProbeCounterLimit2", "txtTestProbe2", "Test Probe 2", 101, 100, true},
        {"DB18.DBD40", "SorterChuteCounterLimit3", "txtSorterB1", "Sorter Chute B1", 101, 100,
         true},
        {"DB18.DBD112", "OtherLifeSpanCounterLimit5", "txtOtherLifeSpanCounter5",
         "Tp4 SealActuator", 101, 100, true},
        {"DB18.DBD192", "OtherLifeSpanCounterLimit13", "txtOtherLifeSpanCounter13", "Tape4 Cutter",
         500, 500, false},
        {"DB18.DBD260", "OtherLifeSpanCounterLimit30", "txtOtherLifeSpanCounter30",
         "ModuleLifeSpan42", 4000000000, 3999999999, true},
    };
    // The operator of level 5 may reset a counter.
    std::string values =
        "\"Activated\"=dword:00000001\r\n\"ResetErrorPasswordLevel\"=dword:00000005\r\n";
    for (const Counter& c : counters) {
        values += "\"" + c.limitName + "\"=dword:" + varianttest::Hex(c.limit) + "\r\n";
        ASSERT_TRUE(plc_.Command("SET " + c.address + " " + std::to_string(c.value)).ok);
    }
    ASSERT_TRUE(varianttest::ImportSettings(home_, Key(kKavron + "\\LifeSpanCounter", values)));
    ASSERT_TRUE(varianttest::WriteUsers(home_, {{"OP5", "Bo Tan", 5, "5151"}}));
    modal_ = "frmPassword|txtEditStaffID=OP5|txtEditPassword=5151|btnPasswordOK\n";
    ASSERT_NO_FATAL_FAILURE(Start());
    // A counter is named by its label as the window shows it: the probes' stored labels, which
    // the window's first showing at the start put in place of the design's captions.
    for (int n = 1; n <= 2; ++n) {
        Counter& probe = counters[size_t(n - 1)];
        probe.label = Text("frmManualMode", "lblDescription" + std::to_string(n));
        ASSERT_EQ(probe.label.rfind("Test Probe", 0), 0u) << probe.label;
    }
    const auto message = [](const Counter& c) {
        return " : " + c.label + " reach lifespan limit!! Please CHANGE material!!";
    };

    ASSERT_TRUE(IntoAuto()) << "the machine does not go into auto";
    EXPECT_TRUE(kvtest::WaitFor([&] { return Posted(message(counters[5])) == 1; }, 30s))
        << ErrorLines();
    std::vector<std::string> reported;
    for (const std::string& l : op_.Command("LINES frmErrorMsg txtErrorMsg").lines)
        for (const Counter& c : counters)
            if (l.find(message(c)) != std::string::npos) reported.push_back(c.label);
    EXPECT_EQ(reported, (std::vector<std::string>{counters[1].label, "Sorter Chute B1",
                                                  "Tp4 SealActuator", "ModuleLifeSpan42"}));
    for (const Counter& c : counters)
        EXPECT_EQ(Colour(c.edit) == kRed, c.over) << c.edit << " " << Colour(c.edit);

    // Other counter 13 passes its limit during the run; the stop's refresh reads it.
    ASSERT_TRUE(plc_.Command("SET DB18.DBD192 501").ok);
    ASSERT_TRUE(Stop());
    EXPECT_TRUE(kvtest::WaitFor(
        [&] { return Text("frmManualMode", "txtOtherLifeSpanCounter13") == "501"; }, 30s));

    // The operator resets test probe 2: the soft PLC's counter and the edit go back to 0.
    ASSERT_EQ(Menu("mnuLogout"), "");
    ASSERT_EQ(Text("frmMainForm", "txtStaffID"), "OP5");
    const size_t before = Boxes().size();
    ASSERT_TRUE(op_.Command("SHOW frmManualMode").ok);
    ASSERT_TRUE(OnItsPage("DBLCLICK frmManualMode txtTestProbe2").ok);
    const std::vector<apptest::Box> boxes = Boxes();
    ASSERT_EQ(boxes.size(), before + 1);
    EXPECT_EQ(boxes.back().caption, "LifeSpan Counter");
    EXPECT_EQ(boxes.back().text, "RESET " + counters[1].label + " lifespan counter?");
    EXPECT_TRUE(kvtest::WaitFor([&] { return Get("DB18.DBD4") == 0; }, 30s));
    EXPECT_EQ(Text("frmManualMode", "txtTestProbe2"), "0");
    EXPECT_NE(Colour("txtTestProbe2"), kRed);

    ASSERT_TRUE(IntoAuto()) << "the machine does not start again";
    EXPECT_TRUE(kvtest::WaitFor([&] { return Posted(message(counters[5])) == 2; }, 30s))
        << ErrorLines();
    EXPECT_EQ(Posted(message(counters[1])), 1) << "the reset probe is not reported again";
    EXPECT_EQ(Posted(message(counters[2])), 2);
    EXPECT_EQ(Posted(message(counters[3])), 2);
    EXPECT_EQ(Posted(message(counters[4])), 1) << "one count over its limit";
    EXPECT_EQ(Posted(message(counters[0])), 0) << "no limit";
    EXPECT_EQ(Colour("txtOtherLifeSpanCounter13"), kRed);
    EXPECT_NE(Colour("txtTestProbe2"), kRed);
    Terminate();
}

}  // namespace
