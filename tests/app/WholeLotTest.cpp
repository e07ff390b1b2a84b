// A whole production lot as an operator runs it, judged from outside: the real halbreck in a
// fresh home with the demo's lot settings, the host's Paradox master data copied into "DB\",
// tester 1, tape station 1's reel reader and the handheld bin scanner on ptys played by their
// simulators, and the soft-PLC simulator running units. A scripted operator logs in, starts a
// lot (the reel label scanned), runs it, takes a single step in manual mode while the machine
// stands, scans a full bin's container and ends the lot; the test reads what the program wrote
// (register, reports, label) and what the simulators heard. With the host file link on, two lots
// run against the host's share and the lot side's two testers: the lot files written, moved up
// and kept while the host refuses them, the test program and master data taken down, the
// refusals that change nothing, and the host's restart once the lot has ended.
#include "sim/hostshare/HostShare.h"
#include "sim/masterdata/MasterDataSim.h"
#include "sim/printer/PrintServer.h"
#include "tests/dbaccess/Fixture.h"
#include "tests/dblink/TestServerLogin.h"
#include "sim/softplc/ControlClient.h"
#include "tests/app/ProgramProcess.h"
#include "tests/support/KillSweep.h"
#include "tests/support/ReadOnlyPath.h"
#include "tests/support/StatsRows.h"
#include "tests/support/RegistryWriteLock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <utime.h>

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
fs::path OnlyFile(const fs::path& folder, const std::string& pattern,
                  std::regex::flag_type flags = std::regex::ECMAScript)
{
    std::vector<fs::path> found;
    std::error_code ec;
    const std::regex re(pattern, flags);
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (std::regex_match(it->path().filename().string(), re)) found.push_back(it->path());
    return found.size() == 1 ? found[0] : fs::path();
}

// The names in a folder, each after a blank.
std::string Listing(const fs::path& folder)
{
    std::string names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names += " " + it->path().filename().string();
    return names;
}

// A report with the run's times masked, lines split at CR LF.
std::string Masked(std::string text)
{
    static const std::regex times(R"(\d\d/\d\d/\d\d\d\d \d\d:\d\d:\d\d( [AP]M)?)");
    return std::regex_replace(text, times, "<time>");
}

// The value after a report line's label ("Output: 8" gives "8"), or what was missing.
std::string ReportValue(const std::string& text, const std::string& label)
{
    std::smatch m;
    return std::regex_search(text, m, std::regex("(^|\n)" + label + R"( ([^\r\n]*)\r?\n)"))
               ? m[2].str()
               : "no \"" + label + "\" in:\n" + text;
}

// A lot's count report, its lines as written, out of the file's rich text.
std::string CountReportText(const fs::path& file)
{
    std::string report = ReadFile(file);
    report = std::regex_replace(report, std::regex(R"(\\tab )"), "\t");
    return std::regex_replace(report, std::regex("\\\\par\r?\n"), "\n");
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
        plc_ = std::make_unique<kvtest::SoftPlcProcess>(PlcArgs());
        ASSERT_TRUE(plcControl_.ConnectWithin(kvtest::SoftPlcControlPath(), 20s));
    }

    std::vector<std::string> PlcArgs() const
    {
        std::vector<std::string> args{"--scan-ms",   "5",        "--tester",       testerControl_,
                                      "--unit-ms",   "0",        "--unit-follow",  "1",
                                      "--unit-bins", "1,2,3,12", "--unit-wait-ms", "15000"};
        args.insert(args.end(), morePlcArgs_.begin(), morePlcArgs_.end());
        return args;
    }

    apptest::Environment Env() const { return apptest::ProgramEnvironment(home_); }

    void Import(const fs::path& reg)
    {
        ASSERT_EQ(apptest::RunToEnd(KAVRON_REGEDIT_EXE, {"import", reg.string()}, home_, Env()), 0)
            << reg;
    }

    // The first start lays out the settings; the demo's and the lot's go over them (and
    // extraReg, REGEDIT4 lines, when given); the host's master data (localProduct_'s) and the
    // report templates are copied in; then the program runs until the test ends. The new-lot
    // dialog is filled with lotNo, then with the numbers of moreLots_ in turn.
    void StartProgram(const std::string& lotNo, const std::string& extraReg = "")
    {
        ASSERT_EQ(apptest::FirstStart(KAVRON_HALBRECK_EXE, home_, Env()), 0);
        ASSERT_NO_FATAL_FAILURE(Import(kvtest::SourceDir() + "/scripts/demo-settings.reg"));
        ASSERT_NO_FATAL_FAILURE(Import(kvtest::SourceDir() + "/scripts/demo-lot.reg"));
        if (!extraReg.empty()) {
            std::ofstream(home_ / "extra.reg") << "REGEDIT4\r\n\r\n" << extraReg;
            ASSERT_NO_FATAL_FAILURE(Import(home_ / "extra.reg"));
        }
        if (writeLocalMasterData_) {
            ASSERT_EQ(masterdatasim::WriteLotMasterData(home_ / "DB", localProduct_), "");
        }
        if (!users_.empty()) {
            ASSERT_EQ(masterdatasim::WriteUsers(home_ / "DB", users_), "");
        }
        fs::copy(kvtest::SourceDir() + "/scripts/demo-templates", home_ / "Template",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        for (const auto& [name, text] : templates_)
            std::ofstream(home_ / "Template" / name, std::ios::binary) << text;
        std::ofstream(home_ / "SOT23A.PRG") << "DEMO SOT23 TEST PROGRAM\r\n";

        apptest::Environment env = Env();
        env["KAVRON_SERIAL_MAP"] =
            "COM2=" + testerPty_ + ";COM5=" + handheldPty_ + ";COM8=" + reelPty_ + moreSerial_;
        env["KAVRON_TEST_OPERATOR"] = operatorSocket_;
        env["KAVRON_TEST_DIALOGS"] = dialogs_.string();
        std::vector<std::string> lots = {lotNo};
        lots.insert(lots.end(), moreLots_.begin(), moreLots_.end());
        env["KAVRON_TEST_MODAL"] = ModalScript(lots);
        env_ = env;
        if (linkDownAtStart_) {
            ASSERT_TRUE(plcControl_.Command("LINK DOWN").ok);
        }
        ASSERT_NO_FATAL_FAILURE(RunProgram("halbreck.log"));
    }

    // The scripted operator's answers to the modal windows: the log-in, then the new-lot dialog
    // filled with each of lots in turn.
    std::string ModalScript(const std::vector<std::string>& lots)
    {
        std::string modal =
            users_.empty()
                ? "frmPassword|txtEditStaffID=operator|txtEditPassword=954|btnPasswordOK\n"
                : "frmPassword|txtEditStaffID=" + users_[0].StaffID +
                      "|txtEditPassword=" + users_[0].Password + "|btnPasswordOK\n";
        // A number may carry the steps after OK: "../x|btnCancel".
        for (const std::string& lot : lots) {
            const size_t bar = lot.find('|');
            modal +=
                "frmCreateNewLot|txtOperatorID=OP1|"
                "txtLotInputQty=1000|txtEditLotStHeaderLotNo=" +
                lot.substr(0, bar) + beforeOk_[lot.substr(0, bar)] + "|btnOK" +
                (bar == std::string::npos ? "" : lot.substr(bar)) + "\n";
        }
        modal += "frmBarcode|rgTapeSelection=" + std::to_string(6 - tapeStation_) +
                 "|btnOK\n"
                 "frmStartLot|btnNewLot|@grdDBGridChipType|btnOK|btnClose\n" +
                 moreModal_;
        return modal;
    }

    // The program as StartProgram set it up, started (again) in the same home.
    void RunProgram(const std::string& log)
    {
        operator_.Close();
        program_ = std::make_unique<apptest::ProgramProcess>(
            KAVRON_HALBRECK_EXE, std::vector<std::string>{}, home_, env_, log);
        ASSERT_TRUE(operator_.ConnectWithin(operatorSocket_, 120s)) << "no operator socket";
        ASSERT_TRUE(kvtest::WaitFor([&] { return Operate("PING").ok; }, 60s));
    }

    // Killed where it stands, as a power cut would, and started again.
    void KillAndRestart()
    {
        program_->Signal(SIGKILL);
        ASSERT_EQ(program_->Wait(), 128 + SIGKILL);
        ASSERT_NO_FATAL_FAILURE(RunProgram("halbreck-restarted.log"));
    }

    // The bin limits the soft PLC took since its log was cleared, in order.
    std::vector<std::string> Limits()
    {
        std::vector<std::string> limits;
        for (const std::string& l : plcControl_.Command("LOG").lines)
            if (l.rfind("MAILBOX BL ", 0) == 0) limits.push_back(l.substr(11));
        return limits;
    }

    // The soft PLC killed as a crash would and started again with a fresh image.
    void ReplacePlcProcess()
    {
        plcControl_.Close();
        plc_->Signal(SIGKILL);
        (void)plc_->Wait();
        plc_.reset();
        plc_ = std::make_unique<kvtest::SoftPlcProcess>(PlcArgs());
        ASSERT_TRUE(plcControl_.ConnectWithin(kvtest::SoftPlcControlPath(), 20s));
    }

    // ... and the program's box of it: the lot's counts are back in the new soft PLC, and the
    // bags' and reels' of every block the program had read with them.
    void ReplacePlcProcessAndWaitForItsCarry()
    {
        ASSERT_NO_FATAL_FAILURE(ReplacePlcProcess());
        const std::string told = "PC-PLC Link: The soft PLC has been restarted";
        ASSERT_TRUE(kvtest::WaitFor(
            [&] {
                const std::vector<std::string> boxes = BoxTexts();
                return std::any_of(boxes.begin(), boxes.end(),
                                   [&](const std::string& b) { return b.rfind(told, 0) == 0; });
            },
            60s))
            << AllBoxes();
    }

    // A setup's step taken on the operator socket with the sweep's point n of `writes` armed:
    // killed there (the settings store's own writer held), and in a power cut the soft PLC
    // replaced with it; or, `mode` PlcRestart, the soft PLC replaced while the program stands
    // at the write, the program then going on.
    void InterruptAt(const std::vector<std::string>& writes, int n, kvtest::sweep::Mode mode,
                     const std::function<void()>& step)
    {
        const bool restart = mode == kvtest::sweep::Mode::PlcRestart;
        ASSERT_NO_FATAL_FAILURE(
            Steps({"STORE HOLD", kvtest::sweep::KillAt(writes, n, restart ? "STOPAT" : "KILLAT")}));
        std::thread taken(step);
        if (restart) {
            const bool stopped =
                kvtest::WaitFor([&] { return kvtest::sweep::Stopped(program_->pid()); }, 60s);
            if (stopped) {
                [&] { ASSERT_NO_FATAL_FAILURE(ReplacePlcProcess()); }();
                program_->Signal(SIGCONT);
            }
            taken.join();
            ASSERT_TRUE(stopped) << "the stop point was never reached\n" << AllBoxes();
            // A step that ends the program (a setup's OK) may be ending it by now.
            const auto freed = Operate("STORE FREE");
            ASSERT_TRUE(freed.ok || kvtest::WaitFor([&] { return !program_->Running(); }, 30s))
                << "STORE FREE: " << freed.text;
            return;
        }
        const int status = program_->Wait(std::chrono::seconds(60));
        taken.join();
        ASSERT_EQ(status, 128 + SIGKILL) << "the kill point was never reached\n" << AllBoxes();
        if (mode == kvtest::sweep::Mode::PowerCut) ASSERT_NO_FATAL_FAILURE(ReplacePlcProcess());
    }

    // Killed at the kill point (the settings store's own writer held, so only what the step
    // flushed itself is on disk), started again and logged in; the step, taken on the operator
    // socket, is left to the kill. The restart's new-lot dialogs take the lots still to start.
    void KillWhen(const std::string& step, const std::function<bool()>& reached,
                  const std::vector<std::string>& lotsLeft)
    {
        ASSERT_NO_FATAL_FAILURE(Steps({"STORE HOLD"}));
        std::thread taken([&] { (void)Operate(step); });
        const bool at = kvtest::WaitFor(reached, 120s);
        env_["KAVRON_TEST_MODAL"] = ModalScript(lotsLeft);
        program_->Signal(SIGKILL);
        const int status = program_->Wait();
        taken.join();
        ASSERT_TRUE(at) << "the kill point was never reached\n" << AllBoxes();
        ASSERT_EQ(status, 128 + SIGKILL);
        ASSERT_NO_FATAL_FAILURE(RunProgram("halbreck-restarted.log"));
        ASSERT_NO_FATAL_FAILURE(LogIn());
    }

    // The program started again in the same home, its settings and the soft PLC as the last
    // run left them (after a kill, say).
    void RestartProgram() { ASSERT_NO_FATAL_FAILURE(RunProgram("halbreck-again.log")); }

    // The double word `name` of settings key `key` as the settings file holds it; -1 when it
    // cannot be read.
    long StoredDword(const std::string& key, const std::string& name)
    {
        const fs::path exported = home_ / "stored.reg";
        fs::remove(exported);
        if (apptest::RunToEnd(KAVRON_REGEDIT_EXE, {"export", key, exported.string()}, home_,
                              Env()) != 0)
            return -1;
        std::string text;
        for (const std::string& line : apptest::ReadLines(exported))
            for (char c : line)
                if (c != '\0') text += c;
        std::smatch m;
        return std::regex_search(text, m, std::regex("\"" + name + "\"=dword:([0-9a-fA-F]{8})"))
                   ? std::stol(m[1].str(), nullptr, 16)
                   : -1;
    }

    // The lot ID side 1 of the host file link holds in the settings store on disk.
    std::string SavedLotId()
    {
        const fs::path exported = home_ / "orvonet-settings.reg";
        fs::remove(exported);
        if (apptest::RunToEnd(
                KAVRON_REGEDIT_EXE,
                {"export", "HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\Orvonet\\Settings",
                 exported.string()},
                home_, Env()) != 0)
            return "";
        std::string text;
        for (const std::string& line : apptest::ReadLines(exported))
            for (char c : line)
                if (c != '\0') text += c;
        std::smatch m;
        return std::regex_search(text, m, std::regex(R"re("LotID"="([^"]*)")re")) ? m[1].str() : "";
    }

    bool LotInfoHas(const std::string& line)
    {
        return ReadFile(home_ / "LotInfo.Log").find(line) != std::string::npos;
    }

    // A lot start the PLC's refused clear turned away: the operator's box names the lot, no
    // "started." line, and its number went back.
    void ExpectStartRefused(const std::string& lot)
    {
        const std::string refused =
            "The PLC did not take the clear of the last lot's bin counts: lot " + lot +
            " is not started. Start it again once the PLC link answers.";
        const std::vector<std::string> boxes = BoxTexts();
        EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [&](const std::string& b) {
            return b.find(refused) != b.npos;
        })) << AllBoxes();
        EXPECT_FALSE(LotInfoHas("LotID " + lot + " started.")) << ReadFile(home_ / "LotInfo.Log");
        EXPECT_FALSE(fs::exists(home_ / "LotID.DB" / (lot + ".dat"))) << "the number went back";
    }

    // The lot run until its bins are full, with bag labels going to printer.
    void FullBinsOnPrinter(const std::string& lot, const printersim::PrintServer& printer)
    {
        ASSERT_NO_FATAL_FAILURE(StartSimulators(masterdatasim::ReelLabel({})));
        ASSERT_NO_FATAL_FAILURE(StartProgram(
            lot,
            "[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\BinBarcode]\r\n\"PrinterName\"=\"" +
                printer.PrinterName() + "\"\r\n"));
        ASSERT_NO_FATAL_FAILURE(LogIn());
        ASSERT_EQ(StartLot(), "NEW Lot: Uploading test program completed") << AllBoxes();
        ASSERT_NO_FATAL_FAILURE(RunUnits(kUnits));
        ExpectDisplayEqualsPlc();
        ASSERT_TRUE(plcControl_.Command("LOG CLEAR").ok);
    }

    // A twin machine with dual lot on, its lots on side B: the start-lot window's side choice
    // takes B (then `more` at the next showings), side B's tape station 3 its reel reader the
    // reel simulator's (COM10). The settings' lines, for StartProgram.
    std::string OnSideB(const std::string& more = "")
    {
        moreSerial_ += ";COM10=" + reelPty_;
        tapeStation_ = 3;
        moreModal_ += "frmDualLotSelection|btnLotSelectB\n" + more;
        return "[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron]\r\n"
               "\"MachineType\"=dword:00000001\r\n"
               "\r\n[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\DualLot]\r\n"
               "\"Activated\"=dword:00000001\r\n"
               "\r\n[HKEY_CURRENT_USER\\Software\\Orvo\\SOFTWARE]\r\n"
               "\"ActivateScanner1\"=dword:00000000\r\n\"ActivateScanner3\"=dword:00000001\r\n"
               "\r\n[HKEY_CURRENT_USER\\Software\\Orvo\\DEFAULT]\r\n"
               "\"ActivatedTS1\"=dword:00000000\r\n\"ActivatedTS3\"=dword:00000001\r\n"
               "\r\n[HKEY_CURRENT_USER\\Software\\Orvo\\COMPORT]\r\n"
               "\"ComPortScannerNo3DataBits\"=dword:00000004\r\n"
               "\"ComPortScannerNo3Parity\"=dword:00000000\r\n";
    }

    // The settings of bin slips on `slips` against the test PostgreSQL server, and the server's
    // files: the reject and other groupings, and the tester's bin summary of each of `lots`.
    std::string BinSlipSettings(const std::vector<std::string>& lots,
                                const printersim::PrintServer& slips)
    {
        const auto write = [&](const fs::path& path, const std::string& body) {
            fs::create_directories(path.parent_path());
            std::ofstream(path, std::ios::binary) << body;
        };
        write(home_ / "server" / "reject" / "rejected_bin_no.txt",
              "BinNo,Grouping1,Grouping2\r\n1,RJ1,R1\r\n2,RJ2,R2\r\n3,RJ3,R3\r\n4,RJ4,R4\r\n");
        write(home_ / "server" / "other" / "grouping_name.txt", "Group,Wording\r\nVR1,Chipped\r\n");
        for (const std::string& lot : lots)
            write(home_ / "server" / "test" / (lot + ".txt"),
                  "Lot " + lot +
                      "\r\nBin Summary:\r\nBin\tGrouping\tCount\r\n12\tG-TEST\t5\r\n"
                      "****** End of Listing ******\r\n");
        write(home_ / "BinSlip" / "Template" / "BinSlipSummaryTemplate.prn",
              "N\r\nA10,10,0,2,1,1,N,\"<lot_no> <grouping_1>\"\r\n"
              "A10,40,0,2,1,1,N,\"BIN <num> QTY <bin_qty> BAG <no\"\r\nP1\r\n");
        const kvtest::Login login = kvtest::PgLogin();
        const auto text = [](const std::string& name, const std::string& value) {
            return "\"" + name + "\"=\"" + value + "\"\r\n";
        };
        return "[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\BinSlip]\r\n"
               "\"ActivateBinSlip\"=dword:00000001\r\n\"UnitCount\"=dword:00000000\r\n"
               "\"WaitTime\"=dword:00000000\r\n\"TotalWaitTime\"=dword:00000000\r\n" +
               text("BinSlipBarcodePrinterName", slips.PrinterName()) +
               text("RejectServerFilePath", "server\\\\reject") +
               text("OtherServerFilePath", "server\\\\other") +
               text("TestServerFilePath", "server\\\\test") +
               "\r\n[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\BinSlipSqlServer\\Settings]"
               "\r\n" +
               text("OdbcConnectionString", login.driver) + text("SqlServerName", login.server) +
               text("SqlServerUserName", login.user) + text("SqlServerPassword", login.password) +
               text("SqlServerDatabaseName", login.database);
    }

    // A lot with bin slips against the test PostgreSQL server, its slips on the printer: the
    // lot start fetches the reject and other groupings, its units run, and the wait after the
    // unit count has fetched the tester's bin summary of the lot (bin 12's grouping "G-TEST").
    void BinSlipLot(const std::string& lot, const printersim::PrintServer& slips)
    {
        const std::string reg = BinSlipSettings({lot}, slips);
        ASSERT_NO_FATAL_FAILURE(StartSimulators(masterdatasim::ReelLabel({})));
        ASSERT_NO_FATAL_FAILURE(StartProgram(lot, reg));
        ASSERT_NO_FATAL_FAILURE(LogIn());
        ASSERT_EQ(StartLot(), "NEW Lot: Uploading test program completed") << AllBoxes();
        ASSERT_NO_FATAL_FAILURE(RunUnits(kUnits));
        ExpectDisplayEqualsPlc();
        ASSERT_NO_FATAL_FAILURE(WaitForTheTestersBinSummary(lot));
    }

    // Past the unit count the bin slip's wait ends at its first tick and copies the tester's bin
    // summary of `lot`.
    void WaitForTheTestersBinSummary(const std::string& lot)
    {
        ASSERT_TRUE(kvtest::WaitFor(
            [&] {
                return !OnlyFile(home_ / "BinSlip", R"(\d{8}_\d{6}_)" + lot + R"(\.txt)").empty();
            },
            30s))
            << AllBoxes();
        ASSERT_TRUE(Operate("PING").ok);
    }

    // A printer that takes a job, then sends a status byte every 200 ms and never closes.
    static printersim::PrintServer::Options Talking()
    {
        printersim::PrintServer::Options o;
        o.chatterMs = 200;
        return o;
    }

    // The full bin 12 scanned, its label read whole by printer, which then keeps talking.
    void ScanIntoTalkingPrinter(const std::string& lot, const printersim::PrintServer& printer)
    {
        ASSERT_NO_FATAL_FAILURE(FullBinsOnPrinter(lot, printer));
        ASSERT_TRUE(handheld_.Command("SCAN Bin 12").ok);
        ASSERT_TRUE(printer.WaitForJobsRead(1, 30000)) << AllBoxes();
    }

    long Count(const std::vector<std::string>& lines, const std::string& line)
    {
        return long(std::count(lines.begin(), lines.end(), line));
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

    // The Start Lot window as the operator opens it, through its menu (modal, at the menu's
    // level): `steps` pressed there as its script's, then Close. The commands, for a test that
    // sends the menu's press itself.
    static std::vector<std::string> ThroughStartLot(const std::string& steps)
    {
        return {"MODAL frmStartLot|" + steps + "|btnClose", "MENU frmMainForm mnuStartLot"};
    }
    void InStartLot(const std::string& steps)
    {
        ASSERT_NO_FATAL_FAILURE(Steps(ThroughStartLot(steps)));
    }
    // Whether the Start Lot window its menu opens offers no End Lot: the script's press refused,
    // as the disabled button refuses the operator.
    bool EndLotRefused()
    {
        const std::string refused = "frmStartLot: btnEndLot: btnEndLot is disabled";
        const size_t before = BoxCount(refused);
        for (const std::string& step : ThroughStartLot("btnEndLot"))
            if (!Operate(step).ok) return false;
        return BoxCount(refused) == before + 1;
    }

    long PlcBit(const std::string& address) { return plcControl_.Number("GET " + address); }

    long PlcCount(int bin) { return PlcBit("DB12.DBW" + std::to_string(2 * (bin - 1))); }

    // Tape station 1's reel taped up to `count` in the soft PLC, and shown so.
    bool TapedTo(int count)
    {
        const long now = PlcBit("DB12.DBW46");
        if (count > now)
            EXPECT_TRUE(plcControl_.Command("TAPE 1 " + std::to_string(count - now)).ok);
        return kvtest::WaitFor(
            [&] {
                return Operate("TEXT frmMainForm lblTape1QtyTaped").text == std::to_string(count);
            },
            20s);
    }

    std::vector<std::string> PlcLog()
    {
        const auto reply = plcControl_.Command("LOG");
        std::vector<std::string> lines;
        for (const std::string& line : reply.lines)
            if (line != "MAILBOX UB 0") lines.push_back(line);  // every standing cycle's
        return lines;
    }

    // A standing cycle ("UB 0") handed to the soft PLC since its log was last cleared, waited
    // for: the program has read the machine stopped by then.
    bool StandingCycleSeen()
    {
        return kvtest::WaitFor(
            [&] {
                const std::vector<std::string> log = plcControl_.Command("LOG").lines;
                return std::find(log.begin(), log.end(), "MAILBOX UB 0") != log.end();
            },
            30s);
    }

    bool PlcLogHas(const std::string& entry)
    {
        const std::vector<std::string> log = PlcLog();
        return std::find(log.begin(), log.end(), entry) != log.end();
    }

    // The main window's end-lot command, either way, reached the soft PLC's mailbox.
    bool PlcLogHasEndLot()
    {
        const std::vector<std::string> log = PlcLog();
        return std::any_of(log.begin(), log.end(),
                           [](const std::string& e) { return e.rfind("MAILBOX LE ", 0) == 0; });
    }

    // The machine referenced (which lets the bins the lot start froze count again) and running.
    void StartRunning()
    {
        ASSERT_NO_FATAL_FAILURE(Steps({"CLICK frmMainForm btnStepperRef"}));
        // The run button comes back a few standing cycles after the last run.
        ASSERT_TRUE(
            kvtest::WaitFor([&] { return Operate("CLICK frmMainForm btnAutoRun").ok; }, 20s));
        ASSERT_TRUE(kvtest::WaitFor([&] { return PlcBit("DB1.DBX0.0") == 0; }, 20s))
            << "the machine does not run\n"
            << AllBoxes();
    }

    // The machine referenced (which lets the bins the lot start froze count again), Auto Run, n
    // units, and the machine standing again: the bins have reached their bin-full limit, so the
    // program stops it.
    void RunUnits(long n)
    {
        ASSERT_NO_FATAL_FAILURE(StartRunning());
        ASSERT_TRUE(plcControl_.Command("UNITS RUN " + std::to_string(n)).ok);
        ASSERT_TRUE(kvtest::WaitFor(
            [&] {
                const std::string s = plcControl_.Command("UNITS").text;
                return apptest::StatusField(s, "left") == 0 &&
                       apptest::StatusField(s, "done") + apptest::StatusField(s, "lost") >= n;
            },
            240s))
            << plcControl_.Command("UNITS").text;
        ASSERT_NO_FATAL_FAILURE(StopMachine());
    }

    // Stop is pressed again until the machine stands: a press the window did not take yet (its
    // run buttons change with the machine's state) is no stop.
    void StopMachine()
    {
        auto pressed = std::chrono::steady_clock::time_point();
        ASSERT_TRUE(kvtest::WaitFor(
            [&] {
                if (PlcBit("DB1.DBX0.0") == 1) return true;
                if (std::chrono::steady_clock::now() - pressed > 1s) {
                    (void)Operate("CLICK frmMainForm btnStopRun");
                    pressed = std::chrono::steady_clock::now();
                }
                return false;
            },
            60s))
            << "the machine does not stop\n"
            << AllBoxes();
    }

    // Waits until the bin display shows every bin's count as the soft PLC holds it.
    // Each bin as shown is the soft PLC's count; with `units`, the bins together hold that many
    // (a soft PLC that lost a bag's units would agree with a display that lost them too).
    void ExpectDisplayEqualsPlc(long units = -1)
    {
        std::string mismatch;
        const bool equal = kvtest::WaitFor(
            [&] {
                long sum = 0;
                for (int bin : kBins) sum += PlcCount(bin);
                if (units >= 0 && sum != units) {
                    mismatch = "the bins hold " + std::to_string(sum) + " of " +
                               std::to_string(units) + " units";
                    return false;
                }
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

    // A soft PLC killed under a running lot, as a crash would, and started again with empty
    // blocks; with powerCut the program killed with it (a power cut) and started again after it.
    void SoftPlcRestartedUnderTheLot(const std::string& lot, bool powerCut)
    {
        ASSERT_NO_FATAL_FAILURE(StartSimulators(masterdatasim::ReelLabel({})));
        moreModal_ = "frmConfirmSelection|btnOK\n";
        ASSERT_NO_FATAL_FAILURE(
            StartProgram(lot,
                         "[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\Orvonet\\Settings]\r\n"
                         "\"AllowContinueReel\"=dword:00000001\r\n\r\n"
                         "[HKEY_CURRENT_USER\\Software\\Orvo\\DEFAULT]\r\n"
                         "\"ActivatedTS1\"=dword:00000001\r\n\r\n"
                         "[HKEY_CURRENT_USER\\Software\\Orvo\\SOFTWARE]\r\n"
                         "\"ActivateScanner1\"=dword:00000001\r\n"));
        ASSERT_NO_FATAL_FAILURE(LogIn());
        ASSERT_EQ(StartLot(), "NEW Lot: Uploading test program completed") << AllBoxes();
        // The reader checks tape station 1's reel label every 200 units taped; a reel the program
        // takes for new (a taped count back near 0) must show a label it has not seen, so the same
        // reel's label at its next check would be a "Duplicate label".
        const auto scannerLog = [&] { return Operate("TEXT frmScanner txtREScanner").text; };
        const auto tape = [&](int units, int shown) {
            ASSERT_TRUE(plcControl_.Command("TAPE 1 " + std::to_string(units)).ok);
            EXPECT_TRUE(kvtest::WaitFor(
                [&] {
                    return Operate("TEXT frmMainForm lblTape1QtyTaped").text ==
                           std::to_string(shown);
                },
                20s))
                << Operate("TEXT frmMainForm lblTape1QtyTaped").text;
        };
        // Two units a bin, and 200 taped on tape station 1's reel, its label checked at 200.
        ASSERT_NO_FATAL_FAILURE(RunUnits(8));
        ASSERT_NO_FATAL_FAILURE(tape(3, 3));
        ASSERT_NO_FATAL_FAILURE(tape(197, 200));
        ASSERT_TRUE(kvtest::WaitFor(
            [&] { return scannerLog().find("Good Read @ 200") != std::string::npos; }, 20s))
            << scannerLog();
        ASSERT_TRUE(kvtest::WaitFor(
            [&] { return PlcCount(1) + PlcCount(2) + PlcCount(3) + PlcCount(12) == 8; }, 20s));
        // The crash comes once the program has read what the soft PLC sorted and taped: a unit
        // counted in the instant before a crash is known to no one, and no count the program could
        // carry over.
        ExpectDisplayEqualsPlc(8);
        ASSERT_TRUE(plcControl_.Command("SYNC 20").ok);

        if (powerCut) {
            program_->Signal(SIGKILL);
            ASSERT_EQ(program_->Wait(), 128 + SIGKILL);
        }
        plcControl_.Close();
        plc_->Signal(SIGKILL);
        plc_.reset();
        plc_ = std::make_unique<kvtest::SoftPlcProcess>(std::vector<std::string>{
            "--scan-ms", "5", "--tester", testerControl_, "--unit-ms", "0", "--unit-follow", "1",
            "--unit-bins", "1,2,3,12", "--unit-wait-ms", "15000"});
        ASSERT_TRUE(plcControl_.ConnectWithin(kvtest::SoftPlcControlPath(), 20s));
        if (powerCut) {
            ASSERT_NO_FATAL_FAILURE(RunProgram("halbreck-restarted.log"));
            ASSERT_NO_FATAL_FAILURE(LogIn());
        }
        const std::string told =
            "PC-PLC Link: The soft PLC has been restarted: the lot's counts were written back to "
            "its "
            "DB 3, the counts of 4 bags and the taped counts of 1 reel still in the machine to its "
            "counter blocks !";
        const auto restartBoxes = [&] {
            std::vector<std::string> boxes = BoxTexts();
            std::erase_if(boxes, [](const std::string& b) {
                return b.rfind("PC-PLC Link: The soft PLC has been restarted", 0) != 0;
            });
            return boxes;
        };
        ASSERT_TRUE(kvtest::WaitFor([&] { return !restartBoxes().empty(); }, 60s)) << AllBoxes();
        // The new process meets the counter blocks at its own first reads, which may come after the
        // yield counter's, so its box may name the lot's counts alone.
        if (powerCut) {
            ASSERT_EQ(restartBoxes().size(), 1u) << AllBoxes();
            EXPECT_EQ(restartBoxes()[0].rfind(told.substr(0, told.find(", the counts")), 0), 0u)
                << AllBoxes();
        } else {
            EXPECT_EQ(restartBoxes(), std::vector<std::string>{told});
        }
        EXPECT_EQ(PlcBit("DB3.DBD84"), 8);
        for (int bin : kBins) {
            EXPECT_TRUE(kvtest::WaitFor([&] { return PlcCount(bin) == 2; }, 20s))
                << "bin " << bin << "'s bag: " << PlcCount(bin);
        }
        EXPECT_TRUE(kvtest::WaitFor([&] { return PlcBit("DB12.DBW46") == 200; }, 20s))
            << "the mounted reel's taped count: " << PlcBit("DB12.DBW46");
        // Whether the link read in the gap between the two soft PLCs, and so was lost and voided
        // the test program's verification, is the moment's timing: the operator takes the lot up
        // again either way, as the box of a lost link would ask.
        ASSERT_NO_FATAL_FAILURE(InStartLot("btnContinueLot"));
        ASSERT_EQ(Operate("TEXT frmStartLot paMessage").text,
                  "CONTINUE Lot: Completed successfully")
            << AllBoxes();
        EXPECT_EQ(PlcBit("DB3.DBD84"), 8) << "the continue keeps the lot's counts";

        // Three more a bin fill every bag to its limit of 5.
        ASSERT_NO_FATAL_FAILURE(RunUnits(12));
        ExpectDisplayEqualsPlc(20);
        // The reel taped on from 200 is checked again at 400 as the same reel, its label a good
        // read; a reel taken for new would meet its own label there as a duplicate, which the
        // program shows in the scanner's log and as 1676 in the error window (no box).
        ASSERT_NO_FATAL_FAILURE(tape(3, 203));
        ASSERT_NO_FATAL_FAILURE(tape(197, 400));
        ASSERT_TRUE(kvtest::WaitFor(
            [&] {
                const std::string log = scannerLog();
                return log.find("Good Read @ 400") != std::string::npos ||
                       log.find("Duplicate Label") != std::string::npos;
            },
            20s))
            << scannerLog();
        EXPECT_EQ(scannerLog().find("Duplicate Label"), std::string::npos) << scannerLog();
        EXPECT_NE(scannerLog().find("Good Read @ 400"), std::string::npos) << scannerLog();
        for (const std::string& line : Operate("LINES frmErrorMsg txtErrorMsg").lines)
            EXPECT_EQ(line.find("Duplicate label"), std::string::npos) << "the reel taken for new";
        ASSERT_TRUE(handheld_.Command("SCAN Bin 12").ok);
        ASSERT_TRUE(kvtest::WaitFor([&] { return PlcLogHas("MAILBOX US 12"); }, 30s))
            << Operate("TEXT frmDisplayBinsQty lblCondition").text << "\n"
            << AllBoxes();
        EXPECT_EQ(ReadFile(home_ / "labels.prn"),
                  std::regex_replace(Golden("WholeLotBagLabel.prn"), std::regex("LOT33"), lot));

        const size_t ended = BoxCount("Start Lot: End lot process completed !!");
        ASSERT_NO_FATAL_FAILURE(InStartLot("btnEndLot"));
        ASSERT_EQ(BoxCount("Start Lot: End lot process completed !!"), ended + 1) << AllBoxes();
        const fs::path generic = OnlyFile(home_ / "Report", R"(\d{12}_RPT1_)" + lot + R"(\.txt)");
        ASSERT_FALSE(generic.empty()) << "the lot's report";
        EXPECT_EQ(ReportValue(ReadFile(generic), "Output:"), "20") << "the generic report";
    }

    // What a test adds to the program's start: the master data in "DB\" (or none written
    // there), more lot numbers, more modal scripts and COM ports, the soft PLC's link down from
    // the program's start (its home laid out beside a link that is up).
    bool linkDownAtStart_ = false;
    // What the kill sweep's point does right after its write.
    kvtest::sweep::Mode mode_ = kvtest::sweep::Mode::Kill;
    masterdatasim::LotProduct localProduct_;
    bool writeLocalMasterData_ = true;
    std::vector<std::string> moreLots_;
    // A lot's steps in the new-lot dialog before its OK, by lot number.
    std::map<std::string, std::string> beforeOk_;
    std::string moreModal_, moreSerial_;
    // The tape station the reel setup takes (its reel reader the reel simulator).
    int tapeStation_ = 1;
    // The user table's users, the first of them logging in (none: the default operator).
    std::vector<masterdatasim::User> users_;
    // The soft PLC's further options, and report templates that take the place of the demo's.
    std::vector<std::string> morePlcArgs_;
    std::map<std::string, std::string> templates_;
    fs::path home_, dialogs_;
    apptest::Environment env_;
    std::string testerControl_, testerPty_, reelControl_, reelPty_, handheldControl_, handheldPty_,
        operatorSocket_;
    std::vector<std::unique_ptr<kvtest::ChildProcess>> sims_;
    // A lot started and run a little, then its soft PLC killed and started again with empty
    // blocks: once the initialisation's sends were taken (afterInit: its "AC" heard), or at once.
    void RestartedUnderTheLotGetsTheStartUpValuesAgain(const std::string& lot, bool afterInit)
    {
        ASSERT_NO_FATAL_FAILURE(StartSimulators(masterdatasim::ReelLabel({})));
        ASSERT_NO_FATAL_FAILURE(StartProgram(lot));
        ASSERT_NO_FATAL_FAILURE(LogIn());
        ASSERT_EQ(StartLot(), "NEW Lot: Uploading test program completed") << AllBoxes();
        ASSERT_NO_FATAL_FAILURE(RunUnits(4));
        if (afterInit) ASSERT_TRUE(kvtest::WaitFor([&] { return PlcLogHas("MAILBOX AC 0"); }, 60s));
        const char* const words[] = {"DB11.DBW94",  "DB11.DBW106",  "DB11.DBW108", "DB14.DBB9",
                                     "DB11.DBW214", "DB11.DBW1398", "DB11.DBW144", "DB50.DBW0"};
        std::map<std::string, long> sent;
        for (const char* word : words) {
            sent[word] = PlcBit(word);
            EXPECT_NE(sent[word], 0) << word << " before the restart";
        }
        const std::vector<long> reel{3000, 50, 40};
        const auto reelData = [&] {
            return std::vector<long>{PlcBit("DB11.DBW46"), PlcBit("DB11.DBW48"),
                                     PlcBit("DB11.DBW50")};
        };
        if (afterInit) EXPECT_EQ(reelData(), reel);

        plcControl_.Close();
        plc_->Signal(SIGKILL);
        plc_.reset();
        plc_ = std::make_unique<kvtest::SoftPlcProcess>(PlcArgs());
        ASSERT_TRUE(plcControl_.ConnectWithin(kvtest::SoftPlcControlPath(), 20s));
        const auto allBack = [&] {
            if (reelData() != reel) return false;
            for (const char* word : words)
                if (PlcBit(word) != sent[word]) return false;
            return true;
        };
        EXPECT_TRUE(kvtest::WaitFor(allBack, 30s)) << AllBoxes();
        EXPECT_EQ(reelData(), reel);
        for (const char* word : words) EXPECT_EQ(PlcBit(word), sent[word]) << word;
    }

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
        Steps({"SHOW frmManualMode", "CLICK frmManualMode ctlTabManualTurntable",
               "CLICK frmManualMode btnManualTurntableActivate"}));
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
    ASSERT_NO_FATAL_FAILURE(InStartLot("btnEndLot"));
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

// Two lots in a row: each lot's generic report and its machine-statistics report give the same
// output, that lot's own; the second lot's count starts from 0 at its start.
TEST_F(WholeLotTest, TwoLotsInARowEachReportTheirOwnOutput)
{
    ASSERT_NO_FATAL_FAILURE(StartSimulators(masterdatasim::ReelLabel({})));
    moreLots_ = {"LOT38"};
    ASSERT_NO_FATAL_FAILURE(StartProgram("LOT37"));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    const auto value = ReportValue;
    const struct {
        const char* lot;
        int units;
    } lots[] = {{"LOT37", 8}, {"LOT38", 4}};
    for (const auto& lot : lots) {
        SCOPED_TRACE(lot.lot);
        ASSERT_EQ(StartLot(), "NEW Lot: Uploading test program completed") << AllBoxes();
        ASSERT_NO_FATAL_FAILURE(RunUnits(lot.units));
        const size_t ended = BoxCount("Start Lot: End lot process completed !!");
        ASSERT_NO_FATAL_FAILURE(InStartLot("btnEndLot"));
        ASSERT_EQ(BoxCount("Start Lot: End lot process completed !!"), ended + 1) << AllBoxes();
        const fs::path generic =
            OnlyFile(home_ / "Report", std::string(R"(\d{12}_RPT1_)") + lot.lot + R"(\.txt)");
        const fs::path statistics =
            OnlyFile(home_ / "MachineReport" / "LotReport", std::string(lot.lot) + R"(_.*\.txt)");
        ASSERT_FALSE(generic.empty() || statistics.empty()) << "the lot's reports";
        const std::string units = std::to_string(lot.units);
        EXPECT_EQ(value(ReadFile(generic), "Output:"), units) << "the generic report";
        EXPECT_EQ(value(ReadFile(statistics), "Input:"), units) << "the statistics";
        EXPECT_EQ(value(ReadFile(statistics), "Output:"), units) << "the statistics";
    }
}

// A lot start whose clear the PLC's mailbox refuses starts no lot: its box says so, the PLC
// keeps the last lot's units out of nothing (nothing counts on them) and the lot number goes back;
// with the mailbox taking writes again the same lot starts, counting from nothing.
TEST_F(WholeLotTest, ALotStartWhoseClearThePlcRefusesStartsNoLot)
{
    ASSERT_NO_FATAL_FAILURE(StartSimulators(masterdatasim::ReelLabel({})));
    ASSERT_TRUE(plcControl_.Command("BIN 1 3").ok);
    ASSERT_TRUE(plcControl_.Command("BIN 12 7").ok);
    moreLots_ = {"LOTP2"};
    ASSERT_NO_FATAL_FAILURE(StartProgram("LOTP2"));
    ASSERT_NO_FATAL_FAILURE(LogIn());

    ASSERT_TRUE(plcControl_.Command("FAULT DB9 UNWRITABLE").ok);
    EXPECT_EQ(StartLot(), "NEW Lot: Lot not started") << AllBoxes();
    ExpectStartRefused("LOTP2");
    EXPECT_EQ(PlcCount(1), 3);
    EXPECT_EQ(PlcBit("DB3.DBD84"), 10);

    ASSERT_TRUE(plcControl_.Command("FAULT CLEAR").ok);
    ASSERT_EQ(StartLot(), "NEW Lot: Uploading test program completed") << AllBoxes();
    EXPECT_TRUE(PlcLogHas("MAILBOX US 129"));
    EXPECT_EQ(PlcCount(1), 0);
    EXPECT_EQ(PlcCount(12), 0);
    EXPECT_EQ(PlcBit("DB3.DBD84"), 0);
    EXPECT_TRUE(LotInfoHas("LotID LOTP2 started.")) << ReadFile(home_ / "LotInfo.Log");
    ExpectDisplayEqualsPlc();
}

// The new lot's "LN" refused by the PLC's mailbox while every other command goes through: the
// lot would count the last lot's insertions and rejects, so it starts no lot, and its retry does.
TEST_F(WholeLotTest, ALotStartWhoseNewLotCommandThePlcRefusesStartsNoLot)
{
    ASSERT_NO_FATAL_FAILURE(StartSimulators(masterdatasim::ReelLabel({})));
    ASSERT_TRUE(plcControl_.Command("BIN 1 3").ok);
    ASSERT_TRUE(plcControl_.Command("INSERTION A 5").ok);
    ASSERT_TRUE(plcControl_.Command("REJECT 1 2").ok);
    moreLots_ = {"LOTP2"};
    ASSERT_NO_FATAL_FAILURE(StartProgram("LOTP2"));
    ASSERT_NO_FATAL_FAILURE(LogIn());

    ASSERT_TRUE(plcControl_.Command("FAULT DB9 REFUSES 7 LN").ok);
    EXPECT_EQ(StartLot(), "NEW Lot: Lot not started") << AllBoxes();
    ExpectStartRefused("LOTP2");
    EXPECT_FALSE(PlcLogHas("MAILBOX LN 0"));
    EXPECT_EQ(PlcBit("DB12.DBD348"), 5);
    EXPECT_EQ(PlcBit("DB12.DBW328"), 2);

    ASSERT_TRUE(plcControl_.Command("FAULT CLEAR").ok);
    ASSERT_EQ(StartLot(), "NEW Lot: Uploading test program completed") << AllBoxes();
    EXPECT_TRUE(PlcLogHas("MAILBOX LN 0"));
    EXPECT_EQ(PlcBit("DB12.DBD348"), 0);
    EXPECT_EQ(PlcBit("DB12.DBW328"), 0);
    EXPECT_EQ(PlcCount(1), 0);
    EXPECT_TRUE(LotInfoHas("LotID LOTP2 started.")) << ReadFile(home_ / "LotInfo.Log");
}

// A lot start whose tape station the PLC does not take: DB11 refuses the station's settings
// (size, leader, trailer, MC-result bin), or DB9 refuses the reel abort's request, which would
// begin the new reel's count. The lot would tape on the last lot's settings, or count its reel on
// from the last reel's units: it starts no lot, its box names the station, and the last lot's
// settings and taped count stay in the PLC; the retry once the PLC takes the writes starts it.
struct TapeRefusal {
    const char* name;
    const char* fault;
    const char* refused;
};

class TapeStationRefusalTest : public WholeLotTest,
                               public ::testing::WithParamInterface<TapeRefusal> {};

TEST_P(TapeStationRefusalTest, ALotStartWhoseTapeStationThePlcRefusesStartsNoLot)
{
    const TapeRefusal& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartSimulators(masterdatasim::ReelLabel({})));
    ASSERT_TRUE(plcControl_.Command("TAPE 1 40").ok);
    ASSERT_TRUE(plcControl_.Command("SET DB11.DBW46 1234").ok);  // the last lot's reel size
    moreLots_ = {"LOTP2"};
    ASSERT_NO_FATAL_FAILURE(StartProgram(
        "LOTP2",
        "[HKEY_CURRENT_USER\\Software\\Orvo\\DEFAULT]\r\n\"ActivatedTS1\"=dword:00000001\r\n"));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    const std::string shown = Operate("TEXT frmMainForm txtLotNo").text;

    ASSERT_TRUE(plcControl_.Command(c.fault).ok) << c.fault;
    EXPECT_EQ(StartLot(), "NEW Lot: Lot not started") << AllBoxes();
    EXPECT_EQ(BoxCount(std::string("Start Lot - New Lot: The PLC did not take the ") + c.refused +
                       " of tape station 1: lot LOTP2 is not started. Start it again once the "
                       "PLC link answers."),
              1u)
        << AllBoxes();
    EXPECT_FALSE(LotInfoHas("LotID LOTP2 started.")) << ReadFile(home_ / "LotInfo.Log");
    EXPECT_FALSE(fs::exists(home_ / "LotID.DB" / "LOTP2.dat")) << "the number went back";
    EXPECT_EQ(Operate("TEXT frmMainForm txtLotNo").text, shown) << "the lot shown";
    EXPECT_EQ(PlcBit("DB12.DBW46"), 40) << "the last reel's taped count";

    ASSERT_TRUE(plcControl_.Command("FAULT CLEAR").ok);
    ASSERT_EQ(StartLot(), "NEW Lot: Uploading test program completed") << AllBoxes();
    EXPECT_TRUE(LotInfoHas("LotID LOTP2 started.")) << ReadFile(home_ / "LotInfo.Log");
    EXPECT_NE(PlcBit("DB11.DBW46"), 1234) << "the new lot's reel size";
    EXPECT_EQ(PlcBit("DB12.DBW46"), 0) << "the new reel's count";
}

INSTANTIATE_TEST_SUITE_P(
    RefusedWrites, TapeStationRefusalTest,
    ::testing::Values(TapeRefusal{"Settings", "FAULT DB11 UNWRITABLE", "tape settings"},
                      // The request's first look at DB9 fails; nothing else of the lot start
                      // reads DB9 from there.
                      TapeRefusal{"ReelAbort", "FAULT DB9 READS 1 FROM 1", "reel abort"}),
    [](const ::testing::TestParamInfo<TapeRefusal>& info) { return info.param.name; });

// The program killed inside a lot start once the lot is saved as started: the last lot's units
// have left the PLC by then, so the lot the restart continues counts from nothing.
TEST_F(WholeLotTest, ALotKilledOnceSavedAsStartedIsContinuedWithoutTheLastLotsUnits)
{
    ASSERT_NO_FATAL_FAILURE(StartSimulators(masterdatasim::ReelLabel({})));
    ASSERT_TRUE(plcControl_.Command("BIN 1 7").ok);
    ASSERT_TRUE(plcControl_.Command("BIN 12 3").ok);
    ASSERT_EQ(PlcBit("DB3.DBD84"), 10);
    ASSERT_NO_FATAL_FAILURE(StartProgram("DEMO1"));
    ASSERT_NO_FATAL_FAILURE(LogIn());

    std::thread start([&] { (void)Operate("MENU frmMainForm mnuStartLot"); });
    const bool saved = kvtest::WaitFor([&] { return SavedLotId() == "DEMO1"; }, 120s);
    program_->Signal(SIGKILL);
    EXPECT_EQ(program_->Wait(), 128 + SIGKILL);
    start.join();
    ASSERT_TRUE(saved) << "the lot was never saved as started";
    EXPECT_EQ(PlcCount(1), 0);
    EXPECT_EQ(PlcCount(12), 0);
    EXPECT_EQ(PlcBit("DB3.DBD84"), 0);

    ASSERT_NO_FATAL_FAILURE(RestartProgram());
    EXPECT_TRUE(kvtest::WaitFor([&] { return LotInfoHas("LotID DEMO1 continued."); }, 60s))
        << ReadFile(home_ / "LotInfo.Log");
    ExpectDisplayEqualsPlc();
}

// Two lots in a row with the counter blocks listed: the machine statistics' lot report gives
// each sorter bin's total of that lot, the PLC words the BIN_ and DB variables name and the
// accumulated count; the generic report's yield divides that lot's output by that lot's own
// insertions.
// A twin machine with dual lot on: a new lot must keep the test program of a lot open on either
// side. On a fresh station no side holds a lot (side A only runs as the start-up lets it), so
// side B's first lot takes a new test program; with that lot open, side A's new lot is told to
// keep it, and does.
TEST_F(WholeLotTest, OnADualLotOnlyALotOpenOnASideHoldsTheNextLotToItsTestProgram)
{
    const std::string keep = "Create DualLot - Must Use Same Test Program";
    ASSERT_NO_FATAL_FAILURE(StartSimulators(masterdatasim::ReelLabel({})));
    moreLots_ = {"LOTC"};
    // The operator picks a new test program for side A's lot.
    beforeOk_["LOTC"] = "|rgTestProgram=0|rgTestProgram=1";
    ASSERT_NO_FATAL_FAILURE(StartProgram("LOTB", OnSideB("frmDualLotSelection|btnLotSelectA\n")));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    ASSERT_EQ(StartLot(), "NEW Lot: Uploading test program completed") << AllBoxes();
    EXPECT_EQ(AllBoxes().find(keep), std::string::npos) << AllBoxes();
    EXPECT_TRUE(LotInfoHas("LotID LOTB_SideB started.")) << ReadFile(home_ / "LotInfo.Log");

    (void)StartLot();
    EXPECT_NE(AllBoxes().find(keep + ": Please use same testprogram for both side A and side B"),
              std::string::npos)
        << AllBoxes();
    // Its choice goes back to the running program, and the lot starts on it.
    EXPECT_TRUE(LotInfoHas("LotID LOTC_SideA started.")) << ReadFile(home_ / "LotInfo.Log");
}

TEST_F(WholeLotTest, TwoLotsInARowReportTheirOwnYieldAndSorterBinTotals)
{
    morePlcArgs_ = {"--db", "161=40"};
    templates_["LotReportTemplate.txt"] =
        "Lot statistics\r\nSortBin1: &&SORT_BIN_1&&\r\nSortBin12: &&SORT_BIN_12&&\r\n"
        "SortBin200: &&SORT_BIN_200&&\r\nLeadRejectA: &&BIN_LEAD_REJECT_A&&\r\n"
        "Bin1Word: &&DB12.DBW0&&\r\nAccuBin2: &&ACCU_BIN2&&\r\n";
    templates_["ReportTemplate1.txt"] =
        "Lot: &&TS_LOT_ID&&\r\nOutput: &&TS_TOTAL_OUTPUT&&\r\nYield: &&TS_YIELD&&\r\n";
    ASSERT_NO_FATAL_FAILURE(StartSimulators(masterdatasim::ReelLabel({})));
    moreLots_ = {"LOT44"};
    ASSERT_NO_FATAL_FAILURE(
        StartProgram("LOT43",
                     "[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\PLC\\DataBlocks]\r\n"
                     "\"DB 12\"=dword:00001fa0\r\n\"DB 161\"=dword:00001fa0\r\n"));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    const auto value = ReportValue;
    const struct {
        const char* lot;
        int units, leadRejects;
        long accumulated;
    } lots[] = {{"LOT43", 8, 3, 1234}, {"LOT44", 4, 2, 1300}};
    for (const auto& lot : lots) {
        SCOPED_TRACE(lot.lot);
        ASSERT_EQ(StartLot(), "NEW Lot: Uploading test program completed") << AllBoxes();
        ASSERT_NO_FATAL_FAILURE(RunUnits(lot.units));
        ASSERT_TRUE(plcControl_.Command("INSERTION A " + std::to_string(lot.units)).ok);
        ASSERT_TRUE(plcControl_.Command("REJECT 9 " + std::to_string(lot.leadRejects)).ok);
        ASSERT_TRUE(plcControl_.Command("SET DB161.DBD4 " + std::to_string(lot.accumulated)).ok);
        ASSERT_NO_FATAL_FAILURE(ExpectDisplayEqualsPlc());
        const size_t ended = BoxCount("Start Lot: End lot process completed !!");
        ASSERT_NO_FATAL_FAILURE(InStartLot("btnEndLot"));
        ASSERT_EQ(BoxCount("Start Lot: End lot process completed !!"), ended + 1) << AllBoxes();
        const fs::path generic =
            OnlyFile(home_ / "Report", std::string(R"(\d{12}_RPT1_)") + lot.lot + R"(\.txt)");
        const fs::path statistics =
            OnlyFile(home_ / "MachineReport" / "LotReport", std::string(lot.lot) + R"(_.*\.txt)");
        ASSERT_FALSE(generic.empty() || statistics.empty()) << "the lot's reports";
        const std::string report = ReadFile(generic), stats = ReadFile(statistics);
        EXPECT_EQ(value(report, "Output:"), std::to_string(lot.units));
        EXPECT_EQ(value(report, "Yield:"), "100.00") << "the lot's output over its insertions";
        EXPECT_EQ(value(stats, "SortBin1:"), std::to_string(PlcCount(1)));
        EXPECT_EQ(value(stats, "SortBin12:"), std::to_string(PlcCount(12)));
        EXPECT_EQ(value(stats, "SortBin200:"), "No Record !") << "a 128-bin sorter";
        EXPECT_EQ(value(stats, "LeadRejectA:"), std::to_string(lot.leadRejects));
        EXPECT_EQ(value(stats, "Bin1Word:"), std::to_string(PlcCount(1)));
        EXPECT_EQ(value(stats, "AccuBin2:"), std::to_string(lot.accumulated));
    }
}

// The statistics block DB59 refuses writes from just before lot LOT45's End Lot until some
// units into LOT46: both the end and the start say the statistics' clear failed, and LOT46's
// statistics report counts only LOT46's units, as its generic report does.
TEST_F(WholeLotTest, AStatisticsClearThePlcRefusedCountsTheEndedLotInNoOtherLot)
{
    ASSERT_NO_FATAL_FAILURE(StartSimulators(masterdatasim::ReelLabel({})));
    moreLots_ = {"LOT46"};
    ASSERT_NO_FATAL_FAILURE(StartProgram("LOT45"));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    const std::string endRefused =
        "Lot Basis Handler Report: Failed to clear the Machine Statistics counters of the ended "
        "lot in the PLC";
    const std::string startRefused =
        "Lot Basis Handler Report: Failed to transmit Start Lot Command to Machine Statistics";
    const auto endLot = [&] {
        const size_t ended = BoxCount("Start Lot: End lot process completed !!");
        ASSERT_NO_FATAL_FAILURE(InStartLot("btnEndLot"));
        ASSERT_EQ(BoxCount("Start Lot: End lot process completed !!"), ended + 1) << AllBoxes();
    };
    ASSERT_EQ(StartLot(), "NEW Lot: Uploading test program completed") << AllBoxes();
    ASSERT_NO_FATAL_FAILURE(RunUnits(8));
    ASSERT_TRUE(plcControl_.Command("FAULT DB59 UNWRITABLE").ok);
    ASSERT_NO_FATAL_FAILURE(endLot());
    EXPECT_EQ(BoxCount(endRefused), 1u) << AllBoxes();
    ASSERT_EQ(StartLot(), "NEW Lot: Uploading test program completed") << AllBoxes();
    EXPECT_EQ(BoxCount(startRefused), 1u) << AllBoxes();
    ASSERT_NO_FATAL_FAILURE(RunUnits(4));
    ASSERT_TRUE(plcControl_.Command("FAULT DB59 CLEAR").ok);
    ASSERT_NO_FATAL_FAILURE(RunUnits(4));
    ASSERT_NO_FATAL_FAILURE(endLot());
    EXPECT_EQ(BoxCount(endRefused), 1u) << "the clear went through: " << AllBoxes();
    const fs::path generic = OnlyFile(home_ / "Report", R"(\d{12}_RPT1_LOT46\.txt)");
    const fs::path statistics = OnlyFile(home_ / "MachineReport" / "LotReport", R"(LOT46_.*\.txt)");
    ASSERT_FALSE(generic.empty() || statistics.empty()) << "the lot's reports";
    EXPECT_EQ(ReportValue(ReadFile(generic), "Output:"), "8");
    EXPECT_EQ(ReportValue(ReadFile(statistics), "Input:"), "8");
    EXPECT_EQ(ReportValue(ReadFile(statistics), "Output:"), "8");
    EXPECT_EQ(PlcBit("DB59.DBD6"), 0) << "the statistics counters cleared at the end";
}

// The soft PLC restarted under a running lot (killed, as a crash would, and started again with
// empty blocks): the operator is told what went back, the lot's counts go back to the new soft
// PLC, and so do the bags' counts of the sort bins and the taped count of the reel still mounted,
// so the units after it count on from there in the lot's report, a bag fills to its limit across
// the restart and its label counts both soft PLCs' units, and the reel is no new one.
TEST_F(WholeLotTest, ASoftPlcRestartedUnderTheLotGetsTheLotsCountsBack)
{
    ASSERT_NO_FATAL_FAILURE(SoftPlcRestartedUnderTheLot("LOTR4", false));
}

// The same restart in a power cut, the program killed with the soft PLC and started again after
// it: the counts the program last read are on disk, and the new process gives them back to the
// fresh image as the running program would, so the lot's report counts every unit, the bag is
// labelled from its whole count and the reel is the same reel, no "Duplicate label".
TEST_F(WholeLotTest, APowerCutUnderTheLotGivesTheFreshSoftPlcTheLotsCountsBack)
{
    ASSERT_NO_FATAL_FAILURE(SoftPlcRestartedUnderTheLot("LOTR7", true));
}

// The soft PLC restarted under a running lot, after the PLC initialisation's sends or before
// them (the initialisation waits ten ticks after the main window's last paint; the model's start
// gave its words to the soft PLC before that): the new image has lost them all, and gets them
// again with no press of the operator's: tape station 1's reel data (size 3000, leader 50,
// trailer 40), the tube bins, the station activation, the handler bins' results, the tube limit
// and the user timers.
// The operator's clear of every bin, handed to a soft PLC that has not taken it yet (its mailbox
// held), a read of DB3 meanwhile, which still holds the lot's counts, and then the soft PLC
// restarted with a fresh image: the cleared counts are no count of the lot's, so the new soft
// PLC is given none of the eight units in DB3 or in the bags.
TEST_F(WholeLotTest, AClearTheSoftPlcHadNotTakenWhenItRestartedGivesNoneOfItsCountsBack)
{
    ASSERT_NO_FATAL_FAILURE(StartSimulators(masterdatasim::ReelLabel({})));
    ASSERT_NO_FATAL_FAILURE(StartProgram("LOTCL"));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    ASSERT_EQ(StartLot(), "NEW Lot: Uploading test program completed") << AllBoxes();
    ASSERT_NO_FATAL_FAILURE(RunUnits(8));
    ASSERT_TRUE(kvtest::WaitFor([&] { return PlcBit("DB3.DBD84") == 8; }, 20s));
    ExpectDisplayEqualsPlc(8);

    // The soft PLC leaves the clear untaken and takes the display's and the standing cycle's
    // "UB"s, which keep coming: a press that found a "UB" not yet taken is refused and pressed
    // again.
    ASSERT_NO_FATAL_FAILURE(
        Steps({"SHOW frmDisplayBinsQty", "SET frmDisplayBinsQty cmbBinNo ALL"}));
    ASSERT_TRUE(plcControl_.Command("MAILBOX HOLD US").ok);
    bool held = false;
    for (int press = 0; press < 5 && !held; ++press) {
        ASSERT_NO_FATAL_FAILURE(Steps({"CLICK frmDisplayBinsQty btnClearBinQty"}));
        held = kvtest::WaitFor([&] { return PlcBit("DB9.DBW14") == ('U' << 8 | 'S'); }, 2s);
    }
    ASSERT_TRUE(held) << "the clear waits in the mailbox: DB9.DBW14 " << PlcBit("DB9.DBW14") << "\n"
                      << AllBoxes();
    // Two calls on DB3 since the post: at least one whole read of the block after it.
    const long calls = plcControl_.Number("CALLS DB3");
    ASSERT_TRUE(kvtest::WaitFor([&] { return plcControl_.Number("CALLS DB3") >= calls + 2; }, 20s));
    ASSERT_EQ(PlcBit("DB3.DBD84"), 8) << "the clear not taken yet";

    ASSERT_NO_FATAL_FAILURE(ReplacePlcProcessAndWaitForItsCarry());
    // The other counter blocks' readers meet the new soft PLC at their own next reads.
    ASSERT_TRUE(plcControl_.Command("SYNC 20").ok);
    const long db12 = plcControl_.Number("CALLS DB12");
    ASSERT_TRUE(kvtest::WaitFor([&] { return plcControl_.Number("CALLS DB12") >= db12 + 2; }, 20s));
    EXPECT_EQ(PlcBit("DB3.DBD84"), 0);
    for (int bin : kBins) {
        EXPECT_EQ(PlcBit("DB3.DBD" + std::to_string(4 * (bin - 1))), 0) << "bin " << bin;
        EXPECT_EQ(PlcCount(bin), 0) << "bin " << bin << "'s bag";
    }
}

TEST_F(WholeLotTest, ASoftPlcRestartedUnderTheLotGetsTheStartUpValuesAgain)
{
    ASSERT_NO_FATAL_FAILURE(RestartedUnderTheLotGetsTheStartUpValuesAgain("LOTR5", true));
}

TEST_F(WholeLotTest, ASoftPlcRestartedBeforeTheInitialisationsSendsGetsTheModelsValuesAgain)
{
    ASSERT_NO_FATAL_FAILURE(RestartedUnderTheLotGetsTheStartUpValuesAgain("LOTR6", false));
}

// End Lot taken while the machine runs with units still queued: the lot ends only once the
// machine stands, with every unit the machine sorted counted in it, and the units still queued
// wait for the next lot instead of being sorted into none.
TEST_F(WholeLotTest, AnEndLotWhileTheMachineRunsStopsItFirstAndTheLotKeepsItsUnits)
{
    ASSERT_NO_FATAL_FAILURE(StartSimulators(masterdatasim::ReelLabel({})));
    ASSERT_NO_FATAL_FAILURE(StartProgram("LOT37"));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    ASSERT_EQ(StartLot(), "NEW Lot: Uploading test program completed") << AllBoxes();
    ASSERT_NO_FATAL_FAILURE(Steps({"CLICK frmMainForm btnStepperRef"}));
    ASSERT_TRUE(kvtest::WaitFor([&] { return Operate("CLICK frmMainForm btnAutoRun").ok; }, 20s));
    ASSERT_TRUE(kvtest::WaitFor([&] { return PlcBit("DB1.DBX0.0") == 0; }, 20s));
    ASSERT_TRUE(plcControl_.Command("UNITS RUN 40").ok);
    ASSERT_TRUE(kvtest::WaitFor(
        [&] { return apptest::StatusField(plcControl_.Command("UNITS").text, "done") >= 20; },
        60s));

    const size_t ended = BoxCount("Start Lot: End lot process completed !!");
    ASSERT_NO_FATAL_FAILURE(InStartLot("btnEndLot"));
    ASSERT_EQ(BoxCount("Start Lot: End lot process completed !!"), ended + 1) << AllBoxes();
    EXPECT_EQ(PlcBit("DB1.DBX0.0"), 1) << "the lot ended while the machine ran";
    const std::string status = plcControl_.Command("UNITS").text;
    EXPECT_GT(apptest::StatusField(status, "left"), 0) << status;

    // The lot's output is every unit the machine sorted, and the machine sorts no more while
    // no lot is open: a press of Auto Run (the stop displays give the button back after a few
    // ticks) starts nothing.
    const fs::path generic = OnlyFile(home_ / "Report", R"(\d{12}_RPT1_LOT37\.txt)");
    ASSERT_FALSE(generic.empty()) << "no generic lot report";
    std::smatch m;
    const std::string report = ReadFile(generic);
    ASSERT_TRUE(std::regex_search(report, m, std::regex(R"((^|\n)Output: (\d+)\r?\n)"))) << report;
    long sorted = 0;
    for (int bin : kBins) sorted += PlcCount(bin);
    EXPECT_EQ(std::stol(m[2].str()), sorted) << status;
    (void)Operate("CLICK frmMainForm btnAutoRun");
    ASSERT_TRUE(plcControl_.Command("SYNC 200").ok);
    EXPECT_EQ(PlcBit("DB1.DBX0.0"), 1) << "the machine ran with no lot open";
    long after = 0;
    for (int bin : kBins) after += PlcCount(bin);
    EXPECT_EQ(after, sorted) << "units sorted with no lot open";
}

// An End Lot while the PLC link fails, the machine running: the stop the worker assumes on a lost
// link says nothing of the machine, so the end is refused with the link's box and the lot stays
// open, whether DB1 takes no write (the stop request never reaches the PLC) or every call fails.
// With the link back the End Lot stops the machine and the lot's output is every unit sorted.
TEST_F(WholeLotTest, AnEndLotWhileThePlcLinkFailsIsRefusedAndTheLotEndsOnceItIsBack)
{
    ASSERT_NO_FATAL_FAILURE(StartSimulators(masterdatasim::ReelLabel({})));
    ASSERT_NO_FATAL_FAILURE(StartProgram("LOT38"));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    ASSERT_EQ(StartLot(), "NEW Lot: Uploading test program completed") << AllBoxes();
    ASSERT_NO_FATAL_FAILURE(Steps({"CLICK frmMainForm btnStepperRef"}));
    ASSERT_TRUE(kvtest::WaitFor([&] { return Operate("CLICK frmMainForm btnAutoRun").ok; }, 20s));
    ASSERT_TRUE(kvtest::WaitFor([&] { return PlcBit("DB1.DBX0.0") == 0; }, 20s));
    // Four units a bin at most: no bin reaches its bin-full limit (five), which would stop the
    // machine by itself while a fault is on, so only an End Lot could stop it.
    ASSERT_TRUE(plcControl_.Command("UNITS RUN 16").ok);
    ASSERT_TRUE(kvtest::WaitFor(
        [&] { return apptest::StatusField(plcControl_.Command("UNITS").text, "done") >= 10; },
        60s));
    ASSERT_NO_FATAL_FAILURE(Steps({"SHOW frmManualMode"}));
    const auto linkShown = [&] { return Operate("STATE frmManualMode chkSoftPLC").text; };

    const std::string refused = "End Lot - PC<>PLC Link: PC-PLC link error. Abort operation";
    const std::string completed = "Start Lot: End lot process completed !!";
    const struct {
        const char* name;
        const char* fault;
        const char* mend;
    } faults[] = {
        {"DB1 takes no write", "FAULT DB1 UNWRITABLE", "FAULT CLEAR"},
        {"the link down", "LINK DOWN", "LINK UP"},
    };
    const size_t ended = BoxCount(completed);  // the demo's open lot, ended by the New Lot
    bool faulted = false;
    for (const auto& f : faults) {
        SCOPED_TRACE(f.name);
        const bool running = PlcBit("DB1.DBX0.0") == 0;
        // The first fault meets the machine running; the second, the machine the first one's
        // refused end stopped once its link was back.
        if (!faulted) ASSERT_TRUE(running) << "the machine stood before the fault";
        ASSERT_TRUE(plcControl_.Command(f.fault).ok);
        ASSERT_TRUE(kvtest::WaitFor([&] { return linkShown() == "0"; }, 20s));
        // The Start Lot window stops the machine as it opens: its menu is pressed once the fault
        // is on, or its stop could reach the soft PLC ahead of it, and End Lot would meet a
        // machine that stands already.
        faulted = true;
        const size_t refusals = BoxCount(refused);
        ASSERT_NO_FATAL_FAILURE(InStartLot("btnEndLot"));
        EXPECT_EQ(BoxCount(refused), refusals + 1) << AllBoxes();
        EXPECT_EQ(BoxCount(completed), ended) << AllBoxes();
        if (running) EXPECT_EQ(PlcBit("DB1.DBX0.0"), 0) << "the machine stood, unasked";
        ASSERT_TRUE(plcControl_.Command(f.mend).ok);
        ASSERT_TRUE(kvtest::WaitFor([&] { return linkShown() == "1"; }, 20s));
        // The refused end's stop request reaches the machine with the link.
        ASSERT_TRUE(kvtest::WaitFor([&] { return PlcBit("DB1.DBX0.0") == 1; }, 20s));
    }

    ASSERT_NO_FATAL_FAILURE(InStartLot("btnEndLot"));
    ASSERT_TRUE(kvtest::WaitFor([&] { return BoxCount(completed) == ended + 1; }, 60s))
        << AllBoxes();
    EXPECT_EQ(PlcBit("DB1.DBX0.0"), 1);
    const fs::path generic = OnlyFile(home_ / "Report", R"(\d{12}_RPT1_LOT38\.txt)");
    ASSERT_FALSE(generic.empty()) << "no generic lot report";
    std::smatch m;
    const std::string report = ReadFile(generic);
    ASSERT_TRUE(std::regex_search(report, m, std::regex(R"((^|\n)Output: (\d+)\r?\n)"))) << report;
    long sorted = 0;
    for (int bin : kBins) sorted += PlcCount(bin);
    EXPECT_EQ(std::stol(m[2].str()), sorted) << plcControl_.Command("UNITS").text;
}

// What the operator may press while a step waits with the message loop running and the machine
// held: each press is refused with its box naming the step, and the machine stays as it stood.
struct HeldPress {
    const char* form;
    const char* control;
    const char* caption;
};
const HeldPress kHeldPresses[] = {
    {"frmMainForm", "btnAutoRun", "Machine Action"},
    {"frmMainForm", "btnCycleRun", "Machine Action"},
    {"frmMainForm", "btnEndLot", "Machine End Lot"},
    {"frmMainForm", "btnStepperRef", "Stepper Motor"},
    {"frmMainForm", "btnServoRef", "Servo Motor"},
    {"frmStartLot", "btnEndLot", "End Lot"},
};

// The main window's End Lot whose "LE" the soft PLC refuses: its box, and the machine stays as it
// stood with the lot open. Then the lot window's End Lot, each press of the run strip, the
// references and a second End Lot coming while it waits for the soft PLC's fresh counters: each
// is refused with its box, the lot ends with the machine standing, and the units still queued
// wait for the next lot.
TEST_F(WholeLotTest, AnEndLotRefusedOrUnderWayStartsNothing)
{
    ASSERT_NO_FATAL_FAILURE(StartSimulators(masterdatasim::ReelLabel({})));
    // The count engine's end of lot waits for fresh counters with the message loop running.
    ASSERT_NO_FATAL_FAILURE(
        StartProgram("LOT45",
                     "[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\CFT]\r\n"
                     "\"ActivateCFT\"=dword:00000001\r\n\"PrintReport\"=dword:00000000\r\n"));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    ASSERT_EQ(StartLot(), "NEW Lot: Uploading test program completed") << AllBoxes();
    ASSERT_NO_FATAL_FAILURE(RunUnits(6));
    ASSERT_TRUE(plcControl_.Command("UNITS RUN 6").ok);
    const auto sortedNow = [&] {
        long sorted = 0;
        for (int bin : kBins) sorted += PlcCount(bin);
        return sorted;
    };
    const long sorted = sortedNow();
    const auto expectStood = [&](const char* when) {
        ASSERT_TRUE(plcControl_.Command("SYNC 20").ok);
        EXPECT_EQ(PlcBit("DB1.DBX0.0"), 1) << when << "\n" << AllBoxes();
        EXPECT_EQ(sortedNow(), sorted) << when;
    };

    ASSERT_TRUE(plcControl_.Command("FAULT DB9 REFUSES 7 LE").ok);
    ASSERT_TRUE(plcControl_.Command("LOG CLEAR").ok);
    const size_t refusedLe = BoxCount("Manual Mode: Send command unsuccessful !");
    ASSERT_NO_FATAL_FAILURE(Steps({"CLICK frmMainForm btnEndLot"}));
    EXPECT_EQ(BoxCount("Manual Mode: Send command unsuccessful !"), refusedLe + 1) << AllBoxes();
    expectStood("after the refused \"LE\"");
    ASSERT_TRUE(plcControl_.Command("FAULT CLEAR").ok);

    const std::string completed = "Start Lot: End lot process completed !!";
    const size_t ended = BoxCount(completed);
    std::string presses = "POST frmStartLot btnEndLot";
    for (const HeldPress& p : kHeldPresses) presses += std::string(" ") + p.form + " " + p.control;
    ASSERT_TRUE(plcControl_.Command("LOG CLEAR").ok);
    // The lot window is shown beside the main window here, not through its menu: the run strip's
    // presses are posted into End Lot's wait, and the window its menu opens is modal, which
    // would leave the main window out of the operator's reach for the whole wait.
    ASSERT_NO_FATAL_FAILURE(Steps({"SHOW frmStartLot"}));
    // Queued only once every control is enabled: the run buttons come back a few standing
    // cycles after the last run.
    std::string posted;
    ASSERT_TRUE(kvtest::WaitFor(
        [&] {
            const auto reply = Operate(presses);
            posted = reply.text;
            return reply.ok;
        },
        20s))
        << posted;
    ASSERT_TRUE(kvtest::WaitFor([&] { return BoxCount(completed) == ended + 1; }, 60s))
        << AllBoxes();
    ASSERT_TRUE(Operate("PING").ok);
    // One box a press; the two run buttons' say the same.
    for (const HeldPress& p : kHeldPresses)
        EXPECT_EQ(BoxCount(apptest::HeldRefusal(p.caption, "end lot")),
                  size_t(std::count_if(
                      std::begin(kHeldPresses), std::end(kHeldPresses),
                      [&](const HeldPress& q) { return std::string(q.caption) == p.caption; })))
            << p.form << " " << p.control << "\n"
            << AllBoxes();
    expectStood("after the end lot");
    EXPECT_FALSE(PlcLogHasEndLot()) << "an end run started";
    const fs::path generic = OnlyFile(home_ / "Report", R"(\d{12}_RPT1_LOT45\.txt)");
    ASSERT_FALSE(generic.empty()) << "no generic lot report";
    EXPECT_EQ(ReportValue(ReadFile(generic), "Output:"), std::to_string(sorted));
    const std::string status = plcControl_.Command("UNITS").text;
    EXPECT_EQ(apptest::StatusField(status, "left"), 6) << status;
}

// A kill just after End Lot said it was done (the settings store's own writer held, so that only
// what the end itself made durable is on disk): the restarted program has the lot ended, and no
// second End Lot tells the lot history or the host's datalog of it again.
TEST_F(WholeLotTest, AKillAfterTheEndLotWasAnnouncedLeavesTheLotEnded)
{
    ASSERT_NO_FATAL_FAILURE(StartSimulators(masterdatasim::ReelLabel({})));
    ASSERT_NO_FATAL_FAILURE(StartProgram("LOT39"));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    ASSERT_EQ(StartLot(), "NEW Lot: Uploading test program completed") << AllBoxes();
    ASSERT_NO_FATAL_FAILURE(RunUnits(6));
    const std::string completed = "Start Lot: End lot process completed !!";
    const size_t ended = BoxCount(completed) + 1;  // the demo's open lot ended by the New Lot
    ASSERT_NO_FATAL_FAILURE(Steps(
        {"STORE HOLD", "MODAL frmStartLot|btnEndLot|btnClose", "MENU frmMainForm mnuStartLot"}));
    ASSERT_TRUE(kvtest::WaitFor([&] { return BoxCount(completed) == ended; }, 60s)) << AllBoxes();
    ASSERT_NO_FATAL_FAILURE(KillAndRestart());
    ASSERT_NO_FATAL_FAILURE(LogIn());

    EXPECT_TRUE(EndLotRefused()) << "the ended lot is open again";
    EXPECT_EQ(BoxCount(completed), ended) << AllBoxes();
    const std::string after = ReadFile(home_ / "LotInfo.Log");
    size_t ends = 0;
    for (size_t at = after.find("LotID LOT39 ended."); at != std::string::npos;
         at = after.find("LotID LOT39 ended.", at + 1))
        ++ends;
    EXPECT_EQ(ends, 1u) << after;
}

// The QM master host on tester 1's line (tester type 5, the host's lot dialog answered "end"),
// which ends the lot as its "LE" arrives and answers nothing. Killed the moment the "LE" has
// left, the restart completes the end on its own and the host is never asked again: a host
// that refuses a lot's second end would leave it unendable here.
TEST_F(WholeLotTest, AQMHostLotEndKilledOnceTheHostWasAskedIsCompletedWithoutAskingAgain)
{
    ASSERT_NO_FATAL_FAILURE(StartSimulators(masterdatasim::ReelLabel({})));
    ASSERT_TRUE(tester_.Command("SET type=5").ok);
    moreModal_ = "frmLotCombine|btnNo\n";
    ASSERT_NO_FATAL_FAILURE(StartProgram(
        "LOT41",
        "[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\QuelmMaster]\r\n"
        "\"Activated\"=dword:00000001\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\Orvo\\COMPORT]\r\n\"TesterNo1Type\"=dword:00000005\r\n"));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    // The station's open lot ended with the host (healthy), then the host starts its lot.
    const std::string completed = "Start Lot: End lot process completed !!";
    ASSERT_NO_FATAL_FAILURE(InStartLot("btnEndLot"));
    ASSERT_TRUE(kvtest::WaitFor([&] { return BoxCount(completed) == 1; }, 60s)) << AllBoxes();
    ASSERT_TRUE(tester_.Command("LOTFN NP,LOT41,DEMO-SOT23,A").ok);
    ASSERT_TRUE(kvtest::WaitFor([&] { return LotInfoHas("LotID LOT41 started."); }, 60s))
        << AllBoxes() << "\n"
        << ReadFile(home_ / "LotInfo.Log");
    ASSERT_NO_FATAL_FAILURE(RunUnits(4));
    EXPECT_EQ(Count(tester_.Command("LOG").lines, "<ESC>LE<CR><LF>"), 1) << "the first lot's end";
    ASSERT_TRUE(tester_.Command("CLEAR").ok);

    ASSERT_NO_FATAL_FAILURE(Steps({"STORE HOLD", "KILLAT 1 frame tester1 <ESC>LE<CR><LF>",
                                   ThroughStartLot("btnEndLot").front()}));
    std::thread taken([&] { (void)Operate(ThroughStartLot("btnEndLot").back()); });
    const int status = program_->Wait();
    taken.join();
    ASSERT_EQ(status, 128 + SIGKILL) << "the kill point was never reached\n" << AllBoxes();
    ASSERT_NO_FATAL_FAILURE(RunProgram("halbreck-restarted.log"));
    ASSERT_NO_FATAL_FAILURE(LogIn());

    // The operator touches nothing: the restart ends the lot, once.
    EXPECT_TRUE(kvtest::WaitFor([&] { return LotInfoHas("LotID LOT41 ended."); }, 60s))
        << ReadFile(home_ / "LotInfo.Log") << AllBoxes();
    EXPECT_TRUE(EndLotRefused()) << "the ended lot is open";
    const std::vector<std::string> heard = tester_.Command("LOG").lines;
    EXPECT_EQ(Count(heard, "<ESC>LE<CR><LF>"), 1) << "the host's ends of the lot";
    EXPECT_FALSE(LotInfoHas("LotID LOT41 continued.")) << ReadFile(home_ / "LotInfo.Log");
}

// The count engine on, lot A's reel at tape station 1 taped 5 of its 3000, and lot B started
// with "continue test program": the count report takes the 5 still on the reel as lot A's end
// on hand and lot B's beginning on hand, which the count keeps for lot B.
TEST_F(WholeLotTest, AContinuedLotBeginsWithThePartlyTapedReelOnHand)
{
    ASSERT_NO_FATAL_FAILURE(StartSimulators(masterdatasim::ReelLabel({})));
    moreLots_ = {"LOT40"};
    beforeOk_["LOT40"] = "|rgTestProgram=0";
    // Lot B keeps the running program: its start window only takes New Lot.
    moreModal_ = "frmStartLot|btnNewLot|btnClose\n";
    ASSERT_NO_FATAL_FAILURE(
        StartProgram("LOT39",
                     "[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\CFT]\r\n"
                     "\"ActivateCFT\"=dword:00000001\r\n\"PrintReport\"=dword:00000000\r\n\r\n"
                     "[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\Orvonet\\Settings]\r\n"
                     "\"AllowContinueReel\"=dword:00000001\r\n"));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    ASSERT_EQ(StartLot(), "NEW Lot: Uploading test program completed") << AllBoxes();
    ASSERT_EQ(Operate("TEXT frmMainForm lblTape1Qty").text, "3000");
    ASSERT_TRUE(plcControl_.Command("TAPE 1 5").ok);
    ASSERT_TRUE(
        kvtest::WaitFor([&] { return Operate("TEXT TfrmVarianceCount edtTS1").text == "5"; }, 20s))
        << Operate("TEXT TfrmVarianceCount edtTS1").text;
    // Units went in, so lot A has a count report to write at its end.
    ASSERT_TRUE(plcControl_.Command("INSERTION A 5").ok);
    ASSERT_TRUE(kvtest::WaitFor(
        [&] { return Operate("TEXT TfrmVarianceCount edtInsertionA").text == "5"; }, 20s))
        << Operate("TEXT TfrmVarianceCount edtInsertionA").text;

    ASSERT_EQ(StartLot(), "NEW Lot(CT): Successful") << AllBoxes();
    EXPECT_EQ(Operate("TEXT TfrmVarianceCount edtTS1").text, "5") << "lot B starts with them";
    // Lot A's count report ends with the five units still on the reel.
    const std::string report = ReadFile(home_ / "Variance" / "LOT39.rtf");
    EXPECT_TRUE(std::regex_search(report, std::regex("TS 1 BOH : +0 ")) &&
                std::regex_search(report, std::regex("TS 1 EOH : +5 ")) &&
                std::regex_search(report, std::regex("Total EOH : +5 ")))
        << report;
    program_->Signal(SIGTERM);
    ASSERT_EQ(program_->Wait(), 0) << ReadFile(home_ / "halbreck.log");

    const fs::path exported = home_ / "cft.reg";
    ASSERT_EQ(apptest::RunToEnd(KAVRON_REGEDIT_EXE,
                                {"export", "HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\CFT",
                                 exported.string()},
                                home_, Env()),
              0);
    std::string stored;
    for (char c : ReadFile(exported))
        if (c != '\0') stored += c;
    EXPECT_NE(stored.find("\"BOH_A1\"=dword:00000005"), std::string::npos) << stored;
}

// Three lots in a row with the count engine on: LOTC1 new, LOTC2 continued with the running
// test program, LOTC3 new. Each lot's count report divides by that lot's own insertions and
// counts that lot's own O/S and top-vision rejects: the soft PLC starts those counts again with
// the new-lot command each lot start sends, and the count form shows them from 0.
TEST_F(WholeLotTest, EachLotsCountReportHoldsOnlyItsOwnInsertionsAndRejects)
{
    ASSERT_NO_FATAL_FAILURE(StartSimulators(masterdatasim::ReelLabel({})));
    moreLots_ = {"LOTC2", "LOTC3"};
    beforeOk_["LOTC2"] = "|rgTestProgram=0";
    moreModal_ =
        "frmStartLot|btnNewLot|btnClose\n"
        "frmStartLot|btnNewLot|@grdDBGridChipType|btnOK|btnClose\n";
    ASSERT_NO_FATAL_FAILURE(
        StartProgram("LOTC1",
                     "[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\CFT]\r\n"
                     "\"ActivateCFT\"=dword:00000001\r\n\"PrintReport\"=dword:00000000\r\n\r\n"
                     "[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\Orvonet\\Settings]\r\n"
                     "\"AllowContinueReel\"=dword:00000001\r\n"));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    const auto shows = [&](const std::string& edit, int value) {
        return kvtest::WaitFor(
            [&] { return Operate("TEXT TfrmVarianceCount " + edit).text == std::to_string(value); },
            20s);
    };
    const struct {
        const char* lot;
        const char* started;
        int insertions, osRejects, topRejects;
        const char *osPct, *topPct;  // of the lot's own insertions
    } lots[] = {{"LOTC1", "NEW Lot: Uploading test program completed", 5, 2, 1, "40.00", "20.00"},
                {"LOTC2", "NEW Lot(CT): Successful", 3, 1, 2, "33.33", "66.67"}};
    for (const auto& lot : lots) {
        SCOPED_TRACE(lot.lot);
        ASSERT_EQ(StartLot(), lot.started) << AllBoxes();
        // The lot begins from 0 on the count form, whatever the lot before counted.
        EXPECT_TRUE(shows("edtInsertionA", 0))
            << Operate("TEXT TfrmVarianceCount edtInsertionA").text;
        EXPECT_TRUE(shows("edtOSRejectBinA", 0));
        EXPECT_TRUE(shows("edtVisionTopRejectA", 0));
        ASSERT_TRUE(plcControl_.Command("INSERTION A " + std::to_string(lot.insertions)).ok);
        ASSERT_TRUE(plcControl_.Command("REJECT 5 " + std::to_string(lot.osRejects)).ok);
        ASSERT_TRUE(plcControl_.Command("REJECT 8 " + std::to_string(lot.topRejects)).ok);
        ASSERT_TRUE(shows("edtInsertionA", lot.insertions))
            << Operate("TEXT TfrmVarianceCount edtInsertionA").text;
        ASSERT_TRUE(shows("edtOSRejectBinA", lot.osRejects));
        ASSERT_TRUE(shows("edtVisionTopRejectA", lot.topRejects));
    }
    ASSERT_EQ(StartLot(), "NEW Lot: Uploading test program completed") << AllBoxes();
    for (const auto& lot : lots) {
        SCOPED_TRACE(lot.lot);
        const std::string report =
            CountReportText(home_ / "Variance" / (std::string(lot.lot) + ".rtf"));
        const auto has = [&](const std::string& label, int count, const std::string& pct) {
            std::string pattern = label + "\t:  " + std::to_string(count);
            pattern +=
                std::string(size_t(6) - std::to_string(count).size(), ' ') + "\t " + pct + "%";
            return report.find(pattern) != std::string::npos;
        };
        EXPECT_NE(report.find("Insertion\t:  " + std::to_string(lot.insertions) + "\n"),
                  std::string::npos)
            << report;
        EXPECT_TRUE(has("OS Reject Bin", lot.osRejects, lot.osPct)) << report;
        EXPECT_TRUE(has("Vision Top", lot.topRejects, lot.topPct)) << report;
    }
}

// Two lots in a row with tape station 1's reel labels checked by its reader: LOT47's reel
// taped 4076 units; LOT48's new reel (another lot's label) is taken as the new reel at its first
// label check, since the lot start's reel abort begins its count from 0 in the soft PLC: no
// "Barcode Serial Mismatch", and the machine runs on.
TEST_F(WholeLotTest, TheNextLotsFirstReelLabelCheckTakesItsNewReel)
{
    ASSERT_NO_FATAL_FAILURE(StartSimulators(masterdatasim::ReelLabel({}, "L47")));
    moreLots_ = {"LOT48"};
    ASSERT_NO_FATAL_FAILURE(StartProgram(
        "LOT47",
        "[HKEY_CURRENT_USER\\Software\\Orvo\\DEFAULT]\r\n\"ActivatedTS1\"=dword:00000001\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\Orvo\\SOFTWARE]\r\n"
        "\"ActivateScanner1\"=dword:00000001\r\n"));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    const auto scannerLog = [&] { return Operate("TEXT frmScanner txtREScanner").text; };
    ASSERT_EQ(StartLot(), "NEW Lot: Uploading test program completed") << AllBoxes();
    ASSERT_TRUE(TapedTo(3)) << Operate("TEXT frmMainForm lblTape1QtyTaped").text;
    ASSERT_TRUE(TapedTo(200));
    EXPECT_TRUE(kvtest::WaitFor(
        [&] { return scannerLog().find("Good Read @ 200") != std::string::npos; }, 20s))
        << scannerLog();
    ASSERT_TRUE(TapedTo(4076));
    const size_t ended = BoxCount("Start Lot: End lot process completed !!");
    ASSERT_NO_FATAL_FAILURE(InStartLot("btnEndLot"));
    ASSERT_EQ(BoxCount("Start Lot: End lot process completed !!"), ended + 1) << AllBoxes();

    ASSERT_TRUE(reel_.Command("LABEL " + masterdatasim::ReelLabel({}, "L48")).ok);
    ASSERT_EQ(StartLot(), "NEW Lot: Uploading test program completed") << AllBoxes();
    EXPECT_TRUE(PlcLogHas("REQUEST DBX2.7")) << "the lot start's reel abort";
    const long begun = PlcBit("DB12.DBW46");
    EXPECT_EQ(begun, 0) << "the new reel's count";
    // The reader checks the label every 200 units taped.
    const int firstCheck = int(begun / 200 + 1) * 200;
    ASSERT_TRUE(TapedTo(int(begun) + 3));
    ASSERT_TRUE(TapedTo(firstCheck));
    const std::string check = "Good Read @ " + std::to_string(firstCheck);
    EXPECT_TRUE(kvtest::WaitFor([&] { return scannerLog().find(check) != std::string::npos; }, 20s))
        << scannerLog();
    EXPECT_EQ(scannerLog().find("Barcode Serial Mismatch"), std::string::npos) << scannerLog();
}

// The tape station's record across a kill, with the settings store's own writer held (only what
// a step flushed itself is on disk). LOT47 tapes 300 units on tape station 1; LOT48's start
// clears the station and aborts the reel, and the new reel tapes 100: killed then, the restart
// must hold the station at LOT48's 100, where a clear left off the disk would have the PLC's 100
// taken for the old reel's 300 restarted (400 and on). Then the PLC begins the reel's count
// again: the station carries the 101 over, the new reel tapes 150, and after another kill the
// restart must hold 101 + 151 once the count moves, where a carry left off the disk would take
// the new reel's 151 for the old count going on and lose the 101. Each restart shows the PLC's
// count at once, no change posted; and a count begun again while the program was down (no change
// posted either) is carried when the program comes up.
TEST_F(WholeLotTest, AKillAfterATapeStationsClearOrCarryKeepsItsCount)
{
    ASSERT_NO_FATAL_FAILURE(StartSimulators(masterdatasim::ReelLabel({}, "L47")));
    moreLots_ = {"LOT48"};
    const std::string reg =
        "[HKEY_CURRENT_USER\\Software\\Orvo\\DEFAULT]\r\n\"ActivatedTS1\"=dword:00000001\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\Orvo\\SOFTWARE]\r\n"
        "\"ActivateScanner1\"=dword:00000001\r\n";
    ASSERT_NO_FATAL_FAILURE(StartProgram("LOT47", reg));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    const std::string key = "HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\TapeStation\\Tape1";
    const auto stored = [&] {
        return StoredDword(key, "CounterAccumulated") + StoredDword(key, "CounterCurrent");
    };
    const auto killAndRestart = [&](const std::string& whileDown = {}) {
        program_->Signal(SIGKILL);
        ASSERT_EQ(program_->Wait(), 128 + SIGKILL);
        if (!whileDown.empty()) ASSERT_TRUE(plcControl_.Command(whileDown).ok) << whileDown;
        moreModal_ = "frmConfirmSelection|btnOK\n";
        env_["KAVRON_TEST_MODAL"] = ModalScript({});
        ASSERT_NO_FATAL_FAILURE(RunProgram("halbreck-restarted.log"));
        ASSERT_NO_FATAL_FAILURE(LogIn());
    };
    ASSERT_EQ(StartLot(), "NEW Lot: Uploading test program completed") << AllBoxes();
    ASSERT_TRUE(TapedTo(300)) << Operate("TEXT frmMainForm lblTape1QtyTaped").text;
    const size_t ended = BoxCount("Start Lot: End lot process completed !!");
    ASSERT_NO_FATAL_FAILURE(InStartLot("btnEndLot"));
    ASSERT_EQ(BoxCount("Start Lot: End lot process completed !!"), ended + 1) << AllBoxes();
    ASSERT_TRUE(kvtest::WaitFor([&] { return stored() == 300; }, 20s)) << stored();

    ASSERT_NO_FATAL_FAILURE(Steps({"STORE HOLD"}));
    ASSERT_TRUE(reel_.Command("LABEL " + masterdatasim::ReelLabel({}, "L48")).ok);
    ASSERT_EQ(StartLot(), "NEW Lot: Uploading test program completed") << AllBoxes();
    ASSERT_TRUE(PlcLogHas("REQUEST DBX2.7")) << "the lot start's reel abort";
    ASSERT_TRUE(TapedTo(0)) << "the new reel's count";
    ASSERT_TRUE(TapedTo(100)) << Operate("TEXT frmMainForm lblTape1QtyTaped").text;
    ASSERT_NO_FATAL_FAILURE(killAndRestart());
    const auto shown = [&] { return Operate("TEXT frmMainForm lblTape1QtyTaped").text; };
    ASSERT_TRUE(TapedTo(100)) << "the restarted program shows " << shown();
    ASSERT_TRUE(TapedTo(101)) << shown();
    ASSERT_TRUE(kvtest::WaitFor([&] { return stored() == 101; }, 20s))
        << "tape station 1 holds " << stored() << " of LOT48's 101 taped";

    // The PLC begins the reel's count again (a new reel of the same lot): the station carries
    // the 101 over.
    ASSERT_NO_FATAL_FAILURE(Steps({"STORE HOLD"}));
    ASSERT_TRUE(plcControl_.Command("SET DB12.DBW46 0").ok);
    ASSERT_TRUE(TapedTo(1)) << Operate("TEXT frmMainForm lblTape1QtyTaped").text;
    ASSERT_TRUE(TapedTo(150)) << Operate("TEXT frmMainForm lblTape1QtyTaped").text;
    ASSERT_NO_FATAL_FAILURE(killAndRestart());
    ASSERT_TRUE(TapedTo(150)) << "the restarted program shows " << shown();
    ASSERT_TRUE(TapedTo(151)) << shown();
    ASSERT_TRUE(kvtest::WaitFor([&] { return stored() == 252; }, 20s))
        << "tape station 1 holds " << stored() << " of LOT48's 252 taped";

    // Down, the PLC begins the reel's count again and tapes 40: the restart carries the 252.
    ASSERT_NO_FATAL_FAILURE(killAndRestart("SET DB12.DBW46 40"));
    ASSERT_TRUE(TapedTo(40)) << "the restarted program shows " << shown();
    EXPECT_TRUE(kvtest::WaitFor([&] { return stored() == 292; }, 20s))
        << "tape station 1 holds " << stored() << " of LOT48's 292 taped";
}

// A full bin's container read twice in one go (the reader's two scans in the same write): the
// first prints the bag label and clears the bin in the soft PLC; the second comes before the
// program has read the cleared count back, and is not taken: one label, one clear.
TEST_F(WholeLotTest, AContainerScannedTwiceBeforeItsClearIsSeenIsLabelledAndClearedOnce)
{
    ASSERT_NO_FATAL_FAILURE(StartSimulators(masterdatasim::ReelLabel({})));
    ASSERT_NO_FATAL_FAILURE(StartProgram("LOT36"));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    ASSERT_EQ(StartLot(), "NEW Lot: Uploading test program completed") << AllBoxes();
    ASSERT_NO_FATAL_FAILURE(RunUnits(kUnits));
    ExpectDisplayEqualsPlc();
    ASSERT_TRUE(plcControl_.Command("LOG CLEAR").ok);
    ASSERT_TRUE(handheld_.Command("SEND Bin 12\\rBin 12\\r").ok);
    ASSERT_TRUE(kvtest::WaitFor([&] { return PlcCount(12) == 0; }, 30s)) << AllBoxes();
    // Both scans have been handled once the display shows the cleared bin.
    ExpectDisplayEqualsPlc();
    ASSERT_TRUE(Operate("PING").ok);
    const std::vector<std::string> log = PlcLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "MAILBOX US 12"), 1) << "clears sent";
    // The one bag label, as the lot's own run prints it, only its lot number being this lot's.
    std::string label = Golden("WholeLotBagLabel.prn");
    for (size_t at; (at = label.find("LOT33")) != std::string::npos;) label.replace(at, 5, "LOT36");
    EXPECT_EQ(ReadFile(home_ / "labels.prn"), label) << "one label";
}

// The soft PLC's mailbox refuses the clear of a full bin whose label has printed: the bin keeps
// its count and the operator scans it again once the link is back. The bag has its label: the
// rescan only clears it, and no second label comes out.
TEST_F(WholeLotTest, ABagWhoseClearWasRefusedIsClearedByItsRescanWithoutASecondLabel)
{
    printersim::PrintServer printer(printersim::PrintServer::Options{});
    ASSERT_NO_FATAL_FAILURE(FullBinsOnPrinter("LOT41", printer));
    ASSERT_TRUE(plcControl_.Command("FAULT DB9 UNWRITABLE").ok);
    ASSERT_TRUE(handheld_.Command("SCAN Bin 12").ok);
    ASSERT_TRUE(printer.WaitForConnections(1, 30000)) << AllBoxes();
    ASSERT_TRUE(kvtest::WaitFor(
        [&] {
            return Operate("TEXT frmDisplayBinsQty lblCondition").text ==
                   "Send command unsuccessful !";
        },
        30s))
        << Operate("TEXT frmDisplayBinsQty lblCondition").text;
    EXPECT_EQ(PlcCount(12), 5);
    ASSERT_TRUE(plcControl_.Command("FAULT CLEAR").ok);
    ASSERT_TRUE(handheld_.Command("SCAN Bin 12").ok);
    ASSERT_TRUE(kvtest::WaitFor([&] { return PlcCount(12) == 0; }, 30s)) << AllBoxes();
    ASSERT_TRUE(Operate("PING").ok);
    EXPECT_EQ(printer.Jobs().size(), 1u) << "labels printed for the one bag";
    EXPECT_EQ(Count(PlcLog(), "MAILBOX US 12"), 1);
    EXPECT_EQ(Operate("TEXT frmDisplayBinsQty lblCondition").text, "Ready");
}

// The rescan of a bag whose label may have come out asks whether to print it again.
constexpr const char* kAskAgain =
    "Bin Barcode Scanner - Label: The label of bin 12 may not have come out: the program ended "
    "or the printer did not end the job; its count was not cleared.\r\nPrint the label again?";

// A printer that takes the label and then keeps sending status bytes without ever closing: the
// station keeps answering while the job goes out, gives the job up at its deadline and reports
// the printer's problem; the bin is not cleared. The printer read the whole label, so it may
// have come out: the rescan asks, and its default (No) clears the bag without a second label.
TEST_F(WholeLotTest, APrinterThatTalksButNeverClosesFailsTheLabelAndHoldsNothing)
{
    printersim::PrintServer printer(Talking());
    ASSERT_NO_FATAL_FAILURE(ScanIntoTalkingPrinter("LOT42", printer));
    // While the printer talks, the GUI thread answers the operator.
    ASSERT_TRUE(kvtest::WaitFor([&] { return printer.StatusBytesSent() >= 3; }, 30s));
    EXPECT_EQ(Operate("TEXT frmDisplayBinsQty lblCondition").text, "Printing...");
    ASSERT_TRUE(kvtest::WaitFor(
        [&] {
            return HasBox(
                "Barcode Printer Connection: Problem with printer connection ! Please "
                "check with the printer's setting and the printer.");
        },
        90s))
        << AllBoxes();
    ASSERT_TRUE(plcControl_.Command("SYNC 20").ok);
    EXPECT_FALSE(PlcLogHas("MAILBOX US 12"));
    EXPECT_EQ(PlcCount(12), 5);

    printer.SetChatter(0);
    ASSERT_TRUE(handheld_.Command("SCAN Bin 12").ok);
    ASSERT_TRUE(kvtest::WaitFor([&] { return PlcCount(12) == 0; }, 30s)) << AllBoxes();
    EXPECT_TRUE(HasBox(kAskAgain)) << AllBoxes();
    EXPECT_EQ(printer.Jobs().size(), 1u) << "labels printed for the one bag";
    EXPECT_EQ(Count(PlcLog(), "MAILBOX US 12"), 1);
}

// While the label of a full bin is with the printer (which holds the job open), every press of
// the run strip, the references and both End Lots is refused with its box: the clear after the
// label empties a bag holding only the units the label counts, and the machine stands.
TEST_F(WholeLotTest, WhileALabelIsWithThePrinterTheMachineIsHeld)
{
    printersim::PrintServer printer(Talking());
    ASSERT_NO_FATAL_FAILURE(ScanIntoTalkingPrinter("LOT46", printer));
    ASSERT_TRUE(plcControl_.Command("UNITS RUN 8").ok);
    ASSERT_EQ(Operate("TEXT frmDisplayBinsQty lblCondition").text, "Printing...");
    for (const HeldPress& p : kHeldPresses) {
        SCOPED_TRACE(std::string(p.form) + " " + p.control);
        const std::string refusal =
            apptest::HeldRefusal(p.caption, "the label and clear of bag S12");
        const size_t before = BoxCount(refusal);
        if (std::string(p.form) == "frmStartLot") {
            // The lot window's buttons, in the window its menu opens.
            ASSERT_NO_FATAL_FAILURE(InStartLot(p.control));
        } else {
            // The run buttons come back a few standing cycles after the last run.
            ASSERT_TRUE(kvtest::WaitFor(
                [&] { return Operate(std::string("CLICK ") + p.form + " " + p.control).ok; }, 20s));
        }
        EXPECT_EQ(BoxCount(refusal), before + 1) << AllBoxes();
    }
    ASSERT_TRUE(plcControl_.Command("SYNC 20").ok);
    EXPECT_EQ(PlcBit("DB1.DBX0.0"), 1) << "the machine ran during the label";
    EXPECT_EQ(Operate("TEXT frmDisplayBinsQty lblCondition").text, "Printing...");

    printer.SetChatter(0);
    ASSERT_TRUE(kvtest::WaitFor([&] { return PlcCount(12) == 0; }, 30s)) << AllBoxes();
    ASSERT_TRUE(kvtest::WaitFor(
        [&] { return Operate("TEXT frmDisplayBinsQty lblCondition").text == "Ready"; }, 30s));
    for (int bin : {1, 2, 3}) EXPECT_EQ(PlcCount(bin), 5) << "bin " << bin;
    EXPECT_FALSE(PlcLogHasEndLot());
    const std::string status = plcControl_.Command("UNITS").text;
    EXPECT_EQ(apptest::StatusField(status, "left"), 8) << status;
    ASSERT_EQ(printer.Jobs().size(), 1u);
    EXPECT_NE(printer.Jobs()[0].find("Quantity"), std::string::npos) << printer.Jobs()[0];
}

// Units the soft PLC moves into bin 12 while its bag's label is with a slow printer (the
// machine standing) are not the bag's: the label says 5, and the clear leaves the 2 that came
// after it in the bin for the next bag, in the soft PLC and on the bin display.
TEST_F(WholeLotTest, UnitsThatReachABagWhileItsLabelPrintsStayInTheBinAfterItsClear)
{
    printersim::PrintServer printer(Talking());
    ASSERT_NO_FATAL_FAILURE(ScanIntoTalkingPrinter("LOT47", printer));
    ASSERT_TRUE(plcControl_.Command("BIN 12 2").ok);
    ASSERT_EQ(PlcCount(12), 7) << "the two units counted while the label prints";

    printer.SetChatter(0);
    ASSERT_TRUE(kvtest::WaitFor([&] { return PlcLogHas("MAILBOX US 12"); }, 30s)) << AllBoxes();
    EXPECT_TRUE(kvtest::WaitFor(
        [&] { return Operate("TEXT frmDisplayBinsQty txtMEditSortBin12Qty").text == "2"; }, 30s))
        << Operate("TEXT frmDisplayBinsQty txtMEditSortBin12Qty").text;
    EXPECT_EQ(PlcCount(12), 2) << "the units after the label's count";
    EXPECT_EQ(Count(PlcLog(), "MAILBOX US 12"), 1);
    ASSERT_EQ(printer.Jobs().size(), 1u);
    EXPECT_EQ(apptest::LabelQuantity(printer.Jobs()[0]), "5") << printer.Jobs()[0];
}

// The program killed while bin 12's clear keeps the 2 that came after its label. Killed at the
// clear's post, before the read that gives the 2 back: the process after it puts the 2 back into
// the bin for the next bag, once.
// Killed at the keep's own write, before the clear went in: the bin still holds all 7, and the
// process after it gives nothing back and keeps nothing for a later clear.
TEST_F(WholeLotTest, UnitsKeptOverABagsClearAreGivenBackByTheProcessAfterAKill)
{
    const struct {
        const char* name;
        bool posted;
        long left;
    } cases[] = {{"killed after the clear's post", true, 2},
                 {"killed before the clear's post", false, 7}};
    const char* shown = "TEXT frmDisplayBinsQty txtMEditSortBin12Qty";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != cases) {
            TearDown();
            std::error_code ec;
            fs::remove_all(home_, ec);
            SetUp();
        }
        const fs::path copy = home_ / "registry.db-counts";
        printersim::PrintServer printer(Talking());
        ASSERT_NO_FATAL_FAILURE(ScanIntoTalkingPrinter("LOT48", printer));
        ASSERT_TRUE(plcControl_.Command("BIN 12 2").ok);
        ASSERT_EQ(PlcCount(12), 7) << "the two units counted while the label prints";
        // The machine stands: the copy's next write after bin 12's 7 is the clear's.
        ASSERT_TRUE(kvtest::WaitFor(
            [&] { return ReadFile(copy).find(" 22:7") != std::string::npos; }, 30s));
        // Killed at the clear's post, or at the keep's write before it: the copy's first write
        // once the label is out is its mark of the label's count, the second the keep's.
        ASSERT_NO_FATAL_FAILURE(
            Steps({c.posted ? "KILLAT 1 mailbox US 12" : "KILLAT 2 registry.db-counts"}));
        printer.SetChatter(0);
        ASSERT_EQ(program_->Wait(), 128 + SIGKILL);
        ASSERT_NE(ReadFile(copy).find("kept 12 22 7 2"), std::string::npos) << ReadFile(copy);
        if (c.posted) {
            ASSERT_TRUE(kvtest::WaitFor([&] { return PlcLogHas("MAILBOX US 12"); }, 30s));
            ASSERT_EQ(PlcCount(12), 0) << "the clear taken with no program to give the 2 back";
        }

        ASSERT_NO_FATAL_FAILURE(RunProgram("halbreck-restarted.log"));
        const std::string left = std::to_string(c.left);
        EXPECT_TRUE(kvtest::WaitFor([&] { return Operate(shown).text == left; }, 30s))
            << Operate(shown).text;
        ASSERT_TRUE(plcControl_.Command("SYNC 20").ok);
        EXPECT_EQ(PlcCount(12), c.left) << "given back once, or nothing to give back";
        EXPECT_EQ(Count(PlcLog(), "MAILBOX US 12"), c.posted ? 1 : 0);
        EXPECT_TRUE(
            kvtest::WaitFor([&] { return ReadFile(copy).find("kept") == std::string::npos; }, 30s))
            << ReadFile(copy);
        ASSERT_EQ(printer.Jobs().size(), 1u);
        EXPECT_EQ(apptest::LabelQuantity(printer.Jobs()[0]), "5") << printer.Jobs()[0];
    }
}

// The program killed while the label is with the printer (the bag's record says so: the scan's
// second flush, once the printer has the whole job), before the clear: after the restart the
// rescan does not know whether the label came out, so it asks; the default (No) clears the bag
// without printing it again.
TEST_F(WholeLotTest, ALabelCutOffByAKillIsPrintedAgainOnlyOnTheOperatorsWord)
{
    printersim::PrintServer printer(Talking());
    ASSERT_NO_FATAL_FAILURE(FullBinsOnPrinter("LOT43", printer));
    ASSERT_NO_FATAL_FAILURE(Steps({"STORE HOLD", "KILLAT 2 store flush"}));
    ASSERT_TRUE(handheld_.Command("SCAN Bin 12").ok);
    ASSERT_EQ(program_->Wait(std::chrono::seconds(60)), 128 + SIGKILL) << AllBoxes();
    ASSERT_TRUE(printer.WaitForJobsRead(1, 30000));
    ASSERT_NO_FATAL_FAILURE(RunProgram("halbreck-restarted.log"));
    printer.SetChatter(0);
    ASSERT_TRUE(printer.WaitForConnections(1, 30000));
    ASSERT_FALSE(PlcLogHas("MAILBOX US 12"));
    ExpectDisplayEqualsPlc();
    ASSERT_TRUE(handheld_.Command("SCAN Bin 12").ok);
    ASSERT_TRUE(kvtest::WaitFor([&] { return PlcCount(12) == 0; }, 30s)) << AllBoxes();
    EXPECT_TRUE(HasBox(kAskAgain)) << AllBoxes();
    EXPECT_EQ(printer.Jobs().size(), 1u) << "labels printed for the one bag";
    EXPECT_EQ(Count(PlcLog(), "MAILBOX US 12"), 1);
}

// A lot with bin slips, against the test PostgreSQL server: the lot start fetches the reject and
// other groupings, the wait after the unit count fetches the tester's bin summary of the lot, the
// full bin's scan prints its slip on the slip printer and stores its row; a row the server does
// not take waits in the lot's re-upload file until the end of the lot sends it.
TEST_F(WholeLotTest, BinSlipsArePrintedStoredAndTheMissedRowIsSentAtTheEndOfTheLot)
{
    const std::unique_ptr<kvtest::Admin> admin =
        kvtest::FreshFactoryTables(kvtest::Server::PostgreSQL);
    ASSERT_TRUE(admin) << "no test PostgreSQL server";
    printersim::PrintServer slips(printersim::PrintServer::Options{});
    ASSERT_NO_FATAL_FAILURE(BinSlipLot("LOT36", slips));

    // Bin 12 full: its slip carries the tester's grouping, its row goes in, its count is cleared.
    ASSERT_TRUE(plcControl_.Command("LOG CLEAR").ok);
    ASSERT_TRUE(handheld_.Command("SCAN Bin 12").ok);
    ASSERT_TRUE(kvtest::WaitFor([&] { return PlcLogHas("MAILBOX US 12"); }, 30s)) << AllBoxes();
    ASSERT_TRUE(slips.WaitForConnections(1, 30000));
    EXPECT_EQ(slips.Jobs(),
              std::vector<std::string>{"N\r\nA10,10,0,2,1,1,N,\"LOT36 G-TEST\"\r\n"
                                       "A10,40,0,2,1,1,N,\"BIN 12 QTY 5 BAG 1\"\r\nP1\r\n"});
    const std::string rows =
        "SELECT LotNo, GroupingNo, HardBin, Quantity, BagNo FROM "
        "BinSlipInfo ORDER BY BagNo";
    EXPECT_EQ(kvtest::JoinedRows(*admin, rows), std::vector<std::string>{"LOT36;G-TEST;12;5;1;"});

    // The server's table away: bin 3's slip is printed, its row kept, the bin cleared.
    ASSERT_TRUE(admin->Exec("ALTER TABLE BinSlipInfo RENAME TO BinSlipInfoAway")) << admin->Error();
    ASSERT_TRUE(plcControl_.Command("LOG CLEAR").ok);
    ASSERT_TRUE(handheld_.Command("SCAN Bin 3").ok);
    ASSERT_TRUE(kvtest::WaitFor([&] { return PlcLogHas("MAILBOX US 3"); }, 30s)) << AllBoxes();
    EXPECT_TRUE(HasBox("Insert New Records: Fail To Insert Data Into Sql Server.")) << AllBoxes();
    const fs::path pending = OnlyFile(home_ / "BinSlip" / "BinSlipReupload", R"(LOT36_.*\.txt)");
    ASSERT_FALSE(pending.empty()) << "no re-upload file";
    EXPECT_NE(ReadFile(pending).find("LOT36\t"), std::string::npos);

    // Back before the end of the lot: the end lot's pass sends the row and drops the file.
    ASSERT_TRUE(admin->Exec("ALTER TABLE BinSlipInfoAway RENAME TO BinSlipInfo")) << admin->Error();
    const size_t ended = BoxCount("Start Lot: End lot process completed !!");
    ASSERT_NO_FATAL_FAILURE(InStartLot("btnEndLot"));
    ASSERT_EQ(BoxCount("Start Lot: End lot process completed !!"), ended + 1) << AllBoxes();
    EXPECT_EQ(kvtest::JoinedRows(*admin,
                                 "SELECT LotNo, HardBin, Quantity, BagNo FROM "
                                 "BinSlipInfo ORDER BY Id"),
              (std::vector<std::string>{"LOT36;12;5;1;", "LOT36;3;5;1;"}));
    EXPECT_FALSE(fs::exists(pending));
    for (const std::string& box : BoxTexts())
        EXPECT_EQ(box.find(kvtest::TesterPassword), std::string::npos) << box;
}

// A kill inside End Lot's re-upload pass, once the server took bin 12's row and while bin 3's
// insert is in hand: the file keeps only bin 3's line, and the next lot's start sends that one
// and not bin 12's again.
TEST_F(WholeLotTest, AKillInsideTheEndLotsReuploadPassStoresEachRowOnce)
{
    const std::unique_ptr<kvtest::Admin> admin =
        kvtest::FreshFactoryTables(kvtest::Server::PostgreSQL);
    ASSERT_TRUE(admin) << "no test PostgreSQL server";
    printersim::PrintServer slips(printersim::PrintServer::Options{});
    ASSERT_NO_FATAL_FAILURE(BinSlipLot("LOT38", slips));
    ASSERT_TRUE(admin->Exec("ALTER TABLE BinSlipInfo RENAME TO BinSlipInfoAway")) << admin->Error();
    for (const char* bin : {"12", "3"}) {
        ASSERT_TRUE(plcControl_.Command("LOG CLEAR").ok);
        ASSERT_TRUE(handheld_.Command(std::string("SCAN Bin ") + bin).ok);
        ASSERT_TRUE(
            kvtest::WaitFor([&] { return PlcLogHas(std::string("MAILBOX US ") + bin); }, 30s))
            << AllBoxes();
    }
    const fs::path pending = OnlyFile(home_ / "BinSlip" / "BinSlipReupload", R"(LOT38_.*\.txt)");
    ASSERT_FALSE(pending.empty()) << "no re-upload file";
    ASSERT_TRUE(admin->Exec("ALTER TABLE BinSlipInfoAway RENAME TO BinSlipInfo")) << admin->Error();
    // Bin 3's insert waits on a lock the test holds.
    ASSERT_TRUE(admin->Exec(
        "CREATE FUNCTION HoldBin3() RETURNS trigger AS $$ BEGIN IF NEW.HardBin = 3 THEN "
        "PERFORM pg_advisory_xact_lock(4243); END IF; RETURN NEW; END $$ LANGUAGE plpgsql"))
        << admin->Error();
    ASSERT_TRUE(
        admin->Exec("CREATE TRIGGER HoldBin3 BEFORE INSERT ON BinSlipInfo FOR EACH ROW "
                    "EXECUTE FUNCTION HoldBin3()"))
        << admin->Error();
    ASSERT_TRUE(admin->Exec("SELECT pg_advisory_lock(4243)")) << admin->Error();
    const std::string waiting =
        "SELECT pid FROM pg_stat_activity WHERE wait_event = 'advisory' AND datname = "
        "current_database()";
    ASSERT_NO_FATAL_FAILURE(Steps({ThroughStartLot("btnEndLot").front()}));
    ASSERT_NO_FATAL_FAILURE(KillWhen(ThroughStartLot("btnEndLot").back(),
                                     [&] { return !admin->Query(waiting).empty(); }, {"LOT39"}));
    // The killed program's insert in hand goes with its session.
    ASSERT_TRUE(
        admin->Exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE "
                    "wait_event = 'advisory' AND datname = current_database()"))
        << admin->Error();
    ASSERT_TRUE(admin->Exec("SELECT pg_advisory_unlock(4243)")) << admin->Error();
    const std::string left = ReadFile(pending);
    EXPECT_EQ(left.find("\t12\t"), std::string::npos) << left;
    EXPECT_NE(left.find("\t3\t"), std::string::npos) << left;
    EXPECT_EQ(kvtest::JoinedRows(*admin, "SELECT HardBin, BagNo FROM BinSlipInfo ORDER BY Id"),
              std::vector<std::string>{"12;1;"});

    ASSERT_EQ(StartLot(), "NEW Lot: Uploading test program completed") << AllBoxes();
    EXPECT_EQ(kvtest::JoinedRows(*admin,
                                 "SELECT LotNo, HardBin, BagNo FROM BinSlipInfo ORDER BY HardBin"),
              (std::vector<std::string>{"LOT38;3;1;", "LOT38;12;1;"}));
    EXPECT_FALSE(fs::exists(pending));
}

// The whole lot with the host file link on: the host's share ("\\HOST\PROD", mapped as H:) with
// its master-data sets and test programs, two testers of the lot's side on their simulators.
class WholeLotHostTest : public WholeLotTest {
protected:
    using Folder = hostsharesim::Folder;

    void SetUp() override
    {
        WholeLotTest::SetUp();
        tester2Control_ = kvtest::Home() + "/tester2.ctl";
        tester2Pty_ = kvtest::Home() + "/tester2.pty";
        host_ = std::make_unique<hostsharesim::HostShare>(home_ / "drives");
        // "DB\" holds another product's set until the station takes the host's.
        localProduct_.ChipType = "OLD-SOT23";
        moreSerial_ = ";COM3=" + tester2Pty_;
    }

    void TearDown() override
    {
        WholeLotTest::TearDown();
        host_.reset();
    }

    // The lot's product: its control codes give the lot's side testers 1 and 2.
    static masterdatasim::LotProduct HostProduct()
    {
        masterdatasim::LotProduct p;
        p.ControlFile = "#BS#M1#M2";
        return p;
    }

    // A .reg string value of a system path.
    static std::string RegText(const std::string& name, const std::string& value)
    {
        std::string escaped;
        for (char c : value) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
        return "\"" + name + "\"=\"" + escaped + "\"\r\n";
    }

    // Side 1 of the host file link on, its folders on the host by their network names; tester 2
    // on COM3.
    std::string HostReg() const
    {
        return "[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\Orvonet\\Settings]\r\n"
               "\"ActivateOrvoNet\"=dword:00000001\r\n" +
               RegText("MachineID", "HB-07") +
               RegText("DatalogPath", host_->NetworkPath(Folder::Datalog)) +
               RegText("ProtocolPath", host_->NetworkPath(Folder::Protocol)) +
               RegText("ProductDirectoryPath", host_->NetworkPath(Folder::Product)) +
               RegText("TestProgramPath", host_->NetworkPath(Folder::TestPrograms)) +
               "\r\n[HKEY_CURRENT_USER\\Software\\Orvo\\SOFTWARE]\r\n"
               "\"ActivateTesterNo2\"=dword:00000001\r\n";
    }

    void StartTester2()
    {
        ASSERT_NO_FATAL_FAILURE(
            StartSim({KAVRON_TESTERSIM_EXE, "--control", tester2Control_, "--link", tester2Pty_},
                     tester2Control_, tester2_));
    }

    void Tell(softplc::ControlClient& tester, const std::string& command)
    {
        const auto reply = tester.Command(command);
        ASSERT_TRUE(reply.ok) << command << ": " << reply.text;
    }

    std::string Received(softplc::ControlClient& tester)
    {
        std::string all;
        for (const std::string& line : tester.Command("LOG").lines) all += line + "\n";
        return all;
    }

    // The lot files of lot `lot` in a folder: its datalog or protocol, by the stamp they carry.
    static fs::path LotFile(const fs::path& folder, const std::string& lot, const char* ext)
    {
        return OnlyFile(folder, R"(\d{12}_)" + lot + R"(\.)" + ext);
    }

    // A golden lot file with the lot's start stamp in place of "<stamp>".
    static std::string LotGolden(const std::string& name, const fs::path& file)
    {
        std::string text = Golden(name);
        const std::string stamp = file.filename().string().substr(0, 12);
        for (size_t at; (at = text.find("<stamp>")) != std::string::npos;)
            text.replace(at, 7, stamp);
        return text;
    }

    bool FileHolds(const fs::path& file, const std::string& text)
    {
        return ReadFile(file).find(text) != std::string::npos;
    }

    static void Backdate(const fs::path& file, std::chrono::hours age)
    {
        const std::time_t when =
            std::chrono::system_clock::to_time_t(std::chrono::system_clock::now() - age);
        const utimbuf times{when, when};
        ASSERT_EQ(utime(file.c_str(), &times), 0) << file;
    }

    std::string OnlineLog() { return ReadFile(home_ / "Orvonet.RTF"); }

    std::unique_ptr<hostsharesim::HostShare> host_;
    std::string tester2Control_, tester2Pty_;
    softplc::ControlClient tester2_;
};

TEST_F(WholeLotHostTest, TwoLotsGoToTheHostWithBothTestersPairedAndNothingIsLost)
{
    using std::chrono::hours;
    const std::time_t now = std::time(nullptr);
    // The host: the lot's master data in a sub-folder of the product directory beside a half
    // set; a test program of the first tester newer than the station's copy.
    ASSERT_EQ(host_->WriteMasterDataSet("SOT23", HostProduct(), now - 86400), "");
    ASSERT_EQ(host_->WriteMasterDataSet("HALF", HostProduct(), now - 86400, {"SUB_TYPE.VAL"}), "");
    host_->AddTestProgram(1, "SOT23A.PRG", "SOT23A REV 2\r\n", now - 3600);
    const fs::path localProgram = home_ / "drives/C/ZU300/PROGRAM/FIRST/SOT23A.PRG";
    fs::create_directories(localProgram.parent_path());
    std::ofstream(localProgram, std::ios::binary) << "SOT23A REV 1\r\n";
    ASSERT_NO_FATAL_FAILURE(Backdate(localProgram, hours(24 * 10)));
    std::ofstream(home_ / "SOT23B.PRG") << "DEMO SOT23 SECOND PROGRAM\r\n";

    ASSERT_NO_FATAL_FAILURE(StartSimulators(masterdatasim::ReelLabel(HostProduct())));
    ASSERT_NO_FATAL_FAILURE(StartTester2());
    moreLots_ = {"LOTB"};
    // The start offers the complete sub-folder only; the operator takes it.
    moreModal_ = "frmSelectMultipleDB|radioMultipleDB=0|btnSelectDB\n";
    ASSERT_NO_FATAL_FAILURE(StartProgram("LOTA", HostReg()));

    // The start took the chosen set into "DB\" whole.
    for (const std::string& name : hostsharesim::MasterDataFiles()) {
        const fs::path local = OnlyFile(home_ / "DB", name, std::regex::icase);
        ASSERT_FALSE(local.empty()) << name;
        EXPECT_EQ(ReadFile(local), ReadFile(host_->Native(Folder::Product) / "SOT23" / name))
            << name;
    }
    ASSERT_NO_FATAL_FAILURE(LogIn());

    // Lot A: the newer test program comes down, the lot starts on the host's product with both
    // testers switched to the handler.
    ASSERT_EQ(StartLot(), "NEW Lot: Uploading test program completed") << AllBoxes();
    EXPECT_TRUE(HasBox("OrvoNet: New test programs found!!\nDownload will proceed.")) << AllBoxes();
    EXPECT_EQ(ReadFile(localProgram), "SOT23A REV 2\r\n");
    EXPECT_TRUE(
        FileHolds(host_->Native(Folder::TestPrograms) / "HistoryTestProg.Log",
                  " - Testprogram C:\\ZU300\\PROGRAM\\FIRST\\SOT23A.PRG updated successfully."));
    EXPECT_EQ(Operate("TEXT frmStartLot txtEditChipType").text, "DEMO-SOT23");
    const fs::path datalogA = LotFile(home_ / "Orvonet", "LOTA", "M");
    const fs::path protocolA = LotFile(home_ / "Orvonet", "LOTA", "txt");
    ASSERT_FALSE(datalogA.empty() || protocolA.empty()) << "no lot files";
    for (softplc::ControlClient* t : {&tester_, &tester2_}) {
        const std::string got = Received(*t);
        for (const char* step : {"M213", "M40", "M44", "M433"})
            EXPECT_NE(got.find(step), std::string::npos) << step << " in\n" << got;
    }

    // The testers' headers and unit records, each unit's pair in either order; a unit whose
    // partner never comes is not written.
    ASSERT_NO_FATAL_FAILURE(Tell(tester2_, "RECORD ZU300B #2\\r\\nT02 VR  IR=1uA\\r\\n"));
    ASSERT_NO_FATAL_FAILURE(
        Tell(tester_, "RECORD ZU300B #1\\r\\nT01 VF     IF=10mA  V           |MIN 0.1\\r\\n"));
    ASSERT_TRUE(kvtest::WaitFor([&] { return FileHolds(datalogA, "T02 VR"); }, 20s));
    ASSERT_NO_FATAL_FAILURE(Tell(tester_, "UNIT 1 A1 PASS"));
    ASSERT_NO_FATAL_FAILURE(Tell(tester2_, "UNIT 1 B1 PASS"));
    ASSERT_TRUE(kvtest::WaitFor([&] { return FileHolds(datalogA, "B1 PASS"); }, 20s));
    ASSERT_NO_FATAL_FAILURE(Tell(tester_, "UNIT 2 A2 FAIL"));
    ASSERT_NO_FATAL_FAILURE(Tell(tester_, "UNIT 3 A3 PASS"));
    ASSERT_NO_FATAL_FAILURE(Tell(tester2_, "UNIT 3 B3 PASS"));
    ASSERT_TRUE(kvtest::WaitFor([&] { return FileHolds(datalogA, "B3 PASS"); }, 20s));
    ASSERT_NO_FATAL_FAILURE(Tell(tester2_, "UNIT 2 B2 FAIL"));
    ASSERT_TRUE(kvtest::WaitFor([&] { return FileHolds(datalogA, "B2 FAIL"); }, 20s));
    ASSERT_NO_FATAL_FAILURE(Tell(tester_, "UNIT 4 A4 PASS"));

    // Mid-lot the host's protocol folder takes nothing, and the station's temporary folder holds
    // an old backup copy and one not yet old enough to go.
    kvtest::ScopedReadOnly readOnly(host_->Native(Folder::Protocol).string());
    if (!readOnly.Ok()) GTEST_SKIP() << "no read-only folder here";
    fs::create_directories(home_ / "Orvonet.Temp");
    std::ofstream(home_ / "Orvonet.Temp" / "OLD_LOT.M") << "old\r\n";
    std::ofstream(home_ / "Orvonet.Temp" / "RECENT_LOT.M") << "recent\r\n";
    ASSERT_NO_FATAL_FAILURE(Backdate(home_ / "Orvonet.Temp" / "OLD_LOT.M", hours(24 * 30)));
    ASSERT_NO_FATAL_FAILURE(Backdate(home_ / "Orvonet.Temp" / "RECENT_LOT.M", hours(24 * 30 - 1)));

    ASSERT_NO_FATAL_FAILURE(RunUnits(kUnits));
    ExpectDisplayEqualsPlc();

    // End of lot A: the summary block, then both testers' bin summaries paired.
    ASSERT_NO_FATAL_FAILURE(Tell(tester_, "SUMMARY A SUMMARY\\r\\n"));
    ASSERT_NO_FATAL_FAILURE(Tell(tester2_, "SUMMARY B SUMMARY\\r\\n"));
    size_t ended = BoxCount("Start Lot: End lot process completed !!");
    ASSERT_NO_FATAL_FAILURE(InStartLot("btnEndLot"));
    ASSERT_EQ(BoxCount("Start Lot: End lot process completed !!"), ended + 1) << AllBoxes();
    ASSERT_TRUE(kvtest::WaitFor([&] { return FileHolds(protocolA, "B SUMMARY"); }, 20s))
        << ReadFile(protocolA);
    EXPECT_EQ(ReadFile(datalogA), LotGolden("HostLotA.M", datalogA));
    EXPECT_EQ(ReadFile(protocolA), LotGolden("HostLotA.txt", protocolA));

    // Lot B: its start window purges the old backup copy; its start moves lot A's datalog up,
    // while lot A's protocol, refused by the host, stays.
    ASSERT_EQ(StartLot(), "NEW Lot: Uploading test program completed") << AllBoxes();
    EXPECT_FALSE(fs::exists(home_ / "Orvonet.Temp" / "OLD_LOT.M"));
    EXPECT_TRUE(fs::exists(home_ / "Orvonet.Temp" / "RECENT_LOT.M"));
    const fs::path hostDatalogA = host_->Native(Folder::Datalog) / datalogA.filename();
    EXPECT_EQ(ReadFile(hostDatalogA), LotGolden("HostLotA.M", datalogA));
    EXPECT_TRUE(fs::exists(home_ / "Orvonet.Temp" / datalogA.filename()));
    EXPECT_FALSE(fs::exists(datalogA));
    EXPECT_EQ(ReadFile(protocolA), LotGolden("HostLotA.txt", protocolA)) << "kept whole";
    EXPECT_FALSE(fs::exists(host_->Native(Folder::Protocol) / protocolA.filename()));
    EXPECT_FALSE(LotFile(home_ / "Orvonet", "LOTB", "M").empty());

    // The host takes files again, and drops the restart marker while lot B runs: the machine
    // runs and stops within the lot, the program stays.
    readOnly.Undo();
    host_->PlaceRestartMarker();
    ASSERT_NO_FATAL_FAILURE(RunUnits(4));
    ASSERT_TRUE(Operate("PING").ok);
    EXPECT_TRUE(program_->Running());

    // End of lot B while the machine still runs: the end stops the machine and the lot ends once
    // it stands; lot A's protocol goes up whole and the program closes for the host's update.
    ASSERT_NO_FATAL_FAILURE(Steps({"CLICK frmMainForm btnStepperRef"}));
    // The run button comes back a few standing cycles after the last run.
    ASSERT_TRUE(kvtest::WaitFor([&] { return Operate("CLICK frmMainForm btnAutoRun").ok; }, 20s));
    ASSERT_TRUE(kvtest::WaitFor([&] { return PlcBit("DB1.DBX0.0") == 0; }, 20s));
    ended = BoxCount("Start Lot: End lot process completed !!");
    ASSERT_NO_FATAL_FAILURE(InStartLot("btnEndLot"));
    EXPECT_EQ(PlcBit("DB1.DBX0.0"), 1) << "the lot ended while the machine ran";
    EXPECT_EQ(program_->Wait(), 0) << ReadFile(home_ / "halbreck.log");
    EXPECT_EQ(BoxCount("Start Lot: End lot process completed !!"), ended + 1) << AllBoxes();
    EXPECT_TRUE(
        HasBox("OrvoNet: Newer update detected!!\nRestart KAVRON to download update from "
               "server."))
        << AllBoxes();
    const fs::path hostProtocolA = host_->Native(Folder::Protocol) / protocolA.filename();
    EXPECT_EQ(ReadFile(hostProtocolA), LotGolden("HostLotA.txt", protocolA));
    EXPECT_FALSE(fs::exists(protocolA));
    EXPECT_TRUE(
        FileHolds(host_->Native(Folder::Protocol) / "HistoryProtocol.Log",
                  " - Protocol " + protocolA.filename().string() + " uploaded successfully."));
    EXPECT_FALSE(LotFile(home_ / "Orvonet", "LOTB", "txt").empty()) << "the open lot's files stay";
    const std::string online = OnlineLog();
    for (const char* line :
         {" ZN #1 OrvoNet: Start New Lot Process OK.", " # OrvoNet: End Lot Process OK.",
          " # OrvoNet: Restart requested by server; KAVRON restarts when the lot has ended.",
          " # OrvoNet: Force Shutdown to download update from server"})
        EXPECT_NE(online.find(line), std::string::npos) << line << " in\n" << online;
}

// Refusals that must leave the station as it was: a master-data set the host is still writing
// is not taken into "DB\", and lot numbers that would name files outside the lot folder or no
// file at all start no lot: "../x" is refused by the new-lot dialog, ".." by the lot-id register,
// both before the host file link would name its files.
TEST_F(WholeLotHostTest, AHalfSetAndLotNumbersThatNameNoLotFileChangeNothing)
{
    const std::time_t now = std::time(nullptr);
    ASSERT_EQ(host_->WriteMasterDataSet("", HostProduct(), now - 3600), "");
    ASSERT_NO_FATAL_FAILURE(StartSimulators(masterdatasim::ReelLabel(HostProduct())));
    ASSERT_NO_FATAL_FAILURE(StartTester2());
    // "DB\" before the start, file by file.
    ASSERT_EQ(masterdatasim::WriteLotMasterData(home_ / "DB", localProduct_), "");
    writeLocalMasterData_ = false;
    std::map<std::string, std::string> before;
    for (const auto& e : fs::directory_iterator(home_ / "DB"))
        if (e.is_regular_file()) before[e.path().filename().string()] = ReadFile(e.path());
    moreLots_ = {".."};
    {
        const auto held = host_->Hold(Folder::Product, "SUB_TYPE.DB");
        ASSERT_NO_FATAL_FAILURE(StartProgram("../x|btnCancel", HostReg()));
    }
    for (const auto& [name, bytes] : before)
        EXPECT_EQ(ReadFile(home_ / "DB" / name) == bytes, true) << name << " changed";
    EXPECT_FALSE(fs::exists(home_ / "DB" / ".incoming"));

    ASSERT_NO_FATAL_FAILURE(LogIn());
    EXPECT_NE(StartLot(), "NEW Lot: Uploading test program completed");
    EXPECT_TRUE(
        HasBox("Create New Lot - LotID: LotID contain invalid character : / !\r\n"
               "Please key in valid LotID !"))
        << AllBoxes();
    EXPECT_NE(StartLot(), "NEW Lot: Uploading test program completed");
    EXPECT_TRUE(HasBox("LotID - Availability: LotID not availableUnable to register Lot No !"))
        << AllBoxes();
    std::vector<std::string> lotFiles;
    for (const auto& e : fs::recursive_directory_iterator(home_ / "Orvonet"))
        lotFiles.push_back(e.path().filename().string());
    EXPECT_EQ(lotFiles, std::vector<std::string>{}) << "no lot file";
    EXPECT_FALSE(fs::exists(home_ / "x.M"));
    EXPECT_EQ(ReadFile(home_ / "LotInfo.Log").find("started."), std::string::npos)
        << ReadFile(home_ / "LotInfo.Log");
}

// An End Lot killed at a write of the host link's close (its flush, a line of the lot's summary
// block, the testers asked, their summaries in), or once the end was committed before the host
// link's close began: the restart completes the end on its own, the close with the lot's testers
// though no lot start has named them since. The lot's protocol file gets its summary block once,
// then both testers' bin summaries once; each tester is told the lot's end (its bin-quantity
// summary to the handler, record off, datalog off) once, or again where its summary never reached
// the file; and the lot gets one "ended." line.
struct HostEndKill {
    enum Cut { Closed, BlockBegun, Asked, Answered };
    const char* name;
    const char* match;  // what the killing write announces
    int nth;            // of the writes since End Lot was pressed
    bool onProtocol;    // the match is the lot's protocol file
    Cut cut;            // what the kill left
};

class WholeLotHostEndKillTest : public WholeLotHostTest,
                                public ::testing::WithParamInterface<HostEndKill> {};

TEST_P(WholeLotHostEndKillTest, TheRestartCompletesTheEndAndTheProtocolFileHoldsEachPartOnce)
{
    const HostEndKill& kill = GetParam();
    ASSERT_EQ(host_->WriteMasterDataSet("SOT23", HostProduct(), std::time(nullptr) - 86400), "");
    std::ofstream(home_ / "SOT23B.PRG") << "DEMO SOT23 SECOND PROGRAM\r\n";
    ASSERT_NO_FATAL_FAILURE(StartSimulators(masterdatasim::ReelLabel(HostProduct())));
    ASSERT_NO_FATAL_FAILURE(StartTester2());
    moreModal_ = "frmSelectMultipleDB|radioMultipleDB=0|btnSelectDB\n";
    ASSERT_NO_FATAL_FAILURE(StartProgram("LOTA", HostReg()));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    ASSERT_EQ(StartLot(), "NEW Lot: Uploading test program completed") << AllBoxes();
    for (softplc::ControlClient* t : {&tester_, &tester2_})
        ASSERT_NO_FATAL_FAILURE(Tell(*t, "CLEAR"));
    ASSERT_NO_FATAL_FAILURE(Tell(tester_, "SUMMARY A SUMMARY\\r\\n"));
    ASSERT_NO_FATAL_FAILURE(Tell(tester2_, "SUMMARY B SUMMARY\\r\\n"));
    fs::path protocol = LotFile(home_ / "Orvonet", "LOTA", "txt");
    ASSERT_FALSE(protocol.empty()) << "no protocol file of the open lot";
    const std::string match = kill.onProtocol ? protocol.filename().string() : kill.match;
    std::string block = "Total units    : 0\r\n";
    for (int blank = 0; blank < 1 + 3 + 4; ++blank) block += "\r\n";
    const auto count = [](const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };

    const std::string ended = "Start Lot: End lot process completed !!";
    const size_t ends = BoxCount(ended);
    ASSERT_NO_FATAL_FAILURE(Steps({"STORE HOLD", "KILLAT " + std::to_string(kill.nth) + " " + match,
                                   ThroughStartLot("btnEndLot").front()}));
    env_["KAVRON_TEST_MODAL"] = ModalScript({});
    std::thread taken([&] { (void)Operate(ThroughStartLot("btnEndLot").back()); });
    const int status = program_->Wait();
    taken.join();
    ASSERT_EQ(status, 128 + SIGKILL) << "the kill point was never reached\n" << AllBoxes();
    ASSERT_FALSE(LotInfoHas("LotID LOTA ended.")) << "killed after the line";
    {
        const std::string cut = ReadFile(protocol);
        const bool begun = kill.cut != HostEndKill::Closed;
        const bool whole = kill.cut == HostEndKill::Asked || kill.cut == HostEndKill::Answered;
        ASSERT_EQ(count(cut, "Total units"), begun ? 1u : 0u) << cut;
        ASSERT_EQ(count(cut, block), whole ? 1u : 0u) << cut;
        ASSERT_EQ(count(cut, "A SUMMARY"), kill.cut == HostEndKill::Answered ? 1u : 0u) << cut;
    }
    ASSERT_NO_FATAL_FAILURE(RunProgram("halbreck-restarted.log"));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    ASSERT_TRUE(kvtest::WaitFor([&] { return BoxCount(ended) == ends + 1; }, 60s)) << AllBoxes();

    // Testers asked before the kill whose summaries never reached the file are asked again.
    const size_t asks = kill.cut == HostEndKill::Asked ? 2 : 1;
    for (softplc::ControlClient* t : {&tester_, &tester2_}) {
        const std::string got = Received(*t);
        for (const char* step : {"M203", "M44", "M40"})
            EXPECT_EQ(count(got, step), asks) << step << " in\n" << got;
    }
    EXPECT_EQ(count(ReadFile(home_ / "LotInfo.Log"), "LotID LOTA ended."), 1u)
        << ReadFile(home_ / "LotInfo.Log");
    // The lot's summary block, as its close counted it (no unit sorted), in its protocol file
    // once and whole: the total, a blank line, three after the bins, four after the stations.
    if (!fs::exists(protocol)) protocol = host_->Native(Folder::Protocol) / protocol.filename();
    ASSERT_TRUE(fs::exists(protocol)) << "no protocol file";
    EXPECT_TRUE(kvtest::WaitFor([&] { return FileHolds(protocol, "B SUMMARY"); }, 20s))
        << ReadFile(protocol);
    const std::string text = ReadFile(protocol);
    EXPECT_EQ(count(text, "Total units"), 1u) << text;
    EXPECT_EQ(count(text, block), 1u) << text;
    // Then both testers' bin summaries, paired, once.
    EXPECT_EQ(count(text, block + "A SUMMARY\r\nB SUMMARY\r\n"), 1u) << text;
    EXPECT_EQ(count(text, "A SUMMARY"), 1u) << text;
    EXPECT_EQ(count(text, "B SUMMARY"), 1u) << text;
}

INSTANTIATE_TEST_SUITE_P(
    HostEnd, WholeLotHostEndKillTest,
    ::testing::Values(HostEndKill{"OnceTheEndIsCommitted", "store flush end lot committed", 1,
                                  false, HostEndKill::Closed},
                      HostEndKill{"OnceTheLotIsClosed", "store flush host lot closed", 1, false,
                                  HostEndKill::Closed},
                      HostEndKill{"AtTheBlocksFirstLine", "", 1, true, HostEndKill::BlockBegun},
                      HostEndKill{"AtTheBlocksSecondLine", "", 2, true, HostEndKill::BlockBegun},
                      HostEndKill{"OnceTheTestersAreAsked", "store flush host lot testers told", 1,
                                  false, HostEndKill::Asked},
                      // The block's nine lines (the total, a blank, three and four blanks), then
                      // the testers' summaries paired in one write.
                      HostEndKill{"OnceTheTestersSummariesAreIn", "", 10, true,
                                  HostEndKill::Answered}),
    [](const ::testing::TestParamInfo<HostEndKill>& info) { return info.param.name; });

// The settings file held by another process (a backup's transaction, say), so that nothing the
// program stores can be made durable: a lot start is refused with its box before anything
// announces the lot (no "started." line, the number given back), an End Lot is refused before
// the testers or the PLC are told of it, and each is taken once the file is free.
TEST_F(WholeLotTest, WhileAnotherProcessHoldsTheSettingsFileNoLotStartsOrEnds)
{
    ASSERT_NO_FATAL_FAILURE(StartSimulators(masterdatasim::ReelLabel({})));
    moreLots_ = {"LOTH2", "LOTH2"};
    ASSERT_NO_FATAL_FAILURE(StartProgram("LOTH1"));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    const std::string started = "NEW Lot: Uploading test program completed";
    const std::string ended = "Start Lot: End lot process completed !!";
    ASSERT_EQ(StartLot(), started) << AllBoxes();
    const auto hold = [&] {
        auto held = std::make_unique<kvtest::WriteLockHolder>((home_ / "registry.db").string());
        EXPECT_TRUE(held->Holding());
        return held;
    };

    auto held = hold();
    const size_t ends = BoxCount(ended);
    ASSERT_NO_FATAL_FAILURE(InStartLot("btnEndLot"));
    EXPECT_EQ(BoxCount("End Lot - Settings File: The settings file takes nothing now, so the end "
                       "of the lot could not be kept across a stop: the lot is not ended.\r\n"
                       "Please check the settings file's disk, then end the lot again."),
              1u)
        << AllBoxes();
    EXPECT_EQ(BoxCount(ended), ends) << AllBoxes();
    EXPECT_FALSE(LotInfoHas("LotID LOTH1 ended.")) << ReadFile(home_ / "LotInfo.Log");
    held->Release();
    ASSERT_NO_FATAL_FAILURE(InStartLot("btnEndLot"));
    EXPECT_TRUE(kvtest::WaitFor([&] { return BoxCount(ended) == ends + 1; }, 60s)) << AllBoxes();
    EXPECT_TRUE(LotInfoHas("LotID LOTH1 ended.")) << ReadFile(home_ / "LotInfo.Log");

    held = hold();
    EXPECT_NE(StartLot(), started) << AllBoxes();
    const std::vector<std::string> boxes = BoxTexts();
    EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [](const std::string& b) {
        return b.find(
                   "The lot's record could not be stored in the settings file, so lot LOTH2 "
                   "is not started.") != b.npos;
    })) << AllBoxes();
    EXPECT_FALSE(LotInfoHas("LotID LOTH2 started.")) << ReadFile(home_ / "LotInfo.Log");
    EXPECT_FALSE(fs::exists(home_ / "LotID.DB" / "LOTH2.dat")) << "the number kept";
    held->Release();
    ASSERT_EQ(StartLot(), started) << AllBoxes();
    EXPECT_TRUE(LotInfoHas("LotID LOTH2 started.")) << ReadFile(home_ / "LotInfo.Log");
}

// The flows that count units or record a lot, each under the conditions of a production floor.
// Every case runs lot LOTA (and LOTB after it), puts the condition around its flow's step, takes
// the condition away again (the fault cleared, the link up, the program started again) and
// repeats a step that was refused; then it runs a few more units and ends the lot. What the soft
// PLC counted, what the program shows and reports and what its peers were told must then agree.
// HostLot: LOTB started by the QM host's new-lot order on tester 1's link.
enum class Flow { NewLot, ContinuedLot, EndLot, BagScan, Units, HostLot };
// Killed: at the flow's first announcement (the lot history's line, the bag's clear, halfway
// through the units); KilledAfterDone: once the operator was told the step is done;
// KilledOnceClosed, KilledOnceStatsStored: the program stopping itself dead right after the host
// link stored the lot closed (before the lot history says it ended), or right after the machine
// statistics stored the lot's row (before they were cleared); KilledOnceRecorded: right after
// End Lot stored its reports written, the testers told and the host link's end still to come.
// ClearRefused: the mailbox refuses the host link's clear of the last lot's bin counts ("US")
// and takes every other command; NewLotRefused: it refuses the new lot's "LN" once it has taken
// the start's clear. LinkDownAtStartUp: the program starts beside a soft PLC whose link is down,
// which comes up before the operator logs in.
enum class Condition {
    Healthy,
    LinkDownAtStartUp,
    MailboxRefuses,
    ClearRefused,
    NewLotRefused,
    Db1Refuses,
    LinkDown,
    PlcRestarted,
    Killed,
    KilledAfterDone,
    KilledOnceClosed,
    KilledOnceStatsStored,
    KilledOnceRegistered,
    KilledOnceRecorded
};

// The bag a bag's scan takes: what the handheld reads, where the soft PLC counts the bag's units,
// the clear it is told and the settings that put the kind on. A sorted bin's bag (bin 12, full at
// the lot's limit) unless a case names another.
// A bag the soft PLC counts apart from the sorted bins has its count posted, and the program's
// copy of it shows in `display` ("form edit").
struct BagKind {
    const char* scan;
    const char* word;
    const char* clear;
    const char* settings;
    const char* display = "";
    bool labelled = true;  // the scan prints the bag's label
    // Bin slips on: the scan prints the bag's slip and stores its row in the slips' database.
    bool binSlip = false;
};
const BagKind kSortBinBag{"Bin 12", "DB12.DBW22", "MAILBOX US 12", ""};
// High-yield can 7, the HYB block on: its 5 units are in DB84's word 7 however the lot sorted.
const BagKind kContainerBag{"Can H7", "DB84.DBW14", "MAILBOX UH 7",
                            "\r\n[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\PLC\\HYBDB]\r\n"
                            "\"Activated\"=dword:00000001\r\n",
                            "frmDisplayBinsQty meHighYieldBinQty7"};
// Other-reject bin 20 (top vision A's reject place, DB12.DBW342) and vision-reject bin 1
// (DB12.DBW1700), each kind's label and its bin scan on; the full limit (the PLC's label word 11)
// stands at 0.
const BagKind kOtherRejectBag{
    "Bin RA20", "DB12.DBW342", "MAILBOX UR 20",
    "\r\n[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\OtherRejectBin\\Settings]\r\n"
    "\"Activated\"=dword:00000001\r\n\"ActivateBinScan\"=dword:00000001\r\n",
    "TfrmVarianceCount edtVisionTopRejectA"};
const BagKind kVisionRejectBag{
    "Bin V1", "DB12.DBW1700", "MAILBOX UV 1",
    "\r\n[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\VisionRejectBin\\Settings]\r\n"
    "\"Activated\"=dword:00000001\r\n\"ActivateBinScan\"=dword:00000001\r\n",
    "TfrmVarianceCount edtVisionRejectBinA1"};
// Multi-bin 1's bin 2 ("UM 102": handler bin 34, DB94.DBW66): no label, its clear and its record.
const BagKind kMultiBinBag{"MBinA1-2", "DB94.DBW66", "MAILBOX UM 102", "", "", false};
// Bin 12 with bin slips on (the slips' settings are the case's own: its printer and database).
const BagKind kBinSlipBag{"Bin 12", "DB12.DBW22", "MAILBOX US 12", "", "", true, true};

struct FlowCase {
    const char* name;
    Flow flow;
    Condition condition;
    const BagKind* bag = &kSortBinBag;
    // In CI's seeded sample; a flow whose healthy run and one point take more than some 20 s
    // is left to the full sweep (scripts/kill-sweep) and to a point asked for (--only).
    bool sampled = true;
    // End Lot only: the lot ended by the worker's watcher once the main window's End Lot ("LE")
    // has run the machine clear and it stands, not by the start-lot window's button.
    bool byWatcher = false;
};

void PrintTo(const FlowCase& c, std::ostream* os) { *os << c.name; }

class WholeLotFlowTest : public WholeLotTest, public ::testing::WithParamInterface<FlowCase> {
protected:
    static constexpr const char* kStarted = "NEW Lot: Uploading test program completed";
    static constexpr const char* kContinued = "NEW Lot(CT): Successful";
    static constexpr const char* kEnded = "Start Lot: End lot process completed !!";
    static constexpr const char* kEndRefused =
        "End Lot - PC<>PLC Link: PC-PLC link error. Abort operation";

    Flow flow() const { return GetParam().flow; }
    Condition condition() const { return GetParam().condition; }

    // The case's program with a bag-label printer; a continued lot LOTB keeps the running test
    // program.
    void Begin(const printersim::PrintServer& printer)
    {
        ASSERT_NO_FATAL_FAILURE(StartSimulators(masterdatasim::ReelLabel({})));
        // LOTC's start writes LOTB's count report. A start refused once its new-lot dialog was
        // filled takes the number again; the host's order gives LOTB its number itself.
        const Condition c = condition();
        // So may a start the soft PLC's restart under it cut short, the program alive.
        const bool refusedFilled =
            (flow() == Flow::NewLot || flow() == Flow::ContinuedLot) &&
            (c == Condition::MailboxRefuses || c == Condition::NewLotRefused ||
             mode_ == kvtest::sweep::Mode::PlcRestart);
        moreLots_ = flow() == Flow::HostLot ? std::vector<std::string>{"LOTC"}
                    : refusedFilled         ? std::vector<std::string>{"LOTB", "LOTB", "LOTC"}
                                            : std::vector<std::string>{"LOTB", "LOTC"};
        std::string reg =
            "[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\BinBarcode]\r\n"
            "\"PrinterName\"=\"" +
            printer.PrinterName() + "\"\r\n";
        // The count engine on: a lot's count report is written when the next lot starts.
        reg +=
            "\r\n[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\CFT]\r\n"
            "\"ActivateCFT\"=dword:00000001\r\n\"PrintReport\"=dword:00000000\r\n";
        if (flow() == Flow::ContinuedLot) {
            beforeOk_["LOTB"] = beforeOk_["LOTC"] = "|rgTestProgram=0";
            moreModal_ = "frmStartLot|btnNewLot|btnClose\n";
            reg +=
                "\r\n[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\Orvonet\\Settings]\r\n"
                "\"AllowContinueReel\"=dword:00000001\r\n";
        }
        if (flow() == Flow::BagScan) reg += GetParam().bag->settings;
        if (flow() == Flow::BagScan && GetParam().bag->binSlip) {
            slipDb_ = kvtest::FreshFactoryTables(kvtest::Server::PostgreSQL);
            ASSERT_TRUE(slipDb_) << "no test PostgreSQL server";
            reg += "\r\n" + BinSlipSettings({"LOTA", "LOTB"}, printer);
        }
        // A restarted program runs its open lot once the operator has continued it.
        moreModal_ += "frmConfirmSelection|btnOK\n";
        linkDownAtStart_ = c == Condition::LinkDownAtStartUp;
        ASSERT_NO_FATAL_FAILURE(StartProgram("LOTA", reg));
        if (c == Condition::LinkDownAtStartUp) ASSERT_NO_FATAL_FAILURE(BringTheLinkUp());
        ASSERT_NO_FATAL_FAILURE(LogIn());
    }

    // The operator is told once that there is no link, and by no box of any block; once the link
    // is up, the start's transfers reach the soft PLC: the user timers' words (10 in the 10 ms
    // base, 16 in S5TIME) and the tube limit (200, DB11.DBW144) stand for them.
    void BringTheLinkUp()
    {
        const std::vector<std::string> told = {
            "PC<>PLC Link Error: There is no link between PC and PLC"};
        ASSERT_TRUE(kvtest::WaitFor([&] { return !BoxTexts().empty(); }, 120s));
        EXPECT_EQ(BoxTexts(), told);
        ASSERT_TRUE(plcControl_.Command("LINK UP").ok);
        EXPECT_TRUE(kvtest::WaitFor(
            [&] { return PlcBit("DB50.DBW38") == 16 && PlcBit("DB11.DBW144") == 200; }, 60s))
            << PlcBit("DB50.DBW38") << " " << PlcBit("DB11.DBW144");
        EXPECT_EQ(BoxTexts(), told);
    }

    // Continue Lot in the start-lot window, as the operator takes up the open lot after a
    // restart: the test program is verified again and the PLC told.
    void ContinueLot()
    {
        ASSERT_NO_FATAL_FAILURE(InStartLot("btnContinueLot"));
        ASSERT_EQ(Operate("TEXT frmStartLot paMessage").text,
                  "CONTINUE Lot: Completed successfully")
            << AllBoxes();
        ++continuedLots_;
    }

    // The units of the lot open now put in, as the PLC counts its insertions.
    void Insert(long n)
    {
        ASSERT_TRUE(plcControl_.Command("INSERTION A " + std::to_string(n)).ok);
        inserted_[lot_] += n;
    }

    long Done() { return apptest::StatusField(plcControl_.Command("UNITS").text, "done"); }

    // The units the soft PLC sorted since the last look go to the lot open now; its log joins
    // the case's, so a restarted soft PLC loses neither.
    void Account()
    {
        const long done = Done();
        if (!lot_.empty()) sorted_[lot_] += done - done_;
        done_ = done;
        for (const std::string& line : PlcLog()) told_.push_back(line);
        ASSERT_TRUE(plcControl_.Command("LOG CLEAR").ok);
    }

    long Told(const std::string& entry)
    {
        Account();
        return Count(told_, entry);
    }

    void Apply(Condition c)
    {
        const char* fault = c == Condition::MailboxRefuses  ? "FAULT DB9 UNWRITABLE"
                            : c == Condition::ClearRefused  ? "FAULT DB9 REFUSES 7 US"
                            : c == Condition::NewLotRefused ? "FAULT DB9 REFUSES 7 LN"
                            : c == Condition::Db1Refuses    ? "FAULT DB1 UNWRITABLE"
                            : c == Condition::LinkDown      ? "LINK DOWN"
                                                            : nullptr;
        if (fault) {
            ASSERT_TRUE(plcControl_.Command(fault).ok) << fault;
        }
        if (c == Condition::Db1Refuses || c == Condition::LinkDown) {
            ASSERT_NO_FATAL_FAILURE(Steps({"SHOW frmManualMode"}));
            ASSERT_TRUE(kvtest::WaitFor(
                [&] { return Operate("STATE frmManualMode chkSoftPLC").text == "0"; }, 20s))
                << "the program never saw the link fail";
        }
        if (c == Condition::PlcRestarted) {
            // Killed as a crash would, and started again with a fresh image, once the program
            // has read what the soft PLC sorted: a unit sorted in the last cycle before a crash
            // is known to no one, and no count the program could carry over.
            ASSERT_TRUE(plcControl_.Command("UNITS STOP").ok);
            ExpectDisplayEqualsPlc();
            // Nor is an insertion the count engine has not read yet.
            if (!lot_.empty() && inserted_[lot_] > 0) {
                const std::string n = std::to_string(inserted_[lot_]);
                EXPECT_TRUE(kvtest::WaitFor(
                    [&] { return Operate("TEXT TfrmVarianceCount edtInsertionA").text == n; }, 20s))
                    << Operate("TEXT TfrmVarianceCount edtInsertionA").text;
            }
            ASSERT_NO_FATAL_FAILURE(ReplaceSoftPlc());
            ASSERT_NO_FATAL_FAILURE(Steps({"SHOW frmManualMode"}));
            ASSERT_TRUE(kvtest::WaitFor(
                [&] { return Operate("STATE frmManualMode chkSoftPLC").text == "1"; }, 30s))
                << "the program never took up the restarted soft PLC";
        }
    }

    // The soft PLC killed as a crash would and started again with a fresh image, what the old
    // one sorted and logged accounted first.
    void ReplaceSoftPlc()
    {
        ASSERT_NO_FATAL_FAILURE(Account());
        done_ = 0;
        ASSERT_NO_FATAL_FAILURE(ReplacePlcProcess());
    }

    void Restore(Condition c)
    {
        if (c == Condition::MailboxRefuses || c == Condition::ClearRefused ||
            c == Condition::NewLotRefused || c == Condition::Db1Refuses) {
            ASSERT_TRUE(plcControl_.Command("FAULT CLEAR").ok);
        }
        if (c == Condition::LinkDown) {
            ASSERT_TRUE(plcControl_.Command("LINK UP").ok);
        }
        if (c == Condition::Db1Refuses || c == Condition::LinkDown) {
            ASSERT_TRUE(kvtest::WaitFor(
                [&] { return Operate("STATE frmManualMode chkSoftPLC").text == "1"; }, 20s))
                << "the program never saw the link back";
        }
    }

    // A lot start: refused under the condition with its box and nothing begun, then taken once
    // the condition is gone.
    void StartLotUnder(Condition c, const std::string& lot, const std::string& started)
    {
        ASSERT_NO_FATAL_FAILURE(Account());
        if (c == Condition::KilledOnceRegistered) {
            // Killed once Create New Lot's OK registered the number, before the lot started:
            // the restarted program's next start of the same number takes it.
            ASSERT_NO_FATAL_FAILURE(Steps({"STORE HOLD", "KILLAT 1 " + lot + ".dat"}));
            env_["KAVRON_TEST_MODAL"] = ModalScript({lot, "LOTC"});
            std::thread taken([&] { (void)Operate("MENU frmMainForm mnuStartLot"); });
            const int status = program_->Wait();
            taken.join();
            ASSERT_EQ(status, 128 + SIGKILL) << "the kill point was never reached\n" << AllBoxes();
            ASSERT_FALSE(LotInfoHas("LotID " + lot + " started.")) << "killed after the start";
            ASSERT_TRUE(fs::exists(home_ / "LotID.DB" / (lot + ".dat"))) << "killed unregistered";
            ASSERT_NO_FATAL_FAILURE(RunProgram("halbreck-restarted.log"));
            ASSERT_NO_FATAL_FAILURE(LogIn());
            ASSERT_EQ(StartLot(), started) << AllBoxes();
            EXPECT_TRUE(LotInfoHas("LotID " + lot + " started."))
                << ReadFile(home_ / "LotInfo.Log");
            lot_ = lot;
            ASSERT_NO_FATAL_FAILURE(Account());
            return;
        }
        if (c == Condition::Killed) {
            ASSERT_NO_FATAL_FAILURE(
                KillWhen("MENU frmMainForm mnuStartLot",
                         [&] { return LotInfoHas("LotID " + lot + " started."); }, {"LOTC"}));
            EXPECT_TRUE(
                kvtest::WaitFor([&] { return LotInfoHas("LotID " + lot + " continued."); }, 60s))
                << ReadFile(home_ / "LotInfo.Log");
            lot_ = lot;
            ASSERT_NO_FATAL_FAILURE(ContinueLot());
            return;
        }
        ASSERT_NO_FATAL_FAILURE(Apply(c));
        const std::string refusal = StartRefusal(c, lot);
        const size_t refusals = refusal.empty() ? 0 : BoxCount(refusal);
        const std::string shown = Operate("TEXT frmMainForm txtLotNo").text;
        const std::string first = StartLot();
        if (!refusal.empty()) {
            SCOPED_TRACE("a lot start refused: " + first);
            EXPECT_NE(first, started) << "taken under the condition\n" << AllBoxes();
            EXPECT_EQ(BoxCount(refusal), refusals + 1) << "the refusal not told\n" << AllBoxes();
            EXPECT_FALSE(LotInfoHas("LotID " + lot + " started."))
                << ReadFile(home_ / "LotInfo.Log");
            EXPECT_FALSE(fs::exists(home_ / "LotID.DB" / (lot + ".dat"))) << "the number kept";
            EXPECT_EQ(Operate("TEXT frmMainForm txtLotNo").text, shown) << "the lot shown";
            if (c == Condition::ClearRefused) {
                // The station's lot is the last one for a program killed now too.
                env_["KAVRON_TEST_MODAL"] = ModalScript({lot, "LOTC"});
                ASSERT_NO_FATAL_FAILURE(KillAndRestart());
                ASSERT_NO_FATAL_FAILURE(LogIn());
                EXPECT_EQ(Operate("TEXT frmMainForm txtLotNo").text, shown) << "after a restart";
            }
            ASSERT_NO_FATAL_FAILURE(Restore(c));
            ASSERT_EQ(StartLot(), started) << AllBoxes();
        } else {
            ASSERT_EQ(first, started) << "refused\n" << AllBoxes();
            ASSERT_NO_FATAL_FAILURE(Restore(c));
            // A lost link voids the test program's verification, and DB1 refused every exchange
            // of the start: whether a failed exchange came after the start's own verification is
            // the cycle's timing. The operator continues the lot once the link is back, as the
            // run's box would ask.
            if (c == Condition::Db1Refuses && flow() == Flow::NewLot) {
                lot_ = lot;
                ASSERT_NO_FATAL_FAILURE(ContinueLot());
            }
        }
        lot_ = lot;
        ASSERT_NO_FATAL_FAILURE(Account());
    }

    // The QM host's answer on tester 1's link to its last new-lot order: the order's data echoed
    // when the lot started, else the refusal's code; "" while none came.
    std::string HostAnswer()
    {
        static const std::regex answer("<ESC>LNP(.*)<CR><LF>");
        std::smatch m;
        for (const std::string& line : tester_.Command("LOG").lines)
            if (std::regex_match(line, m, answer)) return m[1].str();
        return "";
    }

    // The host's order to start lot on side A with the product's chip type.
    void OrderHostLot(const std::string& lot)
    {
        ASSERT_TRUE(tester_.Command("CLEAR").ok);
        ASSERT_TRUE(tester_.Command("LOTFN NP," + lot + ",DEMO-SOT23,A").ok);
    }

    // The host's new-lot order and the answer it was given.
    std::string HostNewLot(const std::string& lot)
    {
        [&] { ASSERT_NO_FATAL_FAILURE(OrderHostLot(lot)); }();
        std::string answer;
        (void)kvtest::WaitFor([&] { return !(answer = HostAnswer()).empty(); }, 120s);
        return answer;
    }

    // A lot the host starts: under a condition that keeps the PLC from being told of the lot the
    // host is answered with the refusal's code and nothing begins, and its order repeated once
    // the condition is gone starts the lot; killed once the lot history says the lot started, the
    // restarted program holds the lot for the operator's Continue Lot, and the host's repeated
    // order gets the answer the kill kept from it.
    void HostStartLotUnder(Condition c, const std::string& lot)
    {
        const std::string started = "," + lot + ",DEMO-SOT23,A";
        ASSERT_NO_FATAL_FAILURE(Account());
        if (c == Condition::Killed) {
            // Killed right after the lot history's "started." line (the store's writer held),
            // before the host heard its answer.
            ASSERT_NO_FATAL_FAILURE(Steps({"STORE HOLD", "KILLAT 1 file LotInfo.Log"}));
            env_["KAVRON_TEST_MODAL"] = ModalScript({"LOTC"});
            ASSERT_NO_FATAL_FAILURE(OrderHostLot(lot));
            ASSERT_EQ(program_->Wait(), 128 + SIGKILL) << "the kill point was never reached\n"
                                                       << AllBoxes();
            ASSERT_TRUE(LotInfoHas("LotID " + lot + " started."))
                << ReadFile(home_ / "LotInfo.Log");
            ASSERT_EQ(HostAnswer(), "") << "the host was answered before the kill";
            ASSERT_NO_FATAL_FAILURE(RunProgram("halbreck-restarted.log"));
            ASSERT_NO_FATAL_FAILURE(LogIn());
            EXPECT_TRUE(
                kvtest::WaitFor([&] { return LotInfoHas("LotID " + lot + " continued."); }, 60s))
                << ReadFile(home_ / "LotInfo.Log");
            lot_ = lot;
            ASSERT_NO_FATAL_FAILURE(ContinueLot());
            // The host, unanswered, orders the lot again: it hears the answer its first order
            // was owed, and the lot is not started a second time (its one "started." line and
            // one clear are checked at the end). Answered, the order is forgotten: once more, it
            // is refused, the lot running (2).
            EXPECT_EQ(HostNewLot(lot), started) << "the host's repeated order\n" << AllBoxes();
            EXPECT_EQ(HostNewLot(lot), "2") << "the order repeated once answered";
            ASSERT_NO_FATAL_FAILURE(Account());
            return;
        }
        ASSERT_NO_FATAL_FAILURE(Apply(c));
        // The main window's lot: its number, staff, time stamp and product.
        const auto lotShown = [&] {
            std::string fields;
            for (const char* f : {"txtLotNo", "txtStaffID", "txtTimeStamp", "txtProduct"})
                fields += Operate(std::string("TEXT frmMainForm ") + f).text + "|";
            return fields;
        };
        const std::string shown = lotShown();
        const std::string first = HostNewLot(lot);
        // The start-lot window End Lot left open is not left choosing a chip type: its OK would
        // start a lot the host's start has started or given up.
        EXPECT_FALSE(Operate("CLICK frmStartLot btnOK").ok) << "the window offers OK";
        // 3: the soft PLC's counters were not read, or not cleared for the lot.
        EXPECT_EQ(first, c == Condition::Healthy ? started : "3") << AllBoxes();
        if (first != started) {
            SCOPED_TRACE("a host's lot start refused: " + first);
            EXPECT_FALSE(first.empty()) << "the host was not answered";
            EXPECT_FALSE(LotInfoHas("LotID " + lot + " started."))
                << ReadFile(home_ / "LotInfo.Log");
            EXPECT_FALSE(fs::exists(home_ / "LotID.DB" / (lot + ".dat"))) << "the number kept";
            EXPECT_EQ(lotShown(), shown) << "the lot shown";
            ASSERT_NO_FATAL_FAILURE(Restore(c));
            ASSERT_EQ(HostNewLot(lot), started) << AllBoxes();
        } else {
            ASSERT_NO_FATAL_FAILURE(Restore(c));
        }
        lot_ = lot;
        ASSERT_NO_FATAL_FAILURE(Account());
    }

    void EndLot()
    {
        ASSERT_NO_FATAL_FAILURE(Account());
        ExpectDisplayEqualsPlc();
        const size_t ended = BoxCount(kEnded);
        ASSERT_NO_FATAL_FAILURE(InStartLot("btnEndLot"));
        ASSERT_TRUE(kvtest::WaitFor([&] { return BoxCount(kEnded) == ended + 1; }, 60s))
            << AllBoxes();
        lot_.clear();
    }

    // An End Lot under the condition: refused with its box and the lot still open, then taken
    // once the condition is gone.
    void EndLotUnder(Condition c)
    {
        ASSERT_NO_FATAL_FAILURE(Account());
        ExpectDisplayEqualsPlc();
        const std::string lot = lot_;
        const size_t ended = BoxCount(kEnded);
        if (c == Condition::KilledOnceClosed || c == Condition::KilledOnceStatsStored ||
            c == Condition::KilledOnceRecorded) {
            ASSERT_NO_FATAL_FAILURE(
                Steps({ThroughStartLot("btnEndLot").front(), "STORE HOLD",
                       c == Condition::KilledOnceClosed ? "KILLAT 1 store flush host lot closed"
                       : c == Condition::KilledOnceRecorded
                           ? "KILLAT 1 store flush end lot recorded"
                           : "KILLAT 1 table row INSERT INTO StatsReport"}));
            env_["KAVRON_TEST_MODAL"] = ModalScript({"LOTB", "LOTC"});
            std::thread taken([&] { (void)Operate(ThroughStartLot("btnEndLot").back()); });
            const int status = program_->Wait();
            taken.join();
            ASSERT_EQ(status, 128 + SIGKILL) << "the kill point was never reached\n" << AllBoxes();
            if (c == Condition::KilledOnceClosed)
                ASSERT_FALSE(LotInfoHas("LotID " + lot + " ended.")) << "killed after the line";
            ASSERT_NO_FATAL_FAILURE(RunProgram("halbreck-restarted.log"));
            ASSERT_NO_FATAL_FAILURE(LogIn());
            // The operator touches nothing: the restart completes the end's owed steps on
            // its own, the lot history's line and the statistics report among them.
            const fs::path stats = home_ / "MachineReport" / "LotReport";
            EXPECT_TRUE(kvtest::WaitFor(
                [&] {
                    return LotInfoHas("LotID " + lot + " ended.") &&
                           !OnlyFile(stats, lot + R"(_.*\.txt)").empty();
                },
                60s))
                << ReadFile(home_ / "LotInfo.Log") << "\nno statistics report in" << Listing(stats);
            // The testers were told the lot ended: the host link does not take it up again.
            EXPECT_FALSE(LotInfoHas("LotID " + lot + " continued."))
                << ReadFile(home_ / "LotInfo.Log");
            EXPECT_TRUE(EndLotRefused()) << "the ended lot is open";
            lot_.clear();
            return;
        }
        if (c == Condition::Killed || c == Condition::KilledAfterDone) {
            ASSERT_NO_FATAL_FAILURE(Steps({ThroughStartLot("btnEndLot").front()}));
            ASSERT_NO_FATAL_FAILURE(KillWhen(ThroughStartLot("btnEndLot").back(),
                                             [&] {
                                                 return c == Condition::Killed
                                                            ? LotInfoHas("LotID " + lot + " ended.")
                                                            : BoxCount(kEnded) == ended + 1;
                                             },
                                             {"LOTB", "LOTC"}));
            if (c == Condition::Killed) {
                // The operator touches nothing: the restart completes the end's owed steps on
                // its own, the statistics report among them.
                const fs::path stats = home_ / "MachineReport" / "LotReport";
                EXPECT_TRUE(kvtest::WaitFor(
                    [&] { return !OnlyFile(stats, lot + R"(_.*\.txt)").empty(); }, 60s))
                    << "no statistics report in" << Listing(stats) << "\n"
                    << ReadFile(home_ / "LotInfo.Log");
            }
            EXPECT_TRUE(EndLotRefused()) << "the ended lot is open";
            lot_.clear();
            return;
        }
        // A failing link keeps the stop from the machine: End Lot meets it running, units still
        // flowing (three a bin at most, short of the bin-full limit that would stop it), and a
        // lot ended now would go on counting units. The Start Lot window, which stops the
        // machine as it opens, is opened only under the condition.
        const bool stopUnreachable = c == Condition::Db1Refuses || c == Condition::LinkDown;
        if (stopUnreachable) {
            ASSERT_NO_FATAL_FAILURE(StartRunning());
            const long before = Done();
            ASSERT_TRUE(plcControl_.Command("UNITS RUN 8").ok);
            ASSERT_TRUE(kvtest::WaitFor([&] { return Done() >= before + 2; }, 60s))
                << plcControl_.Command("UNITS").text;
        }
        ASSERT_NO_FATAL_FAILURE(Apply(c));
        if (stopUnreachable) {
            ASSERT_EQ(PlcBit("DB1.DBX0.0"), 0) << "the machine stood";
        }
        const size_t refusals = BoxCount(kEndRefused);
        ASSERT_NO_FATAL_FAILURE(InStartLot("btnEndLot"));
        if (EndRefusedUnder(c)) {
            SCOPED_TRACE("an End Lot refused");
            EXPECT_EQ(BoxCount(kEnded), ended) << "ended under the condition\n" << AllBoxes();
            EXPECT_EQ(BoxCount(kEndRefused), refusals + 1) << "the refusal not told\n"
                                                           << AllBoxes();
            EXPECT_FALSE(LotInfoHas("LotID " + lot + " ended.")) << ReadFile(home_ / "LotInfo.Log");
            EXPECT_EQ(PlcBit("DB1.DBX0.0"), 0) << "the machine stood, its stop unsent";
            ASSERT_NO_FATAL_FAILURE(Restore(c));
            ASSERT_NO_FATAL_FAILURE(InStartLot("btnEndLot"));
            ASSERT_TRUE(kvtest::WaitFor([&] { return BoxCount(kEnded) == ended + 1; }, 60s))
                << AllBoxes();
            EXPECT_EQ(PlcBit("DB1.DBX0.0"), 1) << "the lot ended on a running machine";
            EXPECT_TRUE(LotInfoHas("LotID " + lot + " ended.")) << ReadFile(home_ / "LotInfo.Log");
            // The units sorted until the machine stood are the ended lot's.
            ASSERT_NO_FATAL_FAILURE(Account());
        } else {
            EXPECT_EQ(BoxCount(kEnded), ended + 1) << "refused\n" << AllBoxes();
            ASSERT_NO_FATAL_FAILURE(Restore(c));
        }
        lot_.clear();
    }

    // The box that refuses the lot's start under the condition, "" where the start is taken: a
    // command or write of the start the PLC does not take, no link to read the last lot's yield
    // by, or (a continued lot ends the open one first) no stop that could reach the machine.
    std::string StartRefusal(Condition c, const std::string& lot) const
    {
        const bool continued = flow() == Flow::ContinuedLot;
        const std::string notStarted =
            ": lot " + lot + " is not started. Start it again once the PLC link answers.";
        const std::string binClear =
            "The PLC did not take the clear of the last lot's bin counts" + notStarted;
        switch (c) {
            case Condition::MailboxRefuses:
                return "Start Lot - New Lot: " +
                       (continued ? "The PLC did not take the new lot's command" + notStarted
                                  : binClear);
            case Condition::NewLotRefused:
                return "Start Lot - New Lot: " + binClear;
            case Condition::ClearRefused:
                return "Error: " + binClear;
            case Condition::LinkDown:
                return continued ? kEndRefused
                                 : "PLC - Yield Data: Not able to retrieve yield data !";
            case Condition::Db1Refuses:
                return continued ? kEndRefused : "";
            default:
                return "";
        }
    }

    // The conditions that refuse a bag's clear.
    static bool ScanRefusedUnder(Condition c)
    {
        return c == Condition::MailboxRefuses || c == Condition::LinkDown;
    }

    // The conditions that refuse an End Lot: the stop request cannot reach the machine.
    static bool EndRefusedUnder(Condition c)
    {
        return c == Condition::Db1Refuses || c == Condition::LinkDown;
    }

    // Bin 12's full bag scanned under the condition: labelled, and cleared in the soft PLC by
    // that scan or, where the condition refused the clear, by the rescan once it is gone.
    void ScanBagUnder(Condition c, const printersim::PrintServer& printer)
    {
        ASSERT_NO_FATAL_FAILURE(Account());
        ExpectDisplayEqualsPlc();
        ASSERT_EQ(PlcCount(12), 5);
        if (c == Condition::Killed) {
            // Killed once the soft PLC has taken the bag's clear.
            bool scanned = false;
            ASSERT_NO_FATAL_FAILURE(KillWhen("PING",
                                             [&] {
                                                 if (!scanned)
                                                     scanned = handheld_.Command("SCAN Bin 12").ok;
                                                 return PlcCount(12) == 0;
                                             },
                                             {"LOTB", "LOTC"}));
        } else {
            ASSERT_NO_FATAL_FAILURE(Apply(c));
            if (c == Condition::PlcRestarted) {
                // The bag's count goes back to the new soft PLC: a bag it took for cleared would
                // be refused as short of its limit, or labelled with the new image's units only.
                EXPECT_TRUE(kvtest::WaitFor([&] { return PlcCount(12) == 5; }, 30s))
                    << "the bag's count after the restart: " << PlcCount(12) << "\n"
                    << AllBoxes();
            }
            const size_t refused = BoxCount("Manual Mode: Send command unsuccessful !");
            ASSERT_TRUE(handheld_.Command("SCAN Bin 12").ok);
            const auto condition = [&] {
                return Operate("TEXT frmDisplayBinsQty lblCondition").text;
            };
            if (ScanRefusedUnder(c)) {
                SCOPED_TRACE("a bag's clear refused");
                // Only the clear's own refusal ends the wait: a failing link also raises the
                // boxes of the reads it fails, while the scan may still be printing the label.
                EXPECT_TRUE(kvtest::WaitFor(
                    [&] {
                        return BoxCount("Manual Mode: Send command unsuccessful !") > refused ||
                               condition() == "Send command unsuccessful !";
                    },
                    30s))
                    << condition() << "\n"
                    << AllBoxes();
                ASSERT_TRUE(Operate("PING").ok);
                EXPECT_EQ(condition(), "Send command unsuccessful !");
                EXPECT_EQ(BoxCount("Manual Mode: Send command unsuccessful !"), refused + 1)
                    << AllBoxes();
                EXPECT_EQ(PlcCount(12), 5) << "cleared under the condition";
                ASSERT_NO_FATAL_FAILURE(Restore(c));
                EXPECT_EQ(PlcCount(12), 5) << "cleared with the condition gone, unscanned";
                ASSERT_TRUE(handheld_.Command("SCAN Bin 12").ok);
            } else {
                EXPECT_TRUE(kvtest::WaitFor([&] { return PlcCount(12) == 0; }, 30s))
                    << condition() << "\n"
                    << AllBoxes();
                ASSERT_NO_FATAL_FAILURE(Restore(c));
            }
        }
        EXPECT_TRUE(kvtest::WaitFor([&] { return PlcCount(12) == 0; }, 30s)) << AllBoxes();
        ASSERT_TRUE(Operate("PING").ok);
        EXPECT_TRUE(printer.WaitForJobsRead(1, 30000)) << "the bag's label\n" << AllBoxes();
        // The label counts the bag's five units.
        const std::vector<std::string> jobs = printer.Jobs();
        ASSERT_FALSE(jobs.empty());
        EXPECT_NE(jobs[0].find("\"DEMO-SOT23@12@5@"), std::string::npos) << jobs[0];
    }

    // n units, the condition put on once some are sorted and taken away again while the rest
    // run; a restarted soft PLC is started again by the operator.
    void RunUnitsUnder(Condition c, long n)
    {
        ASSERT_NO_FATAL_FAILURE(Account());
        if (c == Condition::Healthy || c == Condition::LinkDownAtStartUp) return RunUnits(n);
        ASSERT_NO_FATAL_FAILURE(StartRunning());
        const long before = Done();
        ASSERT_TRUE(plcControl_.Command("UNITS RUN " + std::to_string(n)).ok);
        ASSERT_TRUE(kvtest::WaitFor([&] { return Done() >= before + n / 2; }, 120s));
        if (c == Condition::Killed) {
            env_["KAVRON_TEST_MODAL"] = ModalScript({"LOTB", "LOTC"});
            ASSERT_NO_FATAL_FAILURE(KillAndRestart());
            ASSERT_NO_FATAL_FAILURE(LogIn());
            EXPECT_TRUE(kvtest::WaitFor([&] { return LotInfoHas("LotID LOTA continued."); }, 60s))
                << ReadFile(home_ / "LotInfo.Log");
            // The restarted program holds the machine until the operator has continued the lot
            // and runs it again; the units still queued run then.
            ASSERT_TRUE(kvtest::WaitFor([&] { return PlcBit("DB1.DBX0.0") == 1; }, 20s));
            ASSERT_NO_FATAL_FAILURE(ContinueLot());
            ASSERT_NO_FATAL_FAILURE(StartRunning());
        } else {
            ASSERT_NO_FATAL_FAILURE(Apply(c));
            ASSERT_NO_FATAL_FAILURE(Restore(c));
        }
        if (c == Condition::PlcRestarted) {
            // Whether the link read in the gap between the two soft PLCs, and so was lost and
            // voided the test program's verification, is the moment's timing: the operator
            // takes the lot up again either way, as the box of a lost link would ask.
            ASSERT_NO_FATAL_FAILURE(ContinueLot());
            // The units still to run went with the old soft PLC.
            ASSERT_NO_FATAL_FAILURE(RunUnits(n - sorted_[lot_]));
            return;
        }
        ASSERT_TRUE(kvtest::WaitFor(
            [&] {
                const std::string s = plcControl_.Command("UNITS").text;
                return apptest::StatusField(s, "left") == 0 &&
                       apptest::StatusField(s, "done") + apptest::StatusField(s, "lost") >=
                           before + n;
            },
            240s))
            << plcControl_.Command("UNITS").text;
        ASSERT_NO_FATAL_FAILURE(StopMachine());
    }

    // The lot's generic report, its statistics report and the lot history agree with the units
    // the soft PLC sorted in it.
    void ExpectLotAgrees(const std::string& lot)
    {
        SCOPED_TRACE("lot " + lot);
        const std::string units = std::to_string(sorted_[lot]);
        const fs::path generic = OnlyFile(home_ / "Report", R"(\d{12}_RPT1_)" + lot + R"(\.txt)");
        const fs::path statistics =
            OnlyFile(home_ / "MachineReport" / "LotReport", lot + R"(_.*\.txt)");
        ASSERT_FALSE(generic.empty()) << "no generic report in" << Listing(home_ / "Report");
        ASSERT_FALSE(statistics.empty())
            << "no statistics report in" << Listing(home_ / "MachineReport" / "LotReport");
        EXPECT_EQ(ReportValue(ReadFile(generic), "Output:"), units) << "the generic report";
        EXPECT_EQ(ReportValue(ReadFile(statistics), "Input:"), units) << "the statistics";
        EXPECT_EQ(ReportValue(ReadFile(statistics), "Output:"), units) << "the statistics";
        const std::string history = ReadFile(home_ / "LotInfo.Log");
        const auto lines = [&](const std::string& line) {
            size_t n = 0;
            for (size_t at = history.find(line); at != std::string::npos;
                 at = history.find(line, at + 1))
                ++n;
            return n;
        };
        EXPECT_EQ(lines("LotID " + lot + " started."), 1u) << history;
        EXPECT_EQ(lines("LotID " + lot + " ended."), 1u) << history;
        EXPECT_EQ(StatsRows(lot), 1) << "the lot's rows in the machine statistics' table";
    }

    long StatsRows(const std::string& lot)
    {
        return kvtest::StatsRows(home_ / "DB" / "tables.sqlite", lot);
    }

    std::string lot_;                        // the lot open now, "" between lots
    std::map<std::string, long> sorted_;     // the units the soft PLC sorted, by lot
    long done_ = 0;                          // the soft PLC's units sorted at the last look
    std::vector<std::string> told_;          // the soft PLC's log of the case
    long continuedLots_ = 0;                 // Continue Lots taken after a restart
    std::map<std::string, long> inserted_;   // insertions the soft PLC counted, by lot
    std::unique_ptr<kvtest::Admin> slipDb_;  // the bin slips' database, where the case has one
};

TEST_P(WholeLotFlowTest, TheCountsReportsAndPeersAgree)
{
    printersim::PrintServer printer(printersim::PrintServer::Options{});
    ASSERT_NO_FATAL_FAILURE(Begin(printer));
    const Condition c = condition();
    const bool continued = flow() == Flow::ContinuedLot;
    switch (flow()) {
        case Flow::NewLot:
        case Flow::ContinuedLot:
            ASSERT_NO_FATAL_FAILURE(StartLotUnder(Condition::Healthy, "LOTA", kStarted));
            ASSERT_NO_FATAL_FAILURE(RunUnits(4));
            ASSERT_NO_FATAL_FAILURE(Insert(4));
            // A new lot follows an ended lot; a continued lot ends the open one itself.
            if (continued) {
                // The count engine has taken LOTA's insertions before the continued lot's start
                // ends it, as it has by the time an operator presses New Lot: an insertion still
                // unread when a condition kills the soft PLC is known to no one, and a lot with
                // none gets no count report.
                ASSERT_TRUE(kvtest::WaitFor(
                    [&] { return Operate("TEXT TfrmVarianceCount edtInsertionA").text == "4"; },
                    20s))
                    << Operate("TEXT TfrmVarianceCount edtInsertionA").text;
                ASSERT_NO_FATAL_FAILURE(Account());
                lot_.clear();
            } else {
                ASSERT_NO_FATAL_FAILURE(EndLot());
            }
            ASSERT_NO_FATAL_FAILURE(StartLotUnder(c, "LOTB", continued ? kContinued : kStarted));
            break;
        case Flow::EndLot:
            ASSERT_NO_FATAL_FAILURE(StartLotUnder(Condition::Healthy, "LOTA", kStarted));
            ASSERT_NO_FATAL_FAILURE(RunUnits(4));
            ASSERT_NO_FATAL_FAILURE(Insert(4));
            ASSERT_NO_FATAL_FAILURE(EndLotUnder(c));
            ASSERT_NO_FATAL_FAILURE(StartLotUnder(Condition::Healthy, "LOTB", kStarted));
            break;
        case Flow::BagScan:
            ASSERT_NO_FATAL_FAILURE(StartLotUnder(Condition::Healthy, "LOTA", kStarted));
            ASSERT_NO_FATAL_FAILURE(RunUnits(kUnits));
            ASSERT_NO_FATAL_FAILURE(Insert(kUnits));
            ASSERT_NO_FATAL_FAILURE(ScanBagUnder(c, printer));
            ASSERT_NO_FATAL_FAILURE(EndLot());
            ASSERT_NO_FATAL_FAILURE(StartLotUnder(Condition::Healthy, "LOTB", kStarted));
            break;
        case Flow::Units:
            ASSERT_NO_FATAL_FAILURE(StartLotUnder(Condition::Healthy, "LOTA", kStarted));
            ASSERT_NO_FATAL_FAILURE(RunUnitsUnder(c, 8));
            ASSERT_NO_FATAL_FAILURE(Insert(8));
            ASSERT_NO_FATAL_FAILURE(EndLot());
            ASSERT_NO_FATAL_FAILURE(StartLotUnder(Condition::Healthy, "LOTB", kStarted));
            break;
        case Flow::HostLot:
            ASSERT_NO_FATAL_FAILURE(StartLotUnder(Condition::Healthy, "LOTA", kStarted));
            ASSERT_NO_FATAL_FAILURE(RunUnits(4));
            ASSERT_NO_FATAL_FAILURE(Insert(4));
            // The host's order follows the end at once: the count engine has taken the
            // insertions the PLC counted before LOTA ends, as it has by the operator's next start.
            ASSERT_TRUE(kvtest::WaitFor(
                [&] { return Operate("TEXT TfrmVarianceCount edtInsertionA").text == "4"; }, 20s))
                << Operate("TEXT TfrmVarianceCount edtInsertionA").text;
            ASSERT_NO_FATAL_FAILURE(EndLot());
            ASSERT_NO_FATAL_FAILURE(HostStartLotUnder(c, "LOTB"));
            break;
    }
    ASSERT_NO_FATAL_FAILURE(RunUnits(4));
    ASSERT_NO_FATAL_FAILURE(Insert(3));
    // The count engine has taken LOTB's insertions before the lot ends.
    ASSERT_TRUE(kvtest::WaitFor(
        [&] { return Operate("TEXT TfrmVarianceCount edtInsertionA").text == "3"; }, 20s))
        << Operate("TEXT TfrmVarianceCount edtInsertionA").text;
    ASSERT_NO_FATAL_FAILURE(EndLot());

    ExpectLotAgrees("LOTA");
    ExpectLotAgrees("LOTB");
    // Each lot start cleared the last lot's counts once and told the PLC of its lot once; only
    // the scanned bag was labelled, once, and cleared once.
    const bool scanned = flow() == Flow::BagScan;
    EXPECT_EQ(Told("MAILBOX US 129"), 2) << "the lot starts' clears";
    EXPECT_EQ(Told("MAILBOX LN 0"), continued ? 1 : 2) << "the new lots";
    // A continued lot whose host clear was refused had its "LC" taken first; its retry sends
    // it again.
    const long clears = condition() == Condition::ClearRefused ? 2 : 1;
    EXPECT_EQ(Told("MAILBOX LC 0"), continued ? clears : 0) << "the continued lot";
    EXPECT_EQ(Told("MAILBOX LA 0"), continuedLots_) << "the lots continued";
    // "LE" is the main window's end of lot, which none of these flows takes.
    ASSERT_NO_FATAL_FAILURE(Account());
    EXPECT_EQ(std::count_if(told_.begin(), told_.end(),
                            [](const std::string& e) { return e.rfind("MAILBOX LE ", 0) == 0; }),
              0)
        << "ends of lot";
    EXPECT_EQ(Told("MAILBOX US 12"), scanned ? 1 : 0) << "the bag's clear";
    EXPECT_EQ(printer.Jobs().size(), scanned ? 1u : 0u) << "bag labels";

    // Each lot's count report, written at the next lot's start (LOTC's writes LOTB's), divides
    // by that lot's own insertions.
    const std::string next = StartLot();
    ASSERT_TRUE(next == kStarted || next == kContinued) << next << "\n" << AllBoxes();
    for (const char* lot : {"LOTA", "LOTB"}) {
        SCOPED_TRACE(std::string("the count report of ") + lot);
        const std::string counted =
            CountReportText(home_ / "Variance" / (std::string(lot) + ".rtf"));
        EXPECT_NE(counted.find("Insertion\t:  " + std::to_string(inserted_[lot]) + "\n"),
                  std::string::npos)
            << "Variance:" << Listing(home_ / "Variance") << "\n"
            << counted;
    }
}

std::string FlowCaseName(const ::testing::TestParamInfo<FlowCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(
    FlowsUnderConditions, WholeLotFlowTest,
    ::testing::Values(
        FlowCase{"NewLot_Healthy", Flow::NewLot, Condition::Healthy},
        FlowCase{"NewLot_MailboxRefuses", Flow::NewLot, Condition::MailboxRefuses},
        FlowCase{"NewLot_Db1Refuses", Flow::NewLot, Condition::Db1Refuses},
        FlowCase{"NewLot_LinkDown", Flow::NewLot, Condition::LinkDown},
        FlowCase{"NewLot_PlcRestarted", Flow::NewLot, Condition::PlcRestarted},
        FlowCase{"NewLot_KilledOnceStarted", Flow::NewLot, Condition::Killed},
        FlowCase{"NewLot_KilledOnceRegistered", Flow::NewLot, Condition::KilledOnceRegistered},
        FlowCase{"NewLot_NewLotCommandRefused", Flow::NewLot, Condition::NewLotRefused},
        FlowCase{"ContinuedLot_Healthy", Flow::ContinuedLot, Condition::Healthy},
        FlowCase{"ContinuedLot_MailboxRefuses", Flow::ContinuedLot, Condition::MailboxRefuses},
        FlowCase{"ContinuedLot_ClearRefused", Flow::ContinuedLot, Condition::ClearRefused},
        FlowCase{"ContinuedLot_LinkDown", Flow::ContinuedLot, Condition::LinkDown},
        FlowCase{"ContinuedLot_Db1Refuses", Flow::ContinuedLot, Condition::Db1Refuses},
        FlowCase{"ContinuedLot_PlcRestarted", Flow::ContinuedLot, Condition::PlcRestarted},
        FlowCase{"ContinuedLot_KilledOnceStarted", Flow::ContinuedLot, Condition::Killed},
        FlowCase{"EndLot_Healthy", Flow::EndLot, Condition::Healthy},
        FlowCase{"EndLot_MailboxRefuses", Flow::EndLot, Condition::MailboxRefuses},
        FlowCase{"EndLot_Db1Refuses", Flow::EndLot, Condition::Db1Refuses},
        FlowCase{"EndLot_LinkDown", Flow::EndLot, Condition::LinkDown},
        FlowCase{"EndLot_PlcRestarted", Flow::EndLot, Condition::PlcRestarted},
        FlowCase{"BagScan_Healthy", Flow::BagScan, Condition::Healthy},
        FlowCase{"BagScan_MailboxRefuses", Flow::BagScan, Condition::MailboxRefuses},
        FlowCase{"BagScan_LinkDown", Flow::BagScan, Condition::LinkDown},
        FlowCase{"BagScan_PlcRestarted", Flow::BagScan, Condition::PlcRestarted},
        FlowCase{"BagScan_KilledOnceCleared", Flow::BagScan, Condition::Killed},
        FlowCase{"Units_Healthy", Flow::Units, Condition::Healthy},
        FlowCase{"Units_LinkDownAtStartUp", Flow::Units, Condition::LinkDownAtStartUp},
        FlowCase{"Units_Db1Refuses", Flow::Units, Condition::Db1Refuses},
        FlowCase{"Units_LinkDown", Flow::Units, Condition::LinkDown},
        FlowCase{"Units_PlcRestarted", Flow::Units, Condition::PlcRestarted},
        FlowCase{"Units_KilledMidRun", Flow::Units, Condition::Killed},
        FlowCase{"EndLot_KilledOnceEnded", Flow::EndLot, Condition::Killed},
        FlowCase{"EndLot_KilledOnceDone", Flow::EndLot, Condition::KilledAfterDone},
        FlowCase{"EndLot_KilledOnceClosed", Flow::EndLot, Condition::KilledOnceClosed},
        FlowCase{"EndLot_KilledOnceStatsStored", Flow::EndLot, Condition::KilledOnceStatsStored},
        FlowCase{"EndLot_KilledOnceRecorded", Flow::EndLot, Condition::KilledOnceRecorded}),
    FlowCaseName);

// LOTB started by the QM host after the operator's LOTA: the host's order under the condition.
INSTANTIATE_TEST_SUITE_P(
    HostLotUnderConditions, WholeLotFlowTest,
    ::testing::Values(FlowCase{"HostLot_Healthy", Flow::HostLot, Condition::Healthy},
                      FlowCase{"HostLot_MailboxRefuses", Flow::HostLot, Condition::MailboxRefuses},
                      FlowCase{"HostLot_LinkDown", Flow::HostLot, Condition::LinkDown},
                      FlowCase{"HostLot_KilledOnceStarted", Flow::HostLot, Condition::Killed}),
    FlowCaseName);

// ---- The kill sweep ----
// Each flow that counts or records is run healthy once, its durable writes listed (the operator
// socket's WRITES, the settings store's own writer held, so only what the flow flushed itself is
// on disk); then, for each point n of kvtest::sweep::Points, the case runs again in a fresh home,
// the program is killed right after the flow's n-th write, started again and left alone for up
// to a minute as an operator who touches nothing would, and the operator then takes the lot up as
// the station offers it (Continue Lot, a rescan, the host's repeated order) and finishes it. At
// the end each lot has one "started." and one "ended." line and its reports hold what the soft
// PLC sorted in it, the register holds only the numbers of lots that started, the bag has one
// label, and each peer (the QM host on the tester's line, the printer) was told each event once.
// Each point runs in three modes (KillSweep.h): the kill; a power cut (the soft PLC started again
// with a fresh image before the program); and the soft PLC restarted under the program stopped at
// the write, which then goes on, the operator taking the lot up from what it did.
// CI runs one point a flow and mode (KAVRON_SWEEP_SAMPLE more, KAVRON_SWEEP=all every one:
// scripts/kill-sweep).

// Points that fail for a fault not mended yet, by flow and mode (the mode's stream, "EndLot" or
// "EndLot/power-cut"): the write's name and which of the flow's writes of that name it is (1 the
// first). CI's sample leaves them out (the full sweep still runs them). Each says what fails
// there.
// None is open now.
const std::map<std::string, std::vector<std::pair<std::string, int>>> kKillSweepOpenFaults = {};

// Power cuts that still lose a count, by flow: CI's sample leaves these flows' power cuts out;
// the full sweep runs them. None is open now.
const std::set<std::string> kPowerCutOpenFaults = {};

// The current test's failures so far: a sweep names the points that added any.
int FailedParts()
{
    const ::testing::TestResult* r =
        ::testing::UnitTest::GetInstance()->current_test_info()->result();
    int failed = 0;
    for (int i = 0; i < r->total_part_count(); ++i)
        if (r->GetTestPartResult(i).failed()) ++failed;
    return failed;
}

// Each point of a flow run by `point` under a trace that names its write; a point that failed
// is listed at the end with the program's last words (the runs' logs in `home`), for a point
// where it ended otherwise than killed.
void RunSweepPoints(const std::string& flow, const std::vector<std::string>& writes,
                    const std::vector<int>& points, const std::function<void(int)>& point,
                    const fs::path& home, kvtest::sweep::Mode mode = kvtest::sweep::Mode::Kill)
{
    std::string failed;
    for (int n : points) {
        const int before = FailedParts();
        [&] {
            SCOPED_TRACE(std::string(kvtest::sweep::ModeName(mode)) + " at write " +
                         std::to_string(n) + " of " + std::to_string(writes.size()) + ": " +
                         writes[size_t(n - 1)]);
            ASSERT_NO_FATAL_FAILURE(point(n));
        }();
        if (FailedParts() == before) continue;
        failed += " " + std::to_string(n);
        for (const char* log : {"halbreck.log", "halbreck-restarted.log"}) {
            const std::vector<std::string> lines = apptest::ReadLines(home / log);
            std::string tail;
            for (size_t i = lines.size() > 15 ? lines.size() - 15 : 0; i < lines.size(); ++i)
                tail += "    " + lines[i] + "\n";
            std::fprintf(stderr, "kill sweep %s: point %d, %s ends:\n%s", flow.c_str(), n, log,
                         tail.c_str());
        }
    }
    std::fprintf(stderr, "kill sweep %s: points failed:%s\n", flow.c_str(),
                 failed.empty() ? " none" : failed.c_str());
}

int KillSweepSample()
{
    const char* given = std::getenv("KAVRON_SWEEP_SAMPLE");
    return given != nullptr && *given != '\0' ? std::atoi(given) : 1;
}

// The points a mode's stream of a flow of `writes` draws from: every standing cycle hands the soft
// PLC "UB 0", no step of the flow; CI's sample leaves out the open faults.
std::vector<int> SweepCandidates(const std::string& stream, const std::vector<std::string>& writes)
{
    const auto open = kKillSweepOpenFaults.find(stream);
    const auto openFault = [&](int n) {
        if (open == kKillSweepOpenFaults.end()) return false;
        const std::string& name = writes[size_t(n - 1)];
        const int k = int(std::count(writes.begin(), writes.begin() + n, name));
        return std::find(open->second.begin(), open->second.end(), std::make_pair(name, k)) !=
               open->second.end();
    };
    std::vector<int> candidates;
    for (int n = 1; n <= int(writes.size()); ++n)
        if (writes[size_t(n - 1)] != "mailbox UB 0" && (kvtest::sweep::All() || !openFault(n)))
            candidates.push_back(n);
    return candidates;
}

// A setup's own writes among those announced while it ran: the copy of the soft PLC's counts is
// written whenever a read finds them changed, on the reads' clock and not the setup's (the first
// ones after a start land in the setup or before it), so a point there may never be reached.
std::vector<std::string> SetupsOwnWrites(std::vector<std::string> writes)
{
    const std::string copy = "registry.db-counts";
    writes.erase(std::remove_if(writes.begin(), writes.end(),
                                [&](const std::string& w) {
                                    return w.size() >= copy.size() &&
                                           w.compare(w.size() - copy.size(), copy.size(), copy) ==
                                               0;
                                }),
                 writes.end());
    return writes;
}

// A flow's points in each mode, drawn from its healthy `writes` (a standing cycle's "UB 0" is no
// step of the flow; CI's sample leaves out the open faults of kKillSweepOpenFaults) or asked for
// (KAVRON_SWEEP_ONLY), each run by `point`.
void SweepEachMode(const std::string& flow, const std::vector<std::string>& writes,
                   const std::function<void(int, kvtest::sweep::Mode)>& point, const fs::path& home,
                   const std::vector<kvtest::sweep::Mode>& modes = kvtest::sweep::Modes())
{
    for (const kvtest::sweep::Mode mode : modes) {
        const std::string stream = kvtest::sweep::Stream(flow, mode);
        const std::vector<int> candidates = SweepCandidates(stream, writes);
        std::vector<int> points;
        for (int i : kvtest::sweep::Points(stream, int(candidates.size()), KillSweepSample()))
            points.push_back(candidates[size_t(i - 1)]);
        if (const std::optional<std::vector<int>> only = kvtest::sweep::Only(int(writes.size())))
            points = *only;
        RunSweepPoints(
            stream, writes, points, [&](int n) { point(n, mode); }, home, mode);
    }
}

class WholeLotKillSweepTest : public WholeLotFlowTest {
protected:
    const BagKind& Bag() const { return *GetParam().bag; }
    // The units of the scanned bag in the soft PLC.
    long BagCount() { return PlcBit(Bag().word); }

    // The case begun again from nothing: no program, simulators or home left of the last.
    void Fresh()
    {
        TearDown();
        std::error_code ec;
        fs::remove_all(home_, ec);
        lot_.clear();
        sorted_.clear();
        done_ = 0;
        told_.clear();
        continuedLots_ = 0;
        inserted_.clear();
        moreLots_.clear();
        beforeOk_.clear();
        moreModal_.clear();
        slipDb_.reset();
        SetUp();
    }

    // The lots the case starts: LOTA by the operator, then the flow's.
    void Before()
    {
        ASSERT_NO_FATAL_FAILURE(StartLotUnder(Condition::Healthy, "LOTA", kStarted));
        const long units = flow() == Flow::BagScan ? kUnits : 4;
        ASSERT_NO_FATAL_FAILURE(RunUnits(units));
        ASSERT_NO_FATAL_FAILURE(Insert(units));
        switch (flow()) {
            case Flow::NewLot:
                ASSERT_NO_FATAL_FAILURE(EndLot());
                break;
            case Flow::ContinuedLot:
                // A continued lot ends the open one itself.
                ASSERT_NO_FATAL_FAILURE(Account());
                break;
            case Flow::HostLot:
                // The count engine has taken LOTA's insertions before it ends, as it has by the
                // operator's next start.
                ASSERT_TRUE(kvtest::WaitFor(
                    [&] { return Operate("TEXT TfrmVarianceCount edtInsertionA").text == "4"; },
                    20s));
                ASSERT_NO_FATAL_FAILURE(EndLot());
                break;
            case Flow::EndLot:
                ASSERT_NO_FATAL_FAILURE(Account());
                ExpectDisplayEqualsPlc();
                // The watcher's end needs no window of the operator's.
                if (!GetParam().byWatcher)
                    ASSERT_NO_FATAL_FAILURE(Steps({ThroughStartLot("btnEndLot").front()}));
                break;
            case Flow::BagScan:
                ASSERT_NO_FATAL_FAILURE(Account());
                ExpectDisplayEqualsPlc();
                if (&Bag() != &kSortBinBag) {
                    // The bag's units, posted as a counter change, and the program's copy of
                    // them: its bag is known by it.
                    ASSERT_TRUE(plcControl_.Command(std::string("SET ") + Bag().word + " 5").ok);
                    ASSERT_TRUE(plcControl_.Command("SET DB1.DBX4.0 1").ok);
                    const std::string shown = std::string("TEXT ") + Bag().display;
                    if (*Bag().display != '\0')
                        ASSERT_TRUE(
                            kvtest::WaitFor([&] { return Operate(shown).text == "5"; }, 30s))
                            << Bag().display << ": " << Operate(shown).text;
                }
                ASSERT_EQ(BagCount(), 5);
                if (Bag().binSlip) ASSERT_NO_FATAL_FAILURE(WaitForTheTestersBinSummary("LOTA"));
                // A bag is scanned only with the machine stopped: the scan waits for a standing
                // cycle since the stop; a scan arriving before would be refused as the machine
                // running.
                ASSERT_TRUE(StandingCycleSeen()) << "no standing cycle after the stop";
                break;
            case Flow::Units:
                FAIL() << "no sweep of the units' run";
        }
    }

    // The flow's step as the operator, the host or the scanner takes it; `done` says when the
    // healthy step has ended.
    void Take()
    {
        switch (flow()) {
            case Flow::NewLot:
            case Flow::ContinuedLot:
                (void)Operate("MENU frmMainForm mnuStartLot");
                break;
            case Flow::EndLot:
                if (GetParam().byWatcher)
                    EndLotByTheWatcher();
                else
                    (void)Operate(ThroughStartLot("btnEndLot").back());
                break;
            case Flow::BagScan:
                (void)handheld_.Command(std::string("SCAN ") + Bag().scan);
                break;
            case Flow::HostLot:
                OrderHostLot("LOTB");
                break;
            case Flow::Units:
                break;
        }
    }

    // The main window's End Lot: "LE" and Auto Run, the machine running its track clear; the
    // operator stops it, and the watcher, having seen it run and stand, ends the lot (its
    // confirmation shows). A run the soft PLC did not take (the stop just before still held), or
    // one stopped before the watcher saw it, the operator starts again by Auto Run once its
    // button is back, and stops again. Only the operator socket and the boxes' file are used:
    // the case's thread may meanwhile have the soft PLC replaced, and a program killed or
    // stopped under it ends the wait.
    void EndLotByTheWatcher()
    {
        const auto status = [&] {
            const auto shown = Operate("TEXT frmMainForm labelMachineStatus");
            return shown.ok ? shown.text : std::string();
        };
        const std::string confirm = "Confirm: End Lot?";
        const size_t asked = BoxCount(confirm);
        if (!Operate("CLICK frmMainForm btnEndLot").ok) return;
        bool ran = false;
        auto stood = std::chrono::steady_clock::time_point();
        (void)kvtest::WaitFor(
            [&] {
                if (BoxCount(confirm) > asked) return true;
                const std::string now = status();
                if (now.empty()) return true;
                const bool running = now.rfind("RUN", 0) == 0;
                if (running) ran = true;
                if (!ran) {
                    (void)Operate("CLICK frmMainForm btnAutoRun");
                } else if (running) {
                    (void)Operate("CLICK frmMainForm btnStopRun");
                    stood = std::chrono::steady_clock::now();
                } else if (std::chrono::steady_clock::now() - stood > 5s) {
                    ran = false;  // stood this long without the end: run it again
                }
                return false;
            },
            90s);
    }

    bool Done(const printersim::PrintServer& printer, size_t endedBefore)
    {
        switch (flow()) {
            case Flow::NewLot:
                return Operate("TEXT frmStartLot paMessage").text == kStarted;
            case Flow::ContinuedLot:
                return Operate("TEXT frmStartLot paMessage").text == kContinued;
            case Flow::EndLot:
                return BoxCount(kEnded) == endedBefore + 1;
            case Flow::BagScan:
                return BagCount() == 0 && printer.Jobs().size() == (Bag().labelled ? 1u : 0u) &&
                       Operate("PING").ok;
            case Flow::HostLot:
                return !HostAnswer().empty();
            case Flow::Units:
                break;
        }
        return true;
    }

    // Lines of the lot history that read exactly `line`.
    size_t HistoryLines(const std::string& line)
    {
        size_t n = 0;
        for (const std::string& l : apptest::ReadLines(home_ / "LotInfo.Log"))
            if (l.find(line) != std::string::npos) ++n;
        return n;
    }

    // The flow healthy: its writes, one a line, from the moment its step is taken until it has
    // ended.
    std::vector<std::string> LearnWrites(const printersim::PrintServer& printer)
    {
        std::vector<std::string> writes;
        [&] {
            ASSERT_NO_FATAL_FAILURE(Steps({"STORE HOLD", "WRITES"}));
            const size_t ended = BoxCount(kEnded);
            std::thread taken([&] { Take(); });
            taken.join();
            ASSERT_TRUE(kvtest::WaitFor([&] { return Done(printer, ended); }, 120s)) << AllBoxes();
            const auto listed = Operate("WRITES");
            ASSERT_TRUE(listed.ok) << listed.text;
            writes = listed.lines;
            ASSERT_NO_FATAL_FAILURE(Steps({"STORE FREE"}));
            if (flow() == Flow::EndLot) lot_.clear();
            if (flow() == Flow::NewLot || flow() == Flow::ContinuedLot || flow() == Flow::HostLot)
                lot_ = "LOTB";
            ASSERT_NO_FATAL_FAILURE(Account());
        }();
        return writes;
    }

    std::vector<std::string> writes_;  // the flow's writes, healthy

    // The flow's step killed right after its n-th write, the program started again and left
    // alone, then the lot taken up as the station offers it.
    void KilledAt(int n, const printersim::PrintServer& printer)
    {
        bagAfterRestart_ = -1;
        recordedBeforeCut_ = false;
        if (mode_ == kvtest::sweep::Mode::PlcRestart) {
            ASSERT_NO_FATAL_FAILURE(RestartedAt(n, printer));
            return;
        }
        ASSERT_NO_FATAL_FAILURE(Steps({"STORE HOLD", kvtest::sweep::KillAt(writes_, n)}));
        env_["KAVRON_TEST_MODAL"] = ModalScript({"LOTB"});
        std::thread taken([&] { Take(); });
        const int status = program_->Wait(std::chrono::seconds(120));
        taken.join();
        ASSERT_EQ(status, 128 + SIGKILL) << "the kill point was never reached\n" << AllBoxes();
        // A power cut takes the soft PLC's image with the program.
        if (mode_ == kvtest::sweep::Mode::PowerCut) ASSERT_NO_FATAL_FAILURE(ReplaceSoftPlc());
        if (flow() == Flow::BagScan) clearsBeforeRestart_ = Told(Bag().clear);
        const size_t continuedBefore =
            HistoryLines("LotID LOTA continued.") + HistoryLines("LotID LOTB continued.");
        const bool aOpen = HistoryLines("LotID LOTA started.") > HistoryLines("LotID LOTA ended.");
        const bool bOpen = HistoryLines("LotID LOTB started.") > HistoryLines("LotID LOTB ended.");
        const bool labelOut = !printer.Jobs().empty();
        const size_t boxesBefore = BoxTexts().size();
        ASSERT_NO_FATAL_FAILURE(RunProgram("halbreck-restarted.log"));
        ASSERT_NO_FATAL_FAILURE(LogIn());
        if (mode_ == kvtest::sweep::Mode::PowerCut && flow() == Flow::BagScan) {
            ASSERT_NO_FATAL_FAILURE(AwaitTheCarry(boxesBefore));
            // The bag's record said its label out (or, with no label, its clear sent): its
            // units are the label's, and the fresh soft PLC starts the bin's next bag at 0. Given
            // them back, they would be counted again into the next bag, whose label the operator
            // has no reason to doubt.
            recordedBeforeCut_ = BagRecordedBefore(n);
            if (recordedBeforeCut_)
                EXPECT_EQ(bagAfterRestart_, 0)
                    << "the fresh soft PLC was given the labelled bag's units back";
        }

        // The operator touches nothing: a lot open on disk is held for Continue Lot ("continued."),
        // an End Lot under way is completed on its own.
        const fs::path stats = home_ / "MachineReport" / "LotReport";
        const auto settled = [&](const std::string& lot) {
            return (HistoryLines("LotID " + lot + " ended.") > 0 &&
                    !OnlyFile(stats, lot + R"(_.*\.txt)").empty()) ||
                   HistoryLines("LotID LOTA continued.") + HistoryLines("LotID LOTB continued.") >
                       continuedBefore;
        };
        // The lot the flow may have left open: End Lot's and a bag's lot, else the lot started.
        const std::string open = flow() == Flow::EndLot || flow() == Flow::BagScan ? "LOTA"
                                 : bOpen                                           ? "LOTB"
                                 : aOpen                                           ? "LOTA"
                                                                                   : "";
        lot_.clear();
        if (!open.empty()) {
            EXPECT_TRUE(kvtest::WaitFor([&] { return settled(open); }, 60s))
                << "lot " << open << " neither continued nor ended a minute after the restart\n"
                << ReadFile(home_ / "LotInfo.Log");
        }
        ASSERT_NO_FATAL_FAILURE(Account());
        if (HistoryLines("LotID LOTA continued.") + HistoryLines("LotID LOTB continued.") >
            continuedBefore) {
            lot_ = open;
            ASSERT_NO_FATAL_FAILURE(ContinueLot());
        } else if (!open.empty()) {
            lot_.clear();  // ended by the restart
        }
        ASSERT_NO_FATAL_FAILURE(TakeUpTheRest(labelOut));
    }

    // The flow's step with the soft PLC restarted right after its n-th write, the program
    // stopped there meanwhile and then going on; once the step is through (or has told why
    // not), the lot taken up as the station offers it.
    void RestartedAt(int n, const printersim::PrintServer& printer)
    {
        const size_t ended = BoxCount(kEnded);
        const size_t boxes = BoxTexts().size();
        ASSERT_NO_FATAL_FAILURE(Steps({kvtest::sweep::KillAt(writes_, n, "STOPAT")}));
        std::thread taken([&] { Take(); });
        const bool stopped =
            kvtest::WaitFor([&] { return kvtest::sweep::Stopped(program_->pid()); }, 120s);
        if (stopped) {
            [&] { ASSERT_NO_FATAL_FAILURE(ReplaceSoftPlc()); }();
            program_->Signal(SIGCONT);
        }
        // The program takes the new soft PLC up: the start's sends go to it again (the bin
        // limit among them).
        EXPECT_TRUE(stopped && kvtest::WaitFor([&] { return !Limits().empty(); }, 60s))
            << "the restarted soft PLC was never given the start's sends\n"
            << AllBoxes();
        taken.join();
        ASSERT_TRUE(stopped) << "the stop point was never reached\n" << AllBoxes();
        ASSERT_FALSE(HasFatalFailure());
        // The step goes on against the new soft PLC: through, or a box of its own (the restart's
        // own box, which tells what went back, is no answer of the step).
        const auto told = [&] {
            std::vector<std::string> shown = BoxTexts();
            for (size_t i = boxes; i < shown.size(); ++i)
                if (shown[i].rfind("PC-PLC Link: The soft PLC has been restarted", 0) != 0)
                    return true;
            return false;
        };
        EXPECT_TRUE(kvtest::WaitFor([&] { return Done(printer, ended) || told(); }, 60s))
            << "the step neither ended nor told why a minute after the restart\n"
            << AllBoxes();
        ASSERT_TRUE(Operate("PING").ok);
        ASSERT_NO_FATAL_FAILURE(Account());
        const auto open = [&](const std::string& lot) {
            return HistoryLines("LotID " + lot + " started.") >
                   HistoryLines("LotID " + lot + " ended.");
        };
        lot_ = open("LOTB") ? "LOTB" : open("LOTA") ? "LOTA" : "";
        if (flow() == Flow::BagScan) bagAfterRestart_ = BagCount();
        ASSERT_NO_FATAL_FAILURE(TakeUpTheRest(!printer.Jobs().empty()));
    }
    // The bag's count in the restarted soft PLC once the step was through; -1 with no restart.
    long bagAfterRestart_ = -1;
    // A power cut came once the bag's record said it labelled (or, with no label, cleared);
    // the bag's clears the soft PLC before it had taken.
    bool recordedBeforeCut_ = false;
    long clearsBeforeRestart_ = 0;

    // The flow's n-th write is the bag's record of its label (the first record after the label
    // went to the printer; a bag with no label, the record of its clear), or after it, and
    // before the clear went to the soft PLC.
    bool BagRecordedBefore(int n) const
    {
        const auto from = [&](size_t at, const std::string& start) {
            while (at < writes_.size() && writes_[at].rfind(start, 0) != 0) ++at;
            return at;
        };
        const size_t label = Bag().labelled ? from(0, "frame printer") : 0;
        const size_t record = from(label, "store flush");
        const size_t clear = from(record, "mailbox" + std::string(Bag().clear).substr(7));
        return clear < writes_.size() && size_t(n - 1) >= record && size_t(n - 1) < clear;
    }

    // After a power cut: the new process has given the fresh soft PLC what its counts copy
    // holds (the restart's box, and two calls on the bag's block since the soft PLC started: the
    // first read of a block looks at what the new soft PLC holds, then adds or reads; a block
    // read seldom, as DB84, is carried at its own first read and not by the box's), and the
    // bag's count it was left with is noted.
    void AwaitTheCarry(size_t boxesBefore)
    {
        const auto told = [&] {
            const std::vector<std::string> shown = BoxTexts();
            for (size_t i = boxesBefore; i < shown.size(); ++i)
                if (shown[i].rfind("PC-PLC Link: The soft PLC has been restarted", 0) == 0)
                    return true;
            return false;
        };
        ASSERT_TRUE(kvtest::WaitFor(told, 60s))
            << "the fresh soft PLC was never given the lot's counts\n"
            << AllBoxes();
        const std::string word = Bag().word;
        const std::string block = "CALLS " + word.substr(0, word.find('.'));
        ASSERT_TRUE(kvtest::WaitFor([&] { return plcControl_.Number(block) >= 2; }, 20s))
            << block << ": " << plcControl_.Number(block);
        bagAfterRestart_ = BagCount();
    }

    // What the flow had still to do, the operator (or the host) does again; labelOut: the bag's
    // label is with the printer.
    void TakeUpTheRest(bool labelOut)
    {
        switch (flow()) {
            case Flow::NewLot:
            case Flow::ContinuedLot:
                if (lot_ == "LOTA" && flow() == Flow::NewLot) ASSERT_NO_FATAL_FAILURE(EndLot());
                if (HistoryLines("LotID LOTB started.") == 0) {
                    lot_.clear();
                    ASSERT_EQ(StartLot(), flow() == Flow::NewLot ? kStarted : kContinued)
                        << AllBoxes();
                }
                lot_ = "LOTB";
                break;
            case Flow::HostLot:
                if (lot_ == "LOTA") ASSERT_NO_FATAL_FAILURE(EndLot());
                if (HostAnswer() != ",LOTB,DEMO-SOT23,A") {
                    // The host had no answer, or a refusal (a soft PLC restarted under the start
                    // may refuse one of its sends: the start tells so and begins nothing): it
                    // orders the lot again and is answered as the first order would have been,
                    // whether that order started the lot or not (the lot's one "started." is
                    // checked at the end).
                    EXPECT_EQ(HostNewLot("LOTB"), ",LOTB,DEMO-SOT23,A") << AllBoxes();
                }
                lot_ = "LOTB";
                break;
            case Flow::EndLot:
                if (HistoryLines("LotID LOTA ended.") == 0 || lot_ == "LOTA") {
                    lot_ = "LOTA";
                    ASSERT_NO_FATAL_FAILURE(EndLot());
                }
                lot_.clear();
                ASSERT_EQ(StartLot(), kStarted) << AllBoxes();
                lot_ = "LOTB";
                break;
            case Flow::BagScan:
                if (!labelOut || BagCount() != 0) {
                    // A reject bin is scanned only with the machine stopped: the rescan waits
                    // for a standing cycle ("UB 0") of the restarted program, which has read
                    // the machine stopped since its start's reset of the link's state.
                    ASSERT_NO_FATAL_FAILURE(Account());
                    EXPECT_TRUE(StandingCycleSeen()) << "no standing cycle after the restart";
                    ASSERT_TRUE(handheld_.Command(std::string("SCAN ") + Bag().scan).ok);
                    EXPECT_TRUE(kvtest::WaitFor([&] { return BagCount() == 0; }, 30s))
                        << AllBoxes();
                    ASSERT_TRUE(Operate("PING").ok);
                }
                break;
            case Flow::Units:
                break;
        }
        ASSERT_NO_FATAL_FAILURE(Account());
    }

    // The rest of the case once the flow has ended.
    void After()
    {
        if (flow() == Flow::BagScan) {
            ASSERT_NO_FATAL_FAILURE(EndLot());
        }
        if (flow() == Flow::EndLot || flow() == Flow::BagScan) {
            if (lot_ != "LOTB") {
                lot_.clear();
                ASSERT_EQ(StartLot(), kStarted) << AllBoxes();
                lot_ = "LOTB";
                ASSERT_NO_FATAL_FAILURE(Account());
            }
        }
        ASSERT_NO_FATAL_FAILURE(RunUnits(4));
        ASSERT_NO_FATAL_FAILURE(Account());
        // Only LOTB's units are in the bins: no count went back from a copy of LOTA's.
        ExpectDisplayEqualsPlc(sorted_["LOTB"]);
        ASSERT_NO_FATAL_FAILURE(EndLot());
    }

    // What every run of the case, healthy or killed, ends with. label: the healthy run's bag label.
    void ExpectAgrees(const printersim::PrintServer& printer, const std::string& label)
    {
        ExpectLotAgrees("LOTA");
        ExpectLotAgrees("LOTB");
        std::string register_;
        std::error_code ec;
        for (fs::directory_iterator it(home_ / "LotID.DB", ec), end; !ec && it != end;
             it.increment(ec))
            register_ += " " + it->path().filename().string();
        EXPECT_EQ(register_.find("LOTA.dat") != std::string::npos, true) << register_;
        EXPECT_EQ(register_.find("LOTB.dat") != std::string::npos, true) << register_;
        EXPECT_EQ(std::count(register_.begin(), register_.end(), ' '), 2)
            << "only the lots that started hold their numbers:" << register_;
        const std::vector<std::string> jobs = printer.Jobs();
        if (flow() == Flow::BagScan) {
            EXPECT_EQ(jobs.size(), Bag().labelled ? 1u : 0u) << "the bag's labels";
            if (!jobs.empty() && !label.empty()) EXPECT_EQ(jobs[0], label) << "the bag's label";
            const long clears = Told(Bag().clear);
            if (bagAfterRestart_ < 0) {
                EXPECT_EQ(clears, 1) << "the bag's clear";
            } else {
                // A clear posted as the soft PLC went may be lost with it, untaken or taken with
                // its log: the new one then starts the bag at 0 and must be given none of it back.
                // So may a power cut after the label and before the clear: the fresh soft PLC
                // holds none of the labelled bag, as its clear would have left it.
                EXPECT_LE(clears, 1) << "the bag's clear";
                // A bag the fresh soft PLC holds none of is not cleared again by a rescan (a
                // multi-bin's carry is met at its scan's read, so this is where its given-back
                // units show).
                if (recordedBeforeCut_)
                    EXPECT_EQ(clears, clearsBeforeRestart_)
                        << "the bag's clear sent again after the cut, its record made before it";
                if (clears == 0)
                    EXPECT_EQ(bagAfterRestart_, 0)
                        << "the restarted soft PLC was given the cleared bag's count back";
            }
        } else {
            EXPECT_EQ(jobs.size(), 0u) << "labels of no bag";
        }
        // The slip's row stored once, with the tester's grouping of the bin and the bag's count.
        if (flow() == Flow::BagScan && Bag().binSlip && slipDb_)
            EXPECT_EQ(kvtest::JoinedRows(*slipDb_,
                                         "SELECT LotNo, GroupingNo, HardBin, Quantity, BagNo "
                                         "FROM BinSlipInfo ORDER BY Id"),
                      std::vector<std::string>{"LOTA;G-TEST;12;5;1;"});
        // The main window's End Lot reached the soft PLC once ("LE"), none of the other flows'
        // steps sent it. A soft PLC restarted right after it may have gone before it took it.
        Account();
        const long ends = std::count_if(told_.begin(), told_.end(), [](const std::string& e) {
            return e.rfind("MAILBOX LE ", 0) == 0;
        });
        if (!GetParam().byWatcher)
            EXPECT_EQ(ends, 0) << "ends of lot";
        else if (mode_ == kvtest::sweep::Mode::PlcRestart)
            EXPECT_LE(ends, 1) << "ends of lot";
        else
            EXPECT_EQ(ends, 1) << "ends of lot";
        // The QM host behind tester 1's line is answered once with the start of its lot, also
        // when a kill kept the answer from it and it ordered the lot again.
        if (flow() == Flow::HostLot) {
            const std::vector<std::string> heard = tester_.Command("LOG").lines;
            std::string all;
            for (const std::string& line : heard) all += "  " + line + "\n";
            const long starts =
                std::count(heard.begin(), heard.end(), "<ESC>LNP,LOTB,DEMO-SOT23,A<CR><LF>");
            EXPECT_EQ(starts, 1) << "the host's start; tester 1 heard since the last order:\n"
                                 << all;
        }
    }
};

TEST_P(WholeLotKillSweepTest, KillSweepEachWriteOfTheFlowLeavesTheLotsWhole)
{
    if (!GetParam().sampled && !kvtest::sweep::All() && !kvtest::sweep::Only(1))
        GTEST_SKIP() << GetParam().name << " is swept by scripts/kill-sweep only";
    std::vector<std::string> writes;
    std::string label;
    {
        SCOPED_TRACE("the flow healthy");
        printersim::PrintServer printer(printersim::PrintServer::Options{});
        ASSERT_NO_FATAL_FAILURE(Begin(printer));
        ASSERT_NO_FATAL_FAILURE(Before());
        writes = LearnWrites(printer);
        writes_ = writes;
        ASSERT_FALSE(HasFailure());
        // The frames that tell a peer of the flow's event are kill points too: the bag's label
        // to the printer, the answer to the QM host's order on tester 1's line.
        const auto wrote = [&](const std::string& start) {
            return std::any_of(writes.begin(), writes.end(),
                               [&](const std::string& w) { return w.rfind(start, 0) == 0; });
        };
        if (flow() == Flow::BagScan && Bag().labelled)
            EXPECT_TRUE(
                wrote(Bag().binSlip ? "frame printer N<CR><LF>" : "frame printer <LF>S3<LF>"));
        if (flow() == Flow::BagScan && Bag().binSlip)
            EXPECT_TRUE(wrote("frame database BinSlipInfo LOTA bag 1"));
        if (flow() == Flow::HostLot)
            EXPECT_TRUE(wrote("frame tester1 <ESC>LNP,LOTB,DEMO-SOT23,A<CR><LF>"));
        if (flow() == Flow::BagScan && !printer.Jobs().empty()) label = printer.Jobs()[0];
        ASSERT_NO_FATAL_FAILURE(After());
        ASSERT_NO_FATAL_FAILURE(ExpectAgrees(printer, label));
    }
    std::string listed;
    for (size_t i = 0; i < writes.size(); ++i)
        listed += "  " + std::to_string(i + 1) + " " + writes[i] + "\n";
    std::fprintf(stderr, "kill sweep %s: the flow's writes\n%s", GetParam().name, listed.c_str());
    // CI's sample is drawn from the points whose faults are mended; the full sweep runs all.
    for (const kvtest::sweep::Mode mode : kvtest::sweep::Modes()) {
        const std::string stream = kvtest::sweep::Stream(GetParam().name, mode);
        if (mode == kvtest::sweep::Mode::PowerCut && !kvtest::sweep::All() &&
            !kvtest::sweep::Only(1) && kPowerCutOpenFaults.count(GetParam().name)) {
            std::fprintf(stderr, "kill sweep %s: left to scripts/kill-sweep (a count lost)\n",
                         stream.c_str());
            continue;
        }
        const std::vector<int> candidates = SweepCandidates(stream, writes);
        std::vector<int> points;
        for (int i : kvtest::sweep::Points(stream, int(candidates.size()), KillSweepSample()))
            points.push_back(candidates[size_t(i - 1)]);
        // KAVRON_SWEEP_ONLY=n,m,...: those points alone (a failed point run again).
        if (const std::optional<std::vector<int>> only = kvtest::sweep::Only(int(writes.size()))) {
            points.clear();
            for (int n : *only)
                if (writes[size_t(n - 1)] != "mailbox UB 0") points.push_back(n);
        }
        std::string chosen;
        for (int n : points) chosen += " " + std::to_string(n);
        std::fprintf(stderr, "kill sweep %s: %s right after writes%s\n", stream.c_str(),
                     kvtest::sweep::ModeName(mode), chosen.empty() ? " none" : chosen.c_str());
        mode_ = mode;
        RunSweepPoints(
            stream, writes, points,
            [&](int n) {
                ASSERT_NO_FATAL_FAILURE(Fresh());
                printersim::PrintServer printer(printersim::PrintServer::Options{});
                ASSERT_NO_FATAL_FAILURE(Begin(printer));
                ASSERT_NO_FATAL_FAILURE(Before());
                ASSERT_NO_FATAL_FAILURE(KilledAt(n, printer));
                ASSERT_NO_FATAL_FAILURE(After());
                ExpectAgrees(printer, label);
            },
            home_, mode);
    }
}

INSTANTIATE_TEST_SUITE_P(KillSweep, WholeLotKillSweepTest,
                         ::testing::Values(FlowCase{"NewLot", Flow::NewLot, Condition::Healthy},
                                           FlowCase{"ContinuedLot", Flow::ContinuedLot,
                                                    Condition::Healthy},
                                           FlowCase{"HostLot", Flow::HostLot, Condition::Healthy},
                                           FlowCase{"EndLot", Flow::EndLot, Condition::Healthy},
                                           FlowCase{"BagScan", Flow::BagScan, Condition::Healthy},
                                           FlowCase{"BagScanContainer", Flow::BagScan,
                                                    Condition::Healthy, &kContainerBag},
                                           FlowCase{"BagScanOtherRejectBin", Flow::BagScan,
                                                    Condition::Healthy, &kOtherRejectBag, false},
                                           FlowCase{"BagScanVisionRejectBin", Flow::BagScan,
                                                    Condition::Healthy, &kVisionRejectBag, false},
                                           FlowCase{"BagScanMultiBin", Flow::BagScan,
                                                    Condition::Healthy, &kMultiBinBag, false}),
                         FlowCaseName);

// The flows the station takes beside the operator's lot window: the worker's watcher ending the
// lot after the main window's End Lot, and a full bin's scan with bin slips on (its slip and its
// row in the slips' database).
INSTANTIATE_TEST_SUITE_P(KillSweepWatcherAndSlips, WholeLotKillSweepTest,
                         ::testing::Values(FlowCase{"EndLotByTheWatcher", Flow::EndLot,
                                                    Condition::Healthy, &kSortBinBag, true, true},
                                           FlowCase{"BinSlipScan", Flow::BagScan,
                                                    Condition::Healthy, &kBinSlipBag}),
                         FlowCaseName);

// Units the soft PLC moves into a bag of another kind while its label is with a slow printer
// (the machine standing), or into a multi-bin between its scan's read and its clear (it has no
// label), are not the bag's: the label says 5, and the clear leaves the 2 that came after it in
// the bag's word for the next bag, in the soft PLC and in the program's copy.
class WholeLotBagGiveBackTest : public WholeLotKillSweepTest {};

TEST_P(WholeLotBagGiveBackTest, UnitsThatReachABagWhileItsLabelPrintsStayInItAfterItsClear)
{
    printersim::PrintServer printer(Talking());
    ASSERT_NO_FATAL_FAILURE(Begin(printer));
    ASSERT_NO_FATAL_FAILURE(Before());
    ASSERT_TRUE(plcControl_.Command("LOG CLEAR").ok);
    const std::string scan = std::string("SCAN ") + Bag().scan;
    const std::string moved = std::string("BUMP ") + Bag().word + " 2";
    if (Bag().labelled) {
        ASSERT_TRUE(handheld_.Command(scan).ok);
        ASSERT_TRUE(printer.WaitForJobsRead(1, 30000)) << AllBoxes();
        ASSERT_TRUE(plcControl_.Command(moved).ok);
        printer.SetChatter(0);
    } else {
        // Held at the durable record of its clear, which the scan makes after its read.
        ASSERT_NO_FATAL_FAILURE(Steps({"STORE HOLD", "STOPAT 1 store flush"}));
        ASSERT_TRUE(handheld_.Command(scan).ok);
        ASSERT_TRUE(kvtest::WaitFor([&] { return kvtest::sweep::Stopped(program_->pid()); }, 30s))
            << AllBoxes();
        ASSERT_TRUE(plcControl_.Command(moved).ok);
        program_->Signal(SIGCONT);
    }
    ASSERT_TRUE(kvtest::WaitFor([&] { return PlcLogHas(Bag().clear); }, 30s)) << AllBoxes();
    // The program's copy of a container follows the soft PLC's sorter changes alone.
    if (*Bag().display != '\0' && &Bag() != &kContainerBag) {
        const std::string shown = std::string("TEXT ") + Bag().display;
        EXPECT_TRUE(kvtest::WaitFor([&] { return Operate(shown).text == "2"; }, 30s))
            << Bag().display << ": " << Operate(shown).text;
    }
    EXPECT_TRUE(kvtest::WaitFor([&] { return BagCount() == 2; }, 30s))
        << "the units after the label's count: " << BagCount();
    ASSERT_TRUE(plcControl_.Command("SYNC 20").ok);
    EXPECT_EQ(BagCount(), 2);
    EXPECT_EQ(Count(PlcLog(), Bag().clear), 1);
    const std::vector<std::string> jobs = printer.Jobs();
    ASSERT_EQ(jobs.size(), Bag().labelled ? 1u : 0u);
    if (!jobs.empty()) EXPECT_NE(jobs[0].find("\"5\""), std::string::npos) << jobs[0];
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, WholeLotBagGiveBackTest,
    ::testing::Values(
        FlowCase{"Container", Flow::BagScan, Condition::Healthy, &kContainerBag},
        FlowCase{"OtherRejectBin", Flow::BagScan, Condition::Healthy, &kOtherRejectBag},
        FlowCase{"VisionRejectBin", Flow::BagScan, Condition::Healthy, &kVisionRejectBag},
        FlowCase{"MultiBin", Flow::BagScan, Condition::Healthy, &kMultiBinBag}),
    FlowCaseName);

// High-yield can 7, whose block the program reads only on a sorter change: the operator's clear
// of it taken by the soft PLC, 3 units into it before the program reads it again, the operator's
// second clear handed to a soft PLC that has not taken it yet (its mailbox held) and the can read
// meanwhile (a sorter change), then the soft PLC restarted with a fresh image. The 3 went with
// the second clear, so the new soft PLC is given none of them back.
class WholeLotCanClearTest : public WholeLotKillSweepTest {};

TEST_P(WholeLotCanClearTest, ACanClearedAgainBeforeItsNextReadGivesARestartedSoftPlcNoneOfIt)
{
    printersim::PrintServer printer(printersim::PrintServer::Options{});
    ASSERT_NO_FATAL_FAILURE(Begin(printer));
    ASSERT_NO_FATAL_FAILURE(Before());
    const std::string shown = std::string("TEXT ") + Bag().display;
    const std::string clear = std::string("DBLCLICK ") + Bag().display;
    // The standing machine's cycle posts its "UB" now and then: a clear that finds it still in
    // the mailbox is refused, and pressed again.
    ASSERT_NO_FATAL_FAILURE(Steps({"SHOW frmDisplayBinsQty"}));
    for (int press = 0; press < 5 && BagCount() != 0; ++press) {
        ASSERT_NO_FATAL_FAILURE(Steps({clear}));
        (void)kvtest::WaitFor([&] { return BagCount() == 0; }, 5s);
    }
    ASSERT_EQ(BagCount(), 0) << AllBoxes();
    ASSERT_TRUE(plcControl_.Command(std::string("BUMP ") + Bag().word + " 3").ok);

    // The soft PLC leaves the clear untaken and takes the cycle's "UB"s; a press that found a
    // "UB" not yet taken is refused and pressed again.
    ASSERT_TRUE(plcControl_.Command("MAILBOX HOLD UH").ok);
    bool held = false;
    for (int press = 0; press < 5 && !held; ++press) {
        ASSERT_NO_FATAL_FAILURE(Steps({clear}));
        held = kvtest::WaitFor([&] { return PlcBit("DB9.DBW14") == ('U' << 8 | 'H'); }, 2s);
    }
    ASSERT_TRUE(held) << "the clear waits in the mailbox: DB9.DBW14 " << PlcBit("DB9.DBW14") << "\n"
                      << AllBoxes();
    ASSERT_TRUE(plcControl_.Command("SET DB1.DBX4.0 1").ok);
    ASSERT_TRUE(kvtest::WaitFor([&] { return Operate(shown).text == "3"; }, 30s))
        << Bag().display << ": " << Operate(shown).text;
    ASSERT_EQ(BagCount(), 3) << "the clear not taken yet";

    ASSERT_NO_FATAL_FAILURE(ReplacePlcProcessAndWaitForItsCarry());
    // The can's block goes with the lot's counts, before the box.
    ASSERT_TRUE(plcControl_.Command("SYNC 20").ok);
    EXPECT_EQ(BagCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, WholeLotCanClearTest,
                         ::testing::Values(FlowCase{"Container", Flow::BagScan, Condition::Healthy,
                                                    &kContainerBag}),
                         FlowCaseName);

// The same kept units over a kill once the clear is posted, for a bag whose word is one of the
// lot's counters (an other-reject bin's reject place): the process after the kill gives the 2
// back, once.
class WholeLotBagKeptOverAKillTest : public WholeLotKillSweepTest {};

TEST_P(WholeLotBagKeptOverAKillTest, UnitsKeptOverABagsClearAreGivenBackByTheProcessAfterAKill)
{
    printersim::PrintServer printer(Talking());
    ASSERT_NO_FATAL_FAILURE(Begin(printer));
    ASSERT_NO_FATAL_FAILURE(Before());
    ASSERT_TRUE(plcControl_.Command("LOG CLEAR").ok);
    ASSERT_TRUE(handheld_.Command(std::string("SCAN ") + Bag().scan).ok);
    ASSERT_TRUE(printer.WaitForJobsRead(1, 30000)) << AllBoxes();
    ASSERT_TRUE(plcControl_.Command(std::string("BUMP ") + Bag().word + " 2").ok);
    // Killed at the clear's post, before the read that gives the 2 back.
    const std::string clear = Bag().clear;
    ASSERT_NO_FATAL_FAILURE(Steps({"KILLAT 1 mailbox " + clear.substr(8)}));
    printer.SetChatter(0);
    ASSERT_EQ(program_->Wait(), 128 + SIGKILL);
    ASSERT_TRUE(kvtest::WaitFor([&] { return PlcLogHas(clear); }, 30s));
    ASSERT_EQ(BagCount(), 0) << "the clear taken with no program to give the 2 back";

    ASSERT_NO_FATAL_FAILURE(RunProgram("halbreck-restarted.log"));
    EXPECT_TRUE(kvtest::WaitFor([&] { return BagCount() == 2; }, 30s))
        << "the units after the label's count: " << BagCount();
    ASSERT_TRUE(plcControl_.Command("SYNC 20").ok);
    EXPECT_EQ(BagCount(), 2) << "given back once";
    EXPECT_EQ(Count(PlcLog(), clear), 1);
    ASSERT_EQ(printer.Jobs().size(), 1u);
    EXPECT_NE(printer.Jobs()[0].find("\"5\""), std::string::npos) << printer.Jobs()[0];
}

INSTANTIATE_TEST_SUITE_P(Kinds, WholeLotBagKeptOverAKillTest,
                         ::testing::Values(FlowCase{"OtherRejectBin", Flow::BagScan,
                                                    Condition::Healthy, &kOtherRejectBag}),
                         FlowCaseName);

// A setup's OK in the kill sweep: Machine Data Setup's Save & Send with bin limit 7 over the
// limit in force. Once "Sending Done" was shown the restart keeps 7 and hands the soft PLC no
// other limit; before it, the operator presses Save & Send again; either way the limit stored
// and the soft PLC's last are 7. The flow's writes are learned healthy, as the lot flows' are.
class WholeLotSetupKillSweepTest : public WholeLotTest {
protected:
    static constexpr const char* kSent = "Machine Data Setup: Sending Done";

    // The program on a fresh home (`fresh`) or again on the last one, logged in, its start's
    // bin limit handed to the soft PLC.
    void Up(bool fresh)
    {
        if (fresh) {
            TearDown();
            std::error_code ec;
            fs::remove_all(home_, ec);
            SetUp();
            ASSERT_NO_FATAL_FAILURE(StartSimulators(masterdatasim::ReelLabel({})));
            ASSERT_TRUE(plcControl_.Command("LOG CLEAR").ok);
            ASSERT_NO_FATAL_FAILURE(StartProgram("LOTA"));
        } else {
            ASSERT_TRUE(plcControl_.Command("LOG CLEAR").ok);
            ASSERT_NO_FATAL_FAILURE(RunProgram("halbreck-restarted.log"));
        }
        ASSERT_NO_FATAL_FAILURE(LogIn());
        ASSERT_TRUE(kvtest::WaitFor([&] { return !Limits().empty(); }, 30s))
            << "no bin limit handed to the soft PLC at the start";
    }
    void SaveAndSend()
    {
        (void)Operate("SHOW frmMachineDataSetup");
        (void)Operate("CLICK frmMachineDataSetup ctlTabBinSorter");
        (void)Operate("SET frmMachineDataSetup meBinLimit 00007");
        (void)Operate("CLICK frmMachineDataSetup btnSaveAndSend");
    }
    bool Sent() const { return HasBox(kSent); }
    long StoredLimit()
    {
        return StoredDword("HKEY_CURRENT_USER\\Software\\KAVRON\\MachineData", "BinLimit");
    }
    // A soft PLC restarted under the program mid-step: the step goes on to its box; once sent,
    // the new soft PLC is handed the sent limit; then the program is closed and started again
    // as after a kill.
    void AfterTheRestart()
    {
        const size_t boxes = BoxTexts().size();
        EXPECT_TRUE(kvtest::WaitFor([&] { return Sent() || BoxTexts().size() > boxes; }, 30s))
            << AllBoxes();
        if (Sent())
            EXPECT_TRUE(
                kvtest::WaitFor([&] { return !Limits().empty() && Limits().back() == "7"; }, 30s))
                << "the restarted soft PLC's limits: " << ::testing::PrintToString(Limits());
        program_->Signal(SIGTERM);
        EXPECT_EQ(program_->Wait(), 0) << "the program did not end cleanly";
    }
    void Point(const std::vector<std::string>& writes, int n, kvtest::sweep::Mode mode)
    {
        ASSERT_NO_FATAL_FAILURE(Up(true));
        ASSERT_NO_FATAL_FAILURE(InterruptAt(writes, n, mode, [&] { SaveAndSend(); }));
        if (mode == kvtest::sweep::Mode::PlcRestart) ASSERT_NO_FATAL_FAILURE(AfterTheRestart());
        const bool sent = Sent();
        ASSERT_NO_FATAL_FAILURE(Up(false));
        if (sent) {
            EXPECT_EQ(Limits(), std::vector<std::string>{"7"})
                << "the restart after \"Sending Done\" handed the soft PLC another limit";
        } else {
            const size_t before = BoxCount(kSent);
            SaveAndSend();
            EXPECT_TRUE(kvtest::WaitFor([&] { return BoxCount(kSent) > before; }, 30s))
                << AllBoxes();
            ASSERT_FALSE(Limits().empty());
            EXPECT_EQ(Limits().back(), "7");
        }
        program_->Signal(SIGTERM);
        EXPECT_EQ(program_->Wait(), 0) << "the program did not end cleanly";
        EXPECT_EQ(StoredLimit(), 7);
    }
};

TEST_F(WholeLotSetupKillSweepTest, KillSweepEachWriteOfMachineDataSaveAndSendKeepsTheSentLimit)
{
    ASSERT_NO_FATAL_FAILURE(Up(true));
    ASSERT_NO_FATAL_FAILURE(Steps({"STORE HOLD", "WRITES"}));
    SaveAndSend();
    ASSERT_TRUE(kvtest::WaitFor([&] { return Sent(); }, 30s)) << AllBoxes();
    const auto listed = Operate("WRITES");
    ASSERT_TRUE(listed.ok) << listed.text;
    ASSERT_NO_FATAL_FAILURE(Steps({"STORE FREE"}));
    const std::vector<std::string> writes = SetupsOwnWrites(listed.lines);
    ASSERT_EQ(Limits().back(), "7");
    std::string all;
    for (size_t i = 0; i < writes.size(); ++i)
        all += "  " + std::to_string(i + 1) + " " + writes[i] + "\n";
    std::fprintf(stderr, "kill sweep MachineDataSaveAndSend: the flow's writes\n%s", all.c_str());
    ASSERT_FALSE(writes.empty()) << "the flow announced no write";
    for (const kvtest::sweep::Mode mode : kvtest::sweep::Modes()) {
        const std::string stream = kvtest::sweep::Stream("MachineDataSaveAndSend", mode);
        std::vector<int> points =
            kvtest::sweep::Points(stream, int(writes.size()), KillSweepSample());
        if (const std::optional<std::vector<int>> only = kvtest::sweep::Only(int(writes.size())))
            points = *only;
        RunSweepPoints(
            stream, writes, points, [&](int n) { Point(writes, n, mode); }, home_, mode);
    }
}

// System Setup's OK in the kill sweep: the QA sample quantity 40 (which the soft PLC takes too,
// DB51.DBW14) and the scan rate 250 over the values in force, on two pages; the OK closes the
// program for the restart that takes them. Killed at any write, the restart holds both old values
// or both new ones, and the soft PLC holds the quantity the settings hold; once "Setting Saved"
// was shown, the new ones. Before it, the operator presses OK again, which closes the program.
class WholeLotSystemSetupKillSweepTest : public WholeLotSetupKillSweepTest {
protected:
    static constexpr const char* kSaved =
        "System Setup: Note : Setting Saved!!\nKAVRON will be close for setting to be taken "
        "effect.\nAfter re-launch KAVRON, please perform stepper and servo reference";
    static constexpr long kQa = 40, kScanRate = 250;

    long Stored(const std::string& name)
    {
        return StoredDword("HKEY_CURRENT_USER\\Software\\Orvo\\Test", name);
    }
    // The program up as for Machine Data Setup, and then a standing cycle after the start's sends
    // ("UB 0" after the bin limit): it has read the machine stopped since the start's reset of the
    // link's state, so the OK is taken; the start handed the soft PLC the quantity it holds.
    void Up(bool fresh)
    {
        ASSERT_TRUE(fresh || plcControl_.Command("SET DB51.DBW14 0").ok);
        ASSERT_NO_FATAL_FAILURE(WholeLotSetupKillSweepTest::Up(fresh));
        ASSERT_TRUE(kvtest::WaitFor(
            [&] {
                const std::vector<std::string> log = plcControl_.Command("LOG").lines;
                const auto limit = std::find_if(log.begin(), log.end(), [](const std::string& l) {
                    return l.rfind("MAILBOX BL ", 0) == 0;
                });
                return limit != log.end() &&
                       std::find(limit, log.end(), "MAILBOX UB 0") != log.end();
            },
            30s))
            << "no standing cycle after the start's sends";
        const long qa = Stored("QASampleValue");
        EXPECT_TRUE(kvtest::WaitFor([&] { return PlcBit("DB51.DBW14") == qa; }, 30s))
            << "the start handed the soft PLC " << PlcBit("DB51.DBW14") << ", the settings hold "
            << qa;
    }
    // A field of the window typed in, its page picked first as the operator picks it.
    void Type(const std::string& field, long value)
    {
        const std::string line = "SET frmSystemSetupForm " + field + " " + std::to_string(value);
        auto r = Operate(line);
        const std::string before = "its page ", after = " is not picked";
        const size_t at = r.text.find(before), end = r.text.find(after);
        if (!r.ok && at != std::string::npos && end != std::string::npos && end > at) {
            (void)Operate("CLICK frmSystemSetupForm " +
                          r.text.substr(at + before.size(), end - at - before.size()));
            r = Operate(line);
        }
        EXPECT_TRUE(r.ok || !program_->Running()) << line << ": " << r.text;
    }
    void Ok()
    {
        (void)Operate("SHOW frmSystemSetupForm");
        Type("txtSampleQty", kQa);
        Type("txtScanRate", kScanRate);
        (void)Operate("CLICK frmSystemSetupForm btnOK");
    }
    // The OK taken healthy, once it said saved. Its close of the program needs a user of the
    // Exit command's level; the one logged in here is not, so the program is ended here.
    void OkAndClosed()
    {
        const size_t before = BoxCount(kSaved);
        Ok();
        EXPECT_TRUE(kvtest::WaitFor([&] { return BoxCount(kSaved) > before; }, 30s)) << AllBoxes();
        if (program_->Running()) program_->Signal(SIGTERM);
        EXPECT_EQ(program_->Wait(), 0) << "the program did not end cleanly:\n" << LastWords();
    }
    std::string LastWords() const
    {
        std::string all;
        for (const char* log : {"halbreck.log", "halbreck-restarted.log"})
            for (const std::string& l : apptest::ReadLines(home_ / log)) all += l + "\n";
        const size_t sanitizer = all.find("ERROR: AddressSanitizer");
        if (sanitizer != std::string::npos) return all.substr(sanitizer, 6000);
        return all.size() > 4000 ? all.substr(all.size() - 4000) : all;
    }
    void Point(const std::vector<std::string>& writes, int n, long oldQa, long oldScanRate,
               kvtest::sweep::Mode mode)
    {
        ASSERT_NO_FATAL_FAILURE(Up(true));
        ASSERT_NO_FATAL_FAILURE(InterruptAt(writes, n, mode, [&] { Ok(); }));
        if (mode == kvtest::sweep::Mode::PlcRestart) {
            // The OK goes on against the new soft PLC to its box (or its close of the program);
            // then the program is closed and started again as after a kill.
            const size_t boxes = BoxTexts().size();
            EXPECT_TRUE(kvtest::WaitFor(
                [&] { return !program_->Running() || BoxTexts().size() > boxes; }, 30s))
                << AllBoxes();
            if (program_->Running()) program_->Signal(SIGTERM);
            EXPECT_EQ(program_->Wait(), 0) << "the program did not end cleanly:\n" << LastWords();
        }
        const bool saved = HasBox(kSaved);
        ASSERT_NO_FATAL_FAILURE(Up(false));
        const long qa = Stored("QASampleValue"), scanRate = Stored("ScanRate");
        EXPECT_TRUE((qa == kQa && scanRate == kScanRate) ||
                    (qa == oldQa && scanRate == oldScanRate))
            << "the settings hold the quantity " << qa << " and the scan rate " << scanRate;
        if (saved) EXPECT_EQ(qa, kQa) << "said saved, and the restart brought the old values back";
        EXPECT_EQ(PlcBit("DB51.DBW14"), qa) << "the soft PLC's quantity is not the settings'";
        if (qa != kQa || scanRate != kScanRate) {
            ASSERT_NO_FATAL_FAILURE(OkAndClosed());
        } else {
            program_->Signal(SIGTERM);
            EXPECT_EQ(program_->Wait(), 0) << "the program did not end cleanly";
        }
        EXPECT_EQ(Stored("QASampleValue"), kQa);
        EXPECT_EQ(Stored("ScanRate"), kScanRate);
        EXPECT_EQ(PlcBit("DB51.DBW14"), kQa);
    }
};

TEST_F(WholeLotSystemSetupKillSweepTest, KillSweepEachWriteOfSystemSetupsOkKeepsOneSetOfValues)
{
    // Its healthy run and one point take some 30 s: CI's sample leaves the flow to the full
    // sweep (scripts/kill-sweep) and to a point asked for (--only).
    if (!kvtest::sweep::All() && !kvtest::sweep::Only(1))
        GTEST_SKIP() << "System Setup's OK is swept by scripts/kill-sweep only";
    ASSERT_NO_FATAL_FAILURE(Up(true));
    const long oldQa = Stored("QASampleValue"), oldScanRate = Stored("ScanRate");
    ASSERT_NE(oldQa, kQa);
    ASSERT_NE(oldScanRate, kScanRate);
    // An OK that ends the program leaves its writes in a file as it ends.
    const fs::path listed = home_ / "system-setup-writes.txt";
    ASSERT_NO_FATAL_FAILURE(Steps({"STORE HOLD", "WRITES EXIT " + listed.string()}));
    Ok();
    ASSERT_TRUE(kvtest::WaitFor([&] { return HasBox(kSaved) || !program_->Running(); }, 30s))
        << AllBoxes();
    std::vector<std::string> writes;
    if (program_->Running()) {
        ASSERT_TRUE(kvtest::WaitFor([&] { return HasBox(kSaved); }, 30s)) << AllBoxes();
        const auto asked = Operate("WRITES");
        ASSERT_TRUE(asked.ok) << asked.text;
        writes = asked.lines;
        program_->Signal(SIGTERM);
    }
    EXPECT_EQ(program_->Wait(), 0) << "the program did not end cleanly:\n" << LastWords();
    if (writes.empty()) writes = apptest::ReadLines(listed);
    writes = SetupsOwnWrites(writes);
    EXPECT_TRUE(HasBox(kSaved)) << AllBoxes();
    EXPECT_EQ(Stored("QASampleValue"), kQa);
    EXPECT_EQ(PlcBit("DB51.DBW14"), kQa);
    std::string all;
    for (size_t i = 0; i < writes.size(); ++i)
        all += "  " + std::to_string(i + 1) + " " + writes[i] + "\n";
    std::fprintf(stderr, "kill sweep SystemSetupOk: the flow's writes\n%s", all.c_str());
    ASSERT_FALSE(writes.empty()) << "the flow announced no write";
    SweepEachMode(
        "SystemSetupOk", writes,
        [&](int n, kvtest::sweep::Mode mode) { Point(writes, n, oldQa, oldScanRate, mode); },
        home_);
}

// The modal setups' OK in the kill sweep: Module Setup's sealing time (which the soft PLC takes
// too; the OK ends the program for the restart that takes the rest), the NG bin map's rows (the QM
// host's other-reject bins), the About box's machine ID and the Vision Reject Bin Map's names,
// each typed over what is in force by a user of the top level and taken by OK. Killed, cut or with
// the soft PLC restarted at any of the OK's writes, the restart finds the settings holding all of
// the new values or none of them, all once the OK said so in its box, and the soft PLC's word that
// of what they hold; where they hold none the operator takes the OK again, and then they hold
// all. The values are told by marks no setting holds before: each is stored as often as the
// healthy OK stores it, or not at all. The vision reject bins' names last only until the next
// launch, which names the bins again: there the restart holds none, and the program alive holds
// them once it said so. No peer hears of these setups.
struct ModalSetupCase {
    const char* name;
    const char* menu;                // the main window's menu item that opens the setup, modal
    const char* script;              // the operator's steps in it, KAVRON_TEST_MODAL's form
    const char* key;                 // the settings key whose export holds the values
    std::vector<std::string> marks;  // the values typed, as the export writes them
    const char* saved;               // the box that says the values are kept ("" for none)
    const char* plcWord;             // the soft PLC's word the OK sets too ("" for none)
    // The values last until the next launch, which names the bins again (the vision reject bins'
    // names): a restart holds none of them, the program alive all once said kept.
    bool launchRenames;
    // In CI's sample. Each flow costs some 40 s there; the machine ID's and the vision map's OK
    // (one flush each, as the NG bin map's) are left to the full sweep.
    bool sampled;
};

void PrintTo(const ModalSetupCase& c, std::ostream* os) { *os << c.name; }

std::string ModalSetupName(const ::testing::TestParamInfo<ModalSetupCase>& info)
{
    return info.param.name;
}

class WholeLotModalSetupKillSweepTest : public WholeLotSystemSetupKillSweepTest,
                                        public ::testing::WithParamInterface<ModalSetupCase> {
protected:
    // The key's export, its UTF-16 text read as bytes.
    std::string Exported()
    {
        const fs::path exported = home_ / "setup.reg";
        fs::remove(exported);
        if (apptest::RunToEnd(KAVRON_REGEDIT_EXE, {"export", GetParam().key, exported.string()},
                              home_, Env()) != 0)
            return "";
        std::string text;
        for (const std::string& line : apptest::ReadLines(exported)) {
            for (char c : line)
                if (c != '\0') text += c;
            text += '\n';
        }
        return text;
    }
    // How often the export holds each mark.
    std::vector<int> Stored()
    {
        const std::string text = Exported();
        std::vector<int> found;
        for (const std::string& mark : GetParam().marks) {
            int n = 0;
            for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1))
                ++n;
            found.push_back(n);
        }
        return found;
    }
    long Word() { return *GetParam().plcWord != '\0' ? PlcBit(GetParam().plcWord) : 0; }
    // The setup opened from its menu, its script typing and pressing OK. An OK that ends the
    // program for the restart that takes its values (Module Setup's) ends it here too.
    void Ok(bool interrupted = false)
    {
        const auto opened = Operate(std::string("MENU frmMainForm ") + GetParam().menu);
        // Interrupted, the step runs beside the sweep's own wait for the program, which alone
        // asks whether it still runs.
        if (interrupted) return;
        EXPECT_TRUE(opened.ok || !program_->Running()) << GetParam().menu << ": " << opened.text;
        if (program_->Running()) (void)Operate("PING");
    }
    void Ended()
    {
        if (program_->Running()) program_->Signal(SIGTERM);
        EXPECT_EQ(program_->Wait(), 0) << "the program did not end cleanly:\n" << LastWords();
    }
    bool Saved() const { return *GetParam().saved != '\0' && HasBox(GetParam().saved); }
    void Up(bool fresh)
    {
        // The setups' levels: the machine ID's is the top one.
        users_ = {{"ENG10", "Eve Ng", 10, "1010"}};
        moreModal_ = std::string(GetParam().script) + "\n";
        ASSERT_NO_FATAL_FAILURE(WholeLotSystemSetupKillSweepTest::Up(fresh));
    }
    void Point(const std::vector<std::string>& writes, int n, const std::vector<int>& whole,
               long oldWord, long newWord, kvtest::sweep::Mode mode)
    {
        ASSERT_NO_FATAL_FAILURE(Up(true));
        ASSERT_NO_FATAL_FAILURE(InterruptAt(writes, n, mode, [&] { Ok(true); }));
        // Restarted under it, the OK goes on against the new soft PLC to its end; the program
        // is then closed and started again as after a kill.
        const std::vector<int> none(whole.size(), 0);
        if (mode == kvtest::sweep::Mode::PlcRestart) {
            if (Saved() && program_->Running())
                EXPECT_EQ(Stored(), whole) << "said kept, and the settings do not hold the values";
            ASSERT_NO_FATAL_FAILURE(Ended());
        }
        const bool saved = Saved();
        ASSERT_NO_FATAL_FAILURE(Up(false));
        const std::vector<int> stored = Stored();
        if (GetParam().launchRenames) {
            EXPECT_EQ(stored, none) << "the launch did not name the bins again";
        } else {
            EXPECT_TRUE(stored == whole || stored == none)
                << "the settings hold part of the OK's values: each mark stored "
                << ::testing::PrintToString(stored) << " times, " << ::testing::PrintToString(whole)
                << " after a whole OK";
            if (saved) EXPECT_EQ(stored, whole) << "said kept, and the restart lost the values";
        }
        if (*GetParam().plcWord != '\0')
            EXPECT_TRUE(kvtest::WaitFor(
                [&] { return Word() == (stored == whole ? newWord : oldWord); }, 30s))
                << "the soft PLC's " << GetParam().plcWord << " holds " << Word()
                << ", the settings " << (stored == whole ? newWord : oldWord);
        if (stored != whole) {
            Ok();
            EXPECT_EQ(Stored(), whole) << "the operator's OK again did not store the values\n"
                                       << AllBoxes();
        }
        ASSERT_NO_FATAL_FAILURE(Ended());
        EXPECT_EQ(Stored(), whole);
        if (*GetParam().plcWord != '\0') EXPECT_EQ(Word(), newWord);
    }
};

TEST_P(WholeLotModalSetupKillSweepTest, KillSweepEachWriteOfTheSetupsOkKeepsAllOfItOrNone)
{
    if (!GetParam().sampled && !kvtest::sweep::All() && !kvtest::sweep::Only(1))
        GTEST_SKIP() << GetParam().name << " is swept by scripts/kill-sweep only";
    ASSERT_NO_FATAL_FAILURE(Up(true));
    const std::vector<int> before = Stored();
    ASSERT_EQ(before, std::vector<int>(before.size(), 0)) << "a mark is stored before the OK";
    const long oldWord = Word();
    // An OK that ends the program leaves its writes in a file as it ends.
    const fs::path listed = home_ / "setup-writes.txt";
    ASSERT_NO_FATAL_FAILURE(Steps({"STORE HOLD", "WRITES EXIT " + listed.string()}));
    Ok();
    std::vector<std::string> writes;
    // Asked while it ends, the program answers no more: its file holds them then.
    if (const auto asked = Operate("WRITES"); asked.ok) {
        writes = asked.lines;
        ASSERT_NO_FATAL_FAILURE(Steps({"STORE FREE"}));
    }
    if (!writes.empty()) {
        ASSERT_NO_FATAL_FAILURE(Ended());
    } else {
        EXPECT_EQ(program_->Wait(), 0) << "the program did not end cleanly:\n" << LastWords();
        writes = apptest::ReadLines(listed);
    }
    writes = SetupsOwnWrites(writes);
    if (*GetParam().saved != '\0') EXPECT_TRUE(Saved()) << AllBoxes();
    EXPECT_EQ(AllBoxes().find("Refused"), std::string::npos) << AllBoxes();
    const std::vector<int> whole = Stored();
    for (size_t i = 0; i < whole.size(); ++i)
        ASSERT_GT(whole[i], 0) << GetParam().marks[i] << " not stored by the OK\n" << Exported();
    const long newWord = Word();
    if (*GetParam().plcWord != '\0') ASSERT_NE(newWord, oldWord) << GetParam().plcWord;
    std::string all;
    for (size_t i = 0; i < writes.size(); ++i)
        all += "  " + std::to_string(i + 1) + " " + writes[i] + "\n";
    std::fprintf(stderr, "kill sweep %s: the flow's writes\n%s", GetParam().name, all.c_str());
    ASSERT_FALSE(writes.empty()) << "the flow announced no write";
    SweepEachMode(
        GetParam().name, writes,
        [&](int n, kvtest::sweep::Mode mode) { Point(writes, n, whole, oldWord, newWord, mode); },
        home_);
}

INSTANTIATE_TEST_SUITE_P(
    KillSweep, WholeLotModalSetupKillSweepTest,
    ::testing::Values(
        ModalSetupCase{"ModuleSetupOk",
                       "mnuModuleSetup",
                       "frmModuleSetupForm|ctlTabTimers|txtTimerSealing=120|btnOK",
                       "HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\PLC\\Timers",
                       {"\"SealingTime\"=dword:00000078"},
                       "Module Setup: Note : Setting Saved!!\nKAVRON will be close for setting to "
                       "be taken effect.\nAfter re-launch KAVRON, please perform stepper and servo "
                       "reference",
                       "DB10.DBW38",
                       false,
                       true},
        ModalSetupCase{"VisionRejectBinMapOk",
                       "mnuVisionRejectBinMap",
                       "frmVisionRejectBinMap|edtVisionRejectBinA1Desc=VCRACKQ1|"
                       "edtVisionRejectBinA2Desc=VCHIPQ2|btnOK",
                       "HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\VisionRejectBin",
                       {"\"VCRACKQ1\"", "\"VCHIPQ2\""},
                       "Vision Reject Bin Map: Setting Saved.",
                       "",
                       true,
                       false},
        ModalSetupCase{"NgBinMapOk",
                       "mnuOtherRejectBinMap",
                       "frmOtherRejectBinMapQM|editTHBinInfo1=AV001|meQMBinNo1=0012|"
                       "editBinDescription1=NGCRACKQ1|editTHBinInfo2=AV002|meQMBinNo2=0013|"
                       "editBinDescription2=NGCHIPQ2|btnOK",
                       "HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron",
                       {"\"AV001\"", "\"NGCRACKQ1\"", "\"AV002\"", "\"NGCHIPQ2\""},
                       "",
                       "",
                       false,
                       true},
        ModalSetupCase{"MachineIdOk",
                       "mnuAbout",
                       "frmAboutBox|@imgProgramIcon|editMachineID=MIDQ042|btnOK",
                       "HKEY_CURRENT_USER\\Software",
                       {"\"MIDQ042\""},
                       "",
                       "",
                       false,
                       false}),
    ModalSetupName);

// End Lot with the host file link on, in the kill sweep: lot LOTA on the host's product with both
// testers of its side and 4 units sorted, ended by the operator. The end closes the lot's files
// for the host (the protocol file's summary block, then both testers' bin summaries paired) and
// tells each tester the lot's end (its bin-quantity summary to the handler, record off, datalog
// off). Killed, cut or with the soft PLC restarted at any write, the restart completes the end
// or the operator takes the lot up as the station offers it; then the lot has one "started." and
// one "ended." line, its protocol file holds the block once with the lot's 4 units and both
// testers' summaries once after it, and each tester is told the end once, or twice only where
// it was asked before the kill and its summary never reached the file.
class WholeLotHostEndKillSweepTest : public WholeLotHostTest {
protected:
    static constexpr const char* kEnded = "Start Lot: End lot process completed !!";
    static constexpr long kLotUnits = 4;

    void Fresh()
    {
        TearDown();
        std::error_code ec;
        fs::remove_all(home_, ec);
        moreModal_.clear();
        moreLots_.clear();
        SetUp();
    }

    // The lot started on the host's product, its `units` sorted, the testers' summaries ready and
    // the start-lot window open for the End Lot.
    void Up(long units = kLotUnits)
    {
        ASSERT_EQ(host_->WriteMasterDataSet("SOT23", HostProduct(), std::time(nullptr) - 86400),
                  "");
        std::ofstream(home_ / "SOT23B.PRG") << "DEMO SOT23 SECOND PROGRAM\r\n";
        ASSERT_NO_FATAL_FAILURE(StartSimulators(masterdatasim::ReelLabel(HostProduct())));
        ASSERT_NO_FATAL_FAILURE(StartTester2());
        // A restarted program runs its open lot once the operator has continued it.
        moreModal_ =
            "frmSelectMultipleDB|radioMultipleDB=0|btnSelectDB\nfrmConfirmSelection|btnOK\n";
        ASSERT_NO_FATAL_FAILURE(StartProgram("LOTA", HostReg()));
        ASSERT_NO_FATAL_FAILURE(LogIn());
        ASSERT_EQ(StartLot(), "NEW Lot: Uploading test program completed") << AllBoxes();
        // The station's first start had no lot before it to end on the host.
        EXPECT_EQ(AllBoxes().find("OrvoNet - End Lot"), std::string::npos) << AllBoxes();
        EXPECT_EQ(Lines("LotID  ended."), 0u);
        if (units > 0) {
            ASSERT_NO_FATAL_FAILURE(RunUnits(units));
        }
        ExpectDisplayEqualsPlc(units);
        // The testers' logs from here hold only what the end tells them.
        for (softplc::ControlClient* t : {&tester_, &tester2_})
            ASSERT_NO_FATAL_FAILURE(Tell(*t, "CLEAR"));
        ASSERT_NO_FATAL_FAILURE(Tell(tester_, "SUMMARY A SUMMARY\\r\\n"));
        ASSERT_NO_FATAL_FAILURE(Tell(tester2_, "SUMMARY B SUMMARY\\r\\n"));
        protocol_ = LotFile(home_ / "Orvonet", "LOTA", "txt");
        ASSERT_FALSE(protocol_.empty()) << "no protocol file of the open lot";
    }

    // End Lot pressed in the Start Lot window its menu opens.
    void EndLot()
    {
        for (const std::string& step : ThroughStartLot("btnEndLot")) (void)Operate(step);
    }

    // The lot's protocol file, on the station or already up on the host.
    std::string Protocol() const
    {
        const fs::path up = host_->Native(Folder::Protocol) / protocol_.filename();
        return ReadFile(fs::exists(protocol_) ? protocol_ : up);
    }

    static size_t Occurrences(const std::string& text, const std::string& what)
    {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }

    size_t Lines(const std::string& line)
    {
        return Occurrences(ReadFile(home_ / "LotInfo.Log"), line);
    }

    // The restarted program left alone for up to a minute: the end completed on its own, or the
    // lot held for Continue Lot; a lot still open is continued and ended by the operator.
    // continued: the lot's "continued." lines before the restart, whose start-up may write its
    // own before the operator has logged in.
    void TakeUp(size_t ends, size_t continued)
    {
        EXPECT_TRUE(kvtest::WaitFor(
            [&] { return Through(ends) || Lines("LotID LOTA continued.") > continued; }, 60s))
            << "the lot neither ended nor continued a minute after the restart\n"
            << AllBoxes();
        if (Lines("LotID LOTA continued.") > continued) {
            ASSERT_NO_FATAL_FAILURE(InStartLot("btnContinueLot"));
            ASSERT_EQ(Operate("TEXT frmStartLot paMessage").text,
                      "CONTINUE Lot: Completed successfully")
                << AllBoxes();
            // The continue sets the testers up again (M40 and M44 among its steps): from here
            // their logs hold only what the end tells them, as from Up().
            for (softplc::ControlClient* t : {&tester_, &tester2_})
                ASSERT_NO_FATAL_FAILURE(Tell(*t, "CLEAR"));
        }
    }

    // The end through: told to the operator, or (a kill after its last step, before the box)
    // its "ended." line and the lot's statistics report on disk.
    bool Through(size_t ends)
    {
        return BoxCount(kEnded) > ends ||
               (Lines("LotID LOTA ended.") > 0 &&
                !OnlyFile(home_ / "MachineReport" / "LotReport", R"(LOTA_.*\.txt)").empty());
    }

    // The point's End Lot through, or pressed again where the lot is still open.
    void Finish(size_t ends)
    {
        if (Lines("LotID LOTA ended.") == 0 && BoxCount(kEnded) == ends) EndLot();
        EXPECT_TRUE(kvtest::WaitFor([&] { return Through(ends); }, 60s)) << AllBoxes();
        EXPECT_LE(BoxCount(kEnded), ends + 1) << "the end told twice\n" << AllBoxes();
        EXPECT_TRUE(
            kvtest::WaitFor([&] { return Protocol().find("B SUMMARY") != std::string::npos; }, 20s))
            << Protocol();
    }

    // What every run ends with. killedAt: the write the program was killed right after (0: no
    // kill); askedAgain: the testers' summaries had not reached the file then, so the restart
    // asks them again. Each tester's step went to it once, and once more where it had gone
    // before the kill and is asked again.
    void ExpectWhole(int killedAt, bool askedAgain)
    {
        EXPECT_EQ(Lines("LotID LOTA started."), 1u) << ReadFile(home_ / "LotInfo.Log");
        EXPECT_EQ(Lines("LotID LOTA ended."), 1u) << ReadFile(home_ / "LotInfo.Log");
        const std::string text = Protocol();
        EXPECT_EQ(Occurrences(text, "Lot id         : LOTA\r\n"), 1u) << text;
        EXPECT_EQ(Occurrences(text, "Total units    : 4\r\n"), 1u) << text;
        if (!block_.empty()) EXPECT_EQ(Occurrences(text, block_), 1u) << text;
        // The stations' four blank lines, then both testers' bin summaries paired, once.
        EXPECT_EQ(Occurrences(text, "\r\n\r\n\r\n\r\nA SUMMARY\r\nB SUMMARY\r\n"), 1u) << text;
        EXPECT_EQ(Occurrences(text, "A SUMMARY"), 1u) << text;
        EXPECT_EQ(Occurrences(text, "B SUMMARY"), 1u) << text;
        for (const int tester : {1, 2}) {
            const std::string got = Received(tester == 1 ? tester_ : tester2_);
            for (const char* step : {"M203", "M44", "M40"}) {
                const std::string frame =
                    "frame tester" + std::to_string(tester) + " " + std::string(step);
                const auto sent = std::find(writes_.begin(), writes_.end(), frame);
                const bool before =
                    killedAt > 0 && sent != writes_.end() && int(sent - writes_.begin()) < killedAt;
                const size_t asks = (before ? 1u : 0u) + (killedAt == 0 || askedAgain ? 1u : 0u);
                EXPECT_EQ(Occurrences(got, step), asks)
                    << step << " to tester " << tester << " in\n"
                    << got;
            }
        }
    }

    void Point(int n, kvtest::sweep::Mode mode)
    {
        ASSERT_NO_FATAL_FAILURE(Fresh());
        ASSERT_NO_FATAL_FAILURE(Up());
        const size_t ends = BoxCount(kEnded);
        env_["KAVRON_TEST_MODAL"] = ModalScript({});
        ASSERT_NO_FATAL_FAILURE(InterruptAt(writes_, n, mode, [&] { EndLot(); }));
        int killedAt = 0;
        bool askedAgain = false;
        if (mode != kvtest::sweep::Mode::PlcRestart) {
            killedAt = n;
            askedAgain = Protocol().find("A SUMMARY") == std::string::npos;
            const size_t continued = Lines("LotID LOTA continued.");
            ASSERT_NO_FATAL_FAILURE(RunProgram("halbreck-restarted.log"));
            ASSERT_NO_FATAL_FAILURE(LogIn());
            ASSERT_NO_FATAL_FAILURE(TakeUp(ends, continued));
        } else {
            EXPECT_TRUE(kvtest::WaitFor([&] { return Through(ends); }, 60s))
                << "the end never went on after the soft PLC's restart\n"
                << AllBoxes();
        }
        ASSERT_NO_FATAL_FAILURE(Finish(ends));
        ExpectWhole(killedAt, askedAgain);
    }

    fs::path protocol_;
    std::vector<std::string> writes_;
    std::string block_;  // the healthy run's summary block, from the lot id to the summaries
};

TEST_F(WholeLotHostEndKillSweepTest, KillSweepEachWriteOfTheHostLinksEndLotTellsEachPartOnce)
{
    ASSERT_NO_FATAL_FAILURE(Up());
    {
        SCOPED_TRACE("the flow healthy");
        ASSERT_NO_FATAL_FAILURE(Steps({"STORE HOLD", "WRITES"}));
        const size_t ends = BoxCount(kEnded);
        EndLot();
        ASSERT_NO_FATAL_FAILURE(Finish(ends));
        const auto listed = Operate("WRITES");
        ASSERT_TRUE(listed.ok) << listed.text;
        ASSERT_NO_FATAL_FAILURE(Steps({"STORE FREE"}));
        writes_ = listed.lines;
        const std::string text = Protocol();
        const size_t from = text.find("Lot id         : LOTA\r\n"), to = text.find("A SUMMARY");
        ASSERT_TRUE(from != std::string::npos && to != std::string::npos && from < to) << text;
        block_ = text.substr(from, to - from);
        ExpectWhole(0, false);
        ASSERT_FALSE(HasFailure());
    }
    std::string all;
    for (size_t i = 0; i < writes_.size(); ++i)
        all += "  " + std::to_string(i + 1) + " " + writes_[i] + "\n";
    std::fprintf(stderr, "kill sweep HostEndLot: the flow's writes\n%s", all.c_str());
    SweepEachMode(
        "HostEndLot", writes_, [&](int n, kvtest::sweep::Mode mode) { Point(n, mode); }, home_);
}

// Whether KAVRON_SWEEP_MODE leaves the mode to run (it names no mode, or this one).
bool SweepModeAsked(kvtest::sweep::Mode mode)
{
    const std::vector<kvtest::sweep::Mode> asked = kvtest::sweep::Modes();
    return std::find(asked.begin(), asked.end(), mode) != asked.end();
}

// A case of one sweep mode, named by the mode ("powercut").
std::string SweepModeParamName(const ::testing::TestParamInfo<kvtest::sweep::Mode>& info)
{
    std::string name = kvtest::sweep::ModeName(info.param);
    name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
    return name;
}

// Lot management's summary in the kill sweep: End Lot with lot management on appends the lot's
// end block (its input and total units, then each bin's) to the lot's summary
// "Report\<start>_<lot>.txt" and copies the summaries of the lots ended before to the summary
// server folder. LOTA is started and its 4 units sorted, then lot management takes it up: the
// program stopped with the lot open, lot management's record made to hold LOTA as running with
// its summary's header, two lots' summaries ended before it, and the operator continues LOTA.
// Killed, cut or with the soft PLC restarted at any write of its End Lot, the restart completes
// the end or the operator takes the lot up as the station offers it; then LOTA's summary holds
// its header and its end block once each, whole, the earlier lots' summaries are as they were,
// on the station and on the server, and the lot has one "started." and one "ended." line. One
// case a mode, each under a minute.
class WholeLotSummaryKillSweepTest : public WholeLotTest,
                                     public ::testing::WithParamInterface<kvtest::sweep::Mode> {
protected:
    static constexpr const char* kEnded = "Start Lot: End lot process completed !!";
    static constexpr const char* kSummary = "20270101080000_LOTA.txt";
    static constexpr const char* kHeader = "202701010800\r\nLot id         : LOTA\r\n";

    void Fresh()
    {
        TearDown();
        std::error_code ec;
        fs::remove_all(home_, ec);
        moreModal_.clear();
        SetUp();
    }

    fs::path Server() const { return home_ / "server" / "summaries"; }
    std::string Summary() const { return ReadFile(home_ / "Report" / kSummary); }

    static size_t Times(const std::string& text, const std::string& what)
    {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }
    size_t History(const std::string& line) { return Times(ReadFile(home_ / "LotInfo.Log"), line); }

    // LOTA started with its 4 units sorted, then held by lot management and continued.
    void Ready()
    {
        ASSERT_NO_FATAL_FAILURE(StartSimulators(masterdatasim::ReelLabel({})));
        moreModal_ = "frmConfirmSelection|btnOK\n";
        ASSERT_NO_FATAL_FAILURE(StartProgram("LOTA"));
        ASSERT_NO_FATAL_FAILURE(LogIn());
        ASSERT_EQ(StartLot(), "NEW Lot: Uploading test program completed") << AllBoxes();
        ASSERT_NO_FATAL_FAILURE(RunUnits(4));
        ExpectDisplayEqualsPlc(4);
        // Everything the program holds goes to disk before it stops with the lot open.
        ASSERT_NO_FATAL_FAILURE(Steps({"STORE HOLD"}));
        program_->Signal(SIGKILL);
        ASSERT_EQ(program_->Wait(), 128 + SIGKILL);

        const auto write = [](const fs::path& path, const std::string& body) {
            fs::create_directories(path.parent_path());
            std::ofstream(path, std::ios::binary) << body;
        };
        earlier_.clear();
        for (const auto& [name, lot] : {std::make_pair("20261230080000_LOT1.txt", "LOT1"),
                                        std::make_pair("20261231080000_LOT2.txt", "LOT2")}) {
            const std::string text = std::string("202612310800\r\nLot id         : ") + lot +
                                     "\r\nLot id         : " + lot +
                                     "\r\nInput units    : 10\r\nTotal units    : 2\r\n\r\n"
                                     "Bin   1 Pass        2 units         BIN1\r\n\r\n\r\n";
            write(home_ / "Report" / name, text);
            earlier_[name] = text;
        }
        write(home_ / "Report" / kSummary, kHeader);
        fs::create_directories(Server());
        ASSERT_NO_FATAL_FAILURE(Import(
            home_ / "lots.reg",
            std::string(
                "[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\LotManagement\\Settings]\r\n"
                "\"ActivateLotManagement\"=dword:00000001\r\n"
                "\"AllowMachineToRun\"=dword:00000001\r\n\"IsLotRunning\"=dword:00000001\r\n"
                "\"LotID\"=\"LOTA\"\r\n\"LotSummaryFileName\"=\"") +
                kSummary +
                "\"\r\n"
                "\"LotSummaryUploadPath\"=\"server\\\\summaries\\\\\"\r\n"
                // A station under lot management holds no lot on the host file link's side.
                "\r\n[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\Orvonet\\Settings]\r\n"
                "\"AllowMachineToRun\"=dword:00000000\r\n\"LotID\"=\"\"\r\n"));
        env_["KAVRON_TEST_MODAL"] = ModalScript({});
        ASSERT_NO_FATAL_FAILURE(RunProgram("halbreck-managed.log"));
        ASSERT_NO_FATAL_FAILURE(LogIn());
        ASSERT_NO_FATAL_FAILURE(ContinueLota());
        ASSERT_EQ(Summary(), kHeader) << "the continue keeps the lot's summary";
    }

    void ContinueLota()
    {
        ASSERT_NO_FATAL_FAILURE(InStartLot("btnContinueLot"));
        ASSERT_EQ(Operate("TEXT frmStartLot paMessage").text,
                  "CONTINUE Lot: Completed successfully")
            << AllBoxes();
    }

    void Import(const fs::path& file, const std::string& lines)
    {
        std::ofstream(file, std::ios::binary) << "REGEDIT4\r\n\r\n" << lines;
        ASSERT_NO_FATAL_FAILURE(WholeLotTest::Import(file));
    }

    // End Lot pressed in the Start Lot window its menu opens.
    void EndLot()
    {
        for (const std::string& step : ThroughStartLot("btnEndLot")) (void)Operate(step);
    }

    // The end through: told to the operator, or (a kill after its last step, before the box)
    // the lot's statistics report on disk.
    bool Through(size_t ends)
    {
        return BoxCount(kEnded) > ends ||
               !OnlyFile(home_ / "MachineReport" / "LotReport", R"(LOTA_.*\.txt)").empty();
    }

    // Lines of lot management's log of LOTA that hold `line`.
    size_t Logged(const std::string& line)
    {
        return Times(ReadFile(home_ / "LogFiles" / "LOTA_LotManagementLog.txt"), line);
    }

    void ExpectWhole()
    {
        EXPECT_EQ(History("LotID LOTA started."), 1u) << ReadFile(home_ / "LotInfo.Log");
        // The lot's log may lose its end line to a kill right after the block, never double it.
        EXPECT_LE(Logged("--Lot: LOTA end."), 1u)
            << ReadFile(home_ / "LogFiles" / "LOTA_LotManagementLog.txt");
        const std::string text = Summary();
        // The header, then the end block once: its lot, the lot's input and its 4 units.
        EXPECT_EQ(text.rfind(kHeader, 0), 0u) << text;
        EXPECT_EQ(Times(text, "Lot id         : LOTA\r\n"), 2u) << text;
        EXPECT_EQ(Times(text, "Lot id         : LOTA\r\nInput units    : "), 1u) << text;
        EXPECT_EQ(Times(text, "Total units    : 4\r\n\r\n"), 1u) << text;
        if (!block_.empty()) EXPECT_EQ(text, kHeader + block_);
        for (const auto& [name, bytes] : earlier_) {
            EXPECT_EQ(ReadFile(home_ / "Report" / name), bytes) << name << " on the station";
            EXPECT_EQ(ReadFile(Server() / name), bytes) << name << " on the server";
        }
        EXPECT_FALSE(fs::exists(Server() / kSummary)) << "the present lot's summary went up";
    }

    void Point(int n, kvtest::sweep::Mode mode)
    {
        ASSERT_NO_FATAL_FAILURE(Fresh());
        ASSERT_NO_FATAL_FAILURE(Ready());
        const size_t ends = BoxCount(kEnded);
        ASSERT_NO_FATAL_FAILURE(InterruptAt(writes_, n, mode, [&] { EndLot(); }));
        if (mode != kvtest::sweep::Mode::PlcRestart) {
            ASSERT_NO_FATAL_FAILURE(RunProgram("halbreck-restarted.log"));
            ASSERT_NO_FATAL_FAILURE(LogIn());
        }
        // The operator presses End Lot again: an end the stop cut short once under way is
        // completed (by the restart's first ticks or by the press), a lot still open is ended,
        // and a lot ended offers no End Lot.
        if (!Through(ends)) EndLot();
        EXPECT_TRUE(kvtest::WaitFor([&] { return Through(ends); }, 60s)) << AllBoxes();
        EXPECT_LE(BoxCount(kEnded), ends + 1) << "the end told twice\n" << AllBoxes();
        ExpectWhole();
    }

    std::map<std::string, std::string> earlier_;  // the earlier lots' summaries, by file name
    std::vector<std::string> writes_;
    std::string block_;  // the healthy run's end block
};

TEST_P(WholeLotSummaryKillSweepTest, KillSweepEachWriteOfLotManagementsEndLotKeepsEachSummaryWhole)
{
    if (!SweepModeAsked(GetParam())) GTEST_SKIP() << "KAVRON_SWEEP_MODE asks for another mode";
    ASSERT_NO_FATAL_FAILURE(Ready());
    {
        SCOPED_TRACE("the flow healthy");
        ASSERT_NO_FATAL_FAILURE(Steps({"STORE HOLD", "WRITES"}));
        const size_t ends = BoxCount(kEnded);
        EndLot();
        ASSERT_TRUE(kvtest::WaitFor([&] { return Through(ends); }, 60s)) << AllBoxes();
        const auto listed = Operate("WRITES");
        ASSERT_TRUE(listed.ok) << listed.text;
        ASSERT_NO_FATAL_FAILURE(Steps({"STORE FREE"}));
        writes_ = listed.lines;
        ExpectWhole();
        const std::string text = Summary();
        ASSERT_EQ(text.rfind(kHeader, 0), 0u) << text;
        block_ = text.substr(std::string(kHeader).size());
        // The block and each earlier summary's copy are writes a kill lands on.
        for (const std::string& file : {std::string(kSummary), earlier_.begin()->first})
            EXPECT_TRUE(std::any_of(writes_.begin(), writes_.end(), [&](const std::string& w) {
                return w.rfind("file ", 0) == 0 && w.find(file) != std::string::npos;
            })) << file;
        ASSERT_FALSE(HasFailure());
    }
    std::string all;
    for (size_t i = 0; i < writes_.size(); ++i)
        all += "  " + std::to_string(i + 1) + " " + writes_[i] + "\n";
    std::fprintf(stderr, "kill sweep LotSummary: the flow's writes\n%s", all.c_str());
    SweepEachMode("LotSummary", writes_, [&](int n, kvtest::sweep::Mode mode) { Point(n, mode); },
                  home_, {GetParam()});
}

INSTANTIATE_TEST_SUITE_P(KillSweep, WholeLotSummaryKillSweepTest,
                         ::testing::Values(kvtest::sweep::Mode::Kill, kvtest::sweep::Mode::PowerCut,
                                           kvtest::sweep::Mode::PlcRestart),
                         SweepModeParamName);

// The host uploads in the kill sweep: the Start Lot window's opening moves the closed lot's files
// up (the program's start does too). Lot LOTA ended on the host's product; its files stay on the
// station while LOTB starts with the host's datalog and protocol folders out of reach, then the
// folders are back and the operator opens the window. Killed, cut or with the soft PLC
// restarted at any write, the restart and the operator's next opening complete the move: each
// of LOTA's files is on the host with the bytes it had, none is left on the station, its history
// says it uploaded at most once; LOTB's open files stay. One case a mode, each under a minute.
class WholeLotHostUploadKillSweepTest : public WholeLotHostEndKillSweepTest,
                                        public ::testing::WithParamInterface<kvtest::sweep::Mode> {
protected:
    // The host's lot folders out of reach (moved aside) or back.
    void HostFoldersAway(bool away)
    {
        for (const Folder f : {Folder::Datalog, Folder::Protocol}) {
            const fs::path folder = host_->Native(f);
            fs::path aside = folder;
            aside += ".away";
            std::error_code ec;
            fs::rename(away ? folder : aside, away ? aside : folder, ec);
            ASSERT_FALSE(ec) << folder << ": " << ec.message();
        }
    }

    // LOTA ended, its files waiting on the station, LOTB started.
    void Ready()
    {
        moreLots_ = {"LOTB"};
        ASSERT_NO_FATAL_FAILURE(Up(0));
        const size_t ends = BoxCount(kEnded);
        EndLot();
        ASSERT_NO_FATAL_FAILURE(Finish(ends));
        ASSERT_NO_FATAL_FAILURE(HostFoldersAway(true));
        ASSERT_EQ(StartLot(), "NEW Lot: Uploading test program completed") << AllBoxes();
        ASSERT_NO_FATAL_FAILURE(HostFoldersAway(false));
        waiting_.clear();
        for (const auto& [ext, folder] :
             {std::make_pair("M", Folder::Datalog), std::make_pair("txt", Folder::Protocol)}) {
            const fs::path file = LotFile(home_ / "Orvonet", "LOTA", ext);
            ASSERT_FALSE(file.empty()) << "LOTA's ." << ext << " file is not waiting";
            waiting_.push_back({file, folder, ReadFile(file)});
        }
    }

    // The operator opens the Start Lot window from its menu and closes it.
    void OpenStartLot()
    {
        for (const std::string& step : {std::string("MODAL frmStartLot|btnClose"),
                                        std::string("MENU frmMainForm mnuStartLot")})
            (void)Operate(step);
    }

    void ExpectMoved()
    {
        for (const Waiting& w : waiting_) {
            const std::string name = w.file.filename().string();
            EXPECT_FALSE(fs::exists(w.file)) << name << " left on the station";
            EXPECT_EQ(ReadFile(host_->Native(w.folder) / name), w.bytes) << name << " on the host";
            const std::string history = ReadFile(
                host_->Native(w.folder) /
                (w.folder == Folder::Datalog ? "HistoryDatalog.Log" : "HistoryProtocol.Log"));
            EXPECT_LE(Occurrences(history, name + " uploaded successfully."), 1u) << history;
            EXPECT_GE(Occurrences(history, name + " uploaded successfully.") +
                          Occurrences(history, name + " already held by the host") +
                          Occurrences(history, name + " already uploaded"),
                      1u)
                << history;
        }
        EXPECT_FALSE(LotFile(home_ / "Orvonet", "LOTB", "M").empty()) << "LOTB's open datalog";
        EXPECT_FALSE(LotFile(home_ / "Orvonet", "LOTB", "txt").empty()) << "LOTB's open protocol";
        EXPECT_EQ(Lines("LotID LOTB started."), 1u) << ReadFile(home_ / "LotInfo.Log");
        EXPECT_EQ(Lines("LotID LOTB ended."), 0u) << ReadFile(home_ / "LotInfo.Log");
    }

    void UploadPoint(int n, kvtest::sweep::Mode mode)
    {
        ASSERT_NO_FATAL_FAILURE(Fresh());
        ASSERT_NO_FATAL_FAILURE(Ready());
        env_["KAVRON_TEST_MODAL"] = ModalScript({});
        ASSERT_NO_FATAL_FAILURE(InterruptAt(uploads_, n, mode, [&] { OpenStartLot(); }));
        if (mode != kvtest::sweep::Mode::PlcRestart) {
            ASSERT_NO_FATAL_FAILURE(RunProgram("halbreck-restarted.log"));
            ASSERT_NO_FATAL_FAILURE(LogIn());
        }
        // A file the kill may have cut off on its way is told, and goes with the next upload.
        OpenStartLot();
        ExpectMoved();
    }

    struct Waiting {
        fs::path file;
        Folder folder;
        std::string bytes;
    };
    std::vector<Waiting> waiting_;
    std::vector<std::string> uploads_;
};

TEST_P(WholeLotHostUploadKillSweepTest, KillSweepEachWriteOfTheHostUploadsMovesEachFileOnce)
{
    if (!SweepModeAsked(GetParam())) GTEST_SKIP() << "KAVRON_SWEEP_MODE asks for another mode";
    ASSERT_NO_FATAL_FAILURE(Ready());
    {
        SCOPED_TRACE("the flow healthy");
        ASSERT_NO_FATAL_FAILURE(Steps({"STORE HOLD", "WRITES"}));
        OpenStartLot();
        const auto listed = Operate("WRITES");
        ASSERT_TRUE(listed.ok) << listed.text;
        ASSERT_NO_FATAL_FAILURE(Steps({"STORE FREE"}));
        uploads_ = listed.lines;
        ExpectMoved();
        // Each file's copy on the host is a write a kill lands on.
        for (const Waiting& w : waiting_)
            EXPECT_TRUE(std::any_of(uploads_.begin(), uploads_.end(), [&](const std::string& u) {
                return u.rfind("file ", 0) == 0 &&
                       u.find(w.file.filename().string()) != std::string::npos;
            })) << w.file.filename();
        ASSERT_FALSE(HasFailure());
    }
    std::string all;
    for (size_t i = 0; i < uploads_.size(); ++i)
        all += "  " + std::to_string(i + 1) + " " + uploads_[i] + "\n";
    std::fprintf(stderr, "kill sweep HostUploads: the flow's writes\n%s", all.c_str());
    SweepEachMode("HostUploads", uploads_,
                  [&](int n, kvtest::sweep::Mode mode) { UploadPoint(n, mode); }, home_,
                  {GetParam()});
}

INSTANTIATE_TEST_SUITE_P(KillSweep, WholeLotHostUploadKillSweepTest,
                         ::testing::Values(kvtest::sweep::Mode::Kill, kvtest::sweep::Mode::PowerCut,
                                           kvtest::sweep::Mode::PlcRestart),
                         SweepModeParamName);

// A reel's end on tape station 1 in the kill sweep: LOTA's reel taped to its 3000, the soft PLC
// raises the reel's end (its tape done handshake) and, once the program answered, begins the next
// reel's count from 0 and tapes its first unit. The program records the reel's end (the taped
// quantity's line, and the full reel's record with its label) and carries the reel's 3000 into
// the station's accumulated count. Killed, cut or with the soft PLC restarted at any of those
// writes, the restart (or the program going on) and a soft PLC that goes on where the end left
// it must leave the station holding 3001 taped, the new reel shown at its count, each of the
// reel's records once, and no second label record. One case a mode, each under a minute.
class WholeLotReelKillSweepTest : public WholeLotSummaryKillSweepTest {
protected:
    static constexpr const char* kTapeKey =
        "HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\TapeStation\\Tape1";
    static constexpr const char* kEndLine = "Taped Quantity : 3000, Reel Total Quantity : 3000,";
    static constexpr const char* kRequest = "DB53.DBX3.2";  // the PLC's tape 1 done request

    long Stored()
    {
        return StoredDword(kTapeKey, "CounterAccumulated") +
               StoredDword(kTapeKey, "CounterCurrent");
    }
    std::string Shown() { return Operate("TEXT frmMainForm lblTape1QtyTaped").text; }

    // LOTA started and its reel taped to the reel's full 3000.
    void Ready()
    {
        ASSERT_NO_FATAL_FAILURE(StartSimulators(masterdatasim::ReelLabel({}, "L47")));
        ASSERT_NO_FATAL_FAILURE(StartProgram(
            "LOTA",
            "[HKEY_CURRENT_USER\\Software\\Orvo\\DEFAULT]\r\n\"ActivatedTS1\"=dword:00000001\r\n"
            "\r\n[HKEY_CURRENT_USER\\Software\\Orvo\\SOFTWARE]\r\n"
            "\"ActivateScanner1\"=dword:00000001\r\n"
            "\r\n[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\ReelScanInfo]\r\n"
            "\"ActivateLogEndReelTime\"=dword:00000001\r\n\"ReelScanInfoFileName\"=\"LOTA_"
            "REEL\"\r\n"));
        ASSERT_NO_FATAL_FAILURE(LogIn());
        ASSERT_EQ(StartLot(), "NEW Lot: Uploading test program completed") << AllBoxes();
        ASSERT_TRUE(TapedTo(3)) << Shown();
        ASSERT_TRUE(TapedTo(3000)) << Shown();
    }

    // The reel's end as the soft PLC plays it, on a line of its own (the test's may be closed
    // under it for a soft PLC restart): the request; once the program answered and recorded the
    // reel's end, the next reel begun and its first unit taped. A program killed or stopped
    // before then leaves the next reel to TakeUp. `pid` is the program's, taken before this line
    // began: the test's own thread reaps the program through its handle.
    void EndReel(pid_t pid)
    {
        softplc::ControlClient plc;
        if (!plc.ConnectWithin(kvtest::SoftPlcControlPath(), 5s)) return;
        if (!plc.Command("SIGNAL TAPE 1").ok) return;
        const auto away = [pid] { return kvtest::sweep::Gone(pid) || kvtest::sweep::Stopped(pid); };
        const auto recorded = [&] {
            return plc.Number(std::string("GET ") + kRequest) == 0 && Recorded();
        };
        if (!kvtest::WaitFor([&] { return away() || recorded(); }, 60s) || away()) return;
        if (plc.Command("SET DB12.DBW46 0").ok) (void)plc.Command("TAPE 1 1");
    }

    // The reel's end on disk: the taped quantity's line and the full reel's record.
    bool Recorded() const
    {
        return Times(EndRecords(), "Taped Quantity : ") > 0 && !ReelRecords().empty();
    }

    // The soft PLC goes on where the point left it: a request it still holds answered and the
    // reel's end recorded by the restart, the program showing what it holds, then the next reel
    // begun and its first unit taped unless the soft PLC holds it: `begun` at a point the program
    // saw the new reel before (the carry and after), where a fresh soft PLC holds what the
    // program gave it back.
    void TakeUp(kvtest::sweep::Mode mode, bool begun)
    {
        // A fresh soft PLC holds a count only once the restarted program gave back the reel's.
        if (mode == kvtest::sweep::Mode::PowerCut)
            ASSERT_TRUE(kvtest::WaitFor([&] { return PlcBit("DB12.DBW46") > 0; }, 60s))
                << "the reel's count is never given back\n"
                << AllBoxes();
        const bool held = PlcBit(kRequest) == 1;
        ASSERT_TRUE(kvtest::WaitFor([&] { return PlcBit(kRequest) == 0; }, 60s))
            << "the reel's end is never answered\n"
            << AllBoxes();
        if (held) EXPECT_TRUE(kvtest::WaitFor([&] { return Recorded(); }, 30s)) << EndRecords();
        ASSERT_TRUE(
            kvtest::WaitFor([&] { return Shown() == std::to_string(PlcBit("DB12.DBW46")); }, 30s))
            << "shows " << Shown() << " of the soft PLC's " << PlcBit("DB12.DBW46");
        if (begun) return;
        const long now = PlcBit("DB12.DBW46");
        if (now == 1) return;
        if (now != 0) ASSERT_TRUE(plcControl_.Command("SET DB12.DBW46 0").ok);
        ASSERT_TRUE(plcControl_.Command("TAPE 1 1").ok);
    }

    std::string EndRecords() const
    {
        return ReadFile(home_ / "ReelDummyFolder" / "TapeStation1" / "LOTA_REEL.txt");
    }
    std::string ReelRecords() const
    {
        return ReadFile(home_ / "ReelScanInfo" / "TapeStation1" / "LOTA_REEL.txt");
    }

    void ExpectCountedOnce()
    {
        EXPECT_TRUE(kvtest::WaitFor([&] { return Shown() == "1"; }, 20s))
            << "the new reel shows " << Shown();
        EXPECT_TRUE(kvtest::WaitFor([&] { return Stored() == 3001; }, 20s))
            << "tape station 1 holds " << Stored() << " of 3001 taped";
        EXPECT_EQ(Times(EndRecords(), "Taped Quantity : "), 1u) << EndRecords();
        EXPECT_EQ(Times(EndRecords(), kEndLine), 1u) << EndRecords();
        // The full reel's record: its label's serial, the label, the time; one line.
        EXPECT_EQ(Times(ReelRecords(), "\n"), 1u) << ReelRecords();
    }

    void ReelPoint(int n, kvtest::sweep::Mode mode)
    {
        ASSERT_NO_FATAL_FAILURE(Fresh());
        ASSERT_NO_FATAL_FAILURE(Ready());
        const pid_t pid = program_->pid();
        ASSERT_NO_FATAL_FAILURE(InterruptAt(reelWrites_, n, mode, [&, pid] { EndReel(pid); }));
        if (mode != kvtest::sweep::Mode::PlcRestart) {
            moreModal_ = "frmConfirmSelection|btnOK\n";
            env_["KAVRON_TEST_MODAL"] = ModalScript({});
            ASSERT_NO_FATAL_FAILURE(RunProgram("halbreck-restarted.log"));
            ASSERT_NO_FATAL_FAILURE(LogIn());
        }
        ASSERT_NO_FATAL_FAILURE(TakeUp(mode, n >= carryAt_));
        ExpectCountedOnce();
    }

    std::vector<std::string> reelWrites_;
    int carryAt_ = 0;  // the carry's write among reelWrites_, 1 the first
};

TEST_P(WholeLotReelKillSweepTest, KillSweepEachWriteOfAReelsEndCountsItsUnitsOnce)
{
    if (!SweepModeAsked(GetParam())) GTEST_SKIP() << "KAVRON_SWEEP_MODE asks for another mode";
    ASSERT_NO_FATAL_FAILURE(Ready());
    {
        SCOPED_TRACE("the flow healthy");
        ASSERT_NO_FATAL_FAILURE(Steps({"STORE HOLD", "WRITES"}));
        EndReel(program_->pid());
        ASSERT_TRUE(kvtest::WaitFor([&] { return Stored() == 3001; }, 30s))
            << "tape station 1 holds " << Stored();
        ASSERT_TRUE(kvtest::WaitFor([&] { return Recorded(); }, 30s)) << EndRecords();
        const auto listed = Operate("WRITES");
        ASSERT_TRUE(listed.ok) << listed.text;
        ASSERT_NO_FATAL_FAILURE(Steps({"STORE FREE"}));
        // The flow's own writes: the copy of the soft PLC's counts and the scanner's log lines
        // are written on the reads' and the reader's clock, not the reel end's.
        reelWrites_ = SetupsOwnWrites(listed.lines);
        std::erase_if(reelWrites_,
                      [](const std::string& w) { return w.rfind("file ScannerLog/", 0) == 0; });
        ExpectCountedOnce();
        // The carry is a write a kill lands on.
        carryAt_ = int(std::find(reelWrites_.begin(), reelWrites_.end(),
                                 "store flush tape station counter carried") -
                       reelWrites_.begin()) +
                   1;
        EXPECT_LE(carryAt_, int(reelWrites_.size())) << "the carry is no durable write";
        ASSERT_FALSE(HasFailure());
    }
    std::string all;
    for (size_t i = 0; i < reelWrites_.size(); ++i)
        all += "  " + std::to_string(i + 1) + " " + reelWrites_[i] + "\n";
    std::fprintf(stderr, "kill sweep ReelEnd: the flow's writes\n%s", all.c_str());
    SweepEachMode("ReelEnd", reelWrites_,
                  [&](int n, kvtest::sweep::Mode mode) { ReelPoint(n, mode); }, home_,
                  {GetParam()});
}

INSTANTIATE_TEST_SUITE_P(KillSweep, WholeLotReelKillSweepTest,
                         ::testing::Values(kvtest::sweep::Mode::Kill, kvtest::sweep::Mode::PowerCut,
                                           kvtest::sweep::Mode::PlcRestart),
                         SweepModeParamName);

// Side B of a dual lot in the kill sweep: on a twin machine side A's LOTA is open with its 4 units
// in sorter A, and side B's last lot LOT0 has ended with 4 in sorter B; then side B's LOTB starts,
// its 4 units are sorted into sorter B by side B's tester (result channel 2), and it ends. The
// sweep's writes are those of LOTB's start and then of its end. Killed, cut or with the soft PLC
// restarted at any of them, the restart and the operator take LOTB up (started again, continued,
// its units run, ended) and side A's lot is ended last: each lot has one "started." and one
// "ended." line under its side's name, each report holds its own lot's 4 units (LOT0's are not
// LOTB's), and side A's lot was never ended or cleared by side B's steps. One case a mode.
class WholeLotSideBKillSweepTest : public WholeLotTest,
                                   public ::testing::WithParamInterface<kvtest::sweep::Mode> {
protected:
    // A side's new lot starts on the program the other side's open lot runs, or on a new one.
    static bool Started(const std::string& told)
    {
        return told == "NEW Lot: Uploading test program completed" ||
               told == "NEW Lot(CT): Successful";
    }
    static constexpr const char* kEnded = "Start Lot: End lot process completed !!";

    void Fresh()
    {
        TearDown();
        std::error_code ec;
        fs::remove_all(home_, ec);
        moreModal_.clear();
        moreSerial_.clear();
        morePlcArgs_.clear();
        tester3_.Close();
        reel3_.Close();
        SetUp();
    }

    size_t History(const std::string& line)
    {
        const std::string text = ReadFile(home_ / "LotInfo.Log");
        size_t n = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
            ++n;
        return n;
    }
    // A side's lot "LOTB_SideB" ends with "LotID LOTB_SideB (Side B) ended.".
    size_t Ended(const std::string& lot)
    {
        return History("LotID " + lot + " (Side " + lot.back() + ") ended.");
    }
    bool Open(const std::string& lot) { return History("LotID " + lot + " started.") > Ended(lot); }

    // The Start Lot window through its menu with side `side` chosen, `steps` pressed there; a
    // new lot's reels are read at the side's own tape station (side A's 1, side B's 3).
    static std::vector<std::string> OnSide(char side, const std::string& steps)
    {
        std::vector<std::string> all = {std::string("MODAL frmDualLotSelection|btnLotSelect") +
                                        side};
        if (steps.rfind("btnNewLot", 0) == 0)
            all.push_back(std::string("MODAL frmBarcode|rgTapeSelection=") +
                          (side == 'A' ? "5" : "3") + "|btnOK");
        for (const std::string& step : ThroughStartLot(steps)) all.push_back(step);
        return all;
    }
    static constexpr const char* kNewLot = "btnNewLot|@grdDBGridChipType|btnOK";
    std::string StartOn(char side)
    {
        [&] { ASSERT_NO_FATAL_FAILURE(Steps(OnSide(side, kNewLot))); }();
        return Operate("TEXT frmStartLot paMessage").text;
    }
    // End Lot of the side's lot, through once its "ended." line and its statistics report are
    // written. A press the window took no action on (another side's end a restart completes
    // holds the station meanwhile) the operator makes again.
    void EndOn(char side)
    {
        const std::string lot = side == 'A'          ? "LOTA_SideA"
                                : Open("LOT0_SideB") ? "LOT0_SideB"
                                                     : "LOTB_SideB";
        for (int press = 0; press < 3 && !Through(lot); ++press) {
            ASSERT_NO_FATAL_FAILURE(Steps(OnSide(side, "btnEndLot")));
            (void)kvtest::WaitFor([&] { return Through(lot); }, 20s);
        }
        ASSERT_TRUE(Through(lot)) << lot << "\n" << AllBoxes();
    }
    bool Through(const std::string& lot)
    {
        return Ended(lot) > 0 && !OnlyFile(home_ / "MachineReport" / "LotReport",
                                           lot.substr(0, lot.find('_')) + R"(_.*\.txt)")
                                      .empty();
    }
    // n units of `side`, sorted into that side's sorter.
    void UnitsOn(char side, long n)
    {
        ASSERT_TRUE(plcControl_.Command(std::string("UNITS SIDE ") + side).ok);
        ASSERT_NO_FATAL_FAILURE(RunUnits(n));
        ASSERT_EQ(apptest::StatusField(plcControl_.Command("UNITS").text, "lost"), 0)
            << plcControl_.Command("UNITS").text;
    }

    // The twin machine with side B's tester 3 (COM4) on a second tester simulator, LOTA open on
    // side A with its 4 units, LOT0 ended on side B with its 4.
    void Ready()
    {
        const std::string dir = kvtest::Home();
        const std::string control = dir + "/tester3.ctl", pty = dir + "/tester3.pty";
        ASSERT_NO_FATAL_FAILURE(StartSim(
            {KAVRON_TESTERSIM_EXE, "--control", control, "--link", pty}, control, tester3_));
        morePlcArgs_ = {"--tester-b", control};
        ASSERT_NO_FATAL_FAILURE(StartSimulators(masterdatasim::ReelLabel({})));
        // Side B's tape station 3 reads its reels on a reader of its own (COM10).
        const std::string reel3 = dir + "/reel3.ctl", reel3Pty = dir + "/reel3.pty";
        ASSERT_NO_FATAL_FAILURE(StartSim({KAVRON_REELSCANNER_EXE, "--control", reel3, "--link",
                                          reel3Pty, "--label", masterdatasim::ReelLabel({})},
                                         reel3, reel3_));
        moreSerial_ = ";COM4=" + pty + ";COM10=" + reel3Pty;
        moreLots_ = {"LOT0", "LOTB", "LOTB"};
        // A restarted program runs its open lots once the operator has continued them.
        moreModal_ = "frmConfirmSelection|btnOK\n";
        ASSERT_NO_FATAL_FAILURE(
            StartProgram("LOTA",
                         "[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron]\r\n"
                         "\"MachineType\"=dword:00000001\r\n"
                         "\r\n[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\DualLot]\r\n"
                         "\"Activated\"=dword:00000001\r\n"
                         "\r\n[HKEY_CURRENT_USER\\Software\\Orvo\\SOFTWARE]\r\n"
                         "\"ActivateScanner3\"=dword:00000001\r\n"
                         "\r\n[HKEY_CURRENT_USER\\Software\\Orvo\\DEFAULT]\r\n"
                         "\"ActivatedTS3\"=dword:00000001\r\n"
                         "\r\n[HKEY_CURRENT_USER\\Software\\Orvo\\COMPORT]\r\n"
                         "\"ComPortScannerNo3DataBits\"=dword:00000004\r\n"
                         "\"ComPortScannerNo3Parity\"=dword:00000000\r\n"
                         // Tester 3 hands its results over only, as side B's result tester.
                         "\r\n[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\FlexiBin]\r\n"
                         "\"ActivateTester3ForTestResultOnly\"=dword:00000001\r\n"));
        ASSERT_NO_FATAL_FAILURE(LogIn());
        ASSERT_TRUE(Started(StartOn('A'))) << AllBoxes();
        ASSERT_NO_FATAL_FAILURE(UnitsOn('A', 4));
        ASSERT_TRUE(Started(StartOn('B'))) << AllBoxes();
        ASSERT_NO_FATAL_FAILURE(UnitsOn('B', 4));
        ASSERT_NO_FATAL_FAILURE(EndOn('B'));
        ASSERT_EQ(Ended("LOT0_SideB"), 1u) << ReadFile(home_ / "LotInfo.Log");
        for (int bin : kBins) {
            EXPECT_EQ(PlcCount(bin), 1) << "side A's bin " << bin;
            EXPECT_EQ(SorterBWord(bin), 1) << "side B's bin " << bin;
        }
    }

    // The soft PLC's count of sorter B's bin n (1 to 64): sort bin 64 + n, DB12.DBW200 on.
    long SorterBWord(int n) { return PlcBit("DB12.DBW" + std::to_string(200 + 2 * (n - 1))); }

    // Sorter A as LOTA left it: its one unit in each of bins 1, 2, 3 and 12, shown so.
    void ExpectSideAUntouched()
    {
        for (int bin : kBins) {
            const std::string shown =
                "TEXT frmDisplayBinsQty txtMEditSortBin" + std::to_string(bin) + "Qty";
            EXPECT_TRUE(kvtest::WaitFor([&] { return Operate(shown).text == "1"; }, 20s))
                << "side A's bin " << bin << " shows " << Operate(shown).text;
        }
        EXPECT_TRUE(Open("LOTA_SideA")) << ReadFile(home_ / "LotInfo.Log");
    }

    // Each lot's history lines and reports: its own 4 units.
    void ExpectWhole()
    {
        const std::string history = ReadFile(home_ / "LotInfo.Log");
        for (const std::string lot : {"LOTA_SideA", "LOT0_SideB", "LOTB_SideB"}) {
            SCOPED_TRACE(lot);
            EXPECT_EQ(History("LotID " + lot + " started."), 1u) << history;
            EXPECT_EQ(Ended(lot), 1u) << history;
        }
        for (const std::string lot : {"LOTA", "LOT0", "LOTB"}) {
            SCOPED_TRACE(lot);
            const fs::path statistics =
                OnlyFile(home_ / "MachineReport" / "LotReport", lot + R"(_.*\.txt)");
            ASSERT_FALSE(statistics.empty())
                << "no statistics report in" << Listing(home_ / "MachineReport" / "LotReport");
            EXPECT_EQ(ReportValue(ReadFile(statistics), "Output:"), "4") << "the statistics";
        }
    }

    // The point: side B's LOTB stopped right after its start's n-th write, or after its end's
    // (n past the start's), then taken up: the open lots continued on each side, LOTB started
    // if it never did, its units run once, and ended; side A's lot ended last.
    void Point(int n, kvtest::sweep::Mode mode)
    {
        ASSERT_NO_FATAL_FAILURE(Fresh());
        ASSERT_NO_FATAL_FAILURE(Ready());
        const int starts = int(starts_.size());
        const auto press = [&](const std::string& steps) {
            return [this, steps] {
                for (const std::string& step : OnSide('B', steps)) (void)Operate(step);
            };
        };
        const size_t ends = BoxCount(kEnded);
        if (n <= starts) {
            ASSERT_NO_FATAL_FAILURE(InterruptAt(starts_, n, mode, press(kNewLot)));
        } else {
            ASSERT_TRUE(Started(StartOn('B'))) << AllBoxes();
            ASSERT_NO_FATAL_FAILURE(UnitsOn('B', 4));
            ASSERT_NO_FATAL_FAILURE(InterruptAt(ends_, n - starts, mode, press("btnEndLot")));
        }
        if (mode != kvtest::sweep::Mode::PlcRestart) {
            env_["KAVRON_TEST_MODAL"] = ModalScript({"LOTB"});
            ASSERT_NO_FATAL_FAILURE(RunProgram("halbreck-restarted.log"));
            ASSERT_NO_FATAL_FAILURE(LogIn());
        }
        // An end under way when the program stopped is completed by the restart's first ticks.
        if (n > starts) (void)kvtest::WaitFor([&] { return Through("LOTB_SideB"); }, 10s);
        for (const auto& [side, lot] :
             {std::make_pair('A', "LOTA_SideA"), std::make_pair('B', "LOTB_SideB")})
            if (mode != kvtest::sweep::Mode::PlcRestart && Open(lot)) {
                ASSERT_NO_FATAL_FAILURE(Steps(OnSide(side, "btnContinueLot")));
                ASSERT_EQ(Operate("TEXT frmStartLot paMessage").text,
                          "CONTINUE Lot: Completed successfully")
                    << lot << "\n"
                    << AllBoxes();
            }
        if (History("LotID LOTB_SideB started.") == 0) {
            ASSERT_TRUE(Started(StartOn('B'))) << AllBoxes() << ReadFile(home_ / "LotInfo.Log");
        }
        if (n <= starts) ASSERT_NO_FATAL_FAILURE(UnitsOn('B', 4));
        if (Open("LOTB_SideB")) ASSERT_NO_FATAL_FAILURE(EndOn('B'));
        EXPECT_TRUE(kvtest::WaitFor([&] { return Through("LOTB_SideB"); }, 60s))
            << "side B's end never completed\n"
            << AllBoxes();
        EXPECT_LE(BoxCount(kEnded), ends + 1) << "side B's end told twice\n" << AllBoxes();
        ExpectSideAUntouched();
        ASSERT_NO_FATAL_FAILURE(EndOn('A'));
        ExpectWhole();
    }

    softplc::ControlClient tester3_, reel3_;
    std::vector<std::string> starts_, ends_;
};

TEST_P(WholeLotSideBKillSweepTest, KillSweepEachWriteOfSideBsLotKeepsEachSidesLotsWhole)
{
    if (!SweepModeAsked(GetParam())) GTEST_SKIP() << "KAVRON_SWEEP_MODE asks for another mode";
    ASSERT_NO_FATAL_FAILURE(Ready());
    {
        SCOPED_TRACE("the flow healthy");
        const auto learn = [&](const std::function<void()>& step) {
            std::vector<std::string> writes;
            [&] {
                ASSERT_NO_FATAL_FAILURE(Steps({"STORE HOLD", "WRITES"}));
                step();
                const auto listed = Operate("WRITES");
                ASSERT_TRUE(listed.ok) << listed.text;
                ASSERT_NO_FATAL_FAILURE(Steps({"STORE FREE"}));
                writes = listed.lines;
            }();
            return writes;
        };
        // The copy of the soft PLC's counts is written on the reads' clock, not the step's.
        starts_ = learn([&] { ASSERT_TRUE(Started(StartOn('B'))) << AllBoxes(); });
        ASSERT_NO_FATAL_FAILURE(ExpectSideAUntouched());
        ASSERT_NO_FATAL_FAILURE(UnitsOn('B', 4));
        ends_ = learn([&] {
            const size_t ended = BoxCount(kEnded);
            ASSERT_NO_FATAL_FAILURE(EndOn('B'));
            ASSERT_TRUE(kvtest::WaitFor([&] { return BoxCount(kEnded) == ended + 1; }, 60s))
                << AllBoxes();
        });
        starts_ = SetupsOwnWrites(starts_);
        ends_ = SetupsOwnWrites(ends_);
        ASSERT_NO_FATAL_FAILURE(ExpectSideAUntouched());
        ASSERT_NO_FATAL_FAILURE(EndOn('A'));
        ExpectWhole();
        ASSERT_FALSE(HasFailure());
    }
    std::vector<std::string> writes = starts_;
    writes.insert(writes.end(), ends_.begin(), ends_.end());
    std::string all;
    for (size_t i = 0; i < writes.size(); ++i)
        all += "  " + std::to_string(i + 1) + (i < starts_.size() ? " start " : " end ") +
               writes[i] + "\n";
    std::fprintf(stderr, "kill sweep SideBLot: the flow's writes\n%s", all.c_str());
    SweepEachMode("SideBLot", writes, [&](int n, kvtest::sweep::Mode mode) { Point(n, mode); },
                  home_, {GetParam()});
}

INSTANTIATE_TEST_SUITE_P(KillSweep, WholeLotSideBKillSweepTest,
                         ::testing::Values(kvtest::sweep::Mode::Kill, kvtest::sweep::Mode::PowerCut,
                                           kvtest::sweep::Mode::PlcRestart),
                         SweepModeParamName);

}  // namespace
