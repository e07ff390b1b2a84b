// A whole production lot as an operator runs it, judged from outside: the real halbreck in a
// fresh home with the demo's lot settings, the host's Paradox master data copied into "DB\",
// tester 1, tape station 1's reel reader and the handheld bin scanner on ptys played by their
// simulators, and the soft-PLC simulator running units. A scripted operator logs in, starts a
// lot (the reel label scanned), runs it, takes a single step in manual mode while the machine
// stands, scans a full bin's container and ends the lot; the test reads what the program wrote
// (register, reports, label) and what the simulators heard.
#include "sim/masterdata/MasterDataSim.h"
#include "sim/printer/PrintServer.h"
#include "sim/softplc/ControlClient.h"
#include "tests/app/ProgramProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using apptest::Box;
using namespace std::chrono_literals;

const std::vector<int> kBins = {1, 2, 3, 12};
constexpr int kUnits = 20;  // five a bin: each bin reaches the bin-full limit of the settings

std::string ReadFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The only file of a folder whose name matches pattern; "" unless there is exactly one.
fs::path OnlyFile(const fs::path& folder, const std::string& pattern)
{
    std::vector<fs::path> found;
    std::error_code ec;
    const std::regex re(pattern);
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (std::regex_match(it->path().filename().string(), re)) found.push_back(it->path());
    return found.size() == 1 ? found[0] : fs::path();
}

// A report with the run's times masked, lines split at CR LF.
std::string Masked(std::string text)
{
    static const std::regex times(R"(\d\d/\d\d/\d\d\d\d \d\d:\d\d:\d\d( [AP]M)?)");
    return std::regex_replace(text, times, "<time>");
}

std::string Golden(const std::string& name)
{
    return ReadFile(kvtest::SourceDir() + "/tests/app/golden/" + name);
}

class WholeLotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home_ = apptest::FreshProgramHome();
        // Sockets in the test's own folder, short of the socket path limit.
        const std::string dir = kvtest::Home();
        testerControl_ = dir + "/tester1.ctl";
        testerPty_ = dir + "/tester1.pty";
        reelControl_ = dir + "/reel1.ctl";
        reelPty_ = dir + "/reel1.pty";
        handheldControl_ = dir + "/handheld.ctl";
        handheldPty_ = dir + "/handheld.pty";
        operatorSocket_ = dir + "/operator.ctl";
        dialogs_ = home_ / "dialogs.txt";
    }

    void TearDown() override
    {
        program_.reset();
        plcControl_.Close();
        plc_.reset();
        sims_.clear();
    }

    void StartSim(const std::vector<std::string>& args, const std::string& control,
                  softplc::ControlClient& client)
    {
        sims_.push_back(std::make_unique<kvtest::ChildProcess>(args));
        ASSERT_TRUE(client.ConnectWithin(control, 20s)) << args.front();
    }

    // The devices and the soft PLC; the reel reader holds reelLabel.
    void StartSimulators(const std::string& reelLabel)
    {
        ASSERT_NO_FATAL_FAILURE(
            StartSim({KAVRON_TESTERSIM_EXE, "--control", testerControl_, "--link", testerPty_},
                     testerControl_, tester_));
        ASSERT_NO_FATAL_FAILURE(StartSim({KAVRON_REELSCANNER_EXE, "--control", reelControl_,
                                          "--link", reelPty_, "--label", reelLabel},
                                         reelControl_, reel_));
        ASSERT_NO_FATAL_FAILURE(
            StartSim({KAVRON_HANDHELD_EXE, "--control", handheldControl_, "--link", handheldPty_},
                     handheldControl_, handheld_));
        // Units run only while the machine runs, as fast as the hand-over goes. A loaded machine
        // may take seconds for one hand-over; a unit re-tested meanwhile would take the late
        // answer as its own.
        plc_ = std::make_unique<kvtest::SoftPlcProcess>(std::vector<std::string>{
            "--scan-ms", "5", "--tester", testerControl_, "--unit-ms", "0", "--unit-follow", "1",
            "--unit-bins", "1,2,3,12", "--unit-wait-ms", "15000"});
        ASSERT_TRUE(plcControl_.ConnectWithin(kvtest::SoftPlcControlPath(), 20s));
    }

    apptest::Environment Env() const { return apptest::ProgramEnvironment(home_); }

    void Import(const fs::path& reg)
    {
        ASSERT_EQ(apptest::RunToEnd(KAVRON_REGEDIT_EXE, {"import", reg.string()}, home_, Env()), 0)
            << reg;
    }

    // The first start lays out the settings; the demo's and the lot's go over them (and
    // extraReg, REGEDIT4 lines, when given); the host's master data and the report templates
    // are copied in; then the program runs until the test ends. Every new-lot dialog of the run
    // is filled with lotNo.
    void StartProgram(const std::string& lotNo, const std::string& extraReg = "")
    {
        apptest::Environment first = Env();
        first["KAVRON_RUN_SECONDS"] = "0";
        ASSERT_EQ(apptest::RunToEnd(KAVRON_HALBRECK_EXE, {}, home_, first), 0);
        ASSERT_NO_FATAL_FAILURE(Import(kvtest::SourceDir() + "/scripts/demo-settings.reg"));
        ASSERT_NO_FATAL_FAILURE(Import(kvtest::SourceDir() + "/scripts/demo-lot.reg"));
        if (!extraReg.empty()) {
            std::ofstream(home_ / "extra.reg") << "REGEDIT4\r\n\r\n" << extraReg;
            ASSERT_NO_FATAL_FAILURE(Import(home_ / "extra.reg"));
        }
        ASSERT_EQ(masterdatasim::WriteLotMasterData(home_ / "DB"), "");
        fs::copy(kvtest::SourceDir() + "/scripts/demo-templates", home_ / "Template",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        std::ofstream(home_ / "SOT23A.PRG") << "DEMO SOT23 TEST PROGRAM\r\n";

        apptest::Environment env = Env();
        env["KAVRON_SERIAL_MAP"] =
            "COM2=" + testerPty_ + ";COM5=" + handheldPty_ + ";COM8=" + reelPty_;
        env["KAVRON_TEST_OPERATOR"] = operatorSocket_;
        env["KAVRON_TEST_DIALOGS"] = dialogs_.string();
        env["KAVRON_TEST_MODAL"] =
            "frmPassword|txtEditStaffID=operator|txtEditPassword=954|btnPasswordOK\n"
            "frmCreateNewLot|txtEditLotStStaffID=954|txtOperatorID=OP1|txtLotInputQty=1000|"
            "txtEditLotStHeaderLotNo=" +
            lotNo +
            "|btnOK\n"
            "frmBarcode|rgTapeSelection=5|btnOK\n"
            "frmStartLot|btnNewLot|@grdDBGridChipType|btnOK|btnClose";
        program_ = std::make_unique<apptest::ProgramProcess>(
            KAVRON_HALBRECK_EXE, std::vector<std::string>{}, home_, env, "halbreck.log");
        ASSERT_TRUE(operator_.ConnectWithin(operatorSocket_, 120s)) << "no operator socket";
        ASSERT_TRUE(kvtest::WaitFor([&] { return Operate("PING").ok; }, 60s));
    }

    softplc::ControlClient::Reply Operate(const std::string& line)
    {
        return operator_.Command(line);
    }

    void Steps(const std::vector<std::string>& steps)
    {
        for (const std::string& step : steps) {
            const auto reply = Operate(step);
            ASSERT_TRUE(reply.ok) << step << ": " << reply.text;
        }
    }

    // The operator logs in as the main window's default operator account.
    void LogIn() { ASSERT_NO_FATAL_FAILURE(Steps({"CLICK frmMainForm btnPassword"})); }

    // The Start Lot menu: New Lot in the start-lot window with the product's chip type, OK (the
    // reel setup scans tape station 1's label), Close. The start-lot window's message afterwards.
    std::string StartLot()
    {
        [&] { ASSERT_NO_FATAL_FAILURE(Steps({"MENU frmMainForm mnuStartLot"})); }();
        return Operate("TEXT frmStartLot paMessage").text;
    }

    long PlcBit(const std::string& address)
    {
        const auto reply = plcControl_.Command("GET " + address);
        return reply.ok ? std::stol(reply.text) : -1;
    }

    long PlcCount(int bin) { return PlcBit("DB12.DBW" + std::to_string(2 * (bin - 1))); }

    std::vector<std::string> PlcLog()
    {
        const auto reply = plcControl_.Command("LOG");
        std::vector<std::string> lines;
        for (const std::string& line : reply.lines)
            if (line != "MAILBOX UB 0") lines.push_back(line);  // every standing cycle's
        return lines;
    }

    bool PlcLogHas(const std::string& entry)
    {
        const std::vector<std::string> log = PlcLog();
        return std::find(log.begin(), log.end(), entry) != log.end();
    }

    // The machine referenced (which lets the bins the lot start froze count again), Auto Run, n
    // units, and the machine standing again: the bins have reached their bin-full limit, so the
    // program stops it.
    void RunUnits(long n)
    {
        ASSERT_NO_FATAL_FAILURE(
            Steps({"CLICK frmMainForm btnStepperRef", "CLICK frmMainForm btnAutoRun"}));
        ASSERT_TRUE(kvtest::WaitFor([&] { return PlcBit("DB1.DBX0.0") == 0; }, 20s))
            << "the machine does not run";
        ASSERT_TRUE(plcControl_.Command("UNITS RUN " + std::to_string(n)).ok);
        ASSERT_TRUE(kvtest::WaitFor(
            [&] {
                const std::string s = plcControl_.Command("UNITS").text;
                return apptest::StatusField(s, "left") == 0 &&
                       apptest::StatusField(s, "done") + apptest::StatusField(s, "lost") >= n;
            },
            240s))
            << plcControl_.Command("UNITS").text;
        if (PlcBit("DB1.DBX0.0") == 0) (void)Operate("CLICK frmMainForm btnStopRun");
        ASSERT_TRUE(kvtest::WaitFor([&] { return PlcBit("DB1.DBX0.0") == 1; }, 20s))
            << "the machine does not stop";
    }

    // Waits until the bin display shows every bin's count as the soft PLC holds it.
    void ExpectDisplayEqualsPlc()
    {
        std::string mismatch;
        const bool equal = kvtest::WaitFor(
            [&] {
                for (int bin : kBins) {
                    const std::string shown = Operate("TEXT frmDisplayBinsQty txtMEditSortBin" +
                                                      std::to_string(bin) + "Qty")
                                                  .text;
                    if (shown != std::to_string(PlcCount(bin))) {
                        mismatch = "bin " + std::to_string(bin) + " shows \"" + shown +
                                   "\", the soft PLC counted " + std::to_string(PlcCount(bin));
                        return false;
                    }
                }
                return true;
            },
            20s);
        EXPECT_TRUE(equal) << mismatch;
    }

    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> out;
        for (const Box& b : apptest::ReadBoxes(dialogs_)) out.push_back(b.caption + ": " + b.text);
        return out;
    }

    size_t BoxCount(const std::string& captionAndText) const
    {
        const std::vector<std::string> boxes = BoxTexts();
        return size_t(std::count(boxes.begin(), boxes.end(), captionAndText));
    }
    bool HasBox(const std::string& captionAndText) const { return BoxCount(captionAndText) > 0; }

    std::string AllBoxes() const
    {
        std::string all;
        for (const std::string& b : BoxTexts()) all += b + "\n";
        return all;
    }

    fs::path home_, dialogs_;
    std::string testerControl_, testerPty_, reelControl_, reelPty_, handheldControl_, handheldPty_,
        operatorSocket_;
    std::vector<std::unique_ptr<kvtest::ChildProcess>> sims_;
    std::unique_ptr<kvtest::SoftPlcProcess> plc_;
    std::unique_ptr<apptest::ProgramProcess> program_;
    softplc::ControlClient plcControl_, tester_, reel_, handheld_, operator_;
};

TEST_F(WholeLotTest, ALotRunsFromTheReelScanToItsReportsAndItsNumberIsNotTakenAgain)
{
    const masterdatasim::LotProduct product;
    ASSERT_NO_FATAL_FAILURE(StartSimulators(masterdatasim::ReelLabel(product)));
    ASSERT_NO_FATAL_FAILURE(StartProgram("LOT33"));
    ASSERT_NO_FATAL_FAILURE(LogIn());

    // The lot start: the reel's label is read at tape station 1 and matched, tester 1 takes its
    // program, the soft PLC the station's reel data and the new lot.
    ASSERT_EQ(StartLot(), "NEW Lot: Uploading test program completed") << AllBoxes();
    EXPECT_TRUE(fs::exists(home_ / "LotID.DB" / "LOT33.dat")) << "the lot-id register";
    const std::vector<std::string> reelLog = reel_.Command("LOG").lines;
    EXPECT_NE(std::find(reelLog.begin(), reelLog.end(),
                        "REPLY " + masterdatasim::ReelLabel(product) + "\\x0D\\x0A"),
              reelLog.end())
        << "the reel label was read";
    const std::vector<std::string> testerLog = tester_.Command("LOG").lines;
    EXPECT_NE(
        std::find(testerLog.begin(), testerLog.end(), "<ESC>PDEMO SOT23 TEST PROGRAM<CR><LF>"),
        testerLog.end())
        << "the program upload";
    for (const char* entry : {"MAILBOX LN 0", "MAILBOX D1 3000", "REQUEST DBX2.7"})
        EXPECT_TRUE(PlcLogHas(entry)) << entry << " (new lot, the reel's size, its abort)";

    // The run: every bin counted as the soft PLC sorted it.
    ASSERT_NO_FATAL_FAILURE(RunUnits(kUnits));
    const std::string status = plcControl_.Command("UNITS").text;
    EXPECT_NE(status.find("bins=1:5,2:5,3:5,12:5"), std::string::npos) << status;
    ExpectDisplayEqualsPlc();

    // Manual mode while the machine stands: one single step of the turntable reaches the PLC.
    ASSERT_TRUE(plcControl_.Command("LOG CLEAR").ok);
    ASSERT_NO_FATAL_FAILURE(
        Steps({"SHOW frmManualMode", "CLICK frmManualMode btnManualTurntableActivate"}));
    EXPECT_TRUE(kvtest::WaitFor(
        [&] {
            for (const std::string& line : PlcLog())
                if (line.rfind("REQUEST DBX", 0) == 0) return true;
            return false;
        },
        20s))
        << AllBoxes();

    // Bin 12's container is full: its scan prints the bag label, then clears the bin's count.
    ASSERT_TRUE(handheld_.Command("SCAN Bin 12").ok);
    ASSERT_TRUE(kvtest::WaitFor([&] { return PlcLogHas("MAILBOX US 12"); }, 30s)) << AllBoxes();
    EXPECT_EQ(ReadFile(home_ / "labels.prn"), Golden("WholeLotBagLabel.prn"));
    EXPECT_TRUE(kvtest::WaitFor([&] { return PlcCount(12) == 0; }, 20s));

    // End Lot: the lot's summary and reports.
    const size_t ended = BoxCount("Start Lot: End lot process completed !!");
    ASSERT_NO_FATAL_FAILURE(Steps({"SHOW frmStartLot", "CLICK frmStartLot btnEndLot"}));
    ASSERT_EQ(BoxCount("Start Lot: End lot process completed !!"), ended + 1) << AllBoxes();
    const fs::path generic = OnlyFile(home_ / "Report", R"(\d{12}_RPT1_LOT33\.txt)");
    ASSERT_FALSE(generic.empty()) << "no generic lot report";
    EXPECT_EQ(Masked(ReadFile(generic)), Golden("WholeLotReport1.txt"));
    const fs::path lotReport = OnlyFile(home_ / "MachineReport" / "LotReport", R"(LOT33_.*\.txt)");
    ASSERT_FALSE(lotReport.empty()) << "no lot report";
    EXPECT_EQ(Masked(ReadFile(lotReport)), Golden("WholeLotStatistics.txt"));

    // The same lot number again: refused, and nothing started.
    ASSERT_TRUE(plcControl_.Command("LOG CLEAR").ok);
    const std::string again = StartLot();
    EXPECT_NE(again, "NEW Lot: Uploading test program completed") << AllBoxes();
    EXPECT_TRUE(HasBox("LotID - Availability: LotID not availableUnable to register Lot No !"))
        << AllBoxes();
    EXPECT_FALSE(PlcLogHas("MAILBOX D1 3000")) << "no reel data for a lot not started";

    program_->Signal(SIGTERM);
    EXPECT_EQ(program_->Wait(), 0) << ReadFile(home_ / "halbreck.log");
}

// A reel of another product at the station: its label is refused with its box, and the lot
// does not start.
TEST_F(WholeLotTest, AReelLabelOfAnotherProductIsRefused)
{
    masterdatasim::LotProduct other;
    other.ProductNo = "P-999";
    ASSERT_NO_FATAL_FAILURE(StartSimulators(masterdatasim::ReelLabel(other)));
    ASSERT_NO_FATAL_FAILURE(StartProgram("LOT34"));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    EXPECT_NE(StartLot(), "NEW Lot: Uploading test program completed");
    EXPECT_TRUE(
        HasBox("Barcode - SubChipType Not Found: Cannot find match in SubChip list for "
               "selected ChipType !"))
        << AllBoxes();
    EXPECT_FALSE(PlcLogHas("MAILBOX D1 3000")) << "no reel data for the station";
    const std::vector<std::string> testerLog = tester_.Command("LOG").lines;
    EXPECT_EQ(
        std::find(testerLog.begin(), testerLog.end(), "<ESC>PDEMO SOT23 TEST PROGRAM<CR><LF>"),
        testerLog.end())
        << "no program upload";
}

// The bag label printer is there but refuses the job: the bin keeps its count, the soft PLC is
// not told to clear it.
TEST_F(WholeLotTest, APrinterThatRefusesTheLabelLeavesTheBinUncleared)
{
    printersim::PrintServer::Options refusing;
    refusing.refuse = true;
    printersim::PrintServer printer(refusing);
    ASSERT_NO_FATAL_FAILURE(StartSimulators(masterdatasim::ReelLabel({})));
    ASSERT_NO_FATAL_FAILURE(StartProgram(
        "LOT35",
        "[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\BinBarcode]\r\n\"PrinterName\"=\"" +
            printer.PrinterName() + "\"\r\n"));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    ASSERT_EQ(StartLot(), "NEW Lot: Uploading test program completed") << AllBoxes();
    ASSERT_NO_FATAL_FAILURE(RunUnits(kUnits));
    // The scan is judged against the program's own count of the bin: it must have caught up.
    ExpectDisplayEqualsPlc();
    ASSERT_TRUE(plcControl_.Command("LOG CLEAR").ok);
    ASSERT_TRUE(handheld_.Command("SCAN Bin 12").ok);
    ASSERT_TRUE(printer.WaitForConnections(1, 30000)) << "the label never reached the printer\n"
                                                      << AllBoxes();
    EXPECT_EQ(printer.Refused(), 1);
    // The scan is handled on the GUI thread: once the operator socket answers again, it is done.
    ASSERT_TRUE(Operate("PING").ok);
    ASSERT_TRUE(plcControl_.Command("SYNC 20").ok);
    EXPECT_FALSE(PlcLogHas("MAILBOX US 12"));
    EXPECT_EQ(PlcCount(12), 5);
    EXPECT_TRUE(
        HasBox("Barcode Printer Connection: Problem with printer connection ! Please "
               "check with the printer's setting and the printer."))
        << AllBoxes();
}

}  // namespace
