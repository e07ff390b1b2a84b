// The SECS/GEM host client against the converter's simulator on loopback: the host's commands
// with their acknowledgements and effects, the variables, the events, and a converter that
// misbehaves. Events are pumped on the test's thread; the reconnect timer runs on a fake clock.
#include "core/GlobalVariable.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "secsgem/SecsGemClient.h"
#include "sim/secsgem/Converter.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeLinkTimer.h"
#include "tests/support/TestHome.h"
#include "tests/support/TextFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

const std::string S = "\x02", E = "\x03";
std::string Framed(const std::string& body) { return S + body + E; }

const bool kReset = [] {
    kvtest::AddProcessWideReset([] {
        TSecsGemTHDataClientTCPIP::NumberOfRetry = 10;
        TSecsGemTHDataClientTCPIP::TCPMessageTimeout = 120000;
    });
    return true;
}();

// What the client did to the machine and the windows.
struct Machine {
    bool stopped = false;
    bool endLotInProgress = false;
    bool endLotSucceeds = true;
    bool lotOpen = false;  // the lot start form's open lot
    int stopRequests = 0;
    std::vector<bool> unitValidationBits;
    std::vector<AnsiString> errors;  // error window texts
    std::vector<bool> errorAlarms;
    std::vector<AnsiString> logLines, diagnostics;
    std::vector<bool> lotAbort;
    std::vector<bool> endLots;
    std::vector<AnsiString> remoteLots;
    bool qmAccepts = false;  // the QM host's verdict on a new lot; the lot start then starts it
    std::vector<AnsiString> chipTypes;
    bool cft = false;
    unsigned assistSeconds = 0;

    bool Error(const AnsiString& text) const
    {
        for (const auto& e : errors)
            if (e == text) return true;
        return false;
    }
};

TSecsGemLinks LinksOf(Machine& m)
{
    TSecsGemLinks l;
    l.StopRequest = [&m] { ++m.stopRequests; };
    l.MachineStopped = [&m] { return m.stopped; };
    l.WriteUnitValidationBit = [&m](bool on) { m.unitValidationBits.push_back(on); };
    l.PostTcpIpError = [&m](const AnsiString& text, const AnsiString&, bool alarm, bool) {
        m.errors.push_back(text);
        m.errorAlarms.push_back(alarm);
    };
    l.AddLogLine = [&m](const AnsiString& source, const AnsiString& text) {
        EXPECT_EQ(source, "SECSGEM");
        m.logLines.push_back(text);
    };
    l.AddDiagnosticLine = [&m](const AnsiString&, const AnsiString& t) {
        m.diagnostics.push_back(t);
    };
    l.EndLotInProgress = [&m] { return m.endLotInProgress; };
    l.LotOpen = [&m] { return m.lotOpen; };
    l.SetLotAbortInProgress = [&m](bool on) { m.lotAbort.push_back(on); };
    l.SecsGemEndLot = [&m](bool fromHost) {
        m.endLots.push_back(fromHost);
        return m.endLotSucceeds;
    };
    // The QM host asked for the new lot, and the lot start.
    l.RequestNewLot = [&m](const AnsiString& p) {
        m.remoteLots.push_back(p);
        return m.qmAccepts;
    };
    l.SecsGemRemoteNewLot = [](const AnsiString&, const AnsiString&, const AnsiString&,
                               const AnsiString&) { return 0; };
    l.ChipTypes = [&m] { return m.chipTypes; };
    l.PackageType = [] { return AnsiString("QFN48"); };
    l.CycleTexts = [] { return std::array<AnsiString, 3>{"2.5", "9000", "0.40"}; };
    l.ApplicationVersion = [] { return AnsiString("Ver 5.1.0"); };
    l.MachineStatusCaption = [] { return AnsiString("Machine Stop"); };
    l.BowlStatusCaption = [] { return AnsiString("Bowl Empty"); };
    l.LifespanCounter = [](int n) { return unsigned(1000 + n); };
    l.LifespanOtherCounter = [](int n) { return unsigned(2000 + n); };
    l.InsertionCounts = [&m]() -> std::optional<std::array<AnsiString, 2>> {
        if (!m.cft) return std::nullopt;
        return std::array<AnsiString, 2>{"120", "80"};
    };
    l.YieldTotal = [] { return 4321; };
    l.AssistDowntimeSeconds = [&m] { return m.assistSeconds; };
    l.AssistCount = [] { return 7u; };
    l.BinFullReachThreshold = [] { return 95u; };
    l.UserTimer = [](int n) { return n == 1 ? AnsiString("15010ms") : AnsiString("0001s"); };
    return l;
}

// The machine data log's records as the station hooks read them, and the lookups beside them.
struct Stations {
    // Default-initialised: each record takes its members' own defaults (clang 14 crashes
    // evaluating the value-initialised form).
    std::array<std::array<TSecsGemUnitRecord, 41>, 3> records;
    unsigned taped = 0;
    int testDatalogType = 5;
    bool dunmir = false;
};

TSecsGemLinks StationLinks(Machine& m, Stations& st)
{
    TSecsGemLinks l = LinksOf(m);
    l.UnitRecord = [&st](int set, std::uint16_t pos) -> std::optional<TSecsGemUnitRecord> {
        if (set < 0 || set > 2 || pos > 40) return std::nullopt;
        return st.records[size_t(set)][pos];
    };
    // The map's lookups as the vision bin map answers them: row n's SECS/GEM bin is 100 + n,
    // codes from 26 are out of range.
    l.VisionSecsGemBinNo = [](int code) { return code >= 0 && code < 26 ? 100 + code : 9999; };
    l.VisionBinDescription = [](int code) {
        return code >= 0 && code < 26 ? AnsiString("Defect" + std::to_string(code))
                                      : AnsiString("DefectCodeOutOfRange");
    };
    l.TestDatalogType = [&st] { return st.testDatalogType; };
    l.DunmirFormat = [&st] { return st.dunmir; };
    l.SorterBin = [](unsigned bin) -> std::optional<TSecsGemSorterBin> {
        switch (bin) {
            case 3:
                return TSecsGemSorterBin{1, "Good3", "W-Good3"};
            case 5:
                return TSecsGemSorterBin{2, "Rej5", "W-Rej5"};
            case 6:
                return TSecsGemSorterBin{0, "Undef6", ""};
            case 7:
                return TSecsGemSorterBin{4, "Odd7", ""};
            default:
                return std::nullopt;
        }
    };
    l.TapedCount = [&st](int) { return st.taped; };
    return l;
}

class SecsGemClientTest : public ::testing::Test {
protected:
    SecsGemClientTest() : converter_("127.0.0.1", 0)
    {
        std::string error;
        EXPECT_TRUE(converter_.Start(&error)) << error;
        globals_.StartLotNo = "LOT1";
        globals_.TimeStampNewLot = "20261227090000";
        globals_.TimeStampEndLot = "";
        globals_.ChipType = "CHIP-A";
        globals_.ControlFile = "CTRL1";
        globals_.StaffID = "OP7";
        globals_.Tape1ScanLotNo = "P-1";
        globals_.Tape6ScanGroup = "G6";
        globals_.QASampleValue = 25;
        globals_.ScanRate = 300;
        auto timer = std::make_unique<kvtest::FakeLinkTimer>();
        timer_ = timer.get();
        client_ = std::make_unique<TSecsGemTHDataClientTCPIP>(&globals_, LinksOf(machine_),
                                                              std::move(timer));
        client_->SetIPPort(converter_.Port());
    }

    void ConnectNow()
    {
        const int before = converter_.Peer().Accepted();
        client_->Connect();
        ASSERT_TRUE(kvtest::SpinUntil([&] {
            return client_->Connected && converter_.Peer().Accepted() > before &&
                   converter_.HasHandler();
        }));
    }

    // A new client on a new machine (prepared), connected, with no frame received yet.
    void FreshClient(const std::function<void(Machine&)>& prepare)
    {
        machine_ = Machine();
        if (prepare) prepare(machine_);
        client_ = std::make_unique<TSecsGemTHDataClientTCPIP>(
            &globals_, LinksOf(machine_), std::make_unique<kvtest::FakeLinkTimer>());
        client_->SetIPPort(converter_.Port());
        client_->CommState = client_->ControlState = 0;
        ConnectNow();
        converter_.ClearFrames();
        seen_ = 0;
    }

    // A connected client reading the given station records, machine "EQ01", lot "HL-5".
    void StartStations(Stations& st)
    {
        client_ = std::make_unique<TSecsGemTHDataClientTCPIP>(
            &globals_, StationLinks(machine_, st), std::make_unique<kvtest::FakeLinkTimer>());
        client_->SetIPPort(converter_.Port());
        ConnectNow();
        client_->MachineID = "EQ01";
        client_->LotID = "HL-5";
    }

    // The next frame the converter receives (pumped until it is there).
    secsgemsim::Frame Next()
    {
        const size_t want = seen_ + 1;
        EXPECT_TRUE(kvtest::SpinUntil([&] { return converter_.FrameCount() >= want; }));
        const auto frames = converter_.Frames();
        if (frames.size() < want) return {};
        const secsgemsim::Frame f = frames[seen_++];
        EXPECT_TRUE(f.accepted) << f.fault << ": " << f.raw;
        return f;
    }

    // Lets the client take what the converter sent and answer it.
    void Settle() { kvtest::Spin(30ms); }

    size_t Unseen() { return converter_.FrameCount() - seen_; }

    secsgemsim::Converter converter_;
    TGlobalVariable globals_;
    Machine machine_;
    kvtest::FakeLinkTimer* timer_ = nullptr;
    std::unique_ptr<TSecsGemTHDataClientTCPIP> client_;
    size_t seen_ = 0;
};

// Each of the host's nine commands: the exact answer and what it did.
TEST_F(SecsGemClientTest, EachHostCommandGetsItsAnswerAndEffect)
{
    struct Case {
        const char* name;
        std::function<void(Machine&)> prepare;
        const char* command;
        const char* third;
        const char* answer;  // "" none
        std::function<void(const Machine&, const TSecsGemTHDataClientTCPIP&)> check;
    };
    const Case cases[] = {
        {"stop while running", nullptr, "STOP", "",
         "CMD/A=CMD_ACK MID/A=EQ01 TID/U4=5 ECD/B=67 ETX/A=Command running now.",
         [](const Machine& m, const TSecsGemTHDataClientTCPIP&) {
             EXPECT_EQ(m.stopRequests, 1);
             EXPECT_TRUE(m.Error("Received remote STOP command from SECSGEM !"));
         }},
        {"stop while stopped", [](Machine& m) { m.stopped = true; }, "STOP", "",
         "CMD/A=CMD_ACK MID/A=EQ01 TID/U4=5 ECD/B=0 ETX/A=Acknowledge, command has been "
         "performed.",
         [](const Machine& m, const TSecsGemTHDataClientTCPIP&) { EXPECT_EQ(m.stopRequests, 0); }},
        {"start", nullptr, "START", "",
         "CMD/A=CMD_ACK MID/A=EQ01 TID/U4=5 ECD/B=4 ETX/A=Acknowledge, command will be performed "
         "later.",
         [](const Machine& m, const TSecsGemTHDataClientTCPIP& c) {
             EXPECT_EQ(m.stopRequests, 1);  // held stopped
             EXPECT_FALSE(c.LotCompleted);
         }},
        {"abort", [](Machine& m) { m.lotOpen = true; }, "ABORT", "",
         "CMD/A=CMD_ACK MID/A=EQ01 TID/U4=5 ECD/B=0 ETX/A=Acknowledge, command has been performed.",
         [](const Machine& m, const TSecsGemTHDataClientTCPIP&) {
             EXPECT_EQ(m.stopRequests, 1);
             EXPECT_EQ(m.lotAbort, std::vector<bool>{true});
             EXPECT_EQ(m.endLots, std::vector<bool>{true});
             EXPECT_TRUE(m.Error("Received Lot Abort command from SECSGEM !"));
         }},
        {"abort during an end lot", [](Machine& m) { m.endLotInProgress = true; }, "ABORT", "",
         "CMD/A=CMD_ACK MID/A=EQ01 TID/U4=5 ECD/B=2 ETX/A=Cannot perform now as machine is doing "
         "end lot or combine lot process with QM.",
         [](const Machine& m, const TSecsGemTHDataClientTCPIP&) {
             EXPECT_TRUE(m.lotAbort.empty());
             EXPECT_TRUE(m.endLots.empty());
             EXPECT_TRUE(
                 m.Error("Unable to perform SECSGEM Lot Abort command as machine is doing "
                         "End Lot or Combine Lot process with QM !"));
         }},
        // Nothing to abort: no end lot runs, so no report or lot history line is written.
        {"abort with no lot open", nullptr, "ABORT", "",
         "CMD/A=CMD_ACK MID/A=EQ01 TID/U4=5 ECD/B=2 ETX/A=Cannot perform now as no lot is open "
         "on the machine.",
         [](const Machine& m, const TSecsGemTHDataClientTCPIP&) {
             EXPECT_TRUE(m.lotAbort.empty());
             EXPECT_TRUE(m.endLots.empty());
             EXPECT_TRUE(
                 m.Error("Unable to perform SECSGEM Lot Abort command as no lot is open "
                         "on the machine !"));
         }},
        {"abort whose end lot fails",
         [](Machine& m) {
             m.lotOpen = true;
             m.endLotSucceeds = false;
         },
         "ABORT", "",
         "CMD/A=CMD_ACK MID/A=EQ01 TID/U4=5 ECD/B=0 ETX/A=Acknowledge, command has been performed.",
         [](const Machine& m, const TSecsGemTHDataClientTCPIP&) {
             EXPECT_TRUE(
                 m.Error("Unable to process SecsGem Lot Abort or End Lot, please manually "
                         "end lot again from Test Handler !"));
             // Put back down, or the operator's end lot the error asks for is refused.
             EXPECT_EQ(m.lotAbort, (std::vector<bool>{true, false}));
         }},
        {"variable update", nullptr, "VID_UPDATE", "2,1;20,5",
         "CMD/A=VID_UPDATE_ACK MID/A=EQ01 TID/U4=5 ECD/B=0 ETX/A=Acknowledge, command has been "
         "performed",
         [](const Machine&, const TSecsGemTHDataClientTCPIP& c) {
             EXPECT_EQ(c.CommState, 1);
             EXPECT_EQ(c.ControlState, 5);
         }},
        {"variable update of an unknown variable", nullptr, "VID_UPDATE", "2,1;99,0;20,5",
         "CMD/A=VID_UPDATE_ACK MID/A=EQ01 TID/U4=5 ECD/B=1 ETX/A=Command does not exist",
         [](const Machine& m, const TSecsGemTHDataClientTCPIP& c) {
             EXPECT_EQ(c.CommState, 1);
             EXPECT_EQ(c.ControlState, 0);
             EXPECT_TRUE(
                 m.Error("Unable to update SECSGEM variables from SECSGEM Host as command "
                         "does not exist !"));
         }},
        {"recipe list",
         [](Machine& m) {
             m.chipTypes = {"CHIP-A", "CHIP-B"};
         },
         "REC_LIST", "", "CMD/A=REC_LIST_REPLY MID/A=EQ01 TID/U4=5 PPID_LIST/A=CHIP-A,CHIP-B",
         nullptr},
        {"empty recipe list", nullptr, "REC_LIST", "",
         "CMD/A=REC_LIST_REPLY MID/A=EQ01 TID/U4=5 PPID_LIST/A=", nullptr},
        {"operator message", nullptr, "DISPLAY_MSG", "Check CMD/A=STOP tray 3", "",
         [](const Machine& m, const TSecsGemTHDataClientTCPIP&) {
             EXPECT_TRUE(m.Error("Check CMD/A=STOP tray 3"));  // a message, not a STOP
             EXPECT_EQ(m.stopRequests, 0);
         }},
        // A lot that does not start leaves the record, the registry's and the PLC's bit as the
        // running lot has them.
        {"recipe select whose lot the QM host refuses", nullptr, "PP-SELECT",
         "LOTID,L-76;opid,OP8;UNITVALIDATION,1",
         "CMD/A=CMD_ACK MID/A=EQ01 TID/U4=5 ECD/B=0 ETX/A=Acknowledge, command has been performed.",
         [](const Machine& m, const TSecsGemTHDataClientTCPIP& c) {
             EXPECT_EQ(c.LotID, "");
             EXPECT_EQ(c.OperatorID, "");
             EXPECT_FALSE(c.ActivatePPUpdate);
             EXPECT_EQ(m.unitValidationBits, (std::vector<bool>{false}));
             ASSERT_EQ(m.remoteLots.size(), 1u);
             EXPECT_EQ(m.remoteLots[0], "LOTID,L-76|opid,OP8|UNITVALIDATION,1");
             EXPECT_TRUE(m.Error("Unable to New Lot by QM !"));
             TRegistry reg;
             reg.setRootKey(HKEY_LOCAL_MACHINE);
             ASSERT_TRUE(reg.OpenKey(TSecsGemTHDataClientTCPIP::RegistryKey, false));
             EXPECT_EQ(reg.ReadString("LotID"), "");
             EXPECT_FALSE(reg.ReadBool("ActivatePPUpdate"));
             EXPECT_EQ(reg.ReadString("MachineID"), "EQ01");  // saved at once
         }},
        {"recipe select", [](Machine& m) { m.qmAccepts = true; }, "PP-SELECT",
         "LOTID,L-77;opid,OP9;UNITVALIDATION,1;X,1",
         "CMD/A=CMD_ACK MID/A=EQ01 TID/U4=5 ECD/B=0 ETX/A=Acknowledge, command has been performed.",
         [](const Machine& m, const TSecsGemTHDataClientTCPIP& c) {
             EXPECT_EQ(c.LotID, "L-77");
             EXPECT_EQ(c.OperatorID, "OP9");
             EXPECT_TRUE(c.ActivatePPUpdate);
             EXPECT_EQ(m.unitValidationBits, (std::vector<bool>{false, true}));
             ASSERT_EQ(m.remoteLots.size(), 1u);
             EXPECT_EQ(m.remoteLots[0], "LOTID,L-77|opid,OP9|UNITVALIDATION,1|X,1");
             TRegistry reg;
             reg.setRootKey(HKEY_LOCAL_MACHINE);
             ASSERT_TRUE(reg.OpenKey(TSecsGemTHDataClientTCPIP::RegistryKey, false));
             EXPECT_EQ(reg.ReadString("LotID"), "L-77");
             EXPECT_EQ(reg.ReadString("MachineID"), "EQ01");  // saved at once
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(FreshClient(c.prepare));
        ASSERT_TRUE(converter_.SendCommand(c.command, "EQ01", "5", c.third));
        if (*c.answer) {
            EXPECT_EQ(Next().raw, Framed(c.answer));
        } else {
            ASSERT_TRUE(kvtest::SpinUntil([&] { return !machine_.errors.empty(); }));
            Settle();
            EXPECT_EQ(Unseen(), 0u);
        }
        EXPECT_EQ(client_->MachineID, "EQ01");
        if (c.check) c.check(machine_, *client_);
        // Every host command is in the datalog with its MID and outcome (with the switch on).
        client_->Link.ActivateDatalog = true;
        ASSERT_TRUE(converter_.SendCommand("VARIABLE_LIST", "EQ02", "6"));
        Next();
        // Event 101 came before, or the started lot's event 103.
        if (std::string(c.command) == "START" || std::string(c.name) == "recipe select") Next();
        EXPECT_EQ(client_->SecsGemDatalogFileName, "20261227090000_LOT1_1.txt");
        const std::string log =
            rtl::ReadWholeFile(client_->SecsGemDatalogDir + client_->SecsGemDatalogFileName);
        EXPECT_NE(log.find(" Message: Host command VARIABLE_LIST MID EQ02 TID 6: answered\r\n"),
                  std::string::npos)
            << log;
        client_->Disconnect();
        Settle();
    }
}

// The host sends a command again with its TID when it missed the answer (a retry, or one across
// a lost connection): the repeat gets the command's own answer again and is not carried out a
// second time; the operator is told once. The same TID after another command, or with another
// command, is a transaction of its own and is carried out.
TEST_F(SecsGemClientTest, ACommandRepeatedWithItsTidIsAnsweredAgainButCarriedOutOnce)
{
    const std::string performed =
        "CMD/A=CMD_ACK MID/A=EQ01 TID/U4=5 ECD/B=0 ETX/A=Acknowledge, command has been performed.";
    const std::string running =
        "CMD/A=CMD_ACK MID/A=EQ01 TID/U4=5 ECD/B=67 ETX/A=Command running now.";
    const std::string later =
        "CMD/A=CMD_ACK MID/A=EQ01 TID/U4=5 ECD/B=4 ETX/A=Acknowledge, command will be performed "
        "later.";
    const std::string abortRefused =
        "CMD/A=CMD_ACK MID/A=EQ01 TID/U4=5 ECD/B=2 ETX/A=Cannot perform now as machine is doing "
        "end lot or combine lot process with QM.";
    const std::string updated =
        "CMD/A=VID_UPDATE_ACK MID/A=EQ01 TID/U4=5 ECD/B=0 ETX/A=Acknowledge, command has been "
        "performed";
    enum class Between { kNothing, kReconnect, kOtherCommand };
    struct Row {
        const char* name;
        std::function<void(Machine&)> prepare;
        const char* command;
        const char* third;
        Between between;
        std::vector<std::string> again;  // what the second sending gets ("" bodies: not checked)
        std::function<void(const Machine&, const TSecsGemTHDataClientTCPIP&)> check;
    };
    const auto lotOpen = [](Machine& m) { m.lotOpen = true; };
    const auto endedOnce = [](const Machine& m, const TSecsGemTHDataClientTCPIP&) {
        EXPECT_EQ(m.endLots, std::vector<bool>{true});
        EXPECT_EQ(m.lotAbort, std::vector<bool>{true});
    };
    const Row rows[] = {
        {"start",
         nullptr,
         "START",
         "",
         Between::kNothing,
         {later},
         [](const Machine& m, const TSecsGemTHDataClientTCPIP&) { EXPECT_EQ(m.stopRequests, 1); }},
        {"stop while running",
         nullptr,
         "STOP",
         "",
         Between::kNothing,
         {running},
         [](const Machine& m, const TSecsGemTHDataClientTCPIP&) {
             EXPECT_EQ(m.stopRequests, 1);
             EXPECT_EQ(m.errors,
                       std::vector<AnsiString>{"Received remote STOP command from SECSGEM !"});
         }},
        {"abort", lotOpen, "ABORT", "", Between::kNothing, {performed}, endedOnce},
        // The answer lost with the connection: the converter sends the command again once the
        // handler is back.
        {"abort across a lost connection",
         lotOpen,
         "ABORT",
         "",
         Between::kReconnect,
         {performed},
         endedOnce},
        {"abort refused during an end lot",
         [](Machine& m) { m.endLotInProgress = true; },
         "ABORT",
         "",
         Between::kNothing,
         {abortRefused},
         [](const Machine& m, const TSecsGemTHDataClientTCPIP&) {
             EXPECT_TRUE(m.endLots.empty());
             EXPECT_EQ(std::count(m.errors.begin(), m.errors.end(),
                                  AnsiString("Unable to perform SECSGEM Lot Abort command as "
                                             "machine is doing End Lot or Combine Lot process "
                                             "with QM !")),
                       1);
         }},
        // The lot is asked of the QM host once; the repeat gets the acknowledgement alone.
        {"recipe select",
         [](Machine& m) { m.qmAccepts = true; },
         "PP-SELECT",
         "LOTID,L-77;opid,OP9",
         Between::kNothing,
         {performed},
         [](const Machine& m, const TSecsGemTHDataClientTCPIP& c) {
             EXPECT_EQ(m.remoteLots, std::vector<AnsiString>{"LOTID,L-77|opid,OP9"});
             EXPECT_EQ(c.LotID, "L-77");
         }},
        // The handler's own change since the update is not undone by its repeat.
        {"variable update",
         nullptr,
         "VID_UPDATE",
         "20,5",
         Between::kNothing,
         {updated},
         [](const Machine&, const TSecsGemTHDataClientTCPIP& c) { EXPECT_EQ(c.ControlState, 2); }},
        {"operator message",
         nullptr,
         "DISPLAY_MSG",
         "Check tray 3",
         Between::kNothing,
         {},
         [](const Machine& m, const TSecsGemTHDataClientTCPIP&) {
             EXPECT_EQ(m.errors, std::vector<AnsiString>{"Check tray 3"});
         }},
        // Another command came between: the TID names a new transaction.
        {"start again after another command",
         nullptr,
         "START",
         "",
         Between::kOtherCommand,
         {later, ""},
         [](const Machine& m, const TSecsGemTHDataClientTCPIP&) { EXPECT_EQ(m.stopRequests, 2); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(FreshClient(row.prepare));
        ASSERT_TRUE(converter_.SendCommand(row.command, "EQ01", "5", row.third));
        if (row.again.empty()) {
            ASSERT_TRUE(kvtest::SpinUntil([&] { return !machine_.errors.empty(); }));
        } else {
            ASSERT_TRUE(kvtest::SpinUntil([&] { return converter_.FrameCount() > 0; }));
        }
        Settle();
        client_->ControlState = 2;
        if (row.between == Between::kReconnect) {
            client_->Disconnect();
            Settle();
            ConnectNow();
        } else if (row.between == Between::kOtherCommand) {
            ASSERT_TRUE(converter_.SendCommand("VID_QUERY", "EQ01", "6", "101"));
            ASSERT_TRUE(kvtest::SpinUntil([&] {
                secsgemsim::Frame reply;
                return converter_.FindReply("VID_QUERY_REPLY", "6", reply);
            }));
        }
        const size_t before = converter_.FrameCount();
        const size_t logLines = machine_.logLines.size();
        // The converter's repeat is of the last command it sent, here the query.
        if (row.between == Between::kOtherCommand) {
            ASSERT_TRUE(converter_.SendCommand(row.command, "EQ01", "5", row.third));
        } else {
            ASSERT_TRUE(converter_.RepeatLast());
        }
        if (row.again.empty()) {
            ASSERT_TRUE(kvtest::SpinUntil([&] { return machine_.logLines.size() > logLines; }));
        } else {
            ASSERT_TRUE(kvtest::SpinUntil(
                [&] { return converter_.FrameCount() >= before + row.again.size(); }));
        }
        Settle();
        const auto frames = converter_.Frames();
        ASSERT_EQ(frames.size(), before + row.again.size());
        for (size_t i = 0; i < row.again.size(); ++i)
            if (!row.again[i].empty()) EXPECT_EQ(frames[before + i].raw, Framed(row.again[i]));
        if (row.check) row.check(machine_, *client_);
        client_->Disconnect();
        Settle();
    }
}

TEST_F(SecsGemClientTest, StartReportsTheLotStartAfterItsAcknowledgement)
{
    ConnectNow();
    ASSERT_TRUE(converter_.SendCommand("START", "EQ01", "9", ""));
    EXPECT_EQ(Next().Command(), "CMD_ACK");
    EXPECT_EQ(Next().raw, Framed("CMD/A=EVENT_REPORT MID/A=EQ01 EVENT_ID/U4=101 "
                                 "VID/A=101,LOT1;107,OP7;102,20261227090000"));
}

TEST_F(SecsGemClientTest, AVariableQueryAnswersTheMachinesValuesInTheOrderAsked)
{
    machine_.assistSeconds = 3723;
    ConnectNow();
    struct Case {
        const char* vids;
        const char* values;
    } cases[] = {
        {"101,999,105", "LOT1,,CHIP-A"},
        {"102,103,106,107,108", "20261227090000,,CTRL1,OP7,QFN48"},
        {"109,110,111,112,113,114", "2.5,9000,0.40,Ver 5.1.0,Machine Stop,Bowl Empty"},
        {"115,126,127,128", "P-1,G6,25,300"},
        {"129,134,135,138,139,140,141,142,147", "1001,1006,1009,1012,2008,2009,2001,2002,2007"},
        {"148,149,150,151,152,153", "0,0,4321,1h 2m 3s,7,95"},
        {"154,155,158,163,164,169,170", "15010ms,0001s,0,0,2010,2015,2016"},
        {"178,179,180,181,24,42,43", "0,Unknown,0,0,,,"},
    };
    int tid = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vids);
        ASSERT_TRUE(converter_.SendCommand("VID_QUERY", "EQ01", std::to_string(++tid), c.vids));
        const auto f = Next();
        EXPECT_EQ(f.Command(), "VID_QUERY_REPLY");
        EXPECT_EQ(f.Value("TID"), std::to_string(tid));
        EXPECT_EQ(f.Value("VID_VALUE"), c.values);
    }
    machine_.cft = true;
    ASSERT_TRUE(converter_.SendCommand("VID_QUERY", "EQ01", "40", "148,149"));
    EXPECT_EQ(Next().Value("VID_VALUE"), "120,80");
    machine_.assistSeconds = 86400;
    ASSERT_TRUE(converter_.SendCommand("VID_QUERY", "EQ01", "41", "151"));
    EXPECT_EQ(Next().Value("VID_VALUE"), "1d 0s");
}

TEST_F(SecsGemClientTest, TheVariableListHoldsTheEightyOneDefinitions)
{
    ConnectNow();
    ASSERT_TRUE(converter_.SendCommand("VARIABLE_LIST", "EQ01", "3"));
    const auto f = Next();
    const std::string list = f.Value("VARIABLE_LIST");
    EXPECT_EQ(f.Command(), "VID_UPDATE_ACK");
    EXPECT_EQ(std::count(list.begin(), list.end(), ';'), 80);
    EXPECT_EQ(list.substr(0, 34), "101,LotNo,A;102,LotStartTime,A;103");
    EXPECT_NE(list.find(";108,3DVisionRecipe,A;"), std::string::npos);
    EXPECT_NE(list.find(";177,UnitIDList,L;178,SorterAirPurgeValue,A;"), std::string::npos);
    EXPECT_EQ(list.substr(list.rfind(';') + 1), "181,TestNestOrPickupHeadCounterInALot,A");
}

// The events as the converter takes them, each passing its item check.
TEST_F(SecsGemClientTest, TheEventsCarryTheirVariablesAsTheConverterExpectsThem)
{
    ConnectNow();
    client_->MachineID = "EQ01";
    client_->LotID = "HL-5";
    client_->PPID = "RCP9";
    client_->SendMachineStatusEvent(0, 2);
    EXPECT_EQ(Next().raw, Framed("CMD/A=EVENT_REPORT MID/A=EQ01 EVENT_ID/U4=5 VID/A=43,0;42,2"));
    client_->SendEventReport102();
    EXPECT_TRUE(client_->LotCompleted);
    EXPECT_EQ(Next().Value("VID"),
              "101,LOT1;105,CHIP-A;106,CTRL1;107,OP7;103,;109,2.5;110,9000;111,0.40;150,4321;"
              "170,2016;141,2001;164,2010;165,2011;166,2012;167,2013;168,2014;169,2015;178,0");
    // Event 103 is the started lot's, owed with the lot's store: sent once, then owed no more.
    TSecsGemLotRecord ordered = client_->LotRecord();
    ordered.LotID = "HL-5";
    ordered.PPID = "RCP9";
    ASSERT_EQ(client_->StartOrderedLot(
                  ordered, "CHIP-A", [](const AnsiString&) { return 0; }, true),
              0);
    EXPECT_TRUE(client_->SendEventReport103());
    EXPECT_EQ(Next().raw, Framed("CMD/A=EVENT_REPORT MID/A=EQ01 EVENT_ID/U4=103 "
                                 "VID/A=101,HL-5;24,RCP9"));
    EXPECT_TRUE(client_->SendEventReport103());
    client_->SendUnitResultEvent("TopVision", "", "12", "Fail", "Reject", "9", "");
    EXPECT_EQ(Next().Value("VID"),
              "171,DMCIsEmpty;101,HL-5;172,12;173,Fail;174,9;175,"
              "BinDescriptionIsEmpty");
    client_->SetActivateSendBinResultDescription(true);
    client_->SendUnitResultEvent("Tape1", "U1", "3", "Pass", "Good", "1", "Bin 1");
    EXPECT_EQ(Next().Value("VID"), "171,U1;101,HL-5;172,3;173,Pass;179,Good;174,1;175,Bin 1");
    client_->SendReelCompletionEvent("HL-5", "1", "Bin 1", "R0042");
    EXPECT_EQ(Next().raw, Framed("CMD/A=EVENT_REPORT MID/A=EQ01 EVENT_ID/U4=105 "
                                 "VID/A=101,HL-5;174,1;175,Bin 1;176,R0042;177, "));
    client_->SendColletOrClamperCounterEvent(201, 17);
    EXPECT_EQ(Next().Value("VID"), "180,201;181,17;105,CHIP-A");
    client_->SendAlarmSet("1677", "TcpIp : link lost = bad/worse");
    EXPECT_EQ(Next().raw, Framed("CMD/A=ALARM_REPORT MID/A=EQ01 MTY/A=SET ALARM_ID/U4=1677 "
                                 "ALARM_TEXT/A=TcpIp : link lost = bad/worse"));
    client_->SendAlarmClear("1677", "TcpIp : link lost");
    EXPECT_EQ(Next().Value("MTY"), "CLEAR");
    EXPECT_EQ(converter_.Refused(), 0u);
}

TEST_F(SecsGemClientTest, AnEventIsStillComposedWhileTheSocketIsDownAndGoesNowhere)
{
    client_->SendEventReport101();
    EXPECT_FALSE(client_->LotCompleted);
    ASSERT_EQ(machine_.logLines.size(), 1u);
    EXPECT_EQ(machine_.logLines[0].substr(0, 20), " TX: Error in send (");
    Settle();
    EXPECT_EQ(converter_.FrameCount(), 0u);
}

// Values that would make items or frames of their own are refused whole, never sent half-built.
TEST_F(SecsGemClientTest, AnOutboundValueThatWouldForgeAnItemIsRefusedWithTheValueLogged)
{
    ConnectNow();
    const struct {
        const char* mid;
        const char* alarmId;
        const char* text;
    } cases[] = {{"EQ 01", "5", "t"},
                 {"EQ01", "5 MTY/A=CLEAR", "t"},
                 {"EQ01", "5", "text\x03\x02CMD/A=STOP"},
                 {"EQ/01", "5", "t"},
                 {"EQ=01", "5", "t"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mid);
        machine_.logLines.clear();
        client_->MachineID = c.mid;
        client_->SendAlarmSet(c.alarmId, c.text);
        ASSERT_EQ(machine_.logLines.size(), 1u);
        EXPECT_NE(machine_.logLines[0].find("Refused to send ALARM_REPORT to VelmSecsGEM"),
                  std::string::npos);
    }
    Settle();
    EXPECT_EQ(converter_.FrameCount(), 0u);
}

// A command the converter would never send as it stands changes nothing, and is refused.
TEST_F(SecsGemClientTest, AMalformedCommandChangesNothingAndIsRefused)
{
    ConnectNow();
    client_->MachineID = "KEEP";
    struct Case {
        const char* body;
        const char* answer;  // "" none
    } cases[] = {
        {"CMD/A=STOP MID/A=EQ01 TID/U4=x PARAM/A=", ""},
        {"CMD/A=STOP TID/U4=5 PARAM/A=", ""},
        {"CMD/A=VID_UPDATE MID/A=EQ01 TID/U4=8 VID/A=2,x",
         "CMD/A=CMD_ACK MID/A=KEEP TID/U4=8 ECD/B=3 ETX/A=At least one parameter is invalid."},
        {"CMD/A=VID_UPDATE MID/A=EQ01 TID/U4=8 VID/A=2,9",
         "CMD/A=VID_UPDATE_ACK MID/A=EQ01 TID/U4=8 ECD/B=1 ETX/A=Command does not exist"},
        {"CMD/A=VID_QUERY MID/A=EQ01 TID/U4=8 VID/A=101,,105",
         "CMD/A=CMD_ACK MID/A=KEEP TID/U4=8 ECD/B=3 ETX/A=At least one parameter is invalid."},
        {"CMD/A=PP-SELECT MID/A=EQ01 TID/U4=9", ""},
        {"CMD/A=PP-SELECT MID/A=EQ01 TID/U4=9 PARAM/A=LOTID,A\tB",
         "CMD/A=CMD_ACK MID/A=KEEP TID/U4=9 ECD/B=3 ETX/A=At least one parameter is invalid."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        client_->MachineID = "KEEP";
        machine_.logLines.clear();
        ASSERT_TRUE(converter_.SendRaw(Framed(c.body)));
        if (*c.answer) {
            EXPECT_EQ(Next().raw, Framed(c.answer));
        } else {
            ASSERT_TRUE(kvtest::SpinUntil([&] { return !machine_.logLines.empty(); }));
            Settle();
            EXPECT_EQ(Unseen(), 0u);
        }
        EXPECT_EQ(client_->CommState, 0);
        EXPECT_EQ(client_->LotID, "");
        EXPECT_TRUE(machine_.remoteLots.empty());
        EXPECT_EQ(machine_.stopRequests, 0);
    }
}

TEST_F(SecsGemClientTest, AFrameHoldingErrorStopsTheMachineAndAnUnknownOneIsOnlyTraced)
{
    ConnectNow();
    ASSERT_TRUE(converter_.SendRaw(Framed("CMD/A=ERROR_REPORT MID/A=EQ01")));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return !machine_.errors.empty(); }));
    EXPECT_EQ(machine_.errors[0], "Error: " + Framed("CMD/A=ERROR_REPORT MID/A=EQ01"));
    EXPECT_TRUE(machine_.errorAlarms[0]);
    machine_.diagnostics.clear();
    ASSERT_TRUE(converter_.SendRaw(Framed("CMD/A=HELLO MID/A=EQ01")));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return machine_.diagnostics.size() >= 2; }));
    EXPECT_EQ(machine_.diagnostics.back(), "Unknown Reply 0: " + Framed("CMD/A=HELLO MID/A=EQ01"));
    // A query whose list holds the word is still a query.
    ASSERT_TRUE(converter_.SendRaw(Framed("CMD/A=VID_QUERY MID/A=EQ01 TID/U4=4 VID/A=ERROR")));
    EXPECT_EQ(Next().Command(), "CMD_ACK");
    EXPECT_EQ(machine_.errors.size(), 1u);
}

// The converter's bytes as they may come: in pieces, glued, after garbage, never ending.
TEST_F(SecsGemClientTest, EveryFrameIsTakenOnceHoweverTheBytesCome)
{
    ConnectNow();
    const std::string q = secsgemsim::Converter::CommandFrame("VID_QUERY", "EQ01", "1", "101");
    for (size_t at = 0; at < q.size(); at += 7) {
        const int loops = client_->Link.ReadLoopCount;
        ASSERT_TRUE(converter_.SendRaw(q.substr(at, 7)));
        if (at + 7 < q.size()) {
            ASSERT_TRUE(kvtest::SpinUntil([&] { return client_->Link.ReadLoopCount != loops; }));
        }
    }
    EXPECT_EQ(Next().Value("TID"), "1");

    std::string six;
    for (int t = 11; t <= 16; ++t)
        six += secsgemsim::Converter::CommandFrame("VID_QUERY", "EQ01", std::to_string(t), "105");
    ASSERT_TRUE(converter_.SendRaw(six));
    for (int t = 11; t <= 16; ++t) EXPECT_EQ(Next().Value("TID"), std::to_string(t));
    EXPECT_TRUE(machine_.Error("SECSGEM raw data contain more than 5 replies !"));

    // Garbage is reported and the frame behind it, in the same read, is taken.
    machine_.errors.clear();
    ASSERT_TRUE(converter_.SendRaw(
        "garbage" + secsgemsim::Converter::CommandFrame("VID_QUERY", "EQ01", "20", "1")));
    EXPECT_EQ(Next().Value("TID"), "20");
    ASSERT_FALSE(machine_.errors.empty());
    EXPECT_EQ(machine_.errors[0], "Received SECSGEM raw data not begin with STX!");

    // A frame begun in many small reads is held: more bytes than 64 reads bring give it up.
    machine_.errors.clear();
    for (int i = 0; i < 80; ++i) {
        const int loops = client_->Link.ReadLoopCount;
        ASSERT_TRUE(converter_.SendRaw(i == 0 ? S + "CMD/A=VID_QUERY" : std::string("x")));
        ASSERT_TRUE(kvtest::SpinUntil([&] { return client_->Link.ReadLoopCount != loops; }));
    }
    EXPECT_TRUE(machine_.errors.empty());
    ASSERT_TRUE(converter_.SendRaw(std::string(70000, 'x')));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return !machine_.errors.empty(); }));
    EXPECT_EQ(machine_.errors[0],
              "SECSGEM raw data incomplete after maximum recursive loop (64) or no ETX!");
    Settle();
    ASSERT_TRUE(
        converter_.SendRaw(secsgemsim::Converter::CommandFrame("VID_QUERY", "EQ01", "30", "101")));
    EXPECT_EQ(Next().Value("TID"), "30");
    EXPECT_EQ(Unseen(), 0u);
    EXPECT_EQ(converter_.Refused(), 0u);
}

// 3 000 host queries in one write: the link's reads of 1 024 bytes seldom end on an ETX, and
// each holds more than five frames. Every query is answered, in order; the burst is told once
// (one error with its alarm), not at every read, and nothing is reported incomplete.
TEST_F(SecsGemClientTest, ABurstOfFramesInOneWriteGetsEveryReplyAndIsToldOnce)
{
    constexpr int kFrames = 3000;
    ConnectNow();
    std::string burst;
    for (int t = 1; t <= kFrames; ++t)
        burst += secsgemsim::Converter::CommandFrame("VID_QUERY", "EQ01", std::to_string(t), "101");
    // Sent from a thread of its own: the write is larger than the socket holds, and the link
    // reads it on this thread.
    std::thread sender([&] { EXPECT_TRUE(converter_.SendRaw(burst)); });
    const bool all =
        kvtest::SpinUntil([&] { return converter_.FrameCount() >= size_t(kFrames); }, 60s);
    sender.join();
    ASSERT_TRUE(all) << converter_.FrameCount() << " replies";
    Settle();
    const auto frames = converter_.Frames();
    ASSERT_EQ(frames.size(), size_t(kFrames));
    for (int t = 1; t <= kFrames; ++t) {
        ASSERT_EQ(frames[size_t(t - 1)].Value("TID"), std::to_string(t));
        ASSERT_EQ(frames[size_t(t - 1)].Value("VID_VALUE"), "LOT1");
    }
    EXPECT_EQ(machine_.errors,
              std::vector<AnsiString>{"SECSGEM raw data contain more than 5 replies !"});
    EXPECT_EQ(machine_.errorAlarms, std::vector<bool>{true});
    // The reads of the burst after the first are counted in the application log once a read of
    // at most five frames ends it.
    ASSERT_TRUE(converter_.SendCommand("VID_QUERY", "EQ01", "9999", "101"));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return converter_.FrameCount() > size_t(kFrames); }));
    EXPECT_NE(kvtest::AppLogText().find("SECSGEM: "), std::string::npos);
    EXPECT_NE(
        kvtest::AppLogText().find(" more receive faults after \"SECSGEM raw data contain more than "
                                  "5 replies !\" not reported"),
        std::string::npos);
    // Under the link's own function, not the callback's.
    EXPECT_NE(kvtest::AppLogLineWith(" more receive faults after \"SECSGEM raw data")
                  .find("|TSecsGemTHDataClientTCPIP("),
              std::string::npos)
        << kvtest::AppLogLineWith(" more receive faults after \"SECSGEM raw data");
}

// Mebibytes from the converter without a frame boundary: bytes without STX, and a frame that
// never ends. Each is told once (one error, one alarm) however many reads and give-ups it takes,
// the rest counted in the application log, and the next frame is answered.
TEST_F(SecsGemClientTest, AFloodWithoutFramesIsToldOnceAndTheNextFrameIsTaken)
{
    constexpr size_t kFlood = 4u << 20;
    struct Case {
        const char* name;
        std::string flood;
        const char* error;
    };
    const Case cases[] = {
        {"no STX", std::string(kFlood, 'n'), "Received SECSGEM raw data not begin with STX!"},
        {"no ETX", S + std::string(kFlood, 'e'),
         "SECSGEM raw data incomplete after maximum recursive loop (64) or no ETX!"},
    };
    ConnectNow();
    int tid = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        machine_.errors.clear();
        machine_.errorAlarms.clear();
        const size_t before = converter_.FrameCount();
        // The flood and a query behind it in one stream; the query is answered once the link
        // has read through the flood.
        const std::string query =
            secsgemsim::Converter::CommandFrame("VID_QUERY", "EQ01", std::to_string(tid++), "101");
        std::thread sender([&] { EXPECT_TRUE(converter_.SendRaw(c.flood + query)); });
        const bool answered =
            kvtest::SpinUntil([&] { return converter_.FrameCount() > before; }, 60s);
        sender.join();
        ASSERT_TRUE(answered);
        Settle();
        EXPECT_EQ(machine_.errors, std::vector<AnsiString>{c.error});
        EXPECT_EQ(machine_.errorAlarms, std::vector<bool>{true});
        EXPECT_EQ(converter_.FrameCount(), before + 1);
        EXPECT_EQ(converter_.Frames().back().Value("VID_VALUE"), "LOT1");
        EXPECT_NE(kvtest::AppLogText().find("SECSGEM: "), std::string::npos);
        EXPECT_NE(kvtest::AppLogText().find("\"" + std::string(c.error) + "\" not reported"),
                  std::string::npos);
    }
    // The frame that never ended was held no longer than 64 reads of 1 024 bytes bring.
    EXPECT_LE(client_->Link.RxBuffer().size(), size_t(64 * 1024));
}

TEST_F(SecsGemClientTest, ADroppedConverterStopsTheMachineAndTheRetriesEndInReconnectTimeout)
{
    vcl::ScriptedDialogs dialogs;
    client_->SetActivate(true);
    ConnectNow();
    converter_.SetRefusing(true);
    converter_.Drop();
    ASSERT_TRUE(kvtest::SpinUntil([&] { return client_->LinkState == 2; }));
    EXPECT_EQ(client_->StatusText, "SECSGEM: Disconnected");
    EXPECT_GE(machine_.stopRequests, 1);
    // The operator's next start asks for the link again; the converter stays away.
    client_->Connect();
    for (int attempt = 1; attempt <= 10; ++attempt) {
        ASSERT_TRUE(kvtest::SpinUntil([&] {
            return client_->LinkState == 2 && client_->StatusText == "SECSGEM: Disconnected";
        }));
        timer_->Advance(1000ms);
    }
    EXPECT_EQ(client_->StatusText, "Reconnect timeout");
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().caption, "SECSGEM Disconnected");
    // Silence after that: no further attempt.
    timer_->Advance(10s);
    EXPECT_EQ(client_->LinkState, 3);
}

TEST_F(SecsGemClientTest, TheFirstStartWritesTheWholeKeyWithItsDefaults)
{
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(TSecsGemTHDataClientTCPIP::RegistryKey, false));
    EXPECT_EQ(reg.ReadString("IPAddressA"), "127");
    EXPECT_EQ(reg.ReadString("IPAddressD"), "1");
    EXPECT_EQ(reg.ReadInteger("IPPort"), converter_.Port());  // set by the fixture
    EXPECT_FALSE(reg.ReadBool("Activate"));
    EXPECT_TRUE(reg.ReadBool("LotCompleted"));
    EXPECT_EQ(reg.ReadInteger("NumberOfRetry"), 10);
    EXPECT_EQ(reg.ReadInteger("TCPMessageTimeout"), 120000);
    EXPECT_EQ(reg.ReadInteger("LastFileIndexNo"), 1);
    for (const char* name : {"MachineID", "PPID", "OperationName", "ChipType", "UnitIDList",
                             "Tape6LabelData", "SecsGemDatalogFileName", "Tape6ReelIDData"})
        EXPECT_TRUE(reg.ValueExists(name)) << name;
    EXPECT_TRUE(reg.ValueExists("ActivateSendColletOrClamperCounter"));
    EXPECT_FALSE(client_->SetIPPort(0));
    EXPECT_FALSE(client_->SetIPPort(65536));
    for (const char* folder :
         {"Datalog\\TapeDatalog\\", "Datalog\\SecsGemDatalog\\", "Datalog\\UnitIDLog\\"})
        EXPECT_TRUE(DirectoryExists(folder)) << folder;
}

}  // namespace

namespace {

// The reel end of a tape: complete when the taped count reaches the required quantity plus the
// label word; the reel summary (header and the tape's records, "_IncTape" for an incomplete
// reel) and the unit-ID list are written, event 105 goes for a complete reel only, and the tape's
// running file is emptied. Records of the two tapes arriving in turn land in their own files.
TEST_F(SecsGemClientTest, TheReelEndWritesItsFilesAndReportsACompleteReelOnly)
{
    unsigned taped = 3000;
    TSecsGemLinks links = LinksOf(machine_);
    links.TapedCount = [&](int) { return taped; };
    links.RequiredQuantityCaption = [](int tape) { return AnsiString(tape == 1 ? "2990" : "x"); };
    links.LabelWord = [](int word) { return word == 1 ? 10u : 0u; };
    links.SorterBinName = [](unsigned bin) -> std::optional<AnsiString> {
        if (bin == 7) return AnsiString("Bin 7");
        return std::nullopt;
    };
    globals_.MCBinForTape1MCResult1 = 7;
    globals_.MCBinForTape2MCResult1 = 8;
    client_ = std::make_unique<TSecsGemTHDataClientTCPIP>(
        &globals_, links, std::make_unique<kvtest::FakeLinkTimer>());
    client_->SetIPPort(converter_.Port());
    ConnectNow();
    client_->MachineID = "EQ01";
    client_->LotID = "HL-5";
    client_->SetTapeLabelData(1, "LBL0001234,X,REEL");
    client_->SetTapeLabelData(2, "ABCDEFG");

    client_->AppendTapeDatalog(1, "1", "U-A");
    client_->AppendTapeDatalog(2, "1", "U-B");
    client_->AppendTapeDatalog(1, "2", "");
    client_->AppendTapeDatalog(2, "2", "U-C");
    client_->AppendTapeDatalog(1, "3", "U-D");
    EXPECT_EQ(rtl::ReadWholeFile("Datalog\\TapeDatalog\\Tape2.txt"), "1,U-B\r\n2,U-C\r\n");

    // The one file of the folder whose name ends so (the stamp before it is the clock's).
    auto only = [](const std::string& dir, const std::string& tail) {
        std::vector<std::string> hits;
        for (const auto& e : std::filesystem::directory_iterator(rtl::NativePath(dir))) {
            const std::string name = e.path().filename().string();
            if (name.size() == 14 + tail.size() && name.ends_with(tail)) hits.push_back(name);
        }
        EXPECT_EQ(hits.size(), 1u) << tail;
        return hits.empty() ? std::string() : rtl::ReadWholeFile(dir + hits[0]);
    };

    client_->FinishReel(1);
    EXPECT_EQ(only("Datalog\\TapeDatalog\\", "_Tape1_HL-5_LBL0001234.txt"),
              "HL-5,7,Bin 7,LBL0001234,\r\n1,U-A\r\n2,\r\n3,U-D\r\n");
    EXPECT_EQ(rtl::ReadWholeFile("Datalog\\SecsGemDatalog\\REEL1234.txt"), "U-A,,U-D\r\n");
    EXPECT_EQ(rtl::ReadWholeFile("Datalog\\TapeDatalog\\Tape1.txt"), "");
    EXPECT_EQ(client_->ReelID, "REEL1234");
    EXPECT_EQ(client_->GetVidValue(177), "REEL1234.txt");
    EXPECT_EQ(Next().raw, Framed("CMD/A=EVENT_REPORT MID/A=EQ01 EVENT_ID/U4=105 "
                                 "VID/A=101,HL-5;174,7;175,Bin 7;176,REEL1234;177, "));

    // The next record opens the emptied file afresh; a short reel is incomplete and sends
    // nothing.
    client_->AppendTapeDatalog(1, "1", "U-E");
    taped = 2999;
    client_->FinishReel(1);
    EXPECT_EQ(only("Datalog\\TapeDatalog\\", "_IncTape1_HL-5_LBL0001234.txt"),
              "HL-5,7,Bin 7,LBL0001234,\r\n1,U-E\r\n");
    client_->FinishReel(2);  // a caption that is no number counts 0; bin 8 names no sorter bin
    EXPECT_EQ(only("Datalog\\TapeDatalog\\", "_IncTape2_HL-5_ABCDEFG.txt"),
              "HL-5,8,,ABCDEFG,\r\n1,U-B\r\n2,U-C\r\n");
    EXPECT_EQ(rtl::ReadWholeFile("Datalog\\SecsGemDatalog\\DEFG.txt"), "U-B,U-C\r\n");
    // A reel with no records: the header alone and one empty line.
    client_->SetTapeLabelData(2, "WXYZ");
    client_->FinishReel(2);
    EXPECT_EQ(only("Datalog\\TapeDatalog\\", "_IncTape2_HL-5_WXYZ.txt"), "HL-5,8,,WXYZ,\r\n");
    EXPECT_EQ(rtl::ReadWholeFile("Datalog\\SecsGemDatalog\\WXYZ.txt"), "\r\n");
    // A label that would name another folder writes no file outside the link's folders.
    client_->SetTapeLabelData(2, "..\\..\\x");
    client_->FinishReel(2);
    EXPECT_FALSE(FileExists("x.txt"));
    client_->FinishReel(3);  // no such tape: nothing
    Settle();
    EXPECT_EQ(Unseen(), 0u);
}

// The lot start purges the "*.txt" of the tape, SECS/GEM and unit-ID folders at least
// AutoPurgeAfterDays days old, and nothing else.
TEST_F(SecsGemClientTest, TheLotStartPurgesOldDatalogFiles)
{
    TSecsGemLinks links = LinksOf(machine_);
    links.AutoPurgeAfterDays = [] { return 30; };
    client_ = std::make_unique<TSecsGemTHDataClientTCPIP>(
        &globals_, links, std::make_unique<kvtest::FakeLinkTimer>());
    const std::vector<std::pair<std::string, double>> files = {
        {"Datalog\\TapeDatalog\\old.txt", 30.5},
        {"Datalog\\TapeDatalog\\new.txt", 29.5},
        {"Datalog\\SecsGemDatalog\\old.txt", 31},
        {"Datalog\\UnitIDLog\\old.txt", 40},
        {"Datalog\\UnitIDLog\\old.csv", 40}};
    for (const auto& [path, age] : files) {
        ForceDirectories(ExtractFileDir(path));
        rtl::WriteFileAtomic(path, "x");
        ASSERT_TRUE(FileSetDate(path, Now() - age));
    }
    ASSERT_TRUE(client_->StartSecsGemDatalog("20261227080000", "LOT1"));
    EXPECT_FALSE(FileExists("Datalog\\TapeDatalog\\old.txt"));
    EXPECT_TRUE(FileExists("Datalog\\TapeDatalog\\new.txt"));
    EXPECT_FALSE(FileExists("Datalog\\SecsGemDatalog\\old.txt"));
    EXPECT_FALSE(FileExists("Datalog\\UnitIDLog\\old.txt"));
    EXPECT_TRUE(FileExists("Datalog\\UnitIDLog\\old.csv"));
    EXPECT_TRUE(FileExists("Datalog\\SecsGemDatalog\\20261227080000_LOT1_1.txt"));
}

TEST_F(SecsGemClientTest, ASetterOfTheValueItHoldsWritesNothing)
{
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(TSecsGemTHDataClientTCPIP::RegistryKey, false));
    ASSERT_TRUE(reg.DeleteValue("NumberOfRetry"));
    ASSERT_TRUE(client_->SetNumberOfRetry(10));
    EXPECT_FALSE(reg.ValueExists("NumberOfRetry"));
    ASSERT_TRUE(client_->SetNumberOfRetry(3));
    EXPECT_EQ(reg.ReadInteger("NumberOfRetry"), 3);
    EXPECT_FALSE(client_->SetNumberOfRetry(-1));
    EXPECT_EQ(TSecsGemTHDataClientTCPIP::NumberOfRetry, 3);
}

}  // namespace

namespace {

TEST_F(SecsGemClientTest, TheDatalogIsOneFilePerLotContinuedBeyondAMegabyte)
{
    rtl::ScopedFakeClock clock(EncodeDate(2026, 12, 27) + EncodeTime(9, 5, 3, 7));
    client_->SetActivateDatalog(true);
    ASSERT_TRUE(client_->StartSecsGemDatalog(" 20261227090000 ", " L-1 "));
    EXPECT_EQ(client_->SecsGemDatalogFileName, "20261227090000_L-1_1.txt");
    client_->SendAlarmSet("1", "x");  // the socket is down: its error line goes to the file
    const std::string first =
        rtl::ReadWholeFile("Datalog\\SecsGemDatalog\\20261227090000_L-1_1.txt");
    EXPECT_EQ(first,
              "20261227 09:05:03.007 TX: Error in send (" +
                  Framed("CMD/A=ALARM_REPORT MID/A= MTY/A=SET ALARM_ID/U4=1 ALARM_TEXT/A=x") +
                  ") to VelmSecsGEM due to TCP socket not active !\r\n");

    // Past the limit the next line opens the lot's next file (named from the lot as it stands).
    ASSERT_TRUE(client_->WriteSecsGemDatalog(std::string(1048577, 'x')));
    ASSERT_TRUE(client_->WriteSecsGemDatalog("next\r\n"));
    EXPECT_EQ(client_->LastFileIndexNo, 2);
    EXPECT_EQ(client_->SecsGemDatalogFileName, "20261227090000_LOT1_2.txt");
    EXPECT_EQ(rtl::ReadWholeFile("Datalog\\SecsGemDatalog\\20261227090000_LOT1_2.txt"), "next\r\n");

    client_->EndSecsGemDatalog();
    EXPECT_EQ(client_->SecsGemDatalogFileName, "");
    // A lot number that would reach another folder names no file: the line is lost, no file made.
    globals_.StartLotNo = "..\\..\\evil";
    EXPECT_FALSE(client_->WriteSecsGemDatalog("lost\r\n"));
    EXPECT_FALSE(client_->StartSecsGemDatalog("2026", "a/b"));
    EXPECT_FALSE(FileExists("evil_1.txt"));
}

}  // namespace

namespace {

// A frame far longer than 64 reads can hold is given up with its report; the frames after it are
// taken as ever.
TEST_F(SecsGemClientTest, AnOversizedFrameIsGivenUpAndTheNextFrameIsTaken)
{
    ConnectNow();
    const std::string huge =
        secsgemsim::Converter::CommandFrame("DISPLAY_MSG", "EQ01", "1", std::string(80000, 'm'));
    // The reads' byte counts, from the link's file lines: the test goes on once the link has
    // read every byte of the frame, so the next frame comes in reads of its own.
    size_t taken = 0;
    client_->Link.ActivateDatalog = true;
    client_->Link.OnFileLine = [&taken](const AnsiString& line) {
        const size_t at = line.find(" Byte:");
        if (line.find(" RX: Loop:") != std::string::npos && at != std::string::npos)
            taken += size_t(std::max(0, std::atoi(line.c_str() + at + 6)));
    };
    ASSERT_TRUE(converter_.SendRaw(huge));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return taken == huge.size(); }, 10s)) << taken;
    EXPECT_TRUE(
        machine_.Error("SECSGEM raw data incomplete after maximum recursive loop (64) or "
                       "no ETX!"));
    EXPECT_FALSE(machine_.Error("SECSGEM raw data event triggered but no data read!"));
    EXPECT_FALSE(machine_.Error(std::string(80000, 'm')));  // never shown half-read or whole
    ASSERT_TRUE(converter_.SendCommand("VID_QUERY", "EQ01", "2", "101"));
    EXPECT_EQ(Next().Value("VID_VALUE"), "LOT1");
    EXPECT_EQ(Unseen(), 0u);
}

}  // namespace

namespace {

TEST_F(SecsGemClientTest, TheRecipeSelectsParametersFillTheLotRecordByName)
{
    EXPECT_EQ(client_->ApplyParameterList("lotid,L 1;OPID,A;OPERATORID,B;UNITVALIDATION,1"),
              "lotid,L 1|OPID,A|OPERATORID,B|UNITVALIDATION,1");
    EXPECT_EQ(client_->LotID, "L 1");
    EXPECT_EQ(client_->OperatorID, "B");  // the later one wins
    EXPECT_TRUE(client_->ActivatePPUpdate);
    for (const char* value : {"01", "true", ""}) {
        client_->ApplyParameter("UNITVALIDATION", value);
        EXPECT_FALSE(client_->ActivatePPUpdate) << value;
    }
    client_->ApplyParameter(" lotid", "X");
    EXPECT_EQ(client_->LotID, "L 1");
    EXPECT_EQ(client_->ApplyParameterList("PRODUCT,P,9;nocomma;"), "PRODUCT,P,9|nocomma|");
    EXPECT_EQ(client_->ProductNo, "P,9");  // the first comma ends the name
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(TSecsGemTHDataClientTCPIP::RegistryKey, false));
    EXPECT_EQ(reg.ReadString("ProductNo"), "P,9");
    EXPECT_EQ(reg.ReadString("LotID"), "L 1");
}

}  // namespace

namespace {

// The hand-over thread's unit results while the GUI thread answers the host: every frame whole.
TEST_F(SecsGemClientTest, UnitResultsFromTheHandOverThreadAndHostRepliesNeverInterleave)
{
    // The recording writers are for one thread; the window's own queue lines across threads.
    TSecsGemLinks links = LinksOf(machine_);
    links.AddLogLine = nullptr;
    links.AddDiagnosticLine = nullptr;
    client_ = std::make_unique<TSecsGemTHDataClientTCPIP>(
        &globals_, links, std::make_unique<kvtest::FakeLinkTimer>());
    client_->SetIPPort(converter_.Port());
    ConnectNow();
    client_->LotID = "HL-5";
    std::atomic<bool> done{false};
    std::thread handOver([&] {
        for (int i = 0; i < 200; ++i)
            client_->SendUnitResultEvent("Tape1", "U" + std::to_string(i), "1", "Pass", "", "1",
                                         "Bin 1");
        done = true;
    });
    for (int t = 1; t <= 20; ++t)
        ASSERT_TRUE(converter_.SendCommand("VID_QUERY", "EQ" + std::to_string(t), std::to_string(t),
                                           "101"));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return done && converter_.FrameCount() >= 220; }, 10s));
    handOver.join();
    Settle();
    EXPECT_EQ(converter_.FrameCount(), 220u);
    EXPECT_EQ(converter_.Refused(), 0u);
    int units = 0;
    for (const auto& f : converter_.Frames()) units += f.Command() == "EVENT_REPORT";
    EXPECT_EQ(units, 200);
}

}  // namespace

namespace {

// Each hook: its station name, the record set it reads, the result by the defect code or the
// sorter bin's kind, the bin code and description.
TEST_F(SecsGemClientTest, EachStationHookReportsItsUnitAsEvent104)
{
    Stations st;
    st.records[0][4] = {"A-1", 0, 0, {}};
    st.records[0][5] = {"A-2", 26, 0, {}};
    st.records[1][6] = {"", 7, 0, {}};
    st.records[1][7] = {"B-2", 25, 0, {}};
    st.records[2][8] = {"T-1", 0, 3, {9, 0, 0}};  // type 5: third 0, second 0 -> bin 0
    st.records[2][9] = {"T-2", 0, 0, {0, 3, 0}};
    st.records[2][10] = {"T-3", 0, 0, {1, 2, 5}};
    st.records[2][11] = {"T-4", 0, 0, {0, 6, 0}};
    st.records[2][12] = {"T-5", 0, 0, {0, 7, 0}};
    StartStations(st);
    using C = TSecsGemTHDataClientTCPIP;
    struct Case {
        void (C::*hook)(std::uint16_t);
        std::uint16_t position;
        const char* vids;
    } cases[] = {
        {&C::ReportTopVisionRejectA1, 4, "171,A-1;101,HL-5;172,0;173,1;174,100;175,Defect0"},
        {&C::ReportTopVisionRejectA2, 5,
         "171,A-2;101,HL-5;172,0;173,0;174,9999;175,DefectCodeOutOfRange"},
        {&C::ReportTopVisionRejectB1, 6, "171,DMCIsEmpty;101,HL-5;172,0;173,0;174,107;175,Defect7"},
        {&C::ReportTopVisionRejectB2, 7, "171,B-2;101,HL-5;172,0;173,0;174,125;175,Defect25"},
        {&C::Report5SVisionReject, 8, "171,T-1;101,HL-5;172,0;173,0;174,103;175,Defect3"},
        {&C::ReportSortA1, 8, "171,T-1;101,HL-5;172,0;173,X;174,0;175,BinDescriptionIsEmpty"},
        {&C::ReportSortA1, 9, "171,T-2;101,HL-5;172,0;173,1;174,3;175,Good3"},
        {&C::ReportSortA1, 10, "171,T-3;101,HL-5;172,0;173,0;174,5;175,Rej5"},
        {&C::ReportSortA1, 11, "171,T-4;101,HL-5;172,0;173,X;174,6;175,Undef6"},
        {&C::ReportSortA1, 12, "171,T-5;101,HL-5;172,0;173,;174,7;175,Odd7"},
        {&C::ReportSortA1, 41,
         "171,DMCIsEmpty;101,HL-5;172,0;173,X;174,0;175,BinDescriptionIsEmpty"},
    };
    for (const Case& c : cases) {
        (client_.get()->*c.hook)(c.position);
        const auto f = Next();
        EXPECT_EQ(f.Value("EVENT_ID"), "104") << c.vids;
        EXPECT_EQ(f.Value("VID"), c.vids);
    }
    // With the Dunmir format the host's Wendix name describes the bin.
    st.dunmir = true;
    client_->ReportSortA1(9);
    EXPECT_EQ(Next().Value("VID"), "171,T-2;101,HL-5;172,0;173,1;174,3;175,W-Good3");
    Settle();
    EXPECT_EQ(Unseen(), 0u);
}

TEST(SecsGemUnitBin, TheTestDatalogTypeChoosesTheTurretRecordsBin)
{
    using C = TSecsGemTHDataClientTCPIP;
    struct Case {
        int type;
        std::array<std::uint16_t, 3> bins;
        std::uint16_t bin;
    } cases[] = {{0, {1, 2, 3}, 1}, {1, {1, 2, 3}, 2}, {1, {1, 0, 3}, 0}, {2, {1, 2, 3}, 2},
                 {2, {1, 0, 3}, 1}, {3, {1, 0, 3}, 1}, {4, {1, 2, 3}, 3}, {4, {1, 2, 0}, 2},
                 {4, {1, 0, 0}, 1}, {5, {1, 2, 3}, 3}, {5, {1, 2, 0}, 2}, {5, {1, 0, 0}, 0},
                 {6, {1, 2, 3}, 0}, {-1, {1, 2, 3}, 0}};
    for (const Case& c : cases) EXPECT_EQ(C::PickUnitBin(c.type, c.bins), c.bin) << c.type;
}

// 1 000 units taped from another thread, as the hand-over thread tapes them: one event 104 per
// unit in order with its tape counter as pocket, one tape record each, the record flag set before
// the event, and the link's datalog continued in its second file once the first passes 1 MiB.
TEST_F(SecsGemClientTest, AThousandTapedUnitsGoOutInOrderAndTheDatalogRolls)
{
    Stations st;
    StartStations(st);
    client_->Link.ActivateDatalog = true;
    ASSERT_TRUE(client_->StartSecsGemDatalog("20261227090000", "LOT1"));
    const std::string pad(1200, 'u');  // about 1.3 kB a logged frame: the roll comes near unit 800
    auto id = [&](int n) { return "U" + std::to_string(n) + pad; };

    std::thread handOver([&] {
        for (int n = 1; n <= 1000; ++n) {
            st.records[2][20] = {id(n), 0, 0, {0, 3, 0}};
            st.taped = unsigned(n);
            client_->Tape1RecordDone = false;
            client_->ReportTape1(20);
            EXPECT_TRUE(client_->Tape1RecordDone);
        }
    });
    for (int n = 1; n <= 1000; ++n) {
        const auto f = Next();
        ASSERT_EQ(f.Value("VID"),
                  "171," + id(n) + ";101,HL-5;172," + std::to_string(n) + ";173,1;174,3;175,Good3")
            << n;
    }
    handOver.join();
    Settle();
    EXPECT_EQ(Unseen(), 0u);

    const std::string tape = rtl::ReadWholeFile("Datalog\\TapeDatalog\\Tape1.txt");
    EXPECT_EQ(std::count(tape.begin(), tape.end(), '\n'), 1000);
    EXPECT_EQ(tape.substr(0, 2 + id(1).size() + 2), "1," + id(1) + "\r\n");
    const std::string dir = client_->SecsGemDatalogDir;
    const std::string first = rtl::ReadWholeFile(dir + "20261227090000_LOT1_1.txt");
    const std::string second = rtl::ReadWholeFile(dir + "20261227090000_LOT1_2.txt");
    EXPECT_GT(first.size(), 1048576u);
    EXPECT_LT(first.size(), 1048576u + 2000u);  // by the one line that crossed the limit
    EXPECT_FALSE(second.empty());
    EXPECT_EQ(client_->LastFileIndexNo, 2);
    EXPECT_EQ(client_->SecsGemDatalogFileName, "20261227090000_LOT1_2.txt");
    // Every unit's frame is logged once, whole, in one of the two files.
    const std::string both = first + second;
    size_t logged = 0;
    for (size_t at = both.find("EVENT_ID/U4=104"); at != std::string::npos;
         at = both.find("EVENT_ID/U4=104", at + 1))
        ++logged;
    EXPECT_EQ(logged, 1000u);
}

}  // namespace
