// The variant program's lot start over the host's master data, judged from outside:
// halbreck-variant beside the soft PLC laid out as the variant's, the product directory, its
// sub-types and reels copied into the home's "DB\" folder as the host hands them over (Paradox
// tables of the master-data simulator), the operator's steps answered by modal scripts. Continue
// checks the running lot's programs against the directory and tells the soft PLC "LA"; New Lot
// with a new test program tells it "LN", takes the chip type the operator double-clicks in the
// directory's grid with its programs, and starts the lot; on the twin machine with dual lot the
// side dialog comes first and its side is the lot's; the product directory and its sub-chip
// types open from the Edit menu.
#include "sim/masterdata/MasterDataSim.h"
#include "sim/softplc/ControlClient.h"
#include "sim/tester/TesterSim.h"
#include "tests/app/ProgramProcess.h"
#include "tests/support/PtyPair.h"
#include "tests/variant/app/VariantRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

const std::string kKavron = "HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron";
const std::string kLastUse = "HKEY_CURRENT_USER\\Software\\ORVO\\LastUseData";
const std::string kLogin = "frmPassword|txtEditStaffID=OP5|txtEditPassword=5151|btnPasswordOK\n";
const std::string kConfirmContinue =
    "To confirm CONTINUE LOT selection, click [OK]. Else to cancel selection, click [Cancel]";

// The running lot as the last use left it: the master data's product with its four programs,
// unless a test changes one.
struct RunningLot {
    std::string chipType = "DEMO-SOT23", controlFile = "#AL";
    std::string programs[4] = {"SOT23A.PRG", "SOT23B.PRG", "SOT23C.PRG", "SOT23.CAL"};
};

std::string LastUse(const RunningLot& lot)
{
    return "[" + kLastUse + "]\r\n\"ChipType\"=\"" + lot.chipType + "\"\r\n\"ControlFile\"=\"" +
           lot.controlFile + "\"\r\n\"MC1TestFile\"=\"" + lot.programs[0] +
           "\"\r\n\"MC2TestFile\"=\"" + lot.programs[1] + "\"\r\n\"MC1CalFile\"=\"" +
           lot.programs[2] + "\"\r\n\"MC2CalFile\"=\"" + lot.programs[3] +
           "\"\r\n\"StartLotNo\"=\"LOT1\"\r\n\"StaffID\"=\"OP5\"\r\n\r\n";
}

// A host-file-link side with its lot open (or not) and continuing allowed.
std::string HostSide(const std::string& key, bool lotOpen)
{
    return "[" + kKavron + "\\" + key + "\\Settings]\r\n\"AllowMachineToRun\"=dword:0000000" +
           (lotOpen ? "1" : "0") + "\r\n\"AllowContinueReel\"=dword:00000001\r\n\r\n";
}

class StartLotRunTest : public ::testing::Test, protected varianttest::ProgramRun {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartSimulator());
        ASSERT_TRUE(varianttest::WriteUsers(
            home_, {{"OP5", "Bo Tan", 5, "5151"}, {"SUP8", "Ann Lee", 8, "954"}}));
        masterdatasim::LotProduct product;
        product.ControlFile = "#AL";
        ASSERT_EQ(masterdatasim::WriteLotMasterData(home_ / "DB", product), "");
    }

    // The program on these settings (no serial tester in use, unless `testers` activate some
    // over the groups a first start laid out), logged in once its start is through.
    void Start(const std::string& settings, const std::string& testers = "")
    {
        if (!testers.empty()) ASSERT_TRUE(LayOut(testers));
        ASSERT_TRUE(varianttest::ImportSettings(
            home_,
            "[HKEY_CURRENT_USER\\Software\\ORVO\\SOFTWARE]\r\n"
            "\"ActivateTesterNo1\"=dword:00000000\r\n\"ActivateTesterNo2\"=dword:00000000\r\n"
            "\"ActivateTesterNo3\"=dword:00000000\r\n\r\n" +
                (testers.empty() ? std::string() : testers) + settings));
        ASSERT_TRUE(StartProgram()) << "no operator socket";
        ASSERT_TRUE(kvtest::WaitFor([&] { return Traced("show hand-over released"); }, 60s));
        ASSERT_TRUE(plc_.Command("LOG CLEAR").ok);
        ASSERT_EQ(Menu("mnuLogout"), "");
    }

    bool Traced(const std::string& line) const
    {
        const std::vector<std::string> t = apptest::ReadLines(home_ / "trace.txt");
        return std::find(t.begin(), t.end(), line) != t.end();
    }
    std::vector<apptest::Box> Boxes() const { return apptest::ReadBoxes(home_ / "dialogs.txt"); }
    // The captions the form had as each of its showings began.
    std::vector<std::string> ShownCaptions(const std::string& form) const
    {
        std::vector<std::string> captions;
        for (const apptest::Box& b : Boxes())
            if (b.kind == "ModalForm" && b.text == form) captions.push_back(b.caption);
        return captions;
    }
    std::vector<apptest::Box> MessageBoxes() const
    {
        std::vector<apptest::Box> out;
        for (const apptest::Box& b : Boxes())
            if (b.kind != "ModalForm") out.push_back(b);
        return out;
    }
    bool HasBox(const std::string& caption, const std::string& text) const
    {
        const std::vector<apptest::Box> boxes = MessageBoxes();
        return std::any_of(boxes.begin(), boxes.end(), [&](const apptest::Box& b) {
            return b.caption == caption && b.text == text;
        });
    }
    size_t Mailbox(const std::string& command)
    {
        const std::vector<std::string> log = plc_.Command("LOG").lines;
        return size_t(std::count(log.begin(), log.end(), "MAILBOX " + command));
    }
    void Terminate()
    {
        program_->Signal(SIGTERM);
        EXPECT_EQ(program_->Wait(), 0);
    }
};

// Continue on the open lot whose programs are the directory's: the confirmation, no program
// to send (no tester in use), "LA" to the soft PLC and the lot-start handshake of side A.
TEST_F(StartLotRunTest, ContinueChecksTheRunningProgramsAgainstTheDirectoryAndTellsThePlc)
{
    modal_ = kLogin +
             "frmConfirmSelection|btnOK\n"
             "frmStartLot|btnContinueLot|btnClose\n";
    Start(LastUse({}) + HostSide("Orvonet", true));
    ASSERT_EQ(Menu("mnuStartLot"), "");
    EXPECT_EQ(ShownCaptions("frmConfirmSelection").size(), 1u);
    EXPECT_EQ(Text("frmConfirmSelection", "lblConfirmSelection"), kConfirmContinue);
    EXPECT_EQ(Text("frmStartLot", "paMessage"), "CONTINUE Lot: Completed successfully");
    EXPECT_EQ(Mailbox("LA 0"), 1u);
    EXPECT_EQ(Get("DB52.DBX151.3"), 1) << "the lot-start handshake of side A";
    EXPECT_EQ(Get("DB52.DBX151.4"), 0);
    Terminate();
}

// Continue sends each activated tester its program and tells how each went in the host file
// link's online log, after the date and time: tester 1 (on the tester simulator's line) took its
// program; tester 2, whose port has no device, did not, so the continue fails there and the soft
// PLC gets no "LA".
TEST_F(StartLotRunTest, ContinueTellsEachTestersTransmissionInTheOnlineLog)
{
    kvtest::PtyPair pty;
    testersim::TesterSim tester(pty.FarFd());
    const std::string port = "HKEY_CURRENT_USER\\Software\\ORVO\\COMPORT";
    modal_ = kLogin +
             "frmConfirmSelection|btnOK\n"
             "frmStartLot|btnContinueLot|btnClose\n";
    // Tester 1 at 19200 baud, 8N1, of the type that takes a program by its name.
    const std::string tester1 =
        "\"ComPortTesterNo1Port\"=\"COM21\"\r\n\"ComPortTesterNo1BaudRate\"=dword:00004b00\r\n"
        "\"ComPortTesterNo1DataBits\"=dword:00000004\r\n\"ComPortTesterNo1Parity\"=dword:"
        "00000000\r\n"
        "\"ComPortTesterNo1StopBits\"=dword:00000000\r\n\"TesterNo1Type\"=dword:00000003\r\n";
    Start(LastUse({}) + HostSide("Orvonet", true),
          "[" + kKavron + "\\SerialPorts]\r\n\"COM21\"=\"" + pty.DevicePath() +
              "\"\r\n\r\n[HKEY_CURRENT_USER\\Software\\ORVO\\SOFTWARE]\r\n"
              "\"ActivateTesterNo1\"=dword:00000001\r\n\"ActivateTesterNo2\"=dword:00000001\r\n"
              "\r\n[" +
              port + "]\r\n" + tester1 + "\"ComPortTesterNo2Port\"=\"COM99\"\r\n\r\n");
    ASSERT_EQ(Menu("mnuStartLot"), "");
    EXPECT_EQ(Text("frmStartLot", "paMessage"), "CONTINUE Lot fail. Uploading test program fail");
    EXPECT_EQ(Mailbox("LA 0"), 0u);
    const auto online = op_.Command("LINES TfrmOrvonetOnline txtREOrvonet");
    ASSERT_TRUE(online.ok) << online.text;
    // The newest line is on top.
    std::vector<std::string> told;
    for (const std::string& line : online.lines) {
        const size_t at = line.find(" # Start Lot : Tester ");
        if (at == std::string::npos) continue;
        EXPECT_GT(at, 0u) << "no date and time before: " << line;
        told.push_back(line.substr(at));
    }
    EXPECT_EQ(told, (std::vector<std::string>{" # Start Lot : Tester 2 - Error in Transmission!",
                                              " # Start Lot : Tester 1 - Transmission OK!"}));
    Terminate();
}

// Change Station with a lot running: the stations the lot uses take its reels; station 1,
// cleared by a double click on its label, has the reel taped so far (1000 accumulated and 20 on
// the present count) booked as its previous reel on top of the 500 there, station 2, kept as it
// was, books nothing; OK leaves the main window's panels with the change.
TEST_F(StartLotRunTest, ChangeStationBooksTheReelOfAClearedStationAsItsPreviousReel)
{
    modal_ = kLogin + "frmStartLot|btnChangeStation|@lblTape1|btnOK|btnClose\n";
    Start(LastUse({}) + HostSide("Orvonet", true) + "[" + kLastUse +
          "]\r\n\"Tape1ScanLotNo\"=\"BAU-4711\"\r\n\"Tape1ScanGroup\"=\"G07\"\r\n"
          "\"Tape1ScanQty\"=\"2500\"\r\n\"Tape2ScanLotNo\"=\"BAU-0815\"\r\n"
          "\"Tape2ScanGroup\"=\"G02\"\r\n\"Tape2ScanQty\"=\"1000\"\r\n\r\n"
          "[" +
          kKavron +
          "\\TapeStation\\Tape1]\r\n\"ProductNumber\"=\"BAU-4711\"\r\n"
          "\"ProductGroup\"=\"G07\"\r\n\"CounterAccumulated\"=dword:000003e8\r\n"
          "\"CounterCurrent\"=dword:00000014\r\n\r\n"
          "[" +
          kKavron +
          "\\TapeStation\\Tape2]\r\n\"ProductNumber\"=\"BAU-0815\"\r\n"
          "\"ProductGroup\"=\"G02\"\r\n\"CounterAccumulated\"=dword:00000064\r\n\r\n"
          "[" +
          kKavron + "\\CFT]\r\n\"PrevTS_A1\"=dword:000001f4\r\n\r\n");
    EXPECT_EQ(Text("frmMainForm", "lblTape1BauNo"), "BAU-4711");
    ASSERT_EQ(Menu("mnuStartLot"), "");
    EXPECT_TRUE(HasBox("Start Lot - Clear Tape Station1",
                       "Are you sure want to clear Tape Station No 1 ?"));
    EXPECT_TRUE(HasBox("Start Lot - Tape Station", "You have made changes to Tape Station"));
    EXPECT_EQ(Text("frmMainForm", "lblTape1BauNo"), "");
    EXPECT_EQ(Text("frmMainForm", "lblTape2BauNo"), "BAU-0815");
    EXPECT_EQ(Text("frmMainForm", "lblTape2Group"), "G02");
    EXPECT_EQ(Text("frmMainForm", "lblTape2Qty"), "1000");
    Terminate();
    const std::string cft = kKavron + "\\CFT";
    const std::map<std::string, long> counts = varianttest::ExportIntegers(home_, cft);
    const auto station1 = counts.find(cft + "\\PrevTS_A1");
    ASSERT_NE(station1, counts.end());
    EXPECT_EQ(station1->second, 1520);
    const auto station2 = counts.find(cft + "\\PrevTS_A2");
    EXPECT_TRUE(station2 == counts.end() || station2->second == 0);
    const std::map<std::string, std::string> lastUse = varianttest::ExportStrings(home_, kLastUse);
    EXPECT_EQ(lastUse.at(kLastUse + "\\Tape1ScanLotNo"), "");
    EXPECT_EQ(lastUse.at(kLastUse + "\\Tape2ScanLotNo"), "BAU-0815");
}

// New Lot keeping the running test program, with the variance counting on (printing off): a
// reel below the quantity the main window asks of its station is carried into the new lot with
// what its present count has taped (station 1: 20 of 2500, beside 1000 accumulated before), a
// full one carries nothing (station 2: 150 of 100); each station starts the lot from what it
// carried, as the count window shows.
TEST_F(StartLotRunTest, NewLotWithTheRunningProgramCarriesEachPartlyTapedReel)
{
    modal_ = kLogin +
             "frmCreateNewLot|rgTestProgram=0|txtEditLotStStaffID=OP5|txtShiftID=A|"
             "txtOperatorID=OP1|txtLotInputQty=1000|txtEditLotStHeaderLotNo=LOT8|btnOK\n"
             "frmStartLot|btnNewLot|btnClose\n";
    const std::string tape = kKavron + "\\TapeStation\\Tape";
    Start(LastUse({}) + HostSide("Orvonet", false) + "[" + kLastUse +
          "]\r\n\"Tape1ScanLotNo\"=\"BAU-4711\"\r\n\"Tape1ScanQty\"=\"2500\"\r\n"
          "\"Tape2ScanLotNo\"=\"BAU-0815\"\r\n\"Tape2ScanQty\"=\"100\"\r\n\r\n"
          "[" +
          tape +
          "1]\r\n\"CounterAccumulated\"=dword:000003e8\r\n\"CounterCurrent\"=dword:00000014\r\n\r\n"
          "[" +
          tape +
          "2]\r\n\"CounterCurrent\"=dword:00000096\r\n\r\n"
          "[" +
          kKavron +
          "\\CFT]\r\n\"ActivateCFT\"=dword:00000001\r\n"
          "\"PrintReport\"=dword:00000000\r\n\r\n");
    EXPECT_EQ(Text("frmMainForm", "lblTape1Qty"), "2500");
    ASSERT_EQ(Menu("mnuStartLot"), "");
    EXPECT_EQ(Text("frmStartLot", "paMessage"), "NEW Lot(CT): Successful");
    EXPECT_EQ(Mailbox("LC 0"), 1u);
    EXPECT_EQ(Text("TfrmVarianceCount", "edtTS1"), "20");
    EXPECT_EQ(Text("TfrmVarianceCount", "edtTS2"), "0");
    Terminate();
    const std::string cft = kKavron + "\\CFT";
    std::map<std::string, long> counts = varianttest::ExportIntegers(home_, cft);
    EXPECT_EQ(counts[cft + "\\BOH_A1"], 20);
    EXPECT_EQ(counts[cft + "\\BOH_A2"], 0);
}

// The product directory's calibration program changed since the lot started (the form and the
// last use still agree): Continue names the site, sends nothing and the soft PLC gets no "LA".
TEST_F(StartLotRunTest, ContinueRefusesAProgramTheDirectoryNoLongerHolds)
{
    RunningLot lot;
    lot.programs[3] = "OLD.CAL";
    modal_ = kLogin +
             "frmConfirmSelection|btnOK\n"
             "frmStartLot|btnContinueLot|btnClose\n";
    Start(LastUse(lot) + HostSide("Orvonet", true));
    ASSERT_EQ(Menu("mnuStartLot"), "");
    EXPECT_TRUE(
        HasBox("Start Lot - Test4 Test Program", "Cannot CONTINUE LOT with new Test program"))
        << (MessageBoxes().empty() ? std::string("no box") : MessageBoxes().back().text);
    EXPECT_EQ(Text("frmStartLot", "paMessage"), "CONTINUE Lot fail. Uploading test program fail");
    EXPECT_EQ(Mailbox("LA 0"), 0u);
    EXPECT_EQ(Get("DB52.DBX151.3"), 0);
    Terminate();
}

// New Lot with a new test program on a machine without an open lot: "LN" to the soft PLC, the
// chip type double-clicked in the directory's grid with its control codes, OK loads its four
// programs and starts the lot, which the last use keeps.
TEST_F(StartLotRunTest, NewLotTakesTheChipTypePickedInTheDirectoryWithItsPrograms)
{
    modal_ = kLogin +
             "frmCreateNewLot|rgTestProgram=1|txtEditLotStStaffID=OP5|txtShiftID=A|"
             "txtOperatorID=OP1|txtLotInputQty=1000|txtEditLotStHeaderLotNo=LOT7|btnOK\n"
             "frmStartLot|btnNewLot|@grdDBGridChipType|btnOK|btnClose\n";
    RunningLot none;
    none.chipType = "";
    none.controlFile = "";
    for (std::string& p : none.programs) p = "";
    Start(LastUse(none) + HostSide("Orvonet", false));
    ASSERT_EQ(Menu("mnuStartLot"), "");
    EXPECT_EQ(Mailbox("LN 0"), 1u);
    EXPECT_EQ(Text("frmStartLot", "txtEditChipType"), "DEMO-SOT23");
    EXPECT_EQ(Text("frmStartLot", "txtEditControlFile"), "#AL");
    EXPECT_EQ(Text("frmStartLot", "txtEditLotStTesterNo1TestFile"), "SOT23A.PRG");
    EXPECT_EQ(Text("frmStartLot", "txtEditLotStTesterNo2TestFile"), "SOT23B.PRG");
    EXPECT_EQ(Text("frmStartLot", "txtEditLotStTesterNo1CalFile"), "SOT23C.PRG");
    EXPECT_EQ(Text("frmStartLot", "txtEditLotStTesterNo2CalFile"), "SOT23.CAL");
    EXPECT_EQ(Get("DB52.DBX151.3"), 1) << "the lot-start handshake of side A";
    for (const apptest::Box& b : MessageBoxes())
        EXPECT_NE(b.caption.rfind("Start Lot", 0), 0u) << b.caption << ": " << b.text;
    Terminate();
    std::map<std::string, std::string> lastUse = varianttest::ExportStrings(home_, kLastUse);
    EXPECT_EQ(lastUse[kLastUse + "\\ChipType"], "DEMO-SOT23");
    EXPECT_EQ(lastUse[kLastUse + "\\StartLotNo"], "LOT7");
    EXPECT_EQ(lastUse[kLastUse + "\\MC2CalFile"], "SOT23.CAL");
}

// A chip type whose control codes gain "#C1" over the running lot's: OK tells the operator the
// program will close, sends no program and closes the main window, which ends the program for a
// user of the Exit command's level; the new selection is kept for the start after.
TEST_F(StartLotRunTest, NewControlCodesAskingARestartEndTheProgramAfterOK)
{
    masterdatasim::LotProduct product;
    product.ControlFile = "#AL#C1";
    ASSERT_EQ(masterdatasim::WriteLotMasterData(home_ / "DB", product), "");
    modal_ = std::string("frmPassword|txtEditStaffID=SUP8|txtEditPassword=954|btnPasswordOK\n") +
             "frmCreateNewLot|rgTestProgram=1|txtEditLotStStaffID=OP5|txtShiftID=A|"
             "txtOperatorID=OP1|txtLotInputQty=1000|txtEditLotStHeaderLotNo=LOT8|btnOK\n"
             "frmStartLot|btnNewLot|@grdDBGridChipType|btnOK\n";
    Start(LastUse({}) + HostSide("Orvonet", false));
    op_.Command("MENU frmMainForm mnuStartLot");  // the program may be gone before it answers
    EXPECT_EQ(program_->Wait(), 0);
    EXPECT_TRUE(
        HasBox("", "You have make Changes in Control File, Kavron will exit to make change."));
    EXPECT_EQ(Mailbox("LN 0"), 1u);
    std::map<std::string, std::string> lastUse = varianttest::ExportStrings(home_, kLastUse);
    EXPECT_EQ(lastUse[kLastUse + "\\ControlFile"], "#AL#C1");
    EXPECT_EQ(lastUse[kLastUse + "\\StartLotNo"], "LOT8");
}

// On the twin machine with dual lot, each showing asks for the side first: side B is the lot's
// (Continue's handshake is side B's bit); the dialog closed without a choice leaves the form
// "User Cancel Selection" with only Close Form to press.
TEST_F(StartLotRunTest, DualLotAsksTheSideAtEachShowingAndItsSideIsTheLots)
{
    modal_ = kLogin +
             "frmDualLotSelection|btnLotSelectB\n"
             "frmDualLotSelection\n"
             "frmDualLotSelection|btnLotSelectA\n"
             "frmConfirmSelection|btnOK\n"
             "frmStartLot|btnContinueLot|btnClose\n"
             "frmStartLot|btnClose\n";
    Start("[" + kKavron + "]\r\n\"MachineType\"=dword:00000001\r\n\r\n[" + kKavron +
          "\\DualLot]\r\n\"Activated\"=dword:00000001\r\n\r\n" + LastUse({}) +
          HostSide("Orvonet", false) + HostSide("Orvonet2", true));
    for (int showing = 1; showing <= 3; ++showing) ASSERT_EQ(Menu("mnuStartLot"), "") << showing;
    EXPECT_EQ(ShownCaptions("frmDualLotSelection").size(), 3u);
    // Each showing's record holds the caption the showing before it left.
    const std::vector<std::string> captions = ShownCaptions("frmStartLot");
    ASSERT_EQ(captions.size(), 3u);
    EXPECT_EQ(captions[1], "Start Lot - Side B");
    EXPECT_EQ(captions[2], "User Cancel Selection");
    EXPECT_EQ(Mailbox("LA 0"), 1u);
    EXPECT_EQ(Get("DB52.DBX151.4"), 1) << "the lot-start handshake of side B";
    EXPECT_EQ(Get("DB52.DBX151.3"), 0);
    Terminate();
}

// The Edit menu's Product Directory opens the directory for a supervisor, its Bin Set the
// sub-chip types of the chip type shown; each closes with Close Form.
TEST_F(StartLotRunTest, TheProductDirectoryOpensFromTheEditMenuAndBinSetItsSubChipTypes)
{
    modal_ =
        "frmPassword|txtEditStaffID=SUP8|txtEditPassword=954|btnPasswordOK\n"
        "frmProductDirectory|btnBinSet|btnClose\n"
        "frmViewBinSetting|btnClose\n";
    Start(LastUse({}));
    ASSERT_EQ(Menu("mnuProductDirectory"), "");
    EXPECT_EQ(ShownCaptions("frmProductDirectory"), std::vector<std::string>{"Product Directory"});
    EXPECT_EQ(ShownCaptions("frmViewBinSetting"),
              std::vector<std::string>{"Sub-chip Type Directory"});
    Terminate();
}

}  // namespace
