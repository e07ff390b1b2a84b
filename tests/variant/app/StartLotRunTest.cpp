// The variant program's lot start over the host's master data, judged from outside:
// halbreck-variant beside the soft PLC laid out as the variant's, the product directory, its
// sub-types and reels copied into the home's "DB\" folder as the host hands them over (Paradox
// tables of the master-data simulator), the operator's steps answered by modal scripts. Continue
// checks the running lot's programs against the directory and tells the soft PLC "LA"; New Lot
// with a new test program tells it "LN", takes the chip type the operator double-clicks in the
// directory's grid with its programs, and starts the lot; on the twin machine with dual lot the
// side dialog comes first and its side is the lot's, and a new lot keeps the test program only of
// a lot open on a side; the product directory and its sub-chip types open from the Edit menu. A lot
// started shows its fields on the main window and its end fills the report template through the
// window's parser and the machine data's lot report template with the statistics block's totals;
// the reel setup dialog that OK opens refuses as the operator sees it, a reel whose panel scanned
// red keeps the run back, and a new lot's reel gives its tape motor's drive the torque of the new
// lot's chip type. A continued test program asks the QM host (without its link, tester 2) for the
// lot's full bin map. A lot ends only on a machine standing: while the stop request cannot reach
// the soft PLC, End Lot, New Lot over the open lot and the SECS/GEM host's abort are refused and
// the lot stays open. The QM host behind a serial tester that orders a lot again after a kill kept
// the answer from it hears that answer.
#include "sim/masterdata/MasterDataSim.h"
#include "sim/secsgem/Converter.h"
#include "sim/shinko/ControllerBank.h"
#include "sim/softplc/ControlClient.h"
#include "sim/tester/TesterSim.h"
#include "tests/app/ProgramProcess.h"
#include "tests/support/PtyPair.h"
#include "tests/support/RegistryWriteLock.h"
#include "tests/support/TextFiles.h"
#include "tests/variant/app/VariantRun.h"

#include "tests/support/SoftPlcProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;
using varianttest::CountEngineOn;
using varianttest::HostSide;
using varianttest::LastUse;
using varianttest::NoRunningLot;
using varianttest::RunningLot;

const std::string kKavron = "HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron";
const std::string kLastUse = "HKEY_CURRENT_USER\\Software\\ORVO\\LastUseData";
const std::string kLogin = "frmPassword|txtEditStaffID=OP5|txtEditPassword=5151|btnPasswordOK\n";
const std::string kConfirmContinue =
    "To confirm CONTINUE LOT selection, click [OK]. Else to cancel selection, click [Cancel]";

// A Microscan reel reader's simulator on a line of its own, holding a label under its window.
struct ReelReader {
    ReelReader()
        : control(kvtest::Home() + "/reel1.ctl"),
          pty(kvtest::Home() + "/reel1.pty"),
          process({KAVRON_REELSCANNER_EXE, "--control", control, "--link", pty})
    {
    }
    ::testing::AssertionResult Holding(const std::string& label)
    {
        if (!client.ConnectWithin(control, 20s))
            return ::testing::AssertionFailure() << "no reel reader at " << control;
        const softplc::ControlClient::Reply r = client.Command("LABEL " + label);
        if (!r.ok) return ::testing::AssertionFailure() << "LABEL: " << r.text;
        return ::testing::AssertionSuccess();
    }
    const std::string control, pty;
    kvtest::ChildProcess process;
    softplc::ControlClient client;
};

// Serial tester n's port values (its COMPORT key's lines): on `port`, 19200 baud, 8N1, of the
// type that takes a program by its name.
std::string SerialTester(int n, const std::string& port)
{
    const std::string t = "\"ComPortTesterNo" + std::to_string(n);
    return t + "Port\"=\"" + port + "\"\r\n" + t + "BaudRate\"=dword:00004b00\r\n" + t +
           "DataBits\"=dword:00000004\r\n" + t + "Parity\"=dword:00000000\r\n" + t +
           "StopBits\"=dword:00000000\r\n\"TesterNo" + std::to_string(n) +
           "Type\"=dword:00000003\r\n";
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
    // The captions the form had as each of its showings began.
    std::vector<std::string> ShownCaptions(const std::string& form) const
    {
        std::vector<std::string> captions;
        for (const apptest::Box& b : Boxes())
            if (b.kind == "ModalForm" && b.text == form) captions.push_back(b.caption);
        return captions;
    }
    // The statistics window's total output reads `units` (waited for at most 30 s).
    bool StatsOutput(int units)
    {
        return kvtest::WaitFor(
            [&] { return Text("frmMachineStats", "txtTotalOutput") == std::to_string(units); },
            std::chrono::seconds(30));
    }
    // The machine-statistics report and the template report of a lot of one digit ("LOT8"), as
    // their lines read.
    std::pair<std::vector<std::string>, std::vector<std::string>> LotReports(
        const std::string& lot) const
    {
        namespace fs = std::filesystem;
        std::vector<std::string> stats, report;
        for (const auto& e : fs::directory_iterator(home_ / "MachineReport"))
            if (e.path().filename().string().rfind(lot + "_", 0) == 0)
                stats = apptest::ReadLines(e.path());
        const std::string suffix = "_RPT1_" + lot + ".txt";
        for (const auto& e : fs::directory_iterator(home_ / "Report")) {
            const std::string name = e.path().filename().string();
            if (name.size() > suffix.size() &&
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                report = apptest::ReadLines(e.path());
        }
        for (auto* lines : {&stats, &report})
            for (std::string& l : *lines)
                if (!l.empty() && l.back() == '\r') l.pop_back();
        return {stats, report};
    }
    // The program started again in the same home, with no modal script, its start through.
    void StartAgain()
    {
        modal_.clear();
        std::filesystem::remove(home_ / "trace.txt");
        ASSERT_TRUE(StartProgram()) << "no operator socket after the restart";
        ASSERT_TRUE(HandOverReleased());
    }
    // New lots LOT8 and LOT9, each started and then ended from a showing of the Start Lot
    // window; their template report gives the output, the statistics' the input and output.
    void ScriptTwoLotsWithReports()
    {
        const std::string newLot =
            "frmCreateNewLot|rgTestProgram=1|txtShiftID=B2|"
            "txtOperatorID=OP1|txtLotInputQty=1000|txtEditLotStHeaderLotNo=";
        const std::string startAndEnd =
            "|btnOK\nfrmStartLot|btnNewLot|@grdDBGridChipType|btnOK|btnClose\n"
            "frmStartLot|btnEndLot|btnClose\n";
        modal_ = kLogin + newLot + "LOT8" + startAndEnd + newLot + "LOT9" + startAndEnd;
        varianttest::WriteReportTemplates(home_);
    }
};

// With SECS/GEM on, the Start Lot window offers the host's New Lot in place of the operator's,
// and the operator's is not there to press: a modal script's step on it and the scripted
// operator's click are refused, and no lot is created; the window's shown and enabled Close is
// pressed, and a tool button the user's level leaves disabled is refused.
TEST_F(StartLotRunTest, WithSecsGemOnTheHiddenNewLotCannotBePressed)
{
    modal_ = kLogin + "frmStartLot|btnNewLot|btnClose\n";
    Start(LastUse(NoRunningLot()) + HostSide("Orvonet", false) + "[" + kKavron +
          "\\VelmSECSGEM]\r\n\"IPAddressA\"=\"127\"\r\n\"IPAddressB\"=\"0\"\r\n"
          "\"IPAddressC\"=\"0\"\r\n\"IPAddressD\"=\"1\"\r\n\"IPPort\"=dword:00000001\r\n"
          "\"Activate\"=dword:00000001\r\n\r\n");
    ASSERT_EQ(Menu("mnuStartLot"), "");
    std::vector<std::string> refused;
    for (const apptest::Box& b : Boxes())
        if (b.kind == "Refused") refused.push_back(b.caption + ": " + b.text);
    EXPECT_EQ(refused, std::vector<std::string>{
                           "frmStartLot: btnNewLot: btnNewLot cannot be reached: it is hidden"});
    EXPECT_TRUE(ShownCaptions("frmCreateNewLot").empty()) << "a New Lot nobody could press ran";

    ASSERT_TRUE(op_.Command("SHOW frmStartLot").ok);
    const auto newLot = op_.Command("CLICK frmStartLot btnNewLot");
    EXPECT_FALSE(newLot.ok);
    EXPECT_EQ(newLot.text, "btnNewLot cannot be reached: it is hidden");
    EXPECT_TRUE(ShownCaptions("frmCreateNewLot").empty());
    const auto close = op_.Command("CLICK frmStartLot btnClose");
    EXPECT_TRUE(close.ok) << close.text;
    EXPECT_EQ(op_.Command("VISIBLE frmStartLot").text, "0");
    // Level 5 leaves the system password setup's tool button disabled.
    EXPECT_EQ(op_.Command("CLICK frmMainForm btnSysPwdSetup").text, "btnSysPwdSetup is disabled");
    Terminate();
}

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

// Continue with the temperature controllers activated: each activated tape station's controller
// (3 and 6) is given the station's stored set value, and no other controller is asked anything.
TEST_F(StartLotRunTest, ContinueGivesTheActivatedStationsControllersTheirSetValues)
{
    kvtest::PtyPair line;
    shinkosim::ControllerBank controllers{line.FarFd()};
    env_["KAVRON_SERIAL_MAP"] = "COM11=" + line.DevicePath();
    modal_ = kLogin +
             "frmConfirmSelection|btnOK\n"
             "frmStartLot|btnContinueLot|btnClose\n";
    // Over the groups a first start lays out.
    Start(LastUse({}) + HostSide("Orvonet", true),
          "[" + kKavron +
              "\\ShinkoTempController]\r\n\"Activate\"=dword:00000001\r\n"
              "\"Tape3SetValue\"=dword:0000073a\r\n\"Tape6SetValue\"=dword:000006d6\r\n\r\n"
              "[HKEY_CURRENT_USER\\Software\\ORVO\\DEFAULT]\r\n"
              "\"ActivatedTS3\"=dword:00000001\r\n\"ActivatedTS6\"=dword:00000001\r\n\r\n");
    ASSERT_EQ(Menu("mnuStartLot"), "");
    EXPECT_EQ(Text("frmStartLot", "paMessage"), "CONTINUE Lot: Completed successfully");
    ASSERT_TRUE(controllers.WaitForFrames(2, 30s))
        << controllers.Frames().size() << " frames; " << [&] {
               std::string t;
               for (const apptest::Box& b : Boxes()) t += b.caption + ": " + b.text + "\n";
               return t;
           }();
    std::vector<std::string> sent;
    for (const std::string& f : controllers.Frames()) sent.push_back(f.substr(1, 11));
    // The address 0x20 + n, the sub-address blank, "P", item 0001, the value in four hex digits.
    EXPECT_EQ(sent, (std::vector<std::string>{"# P0001073A", "& P000106D6"}));
    EXPECT_EQ(controllers.Get(3).sv, 1850);
    EXPECT_EQ(controllers.Get(6).sv, 1750);
    EXPECT_EQ(controllers.Get(1).sv, 1800) << "a station not activated is left alone";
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
    const std::string tester1 = SerialTester(1, "COM21");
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

// An End Lot killed right after the host file link's side stored the lot's close, before its
// tester heard of it: the restart finds the lot closed and completes the close on its own, and
// tester 1, the lot's by its control file, is told the lot's end once (its bin-quantity summary
// to the handler, record off, datalog off) before the lot's one "ended." line.
TEST_F(StartLotRunTest, AnEndKilledOnceTheHostLinkClosedTheLotTellsItsTesterOnce)
{
    kvtest::PtyPair pty;
    testersim::TesterSim tester(pty.FarFd());
    masterdatasim::LotProduct product;
    product.ControlFile = "#AL#M1";
    ASSERT_EQ(masterdatasim::WriteLotMasterData(home_ / "DB", product), "");
    modal_ = kLogin +
             "frmCreateNewLot|rgTestProgram=1|txtShiftID=B2|"
             "txtOperatorID=OP1|txtLotInputQty=1000|txtEditLotStHeaderLotNo=LOTK|btnOK\n"
             "frmStartLot|btnNewLot|@grdDBGridChipType|btnOK|btnClose\n";
    Start(LastUse(NoRunningLot()) + HostSide("Orvonet", false) + "[" + kKavron +
              "\\Orvonet\\Settings]\r\n\"ActivateOrvoNet\"=dword:00000001\r\n\r\n",
          "[" + kKavron + "\\SerialPorts]\r\n\"COM21\"=\"" + pty.DevicePath() +
              "\"\r\n\r\n[HKEY_CURRENT_USER\\Software\\ORVO\\SOFTWARE]\r\n"
              "\"ActivateTesterNo1\"=dword:00000001\r\n\r\n[HKEY_CURRENT_USER\\Software\\ORVO\\"
              "COMPORT]\r\n" +
              SerialTester(1, "COM21") + "\r\n");
    ASSERT_EQ(Menu("mnuStartLot"), "");
    ASSERT_TRUE(LotInfoHas("LotID LOTK started.")) << Text("frmStartLot", "paMessage");

    const auto completed = [&] {
        const std::vector<apptest::Box> shown = MessageBoxes();
        return std::count_if(shown.begin(), shown.end(), [](const apptest::Box& b) {
            return b.text == "End lot process completed !!";
        });
    };
    const auto before = completed();
    tester.ClearReceived();
    for (const char* step :
         {"STORE HOLD", "SHOW frmStartLot", "KILLAT 1 store flush host lot closed"})
        ASSERT_TRUE(op_.Command(step).ok) << step;
    std::thread click([&] { (void)op_.Command("CLICK frmStartLot btnEndLot"); });
    const int status = program_->Wait();
    click.join();
    ASSERT_EQ(status, 128 + SIGKILL) << "the kill point was never reached";
    ASSERT_FALSE(LotInfoHas("LotID LOTK ended.")) << "killed after the line";

    ASSERT_NO_FATAL_FAILURE(StartAgain());
    ASSERT_TRUE(kvtest::WaitFor([&] { return completed() == before + 1; }, 60s))
        << "the close cut short was not completed";
    const std::string got = tester.Received();
    const auto count = [](const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    for (const char* step : {"M203", "M44", "M40"})
        EXPECT_EQ(count(got, step), 1u) << step << " in " << ::testing::PrintToString(tester.Log());
    size_t ended = 0;
    for (const std::string& line : apptest::ReadLines(home_ / "LotInfo.Log"))
        if (line.find("LotID LOTK ended.") != std::string::npos) ++ended;
    EXPECT_EQ(ended, 1u);
    Terminate();
}

// The QM host behind tester 1's line (the QM host's tester type) orders lot LOTQ ("NP"): the
// program killed right after the lot history's "started." line (the store's writer held), before
// the host heard its answer, and started again. The host, unanswered, orders LOTQ again and hears
// what its first order was owed, the order's data; the lot is not started a second time. Once
// answered the order is forgotten: the next repeat is refused, the lot running (2).
TEST_F(StartLotRunTest, TheHostsNewLotOrderRepeatedAfterAKillIsAnsweredAsTheFirstWasOwed)
{
    kvtest::PtyPair pty;
    testersim::TesterSim host(pty.FarFd(), 5);
    std::string tester1 = SerialTester(1, "COM21");
    tester1.replace(tester1.rfind("dword:00000003"), 14, "dword:00000005");
    Start(LastUse(NoRunningLot()) + HostSide("Orvonet", false),
          "[" + kKavron + "\\SerialPorts]\r\n\"COM21\"=\"" + pty.DevicePath() +
              "\"\r\n\r\n[HKEY_CURRENT_USER\\Software\\ORVO\\SOFTWARE]\r\n"
              "\"ActivateTesterNo1\"=dword:00000001\r\n\r\n"
              "[HKEY_CURRENT_USER\\Software\\ORVO\\COMPORT]\r\n" +
              tester1 + "\r\n");
    const std::string order = "NP,LOTQ,DEMO-SOT23,A";
    // The host's answers to its new-lot orders since the last look, in order.
    const auto answers = [&] {
        std::vector<std::string> got;
        for (const std::string& line : host.Log())
            if (line.rfind("<ESC>LNP", 0) == 0) got.push_back(line);
        host.ClearReceived();
        return got;
    };
    // The one answer the host heard to its order, waited for.
    const auto heard = [&](const std::string& answer) {
        std::vector<std::string> got;
        const bool out = kvtest::WaitFor([&] { return !(got = answers()).empty(); }, 60s);
        return out && got == std::vector<std::string>{answer};
    };
    ASSERT_TRUE(op_.Command("STORE HOLD").ok);
    ASSERT_TRUE(op_.Command("KILLAT 1 file LotInfo.Log").ok);
    ASSERT_EQ(host.Execute("LOTFN " + order).rfind("OK", 0), 0u);
    ASSERT_EQ(program_->Wait(), 128 + SIGKILL) << "the kill point was never reached";
    ASSERT_TRUE(LotInfoHas("LotID LOTQ started."))
        << ::testing::PrintToString(apptest::ReadLines(home_ / "LotInfo.Log"));
    ASSERT_TRUE(answers().empty()) << "the host was answered before the kill";

    ASSERT_NO_FATAL_FAILURE(StartAgain());
    ASSERT_EQ(host.Execute("LOTFN " + order).rfind("OK", 0), 0u);
    EXPECT_TRUE(heard("<ESC>LNP,LOTQ,DEMO-SOT23,A<CR><LF>")) << "the repeated order";
    ASSERT_EQ(host.Execute("LOTFN " + order).rfind("OK", 0), 0u);
    EXPECT_TRUE(heard("<ESC>LNP2<CR><LF>")) << "the order repeated once answered";
    const std::vector<std::string> history = apptest::ReadLines(home_ / "LotInfo.Log");
    EXPECT_EQ(std::count_if(history.begin(), history.end(),
                            [](const std::string& l) {
                                return l.find("LotID LOTQ started.") != std::string::npos;
                            }),
              1)
        << ::testing::PrintToString(history);
    EXPECT_EQ(Mailbox("US 129"), 1u) << "the lot's counters cleared once";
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

// With the trolley exchange on, the previous lot's bins still waiting in its trolley file
// ("TrolleyInfo\\<lot>.txt", as the lot's end left it) hold the next end: End Lot says so and
// the lot stays open, its question never asked.
TEST_F(StartLotRunTest, EndLotWaitsUntilThePreviousLotsTrolleyBinsAreScanned)
{
    std::filesystem::create_directories(home_ / "TrolleyInfo");
    std::ofstream(home_ / "TrolleyInfo" / "LOT0.txt", std::ios::binary)
        << "Bin A3\tN:\tQ:5\tG:GOOD3\r\n";
    modal_ = kLogin + "frmStartLot|btnEndLot|btnClose\n";
    // Over the groups a first start lays out.
    Start(LastUse({}) + HostSide("Orvonet", true),
          "[" + kKavron +
              "\\BinBarcode]\r\n\"ActivateTrolleyExchange\"=dword:00000001\r\n"
              "\"PrevLotNo\"=\"LOT0\"\r\n\r\n");
    ASSERT_EQ(Menu("mnuStartLot"), "");
    // Past the start's notices of the groups a first start lays out: the refusal, then only the
    // form's closing question.
    std::vector<std::string> shown;
    for (const apptest::Box& b : MessageBoxes())
        if (b.caption.rfind("Global Variables", 0) != 0 && b.caption.rfind("KAVRON_", 0) != 0)
            shown.push_back(b.caption + ": " + b.text);
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "Trolley Exchange - End Lot For Previous Bin Scan: Please complete "
                         "previous lot bin scan before end this lot !!",
                         "Confirm: Close Start Lot Form without actions ?"}));
    Terminate();
    const std::string side = kKavron + "\\Orvonet\\Settings";
    EXPECT_EQ(varianttest::ExportIntegers(home_, side)[side + "\\AllowMachineToRun"], 1);
}

// New Lot keeping the running test program, with the variance counting on (printing off): a
// reel below the quantity the main window asks of its station is carried into the new lot with
// what its present count has taped (station 1: 20 of 2500, beside 1000 accumulated before), a
// full one carries nothing (station 2: 150 of 100); each station starts the lot from what it
// carried, as the count window shows.
TEST_F(StartLotRunTest, NewLotWithTheRunningProgramCarriesEachPartlyTapedReel)
{
    modal_ = kLogin +
             "frmCreateNewLot|rgTestProgram=0|txtShiftID=A|"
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
             "frmCreateNewLot|rgTestProgram=1|txtShiftID=A|"
             "txtOperatorID=OP1|txtLotInputQty=1000|txtEditLotStHeaderLotNo=LOT7|btnOK\n"
             "frmStartLot|btnNewLot|@grdDBGridChipType|btnOK|btnClose\n";
    const RunningLot none = NoRunningLot();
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

// The lot the operator starts is the one the main window shows at once: its number, time stamp
// and chip type. Its end writes the lot report from the template through the main window's
// report parser: the lot variables are the window's fields and the new-lot dialog's shift and
// input quantity, a format word applies, a name no provider answers stays as written, and the
// file is named after the lot shown.
// The machine data's own lot report comes from its template as well, with the lot's totals as
// the soft PLC's statistics block holds them when the lot ends; the statistics window shows the
// same block while the lot runs.
// The script also types into the read-only Staff ID, which no operator can: the step is refused
// as the socket's SET refuses it, and the lot keeps the logged-in staff.
TEST_F(StartLotRunTest, ANewLotShowsItsFieldsOnTheMainWindowAndItsEndReportsFillTheirTemplates)
{
    modal_ = kLogin +
             "frmCreateNewLot|rgTestProgram=1|txtEditLotStStaffID=954|txtShiftID=B2|"
             "txtOperatorID=OP1|txtLotInputQty=1000|txtEditLotStHeaderLotNo=LOT7|btnOK\n"
             "frmStartLot|btnNewLot|@grdDBGridChipType|btnOK|btnClose\n"
             "frmStartLot|btnEndLot|btnClose\n";
    const RunningLot none = NoRunningLot();
    namespace fs = std::filesystem;
    fs::create_directories(home_ / "Template");
    std::ofstream(home_ / "Template" / "ReportTemplate1.txt", std::ios::binary)
        << "Lot: &&TS_LOT_ID&&\r\nProduct: &&TS_PRODUCT_ID&&\r\nBegun: &&TS_LOT_BEGINTIME&&\r\n"
           "Shift &&TS_SHIFT_ID&&, input &&TS_LOT_INPUT_QTY&&\r\nLower: &&TS_LOT_ID:LC&&\r\n"
           "Kept: &&NO_SUCH_NAME&&\r\n";
    std::ofstream(home_ / "Template" / "LotReportTemplate.txt", std::ios::binary)
        << "Lot: &&MD_LOTNO&&\r\nInput: &&MD_TOTAL_INPUT&&\r\nOutput: &&MD_TOTAL_OUTPUT&&\r\n";
    Start(LastUse(none) + HostSide("Orvonet", false));
    EXPECT_EQ(Text("frmMainForm", "txtLotNo"), "LOT1") << "the last use's lot before the start";
    EXPECT_EQ(Text("frmMainForm", "txtProduct"), "");
    ASSERT_EQ(Menu("mnuStartLot"), "");
    EXPECT_EQ(Text("frmMainForm", "txtLotNo"), "LOT7");
    EXPECT_EQ(Text("frmMainForm", "txtProduct"), "DEMO-SOT23");
    const std::string begun = Text("frmMainForm", "txtTimeStamp");
    EXPECT_FALSE(begun.empty());
    EXPECT_EQ(begun, Text("frmCreateNewLot", "txtEditLotStTimeStamp"));
    std::vector<std::string> refused;
    for (const apptest::Box& b : Boxes())
        if (b.kind == "Refused") refused.push_back(b.caption + ": " + b.text);
    EXPECT_EQ(refused, std::vector<std::string>{"frmCreateNewLot: txtEditLotStStaffID=954: "
                                                "txtEditLotStStaffID is read-only"});
    EXPECT_EQ(Text("frmCreateNewLot", "txtEditLotStStaffID"), "OP5") << "the logged-in staff";
    ASSERT_TRUE(plc_.Command("SET DB59.DBD6 25").ok);
    ASSERT_TRUE(plc_.Command("SET DB59.DBD10 24").ok);
    EXPECT_TRUE(
        kvtest::WaitFor([&] { return Text("frmMachineStats", "txtTotalInput") == "25"; }, 30s))
        << Text("frmMachineStats", "txtTotalInput");
    EXPECT_EQ(Text("frmMachineStats", "txtTotalOutput"), "24");

    ASSERT_EQ(Menu("mnuStartLot"), "");
    EXPECT_TRUE(HasBox("Machine End Lot", "End lot process completed !!"));
    std::vector<fs::path> reports;
    for (const auto& e : fs::recursive_directory_iterator(home_))
        if (e.is_regular_file() && e.path().filename().string().find("_RPT") != std::string::npos)
            reports.push_back(e.path());
    ASSERT_EQ(reports.size(), 1u);
    const std::string name = reports[0].filename().string();
    EXPECT_EQ(name.size(), std::string("yyyymmddhhnn_RPT1_LOT7.txt").size()) << name;
    EXPECT_EQ(name.substr(12), "_RPT1_LOT7.txt") << name;
    std::vector<std::string> lines = apptest::ReadLines(reports[0]);
    for (std::string& l : lines)
        if (!l.empty() && l.back() == '\r') l.pop_back();
    EXPECT_EQ(lines, (std::vector<std::string>{"Lot: LOT7", "Product: DEMO-SOT23",
                                               "Begun: " + begun, "Shift B2, input 1000",
                                               "Lower: lot7", "Kept: &&NO_SUCH_NAME&&"}));
    std::vector<fs::path> lotReports;
    if (fs::is_directory(home_ / "MachineReport"))
        for (const auto& e : fs::directory_iterator(home_ / "MachineReport"))
            lotReports.push_back(e.path());
    ASSERT_EQ(lotReports.size(), 1u) << "no lot report in MachineReport";
    const std::string lotName = lotReports[0].filename().string();
    EXPECT_EQ(lotName.size(), std::string("LOT7_yyyymmddhhnn.txt").size()) << lotName;
    EXPECT_EQ(lotName.substr(0, 5), "LOT7_") << lotName;
    lines = apptest::ReadLines(lotReports[0]);
    for (std::string& l : lines)
        if (!l.empty() && l.back() == '\r') l.pop_back();
    EXPECT_EQ(lines, (std::vector<std::string>{"Lot: LOT7", "Input: 25", "Output: 24"}));
    Terminate();
    std::map<std::string, std::string> lastUse = varianttest::ExportStrings(home_, kLastUse);
    EXPECT_EQ(lastUse[kLastUse + "\\StartLotNo"], "LOT7");
    EXPECT_EQ(lastUse[kLastUse + "\\TimeStamp"], begun);
}

// A new lot that a refused step of the PLC turns away does not start: the main window and the
// last-use settings keep naming the last lot, not the refused one. The host link's clear of the
// last lot's bin counts ("US") refused, for a lot with a new test program and for one that keeps
// the running program; DB11 refusing the tape stations' settings, which the lot would tape on as
// the last lot left them; the reel abort of an activated station refused once DB11 took its
// settings, which the box names as what was refused.
struct RefusedLotStart {
    const char* name;
    bool sameProgram;
    const char* fault;
    const char* box;
    const char* settings = "";
};

class StartLotRefusedRunTest : public StartLotRunTest,
                               public ::testing::WithParamInterface<RefusedLotStart> {};

TEST_P(StartLotRefusedRunTest, TheRefusedLotLeavesTheLastLotShown)
{
    const RefusedLotStart& c = GetParam();
    modal_ = kLogin + "frmCreateNewLot|rgTestProgram=" + (c.sameProgram ? "0" : "1") +
             "|txtShiftID=B2|txtOperatorID=OP1|txtLotInputQty=1000|"
             "txtEditLotStHeaderLotNo=LOT7|btnOK\n" +
             (c.sameProgram ? "frmStartLot|btnNewLot|btnClose\n"
                            : "frmStartLot|btnNewLot|@grdDBGridChipType|btnOK|btnClose\n");
    Start(LastUse(c.sameProgram ? RunningLot{} : NoRunningLot()) + HostSide("Orvonet", false) +
          c.settings);
    ASSERT_EQ(Text("frmMainForm", "txtLotNo"), "LOT1");
    ASSERT_TRUE(plc_.Command(c.fault).ok) << c.fault;
    ASSERT_EQ(Menu("mnuStartLot"), "");
    EXPECT_TRUE(HasBox("Start Lot - New Lot", c.box));
    EXPECT_EQ(Text("frmStartLot", "paMessage"), "NEW Lot: Lot not started");
    EXPECT_EQ(Text("frmMainForm", "txtLotNo"), "LOT1");
    Terminate();
    std::map<std::string, std::string> lastUse = varianttest::ExportStrings(home_, kLastUse);
    EXPECT_EQ(lastUse[kLastUse + "\\StartLotNo"], "LOT1") << "the lot a restart takes up";
}

INSTANTIATE_TEST_SUITE_P(
    PlcRefusals, StartLotRefusedRunTest,
    ::testing::Values(
        RefusedLotStart{"NewProgram_ClearRefused", false, "FAULT DB9 REFUSES 7 US",
                        "The PLC did not take the clear of the last lot's bin counts: lot LOT7 "
                        "is not started. Start it again once the PLC link answers."},
        RefusedLotStart{"SameProgram_ClearRefused", true, "FAULT DB9 REFUSES 7 US",
                        "The PLC did not take the clear of the last lot's bin counts: lot LOT7 "
                        "is not started. Start it again once the PLC link answers."},
        RefusedLotStart{"NewProgram_TapeSettingsRefused", false, "FAULT DB11 UNWRITABLE",
                        "The PLC did not take the tape settings of tape station 1: lot LOT7 is "
                        "not started. Start it again once the PLC link answers."},
        // The abort request's first look at DB9 fails.
        RefusedLotStart{"NewProgram_ReelAbortRefused", false, "FAULT DB9 READS 1 FROM 1",
                        "The PLC did not take the reel abort of tape station 1: lot LOT7 is not "
                        "started. Start it again once the PLC link answers.",
                        "[HKEY_CURRENT_USER\\Software\\ORVO\\DEFAULT]\r\n"
                        "\"ActivatedTS1\"=dword:00000001\r\n\r\n"}),
    [](const ::testing::TestParamInfo<RefusedLotStart>& info) { return info.param.name; });

// Two lots in a row, each sorting its units in the soft PLC: each lot's template report and its
// machine-statistics report give the same output, that lot's own; the second lot's count starts
// from 0 at its start.
TEST_F(StartLotRunTest, TwoLotsInARowEachReportTheirOwnOutput)
{
    ScriptTwoLotsWithReports();
    const RunningLot none = NoRunningLot();
    Start(LastUse(none) + HostSide("Orvonet", false));
    const struct {
        const char* lot;
        int units;
    } lots[] = {{"LOT8", 5}, {"LOT9", 2}};
    for (const auto& lot : lots) {
        SCOPED_TRACE(lot.lot);
        ASSERT_EQ(Menu("mnuStartLot"), "");
        ASSERT_EQ(Text("frmMainForm", "txtLotNo"), lot.lot);
        // The units sorted by the soft PLC, each into bin 3, as the testers' results would.
        ASSERT_TRUE(plc_.Command("BIN 3 " + std::to_string(lot.units)).ok);
        const std::string units = std::to_string(lot.units);
        EXPECT_TRUE(kvtest::WaitFor(
            [&] { return Text("frmMachineStats", "txtTotalOutput") == units; }, 30s))
            << Text("frmMachineStats", "txtTotalOutput");
        ASSERT_EQ(Menu("mnuStartLot"), "");
        const std::string suffix = std::string("_RPT1_") + lot.lot + ".txt";
        EXPECT_EQ(Report("Report", "", suffix), (std::vector<std::string>{"Output: " + units}))
            << "the template report";
        EXPECT_EQ(Report("MachineReport", std::string(lot.lot) + "_", ".txt"),
                  (std::vector<std::string>{"Input: " + units, "Output: " + units}))
            << "the machine statistics";
    }
    Terminate();
}

// LOT8 ended with its 5 units and LOT9 started, the start's clear taken by the soft PLC: the
// program killed once the lot history says LOT9 started (the store's writer held, so only what
// the start made durable itself is on disk, as after a crash before the next save) and started
// again beside the same soft PLC leaves LOT9 counting from nothing. The copy of the yield counter
// the registry keeps is LOT8's, but that soft PLC ran on and cleared it since: only a soft PLC
// started afresh takes the copy.
TEST_F(StartLotRunTest, AKillJustAfterALotStartedLeavesTheLastLotsUnitsOutOfTheNewLot)
{
    ScriptTwoLotsWithReports();
    Start(LastUse(NoRunningLot()) + HostSide("Orvonet", false));
    ASSERT_EQ(Menu("mnuStartLot"), "");
    ASSERT_EQ(Text("frmMainForm", "txtLotNo"), "LOT8");
    ASSERT_TRUE(plc_.Command("BIN 3 5").ok);
    ASSERT_TRUE(StatsOutput(5)) << Text("frmMachineStats", "txtTotalOutput");
    ASSERT_TRUE(kvtest::WaitFor([&] { return Get("DB3.DBD84") == 5 && TwoExchanges(); }, 30s));
    ASSERT_EQ(Menu("mnuStartLot"), "");  // LOT8 ends

    ASSERT_NO_FATAL_FAILURE(KillOnceStarted("LOT9"));
    ASSERT_EQ(Get("DB3.DBD84"), 0) << "the soft PLC never took the start's clear";
    ASSERT_NO_FATAL_FAILURE(StartAgain());
    ASSERT_TRUE(TwoExchanges());
    EXPECT_EQ(Get("DB3.DBD84"), 0) << "LOT8's units went back into LOT9's count";
    ASSERT_TRUE(plc_.Command("BIN 3 2").ok);
    EXPECT_TRUE(kvtest::WaitFor([&] { return Get("DB3.DBD84") == 2; }, 30s)) << Get("DB3.DBD84");
    Terminate();
}

// A new lot killed once Create New Lot's OK registered its number, before the lot started
// (the store's writer held): the restarted program's start of the same number takes it, where
// the number left registered refused it for good.
TEST_F(StartLotRunTest, ANewLotKilledOnceItsNumberIsRegisteredStartsUnderItAfterTheRestart)
{
    const std::string script =
        kLogin +
        "frmCreateNewLot|rgTestProgram=1|txtShiftID=B2|"
        "txtOperatorID=OP1|txtLotInputQty=1000|txtEditLotStHeaderLotNo=LOT8|btnOK\n"
        "frmStartLot|btnNewLot|@grdDBGridChipType|btnOK|btnClose\n";
    modal_ = script;
    Start(LastUse(NoRunningLot()) + HostSide("Orvonet", false));
    ASSERT_TRUE(op_.Command("STORE HOLD").ok);
    ASSERT_TRUE(op_.Command("KILLAT 1 LOT8.dat").ok);
    std::thread open([&] { (void)Menu("mnuStartLot"); });
    const int status = program_->Wait();
    open.join();
    ASSERT_EQ(status, 128 + SIGKILL) << "the kill point was never reached";
    ASSERT_TRUE(std::filesystem::exists(home_ / "LotID.DB" / "LOT8.dat")) << "killed unregistered";

    modal_ = script;
    std::filesystem::remove(home_ / "trace.txt");
    ASSERT_TRUE(StartProgram()) << "no operator socket after the restart";
    ASSERT_TRUE(HandOverReleased());
    ASSERT_EQ(Menu("mnuLogout"), "");
    EXPECT_EQ(Menu("mnuStartLot"), "");
    EXPECT_EQ(Text("frmMainForm", "txtLotNo"), "LOT8") << ::testing::PrintToString(MessageBoxes());
    Terminate();
}

// Another process holds the settings file so that not even a read gets through (the file's own
// lock taken exclusively, as a process that copies or imports it may): the program's start
// waits for the file rather than run on without its settings, and once the file is free it
// comes up with its open lot LOT8 and stores as before, LOT8's end kept. A plain exclusive
// transaction lets the start's reads through and would never make it wait.
TEST_F(StartLotRunTest, AStartWhileAnotherProcessLocksTheSettingsFileWaitsForItAndKeepsTheLot)
{
    const std::string newLot =
        "frmCreateNewLot|rgTestProgram=1|txtShiftID=B2|"
        "txtOperatorID=OP1|txtLotInputQty=1000|txtEditLotStHeaderLotNo=LOT8|btnOK\n"
        "frmStartLot|btnNewLot|@grdDBGridChipType|btnOK|btnClose\n";
    modal_ = kLogin + newLot;
    Start(LastUse(NoRunningLot()) + HostSide("Orvonet", false));
    ASSERT_EQ(Menu("mnuStartLot"), "");
    ASSERT_EQ(Text("frmMainForm", "txtLotNo"), "LOT8");
    Terminate();

    const auto told = [&](const std::string& part) {
        const std::vector<std::string> lines = apptest::ReadLines(home_ / "run.log");
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.find(part) != l.npos; });
    };
    const long waits = told("is held by another process");
    kvtest::WriteLockHolder held((home_ / "registry.db").string(),
                                 kvtest::WriteLockHolder::Blocks::Everyone);
    ASSERT_TRUE(held.Holding());
    modal_ = kLogin + "frmStartLot|btnEndLot|btnClose\n";
    std::filesystem::remove(home_ / "trace.txt");
    bool started = false;
    std::thread start([&] { started = StartProgram(); });
    const bool waiting =
        kvtest::WaitFor([&] { return told("is held by another process") > waits; }, 60s);
    held.Release();
    start.join();
    ASSERT_TRUE(waiting) << "the start never waited for the file";
    ASSERT_EQ(told("is held by another process"), waits + 1) << "the start did not wait";
    ASSERT_TRUE(started) << "no operator socket";
    ASSERT_TRUE(HandOverReleased());
    EXPECT_EQ(told("cannot be saved"), 0) << "the start ran on without its file";
    ASSERT_EQ(Menu("mnuLogout"), "");
    EXPECT_EQ(Text("frmMainForm", "txtLotNo"), "LOT8") << "the start's lot";
    ASSERT_EQ(Menu("mnuStartLot"), "");
    EXPECT_TRUE(kvtest::WaitFor([&] { return LotInfoHas("LotID LOT8 ended."); }, 60s))
        << ::testing::PrintToString(MessageBoxes());
    Terminate();
}

// New Lot over LOT8 keeping its test program: the program killed once the lot history says
// LKILL started (the store's writer held, so only what the start made durable itself is on disk)
// and started again has LKILL as its lot, in the main window and in the last use kept on disk,
// as the host link has it: its end is recorded under its own name.
TEST_F(StartLotRunTest, AContinuedLotKilledOnceStartedIsTheStationsLotAfterTheRestart)
{
    const std::string newLot =
        "frmCreateNewLot|txtShiftID=B2|txtOperatorID=OP1|"
        "txtLotInputQty=1000|";
    modal_ = kLogin + newLot + "rgTestProgram=1|txtEditLotStHeaderLotNo=LOT8|btnOK\n" + newLot +
             "rgTestProgram=0|txtEditLotStHeaderLotNo=LKILL|btnOK\n" +
             "frmStartLot|btnNewLot|@grdDBGridChipType|btnOK|btnClose\n"
             "frmStartLot|btnNewLot|btnClose\n";
    Start(LastUse(NoRunningLot()) + HostSide("Orvonet", false));
    ASSERT_EQ(Menu("mnuStartLot"), "");
    ASSERT_EQ(Text("frmMainForm", "txtLotNo"), "LOT8");
    ASSERT_TRUE(plc_.Command("BIN 3 4").ok);
    ASSERT_TRUE(StatsOutput(4)) << Text("frmMachineStats", "txtTotalOutput");

    ASSERT_NO_FATAL_FAILURE(KillOnceStarted("LKILL"));
    ASSERT_NO_FATAL_FAILURE(StartAgain());
    EXPECT_EQ(Text("frmMainForm", "txtLotNo"), "LKILL");
    Terminate();
    EXPECT_EQ(varianttest::ExportStrings(home_, kLastUse)[kLastUse + "\\StartLotNo"], "LKILL");
}

// Three lots in a row with the count engine on: LOT8 new, LOT9 with the running test program,
// LOT10 new. Each lot's count report divides by that lot's own insertions and counts that lot's
// own O/S and top-vision rejects: the soft PLC starts those counts again with the new-lot
// command ("LN", "LC") each lot start sends, and the count form shows them from 0.
TEST_F(StartLotRunTest, EachLotsCountReportHoldsOnlyItsOwnInsertionsAndRejects)
{
    const std::string newLot =
        "frmCreateNewLot|txtShiftID=B2|txtOperatorID=OP1|"
        "txtLotInputQty=1000|";
    const std::string byChipType = "frmStartLot|btnNewLot|@grdDBGridChipType|btnOK|btnClose\n";
    modal_ = kLogin + newLot + "rgTestProgram=1|txtEditLotStHeaderLotNo=LOT8|btnOK\n" + newLot +
             "rgTestProgram=0|txtEditLotStHeaderLotNo=LOT9|btnOK\n" + newLot +
             "rgTestProgram=1|txtEditLotStHeaderLotNo=LOT10|btnOK\n" + byChipType +
             "frmStartLot|btnNewLot|btnClose\n" + byChipType;
    Start(LastUse(NoRunningLot()) + HostSide("Orvonet", false) + CountEngineOn());
    const auto shows = [&](const std::string& edit, int value) {
        return kvtest::WaitFor(
            [&] { return Text("TfrmVarianceCount", edit) == std::to_string(value); }, 20s);
    };
    const struct {
        const char* lot;
        const char* started;
        int insertions, topRejects;
        const char* topPct;  // of the lot's own insertions
    } lots[] = {{"LOT8", "NEW Lot: Uploading test program completed", 5, 1, "20.00"},
                {"LOT9", "NEW Lot(CT): Successful", 3, 2, "66.67"}};
    for (const auto& lot : lots) {
        SCOPED_TRACE(lot.lot);
        ASSERT_EQ(Menu("mnuStartLot"), "");
        ASSERT_EQ(Text("frmMainForm", "txtLotNo"), lot.lot);
        EXPECT_TRUE(shows("edtInsertionA", 0)) << Text("TfrmVarianceCount", "edtInsertionA");
        EXPECT_TRUE(shows("edtTopVisionAllRejectA", 0));
        ASSERT_TRUE(plc_.Command("INSERTION A " + std::to_string(lot.insertions)).ok);
        ASSERT_TRUE(plc_.Command("BUMP DB12.DBW920 " + std::to_string(lot.topRejects)).ok);
        ASSERT_TRUE(shows("edtInsertionA", lot.insertions))
            << Text("TfrmVarianceCount", "edtInsertionA");
        ASSERT_TRUE(shows("edtTopVisionAllRejectA", lot.topRejects))
            << Text("TfrmVarianceCount", "edtTopVisionAllRejectA");
    }
    ASSERT_EQ(Menu("mnuStartLot"), "");
    ASSERT_EQ(Text("frmMainForm", "txtLotNo"), "LOT10");
    for (const auto& lot : lots) {
        SCOPED_TRACE(lot.lot);
        // The report's lines as written, out of the file's rich text.
        std::string report =
            kvtest::ReadTextFile((home_ / "Variance" / (std::string(lot.lot) + ".rtf")).string());
        report = std::regex_replace(report, std::regex(R"(\\tab )"), "\t");
        report = std::regex_replace(report, std::regex("\\\\par\r?\n"), "\n");
        const auto has = [&](const std::string& label, int count, const std::string& pct) {
            const std::string n = std::to_string(count);
            return report.find(label + "\t:  " + n + std::string(6 - n.size(), ' ') + "\t " + pct +
                               "%") != std::string::npos;
        };
        EXPECT_NE(report.find("Insertion\t:  " + std::to_string(lot.insertions) + "\n"),
                  std::string::npos)
            << report;
        EXPECT_TRUE(has("Top Vision (All Reject)", lot.topRejects, lot.topPct)) << report;
    }
    Terminate();
}

// The statistics block DB59 refuses writes from just before LOT8's end until some units into
// LOT9: the end says the statistics' clear failed, and LOT9's statistics report counts only
// LOT9's units, as its template report does.
TEST_F(StartLotRunTest, AStatisticsClearThePlcRefusedCountsTheEndedLotInNoOtherLot)
{
    ScriptTwoLotsWithReports();
    Start(LastUse(NoRunningLot()) + HostSide("Orvonet", false));
    const std::string refused =
        "Failed to clear the Machine Statistics counters of the ended lot in the PLC";
    ASSERT_EQ(Menu("mnuStartLot"), "");
    ASSERT_TRUE(plc_.Command("BIN 3 5").ok);
    ASSERT_TRUE(StatsOutput(5)) << Text("frmMachineStats", "txtTotalOutput");
    ASSERT_TRUE(plc_.Command("FAULT DB59 UNWRITABLE").ok);
    ASSERT_EQ(Menu("mnuStartLot"), "");  // LOT8 ends
    EXPECT_TRUE(HasBox("Lot Basis Handler Report", refused));
    ASSERT_EQ(Menu("mnuStartLot"), "");
    ASSERT_EQ(Text("frmMainForm", "txtLotNo"), "LOT9");
    ASSERT_TRUE(plc_.Command("BIN 3 2").ok);
    EXPECT_TRUE(StatsOutput(2)) << Text("frmMachineStats", "txtTotalOutput");
    ASSERT_TRUE(plc_.Command("FAULT DB59 CLEAR").ok);
    ASSERT_TRUE(plc_.Command("BIN 3 2").ok);
    EXPECT_TRUE(StatsOutput(4)) << Text("frmMachineStats", "txtTotalOutput");
    ASSERT_EQ(Menu("mnuStartLot"), "");  // LOT9 ends
    const auto [stats, report] = LotReports("LOT9");
    EXPECT_EQ(stats, (std::vector<std::string>{"Input: 4", "Output: 4"}));
    EXPECT_EQ(report, (std::vector<std::string>{"Output: 4"}));
    EXPECT_EQ(plc_.Command("GET DB59.DBD10").text, "0") << "cleared at LOT9's end";
    Terminate();
}

// LOT8's machine lot report and its template report find their folders' names taken by files:
// the lot ends, its statistics cleared all the same, and a box tells each report that is missing;
// with the folders back, LOT9's start writes LOT8's kept reports, and LOT9 counts only its own.
TEST_F(StartLotRunTest, AMachineLotReportThatCannotBeWrittenIsToldAndTheLotStillEnds)
{
    namespace fs = std::filesystem;
    ScriptTwoLotsWithReports();
    Start(LastUse(NoRunningLot()) + HostSide("Orvonet", false));
    ASSERT_EQ(Menu("mnuStartLot"), "");
    ASSERT_TRUE(plc_.Command("BIN 3 5").ok);
    ASSERT_TRUE(StatsOutput(5)) << Text("frmMachineStats", "txtTotalOutput");
    // Both report folders' names taken: the machine lot report's and the template reports'.
    bool made[2] = {};
    for (int i = 0; i < 2; ++i) {
        const fs::path folder = home_ / (i == 0 ? "MachineReport" : "Report");
        made[i] = fs::is_directory(folder);
        if (made[i]) fs::rename(folder, folder.string() + ".kept");
        std::ofstream(folder) << "not a folder";
    }
    ASSERT_EQ(Menu("mnuStartLot"), "");  // LOT8 ends
    size_t told = 0, toldTemplate = 0;
    const std::string kept = ". It is kept and will be written once its folder takes it.";
    for (const apptest::Box& b : MessageBoxes()) {
        told += b.caption == "Lot Basis Handler Report" &&
                b.text.rfind("The machine lot report of lot LOT8 could not be written: ", 0) == 0 &&
                b.text.find(kept) != std::string::npos;
        toldTemplate += b.caption == "Generic Report File Management" &&
                        b.text.rfind("Generic lot report 1 not written: ", 0) == 0 &&
                        b.text.find(kept) != std::string::npos;
    }
    EXPECT_EQ(told, 1u) << ::testing::PrintToString(MessageBoxes());
    EXPECT_EQ(toldTemplate, 1u) << ::testing::PrintToString(MessageBoxes());
    // A restart with the folders back: the reports kept on disk are still owed.
    Terminate();
    for (int i = 0; i < 2; ++i) {
        const fs::path folder = home_ / (i == 0 ? "MachineReport" : "Report");
        fs::remove(folder);
        if (made[i]) fs::rename(folder.string() + ".kept", folder);
    }
    modal_ = kLogin +
             "frmCreateNewLot|rgTestProgram=1|txtShiftID=B2|txtOperatorID=OP1|"
             "txtLotInputQty=1000|txtEditLotStHeaderLotNo=LOT9|btnOK\n"
             "frmStartLot|btnNewLot|@grdDBGridChipType|btnOK|btnClose\n"
             "frmStartLot|btnEndLot|btnClose\n";
    ASSERT_TRUE(StartProgram()) << "no operator socket after the restart";
    ASSERT_TRUE(HandOverReleased());
    ASSERT_EQ(Menu("mnuLogout"), "");  // the login the script answers
    ASSERT_EQ(Menu("mnuStartLot"), "");
    ASSERT_EQ(Text("frmMainForm", "txtLotNo"), "LOT9");
    // LOT8's report, kept since its end, is written at the next lot start.
    EXPECT_EQ(Report("MachineReport", "LOT8_", ".txt"),
              (std::vector<std::string>{"Input: 5", "Output: 5"}));
    EXPECT_EQ(LotReports("LOT8").second, (std::vector<std::string>{"Output: 5"}));
    ASSERT_TRUE(plc_.Command("BIN 3 2").ok);
    EXPECT_TRUE(StatsOutput(2)) << Text("frmMachineStats", "txtTotalOutput");
    ASSERT_EQ(Menu("mnuStartLot"), "");  // LOT9 ends
    const auto [stats, report] = LotReports("LOT9");
    EXPECT_EQ(stats, (std::vector<std::string>{"Input: 2", "Output: 2"}));
    Terminate();
}

// The end of a running lot while the stop request cannot reach the soft PLC: its DB1 refuses the
// program's writes, or the link is down. Each way a lot ends waits for the machine to stand:
// End Lot, New Lot over the open lot and the SECS/GEM host's lot abort. The machine runs on, so
// the end is refused with the link box and the lot stays open: the units the machine sorts
// meanwhile are the lot's. Once the link is back, the same step stops the machine and ends the
// lot, and its template report and its statistics count every unit it sorted.
enum class LotEnd { EndLot, NewLot, HostAbort };

struct StopUnreachable {
    const char* name;
    LotEnd end;
    const char* fault;
    const char* cleared;
};

class EndLotStopUnreachableRunTest : public StartLotRunTest,
                                     public ::testing::WithParamInterface<StopUnreachable> {
protected:
    long Stopped() { return apptest::StatusField(plc_.Command("STATUS").text, "stopped"); }
    // The lot's end as the case takes it: through the Start Lot window's script, or the host's
    // abort, waited for until `done`.
    void EndTheLot(const std::function<bool()>& done)
    {
        if (GetParam().end != LotEnd::HostAbort) {
            ASSERT_EQ(Menu("mnuStartLot"), "");
            return;
        }
        ASSERT_TRUE(converter_.SendCommand("ABORT", "EQ01", std::to_string(++aborts_)));
        ASSERT_TRUE(kvtest::WaitFor(done, 60s)) << [&] {
            std::string shown = "boxes:";
            for (const apptest::Box& b : MessageBoxes())
                shown += " [" + b.caption + ": " + b.text + "]";
            return shown;
        }();
    }

    // The lot-end events 102 the SECS/GEM host got.
    size_t LotEndEvents() const
    {
        const std::vector<secsgemsim::Frame> frames = converter_.Frames();
        return size_t(std::count_if(frames.begin(), frames.end(), [](const secsgemsim::Frame& f) {
            return f.Value("EVENT_ID") == "102";
        }));
    }

    secsgemsim::Converter converter_{"127.0.0.1", 0};
    int aborts_ = 0;
};

TEST_P(EndLotStopUnreachableRunTest, TheLotEndsOnlyOnceTheStopCanReachThePlc)
{
    const StopUnreachable& c = GetParam();
    const std::string newLot =
        "frmCreateNewLot|rgTestProgram=1|txtShiftID=B2|"
        "txtOperatorID=OP1|txtLotInputQty=1000|txtEditLotStHeaderLotNo=";
    const std::string byChipType = "frmStartLot|btnNewLot|@grdDBGridChipType|btnOK|btnClose\n";
    modal_ = kLogin + newLot + "LOT8|btnOK\n" + newLot + "LOT9|btnOK\n" + byChipType;
    // The Start Lot window's two ends of LOT8: the one refused, then the one taken.
    const std::string endLot = "frmStartLot|btnEndLot|btnClose\n";
    if (c.end == LotEnd::EndLot) modal_ += endLot + endLot;
    if (c.end == LotEnd::NewLot) modal_ += "frmStartLot|btnNewLot|btnClose\n" + byChipType;
    std::string host;
    if (c.end == LotEnd::HostAbort) {
        std::string error;
        ASSERT_TRUE(converter_.Start(&error)) << error;
        host = "[" + kKavron +
               "\\VelmSECSGEM]\r\n\"IPAddressA\"=\"127\"\r\n\"IPAddressB\"=\"0\"\r\n"
               "\"IPAddressC\"=\"0\"\r\n\"IPAddressD\"=\"1\"\r\n\"IPPort\"=dword:" +
               varianttest::Hex(converter_.Port()) + "\r\n\"Activate\"=dword:00000001\r\n\r\n";
    }
    varianttest::WriteReportTemplates(home_);
    Start(LastUse(NoRunningLot()) + HostSide("Orvonet", false));
    ASSERT_EQ(Menu("mnuStartLot"), "");
    ASSERT_EQ(Text("frmMainForm", "txtLotNo"), "LOT8");
    if (c.end == LotEnd::HostAbort) {
        // Under the SECS/GEM host the Start Lot window has no New Lot for the operator: LOT8 is
        // started before the station is put under the host, and runs on after the restart.
        Terminate();
        ASSERT_TRUE(varianttest::ImportSettings(home_, host));
        ASSERT_NO_FATAL_FAILURE(StartAgain());
        ASSERT_TRUE(kvtest::WaitFor([&] { return converter_.HasHandler(); }, 60s))
            << "the program does not connect to the SECS/GEM converter";
        ASSERT_EQ(Text("frmMainForm", "txtLotNo"), "LOT8");
    }
    const auto output = [&](int units) {
        return kvtest::WaitFor(
            [&] { return Text("frmMachineStats", "txtTotalOutput") == std::to_string(units); },
            30s);
    };
    ASSERT_TRUE(IntoAuto(60s)) << "the machine does not go into auto";
    ASSERT_TRUE(plc_.Command("BIN 3 5").ok);
    ASSERT_TRUE(output(5)) << Text("frmMachineStats", "txtTotalOutput");

    ASSERT_TRUE(plc_.Command(c.fault).ok) << c.fault;
    const auto linkBox = [&] {
        return HasBox("End Lot - PC<>PLC Link", "PC-PLC link error. Abort operation");
    };
    ASSERT_NO_FATAL_FAILURE(EndTheLot(linkBox));
    EXPECT_TRUE(linkBox()) << (MessageBoxes().empty() ? std::string("no box")
                                                      : MessageBoxes().back().text);
    EXPECT_FALSE(LotInfoHas("LotID LOT8 ended."));
    EXPECT_EQ(Text("frmMainForm", "txtLotNo"), "LOT8");
    EXPECT_EQ(Stopped(), 0) << "the stop reached the soft PLC";
    EXPECT_EQ(LotEndEvents(), 0u) << "the host was told of a lot end";
    // The machine runs on and sorts into the open lot.
    ASSERT_TRUE(plc_.Command("BIN 3 2").ok);

    ASSERT_TRUE(plc_.Command(c.cleared).ok) << c.cleared;
    // The operator ends the lot again once the link is back: an end asked for before the
    // program's next good exchange still meets the failing link, and is refused as the first.
    ASSERT_TRUE(TwoExchanges()) << "the program never exchanged again";
    EXPECT_TRUE(output(7)) << Text("frmMachineStats", "txtTotalOutput");
    // The host's abort has ended the lot once the end's last box is shown.
    ASSERT_NO_FATAL_FAILURE(EndTheLot([&] {
        const std::vector<apptest::Box> boxes = MessageBoxes();
        return std::any_of(boxes.begin(), boxes.end(), [](const apptest::Box& b) {
            return b.text == "End lot process completed !!";
        });
    }));
    EXPECT_TRUE(LotInfoHas("LotID LOT8 ended."));
    if (c.end == LotEnd::NewLot) {
        EXPECT_EQ(Text("frmMainForm", "txtLotNo"), "LOT9");
    }
    EXPECT_EQ(Stopped(), 1) << "the lot ended on a running machine";
    if (c.end == LotEnd::HostAbort) {
        EXPECT_TRUE(kvtest::WaitFor([&] { return LotEndEvents() == 1; }, 30s));
    }
    EXPECT_EQ(Report("Report", "", "_RPT1_LOT8.txt"), (std::vector<std::string>{"Output: 7"}));
    EXPECT_EQ(Report("MachineReport", "LOT8_", ".txt"),
              (std::vector<std::string>{"Input: 7", "Output: 7"}));
    Terminate();
}

INSTANTIATE_TEST_SUITE_P(
    LinkFaults, EndLotStopUnreachableRunTest,
    ::testing::Values(StopUnreachable{"EndLot_Db1Unwritable", LotEnd::EndLot,
                                      "FAULT DB1 UNWRITABLE", "FAULT CLEAR"},
                      StopUnreachable{"EndLot_LinkDown", LotEnd::EndLot, "LINK DOWN", "LINK UP"},
                      StopUnreachable{"NewLot_LinkDown", LotEnd::NewLot, "LINK DOWN", "LINK UP"},
                      StopUnreachable{"HostAbort_Db1Unwritable", LotEnd::HostAbort,
                                      "FAULT DB1 UNWRITABLE", "FAULT CLEAR"}),
    [](const ::testing::TestParamInfo<StopUnreachable>& info) { return info.param.name; });

// The soft PLC restarted under LOT8 (killed, as a crash would, and started again with empty
// blocks) between the lot's 5 units and 2 more: the operator is told, the lot's counts go back
// to the new soft PLC, and at the end the lot's template report and its machine-statistics report
// both count the 7 units the soft PLC sorted in it. The count engine's counts go back with them:
// it counts all 6 insertions of the lot (4 before the restart, 2 after), and the soft PLC all 3
// O/S rejects of side A (2 and 1).
TEST_F(StartLotRunTest, ASoftPlcRestartedUnderTheLotLeavesBothItsReportsCountingEveryUnit)
{
    ScriptTwoLotsWithReports();
    Start(LastUse(NoRunningLot()) + HostSide("Orvonet", false) + CountEngineOn());
    const auto shows = [&](const std::string& edit, int n) {
        return kvtest::WaitFor([&] { return Text("TfrmVarianceCount", edit) == std::to_string(n); },
                               30s);
    };
    ASSERT_EQ(Menu("mnuStartLot"), "");
    ASSERT_EQ(Text("frmMainForm", "txtLotNo"), "LOT8");
    ASSERT_TRUE(plc_.Command("BIN 3 5").ok);
    // The rejects first: once the count form shows the insertions, the program has read both.
    ASSERT_TRUE(plc_.Command("REJECT 5 2").ok);
    ASSERT_TRUE(plc_.Command("INSERTION A 4").ok);
    ASSERT_TRUE(StatsOutput(5)) << Text("frmMachineStats", "txtTotalOutput");
    ASSERT_TRUE(shows("edtInsertionA", 4)) << Text("TfrmVarianceCount", "edtInsertionA");
    ASSERT_TRUE(kvtest::WaitFor([&] { return Get("DB3.DBD84") == 5 && TwoExchanges(); }, 30s));

    plc_.Close();
    simulator_->Signal(SIGKILL);
    (void)simulator_->Wait();
    simulator_.reset();
    simulator_ = std::make_unique<kvtest::SoftPlcProcess>(std::vector<std::string>{"--variant"});
    ASSERT_TRUE(plc_.ConnectWithin(kvtest::SoftPlcControlPath(), 20s));
    ASSERT_TRUE(plc_.Command("BIN 3 2").ok);
    ASSERT_TRUE(plc_.Command("INSERTION A 2").ok);
    ASSERT_TRUE(plc_.Command("REJECT 5 1").ok);
    // Bin 3's bag went back with the lot's counts.
    const std::string told =
        "The soft PLC has been restarted: the lot's counts were written back to its DB 3, the "
        "counts of 1 bag still in the machine to its counter blocks !";
    EXPECT_TRUE(kvtest::WaitFor([&] { return HasBox("PC-PLC Link", told); }, 60s));
    EXPECT_TRUE(kvtest::WaitFor([&] { return Get("DB3.DBD84") == 7; }, 30s)) << Get("DB3.DBD84");
    EXPECT_TRUE(StatsOutput(7)) << Text("frmMachineStats", "txtTotalOutput");
    EXPECT_TRUE(shows("edtInsertionA", 6)) << Text("TfrmVarianceCount", "edtInsertionA");
    EXPECT_EQ(Get("DB12.DBD348"), 6);
    EXPECT_TRUE(kvtest::WaitFor([&] { return Get("DB12.DBW336") == 3; }, 30s))
        << Get("DB12.DBW336");
    ASSERT_EQ(Menu("mnuStartLot"), "");  // LOT8 ends
    const auto [stats, report] = LotReports("LOT8");
    EXPECT_EQ(stats, (std::vector<std::string>{"Input: 7", "Output: 7"}));
    EXPECT_EQ(report, (std::vector<std::string>{"Output: 7"}));
    Terminate();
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
             "frmCreateNewLot|rgTestProgram=1|txtShiftID=A|"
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

// A fresh twin machine with dual lot: side A may run from the start-up but holds no lot, side B
// has none open. Side B's first lot is no lot's second side, so the new-lot dialog takes the new
// test program the operator picks, with no box telling them to keep one: "LN" to the soft PLC,
// the chip type picked in the directory, and the lot starts under side B's name and registers
// its number. With that lot open, side A's new lot is told to keep its program, and starts on it.
TEST_F(StartLotRunTest, OnAFreshDualLotMachineSideBsFirstLotTakesANewTestProgram)
{
    const std::string keep = "Create DualLot - Must Use Same Test Program";
    const auto kept = [&] {
        std::vector<std::string> texts;
        for (const apptest::Box& b : MessageBoxes())
            if (b.caption == keep) texts.push_back(b.text);
        return texts;
    };
    modal_ = kLogin +
             "frmDualLotSelection|btnLotSelectB\n"
             "frmDualLotSelection|btnLotSelectA\n"
             "frmCreateNewLot|rgTestProgram=1|txtShiftID=A|"
             "txtOperatorID=OP1|txtLotInputQty=1000|txtEditLotStHeaderLotNo=LOTB|btnOK\n"
             // The dialog kept LOTB's choice: the operator picks it again.
             "frmCreateNewLot|rgTestProgram=0|rgTestProgram=1|txtShiftID=A|"
             "txtOperatorID=OP1|txtLotInputQty=1000|txtEditLotStHeaderLotNo=LOTC|btnOK\n"
             "frmStartLot|btnNewLot|@grdDBGridChipType|btnOK|btnClose\n"
             "frmStartLot|btnNewLot|btnClose\n";
    Start("[" + kKavron + "]\r\n\"MachineType\"=dword:00000001\r\n\r\n[" + kKavron +
          "\\DualLot]\r\n\"Activated\"=dword:00000001\r\n\r\n" + LastUse(NoRunningLot()) +
          HostSide("Orvonet2", false));
    EXPECT_EQ(Menu("mnuStartLot"), "");
    EXPECT_EQ(kept(), std::vector<std::string>{});
    EXPECT_EQ(Text("frmCreateNewLot", "rgTestProgram"), "New Test Program");
    EXPECT_EQ(Text("frmStartLot", "paMessage"), "NEW Lot: Uploading test program completed");
    EXPECT_EQ(Mailbox("LN 0"), 1u);
    EXPECT_EQ(Text("frmStartLot", "txtEditChipType"), "DEMO-SOT23");
    EXPECT_EQ(Text("frmStartLot", "txtEditLotStTesterNo1TestFile"), "SOT23A.PRG");
    EXPECT_TRUE(LotInfoHas("LotID LOTB_SideB started."))
        << ::testing::PrintToString(apptest::ReadLines(home_ / "LotInfo.Log"));
    EXPECT_TRUE(std::filesystem::exists(home_ / "LotID.DB" / "LOTB.dat"));
    EXPECT_EQ(Get("DB52.DBX151.4"), 1) << "the lot-start handshake of side B";

    EXPECT_EQ(Menu("mnuStartLot"), "");
    EXPECT_EQ(kept(), std::vector<std::string>{
                          "Please use same testprogram for both side A and side B ! If need to "
                          "use different testprogram, please EndLot for both side first. "
                          "STEPS:STARTLOT->A/B->ENDLOT"});
    EXPECT_EQ(Text("frmCreateNewLot", "rgTestProgram"), "Continue Test Program");
    EXPECT_EQ(Text("frmStartLot", "paMessage"), "NEW Lot(CT): Successful");
    EXPECT_EQ(Mailbox("LN 0"), 1u) << "side A's lot took a new program";
    EXPECT_TRUE(LotInfoHas("LotID LOTC_SideA started."))
        << ::testing::PrintToString(apptest::ReadLines(home_ / "LotInfo.Log"));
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

namespace {

// The reel setup dialog as a new lot's OK opens it (the product's control codes tick the scan
// option): each case a reader configuration of station 1 and the operator's steps in the dialog,
// which end with Cancel; the boxes the dialog showed, in order, and the lot start's own refusal
// of the cancelled scan after them.
struct ReelRefusal {
    const char* name;
    const char* reader;   // none, "microscan" or "honeywell" on station 1's port
    int scannerType;      // TapeScannerType
    bool scannerOn;       // ActivateScanner1
    const char* command;  // to the reader before the dialog: its label, or its silence
    const char* steps;
    std::vector<std::pair<std::string, std::string>> boxes;  // caption, text
};

void PrintTo(const ReelRefusal& c, std::ostream* os) { *os << c.name; }

const char* const kReelPort = "Scanner port is not opened or not activated";

class ReelDialogRunTest : public StartLotRunTest,
                          public ::testing::WithParamInterface<ReelRefusal> {};

TEST_P(ReelDialogRunTest, TheDialogRefusesAndStaysOpenUntilCancel)
{
    const ReelRefusal& c = GetParam();
    // The product's "#BS" ticks the scan option: OK opens the dialog.
    masterdatasim::LotProduct product;
    product.ControlFile = "#BS";
    ASSERT_EQ(masterdatasim::WriteLotMasterData(home_ / "DB", product), "");
    std::unique_ptr<kvtest::ChildProcess> reader;
    softplc::ControlClient reel;
    std::string settings =
        "[HKEY_CURRENT_USER\\Software\\ORVO\\DEFAULT]\r\n"
        "\"ActivatedTS1\"=dword:00000001\r\n\"ActivatedTS4\"=dword:00000000\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\ORVO\\TapeSetting]\r\n\"TapeScannerType\"=dword:0000000" +
        std::to_string(c.scannerType) +
        "\r\n\r\n[HKEY_CURRENT_USER\\Software\\ORVO\\SOFTWARE]\r\n\"ActivateScanner1\"=dword:"
        "0000000" +
        (c.scannerOn ? "1" : "0") + "\r\n\r\n";
    if (c.reader) {
        const std::string dir = kvtest::Home();
        const std::string control = dir + "/reel1.ctl", pty = dir + "/reel1.pty";
        reader = std::make_unique<kvtest::ChildProcess>(std::vector<std::string>{
            KAVRON_REELSCANNER_EXE, "--kind", c.reader, "--control", control, "--link", pty});
        ASSERT_TRUE(reel.ConnectWithin(control, 20s));
        ASSERT_TRUE(reel.Command(c.command).ok) << c.command;
        // Eight data bits without parity: the simulator's pseudo-terminal carries no parity.
        settings +=
            "[HKEY_CURRENT_USER\\Software\\ORVO\\COMPORT]\r\n"
            "\"ComPortScannerNo1DataBits\"=dword:00000004\r\n"
            "\"ComPortScannerNo1Parity\"=dword:00000000\r\n\r\n[" +
            kKavron + "\\SerialPorts]\r\n\"COM7\"=\"" + pty + "\"\r\n\r\n";
    }
    modal_ = kLogin +
             "frmCreateNewLot|rgTestProgram=1|txtShiftID=A|"
             "txtOperatorID=OP1|txtLotInputQty=1000|txtEditLotStHeaderLotNo=LOT9|btnOK\n"
             "frmStartLot|btnNewLot|@grdDBGridChipType|btnOK|btnCancel|btnClose\n"
             "frmBarcode|" +
             std::string(c.steps) + "|btnCancel\n";
    const RunningLot none = NoRunningLot();
    // The readers' port settings go over the groups a first start lays out.
    ASSERT_TRUE(
        LayOut("[HKEY_CURRENT_USER\\Software\\ORVO\\SOFTWARE]\r\n"
               "\"ActivateTesterNo1\"=dword:00000000\r\n\"ActivateTesterNo2\"=dword:00000000\r\n"
               "\"ActivateTesterNo3\"=dword:00000000\r\n\r\n" +
               LastUse(none) + HostSide("Orvonet", false) + settings));
    ASSERT_TRUE(StartProgram()) << "no operator socket";
    ASSERT_TRUE(kvtest::WaitFor([&] { return Traced("show hand-over released"); }, 60s));
    ASSERT_EQ(Menu("mnuLogout"), "");
    // A reader that is activated but absent was told at the start already.
    const size_t before = MessageBoxes().size();
    ASSERT_EQ(Menu("mnuStartLot"), "");
    std::vector<apptest::Box> boxes = MessageBoxes();
    boxes.erase(boxes.begin(), boxes.begin() + long(std::min(before, boxes.size())));
    std::vector<std::pair<std::string, std::string>> shown;
    // Up to the lot start's refusal of the cancelled scan (the form's own Cancel and Close follow).
    for (const apptest::Box& b : boxes) {
        shown.emplace_back(b.caption, b.text);
        if (b.caption == "Barcode - ChipType Selection") break;
    }
    boxes.resize(shown.size());
    std::vector<std::pair<std::string, std::string>> expected = c.boxes;
    expected.emplace_back("Barcode - ChipType Selection",
                          "Please select ChipType with valid tape data or cancel operation !");
    EXPECT_EQ(shown, expected);
    // The HoneyWell reader's boxes carry the error icon.
    if (c.scannerType == 2) {
        for (const apptest::Box& b : boxes)
            if (b.caption != "Barcode - ChipType Selection") {
                EXPECT_EQ(b.icon, "error") << b.text;
            }
    }
    EXPECT_EQ(ShownCaptions("frmBarcode"), std::vector<std::string>{"Tape Reel Setup"});
    EXPECT_EQ(Get("DB52.DBX151.3"), 0) << "no lot started";
    Terminate();
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, ReelDialogRunTest,
    ::testing::Values(
        // No station, a station that is off, then station 1 whose reader is off.
        ReelRefusal{"MicroscanReaderOff",
                    nullptr,
                    0,
                    false,
                    "",
                    "btnOK|rgTapeSelection=2|rgTapeSelection=5|btnOK",
                    {{"TapeReel Setup - Tape Validation", "No valid tape selected !"},
                     {"frmBarcode->TapeStationSelect", "Tape4 Not Activated !"},
                     {"Scanner1 - Com Port", kReelPort}}},
        // Activated, but no reader answers on its port.
        ReelRefusal{"HoneyWellPortClosed",
                    nullptr,
                    2,
                    true,
                    "",
                    "rgTapeSelection=5|btnOK",
                    {{"HoneyWell Scanner1 - Com Port", kReelPort}}},
        ReelRefusal{"HoneyWellInvalidLabel",
                    "honeywell",
                    2,
                    true,
                    "LABEL ?",
                    "rgTapeSelection=5|btnOK",
                    {{"Barcode Validation", "Invalid barcode !\r\nPlease scan valid barcode !"}}},
        ReelRefusal{"HoneyWellTimeout",
                    "honeywell",
                    2,
                    true,
                    "DROP ALL",
                    "rgTapeSelection=5|btnOK",
                    {{"Barcode Validation", "Scanner timeout !\r\nPlease scan barcode again !"}}},
        // A good label of a product the chosen chip type has no sub-type for.
        ReelRefusal{"MicroscanNoSubType",
                    "microscan",
                    0,
                    true,
                    "LABEL X40711Q2500G07BS860",
                    "rgTapeSelection=5|btnOK",
                    {{"Barcode - SubChipType Not Found",
                      "Cannot find match in SubChip list for selected ChipType !"}}}),
    [](const ::testing::TestParamInfo<ReelRefusal>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A reel put on tape 1 through the reel setup dialog as a new lot's OK opens it (the reader
// reads the product's own label), with the master host forcing a new reel's label scan: the
// accepted scan marks the reel in DB52, so the reel label lock lets it pass. A manual scan that
// then reads another reel's label turns the station's panel red: Auto Run and Cycle Run each post
// the red reel through the error window and go no further.
TEST_F(StartLotRunTest, AReelWhosePanelScannedRedKeepsTheRunButtonsBack)
{
    masterdatasim::LotProduct product;
    ASSERT_EQ(masterdatasim::WriteLotMasterData(home_ / "DB", product), "");
    ReelReader reader;
    ASSERT_TRUE(reader.Holding(masterdatasim::ReelLabel(product)));
    softplc::ControlClient& reel = reader.client;
    const std::string& pty = reader.pty;
    modal_ = kLogin +
             "frmCreateNewLot|rgTestProgram=1|txtShiftID=A|"
             "txtOperatorID=OP1|txtLotInputQty=1000|txtEditLotStHeaderLotNo=LOT11|btnOK\n"
             "frmStartLot|btnNewLot|@grdDBGridChipType|btnOK|btnClose\n"
             "frmBarcode|rgTapeSelection=5|btnOK\n";
    const RunningLot none = NoRunningLot();
    ASSERT_TRUE(LayOut(
        "[HKEY_CURRENT_USER\\Software\\ORVO\\SOFTWARE]\r\n"
        "\"ActivateTesterNo1\"=dword:00000000\r\n\"ActivateTesterNo2\"=dword:00000000\r\n"
        "\"ActivateTesterNo3\"=dword:00000000\r\n\"ActivateScanner1\"=dword:00000001\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\ORVO\\DEFAULT]\r\n\"ActivatedTS1\"=dword:00000001\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\ORVO\\COMPORT]\r\n"
        "\"ComPortScannerNo1DataBits\"=dword:00000004\r\n"
        "\"ComPortScannerNo1Parity\"=dword:00000000\r\n\r\n[" +
        kKavron + "\\SerialPorts]\r\n\"COM7\"=\"" + pty + "\"\r\n\r\n" + LastUse(none) +
        HostSide("Orvonet", false) + "[" + kKavron +
        "\\QuelmMaster]\r\n\"ForceNewTapeReelScan\"=dword:00000001\r\n\r\n"));
    ASSERT_TRUE(StartProgram()) << "no operator socket";
    ASSERT_TRUE(kvtest::WaitFor([&] { return Traced("show hand-over released"); }, 60s));
    ASSERT_EQ(Menu("mnuLogout"), "");
    ASSERT_EQ(Menu("mnuStartLot"), "");
    ASSERT_EQ(ShownCaptions("frmBarcode"), std::vector<std::string>{"Tape Reel Setup"});
    ASSERT_EQ(Get("DB52.DBX151.3"), 1) << "the lot started";
    EXPECT_EQ(Text("frmMainForm", "lblTape1BauNo"), product.ProductNo);
    EXPECT_EQ(Get("DB52.DBX160.0"), 1) << "the reel's label scan accepted";
    for (const apptest::Box& b : MessageBoxes())
        EXPECT_EQ(b.caption, "Confirm") << "only the form's close is confirmed: " << b.text;

    ASSERT_TRUE(reel.Command("LABEL X99999Q3000GG9S002,L43,B7").ok);
    ASSERT_TRUE(op_.Command("CLICK frmMainForm btnTape1").ok);
    const auto red = [&] { return op_.Command("COLOR frmMainForm pnlTape1").text == "255"; };
    ASSERT_TRUE(kvtest::WaitFor(red, 30s)) << op_.Command("COLOR frmMainForm pnlTape1").text;
    const size_t boxes = Boxes().size();
    const std::string refusal =
        "posted 1676 : Kavron : Please make sure TapeReel 1 is not in RED color before run "
        "machine !";
    const auto posts = [&] {
        const std::vector<std::string> t = Trace();
        return size_t(std::count(t.begin(), t.end(), refusal));
    };
    ASSERT_TRUE(op_.Command("CLICK frmMainForm btnAutoRun").ok);
    EXPECT_TRUE(kvtest::WaitFor([&] { return posts() == 1; }, 30s));
    ASSERT_TRUE(op_.Command("CLICK frmMainForm btnCycleRun").ok);
    EXPECT_TRUE(kvtest::WaitFor([&] { return posts() == 2; }, 30s));
    // Refused before the PLC link's own run check, which would have said more in a box; the
    // reel label lock before it let the accepted reel pass.
    EXPECT_EQ(Boxes().size(), boxes);
    for (const std::string& line : Trace())
        EXPECT_EQ(line.find("Please scan Tape1 BPL first"), std::string::npos) << line;
    Terminate();
}

}  // namespace

namespace {

namespace fs = std::filesystem;

// A new lot's reel set up on tape 1 with the automatic torque set-up on: the drive whose ID
// names tape 1 (the test-hooks program's simulated "TP01") takes the recipe of the chip type the
// operator picked for the new lot, never that of the lot before it. Its recipe file is read
// when the dialog's OK passes (a key missing from it is written back), a recipe outside the
// drives' safe range or a chip type without a recipe keeps the dialog open, and its Cancel
// then leaves the lot unstarted.
struct TorqueCase {
    const char* name;
    const char* previousChipType;
    // Recipe files by chip type (each for drive TP01); no file for an empty text.
    const char* newLotRecipe;
    const char* previousLotRecipe;
    bool started;
    const char* box;  // the automatic set-up's refusal, or none
};

class ReelTorqueRunTest : public StartLotRunTest,
                          public ::testing::WithParamInterface<TorqueCase> {};

TEST_P(ReelTorqueRunTest, TheDriveTakesTheNewLotsRecipe)
{
    const TorqueCase& c = GetParam();
    masterdatasim::LotProduct product;  // chip type "DEMO-SOT23", control codes "#BS"
    ASSERT_EQ(masterdatasim::WriteLotMasterData(home_ / "DB", product), "");
    ReelReader reader;
    ASSERT_TRUE(reader.Holding(masterdatasim::ReelLabel(product)));
    const fs::path folder = home_ / "MachineParameter" / "Motor" / "Hiwin" / "Tape";
    fs::create_directories(folder);
    const fs::path newRecipe = folder / (product.ChipType + "_TP01.rcp");
    if (*c.newLotRecipe) kvtest::WriteTextFile(newRecipe.string(), c.newLotRecipe);
    if (*c.previousLotRecipe)
        kvtest::WriteTextFile((folder / (std::string(c.previousChipType) + "_TP01.rcp")).string(),
                              c.previousLotRecipe);
    const std::string lotStart = c.started
                                     ? "frmStartLot|btnNewLot|@grdDBGridChipType|btnOK|btnClose\n"
                                     : "frmStartLot|btnNewLot|@grdDBGridChipType|btnOK|btnCancel|"
                                       "btnClose\n";
    modal_ = kLogin +
             "frmCreateNewLot|rgTestProgram=1|txtShiftID=A|"
             "txtOperatorID=OP1|txtLotInputQty=1000|txtEditLotStHeaderLotNo=LOT12|btnOK\n" +
             lotStart + "frmBarcode|rgTapeSelection=5|btnOK" + (c.started ? "" : "|btnCancel") +
             "\n";
    RunningLot previous;
    previous.chipType = c.previousChipType;
    previous.controlFile = "";
    for (std::string& p : previous.programs) p = "";
    ASSERT_TRUE(LayOut(
        "[HKEY_CURRENT_USER\\Software\\ORVO\\SOFTWARE]\r\n"
        "\"ActivateTesterNo1\"=dword:00000000\r\n\"ActivateTesterNo2\"=dword:00000000\r\n"
        "\"ActivateTesterNo3\"=dword:00000000\r\n\"ActivateScanner1\"=dword:00000001\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\ORVO\\DEFAULT]\r\n\"ActivatedTS1\"=dword:00000001\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\ORVO\\COMPORT]\r\n"
        "\"ComPortScannerNo1DataBits\"=dword:00000004\r\n"
        "\"ComPortScannerNo1Parity\"=dword:00000000\r\n\r\n[" +
        kKavron + "\\SerialPorts]\r\n\"COM7\"=\"" + reader.pty + "\"\r\n\r\n[" + kKavron +
        "\\MachineParameter\\Motor\\Hiwin\\Tape]\r\n\"ActivateHiwinTape1Motor\"=dword:00000001\r\n"
        "\"ActivateAutoLoadHiwinTapeMotorTorqueLimitUponNewLot\"=dword:00000001\r\n\r\n" +
        LastUse(previous) + HostSide("Orvonet", false)));
    ASSERT_TRUE(StartProgram()) << "no operator socket";
    ASSERT_TRUE(kvtest::WaitFor([&] { return Traced("show hand-over released"); }, 60s));
    ASSERT_EQ(Menu("mnuLogout"), "");
    ASSERT_EQ(Menu("mnuStartLot"), "");
    EXPECT_EQ(Get("DB52.DBX151.3"), c.started ? 1 : 0) << "the lot's start";
    std::vector<std::string> drive;
    for (const apptest::Box& b : MessageBoxes())
        if (b.caption == "Hiwin Servo Drive - Connection") drive.push_back(b.text);
    EXPECT_EQ(drive, *c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{});
    if (c.started) {
        EXPECT_NE(kvtest::ReadTextFile(newRecipe.string()).find("MaximumTorqueThresholdLimit=70"),
                  std::string::npos)
            << "the new lot's recipe was read and completed";
        EXPECT_EQ(Text("frmMainForm", "lblTape1BauNo"), product.ProductNo);
    }
    Terminate();
}

INSTANTIATE_TEST_SUITE_P(
    AutoSetup, ReelTorqueRunTest,
    ::testing::Values(
        // A first lot: the settings hold no chip type yet.
        TorqueCase{"FirstLot", "",
                   "[Setting]\r\nTorquePercentage=62\r\nMinimumTorqueThresholdLimit=45\r\n", "",
                   true, ""},
        // The lot before had another chip type with a recipe of its own.
        TorqueCase{"ChipTypeChanged", "OLD-SOT23",
                   "[Setting]\r\nTorquePercentage=62\r\nMinimumTorqueThresholdLimit=45\r\n",
                   "[Setting]\r\nTorquePercentage=48\r\nMinimumTorqueThresholdLimit=45\r\n"
                   "MaximumTorqueThresholdLimit=70\r\n",
                   true, ""},
        TorqueCase{"NoRecipeForTheNewChipType", "OLD-SOT23", "",
                   "[Setting]\r\nTorquePercentage=48\r\nMinimumTorqueThresholdLimit=45\r\n"
                   "MaximumTorqueThresholdLimit=70\r\n",
                   false, "Fail to retrieve current device recipe file !"},
        TorqueCase{"TorqueAboveTheSafeRange", "",
                   "[Setting]\r\nTorquePercentage=90\r\nMinimumTorqueThresholdLimit=45\r\n"
                   "MaximumTorqueThresholdLimit=95\r\n",
                   "", false, "Fail to setup torque setting parameter to Hiwin Driver !"}),
    [](const ::testing::TestParamInfo<TorqueCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Station 1's Microscan reader on the simulator's line (eight data bits without parity: the
// pseudo-terminal carries no parity), the station and its reader activated.
std::string ReelReaderOnStationOne(const std::string& pty)
{
    return "[HKEY_CURRENT_USER\\Software\\ORVO\\SOFTWARE]\r\n\"ActivateScanner1\"=dword:00000001"
           "\r\n\r\n[HKEY_CURRENT_USER\\Software\\ORVO\\DEFAULT]\r\n\"ActivatedTS1\"=dword:"
           "00000001\r\n\r\n[HKEY_CURRENT_USER\\Software\\ORVO\\COMPORT]\r\n"
           "\"ComPortScannerNo1DataBits\"=dword:00000004\r\n"
           "\"ComPortScannerNo1Parity\"=dword:00000000\r\n\r\n[" +
           kKavron + "\\SerialPorts]\r\n\"COM7\"=\"" + pty + "\"\r\n\r\n";
}

bool ReaderLogged(softplc::ControlClient& reel, const std::string& entry)
{
    const std::vector<std::string> log = reel.Command("LOG").lines;
    return std::find(log.begin(), log.end(), entry) != log.end();
}

bool ReaderReplied(softplc::ControlClient& reel)
{
    const std::vector<std::string> log = reel.Command("LOG").lines;
    return std::any_of(log.begin(), log.end(),
                       [](const std::string& l) { return l.rfind("REPLY ", 0) == 0; });
}

// A station change whose reel is scanned in the reel setup dialog (the running lot's "#BS"
// ticks the scan option), with the flexible bins on and testers 1 and 3 testing for results
// only. The first scan is cancelled: message 1316, no FC bin to any tester, and the form stays
// in the station change (a double click still clears a station). The second reads the
// product's label: tester 1 (the simulator, which leaves the FC bin unanswered) gets the
// sub-type's first result bin, 37, as ESC "C37", NUL and the checksum 0x84 ('3' XOR '7', OR
// 0x80), and its silence is told as result 6; tester 3, whose port is not open, as result 1.
// Each refusal is a box and the same text after the date and time in the tester log.
TEST_F(StartLotRunTest, ChangeStationsScannedReelGivesTestersOneAndThreeTheFCBin)
{
    masterdatasim::LotProduct product;
    product.TapeBin = 37;
    ASSERT_EQ(masterdatasim::WriteLotMasterData(home_ / "DB", product), "");
    ReelReader reader;
    ASSERT_TRUE(reader.Holding("" + masterdatasim::ReelLabel(product)));
    softplc::ControlClient& reel = reader.client;
    const std::string& readerPty = reader.pty;
    kvtest::PtyPair pty;
    testersim::TesterSim tester(pty.FarFd());
    tester.SetFCAnswer(1);
    modal_ = kLogin +
             "frmStartLot|btnChangeStation|@lblTape1|btnCancel|btnChangeStation|btnCancel|"
             "btnClose\n"
             "frmBarcode|btnCancel\n"
             "frmBarcode|rgTapeSelection=5|btnOK\n";
    RunningLot lot;
    lot.controlFile = "#BS";
    Start(LastUse(lot) + HostSide("Orvonet", true) + "[" + kKavron +
              "\\FlexiBin]\r\n\"Activated\"=dword:00000001\r\n"
              "\"ActivateTester1ForTestResultOnly\"=dword:00000001\r\n"
              "\"ActivateTester3ForTestResultOnly\"=dword:00000001\r\n"
              "\"FCBinNo\"=dword:00000005\r\n\r\n",
          ReelReaderOnStationOne(readerPty) + "[" + kKavron + "\\SerialPorts]\r\n\"COM21\"=\"" +
              pty.DevicePath() +
              "\"\r\n\r\n[HKEY_CURRENT_USER\\Software\\ORVO\\SOFTWARE]\r\n"
              "\"ActivateTesterNo1\"=dword:00000001\r\n\r\n"
              "[HKEY_CURRENT_USER\\Software\\ORVO\\COMPORT]\r\n"
              "\"ComPortTesterNo1Port\"=\"COM21\"\r\n\"ComPortTesterNo1BaudRate\"=dword:00004b00"
              "\r\n\"ComPortTesterNo1DataBits\"=dword:00000004\r\n"
              "\"ComPortTesterNo1Parity\"=dword:00000000\r\n"
              "\"ComPortTesterNo1StopBits\"=dword:00000000\r\n"
              "\"TesterNo1Type\"=dword:00000000\r\n\r\n");
    ASSERT_EQ(Menu("mnuStartLot"), "");
    ASSERT_EQ(ShownCaptions("frmBarcode").size(), 2u);
    const std::string frame = std::string(
                                  "\x1b"
                                  "C37") +
                              '\0' + '\x84';
    ASSERT_TRUE(tester.WaitForTail(frame, 30s))
        << testersim::TesterSim::Printable(tester.Received());
    EXPECT_EQ(tester.Received(), frame) << "one FC bin, after the second scan only";

    const std::string fail1 = "# Start Lot : Tester 1 - Send FCBinNo for fail! (6) !";
    const std::string fail3 = "# Start Lot : Tester 3 - Send FCBinNo for fail! (1) !";
    std::vector<std::pair<std::string, std::string>> shown;
    for (const apptest::Box& b : MessageBoxes())
        if (b.caption == "Barcode - ChipType Selection" || b.caption.rfind("ZU300", 0) == 0 ||
            b.caption.rfind("Start Lot - Clear", 0) == 0)
            shown.emplace_back(b.caption, b.text);
    EXPECT_EQ(
        shown,
        (std::vector<std::pair<std::string, std::string>>{
            {"Barcode - ChipType Selection",
             "Please select ChipType with valid tape data or cancel operation !"},
            {"Start Lot - Clear Tape Station1", "Are you sure want to clear Tape Station No 1 ?"},
            {"ZU300 No1-FlexiBin", fail1},
            {"ZU300 No3-FlexiBin", fail3}}));
    const auto log = op_.Command("LINES frmTester txtRETester");
    ASSERT_TRUE(log.ok) << log.text;
    std::vector<std::string> told;
    for (const std::string& line : log.lines) {
        const size_t at = line.find("# Start Lot");
        if (at == std::string::npos) continue;
        EXPECT_GT(at, 0u) << "no date and time before: " << line;
        EXPECT_NE(line[at - 1], ' ') << "the text follows the time directly: " << line;
        told.push_back(line.substr(at));
    }
    // The newest line is on top.
    EXPECT_EQ(told, (std::vector<std::string>{fail3, fail1}));
    Terminate();
}

// The form switches station 1's barcode processor by the running lot's use of the station each
// time it shows the stations. Here the lot has a reel there: a station change's double click
// clears the station and stops its reader ("<I>"); Cancel shows the running lot's stations again
// and switches the processor back on, so the main window's manual scan reads the reel.
TEST_F(StartLotRunTest, ShowingTheStationsSwitchesTheReaderOfAStationInUseBackOn)
{
    ReelReader reader;
    ASSERT_TRUE(reader.Holding("X99999Q3000GG9S002,L43,B7"));
    softplc::ControlClient& reel = reader.client;
    const std::string& readerPty = reader.pty;
    modal_ = kLogin + "frmStartLot|btnChangeStation|@lblTape1|btnCancel|btnClose\n";
    Start(LastUse({}) + HostSide("Orvonet", true) + "[" + kLastUse +
              "]\r\n\"Tape1ScanLotNo\"=\"BAU-4711\"\r\n\"Tape1ScanGroup\"=\"G07\"\r\n"
              "\"Tape1ScanQty\"=\"2500\"\r\n\r\n",
          ReelReaderOnStationOne(readerPty));
    ASSERT_TRUE(reel.Command("LOG CLEAR").ok);
    ASSERT_EQ(Menu("mnuStartLot"), "");
    ASSERT_TRUE(kvtest::WaitFor([&] { return ReaderLogged(reel, "CMD <I>"); }, 30s))
        << "the cleared station's reader stopped";
    ASSERT_TRUE(op_.Command("CLICK frmMainForm btnTape1").ok);
    EXPECT_TRUE(kvtest::WaitFor([&] { return ReaderReplied(reel); }, 30s))
        << "the station in use reads again";
    Terminate();
}

// A lot without a reel on station 1: a station change whose scan reads a reel there switches
// the station's processor on, and Cancel, which shows the running lot's stations again, switches
// it off, stopping the reader once more ("<I>"): the station stays out of the lot's scans.
TEST_F(StartLotRunTest, ShowingTheStationsStopsTheReaderOfAStationNotInUse)
{
    const masterdatasim::LotProduct product;
    ReelReader reader;
    ASSERT_TRUE(reader.Holding("" + masterdatasim::ReelLabel(product)));
    softplc::ControlClient& reel = reader.client;
    const std::string& readerPty = reader.pty;
    modal_ = kLogin +
             "frmStartLot|btnChangeStation|btnCancel|btnClose\n"
             "frmBarcode|rgTapeSelection=5|btnOK\n";
    RunningLot lot;
    lot.controlFile = "#BS";
    Start(LastUse(lot) + HostSide("Orvonet", true), ReelReaderOnStationOne(readerPty));
    ASSERT_EQ(Menu("mnuStartLot"), "");
    ASSERT_EQ(ShownCaptions("frmBarcode").size(), 1u);
    const auto stops = [&] {
        const std::vector<std::string> log = reel.Command("LOG").lines;
        const auto read = std::find_if(log.rbegin(), log.rend(), [](const std::string& l) {
            return l.rfind("REPLY ", 0) == 0;
        });
        return read == log.rend() ? -1 : int(std::count(log.rbegin(), read, "CMD <I>"));
    };
    // The read's own two stops (the label taken, the dialog's scan ended), then the showing's.
    EXPECT_TRUE(kvtest::WaitFor([&] { return stops() == 3; }, 30s))
        << "stops after the read: " << stops();
    Terminate();
}

// Dual lot on the twin machine: Change Station on a side without a running lot is refused with
// that side's message, and the form stays as it was (a double click on a tape label then does
// nothing); on the other side, whose lot runs, the station change goes ahead.
struct DualLotRefusal {
    const char* name;
    const char* refused;  // the side chosen first, without a lot
    const char* running;  // the side chosen next, with its lot
    const char* caption;
    const char* text;
};

void PrintTo(const DualLotRefusal& c, std::ostream* os) { *os << c.name; }

class ChangeStationDualLotRunTest : public StartLotRunTest,
                                    public ::testing::WithParamInterface<DualLotRefusal> {};

TEST_P(ChangeStationDualLotRunTest, ASideWithoutALotRefusesTheStationChange)
{
    const DualLotRefusal& c = GetParam();
    const std::string refused = c.refused, running = c.running;
    modal_ = kLogin + "frmDualLotSelection|btnLotSelect" + refused +
             "\n"
             "frmStartLot|btnChangeStation|@lblTape1|btnClose\n"
             "frmDualLotSelection|btnLotSelect" +
             running +
             "\n"
             "frmStartLot|btnChangeStation|@lblTape1|btnCancel|btnClose\n";
    Start("[" + kKavron + "]\r\n\"MachineType\"=dword:00000001\r\n\r\n[" + kKavron +
          "\\DualLot]\r\n\"Activated\"=dword:00000001\r\n\r\n" + LastUse({}) +
          HostSide("Orvonet", refused != "A") + HostSide("Orvonet2", refused != "B"));
    for (int showing = 1; showing <= 2; ++showing) ASSERT_EQ(Menu("mnuStartLot"), "") << showing;
    std::vector<std::pair<std::string, std::string>> shown;
    for (const apptest::Box& b : MessageBoxes())
        if (b.caption.rfind("Dual Lot", 0) == 0 || b.caption.rfind("Start Lot - Clear", 0) == 0)
            shown.emplace_back(b.caption, b.text);
    EXPECT_EQ(shown, (std::vector<std::pair<std::string, std::string>>{
                         {c.caption, c.text},
                         {"Start Lot - Clear Tape Station1",
                          "Are you sure want to clear Tape Station No 1 ?"}}));
    Terminate();
}

INSTANTIATE_TEST_SUITE_P(
    Sides, ChangeStationDualLotRunTest,
    ::testing::Values(
        DualLotRefusal{"SideA", "A", "B", "Dual Lot Change Station - New Lot A",
                       "No active lot for side A. Please Start New Lot for Side A ! Steps: "
                       "STARTLOT -> A -> NEWLOT"},
        DualLotRefusal{"SideB", "B", "A", "Dual Lot Change Station - New Lot B",
                       "No active lot for side B. Please Start New Lot for Side B ! Steps: "
                       "STARTLOT -> B -> NEWLOT"}),
    [](const ::testing::TestParamInfo<DualLotRefusal>& info) {
        return std::string(info.param.name);
    });

}  // namespace

namespace {

// The host's full bin map asked for where a continued test program reaches tester 2 (New Lot
// with "Continue Test Program", or Continue), tester 2 on the tester simulator's line and the QM
// host's simulator listening: while the QM link is activated, the sorter's flexible bins are on
// and side 1 has no pre-run, the host is sent "REQRMF" and its "RMF;" answer fills the empty map;
// a map already held (Continue keeps it, New Lot empties it first) is not asked again; without
// the QM link tester 2 is asked instead ("EQ" with "RMF"), and nothing else goes anywhere.
struct BinMapCase {
    const char* name;
    bool newLot;     // else Continue, on the open lot
    bool qmLink;     // the QM link "QM" activated
    bool sorter;     // FlexiBin "SorterActivated"
    bool prerun;     // side 1's "LotPrerunActive"
    bool mapHeld;    // the host's map taken before the lot start
    bool toHost;     // "REQRMF" expected at the host
    bool toTester2;  // ESC "R" "EQ" "RMF" CR LF expected on tester 2's line
};

void PrintTo(const BinMapCase& c, std::ostream* os) { *os << c.name; }

class BinMapRequestRunTest : public StartLotRunTest,
                             public ::testing::WithParamInterface<BinMapCase> {};

TEST_P(BinMapRequestRunTest, OnlyTheLotsEmptySortingMapIsAskedOfTheHost)
{
    const BinMapCase& c = GetParam();
    qmhostsim::QmHost host("127.0.0.1", 0, 0);
    std::string error;
    ASSERT_TRUE(host.Start(&error)) << error;
    kvtest::PtyPair pty;
    testersim::TesterSim tester2(pty.FarFd());
    modal_ = kLogin + (c.newLot ? "frmCreateNewLot|rgTestProgram=0|"
                                  "txtShiftID=A|txtOperatorID=OP1|txtLotInputQty=1000|"
                                  "txtEditLotStHeaderLotNo=LOT8|btnOK\n"
                                  "frmStartLot|btnNewLot|btnClose\n"
                                : "frmConfirmSelection|btnOK\n"
                                  "frmStartLot|btnContinueLot|btnClose\n");
    const std::string side1 = kKavron + "\\Orvonet\\Settings";
    Start(
        LastUse({}) + HostSide("Orvonet", !c.newLot) +
            varianttest::Key(side1, "\"LotPrerunActive\"=dword:0000000" +
                                        std::string(c.prerun ? "1" : "0") + "\r\n") +
            varianttest::Key(
                kKavron + "\\FlexiBin",
                "\"SorterActivated\"=dword:0000000" + std::string(c.sorter ? "1" : "0") + "\r\n") +
            (c.qmLink ? varianttest::LinkKey("QM", host.LotPort()) : std::string()),
        varianttest::Key(kKavron + "\\SerialPorts", "\"COM22\"=\"" + pty.DevicePath() + "\"\r\n") +
            varianttest::Key("HKEY_CURRENT_USER\\Software\\ORVO\\SOFTWARE",
                             "\"ActivateTesterNo2\"=dword:00000001\r\n") +
            varianttest::Key("HKEY_CURRENT_USER\\Software\\ORVO\\COMPORT",
                             SerialTester(2, "COM22")));
    if (::testing::Test::HasFatalFailure()) return;
    const auto payloads = [&host] { return varianttest::Payloads(host); };
    // The host's full map, then its answer.
    const auto answer = [&host](const std::string& map) {
        return varianttest::Answer(host, map, "RMF;");
    };
    if (c.qmLink)
        ASSERT_TRUE(kvtest::WaitFor([&] { return host.Lot().HasClient(); }, 60s))
            << "the program does not connect to the QM host";
    if (c.mapHeld) ASSERT_EQ(answer("RMF;PB0003,LB0009"), "RMF;PB0003,LB0009");
    const size_t tester2Before = tester2.ReceivedSize();

    ASSERT_EQ(Menu("mnuStartLot"), "");
    EXPECT_EQ(Text("frmStartLot", "paMessage"),
              c.newLot ? "NEW Lot(CT): Successful" : "CONTINUE Lot: Completed successfully");
    const std::string request = "\x1bREQRMF\r\n";
    if (c.toTester2)
        EXPECT_TRUE(tester2.WaitForTail(request, 30s))
            << testersim::TesterSim::Printable(tester2.Received());
    else
        EXPECT_EQ(tester2.Received().find(request, tester2Before), std::string::npos);
    if (!c.qmLink) {
        EXPECT_EQ(host.LotFrameCount(), 0u);
        Terminate();
        return;
    }
    if (c.toHost) {
        ASSERT_TRUE(kvtest::WaitFor(
            [&] {
                const std::vector<std::string> p = payloads();
                return std::count(p.begin(), p.end(), "REQRMF") == 1;
            },
            30s))
            << testing::PrintToString(payloads());
        // The host's answer fills the map: taken whole, and a second map is refused (11).
        EXPECT_EQ(answer("RMF;PB0012,LB0005"), "RMF;PB0012,LB0005");
        EXPECT_EQ(answer("RMF;PB0020,LB0007"), "RMF;11");
    } else {
        // The host's next map is answered after anything the lot start sent it.
        const std::string taken = answer("RMF;PB0012,LB0005");
        EXPECT_EQ(taken, c.mapHeld ? "RMF;11" : "RMF;PB0012,LB0005") << "the map held is kept";
        const std::vector<std::string> p = payloads();
        EXPECT_EQ(std::count(p.begin(), p.end(), "REQRMF"), 0) << testing::PrintToString(p);
    }
    Terminate();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BinMapRequestRunTest,
    ::testing::Values(
        //         name                 newLot qmLink sorter prerun mapHeld toHost toTester2
        BinMapCase{"NewLotAsksTheHost", true, true, true, false, true, true, false},
        BinMapCase{"ContinueWithoutAMapAsksTheHost", false, true, true, false, false, true, false},
        BinMapCase{"ContinueKeepsTheMapHeld", false, true, true, false, true, false, false},
        BinMapCase{"SorterOffAsksNothing", true, true, false, false, false, false, false},
        BinMapCase{"PreRunAsksNothing", true, true, true, true, false, false, false},
        BinMapCase{"WithoutTheQmLinkTester2IsAsked", true, false, true, false, false, false, true}),
    [](const ::testing::TestParamInfo<BinMapCase>& info) { return std::string(info.param.name); });

}  // namespace
