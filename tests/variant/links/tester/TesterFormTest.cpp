// The variant's tester window: what it makes and connects as it is built, DB52's forced reel-scan
// bit, its log writers and their check boxes, the TCP stations' bin results reaching their result
// jobs through each link's read event, and the serial reel reports to the QM host with the tester
// simulator as the host (type 5) on a pty.
#include "links/tester/Tester.h"

#include "core/HandoverHold.h"
#include "hostlink/HostFileLink.h"
#include "links/tester/HandOver.h"
#include "links/tester/TestTCPIP.h"
#include "links/tester/TestTCPIPServer.h"
#include "core/GlobalVariable.h"
#include "model/BinKind.h"
#include "model/BinSorter.h"
#include "model/LotID.h"
#include "platform/db/Table.h"
#include "platform/rtl/Files.h"
#include "model/FlexiBin.h"
#include "model/QuelmMaster.h"
#include "platform/registry/Registry.h"
#include "platform/serial/ComDevice.h"
#include "platform/vcl/FormTable.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "plc/PLCReadDB53.h"
#include "plc/PLCUserSettings.h"
#include "sim/tcptester/TcpTester.h"
#include "sim/tester/TesterSim.h"
#include "tests/plc/SoftPlcFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ReplyFaultTable.h"
#include "tests/support/PtyPair.h"
#include "tests/support/SerialTesterFaultTable.h"
#include "tests/variant/links/tester/TesterLinkShared.h"
#include "ui/lot/StartLot.h"
#include "tests/support/TrimmedLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string kStx = "\x02";
const std::string kEtx = "\x03";
const std::string E = "\x1b";
const std::string CRLF = "\r\n";

// The reply of a TCP tester to "DATA?" carrying its bin.
// The tester's reply with its message counter: a frame the same as the one last taken, counter
// and all, is the tester's copy of it.
std::string DataReply(int bin, int counter = 1)
{
    char digits[8];
    std::snprintf(digits, sizeof digits, "%06d", counter);
    return kStx + "ZT01.000123456789" + digits + "CDQM0001 DATA    <Data><Info Bin=\"" +
           std::to_string(bin) + "\" /></Data>" + kEtx;
}

class VariantTesterForm : public SoftPlcFixture {
protected:
    VariantTesterForm()
    {
        kvtest::ResetTesterLinkShared();
        EXPECT_TRUE(db52_.Activate());
        EXPECT_TRUE(db53_.Activate());
        // Held: the thread runs but does nothing, so an armed job stays armed.
        HandoverHold = true;
        TTesterFormLinks& l = TfrmTester::ProgramLinks();
        l = TTesterFormLinks();
        l.UserSettings = [this] { return &db52_; };
        l.ReadDB53 = [this] { return &db53_; };
        l.StopRequest = [this] { ++stops_; };
        l.PostExchangeError = [this](bool tcpIp, const AnsiString& text) {
            posted_.push_back((tcpIp ? "1677 " : "1676 ") + std::string(text));
        };
        l.TesterType = [this](int n) { return types_[n]; };
        l.TesterPortSetting = [](int n) {
            return ComPortSetting{"COM" + std::to_string(40 + n), 9600, 4, 0, 0};
        };
        l.ReelReportInputs = [this](int n) {
            TQMTapeReportInputs in;
            in.BauNo = bauNo_[n];
            in.RequiredQty = required_[n];
            in.ScannerOn = !scannerOff_[n];
            in.ScanOption = scanOption_;
            in.ReelLabel = labels_[n];
            return in;
        };
        l.TapedInQtyWithReelQty = [this](int n) { return taped_[n]; };
    }
    ~VariantTesterForm() override
    {
        form_.reset();
        sim_.reset();
        serial::SetComDeviceResolver({});
        TfrmTester::ProgramLinks() = TTesterFormLinks();
        HandoverHold = true;
        kvtest::ResetTesterLinkShared();
    }
    void Make() { form_ = std::make_unique<TfrmTester>(nullptr); }

    // Tester 1 of type 5 on a pty, the simulator answering as the QM host.
    void OpenQMTester()
    {
        types_[1] = 5;
        serial::SetComDeviceResolver(
            [this](unsigned n) { return n == 41 ? pty_.DevicePath() : std::string(); });
        sim_ = std::make_unique<testersim::TesterSim>(pty_.FarFd(), 5);
        Make();
        form_->QuelmMaster->SetActivated(true);
        ASSERT_TRUE(form_->OpenTester1Port());
        for (int n = 1; n <= 6; ++n) {
            bauNo_[n] = "BAU" + std::to_string(n);
            labels_[n] = "A,B,C";
            required_[n] = "1000";
            taped_[n] = "1000,5000";
        }
    }
    // The reel reports the host received, without ESC and CR LF.
    std::vector<std::string> Reports() const
    {
        std::vector<std::string> out;
        const std::string got = sim_->Received();
        std::size_t p = 0;
        while ((p = got.find(E, p)) != std::string::npos) {
            const std::size_t eol = got.find(CRLF, p);
            if (eol == std::string::npos) break;
            out.push_back(got.substr(p + 1, eol - p - 1));
            p = eol;
        }
        return out;
    }
    // The log newest first; `timed` lines lose the time and ": " in front.
    std::vector<std::string> Lines(bool timed = true) const
    {
        std::vector<std::string> out;
        auto* lines = form_->txtRETester->Lines();
        for (int i = 0; i < lines->Count(); ++i) {
            const std::string l = lines->Strings(i);
            out.push_back(timed && l.size() > 10 ? l.substr(10) : l);
        }
        return out;
    }
    bool WaitLines(std::size_t n)
    {
        return kvtest::SpinUntil(
            [&] { return std::size_t(form_->txtRETester->Lines()->Count()) >= n; });
    }

    CPLCUserSettings db52_;
    CPLCReadDB53 db53_;
    kvtest::PtyPair pty_;
    std::unique_ptr<testersim::TesterSim> sim_;
    std::map<int, int> types_;
    std::map<int, std::string> bauNo_, required_, labels_, taped_;
    std::map<int, bool> scannerOff_;
    bool scanOption_ = true;
    int stops_ = 0;
    std::vector<std::string> posted_;  // the error window's posts of the thread's failures
    std::unique_ptr<TfrmTester> form_;
};

TEST_F(VariantTesterForm, WithEveryLinkOffItBuildsAllAndConnectsNothing)
{
    Make();
    const std::string dump = vcl::DumpForm(*form_);
    for (const char* row :
         {"TfrmTester frmTester \"Test Equipment\"", "TPanel pnlTop", "TRichEdit txtRETester",
          "btnClose in pnlTop", "\"Close\"", "btnClear in pnlTop", "\"Clear Data\"",
          "TCheckBox cbTestBinResultDiagnostic in pnlTop", "\"Bin Result Diagnostic\"",
          "TCheckBox cbTestTcpDataDiagnostic in pnlTop", "\"Tcp Data Diagnostic\"",
          "TCheckBox cbTestSystemDiagnostic in pnlTop", "\"System Diagnostic\"",
          "TCheckBox cbQMDatalogDiagnostic in pnlTop", "\"Datalog Diagnostic\""})
        EXPECT_NE(dump.find(row), std::string::npos) << row << "\n" << dump;
    EXPECT_EQ(dump.find("cbTesterRS232ResultDiagnostic"), std::string::npos);
    EXPECT_EQ(dump.find("CommUnitIDTester1"), std::string::npos);
    const std::pair<vcl::TCheckBox*, const char*> boxes[] = {
        {form_->cbTestBinResultDiagnostic,
         "To activate diagnostic mode to display test bin result if this option is selected"},
        {form_->cbTestTcpDataDiagnostic,
         "To activate diagnostic mode to display tcp log if this option is selected"},
        {form_->cbTestSystemDiagnostic,
         "To activate diagnostic mode to display test system diagnostic if this option is "
         "selected"},
        {form_->cbQMDatalogDiagnostic,
         "To activate diagnostic mode to display TCPIP QM Datalog if this option is selected"}};
    for (const auto& [box, hint] : boxes) {
        EXPECT_TRUE(box->Visible()) << box->Name();
        EXPECT_FALSE(box->Checked()) << box->Name();
        EXPECT_EQ(box->Hint(), hint);
    }
    EXPECT_FALSE(form_->DiagnosticsMode);
    EXPECT_EQ(form_->BinCount, 128u);
    EXPECT_NE(form_->BinSorter->GetBin(128), nullptr);
    EXPECT_EQ(form_->BinSorter->GetBin(129), nullptr);
    for (CTapeStation* t : form_->TapeStations) EXPECT_NE(t, nullptr);
    TTestTCPIP* links[] = {form_->TcpTester1, form_->TcpTester2, form_->TcpTester3,
                           form_->TcpTester4, form_->TcpTester5, form_->TcpTester6};
    for (int n = 1; n <= 6; ++n) {
        ASSERT_NE(links[n - 1], nullptr);
        EXPECT_EQ(links[n - 1]->TesterNo, n);
        EXPECT_EQ(links[n - 1]->ConnectionStatus, 0);
        EXPECT_EQ(form_->ResultThread->Testers[size_t(n - 1)], links[n - 1]);
    }
    ASSERT_NE(form_->TcpServer, nullptr);
    EXPECT_FALSE(form_->TcpServer->ServerSocket->Active());
    ASSERT_NE(form_->QMLink, nullptr);
    ASSERT_NE(form_->QMCombineDatalogLink, nullptr);
    EXPECT_EQ(form_->QMLink->RegistryKey(), "\\Software\\Velmarke\\Kavron\\TCPClient\\QM");
    EXPECT_EQ(form_->QMCombineDatalogLink->RegistryKey(),
              "\\Software\\Velmarke\\Kavron\\TCPClient\\QMCombineDatalog");
    EXPECT_FALSE(form_->QMLink->Connected);
    EXPECT_FALSE(form_->QMCombineDatalogLink->Connected);
    EXPECT_EQ(form_->txtRETester->Lines()->Count(), 0);
    EXPECT_EQ(stops_, 0);
}

// Each station's default device ID and name land in its group where the group has none; a value
// already there is kept.
TEST_F(VariantTesterForm, TheStationTableGivesEachLinkItsDeviceWhereItHasNone)
{
    {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey("\\Software\\Velmarke\\Kavron\\TCPClient\\4", true));
        reg.WriteString("DeviceID", "OWN4");
    }
    Make();
    const char* const ids[] = {"THAFT1", "THAFC1", "THBFT1", "OWN4", "THAFT2", "THBFT2"};
    const char* const names[] = {"ZT-A1(FT)", "ZT-A2(FC)", "ZT-B1(FT)",
                                 "ZT-B2(FC)", "ZT-A3(FT)", "ZT-B3(FT)"};
    TTestTCPIP* links[] = {form_->TcpTester1, form_->TcpTester2, form_->TcpTester3,
                           form_->TcpTester4, form_->TcpTester5, form_->TcpTester6};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(links[i]->DeviceID, ids[i]);
        EXPECT_EQ(links[i]->DeviceName, names[i]);
    }
}

TEST_F(VariantTesterForm, ForceNewTapeReelScanIsWrittenToDb52OnOrOff)
{
    for (bool on : {true, false}) {
        {
            TRegistry reg;
            reg.setRootKey(HKEY_LOCAL_MACHINE);
            ASSERT_TRUE(reg.OpenKey(CQuelmMaster::RegistryKey, true));
            reg.WriteBool("ForceNewTapeReelScan", on);
        }
        Set("DB52.DBX160.6", on ? 0 : 1);
        Make();
        EXPECT_EQ(Get("DB52.DBX160.6"), on ? 1 : 0) << on;
        EXPECT_EQ(bool(form_->ResultThread->Links.ForceNewTapeReelScan()), on);
        form_.reset();
    }
}

TEST_F(VariantTesterForm, TheReelAbortOptionsAndLinkSwitchesAreCopiedToTheThread)
{
    {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey(CQuelmMaster::RegistryKey, true));
        reg.WriteBool("PartialOrFullReelAbortFeature", true);
        reg.WriteBool("PartialOrFullReelAbortFeatureWithUnitIDInTape", true);
    }
    {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey(CFlexiBin::RegistryKey, true));
        reg.WriteInteger("FCBinNo", 77);
    }
    TTestTCPIP::IOEOT = true;
    Make();
    EXPECT_EQ(form_->ResultThread->Links.FCBinNo(), 77);
    // The full bin map: the program-bin map cleared, then the location map sent.
    Set("DB183.DBW0", 5);
    EXPECT_TRUE(form_->ResultThread->Links.WriteFullBinMap());
    EXPECT_EQ(Get("DB183.DBW0"), 0);
    EXPECT_TRUE(form_->ResultThread->PartialOrFullReelAbortFeature);
    EXPECT_TRUE(form_->ResultThread->PartialOrFullReelAbortFeatureWithUnitIDInTape);
    EXPECT_TRUE(form_->ResultThread->IOEOT);
    EXPECT_FALSE(form_->ResultThread->ActivateTesterFullTcpIpFeature);
}

TEST_F(VariantTesterForm, EachWriterIsGatedByItsBoxAndTheLogKeepsFiftyLines)
{
    Make();
    struct Row {
        void (TfrmTester::*write)(const AnsiString&, const AnsiString&);
        std::function<void(bool)> gate;  // nullptr: always written
    } rows[] = {
        {&TfrmTester::AddLogLine, [this](bool on) { form_->DiagnosticsMode = on; }},
        {&TfrmTester::AddBinResultDiagnosticLine,
         [this](bool on) { form_->cbTestBinResultDiagnostic->setChecked(on); }},
        {&TfrmTester::AddTCPIPDiagnosticLine,
         [this](bool on) { form_->cbTestTcpDataDiagnostic->setChecked(on); }},
        {&TfrmTester::AddDatalogDiagnosticLine,
         [this](bool on) { form_->cbQMDatalogDiagnostic->setChecked(on); }},
        {&TfrmTester::AddSystemDiagnosticLine,
         [this](bool on) { form_->cbTestSystemDiagnostic->setChecked(on); }},
        {&TfrmTester::AddTCPIPErrorLine, nullptr},
        {&TfrmTester::AddDatalogErrorLine, nullptr},
    };
    for (std::size_t r = 0; r < std::size(rows); ++r) {
        form_->txtRETester->Clear();
        if (rows[r].gate) {
            rows[r].gate(false);
            (form_.get()->*rows[r].write)("Src", "closed");
            EXPECT_EQ(form_->txtRETester->Lines()->Count(), 0) << r;
            rows[r].gate(true);
        }
        for (int i = 0; i < 60; ++i)
            (form_.get()->*rows[r].write)("Src", "line " + std::to_string(i));
        auto* lines = form_->txtRETester->Lines();
        EXPECT_EQ(lines->Count(), 51) << r;
        EXPECT_EQ(Lines()[0], "Src | line 59") << r;
        EXPECT_EQ(lines->Strings(0).substr(8, 2), ": ") << r;
        if (rows[r].gate) rows[r].gate(false);
    }
    // The status line has no time, whatever the boxes say, and asks for no stop from the thread.
    form_->txtRETester->Clear();
    form_->AddStatusLine("Tester_ExBox1_Or_A1", "text", false);
    EXPECT_EQ(Lines(false), std::vector<std::string>{"Tester_ExBox1_Or_A1 | text"});
    EXPECT_EQ(stops_, 0);
    form_->AddStatusLine("S", "stop", true);
    EXPECT_EQ(stops_, 1);
    form_->AddRS232TransferErrorLine(1, -3);
    const std::string rs = Lines(false)[0];
    EXPECT_EQ(rs.rfind("* Tester1Error | ", 0), 0u) << rs;
    EXPECT_NE(rs.find(" | Fail to transfer RS232 test result to PLC. Return value error = -3 ."),
              std::string::npos)
        << rs;
}

// A long run with the tester diagnostic on: the log holds the window's 51 lines, nothing more.
TEST_F(VariantTesterForm, ALongRunKeepsNoMoreThanTheFiftyOneLinesShown)
{
    Make();
    form_->DiagnosticsMode = true;
    QTextEdit* editor = form_->txtRETester->Editor();
    kvtest::ExpectTrimmedLogStaysBounded(editor->document(), editor, 51, [&](int i) {
        form_->AddLogLine("Tester1", "DATA reply " + std::to_string(i));
    });
    EXPECT_EQ(form_->txtRETester->Lines()->Count(), 51);
}

// A hand-over job's failure goes to the error window as program message 1676 or link message 1677,
// its source and its message joined (the thread writes its status line on its own); the other
// kinds stay in the log.
TEST_F(VariantTesterForm, TheThreadsFailuresGoToTheErrorWindowAndItsLinesToTheLog)
{
    Make();
    form_->txtRETester->Clear();
    form_->ExchangeLine(ExchangeLine::ProgramError, "Tape1",
                        "Fail to abort tape (2. ), Timeout: 500ms");
    form_->ExchangeLine(ExchangeLine::TcpIpError, "TableDrive", "Fail to send datalog");
    const std::vector<std::string> posted = {"1676 Tape1Fail to abort tape (2. ), Timeout: 500ms",
                                             "1677 TableDriveFail to send datalog"};
    EXPECT_EQ(posted_, posted);
    EXPECT_EQ(form_->txtRETester->Lines()->Count(), 0);
    form_->ExchangeLine(ExchangeLine::Status, "Tape1", "status");
    EXPECT_EQ(Lines(false), std::vector<std::string>{"Tape1 | status"});
    EXPECT_EQ(posted_.size(), 2u);
}

// The hand-over thread asks for the boxes from its own thread: it reads what each box last said.
TEST_F(VariantTesterForm, TheThreadSeesEachBoxAsItWasLastSet)
{
    Make();
    const std::pair<vcl::TCheckBox*, ExchangeLine> rows[] = {
        {form_->cbTestBinResultDiagnostic, ExchangeLine::BinResultDiagnostic},
        {form_->cbTestTcpDataDiagnostic, ExchangeLine::TcpDataDiagnostic},
        {form_->cbTestSystemDiagnostic, ExchangeLine::SystemDiagnostic},
        {form_->cbQMDatalogDiagnostic, ExchangeLine::DatalogDiagnostic}};
    const auto& checked = form_->ResultThread->Links.Checked;
    for (const auto& [box, kind] : rows) {
        EXPECT_FALSE(checked(kind)) << box->Name();
        box->setChecked(true);
        for (const auto& [other, otherKind] : rows)
            EXPECT_EQ(checked(otherKind), other == box) << box->Name() << " " << other->Name();
        box->setChecked(false);
    }
    EXPECT_TRUE(checked(ExchangeLine::Status));
}

TEST_F(VariantTesterForm, TheResponseTextsHaveNoAemulusOrQMConnectionCodes)
{
    const std::pair<int, const char*> cases[] = {{0, "OK"},
                                                 {3, "Checksum error"},
                                                 {9, "Not Single Bias Testprogram"},
                                                 {10, ""},
                                                 {252, ""},
                                                 {253, ""},
                                                 {254, ""},
                                                 {255, "ZT upload failed"},
                                                 {-1, ""}};
    for (const auto& [code, text] : cases)
        EXPECT_EQ(TfrmTester::GetZU300BResponseText(code), text) << code;
}

// Every station's result, as its link's read event hands it on, arms that station's result job
// (jobs 1 to 4, 34 and 35 of the thread's table) with the sorter's bin; while the job still runs a
// second result is refused with its line. Each result answers a data request to a tester that
// answers nothing by itself, so the reply the test hands the read event is the one asked for.
TEST_F(VariantTesterForm, EachStationsResultArmsItsOwnJobAndARepeatIsRefused)
{
    Make();
    form_->cbTestTcpDataDiagnostic->setChecked(true);
    form_->cbTestBinResultDiagnostic->setChecked(true);
    TTestTCPIP* links[] = {form_->TcpTester1, form_->TcpTester2, form_->TcpTester3,
                           form_->TcpTester4, form_->TcpTester5, form_->TcpTester6};
    std::vector<std::unique_ptr<tcptester::TcpTester>> testers;
    for (TTestTCPIP* link : links) {
        tcptester::Options o;
        o.port = 0;
        o.autoReply = false;
        testers.push_back(std::make_unique<tcptester::TcpTester>(o));
        std::string error;
        ASSERT_TRUE(testers.back()->Start(&error)) << error;
        link->IPPort = testers.back()->Port();
        link->Connect();
    }
    ASSERT_TRUE(kvtest::SpinUntil([&] {
        return std::all_of(std::begin(links), std::end(links),
                           [](TTestTCPIP* l) { return l->Connected.load(); });
    }));
    const int jobs[] = {1, 2, 3, 4, 34, 35};
    const char* const sources[] = {"Tester_ExBox1_Or_A1", "Tester_ExBox2_Or_A2",
                                   "Tester_ExBox3_Or_B1", "Tester_ExBox4_Or_B2",
                                   "Tester_ExBox5_Or_A3", "Tester_ExBox6_Or_B3"};
    for (int k = 0; k < 6; ++k) {
        for (int j : jobs) EXPECT_EQ(form_->ResultThread->IsJobActive(j), j < jobs[k]);
        form_->txtRETester->Clear();
        const std::string reply = DataReply(7 + k);
        ASSERT_TRUE(links[k]->SendDataRequest());
        links[k]->Receive(reply.data(), int(reply.size()));
        EXPECT_TRUE(form_->ResultThread->IsJobActive(jobs[k])) << k;
        ASSERT_FALSE(Lines().empty()) << k;
        // The link's own line of the reply comes first, the result's after it.
        EXPECT_EQ(Lines()[0], std::string(sources[k]) + " | " + sources[k] +
                                  ": TcpBinResult=" + std::to_string(7 + k));
        links[k]->ResetReceiveState();
        ASSERT_TRUE(links[k]->SendDataRequest());
        const std::string next = DataReply(7 + k, 2);
        links[k]->Receive(next.data(), int(next.size()));
        EXPECT_EQ(Lines()[0], std::string(sources[k]) +
                                  " | Cannot start executing TCPIP result exchange with PLC.");
    }
}

TEST_F(VariantTesterForm, ANegativeBinStartsNoExchangeInEitherMode)
{
    Make();
    form_->cbTestTcpDataDiagnostic->setChecked(true);
    form_->TcpBinResult(2, -1);
    EXPECT_FALSE(form_->ResultThread->IsJobActive(2));
    EXPECT_EQ(
        Lines()[0],
        "Tester_ExBox2_Or_A2 | TCPIP result exchange with PLC not started because result < 0.");
    form_->FlexiBin->SmartBinActivated = true;
    form_->TcpBinResult(2, -1);
    EXPECT_EQ(Lines()[0],
              "Tester_ExBox2_Or_A2 | Result exchange with PLC not started because result < 0.");
    form_->TcpBinResult(2, 9);
    EXPECT_TRUE(form_->ResultThread->IsJobActive(2));
    form_->FlexiBin->SmartBinActivated = false;
}

TEST_F(VariantTesterForm, ThePortOpensWithItsPlainLineAndAClosedPortShowsTheBox)
{
    OpenQMTester();
    EXPECT_EQ(Lines(false)[0], "Tester1: Com port opened successfully.");
    EXPECT_EQ(form_->TesterCommSettings[0], "9600,n,8,1");
    EXPECT_TRUE(form_->OpenTester1Port());  // open: only its queues cleared
    EXPECT_EQ(form_->txtRETester->Lines()->Count(), 1);
}

// The complete report when the taped quantity is the required one, fields in the host's order;
// the host's acknowledgement settles it with its line.
TEST_F(VariantTesterForm, AReelReportGoesOutAndTheHostsAcknowledgementSettlesIt)
{
    OpenQMTester();
    form_->txtRETester->Clear();
    form_->SendTapeReelReport(2);
    EXPECT_FALSE(form_->TapeReelReportSettled[1]);
    ASSERT_TRUE(kvtest::SpinUntil([&] { return form_->TapeReelReportSettled[1].load(); }));
    EXPECT_EQ(Reports(), std::vector<std::string>{"TCR,2,C,B,A,1000"});
    EXPECT_EQ(Lines(),
              std::vector<std::string>{"Tester1: Received Tape2 TCR ACK command from QM !"});

    // A required quantity written with a leading zero differs as text: the incomplete report.
    sim_->ClearReceived();
    required_[3] = "01000";
    labels_[3] = "X";
    form_->SendTapeReelReport(3);
    ASSERT_TRUE(kvtest::SpinUntil([&] { return form_->TapeReelReportSettled[2].load(); }));
    EXPECT_EQ(Reports(), std::vector<std::string>{"TAR,3,,,X,1000"});
    EXPECT_EQ(Lines()[0], "Tester1: Received Tape3 TAR ACK command from QM !");
}

TEST_F(VariantTesterForm, ThreeRefusalsAreTwoResendsThenTheGiveUpLine)
{
    OpenQMTester();
    form_->txtRETester->Clear();
    struct Case {
        int station;
        std::string required, line;
    } cases[] = {
        {1, "1000", "Tester1: Received Tape1 TCR -1 command from QM after sent at 3 times !"},
        {2, "1000", "Tester1: Received Tape2 TCR -1 command from QM after sent at 3 times !!"},
        {2, "999", "Tester1: Reeceived Tape2 TAR -1 command from QM after sent at 3 times !!"},
        {5, "999", "Tester1: Received Tape5 TAR -1 command from QM after sent at 3 times !!"},
    };
    for (const Case& c : cases) {
        sim_->ClearReceived();
        form_->txtRETester->Clear();
        required_[c.station] = c.required;
        ASSERT_TRUE(sim_->SetKnob("reelrefuse", 3));
        form_->SendTapeReelReport(c.station);
        ASSERT_TRUE(kvtest::SpinUntil([&] {
            return form_->TapeReelReportSettled[c.station - 1].load();
        })) << c.line;
        const std::string kind = c.required == "1000" ? "TCR," : "TAR,";
        const std::string frame = kind + std::to_string(c.station) + ",C,B,A,1000";
        EXPECT_EQ(Reports(), (std::vector<std::string>{frame, frame, frame}));
        EXPECT_EQ(Lines(), std::vector<std::string>{c.line});
        EXPECT_EQ(form_->TapeTCRSendCount[c.station - 1], 0);
        EXPECT_EQ(form_->TapeTARSendCount[c.station - 1], 0);
    }
}

TEST_F(VariantTesterForm, AReportThatDoesNotApplySettlesAtOnceAndSendsNothing)
{
    OpenQMTester();
    sim_->ClearReceived();
    const std::function<void()> offs[] = {
        [this] { bauNo_[4] = ""; },
        [this] { scannerOff_[4] = true; },
        [this] { scanOption_ = false; },
    };
    for (const auto& off : offs) {
        bauNo_[4] = "BAU4";
        scannerOff_[4] = false;
        scanOption_ = true;
        off();
        form_->SendTapeReelReport(4);
        EXPECT_TRUE(form_->TapeReelReportSettled[3]);
    }
    // A link that is not of type 5 sends nothing: the report waits for the thread's time-out.
    scanOption_ = true;
    form_->Tester1->TesterType = 0;
    form_->SendTapeReelReport(4);
    EXPECT_FALSE(form_->TapeReelReportSettled[3]);
    form_->ResultThread->Links.SetTapeReelReportSettled(4);
    EXPECT_TRUE(form_->ResultThread->Links.TapeReelReportSettled(4));
    form_->Tester1->TesterType = 5;
    ASSERT_TRUE(form_->Tester1->AckLotFunctionCmd("ZZ", ""));
    ASSERT_TRUE(sim_->WaitForReceived(1));
    EXPECT_EQ(Reports(), std::vector<std::string>{"LZZ"});
}

// The detape answers re-send from the stored fields and log in their own words.
TEST_F(VariantTesterForm, TheDetapeAnswersResendTheirStoredReportsThenGiveUp)
{
    OpenQMTester();
    // The host stays silent: only the test's answers reach the handlers.
    ASSERT_TRUE(sim_->SetKnob("reelsilent", 1));
    sim_->ClearReceived();
    form_->DetapeTapeReport[0] = {"R", "S", "F", "10", "D1;D2"};
    form_->DetapeTapeReportSettled[0] = false;
    form_->Tester1DetapeTapeReelData(nullptr, "TCR", 1, "-1");
    form_->Tester1DetapeTapeReelData(nullptr, "TCR", 1, "-1");
    EXPECT_FALSE(form_->DetapeTapeReportSettled[0]);
    form_->Tester1DetapeTapeReelData(nullptr, "TCR", 1, "-1");
    EXPECT_TRUE(form_->DetapeTapeReportSettled[0]);
    ASSERT_TRUE(sim_->WaitForReceived(2 * std::string("\x1b"
                                                      "DTCR,1,R,S,F,10,D1;D2\r\n")
                                              .size()));
    EXPECT_EQ(Reports(),
              (std::vector<std::string>{"DTCR,1,R,S,F,10,D1;D2", "DTCR,1,R,S,F,10,D1;D2"}));
    EXPECT_EQ(Lines()[0],
              "Tester1: Received Tape1 DTCR -1 command from QM after sent at 3 times !");
    form_->DetapeTapeReportSettled[1] = false;
    form_->Tester1DetapeTapeReelData(nullptr, "TAR", 2, "00");
    EXPECT_EQ(Lines()[0], "Tester1: Received Tape2 DTAR ACK command from QM !");
    form_->DetapeAbortReportSettled[1] = false;
    form_->Tester1DetapeReelData(nullptr, "DAR", 2, "00");
    EXPECT_EQ(Lines()[0], "Tester1: Received Detape2 DAR ACK commanad from QM !");
    form_->DetapeAbortReportSettled[0] = false;
    form_->Tester1DetapeReelData(nullptr, "DAR", 1, "00");
    EXPECT_EQ(Lines()[0], "Tester1: Received Detape1 DAR ACK command from QM !");
}

// An answer with no report outstanding answers nothing: the host's repeated acknowledgement
// leaves the next reel's list of detaped reels, and a stale refusal sends no report, of any kind.
TEST_F(VariantTesterForm, AReelAnswerWithNoReportOutstandingIsIgnored)
{
    OpenQMTester();
    ASSERT_TRUE(sim_->SetKnob("reelsilent", 1));
    sim_->ClearReceived();
    int cleared = 0;
    form_->Links.ClearDetapeTapedRecord = [&](int, const AnsiString&) { ++cleared; };
    form_->DetapeTapeReportSettled[0] = false;
    form_->Tester1DetapeTapeReelData(nullptr, "TCR", 1, "00");
    EXPECT_EQ(cleared, 1);
    form_->Tester1DetapeTapeReelData(nullptr, "TCR", 1, "00");
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(Lines()[0],
              "Tester1: Received Tape1 DTCR ACK command from QM with no report outstanding, "
              "ignored !");
    form_->Tester1DetapeTapeReelData(nullptr, "TCR", 1, "-1");
    form_->Tester1TapeReelData(nullptr, "CR", 2, "-1");
    form_->Tester1DetapeReelData(nullptr, "DAR", 1, "-1");
    EXPECT_EQ(Lines()[0],
              "Tester1: Received Detape1 DAR -1 command from QM with no report outstanding, "
              "ignored !");
    // Nothing went out: a frame the link sends after the refusals is the first the host gets.
    ASSERT_TRUE(form_->Tester1->AckLotFunctionCmd("ZZ", ""));
    ASSERT_TRUE(sim_->WaitForReceived(1));
    EXPECT_EQ(Reports(), std::vector<std::string>{"LZZ"});
    EXPECT_EQ(cleared, 1);
}

// A reel detaped while the host has not yet answered the report is not in it: the answer asks the
// detape window to empty only the list the report was made from, so the new reel stays for the
// next report (the window's side is the primary's test of the shared window).
TEST_F(VariantTesterForm, ADetapeAcknowledgementEmptiesOnlyTheReelsItsReportHeld)
{
    OpenQMTester();
    std::string record = "L1;100|";
    std::vector<std::string> emptied;
    form_->Links.DetapeTapedRecord = [&](int t) { return t == 1 ? record : std::string(); };
    form_->Links.ClearDetapeTapedRecord = [&](int t, const AnsiString& reported) {
        emptied.push_back(std::to_string(t) + ":" + reported);
    };
    ASSERT_TRUE(sim_->SetKnob("reelsilent", 1));
    form_->SendDetapeTapeReport(1);
    ASSERT_TRUE(sim_->WaitForReelReports(1));
    record += "N7;40|";
    ASSERT_TRUE(sim_->Send(E + "DTCR,1,00" + std::string(1, '\0')));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return form_->DetapeTapeReportSettled[0].load(); }));
    EXPECT_EQ(emptied, std::vector<std::string>{"1:L1;100|"});
    EXPECT_EQ(Reports(), std::vector<std::string>{"DTCR,1,C,B,A,1000,L1;100"});
}

// The QM host's answer to each kind of reel report under each fault a host shows, then the same
// station's next report, answered as it should be. The give-up is the hand-over thread's time-out,
// which settles the report through the window's link: called here as the thread calls it. Each
// report is settled by its own answer or by the give-up, never by another's; nothing is sent or
// cleared twice; the next report takes its own answer (no cascade); nothing is told as an error.
// (An answer late after the next report went out cannot be told from that report's own: the
// host's reply carries the station and the status only. The slow answer just inside the time-out
// is the table of the primary's, whose passes a test can count; here it is an answer while the
// report is outstanding, as every row's next report.)
TEST_F(VariantTesterForm, EachHostReplyFaultCostsAtMostItsOwnReport)
{
    OpenQMTester();
    vcl::ScriptedDialogs dialogs;
    std::string record;  // detape tape 1's list of detaped reels
    int cleared = 0;
    form_->Links.DetapeTapedRecord = [&](int t) { return t == 1 ? record : std::string(); };
    form_->Links.ClearDetapeTapedRecord = [&](int t, const AnsiString& reported) {
        if (t != 1) return;
        if (record.compare(0, reported.size(), reported) == 0) record.erase(0, reported.size());
        ++cleared;
    };
    form_->Links.DetapeAbortInputs = [](int) {
        TDetapeAbortInputs in;
        in.Record = {"R1", "R2"};
        in.TotalReelQty = "5000";
        in.DetapedQty = "1200";
        return in;
    };
    TExchangeLinks& thread = form_->ResultThread->Links;
    const std::string Z(1, '\0');
    const std::string ignored = " command from QM with no report outstanding, ignored !";
    const struct Kind {
        const char* name;
        std::function<void()> send;
        const std::atomic<bool>& settled;
        std::function<void()> giveUp;
        std::string reply, first, next;
        std::function<void()> beforeNext;  // what the station gathers for its next report
        std::string done;
        int clears;  // of the detaped reels' list, by each answer taken
    } kinds[] = {
        {"tape reel report", [&] { form_->SendTapeReelReport(3); }, form_->TapeReelReportSettled[2],
         [&] { thread.SetTapeReelReportSettled(3); }, E + "TCR,3,00" + Z, "TCR,3,C,B,A,1000",
         "TCR,3,C,B,A,1000", [] {}, "Tester1: Received Tape3 TCR ACK command from QM !", 0},
        // The next reel's list of detaped reels is its own: no stale answer empties it.
        {"detape tape report", [&] { form_->SendDetapeTapeReport(1); },
         form_->DetapeTapeReportSettled[0], [&] { thread.SetDetapeTapeReportSettled(1); },
         E + "DTCR,1,00" + Z, "DTCR,1,C,B,A,1000,", "DTCR,1,C,B,A,1000,N7;40",
         [&] {
             ASSERT_EQ(record, "");
             record = "N7;40|";
         },
         "Tester1: Received Tape1 DTCR ACK commanad from QM !", 1},
        {"detape abort report", [&] { form_->SendDetapeAbortReport(2); },
         form_->DetapeAbortReportSettled[1], [&] { thread.SetDetapeAbortReportSettled(2); },
         E + "DDAR,2,00" + Z, "DDAR,2,R1,R2,,,3800,R1;3800", "DDAR,2,R1,R2,,,3800,R1;3800", [] {},
         "Tester1: Received Detape2 DAR ACK commanad from QM !", 0},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        const auto settles = [&] {
            ASSERT_TRUE(kvtest::SpinUntil([&] { return k.settled.load(); }));
        };
        const auto answered = [&](const std::string& bytes) {
            ASSERT_TRUE(sim_->Send(bytes));
            settles();
        };
        const kvtest::ReplyFaultRow rows[] = {
            {"the answer never comes", [&] { k.giveUp(); }, 0, false},
            {"the answer comes after the report was given up", [&] { k.giveUp(); }, 1, false},
            {"the answer comes twice, the second after the next reel began",
             [&] { answered(k.reply); }, 1, true},
            {"a burst of four answers in one read",
             [&] {
                 answered(k.reply + k.reply + k.reply + k.reply);
                 ASSERT_TRUE(kvtest::SpinUntil(
                     [&] { return kvtest::LinesHolding(Lines(), ignored) == 3; }));
             },
             0, true},
            {"the answer split across reads",
             [&] {
                 ASSERT_TRUE(sim_->SetKnob("split", 3));
                 answered(k.reply);
                 ASSERT_TRUE(sim_->SetKnob("split", 0));
             },
             0, true},
        };
        for (const kvtest::ReplyFaultRow& row : rows) {
            SCOPED_TRACE(row.condition);
            form_->txtRETester->Clear();
            sim_->ClearReceived();
            const int had = cleared;
            ASSERT_TRUE(sim_->SetKnob("reelsilent", 1));
            k.send();
            ASSERT_TRUE(sim_->WaitForReelReports(1));
            EXPECT_FALSE(k.settled.load());
            ASSERT_NO_FATAL_FAILURE(row.fault());
            ASSERT_NO_FATAL_FAILURE(k.beforeNext());
            if (row.stale > 0) {
                std::string stale;
                for (int n = 0; n < row.stale; ++n) stale += k.reply;
                const int before = kvtest::LinesHolding(Lines(), ignored);
                ASSERT_TRUE(sim_->Send(stale));
                ASSERT_TRUE(kvtest::SpinUntil(
                    [&] { return kvtest::LinesHolding(Lines(), ignored) == before + row.stale; }));
            }
            // The next report, answered by the host as it comes.
            ASSERT_TRUE(sim_->SetKnob("reelsilent", 0));
            k.send();
            ASSERT_NO_FATAL_FAILURE(settles());
            ASSERT_TRUE(form_->Tester1->AckLotFunctionCmd("ZZ", ""));
            ASSERT_TRUE(sim_->WaitForTail(E + "LZZ" + CRLF));
            EXPECT_EQ(Reports(), (std::vector<std::string>{k.first, k.next, "LZZ"}))
                << "each report once, the next with what it gathered";
            EXPECT_EQ(kvtest::LinesHolding(Lines(), k.done), row.own ? 2 : 1)
                << ::testing::PrintToString(Lines());
            EXPECT_EQ(cleared - had, k.clears * (row.own ? 2 : 1));
            EXPECT_EQ(record, "");
        }
    }
    EXPECT_TRUE(posted_.empty()) << posted_.front();
    EXPECT_EQ(stops_, 0);
    EXPECT_TRUE(dialogs.boxes().empty());
}

}  // namespace

namespace {

// The serial testers' results through their ports: tester 1 to A1 (job 1), tester 3 to A2 (job
// 2), tester 6 to B1 (job 3), tester 5 to A3 (job 34); a repeat while the job runs is refused,
// and tester 1's lost result is also told on the line that no diagnostic switch holds back.
TEST_F(VariantTesterForm, EachSerialTestersResultArmsItsStationsJob)
{
    const std::pair<int, int> rows[] = {{1, 1}, {3, 2}, {6, 3}, {5, 34}};
    std::map<int, std::unique_ptr<kvtest::PtyPair>> ptys;
    std::map<int, std::unique_ptr<testersim::TesterSim>> sims;
    for (const auto& [tester, job] : rows) ptys[tester] = std::make_unique<kvtest::PtyPair>();
    serial::SetComDeviceResolver([&](unsigned n) {
        auto p = ptys.find(int(n) - 40);
        return p == ptys.end() ? std::string() : p->second->DevicePath();
    });
    Make();
    form_->FlexiBin->RS232TestResultActivated = true;
    form_->DiagnosticsMode = true;
    std::vector<int> armed;
    for (const auto& [tester, job] : rows) {
        sims[tester] = std::make_unique<testersim::TesterSim>(ptys[tester]->FarFd());
        ASSERT_TRUE(form_->OpenTesterPort(tester)) << tester;
        ASSERT_TRUE(sims[tester]->SendResult(12));
        ASSERT_TRUE(kvtest::SpinUntil([&, j = job] { return form_->ResultThread->IsJobActive(j); }))
            << tester;
        armed.push_back(job);
        for (int j : {1, 2, 3, 4, 34, 35})
            EXPECT_EQ(form_->ResultThread->IsJobActive(j),
                      std::find(armed.begin(), armed.end(), j) != armed.end())
                << tester << " " << j;
        ASSERT_TRUE(sims[tester]->SendResult(13));
        const std::string refused = "Tester" + std::to_string(tester) +
                                    " | Cannot start executing result exchange with PLC.";
        // Tester 1 also tells the lost result on the ungated line, above the refusal.
        const std::size_t at = tester == 1 ? 1 : 0;
        EXPECT_TRUE(kvtest::SpinUntil([&] {
            return Lines().size() > at && Lines()[at] == refused;
        })) << refused;
        const std::string top = Lines(false)[0];
        EXPECT_EQ(top.rfind("* Tester1Error | ", 0) == 0, tester == 1) << top;
        if (tester == 1) {
            const std::string tail =
                " | Fail to transfer RS232 test result to PLC. Return value error = 0 .";
            ASSERT_GT(top.size(), tail.size());
            EXPECT_EQ(top.substr(top.size() - tail.size()), tail) << top;
        }
        form_->txtRETester->Clear();
    }
    form_.reset();
    sims.clear();
}

// Serial tester 1's result for one unit under each fault a tester shows, dialect by dialect,
// then the next unit's own (tests/support/SerialTesterFaultTable.h), as in the primary; the test
// is the PLC that takes station A1's result (its word DB52.DBW110 at the request DB52.DBX150.2,
// acknowledged with DB53.DBX0.0).
TEST_F(VariantTesterForm, EachSerialTesterFaultCostsAtMostItsOwnUnit)
{
    serial::SetComDeviceResolver(
        [this](unsigned n) { return n == 41 ? pty_.DevicePath() : std::string(); });
    Make();
    form_->FlexiBin->RS232TestResultActivated = true;
    form_->FlexiBin->ActivateTester1ForTestResultOnly = true;
    form_->DiagnosticsMode = true;
    // A thread whose passes the test steps, as the PLC's side answers between them.
    delete form_->ResultThread;
    form_->ResultThread = new tManageXmtTestResultWtPLC(form_->FlexiBin, &db53_, &db52_, true);
    HandoverHold = false;
    tManageXmtTestResultWtPLC& thread = *form_->ResultThread;
    std::vector<int> taken;
    kvtest::SerialResultPath path;
    path.tester = form_->Tester1;
    path.open = [&](unsigned char type) {
        types_[1] = type;
        sim_ = std::make_unique<testersim::TesterSim>(pty_.FarFd(), type);
        EXPECT_TRUE(form_->OpenTesterPort(1));
        form_->Tester1->TesterType = type;
        return sim_.get();
    };
    path.close = [&] {
        form_->Tester1->CloseConnection();
        sim_.reset();
    };
    path.armed = [&] { return thread.IsJobActive(1); };
    path.step = [&] { thread.Pass(); };
    path.take = [&] {
        for (int n = 0; n < 20 && Get("DB52.DBX150.2") == 0; ++n) thread.Pass();
        ASSERT_EQ(Get("DB52.DBX150.2"), 1);
        taken.push_back(int(Get("DB52.DBW110")));
        Set("DB53.DBX0.0", 1);
        for (int n = 0; n < 20 && Get("DB52.DBX150.2") == 1; ++n) thread.Pass();
        Set("DB53.DBX0.0", 0);
        for (int n = 0; n < 20 && thread.IsJobActive(1); ++n) thread.Pass();
        ASSERT_FALSE(thread.IsJobActive(1));
    };
    const std::string refusal = "Tester1 | Cannot start executing result exchange with PLC.";
    path.refusals = [&] {
        int n = 0;
        for (const std::string& l : Lines()) n += l == refusal;
        return n;
    };
    path.taken = [&] { return taken; };
    kvtest::RunSerialTesterFaultTable(path);
}
}  // namespace

namespace {

// The whole road: the soft PLC's tape abort of station 3 arms the reel job of the running
// hand-over thread, which has the window send the report to the QM host behind tester 1; the
// host's acknowledgement settles it and the job ends without a failure.
TEST_F(VariantTesterForm, TheHandOverThreadsReelJobReportsThroughTheSerialLinkAndEndsOnTheAck)
{
    {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey(CQuelmMaster::RegistryKey, true));
        reg.WriteBool("PartialOrFullReelAbortFeature", true);
    }
    db53_.Activated = true;
    OpenQMTester();
    sim_->ClearReceived();
    form_->txtRETester->Clear();
    HandoverHold = false;
    Set("DB53.DBX3.4", 1);  // station 3's tape abort
    ASSERT_TRUE(kvtest::SpinUntil([&] { return Get("DB52.DBX153.3") == 1; }));
    Set("DB53.DBX3.4", 0);
    ASSERT_TRUE(kvtest::SpinUntil([&] {
        return !Lines().empty() &&
               Lines()[0] == "Tester1: Received Tape3 TCR ACK command from QM !";
    }));
    EXPECT_EQ(Reports(), std::vector<std::string>{"TCR,3,C,B,A,1000"});
    // Station 3's reel job (28) ends; its tape-abort watcher (24) has let its acknowledgement go
    // (seen in the PLC: the job's step is the running thread's own).
    EXPECT_TRUE(kvtest::SpinUntil(
        [&] { return !form_->ResultThread->IsJobActive(28) && Get("DB52.DBX153.3") == 0; }));
    EXPECT_TRUE(form_->TapeReelReportSettled[2]);
    EXPECT_EQ(Lines().size(), 1u);
    HandoverHold = true;
}

}  // namespace

namespace {

// The product directory with one chip type.
void AddChipType(const char* chip)
{
    ForceDirectories("DB\\");
    db::TTable t;
    t.setDatabaseName("Orvo");
    t.setTableName("Chip_Type.DB");
    const char* const files[] = {"ZU300No1TestFile", "ZU300No1CalFile", "ZU300No2TestFile",
                                 "ZU300No2CalFile"};
    t.FieldDefs()->Add("ChipType", db::ftString, 30);
    t.FieldDefs()->Add("ControlFile", db::ftString, 60);
    for (const char* f : files) t.FieldDefs()->Add(f, db::ftString, 60);
    t.CreateTable();
    t.Open();
    t.Append();
    t.FieldByName("ChipType")->setAsString(chip);
    t.FieldByName("ControlFile")->setAsString("#T1");
    for (const char* f : files) t.FieldByName(f)->setAsString(AnsiString(chip) + "_" + f);
    t.Post();
    t.Close();
}

// A new lot of the host file link: an active side's tester gets its line and the record-on menu
// (ESC "J", "M43" and the handler as output, ESC "X"); a side switched off leaves its testers
// alone.
TEST_F(VariantTesterForm, TheRecordReissueReachesEachTesterOfAnActiveSide)
{
    types_[1] = 0;
    serial::SetComDeviceResolver(
        [this](unsigned n) { return n == 41 ? pty_.DevicePath() : std::string(); });
    sim_ = std::make_unique<testersim::TesterSim>(pty_.FarFd(), 0);
    Make();
    ASSERT_TRUE(form_->OpenTester1Port());
    form_->OrvoNet1->SetTester1(form_->Tester1, 1);

    form_->OrvoNet1->ActivateOrvoNet = false;
    form_->ReissueRecordOn();
    EXPECT_EQ(form_->txtRETester->Lines()->Count(), 1);  // the port's line only

    form_->OrvoNet1->ActivateOrvoNet = true;
    form_->ReissueRecordOn();
    EXPECT_EQ(Lines(false)[0], "Tester1: Reissue Record ON");
    EXPECT_TRUE(sim_->WaitForTail(E + "JM433" + E + "X"))
        << testersim::TesterSim::Printable(sim_->Received());
}

}  // namespace

// The QM host behind tester 1 orders lots with "NP": the lot start form makes the lot and the
// host reads its data back, or the code of the refusal (the lot ID again, an unknown chip type,
// whose lot ID is free again for the host's retry).
TEST_F(VariantTesterForm, TheHostsNewLotFunctionStartsTheLotAndReadsEachCodeInItsReply)
{
    AddChipType("CHIP1");
    TGlobalVariable settings;
    TfrmStartLot lotStart(nullptr);
    lotStart.Links.Settings = &settings;
    lotStart.Links.ChipTypeRecord = ReadChipTypeRecord;
    lotStart.Links.UploadTestProgramsOfEdits = [](bool, bool) { return true; };
    TTesterFormLinks& l = TfrmTester::ProgramLinks();
    l.RemoteNewLot = [&](const AnsiString& chip, const AnsiString& lot, const AnsiString& side) {
        return lotStart.RemoteNewLot(chip, lot, side, "", "", "");
    };
    l.RemoteReRegisterChipType = [&](const AnsiString& chip, const AnsiString& side) {
        return lotStart.RemoteReRegisterChipType(chip, side);
    };
    OpenQMTester();
    const std::string Z(1, '\0');
    const std::vector<std::pair<std::string, std::string>> rows = {
        {E + "LNP,LOT1,CHIP1,A" + Z, "LNP,LOT1,CHIP1,A"},
        {E + "LNP,LOT1,CHIP1,A" + Z, "LNP12"},
        // An unknown chip type gives its lot ID back: the host's retry with a known one starts.
        {E + "LNP,LOT3,NOCHIP,A" + Z, "LNP4"},
        {E + "LNP,LOT3,CHIP1,A" + Z, "LNP,LOT3,CHIP1,A"},
    };
    for (const auto& [frame, reply] : rows) {
        SCOPED_TRACE(frame.substr(1));
        sim_->ClearReceived();
        ASSERT_TRUE(sim_->Send(frame));
        ASSERT_TRUE(
            kvtest::SpinUntil([&] { return sim_->Received().find(CRLF) != std::string::npos; }));
        EXPECT_EQ(Reports(), std::vector<std::string>{reply});
    }
    EXPECT_EQ(settings.StartLotNo, "LOT3");
    EXPECT_EQ(settings.ChipType, "CHIP1");
    EXPECT_FALSE(CLotID().IsFree("LOT1"));
    EXPECT_FALSE(CLotID().IsFree("LOT3"));
    EXPECT_TRUE(lotStart.LotActive());
}

namespace {

// Tester 1's host asks for the lot's summary with "PROTOCOL": side 1's block goes back on the QM
// link between ESC "D1" and ESC "D2" (the variant's bin line: "Units" and the whole name), with
// no "L" answer; with no serial tester as the QM link the error box says so and nothing is sent.
TEST_F(VariantTesterForm, TheHostsProtocolRequestGetsTheLotSummaryOnTheQmLink)
{
    OpenQMTester();
    const std::string name = "GoodBin-Three-With-A-Name-Of-More-Than-30";
    form_->BinSorter->GetBin(3)->SetBinDefinition(BinKind::Good, name, "", "");
    form_->BinSorter->GetBin(3)->SetCurrentCounter(25);
    form_->BinSorter->GetBin(9)->SetBinDefinition(BinKind::Reject, "Open", "", "");
    form_->BinSorter->GetBin(9)->SetCurrentCounter(4);
    form_->OrvoNet1->LotID = "LOTP1";
    vcl::ScriptedDialogs dialogs;
    sim_->ClearReceived();
    const std::string Z(1, '\0');
    ASSERT_TRUE(sim_->Send(E + "LPROTOCOL" + Z));
    ASSERT_TRUE(kvtest::SpinUntil([&] {
        return sim_->Received().find(E + "D2") != std::string::npos;
    })) << testersim::TesterSim::Printable(sim_->Received());
    const std::string got = sim_->Received();
    ASSERT_EQ(got.rfind(E + "D1", 0), 0u) << testersim::TesterSim::Printable(got);
    for (const std::string& line :
         {std::string("Lot id         : LOTP1\r\n"), std::string("Total units    : 29\r\n"),
          "Bin   3 Pass       25 Units         " + name + "\r\n",
          std::string("Bin   9 Fail        4 Units         Open\r\n")})
        EXPECT_NE(got.find(line), std::string::npos)
            << line << testersim::TesterSim::Printable(got);
    EXPECT_EQ(got.find(E + "LPROTOCOL"), std::string::npos) << "no lot-function answer";
    EXPECT_EQ(form_->QuelmMaster->Link, static_cast<IQMHostLink*>(form_->Tester1));
    EXPECT_EQ(dialogs.count(), 0u);

    // "DTPROTOCOL" asks for nothing here.
    sim_->ClearReceived();
    ASSERT_TRUE(sim_->Send(E + "LDTPROTOCOL" + Z));
    // Tester 1 kept for test results only: no serial tester is the QM link.
    form_->FlexiBin->ActivateTester1ForTestResultOnly = true;
    ASSERT_TRUE(sim_->Send(E + "LPROTOCOL" + Z));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return dialogs.count() == 1; }));
    EXPECT_EQ(dialogs.last().text, "No active QM RS232 link !!");
    EXPECT_EQ(dialogs.last().caption, "QM Module - No Active Link");
    EXPECT_EQ(dialogs.last().flags, vcl::MB_OK | vcl::MB_ICONERROR);
    EXPECT_EQ(sim_->Received(), "");
}

}  // namespace
