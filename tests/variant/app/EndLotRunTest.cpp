// The variant program's end of a lot, judged from outside: halbreck-variant beside the soft PLC
// laid out as the variant's and the SECS/GEM converter's simulator. The host's lot abort ends the
// lot through the SECS/GEM end lot, with no question, over the program's own links: the abort is
// acknowledged, event 102 reaches the converter and the lot's side bit of DB52 goes down in the
// soft PLC, and host-file-link side 1 closes its lot with the SECS/GEM lot end.
#include "sim/secsgem/Converter.h"
#include "sim/printer/PrintServer.h"
#include "sim/shinko/ControllerBank.h"
#include "sim/softplc/ControlClient.h"
#include "sim/vision/VisionSim.h"
#include "sim/visionpc/VisionPC.h"
#include "tests/app/ProgramProcess.h"
#include "tests/support/PtyPair.h"
#include "tests/variant/app/VariantRun.h"
#include "tests/support/RegistryWriteLock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <csignal>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A client link's address rows on 127.0.0.1 and the port.
std::string Address(int port)
{
    return std::string(
               "\"IPAddressA\"=\"127\"\r\n\"IPAddressB\"=\"0\"\r\n\"IPAddressC\"=\"0\"\r\n"
               "\"IPAddressD\"=\"1\"\r\n\"IPPort\"=dword:") +
           varianttest::Hex(port) + "\r\n";
}

const std::string kKavron = "[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\";
// Host-file-link side 1's settings key.
const std::string kSide1 = "HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\Orvonet\\Settings";
// Side 1 with lot "LOTSG" open and allowed to run.
const std::string kLotOnSide1 =
    "[" + kSide1 + "]\r\n\"LotID\"=\"LOTSG\"\r\n\"AllowMachineToRun\"=dword:00000001\r\n\r\n";

class EndLotRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(converter_.Start(&error)) << error;
        ASSERT_TRUE(plc_.ConnectWithin(kvtest::SoftPlcControlPath(), 20s));
        ASSERT_TRUE(varianttest::RegisterYieldBlock(home_));
        ASSERT_TRUE(varianttest::WriteUsers(home_, {{"OP5", "Bo Tan", 5, "5151"}}));
    }
    // The operator logged in (the logout item asks for a login while nobody is), whose level
    // opens the Start Lot window.
    static void LogIn(softplc::ControlClient& op)
    {
        const auto r = op.Command("MENU frmMainForm mnuLogout");
        ASSERT_TRUE(r.ok) << r.text;
    }

    // The program on settings that connect it to the converter, and more.
    void Start(const std::string& moreSettings = "", const std::string& modal = "")
    {
        ASSERT_TRUE(varianttest::ImportSettings(
            home_, kKavron + "VelmSECSGEM]\r\n" + Address(converter_.Port()) +
                       "\"Activate\"=dword:00000001\r\n\r\n" + moreSettings));
        ASSERT_TRUE(plc_.Command("SET DB52.DBX151.3 1").ok);
        apptest::Environment env = apptest::ProgramEnvironment(home_);
        env["KAVRON_TEST_DIALOGS"] = (home_ / "dialogs.txt").string();
        env["KAVRON_TEST_TRACE"] = (home_ / "trace.txt").string();
        env["KAVRON_TEST_MODAL"] =
            "frmPassword|txtEditStaffID=OP5|txtEditPassword=5151|btnPasswordOK\n" + modal;
        for (const auto& [name, value] : env_) env[name] = value;
        program_ = std::make_unique<apptest::ProgramProcess>(
            KAVRON_VARIANT_EXE, std::vector<std::string>{}, home_, env, "run.log");
        if (connects_)
            ASSERT_TRUE(kvtest::WaitFor([&] { return converter_.HasHandler(); }, 60s))
                << "the program does not connect to the SECS/GEM converter";
        // The start puts the pre-run and lot-side bits down (host-file-link side 1 has no
        // pre-run); the lot's bit is raised again after that.
        ASSERT_TRUE(kvtest::WaitFor(
            [&] {
                const std::vector<std::string> trace = apptest::ReadLines(home_ / "trace.txt");
                return std::find(trace.begin(), trace.end(), "show db52 start-up bits written") !=
                       trace.end();
            },
            60s));
        EXPECT_EQ(plc_.Command("GET DB52.DBX151.3").text, "0") << "the start left the bit up";
        ASSERT_TRUE(plc_.Command("SET DB52.DBX151.3 1").ok);
    }

    // The host's abort, until the lot has ended: event 102 and the side bit down, the program
    // ended and the abort acknowledged.
    void AbortAndEnd()
    {
        ASSERT_NO_FATAL_FAILURE(AbortUntilEvent102(30s));
        EXPECT_TRUE(kvtest::WaitFor(
            [&] {
                const auto r = plc_.Command("GET DB52.DBX151.3");
                return r.ok && r.text == "0";
            },
            30s))
            << "the lot's side bit stays up";
        program_->Signal(SIGTERM);
        ASSERT_EQ(program_->Wait(), 0);
        secsgemsim::Frame ack;
        ASSERT_TRUE(converter_.FindReply("CMD_ACK", "7", ack));
        EXPECT_EQ(ack.Value("ECD"), "0") << ack.raw;
    }

    // Sends the host's abort and waits for event 102 (at most `within`), the program left
    // running.
    void AbortUntilEvent102(std::chrono::seconds within = 60s)
    {
        ASSERT_TRUE(converter_.SendCommand("ABORT", "EQ01", "7"));
        ASSERT_TRUE(Event102Within(within)) << "no event 102";
    }
    // Whether event 102 reaches the converter within `within`.
    bool Event102Within(std::chrono::seconds within)
    {
        return kvtest::WaitFor(
            [&] {
                for (const secsgemsim::Frame& f : converter_.Frames())
                    if (f.Value("EVENT_ID") == "102") return true;
                return false;
            },
            within);
    }

    // The lot's end with a report template and the print dialog answered with a printer.
    void EndWithReport(bool refuse);

    // The program as Start makes it, with the operator's socket connected, once it has read the
    // machine standing: two handshakes, each setting DB1.DBX2.2 again.
    void StartOperated(const std::string& moreSettings)
    {
        const std::string socket = (home_ / "operator.sock").string();
        env_["KAVRON_TEST_OPERATOR"] = socket;
        ASSERT_NO_FATAL_FAILURE(Start(moreSettings));
        ASSERT_TRUE(op_.ConnectWithin(socket, 60s));
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(plc_.Command("SET DB1.DBX2.2 0").ok);
            ASSERT_TRUE(
                kvtest::WaitFor([&] { return plc_.Command("GET DB1.DBX2.2").text == "1"; }, 30s));
        }
    }
    void MainEndLotThenAbort(const std::string& fault, const std::vector<std::string>& shown);
    void PressWhileTheLotEnds(const std::vector<varianttest::HeldPress>& presses);
    softplc::ControlClient op_;

    const fs::path home_ = apptest::FreshProgramHome();
    secsgemsim::Converter converter_{"127.0.0.1", 0};
    kvtest::SoftPlcProcess plcProcess_{std::vector<std::string>{"--variant"}};
    softplc::ControlClient plc_;
    std::unique_ptr<apptest::ProgramProcess> program_;
    // More of the program's environment (a serial port's device).
    std::map<std::string, std::string> env_;
    // Whether Start waits for the program to connect to the converter.
    bool connects_ = true;
};

// The boxes and modal forms the program showed, one "caption: text" each.
std::vector<std::string> Shown(const fs::path& home)
{
    std::vector<std::string> shown;
    for (const apptest::Box& b : apptest::ReadBoxes(home / "dialogs.txt"))
        shown.push_back(b.caption + ": " + b.text);
    return shown;
}

const std::string kEnded = "SECSGEM - TH-QM End Lot Communication: End lot process completed !!";

TEST_F(EndLotRunTest, TheHostsLotAbortEndsTheLotWithEvent102AndClearsTheLotsBitInDB52)
{
    ASSERT_NO_FATAL_FAILURE(Start(kLotOnSide1));
    ASSERT_NO_FATAL_FAILURE(AbortAndEnd());
    // No question: only the end of the lot.
    EXPECT_EQ(Shown(home_), std::vector<std::string>{kEnded});
    // Host-file-link side 1 ends its lot with the SECS/GEM lot end: the "ended." line in its
    // history, its permission to run taken back and saved, the outcome in the online log.
    const std::vector<std::string> history = apptest::ReadLines(home_ / "LotInfo.Log");
    ASSERT_FALSE(history.empty());
    EXPECT_NE(history[0].find(" - LotID LOTSG ended."), std::string::npos) << history[0];
    const std::map<std::string, long> side = varianttest::ExportIntegers(home_, kSide1);
    ASSERT_TRUE(side.count(kSide1 + "\\AllowMachineToRun"));
    EXPECT_EQ(side.at(kSide1 + "\\AllowMachineToRun"), 0);
    const std::vector<std::string> online = apptest::ReadLines(home_ / "Orvonet.RTF");
    EXPECT_TRUE(std::any_of(online.begin(), online.end(), [](const std::string& line) {
        return line.find(" # OrvoNet: End Lot Process OK.") != std::string::npos;
    }));
}

// The main window's End Lot with lot LOTSG open on side 1 and the soft PLC at `fault` ("" for
// none) shows `shown` and ends nothing: the host's lot abort that follows is taken and ends the
// lot.
void EndLotRunTest::MainEndLotThenAbort(const std::string& fault,
                                        const std::vector<std::string>& shown)
{
    ASSERT_NO_FATAL_FAILURE(StartOperated(kLotOnSide1));
    if (!fault.empty()) ASSERT_TRUE(plc_.Command(fault).ok);
    const auto click = op_.Command("CLICK frmMainForm btnEndLot");
    ASSERT_TRUE(click.ok) << click.text;
    ASSERT_TRUE(op_.Command("PING").ok);
    EXPECT_EQ(Shown(home_), shown);
    ASSERT_TRUE(plc_.Command("FAULT CLEAR").ok);
    ASSERT_NO_FATAL_FAILURE(AbortAndEnd());
    EXPECT_EQ(Shown(home_).back(), kEnded);
}

// The End Lot's Auto Run refused (no test program verified) empties nothing.
TEST_F(EndLotRunTest, AMachineEndLotWhoseRunIsRefusedLeavesTheHostsLotAbortOpen)
{
    MainEndLotThenAbort("", {"Manual Mode: Verify Test Program through 'Continue Lot' or "
                             "'New Lot'"});
}

// The End Lot's "LE" refused by the soft PLC: its box, and no run after it (which would meet the
// unverified test program's box).
TEST_F(EndLotRunTest, AMachineEndLotWhoseEndCommandIsRefusedRunsNothing)
{
    MainEndLotThenAbort("FAULT DB9 REFUSES 7 LE", {"Manual Mode: Send command unsuccessful !"});
}

// The lot window's End Lot waits for the soft PLC's fresh counters with the message loop
// running (the count engine on): each of `presses` that comes meanwhile (posted with the End Lot)
// is refused with its box naming the end lot, the lot ends once and the program runs on.
void EndLotRunTest::PressWhileTheLotEnds(const std::vector<varianttest::HeldPress>& presses)
{
    ASSERT_NO_FATAL_FAILURE(StartOperated(
        kLotOnSide1 + kKavron +
        "CFT]\r\n\"ActivateCFT\"=dword:00000001\r\n\"PrintReport\"=dword:00000000\r\n\r\n"));
    std::string line = "POST frmStartLot btnEndLot";
    for (const auto& p : presses) line += std::string(" ") + p.form + " " + p.control;
    ASSERT_NO_FATAL_FAILURE(LogIn(op_));
    ASSERT_TRUE(op_.Command("SHOW frmStartLot").ok);
    const auto posted = op_.Command(line);
    ASSERT_TRUE(posted.ok) << posted.text;
    const auto ended = [&] {
        const std::vector<std::string> shown = Shown(home_);
        return std::count_if(shown.begin(), shown.end(), [](const std::string& b) {
            return b.find("End lot process completed !!") != std::string::npos;
        });
    };
    ASSERT_TRUE(kvtest::WaitFor([&] { return ended() >= 1; }, 60s));
    ASSERT_TRUE(op_.Command("PING").ok) << "the program ended";
    EXPECT_EQ(ended(), 1);
    const std::vector<std::string> shown = Shown(home_);
    std::string all;
    for (const std::string& b : shown) all += b + "\n";
    // Each press its own refusal: presses that share a caption (Exit's tool button and menu
    // item) each need one.
    for (const auto& p : presses) {
        const std::string refusal = apptest::HeldRefusal(p.caption, "end lot");
        const auto sharing = std::count_if(presses.begin(), presses.end(), [&](const auto& q) {
            return std::string(q.caption) == p.caption;
        });
        EXPECT_GE(std::count(shown.begin(), shown.end(), refusal), sharing)
            << p.form << " " << p.control << "\n"
            << all;
    }
    const std::string status = plc_.Command("STATUS").text;
    EXPECT_EQ(apptest::StatusField(status, "stopped"), 1) << status;
}

// The run strip, the references and a second End Lot, by an operator of level 5.
TEST_F(EndLotRunTest, WhatTheOperatorPressesWhileTheLotEndsIsRefused)
{
    PressWhileTheLotEnds(varianttest::kHeldPresses);
}

// Exit (the tool button and File's Exit), open from level 8, with the machine standing, where it
// closes the program outside a step: inside the end lot's wait it is refused as the run strip
// is, and the program runs on.
TEST_F(EndLotRunTest, ExitPressedWhileTheLotEndsIsRefusedAndTheProgramRunsOn)
{
    ASSERT_TRUE(varianttest::WriteUsers(home_, {{"OP5", "Bo Tan", 8, "5151"}}));
    std::vector<varianttest::HeldPress> presses = varianttest::kHeldPresses;
    presses.push_back({"frmMainForm", "btnExit", "MainForm - Exit KAVRON"});
    presses.push_back({"frmMainForm", "mnuExit", "MainForm - Exit KAVRON"});
    PressWhileTheLotEnds(presses);
}

// With the vision PC's TCP link connected (and no serial vision), the lot's end tells the vision
// PC: one "<ENDLOT="true">". A vision PC with no lot of its own open refuses it; the wait box
// says so and offers Cancel, the operator is told to end the lot at the vision PC, and the lot
// ends all the same.
TEST_F(EndLotRunTest, TheLotsEndTellsTheVisionPcAndARefusalIsShownWithoutStoppingIt)
{
    visionpcsim::VisionPC pc("127.0.0.1", 0);
    std::string error;
    ASSERT_TRUE(pc.Start(&error)) << error;
    ASSERT_NO_FATAL_FAILURE(Start(kKavron + "VisionTCPClient]\r\n" + Address(pc.Port()) +
                                      "\"ConnectVision\"=dword:00000001\r\n\r\n",
                                  "frmVisionWait|~btnCancel"));
    ASSERT_TRUE(kvtest::WaitFor([&] { return pc.HasHandler(); }, 60s))
        << "the program does not connect to the vision PC";
    ASSERT_NO_FATAL_FAILURE(AbortAndEnd());
    std::vector<std::string> words;
    for (const visionpcsim::Command& c : pc.Commands()) {
        EXPECT_TRUE(c.accepted) << c.fault << ": " << c.raw;
        words.push_back(c.word);
    }
    EXPECT_EQ(words, std::vector<std::string>{"ENDLOT"});
    EXPECT_EQ(Shown(home_),
              (std::vector<std::string>{
                  "Vision - End Lot: frmVisionWait",
                  "SECSGEM - TH-Vision End Lot Communication: Unable to perform vision "
                  "end lot !\r\nPlease manually end lot from Vision !",
                  kEnded}));
}

// The lot's end with the serial Vitrox vision A (machine type 0, so "Vision "): the end lot waits
// for the vision's answer and then for its summary, which becomes the lot's summary file behind
// the machine ID. A vision that never sends the summary leaves "VI report not available" after
// the 20 s wait, without a box; one that never answers the end lot times out after 10 s and the
// operator is told to end the lot at the vision. The lot ends all the same.
struct SerialVisionCase {
    const char* name;
    const char* drop;  // the command the vision leaves unanswered, or ""
    const char* summary;
    std::vector<std::string> boxes;
};

class EndLotSerialVisionRunTest : public EndLotRunTest,
                                  public ::testing::WithParamInterface<SerialVisionCase> {};

TEST_P(EndLotSerialVisionRunTest, TheLotsEndWaitsForTheVisionsAnswerAndItsSummary)
{
    const SerialVisionCase& c = GetParam();
    kvtest::PtyPair line;
    visionsim::Knobs knobs;
    if (*c.drop) knobs.drop.insert(c.drop);
    visionsim::VisionSim vision(line.FarFd(), visionsim::Kind::Vitrox, knobs);
    ASSERT_EQ(vision.Execute("SUMMARY Input: 5\\r\\nPass: 4").rfind("OK", 0), 0u);
    // The lot was started at the vision before.
    ASSERT_EQ(vision.Execute("LOT OPEN LOTSG").rfind("OK", 0), 0u);
    env_["KAVRON_SERIAL_MAP"] = "COM1=" + line.DevicePath();
    ASSERT_NO_FATAL_FAILURE(
        Start(kLotOnSide1 +
              "[HKEY_CURRENT_USER\\Software\\ORVO\\Vision]\r\n\"ActivateVision\"=dword:00000001\r\n"
              "\"VisionProvider\"=dword:00000001\r\n\"VisionComPort\"=dword:00000000\r\n\r\n"));
    ASSERT_TRUE(converter_.SendCommand("ABORT", "EQ01", "7"));
    // The one summary file of the lot, once it holds its text. The program writes it whole under
    // a temporary name ending ".tmp" and renames it: a listing may name the temporary file, part-
    // written or gone by the time it is opened, so only the file's own name is read.
    const fs::path folder = home_ / "Vision";
    const auto summary = [&] {
        std::error_code ec;
        for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
            if (e.path().extension() == ".tmp") continue;
            std::ifstream in(e.path(), std::ios::binary);
            const std::string text{std::istreambuf_iterator<char>(in), {}};
            if (!text.empty()) return text;
        }
        return std::string();
    };
    std::string text;
    ASSERT_TRUE(kvtest::WaitFor([&] { return !(text = summary()).empty(); }, 120s)) << c.name;
    const std::string tail = std::string("\r\n") + c.summary;
    ASSERT_GE(text.size(), tail.size()) << text;
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
    EXPECT_TRUE(Event102Within(120s)) << "no event 102";
    // The event leaves as the lot closes, just before the operator's box of it.
    EXPECT_TRUE(kvtest::WaitFor(
        [&] {
            const std::vector<std::string> now = Shown(home_);
            return std::find(now.begin(), now.end(), kEnded) != now.end();
        },
        30s));
    std::vector<std::string> frames;
    for (const std::string& l : vision.Log())
        if (!l.empty() && l[0] == '<') frames.push_back(l);
    EXPECT_EQ(frames, std::vector<std::string>{"<END,,0,>"});
    std::vector<std::string> boxes = c.boxes;
    boxes.push_back(kEnded);
    // Without the first start's layout the start tells of the missing groups first.
    std::vector<std::string> shown;
    for (const std::string& b : Shown(home_))
        if (b.rfind("Global Variables: ", 0) != 0 && b.rfind("KAVRON_", 0) != 0) shown.push_back(b);
    EXPECT_EQ(shown, boxes);
    program_->Signal(SIGTERM);
    EXPECT_EQ(program_->Wait(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Visions, EndLotSerialVisionRunTest,
    ::testing::Values(
        SerialVisionCase{"Answered", "", "Input: 5\r\nPass: 4", {}},
        SerialVisionCase{"NoSummary", "SUMMARY", "VI report not available", {}},
        SerialVisionCase{
            "NoEndLotAnswer",
            "END",
            "VI report not available",
            {"End Lot: Vision failed to end lot!\nPlease manually end lot at Vision"}}),
    [](const ::testing::TestParamInfo<SerialVisionCase>& info) { return info.param.name; });

// The stations activated in the default group are the ones the lot's end asks the temperature
// controllers about: the machine data setup reloads the activation as the program starts, so
// with stations 2 and 5 on, one present-value read (item "0100") goes to controller 2 and one to
// controller 5 at the end, and none to the others.
TEST_F(EndLotRunTest, TheLotsEndReadsThePresentValuesOfTheActivatedStationsTemperatureControllers)
{
    kvtest::PtyPair line;
    shinkosim::ControllerBank controllers{line.FarFd()};
    env_["KAVRON_SERIAL_MAP"] = "COM11=" + line.DevicePath();
    ASSERT_NO_FATAL_FAILURE(
        Start(kKavron +
              "ShinkoTempController]\r\n\"Activate\"=dword:00000001\r\n"
              "\"ComPort\"=dword:0000000a\r\n\r\n"
              "[HKEY_CURRENT_USER\\Software\\ORVO\\DEFAULT]\r\n"
              "\"ActivatedTS1\"=dword:00000000\r\n\"ActivatedTS2\"=dword:00000001\r\n"
              "\"ActivatedTS3\"=dword:00000000\r\n\"ActivatedTS4\"=dword:00000000\r\n"
              "\"ActivatedTS5\"=dword:00000001\r\n\"ActivatedTS6\"=dword:00000000\r\n\r\n"));
    // A read frame: STX, the address 0x20 + n, sub-address and command type blanks, the item.
    const auto presentValueReads = [&] {
        std::vector<int> stations;
        for (const std::string& f : controllers.Frames())
            if (f.size() > 8 && f[2] == ' ' && f[3] == ' ' && f.compare(4, 4, "0100") == 0)
                stations.push_back(f[1] - 0x20);
        return stations;
    };
    EXPECT_TRUE(presentValueReads().empty()) << "nothing reads a present value before the end";
    ASSERT_NO_FATAL_FAILURE(AbortAndEnd());
    EXPECT_TRUE(kvtest::WaitFor([&] { return presentValueReads().size() >= 2; }, 10s));
    EXPECT_EQ(presentValueReads(), (std::vector<int>{2, 5}));
}

// The lot's end writes each report template's report and offers it in the print dialog; the
// printer the operator chooses there takes the report as one job, its page ended by a form feed.
// A printer that refuses the job is told in a box, and the lot ends all the same.
void EndLotRunTest::EndWithReport(bool refuse)
{
    printersim::PrintServer::Options o;
    o.refuse = refuse;
    printersim::PrintServer printer(o);
    fs::create_directories(home_ / "Template");
    std::ofstream(home_ / "Template" / "ReportTemplate1.txt", std::ios::binary)
        << "LOT REPORT\r\nYield 99\r\n";
    ASSERT_NO_FATAL_FAILURE(Start("", "PrintDialog|" + printer.PrinterName()));
    ASSERT_NO_FATAL_FAILURE(AbortAndEnd());
    ASSERT_TRUE(printer.WaitForConnections(1, 30000)) << "the report never reached the printer";
    const std::vector<apptest::Box> boxes = apptest::ReadBoxes(home_ / "dialogs.txt");
    const auto told = std::find_if(boxes.begin(), boxes.end(), [](const apptest::Box& b) {
        return b.caption == "Generic Report File Management";
    });
    if (refuse) {
        EXPECT_TRUE(printer.Jobs().empty());
        ASSERT_NE(told, boxes.end()) << "the refusal was not told";
        EXPECT_EQ(told->text.rfind("Generic report Report\\", 0), 0u) << told->text;
        EXPECT_NE(told->text.find(" not printed: "), std::string::npos) << told->text;
    } else {
        EXPECT_EQ(printer.Jobs(), std::vector<std::string>{"LOT REPORT\r\nYield 99\r\n\f"});
        EXPECT_TRUE(told == boxes.end()) << told->text;
    }
    const std::vector<std::string> shown = Shown(home_);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), kEnded);
}

TEST_F(EndLotRunTest, TheLotsGenericReportGoesToThePrinterChosenInThePrintDialog)
{
    EndWithReport(false);
}

TEST_F(EndLotRunTest, APrinterThatRefusesTheGenericReportIsToldAndTheLotStillEnds)
{
    EndWithReport(true);
}

// A lot with counted bins ends on a machine whose handheld bin scanner is on in the settings: the
// system setup's bin barcode lists the bins that received units for their scans. The normal form
// shows them in "Bin Required Scanning" with their category; the trolley form "C" keeps them as
// the previous lot's list in "TrolleyInfo\<lot>.txt" (labels of machine type 0, the name and
// quantity on each line), shows no dialog and hands the trolley over to the previous lot.
struct BinScanCase {
    const char* name;
    const char* barcodeRows;  // more rows of the bin barcode key
    bool dialog;
    std::vector<std::string> memo;
    const char* trolleyFile;  // the trolley file's text, or nullptr: none written
};

class EndLotBinScanRunTest : public EndLotRunTest,
                             public ::testing::WithParamInterface<BinScanCase> {};

TEST_P(EndLotBinScanRunTest, TheLotsCountedBinsAreListedForTheirScans)
{
    const BinScanCase& c = GetParam();
    kvtest::PtyPair handheld;
    const std::string socket = (home_ / "operator.sock").string();
    env_["KAVRON_SERIAL_MAP"] = "COM7=" + handheld.DevicePath();
    env_["KAVRON_TEST_OPERATOR"] = socket;
    const std::string bins = kKavron + "BinSorter\\Bin";
    ASSERT_NO_FATAL_FAILURE(Start(
        kKavron +
        "BinBarcode]\r\n\"ActivateScanner\"=dword:00000001\r\n"
        "\"ComPort\"=dword:00000006\r\n" +
        c.barcodeRows + "\r\n" + bins +
        "3]\r\n\"BinName\"=\"GOOD3\"\r\n\"BinType\"=dword:00000001\r\n"
        "\"CounterCurrent\"=dword:00000005\r\n\r\n" +
        bins +
        "12]\r\n\"BinName\"=\"REJ12\"\r\n\"BinType\"=dword:00000002\r\n"
        "\"CounterCurrent\"=dword:00000002\r\n\r\n" +
        bins +
        "20]\r\n\"BinName\"=\"EMPTY20\"\r\n\"BinType\"=dword:00000001\r\n"
        "\"CounterCurrent\"=dword:00000000\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\ORVO\\LastUseData]\r\n\"StartLotNo\"=\"LOTSG\"\r\n\r\n"));
    softplc::ControlClient op;
    ASSERT_TRUE(op.ConnectWithin(socket, 60s));
    ASSERT_NO_FATAL_FAILURE(AbortUntilEvent102());

    const std::vector<std::string> shown = Shown(home_);
    const bool dialog =
        std::find(shown.begin(), shown.end(), "Bin Required Scanning: TfrmPrintBin") != shown.end();
    EXPECT_EQ(dialog, c.dialog) << c.name;
    // Event 102 leaves while the close still runs: the list is read once the close is through.
    softplc::ControlClient::Reply memo;
    EXPECT_TRUE(kvtest::WaitFor(
        [&] {
            memo = op.Command("LINES TfrmPrintBin MemoBinInfo");
            return memo.ok && memo.lines == c.memo;
        },
        30s));
    ASSERT_TRUE(memo.ok) << memo.text;
    EXPECT_EQ(memo.lines, c.memo);
    const fs::path trolley = home_ / "TrolleyInfo" / "LOTSG.txt";
    program_->Signal(SIGTERM);
    ASSERT_EQ(program_->Wait(), 0);
    if (c.trolleyFile) {
        std::ifstream in(trolley, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.trolleyFile);
        const std::string key = "HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\BinBarcode";
        std::map<std::string, std::string> saved = varianttest::ExportStrings(home_, key);
        EXPECT_EQ(saved[key + "\\PrevLotNo"], "LOTSG");
        EXPECT_EQ(saved[key + "\\PrevLotTrolleyA"], "C");
        EXPECT_EQ(saved[key + "\\TrolleyA"], "");
    } else {
        EXPECT_FALSE(fs::exists(trolley));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Forms, EndLotBinScanRunTest,
    ::testing::Values(
        BinScanCase{"Normal",
                    "\"DisplayBinCategoryInfoAtEndLotBinScan\"=dword:00000001\r\n",
                    true,
                    {"[G] BIN 3", "[R] BIN 12"},
                    nullptr},
        BinScanCase{"TrolleyC",
                    "\"ActivateTrolleyExchange\"=dword:00000001\r\n\"TrolleyA\"=\"C\"\r\n",
                    false,
                    {},
                    "Bin 12\tN:\tQ:2\tG:REJ12\r\nBin 3\tN:\tQ:5\tG:GOOD3\r\n"},
        // Trolley exchange on but no trolley on side A: no list at all.
        BinScanCase{
            "NoTrolley", "\"ActivateTrolleyExchange\"=dword:00000001\r\n", false, {}, nullptr}),
    [](const ::testing::TestParamInfo<BinScanCase>& info) { return info.param.name; });

}  // namespace

// The settings file held by another process (a backup's transaction, say), so that nothing the
// program stores can be made durable: an End Lot is refused with its box before anything is told
// of it (no "ended." line, no event 102 to the host), and taken once the file is free.
TEST_F(EndLotRunTest, WhileAnotherProcessHoldsTheSettingsFileTheLotDoesNotEnd)
{
    const std::string socket = (home_ / "operator.sock").string();
    env_["KAVRON_TEST_OPERATOR"] = socket;
    ASSERT_NO_FATAL_FAILURE(Start(kLotOnSide1));
    softplc::ControlClient op;
    ASSERT_TRUE(op.ConnectWithin(socket, 60s));
    const auto shown = [&](const std::string& part) {
        const std::vector<std::string> boxes = Shown(home_);
        return std::count_if(boxes.begin(), boxes.end(),
                             [&](const std::string& b) { return b.find(part) != b.npos; });
    };
    const auto ended = [&] {
        const std::vector<std::string> lines = apptest::ReadLines(home_ / "LotInfo.Log");
        return std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find("LotID LOTSG ended.") != l.npos;
        });
    };
    auto held = std::make_unique<kvtest::WriteLockHolder>((home_ / "registry.db").string());
    ASSERT_TRUE(held->Holding());
    ASSERT_NO_FATAL_FAILURE(LogIn(op));
    ASSERT_TRUE(op.Command("SHOW frmStartLot").ok);
    ASSERT_TRUE(op.Command("CLICK frmStartLot btnEndLot").ok);
    EXPECT_EQ(shown("End Lot - Settings File: The settings file takes nothing now, so the end of "
                    "the lot could not be kept across a stop: the lot is not ended."),
              1)
        << ::testing::PrintToString(Shown(home_));
    EXPECT_EQ(shown("End lot process completed !!"), 0);
    EXPECT_EQ(ended(), 0);
    EXPECT_FALSE(Event102Within(0s)) << "the host told of the end";

    held->Release();
    ASSERT_TRUE(op.Command("CLICK frmStartLot btnEndLot").ok);
    EXPECT_TRUE(kvtest::WaitFor([&] { return shown("End lot process completed !!") == 1; }, 60s))
        << ::testing::PrintToString(Shown(home_));
    EXPECT_EQ(ended(), 1);
    program_->Signal(SIGTERM);
    EXPECT_EQ(program_->Wait(), 0);
}

// A lot closed while the SECS/GEM converter cannot be reached still owes the host its lot-end
// event 102, and the debt survives a kill: the store's writer held (only what the end made
// durable itself is on disk), the program killed after End Lot said it was done, and the
// restarted program sends the event once the converter takes it. A kill while the frame is still
// buffered in the program leaves the same debt, as the debt is settled only once the frame is
// out of the program.
TEST_F(EndLotRunTest, ALotEndedWithTheConverterAwayOwesItsEvent102AcrossAKill)
{
    const std::string socket = (home_ / "operator.sock").string();
    env_["KAVRON_TEST_OPERATOR"] = socket;
    ASSERT_TRUE(converter_.SetRefusing(true));
    connects_ = false;
    ASSERT_NO_FATAL_FAILURE(Start(kLotOnSide1));
    softplc::ControlClient op;
    ASSERT_TRUE(op.ConnectWithin(socket, 60s));
    ASSERT_TRUE(op.Command("STORE HOLD").ok);
    ASSERT_NO_FATAL_FAILURE(LogIn(op));
    ASSERT_TRUE(op.Command("SHOW frmStartLot").ok);
    const auto click = op.Command("CLICK frmStartLot btnEndLot");
    ASSERT_TRUE(click.ok) << click.text;
    const auto ended = [&] {
        for (const std::string& b : Shown(home_))
            if (b.find("End lot process completed !!") != std::string::npos) return true;
        return false;
    };
    ASSERT_TRUE(kvtest::WaitFor(ended, 60s)) << ::testing::PrintToString(Shown(home_));
    program_->Signal(SIGKILL);
    ASSERT_EQ(program_->Wait(), 128 + SIGKILL);
    EXPECT_TRUE(converter_.Frames().empty());

    ASSERT_TRUE(converter_.SetRefusing(false));
    apptest::Environment env = apptest::ProgramEnvironment(home_);
    env["KAVRON_TEST_DIALOGS"] = (home_ / "dialogs.txt").string();
    program_ = std::make_unique<apptest::ProgramProcess>(
        KAVRON_VARIANT_EXE, std::vector<std::string>{}, home_, env, "run2.log");
    ASSERT_TRUE(kvtest::WaitFor([&] { return converter_.HasHandler(); }, 60s));
    ASSERT_TRUE(Event102Within(60s)) << "event 102 of the closed lot never reached the host";
    size_t events = 0;
    std::string lot;
    for (const secsgemsim::Frame& f : converter_.Frames())
        if (f.Value("EVENT_ID") == "102") {
            ++events;
            lot = f.Value("VID");
        }
    EXPECT_EQ(events, 1u);
    EXPECT_EQ(lot.rfind("101,", 0), 0u) << lot;
    program_->Signal(SIGTERM);
    EXPECT_EQ(program_->Wait(), 0);
}

namespace {

// Where an End Lot past its point of no return is killed: once the host file link has saved and
// told the lot's end ("ended." in the lot history; the program signalled then), or by the
// program itself right after the close stored its reports written, before the host link's end
// (its "continued." at the restart would take up a lot the testers and the host were told had
// ended).
struct CloseKill {
    const char* name;
    const char* killAt;  // the KILLAT text; nullptr: signalled once "ended." is written
};

void PrintTo(const CloseKill& c, std::ostream* os) { *os << c.name; }

class EndLotKilledRunTest : public EndLotRunTest,
                            public ::testing::WithParamInterface<CloseKill> {};

}  // namespace

// The store's writer held, so that only what the end made durable itself is on disk: the
// restarted program completes the close that was cut short (the host link's end where it was
// owed, the machine statistics, the operator told it is done) once, with one "ended." line and
// no "continued." one.
TEST_P(EndLotKilledRunTest, AnEndLotKilledPastItsPointOfNoReturnIsCompletedOnceAfterTheRestart)
{
    const char* killAt = GetParam().killAt;
    const std::string socket = (home_ / "operator.sock").string();
    env_["KAVRON_TEST_OPERATOR"] = socket;
    ASSERT_NO_FATAL_FAILURE(Start(kLotOnSide1));
    softplc::ControlClient op;
    ASSERT_TRUE(op.ConnectWithin(socket, 60s));
    ASSERT_TRUE(op.Command("STORE HOLD").ok);
    ASSERT_NO_FATAL_FAILURE(LogIn(op));
    ASSERT_TRUE(op.Command("SHOW frmStartLot").ok);
    if (killAt) ASSERT_TRUE(op.Command(std::string("KILLAT 1 ") + killAt).ok);
    const auto lines = [&](const std::string& told) {
        size_t n = 0;
        for (const std::string& line : apptest::ReadLines(home_ / "LotInfo.Log"))
            if (line.find("LotID LOTSG " + told) != std::string::npos) ++n;
        return n;
    };
    const auto endedLines = [&] { return lines("ended."); };
    const auto completed = [&] {
        const std::vector<std::string> shown = Shown(home_);
        return std::count_if(shown.begin(), shown.end(), [](const std::string& b) {
            return b.find("End lot process completed !!") != std::string::npos;
        });
    };
    const size_t continued = lines("continued.");
    std::thread click([&] { (void)op.Command("CLICK frmStartLot btnEndLot"); });
    const bool reached = killAt || kvtest::WaitFor([&] { return endedLines() == 1; }, 60s);
    if (!killAt) program_->Signal(SIGKILL);
    const int status = program_->Wait();
    click.join();
    ASSERT_TRUE(reached) << "the lot's end was never told";
    ASSERT_EQ(status, 128 + SIGKILL);
    ASSERT_EQ(endedLines(), killAt ? 0u : 1u);
    const auto before = completed();

    apptest::Environment env = apptest::ProgramEnvironment(home_);
    env["KAVRON_TEST_DIALOGS"] = (home_ / "dialogs.txt").string();
    program_ = std::make_unique<apptest::ProgramProcess>(
        KAVRON_VARIANT_EXE, std::vector<std::string>{}, home_, env, "run2.log");
    EXPECT_TRUE(kvtest::WaitFor([&] { return completed() == before + 1; }, 60s))
        << "the close cut short was not completed: " << ::testing::PrintToString(Shown(home_));
    EXPECT_EQ(endedLines(), 1u) << "the lot's end told again, or never";
    EXPECT_EQ(lines("continued."), continued) << "the ended lot taken up again";
    // The host is told of the lot's end once, with its end time: the event owed since the close
    // began goes when the restarted link connects, and the completed close sends no second.
    const auto ends = [&] {
        std::vector<std::string> vids;
        for (const secsgemsim::Frame& f : converter_.Frames())
            if (f.Value("EVENT_ID") == "102") vids.push_back(f.Value("VID"));
        return vids;
    };
    const std::regex endTime(R"((^|;)103,\d{14}(;|$))");
    EXPECT_TRUE(kvtest::WaitFor(
        [&] {
            const std::vector<std::string> v = ends();
            return std::any_of(v.begin(), v.end(),
                               [&](const std::string& e) { return std::regex_search(e, endTime); });
        },
        60s))
        << ::testing::PrintToString(ends());
    EXPECT_EQ(ends().size(), 1u) << ::testing::PrintToString(ends());
    program_->Signal(SIGTERM);
    EXPECT_EQ(program_->Wait(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Kills, EndLotKilledRunTest,
    ::testing::Values(CloseKill{"OnceTheLotEnded", nullptr},
                      CloseKill{"OnceItsReportsWereWritten", "store flush lot close recorded"}),
    [](const ::testing::TestParamInfo<CloseKill>& info) { return info.param.name; });
