// The variant program's tape stations, judged from outside: halbreck-variant beside the soft PLC
// laid out as the variant's, a Microscan reel reader on station 1's port and the QM host's
// simulator. The worker cycle counts a station's reel through the tester form's station, so a
// restarted counter keeps what was taped; a QA tape sample the operator asked for ends in the QA
// dialog with its DB51 request bit down and the request button free again; the QM host's new lot
// runs the lot start's tape and lot-data steps on the program's own windows.
#include "platform/db/Pxlib.h"
#include "platform/plc32/Image.h"
#include "sim/masterdata/MasterDataSim.h"
#include "sim/qmhost/QmHost.h"
#include "sim/softplc/ControlClient.h"
#include "sim/visionpc/VisionPC.h"
#include "tests/app/ProgramProcess.h"
#include "tests/variant/app/VariantRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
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
using varianttest::Key;

class TapeStationRunTest : public ::testing::Test, protected varianttest::ProgramRun {
protected:
    void SetUp() override { ASSERT_TRUE(StartSimulator()); }

    void Start()
    {
        ASSERT_TRUE(StartProgram()) << "no operator socket";
        ASSERT_TRUE(kvtest::WaitFor([&] { return Traced("show hand-over released"); }, 60s));
    }
    std::string Text(const std::string& form, const std::string& control)
    {
        const auto r = op_.Command("TEXT " + form + " " + control);
        return r.ok ? r.text : "ERR " + r.text;
    }
    std::vector<apptest::Box> Boxes() const { return apptest::ReadBoxes(home_ / "dialogs.txt"); }
    void Terminate()
    {
        program_->Signal(SIGTERM);
        EXPECT_EQ(program_->Wait(), 0);
    }
    // Station 1's Microscan reader on COM7, eight data bits without parity (the simulator's
    // pseudo-terminal carries no parity), and the station's scanner switched on.
    std::string ReaderSettings(const std::string& pty) const
    {
        return Key(kOrvo + "\\SOFTWARE", "\"ActivateScanner1\"=dword:00000001\r\n") +
               Key(kOrvo + "\\COMPORT",
                   "\"ComPortScannerNo1DataBits\"=dword:00000004\r\n"
                   "\"ComPortScannerNo1Parity\"=dword:00000000\r\n") +
               Key(kKavron + "\\SerialPorts", "\"COM7\"=\"" + pty + "\"\r\n");
    }
};

// Tape 1's count goes through the tester form's station: the count window shows the station's
// accumulated reel plus the soft PLC's count, a count that falls (the soft PLC restarted it)
// keeps what was counted before, and the registry holds both counters.
TEST_F(TapeStationRunTest, TheWorkerCountsATapeStationsReelThroughTheStationsCounterRule)
{
    ASSERT_TRUE(LayOut(
        Key(kKavron + "\\TapeStation\\Tape1", "\"CounterAccumulated\"=dword:" + Hex(1000) +
                                                  "\r\n\"CounterCurrent\"=dword:00000000\r\n")));
    ASSERT_NO_FATAL_FAILURE(Start());
    // The soft PLC's tape counts with their change bit; its counter restart sets them to 0.
    struct Step {
        std::string command;
        std::string total;
    };
    for (const Step& s : {Step{"TAPE 1 25", "1025"}, Step{"TAPE 1 15", "1040"},
                          Step{"COUNTERS RESET", "1040"}, Step{"TAPE 1 10", "1050"}}) {
        SCOPED_TRACE(s.command);
        ASSERT_TRUE(plc_.Command(s.command).ok);
        EXPECT_TRUE(kvtest::WaitFor(
            [&] {
                return Get("DB12.DBW46") >= 0 && Text("TfrmVarianceCount", "edtTS1") == s.total;
            },
            60s))
            << Text("TfrmVarianceCount", "edtTS1");
        ASSERT_TRUE(TwoExchanges());
    }
    Terminate();
    const auto values = varianttest::ExportIntegers(home_, kKavron + "\\TapeStation\\Tape1");
    const std::string tape1 = kKavron + "\\TapeStation\\Tape1\\";
    ASSERT_TRUE(values.count(tape1 + "CounterAccumulated"));
    EXPECT_EQ(values.at(tape1 + "CounterAccumulated"), 1040);
    EXPECT_EQ(values.at(tape1 + "CounterCurrent"), 10);
}

// The soft PLC restarted (killed, as a crash would, and started again with empty blocks) under
// station 1's mounted reel and sort bin 3's bag: the new soft PLC gets both counts back before
// the worker hands its words on, so the reel's taped count (the main window's and what a reel
// report reads of DB12) counts on from the reel's 25 instead of starting a new reel from 0, and
// the bag fills on from its 4.
TEST_F(TapeStationRunTest, ASoftPlcRestartedUnderAMountedReelCountsTheReelOn)
{
    ASSERT_TRUE(LayOut(""));
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(plc_.Command("TAPE 1 25").ok);
    ASSERT_TRUE(plc_.Command("BIN 3 4").ok);
    const auto shows = [&](const std::string& form, const std::string& control,
                           const std::string& text) {
        return kvtest::WaitFor([&] { return Text(form, control) == text; }, 30s);
    };
    ASSERT_TRUE(shows("frmMainForm", "lblTape1QtyTaped", "25"))
        << Text("frmMainForm", "lblTape1QtyTaped");
    ASSERT_TRUE(shows("frmDisplayBinsQty", "txtMEditSortBin3Qty", "4"))
        << Text("frmDisplayBinsQty", "txtMEditSortBin3Qty");
    ASSERT_TRUE(TwoExchanges());

    plc_.Close();
    simulator_->Signal(SIGKILL);
    (void)simulator_->Wait();
    simulator_ = std::make_unique<kvtest::SoftPlcProcess>(std::vector<std::string>{"--variant"});
    // Started over the killed one's socket file: its image is published under the name by then,
    // and the killed one's clean-up (its object went after this one was made) left it there.
    std::string unpublished;
    EXPECT_TRUE(plc32::Image::AttachShared(std::getenv("KAVRON_SOFTPLC_SHM"), &unpublished))
        << unpublished;
    ASSERT_TRUE(plc_.ConnectWithin(kvtest::SoftPlcControlPath(), 20s));
    ASSERT_TRUE(plc_.Command("TAPE 1 5").ok);
    ASSERT_TRUE(plc_.Command("BIN 3 1").ok);
    EXPECT_TRUE(kvtest::WaitFor([&] { return Get("DB12.DBW46") == 30; }, 30s)) << Get("DB12.DBW46");
    EXPECT_TRUE(kvtest::WaitFor([&] { return Get("DB12.DBW4") == 5; }, 30s)) << Get("DB12.DBW4");
    EXPECT_TRUE(shows("frmMainForm", "lblTape1QtyTaped", "30"))
        << Text("frmMainForm", "lblTape1QtyTaped");
    EXPECT_TRUE(shows("frmDisplayBinsQty", "txtMEditSortBin3Qty", "5"))
        << Text("frmDisplayBinsQty", "txtMEditSortBin3Qty");
    EXPECT_TRUE(shows("TfrmVarianceCount", "edtTS1", "30")) << Text("TfrmVarianceCount", "edtTS1");
    Terminate();
}

// The operator's QA tape sample of station 1 with the tape abort's auto cut: the request button
// raises DB51.DBX12.0 and waits; once the reel's count reaches the QA sample quantity the cycle
// drops the bit, frees the button, stops the machine and asks in the QA dialog.
TEST_F(TapeStationRunTest, AnOperatorsQaSampleEndsInTheQaDialogWithItsRequestBitDown)
{
    const std::string dir = kvtest::Home();
    const std::string control = dir + "/reel1.ctl", pty = dir + "/reel1.pty";
    kvtest::ChildProcess reader({KAVRON_REELSCANNER_EXE, "--control", control, "--link", pty});
    softplc::ControlClient reel;
    ASSERT_TRUE(reel.ConnectWithin(control, 20s));
    ASSERT_TRUE(LayOut(ReaderSettings(pty) +
                       Key(kOrvo + "\\Test", "\"QASampleValue\"=dword:" + Hex(25) +
                                                 "\r\n\"QASampleEveryReel\"=dword:00000000\r\n") +
                       Key("HKEY_CURRENT_USER\\Software\\Orvo\\TapeSetting",
                           "\"TapeAbortQASampleAutoCut\"=dword:00000001\r\n")));
    // The presses ask the level of the one pressing: an operator logs in first.
    ASSERT_TRUE(varianttest::WriteUsers(home_, {{"OP5", "Bo Tan", 5, "5151"}}));
    modal_ = "frmPassword|txtEditStaffID=OP5|txtEditPassword=5151|btnPasswordOK\n";
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(TwoExchanges());
    ASSERT_EQ(Menu("mnuLogout"), "");  // nobody logged in: the login dialog

    ASSERT_TRUE(op_.Command("SHOW frmMachineDataSetup").ok);
    const auto request = OnItsPage("CLICK frmMachineDataSetup btnTS1Sampling");
    ASSERT_TRUE(request.ok) << request.text;
    ASSERT_TRUE(kvtest::WaitFor([&] { return Get("DB51.DBX12.0") == 1; }, 30s));
    EXPECT_FALSE(op_.Command("CLICK frmMachineDataSetup btnTS1Sampling").ok)
        << "the request button waits for the sample";

    ASSERT_TRUE(plc_.Command("TAPE 1 30").ok);
    const std::string question =
        "Sampling quantity reached! Do you want to Abort Reel in Tape Station 1 ? Click [OK] to "
        "abort reel else click [Cancel] to continue taping process.";
    EXPECT_TRUE(
        kvtest::WaitFor([&] { return Text("frmQAResultForm", "lblResult") == question; }, 60s))
        << Text("frmQAResultForm", "lblResult");
    EXPECT_TRUE(kvtest::WaitFor([&] { return Get("DB51.DBX12.0") == 0; }, 30s));
    const auto again = op_.Command("CLICK frmMachineDataSetup btnTS1Sampling");
    EXPECT_TRUE(again.ok) << again.text;
    Terminate();
}

// The QM host's lot order on the program: its product directory (the chip type and sub-type
// tables the host hands over), the QM link and the test's settings laid out, the program started
// and the order "LNP;Q-1;CHIP-Q;E7;P9;G2" answered with its fields (the lot started).
class QmLotRunTest : public TapeStationRunTest {
protected:
    void StartQmLot(const std::string& settings)
    {
        std::string error;
        ASSERT_TRUE(host_.Start(&error)) << error;
        const fs::path product = home_ / "drives" / "C" / "SHARE" / "PRODUCT";
        fs::create_directories(product);
        for (const char* f : {"CHIP_TYPE.PX", "CHIP_TYPE.VAL", "SUB_TYPE.PX", "SUB_TYPE.VAL"})
            std::ofstream(product / f) << "index";
        std::vector<masterdatasim::PxField> fields = {{"ChipType", pxfAlpha, 30},
                                                      {"ControlFile", pxfAlpha, 20}};
        std::vector<masterdatasim::PxValue> row = {std::string("CHIP-Q"), std::string("#BS")};
        for (const char* f :
             {"ZU300No1TestFile", "ZU300No1CalFile", "ZU300No2TestFile", "ZU300No2CalFile"}) {
            fields.push_back({f, pxfAlpha, 40});
            row.push_back(std::string("Q_") + f);
        }
        ASSERT_EQ(masterdatasim::WriteTable(product / "CHIP_TYPE.DB", fields, 1, {row}), "");
        ASSERT_EQ(masterdatasim::WriteTable(product / "SUB_TYPE.DB",
                                            {{"ChipType", pxfAlpha, 30}, {"SubType", pxfAlpha, 20}},
                                            0, {}),
                  "");
        ASSERT_TRUE(
            LayOut(Key(kKavron + "\\TCPClient\\QM",
                       "\"IPAddressA\"=\"127\"\r\n\"IPAddressB\"=\"0\"\r\n\"IPAddressC\"=\"0\"\r\n"
                       "\"IPAddressD\"=\"1\"\r\n\"PortNo\"=dword:" +
                           Hex(host_.LotPort()) + "\r\n\"Activate\"=dword:00000001\r\n") +
                   Key(kKavron + "\\Orvonet\\Settings",
                       "\"ProductDirectoryPath\"=\"C:\\\\SHARE\\\\PRODUCT\\\\\"\r\n"
                       "\"AllowMachineToRun\"=dword:00000000\r\n") +
                   settings));
        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_TRUE(kvtest::WaitFor([&] { return host_.Lot().HasClient(); }, 60s))
            << "the program does not connect to the QM host";
    }
    void OrderLot()
    {
        // The order's answer, whatever the program tells the host before it (its "E;" line
        // of the remote start comes in a frame of its own).
        const std::string order = "LNP;Q-1;CHIP-Q;E7;P9;G2";
        ASSERT_EQ(varianttest::Answer(host_, order, "LNP", 60s), order)
            << "the lot was not started";
    }
    // Neither the machine statistics nor the variance report's printer refused its step.
    void NoStepRefused()
    {
        for (const apptest::Box& b : Boxes())
            EXPECT_TRUE(b.caption != "Lot Basis Handler Report" &&
                        b.caption != "CFT Variance - Printer")
                << b.caption << ": " << b.text;
    }

    qmhostsim::QmHost host_{"127.0.0.1", 0, 0};
};

// The lot start's steps on the program's windows: the stations' panels blank without a chosen
// reel (the new test program cleared them), the count window shows station 1's carried reel and
// "0" in the edits without a station, the scanner log starts with the lot's device line (the
// emptied log kept as "TapeScannerRaw.RTF"), the trolley exchange is shown from the bin
// barcode's values and the machine statistics take the lot.
TEST_F(QmLotRunTest, TheQmHostsNewLotRunsTheLotStartsTapeAndLotDataSteps)
{
    ASSERT_NO_FATAL_FAILURE(StartQmLot(
        Key(kOrvo + "\\LastUseData",
            "\"Tape1ScanLotNo\"=\"BAU-4711\"\r\n\"Tape1ScanGroup\"=\"G07\"\r\n"
            "\"Tape1ScanQty\"=\"2500\"\r\n\"Tape1DisplayTapeQty\"=\"12\"\r\n") +
        Key(kKavron + "\\CFT", "\"PrevTS_A1\"=dword:" + Hex(500) + "\r\n") +
        Key(kKavron + "\\BinBarcode",
            "\"ActivateTrolleyExchange\"=dword:00000001\r\n\"PrevLotTrolleyA\"=\"D\"\r\n")));
    EXPECT_EQ(Text("frmMainForm", "lblTape1BauNo"), "BAU-4711");
    EXPECT_EQ(Text("TfrmVarianceCount", "edtTS1"), "0");
    // The program's first hand-over takes the soft PLC's count of station 1 (0) into the panel;
    // a hand-over posted before the order would land after the start's blanking.
    ASSERT_TRUE(
        kvtest::WaitFor([&] { return Text("frmMainForm", "lblTape1QtyTaped") == "0"; }, 20s))
        << Text("frmMainForm", "lblTape1QtyTaped");
    ASSERT_NO_FATAL_FAILURE(OrderLot());

    for (const char* label : {"lblTape1BauNo", "lblTape1Group", "lblTape1Qty", "lblTape1QtyTaped"})
        EXPECT_EQ(Text("frmMainForm", label), "") << label;
    EXPECT_EQ(Text("TfrmVarianceCount", "edtTS1"), "500");
    EXPECT_EQ(Text("TfrmVarianceCount", "edtTS7"), "0");
    const auto log = op_.Command("LINES frmScanner txtREScanner");
    ASSERT_TRUE(log.ok) << log.text;
    ASSERT_FALSE(log.lines.empty());
    const std::string device = " @# : Device Type: CHIP-Q";
    EXPECT_TRUE(log.lines[0].size() > device.size() &&
                log.lines[0].compare(log.lines[0].size() - device.size(), device.size(), device) ==
                    0)
        << log.lines[0];
    EXPECT_TRUE(fs::exists(home_ / "TapeScannerRaw.RTF"));
    EXPECT_EQ(Text("frmTrolleyExchange", "txtEditPrevTrolleyA"), "D");
    Terminate();

    const std::string data = kKavron + "\\DownTimeTimers\\MachineData";
    const auto statistics = varianttest::ExportStrings(home_, data);
    const auto lot = statistics.find(data + "\\LotNo");
    ASSERT_NE(lot, statistics.end());
    EXPECT_EQ(lot->second, "Q-1");
    // The blank panels are the last use the settings keep.
    const auto lastUse = varianttest::ExportStrings(home_, kOrvo + "\\LastUseData");
    const auto bau = lastUse.find(kOrvo + "\\LastUseData\\Tape1ScanLotNo");
    ASSERT_NE(bau, lastUse.end());
    EXPECT_EQ(bau->second, "");
    NoStepRefused();
}

// With the variance counting on, the new test program closes the ended lot with its variance
// report (printing off): the carried reel goes with the ended lot, stored 0, and the new lot's
// total of station 1 is 0.
TEST_F(QmLotRunTest, WithTheVarianceCountingOnTheNewLotClosesTheEndedLotsReport)
{
    ASSERT_NO_FATAL_FAILURE(
        StartQmLot(Key(kKavron + "\\CFT",
                       "\"ActivateCFT\"=dword:00000001\r\n\"PrintReport\"=dword:00000000\r\n"
                       "\"PrevTS_A1\"=dword:" +
                           Hex(500) + "\r\n")));
    ASSERT_NO_FATAL_FAILURE(OrderLot());
    EXPECT_EQ(Text("TfrmVarianceCount", "edtTS1"), "0");
    Terminate();
    const auto counts = varianttest::ExportIntegers(home_, kKavron + "\\CFT");
    const auto carried = counts.find(kKavron + "\\CFT\\PrevTS_A1");
    ASSERT_NE(carried, counts.end());
    EXPECT_EQ(carried->second, 0);
    NoStepRefused();
}

// The soft PLC's mailbox log entries of `command` ("US 129"; "US" "A1" is "US 16689").
size_t MailboxCount(softplc::ControlClient& plc, const std::string& command)
{
    const std::vector<std::string> log = plc.Command("LOG").lines;
    return size_t(std::count(log.begin(), log.end(), "MAILBOX " + command));
}

// On the twin machine with dual lot the QM host's order names no side: the lot is side A's in
// everything, its name ("Q-1_SideA" in side A's settings), its clear (sorter A's, "US" "A1",
// sorter B's units kept) and the current side. The order's side went to the dialog as B before.
TEST_F(QmLotRunTest, ADualLotQmOrderWithoutASideStartsSideAsLotAndClearsSorterAOnly)
{
    ASSERT_NO_FATAL_FAILURE(StartQmLot(
        Key(kKavron, "\"MachineType\"=dword:00000001\r\n") +
        Key(kKavron + "\\DualLot", "\"Activated\"=dword:00000001\r\n") +
        Key(kKavron + "\\Orvonet2\\Settings", "\"AllowMachineToRun\"=dword:00000000\r\n")));
    ASSERT_TRUE(TwoExchanges());
    ASSERT_TRUE(plc_.Command("BIN 1 5").ok);
    ASSERT_TRUE(plc_.Command("BIN 65 4").ok);
    ASSERT_TRUE(plc_.Command("LOG CLEAR").ok);
    ASSERT_NO_FATAL_FAILURE(OrderLot());
    EXPECT_EQ(MailboxCount(plc_, "US 16689"), 1u) << "sorter A's clear";
    EXPECT_EQ(MailboxCount(plc_, "US 16945"), 0u) << "no clear of sorter B";
    EXPECT_EQ(Get("DB12.DBW0"), 0) << "bin 1, sorter A's";
    EXPECT_EQ(Get("DB12.DBW200"), 4) << "bin 65, sorter B's, keeps its units";
    EXPECT_EQ(op_.Command("TEXT frmStartLot").text, "Start Lot - Side A");
    Terminate();
    const std::string a = kKavron + "\\Orvonet\\Settings", b = kKavron + "\\Orvonet2\\Settings";
    const auto sideA = varianttest::ExportStrings(home_, a);
    const auto sideB = varianttest::ExportStrings(home_, b);
    ASSERT_TRUE(sideA.count(a + "\\LotID"));
    EXPECT_EQ(sideA.at(a + "\\LotID"), "Q-1_SideA");
    EXPECT_TRUE(!sideB.count(b + "\\LotID") ||
                sideB.at(b + "\\LotID").find("Q-1") == std::string::npos);
}

// A QM lot whose clear the soft PLC's mailbox refuses is refused to the host (code 3) and starts
// nothing: the last lot's units stay out of it, its ID goes back; once the mailbox takes writes
// the host's retry starts the lot from nothing.
TEST_F(QmLotRunTest, AQmLotWhoseClearThePlcRefusesIsRefusedAndItsRetryStarts)
{
    ASSERT_NO_FATAL_FAILURE(StartQmLot(""));
    ASSERT_TRUE(TwoExchanges());
    ASSERT_TRUE(plc_.Command("BIN 1 5").ok);
    ASSERT_TRUE(plc_.Command("FAULT DB9 UNWRITABLE").ok);
    const std::string order = "LNP;Q-1;CHIP-Q;E7;P9;G2";
    EXPECT_EQ(varianttest::Answer(host_, order, "LNP"), "LNP;3");
    EXPECT_EQ(Get("DB12.DBW0"), 5);
    EXPECT_FALSE(fs::exists(home_ / "LotID.DB" / "Q-1.dat")) << "the ID went back";
    ASSERT_TRUE(plc_.Command("FAULT CLEAR").ok);
    EXPECT_EQ(varianttest::Answer(host_, order, "LNP"), order);
    EXPECT_EQ(Get("DB12.DBW0"), 0);
    Terminate();
}

// A QM pre-run whose new-lot command "LN" the soft PLC's mailbox refuses (every other command
// goes through) is refused to the host, its pre-run bits in DB52 left down: it would count the
// last lot's insertions and rejects. Once the mailbox takes "LN" the host's retry begins the
// pre-run with those counts from nothing and raises the bits.
// A pre-run takes its chip type from the station's own product tables in "DB\", which hold the
// host's chip type as the last lot's copy left them.
TEST_F(QmLotRunTest, AQmPreRunWhoseNewLotCommandThePlcRefusesIsRefusedAndItsRetryBegins)
{
    masterdatasim::LotProduct product;
    product.ChipType = "CHIP-Q";
    ASSERT_EQ(masterdatasim::WriteLotMasterData(home_ / "DB", product), "");
    ASSERT_NO_FATAL_FAILURE(StartQmLot(""));
    ASSERT_TRUE(TwoExchanges());
    ASSERT_TRUE(plc_.Command("INSERTION A 5").ok);
    ASSERT_TRUE(plc_.Command("FAULT DB9 REFUSES 7 LN").ok);
    EXPECT_EQ(varianttest::Answer(host_, "LPB;CHIP-Q", "LPB"), "LPB;02");
    EXPECT_EQ(Get("DB12.DBD348"), 5);
    ASSERT_TRUE(plc_.Command("FAULT CLEAR").ok);
    ASSERT_TRUE(TwoExchanges());
    // DB52's pre-run bits: none raised for the refused pre-run.
    const auto preRunBits = [&] {
        return std::to_string(Get("DB52.DBX150.0")) + std::to_string(Get("DB52.DBX151.3")) +
               std::to_string(Get("DB52.DBX151.4"));
    };
    EXPECT_EQ(preRunBits(), "000");
    EXPECT_EQ(varianttest::Answer(host_, "LPB;CHIP-Q", "LPB"), "LPB;00");
    EXPECT_EQ(Get("DB12.DBD348"), 0);
    EXPECT_TRUE(kvtest::WaitFor([&] { return preRunBits() == "111"; }, 30s)) << preRunBits();
    Terminate();
}

// A program killed inside a QM lot's start, once its ID is registered (the vision PC has not
// answered the new lot yet): the lot never became the station's, so the host's retry of the same
// ID after the restart starts it, instead of being refused with code 12 for good.
TEST_F(QmLotRunTest, AnIdOfAStartKilledBeforeTheLotWasTheStationsIsGivenBackAtTheNextStart)
{
    visionpcsim::VisionPC vision("127.0.0.1", 0);
    std::string error;
    ASSERT_TRUE(vision.Start(&error)) << error;
    vision.SetNewLotVerdict(visionpcsim::Verdict::Silent);
    ASSERT_NO_FATAL_FAILURE(
        StartQmLot(Key(kKavron + "\\VisionTCPClient",
                       "\"IPAddressA\"=\"127\"\r\n\"IPAddressB\"=\"0\"\r\n\"IPAddressC\"=\"0\"\r\n"
                       "\"IPAddressD\"=\"1\"\r\n\"IPPort\"=dword:" +
                           Hex(vision.Port()) + "\r\n\"ConnectVision\"=dword:00000001\r\n")));
    ASSERT_TRUE(kvtest::WaitFor([&] { return vision.HasHandler(); }, 60s)) << "no vision link";
    const std::string order = "LNP;KS-1;CHIP-Q;E7;P9;G2";
    ASSERT_TRUE(host_.SendOrder(order));
    // Killed as soon as the ID is registered: the vision PC's answer is still awaited.
    ASSERT_TRUE(kvtest::WaitFor([&] { return fs::exists(home_ / "LotID.DB" / "KS-1.dat"); }, 60s))
        << "the ID was never registered";
    program_->Signal(SIGKILL);
    ASSERT_EQ(program_->Wait(), 128 + SIGKILL);

    // The restart without the vision PC, whose lot the killed start left open.
    ASSERT_TRUE(varianttest::ImportSettings(
        home_, Key(kKavron + "\\VisionTCPClient", "\"ConnectVision\"=dword:00000000\r\n")));
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(kvtest::WaitFor([&] { return host_.Lot().HasClient(); }, 60s));
    EXPECT_EQ(varianttest::Answer(host_, order, "LNP"), order) << "12: the ID is still taken";
    EXPECT_FALSE(fs::exists(home_ / "LotID.DB" / "Starting.mrk"));
    Terminate();
}

// The machine data log's unit records follow the machine: a unit table B1 hands to the turret
// at transfer-in B takes the names of the stations that tested it on side B (the combined
// datalog's test block shows the second, tester link 4, B2, named by its settings), and the
// turret's index moves it one position on, to the sorter, whose combined-datalog record then
// carries it to the QM host.
TEST_F(TapeStationRunTest, AUnitTransferredToTheTurretReachesTheSorterWithItsTestersNames)
{
    qmhostsim::QmHost host("127.0.0.1", 0, 0);
    std::string error;
    ASSERT_TRUE(host.Start(&error)) << error;
    std::string testers;
    for (int n = 1; n <= 6; ++n)
        testers += Key(kKavron + "\\TCPClient\\" + std::to_string(n),
                       std::string("\"IOEOT\"=dword:00000001\r\n") +
                           (n == 4 ? "\"DeviceName\"=\"BENCH-B2\"\r\n" : ""));
    ASSERT_TRUE(LayOut(
        Key(kKavron + "\\TCPClient\\QMCombineDatalog",
            "\"IPAddressA\"=\"127\"\r\n\"IPAddressB\"=\"0\"\r\n\"IPAddressC\"=\"0\"\r\n"
            "\"IPAddressD\"=\"1\"\r\n\"PortNo\"=dword:" +
                Hex(host.DatalogPort()) + "\r\n\"Activate\"=dword:00000001\r\n") +
        Key(kKavron + "\\PLC\\ReadDB53", "\"Activated\"=dword:00000001\r\n") + testers +
        Key(kKavron + "\\MachineDatalog\\TurretA1",
            "\"LastPositionInDriveStation\"=dword:0000000a\r\n"
            "\"TransferIn2Position\"=dword:00000006\r\n\"SorterBinPosition\"=dword:00000006\r\n")));
    // The sorter's presence flag (its position + 1, flag 6 of DB110's double word at byte 156).
    ASSERT_TRUE(plc_.Command("SET DB110.DBX156.5 1").ok);
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(kvtest::WaitFor([&] { return host.Datalog().HasClient(); }, 60s))
        << "the program does not connect to the combined-datalog channel";
    ASSERT_TRUE(IntoAuto()) << "the machine does not go into auto";

    // Transfer-in B, then the turret's index, each answered and released.
    ASSERT_TRUE(Signal("TRANSFERIN B", "DB52.DBX155.5"));
    ASSERT_TRUE(Signal("TURRET", "DB52.DBX155.3"));
    const auto carried = [&] {
        for (const qmhostsim::Record& r : host.Records())
            if (std::find(r.stations.begin(), r.stations.end(), "BENCH-B2") != r.stations.end())
                return true;
        return false;
    };
    EXPECT_TRUE(kvtest::WaitFor(carried, 30s)) << [&] {
        std::string out = std::to_string(host.RecordCount()) + " records:";
        for (const qmhostsim::Record& r : host.Records())
            for (const std::string& id : r.stations) out += " [" + id + "]";
        return out;
    }();
    Terminate();
}

}  // namespace
