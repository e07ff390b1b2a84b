// The variant main window's tape stations, judged from outside: halbreck-variant beside the soft
// PLC laid out as the variant's, a Microscan reel reader on station 1's port and the SECS/GEM
// converter. The start shows each station's last reel from the last-use group; a tape button
// whose station is off or whose reader is closed says so; the reel's required quantity is what
// the host's reel completion compares the taped count with; with the master host's new-reel scan
// forced, the run buttons refuse while a reel on tape 1 has no accepted label scan.
#include "platform/vcl/UITypes.h"
#include "sim/secsgem/Converter.h"
#include "sim/softplc/ControlClient.h"
#include "tests/app/ProgramProcess.h"
#include "tests/variant/app/VariantRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kKavron = "HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron";
const std::string kOrvo = "HKEY_CURRENT_USER\\Software\\ORVO";

using varianttest::Hex;

class TapePanelRunTest : public ::testing::Test, protected varianttest::ProgramRun {
protected:
    void SetUp() override { ASSERT_TRUE(StartSimulator()); }

    void Start()
    {
        ASSERT_TRUE(StartProgram()) << "no operator socket";
        ASSERT_TRUE(HandOverReleased());
    }
    std::vector<apptest::Box> Boxes() const { return apptest::ReadBoxes(home_ / "dialogs.txt"); }
    std::string Text(const std::string& control)
    {
        return ProgramRun::Text("frmMainForm", control);
    }
    void Terminate()
    {
        program_->Signal(SIGTERM);
        EXPECT_EQ(program_->Wait(), 0);
    }
};

// The last-use group's reel of station 1 on its panel; the station's reader opens at the start.
// Its button reaches the reader without a word (the station's processor waits for the reel
// setup, so nothing is triggered yet); station 4, whose scanner is off, is told in the box with
// its caption. Stations 1 and 4 are activated, so their panels are shown to be pressed.
TEST_F(TapePanelRunTest, TheStartShowsTheLastReelsAndATapeButtonOfAClosedStationSaysSo)
{
    const std::string dir = kvtest::Home();
    const std::string control = dir + "/reel1.ctl", pty = dir + "/reel1.pty";
    kvtest::ChildProcess reader({KAVRON_REELSCANNER_EXE, "--control", control, "--link", pty});
    softplc::ControlClient reel;
    ASSERT_TRUE(reel.ConnectWithin(control, 20s));
    // Eight data bits without parity: the simulator's pseudo-terminal carries no parity.
    const std::string settings =
        "[" + kOrvo + "\\SOFTWARE]\r\n\"ActivateScanner1\"=dword:00000001\r\n\r\n" + "[" + kOrvo +
        "\\COMPORT]\r\n\"ComPortScannerNo1DataBits\"=dword:00000004\r\n" +
        "\"ComPortScannerNo1Parity\"=dword:00000000\r\n\r\n" + "[" + kOrvo +
        "\\LastUseData]\r\n\"Tape1ScanLotNo\"=\"BAU-4711\"\r\n" +
        "\"Tape1ScanGroup\"=\"G07\"\r\n\"Tape1ScanQty\"=\"2500\"\r\n" +
        "\"Tape1DisplayTapeQty\"=\"12\"\r\n\"TapeLengthTS1\"=dword:" + Hex(1000) +
        "\r\n\"CTapeLengthTS1\"=dword:" + Hex(900) + "\r\n\r\n" + "[" + kOrvo +
        "\\DEFAULT]\r\n\"ActivatedTS1\"=dword:00000001\r\n\"ActivatedTS4\"=dword:00000001\r\n\r\n" +
        "[" + kKavron + "\\SerialPorts]\r\n\"COM7\"=\"" + pty + "\"\r\n";
    ASSERT_TRUE(LayOut(settings));
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_EQ(Text("lblTape1BauNo"), "BAU-4711");
    EXPECT_EQ(Text("lblTape1Group"), "G07");
    EXPECT_EQ(Text("lblTape1Qty"), "2500");
    EXPECT_EQ(Text("lblTape1QtyTaped"), "12");
    EXPECT_EQ(Text("lblTapeLengthTS1"), "1000");
    EXPECT_EQ(Text("lblCTBalQtyTS1"), "900");
    ASSERT_TRUE(Boxes().empty()) << Boxes()[0].caption << ": " << Boxes()[0].text;
    // Each station shown in the idle button face, its black caption and counts readable on it:
    // station 1 with its reader, station 4 without one.
    for (const char* panel : {"pnlTape1", "pnlTape4"})
        EXPECT_EQ(op_.Command(std::string("COLOR frmMainForm ") + panel).text,
                  std::to_string(vcl::clBtnFace))
            << panel;

    ASSERT_TRUE(reel.Command("LOG CLEAR").ok);
    const auto tape1 = op_.Command("CLICK frmMainForm btnTape1");
    ASSERT_TRUE(tape1.ok) << tape1.text;
    EXPECT_TRUE(Boxes().empty());
    for (const std::string& line : reel.Command("LOG").lines)
        EXPECT_EQ(line.find("<~>"), std::string::npos) << line;

    ASSERT_TRUE(op_.Command("CLICK frmMainForm btnTape4").ok);
    const std::vector<apptest::Box> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Scanner4");
    EXPECT_EQ(boxes[0].text, "COM port is not opened or not activated");
    Terminate();
}

// A tape 1 abort with the master host's unit IDs in the tape: the reel acknowledgement reports
// the reel to the SECS/GEM host as complete (event 105) only when its taped count, DB12.DBW46, is
// the required quantity the main window shows: without it the target would be 0 and the reel of
// 25 incomplete. DB53 is read as an installed machine has it switched on.
TEST_F(TapePanelRunTest, TheHostsReelCompletionComparesTheTapedCountWithTheRequiredQuantity)
{
    secsgemsim::Converter converter("127.0.0.1", 0);
    std::string error;
    ASSERT_TRUE(converter.Start(&error)) << error;
    ASSERT_TRUE(LayOut(
        "[" + kKavron +
        "\\VelmSECSGEM]\r\n\"IPAddressA\"=\"127\"\r\n\"IPAddressB\"=\"0\"\r\n"
        "\"IPAddressC\"=\"0\"\r\n\"IPAddressD\"=\"1\"\r\n\"IPPort\"=dword:" +
        Hex(converter.Port()) +
        "\r\n\"Activate\"=dword:00000001\r\n\"ActivateReelCompletionSummary\"=dword:00000001\r\n"
        "\r\n[" +
        kKavron +
        "\\QuelmMaster]\r\n\"PartialOrFullReelAbortFeatureWithUnitIDInTape\"=dword:00000001\r\n"
        "\r\n[" +
        kOrvo + "\\LastUseData]\r\n\"Tape1ScanQty\"=\"25\"\r\n\r\n[" + kKavron +
        "\\PLC\\ReadDB53]\r\n\"Activated\"=dword:00000001\r\n"));
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(kvtest::WaitFor([&] { return converter.HasHandler(); }, 60s));
    ASSERT_TRUE(TwoExchanges());
    EXPECT_EQ(Text("lblTape1Qty"), "25");

    // The reel holds its required quantity; label word 1 of DB52 adds nothing.
    ASSERT_TRUE(plc_.Command("SET DB12.DBW46 25").ok);
    // The soft PLC's tape 1 abort, DB53.DBX3.2: the program answers it and reports the reel.
    ASSERT_TRUE(Signal("TAPEABORT 1", "DB52.DBX153.1", "", 60s));
    const auto completion = [&] {
        for (const secsgemsim::Frame& f : converter.Frames())
            if (f.Command() == "EVENT_REPORT" && f.Value("EVENT_ID") == "105") return true;
        return false;
    };
    EXPECT_TRUE(kvtest::WaitFor(completion, 30s));
    Terminate();
}

// The master host forces a new reel's label scan; tape 1 is on and shows a reel whose label was
// never accepted (DB52.DBX160.0 clear): Auto Run and Cycle Run post the lock each time and ask
// nothing of the PLC link.
TEST_F(TapePanelRunTest, AReelWithoutAnAcceptedLabelScanKeepsTheRunButtonsBack)
{
    const std::string settings =
        "[" + kKavron + "\\QuelmMaster]\r\n\"ForceNewTapeReelScan\"=dword:00000001\r\n\r\n[" +
        kOrvo + "\\DEFAULT]\r\n\"ActivatedTS1\"=dword:00000001\r\n\r\n[" + kOrvo +
        "\\LastUseData]\r\n\"Tape1ScanLotNo\"=\"BAU-4711\"\r\n\r\n";
    ASSERT_NO_FATAL_FAILURE(LayOut(settings));
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(Text("lblTape1BauNo"), "BAU-4711");
    ASSERT_TRUE(TwoExchanges());
    const std::string lock =
        "posted 1676 : Kavron : Machine is lock from running!! Please scan Tape1 BPL first before "
        "continue to run machine !!";
    const auto posts = [&] {
        size_t n = 0;
        std::ifstream in(home_ / "trace.txt");
        for (std::string l; std::getline(in, l);) n += l == lock;
        return n;
    };
    ASSERT_TRUE(op_.Command("CLICK frmMainForm btnAutoRun").ok);
    EXPECT_TRUE(kvtest::WaitFor([&] { return posts() == 1; }, 30s));
    ASSERT_TRUE(op_.Command("CLICK frmMainForm btnCycleRun").ok);
    EXPECT_TRUE(kvtest::WaitFor([&] { return posts() == 2; }, 30s));
    EXPECT_EQ(Get("DB52.DBX160.0"), 0);
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0].caption << ": " << Boxes()[0].text;

    Terminate();
}

}  // namespace
