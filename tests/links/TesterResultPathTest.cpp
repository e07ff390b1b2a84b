// The tester form's result path end to end: a tester's result (the tester simulator on a pty, a
// TCP tester simulator) through the form's handlers to the hand-over engine and into DB52 of the
// soft PLC in this process. The test steps the engine's passes and the soft PLC's scans in turn.
// Also the QM host's bin maps and the SmartBin forms of them.
#include "core/HandoverHold.h"
#include "links/tester/HandOver.h"
#include "links/tester/TestTCPIP.h"
#include "links/tester/TestTCPIPServer.h"
#include "links/tester/Tester.h"
#include "app/bindings/TesterHandOverPeers.h"
#include "model/Bin.h"
#include "model/BinSorter.h"
#include "model/FlexiBin.h"
#include "model/HandlerBin.h"
#include "model/PgmBin.h"
#include "platform/registry/Registry.h"
#include "platform/serial/ComDevice.h"
#include "platform/serial/SerialPort.h"
#include "plc/PLCManager.h"
#include "sim/qmclient/QmClient.h"
#include "sim/tcptester/TcpTester.h"
#include "sim/tester/TesterSim.h"
#include "tests/links/HandOverSupport.h"
#include "tests/plc/SoftPlcFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/PtyPair.h"
#include "tests/support/SerialTesterFaultTable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Job = HandOverJob;
using Sum = testersim::TesterSim::Sum;
constexpr unsigned kPort = 4;
const std::string E = "\x1b";

void WriteFlexiBin(const std::function<void(TRegistry&)>& fill)
{
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    reg.OpenKey(CFlexiBin::RegistryKey, true);
    fill(reg);
}

Job ResultJob(int channel) { return Job(int(Job::TestResultTransfer1) + channel - 1); }

class TesterResultPathTest : public SoftPlcFixture {
protected:
    TesterResultPathTest()
    {
        kvtest::ActivateHandOverBlocks();
        Scans();
        kvtest::RegisterHandlerBinBlocks();
        db52_ = std::make_unique<CPLCUserSettings>();
        db53_ = std::make_unique<CPLCReadDB53>();
        HandoverHold = false;
        serial::SetComDeviceResolver(
            [this](unsigned n) { return n == kPort ? pty_.DevicePath() : std::string(); });
    }
    ~TesterResultPathTest() override
    {
        sim_.reset();
        form_.reset();
        serial::SetComDeviceResolver({});
        CPLCManager::DestroyInstance();
    }

    // The form with its settings, its engine replaced by one on this test's blocks whose passes
    // the test steps (the form's own has no main window to take them from).
    void MakeForm(const std::function<void(TRegistry&)>& flexiBin = {})
    {
        if (flexiBin) WriteFlexiBin(flexiBin);
        form_ = std::make_unique<TfrmTester>(nullptr);
        delete form_->HandOverThread;
        form_->HandOverThread = new tManageXmtTestResultWtPLC(
            true, db52_.get(), db53_.get(), form_->FlexiBin, form_->HandOverPeers.get());
    }
    tManageXmtTestResultWtPLC& Engine() { return *form_->HandOverThread; }

    // Opens one of the form's serial testers on the pty, the simulator at its far end.
    void Open(TMC300B* tester)
    {
        sim_ = std::make_unique<testersim::TesterSim>(pty_.FarFd());
        ASSERT_TRUE(tester->OpenConnection(kPort, "9600,n,8,1", CommDeviceRS232::fcKeep));
    }

    static tcptester::Options TcpTesterOptions(std::vector<int> bins)
    {
        tcptester::Options o;
        o.port = 0;
        o.binSequence = std::move(bins);
        return o;
    }
    // TCP link n of the form to be made, set to connect to a tester on port.
    static void ConnectTcpLinkTo(int link, int port)
    {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        reg.OpenKey("\\Software\\Velmarke\\Kavron\\TCPClient\\" + std::to_string(link), true);
        reg.WriteBool("ConnectTester", true);
        reg.WriteInteger("IPPort", port);
    }
    // The TCP tester started and link 1 of the form made connecting to it.
    void MakeFormOnTcpTester1(tcptester::TcpTester& tester)
    {
        std::string error;
        ASSERT_TRUE(tester.Start(&error)) << error;
        ConnectTcpLinkTo(1, tester.Port());
        MakeForm();
    }

    void Step(int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            Engine().Pass();
            plc_.Scan();
        }
    }
    // Steps the channel's exchange to its end; what the soft PLC took.
    softplc::HandOverSim::Result Deliver(int channel)
    {
        for (int n = 0; n < 100 && Engine().IsJobActive(ResultJob(channel)); ++n) Step();
        EXPECT_FALSE(Engine().IsJobActive(ResultJob(channel)));
        const auto results = plc_.HandOverResults();
        if (results.empty()) return {0, -1, -1};
        return results.back();
    }
    bool Armed(int channel) { return Engine().IsJobActive(ResultJob(channel)); }
    AnsiString Top() const
    {
        auto* lines = form_->txtRETester->Lines();
        return lines->Count() ? lines->Strings(0) : AnsiString();
    }
    int LineCount() const { return form_->txtRETester->Lines()->Count(); }
    // The tester window's lines that hold `text`.
    int LinesWith(const std::string& text) const
    {
        int n = 0;
        for (int i = 0; i < LineCount(); ++i)
            if (form_->txtRETester->Lines()->Strings(i).find(text) != std::string::npos) ++n;
        return n;
    }
    std::vector<int> HandedOverBins()
    {
        std::vector<int> bins;
        for (const auto& r : plc_.HandOverResults()) bins.push_back(r.bin);
        return bins;
    }
    // Link 1 connected to `tester`, its result lines shown.
    void ConnectDiagnosedTcpTester1(tcptester::TcpTester& tester)
    {
        ASSERT_NO_FATAL_FAILURE(MakeFormOnTcpTester1(tester));
        form_->cbTesterTCPIPResultDiagnostic->setChecked(true);
        ASSERT_TRUE(kvtest::SpinUntil([&] { return form_->TCPTester1->Connected.load(); }));
    }

    kvtest::PtyPair pty_;
    std::unique_ptr<testersim::TesterSim> sim_;
    std::unique_ptr<CPLCUserSettings> db52_;
    std::unique_ptr<CPLCReadDB53> db53_;
    std::unique_ptr<TfrmTester> form_;
};

// ---- Serial results on the pty, to DB52 ----

TEST_F(TesterResultPathTest, ChecksummedResultsReachTheirChannelInDB52)
{
    const struct Row {
        const char* name;
        int tester;  // 1, 3, 5, 6
        int bin;
        Sum sum;
        bool sorter, smartBin;
        int channel, wantBin;
        const char* binWord;
    } rows[] = {
        {"tester 1, good checksum", 1, 17, Sum::Good, false, false, 1, 17, "DB52.DBW110"},
        {"tester 3, bad checksum: the checksum-error bin", 3, 17, Sum::Bad, false, false, 2, 9999,
         "DB52.DBW112"},
        {"tester 5, sorter, not a program bin: bin 0 is handed over", 5, 10001, Sum::Good, true,
         false, 3, 0, "DB52.DBW114"},
        {"tester 6, sorter: the program bin's location", 6, 7, Sum::Good, true, false, 4, 5,
         "DB52.DBW116"},
        {"tester 1, sorter, unassigned program bin: location 1", 1, 8, Sum::Good, true, false, 1, 1,
         "DB52.DBW110"},
        {"tester 1, SmartBin ignores the checksum and hands the program bin", 1, 23, Sum::Bad,
         false, true, 1, 23, "DB52.DBW110"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        sim_.reset();
        MakeForm([&](TRegistry& r) {
            r.WriteBool("RS232TestResultActivated", true);
            r.WriteBool("SorterActivated", row.sorter);
            r.WriteBool("SmartBinActivated", row.smartBin);
        });
        form_->BinSorter->GetPgmBin(7)->SetKind(1, "PASS");
        form_->FlexiBin->SetLocationBinPgmBin(5, 7);
        TMC300B* testers[] = {nullptr, form_->Tester1, nullptr,       form_->Tester3,
                              nullptr, form_->Tester5, form_->Tester6};
        TMC300B* tester = testers[row.tester];
        Open(tester);
        ASSERT_TRUE(sim_->SendResult(row.bin, row.sum));
        ASSERT_TRUE(kvtest::SpinUntil([&] { return Armed(row.channel); }));
        // The bin word carries the bin while the strobe is up.
        Step(3);
        EXPECT_EQ(Get(row.binWord), row.wantBin);
        const auto taken = Deliver(row.channel);
        EXPECT_EQ(taken.channel, row.channel);
        EXPECT_EQ(taken.bin, row.wantBin);
        EXPECT_EQ(taken.binType, 0);
        tester->CloseConnection();
        form_.reset();
    }
}

TEST_F(TesterResultPathTest, EscHResultsOfResultOnlyMCTestersReachChannelsOneAndTwo)
{
    MakeForm([](TRegistry& r) {
        r.WriteBool("RS232TestResultActivated", true);
        r.WriteBool("ActivateTester1ForTestResultOnly", true);
        r.WriteBool("ActivateTester3ForTestResultOnly", true);
    });
    form_->Tester1->TesterType = 1;
    form_->Tester3->TesterType = 1;
    Open(form_->Tester1);
    ASSERT_TRUE(sim_->SendFrame('H', "R42"));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return Armed(1); }));
    auto taken = Deliver(1);
    EXPECT_EQ(taken.channel, 1);
    EXPECT_EQ(taken.bin, 42);
    form_->Tester1->CloseConnection();

    Open(form_->Tester3);
    ASSERT_TRUE(sim_->SendFrame('H', "G3"));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return Armed(2); }));
    taken = Deliver(2);
    EXPECT_EQ(taken.channel, 2);
    EXPECT_EQ(taken.bin, 3);
    form_->Tester3->CloseConnection();
}

// While side 1's lot pre-run runs every lookup answers 0, and 0 is what the soft PLC gets.
TEST_F(TesterResultPathTest, DuringTheLotPrerunTheResultIsHandedOverAsBinZero)
{
    MakeForm([](TRegistry& r) {
        r.WriteBool("RS232TestResultActivated", true);
        r.WriteBool("SorterActivated", true);
    });
    // The host file link does not report its pre-run to the form's assignment yet: one that does.
    CFlexiBinLinks links;
    links.Sorter = form_->BinSorter;
    links.LotPrerunActive = [] { return true; };
    delete form_->HandOverThread;
    form_->HandOverThread = nullptr;
    delete form_->FlexiBin;
    form_->FlexiBin = new CFlexiBin(128, links);
    form_->HandOverThread = new tManageXmtTestResultWtPLC(
        true, db52_.get(), db53_.get(), form_->FlexiBin, form_->HandOverPeers.get());
    form_->FlexiBin->SetLocationBinPgmBin(5, 7);
    Open(form_->Tester1);
    ASSERT_TRUE(sim_->SendResult(7));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return Armed(1); }));
    const auto taken = Deliver(1);
    EXPECT_EQ(taken.channel, 1);
    EXPECT_EQ(taken.bin, 0);
    form_->Tester1->CloseConnection();
}

// A result frame the tester repeats before the soft PLC has taken the first is refused with its
// line: the PLC pairs results with units, so it must see the result once. The next unit's result,
// tested once the PLC took the first and while the exchange still ends, is handed over after it.
TEST_F(TesterResultPathTest, ARepeatedResultFrameIsHandedOverOnceAndTheNextUnitsAfterIt)
{
    MakeForm([](TRegistry& r) { r.WriteBool("RS232TestResultActivated", true); });
    form_->DiagnosticsMode = true;  // the refusal's line is a diagnostics line
    Open(form_->Tester1);
    ASSERT_TRUE(sim_->SendResult(11));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return Armed(1); }));
    Step(2);
    ASSERT_TRUE(sim_->SendResult(11));  // the same frame again
    ASSERT_TRUE(kvtest::SpinUntil([&] {
        return Top().find("Cannot start executing result exchange with PLC.") != std::string::npos;
    }));
    EXPECT_NE(Top().find(": Tester1 | Cannot start executing result exchange with PLC."),
              std::string::npos)
        << Top();
    for (int n = 0; n < 40 && plc_.HandOverResults().empty(); ++n) Step();
    Step();  // the acknowledge seen: the PLC has the unit's result
    ASSERT_TRUE(Armed(1)) << "still waiting for the acknowledge to drop";
    const auto refusals = [&] {
        int n = 0;
        for (int i = 0; i < LineCount(); ++i)
            if (form_->txtRETester->Lines()->Strings(i).find("Cannot start") != std::string::npos)
                ++n;
        return n;
    };
    ASSERT_EQ(refusals(), 1);
    ASSERT_TRUE(sim_->SendResult(22));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return Engine().HasHeldResult(1); }));
    EXPECT_EQ(refusals(), 1) << Top();
    for (int n = 0; n < 200 && (Armed(1) || Engine().HasHeldResult(1)); ++n) Step();
    std::vector<int> bins;
    for (const auto& r : plc_.HandOverResults()) bins.push_back(r.bin);
    EXPECT_EQ(bins, (std::vector<int>{11, 22}));
    form_->Tester1->CloseConnection();
}

// Serial tester 1's result for one unit under each fault a tester shows, dialect by dialect,
// then the next unit's own (tests/support/SerialTesterFaultTable.h), through the form's handlers
// to channel 1 and the soft PLC.
TEST_F(TesterResultPathTest, EachSerialTesterFaultCostsAtMostItsOwnUnit)
{
    MakeForm([](TRegistry& r) {
        r.WriteBool("RS232TestResultActivated", true);
        r.WriteBool("ActivateTester1ForTestResultOnly", true);
    });
    form_->DiagnosticsMode = true;  // the refusal's line is a diagnostics line
    kvtest::SerialResultPath path;
    path.tester = form_->Tester1;
    path.open = [&](unsigned char type) {
        form_->Tester1->TesterType = type;
        Open(form_->Tester1);
        EXPECT_TRUE(sim_->SetKnob("type", type));
        return sim_.get();
    };
    path.close = [&] { form_->Tester1->CloseConnection(); };
    path.armed = [&] { return Armed(1); };
    path.step = [&] { Step(2); };
    path.take = [&] {
        Deliver(1);
        EXPECT_FALSE(Engine().HasHeldResult(1));
    };
    path.refusals = [&] {
        return LinesWith("Tester1 | Cannot start executing result exchange with PLC.");
    };
    path.taken = [&] { return HandedOverBins(); };
    kvtest::RunSerialTesterFaultTable(path);
}

// ---- TCP results, to DB52 ----

TEST_F(TesterResultPathTest, TcpResultsGoOutAsSorterBinsWithTheBinsKindOnOddLinks)
{
    // A tester simulator takes one connection at a time: one for each link.
    tcptester::Options o;
    o.port = 0;
    o.bin = 14;
    tcptester::TcpTester tester1(o), tester2(o);
    for (auto* tester : {&tester1, &tester2}) {
        std::string error;
        ASSERT_TRUE(tester->Start(&error)) << error;
    }
    for (int link : {1, 2}) ConnectTcpLinkTo(link, (link == 1 ? tester1 : tester2).Port());
    MakeForm();
    form_->BinSorter->GetBin(14)->SetKind(1, "GOOD");
    ASSERT_TRUE(kvtest::SpinUntil([&] {
        return form_->TCPTester1->Connected.load() && form_->TCPTester2->Connected.load();
    }));
    form_->TCPTester1->SendDataRequest();
    ASSERT_TRUE(kvtest::SpinUntil([&] { return Armed(1); }));
    auto taken = Deliver(1);
    EXPECT_EQ(taken.channel, 1);
    EXPECT_EQ(taken.bin, 14);
    EXPECT_EQ(taken.binType, 1) << "link 1 hands the sorter bin's kind over";

    form_->TCPTester2->SendDataRequest();
    ASSERT_TRUE(kvtest::SpinUntil([&] { return Armed(2); }));
    taken = Deliver(2);
    EXPECT_EQ(taken.channel, 2);
    EXPECT_EQ(taken.bin, 14);
    EXPECT_EQ(taken.binType, 0) << "link 2 always hands over 0";
}

// A DATA reply the link did not ask for (after unit 1's exchange), and the tester's late copy of
// unit 2's reply ahead of unit 3's own: each is refused with its line, and the PLC takes one
// result for each request, the bin the tester gave for that unit.
TEST_F(TesterResultPathTest, TheTcpLinkHandsThePlcOneResultForEachDataRequest)
{
    tcptester::TcpTester tester(TcpTesterOptions({14, 15, 16}));
    ASSERT_NO_FATAL_FAILURE(MakeFormOnTcpTester1(tester));
    form_->cbTesterTCPIPResultDiagnostic->setChecked(true);
    ASSERT_TRUE(kvtest::SpinUntil([&] { return form_->TCPTester1->Connected.load(); }));
    const auto refusals = [&](const std::string& text) {
        int n = 0;
        for (int i = 0; i < LineCount(); ++i)
            if (form_->txtRETester->Lines()->Strings(i).find(text) != std::string::npos) ++n;
        return n;
    };
    const std::string unasked = "Tester1 | Tester DATA reply without a data request refused: ";
    const std::string repeated = "Tester1 | Tester DATA reply repeated, refused: ";

    form_->TCPTester1->SendDataRequest();
    ASSERT_TRUE(kvtest::SpinUntil([&] { return Armed(1); }));
    Deliver(1);
    ASSERT_TRUE(tester.SendRaw(tester.Data(77)));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return Armed(1) || refusals(unasked) > 0; }));
    EXPECT_FALSE(Armed(1));

    tester.SetRepeat(1);
    form_->TCPTester1->SendDataRequest();
    ASSERT_TRUE(kvtest::SpinUntil([&] { return Armed(1); }));
    Deliver(1);
    form_->TCPTester1->SendDataRequest();  // the copy of unit 2's reply goes ahead of the answer
    ASSERT_TRUE(kvtest::SpinUntil([&] { return Armed(1); }));
    Deliver(1);
    ASSERT_EQ(tester.Repeated(), 1);
    ASSERT_TRUE(kvtest::SpinUntil([&] { return refusals(repeated) > 0; }));

    std::vector<int> bins;
    for (const auto& r : plc_.HandOverResults()) bins.push_back(r.bin);
    EXPECT_EQ(bins, (std::vector<int>{14, 15, 16}));
    EXPECT_EQ(refusals(unasked), 1);
    EXPECT_EQ(refusals(repeated), 1);
    EXPECT_EQ(refusals("Cannot start executing result exchange with PLC."), 0);
}

// The reply wait ends at about 60 ms; a tester's result often takes longer. A result that comes
// after the wait, and one that comes in two pieces with the wait ending between them, are each
// the unit's result: the PLC takes them and nothing is refused.
TEST_F(TesterResultPathTest, ASlowOrSplitTcpResultIsTheUnitsResult)
{
    tcptester::TcpTester tester(TcpTesterOptions({14}));
    ASSERT_NO_FATAL_FAILURE(MakeFormOnTcpTester1(tester));
    TTestTCPIP& link = *form_->TCPTester1;
    ASSERT_TRUE(kvtest::SpinUntil([&] { return link.Connected.load(); }));
    tester.SetAutoReply(false);

    link.SendDataRequest();
    ASSERT_TRUE(kvtest::SpinUntil([&] { return tester.FrameCount() >= 1; }));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return !link.IsAwaitingReply(); }));
    ASSERT_TRUE(tester.SendRaw(tester.Data(14)));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return Armed(1); }));
    EXPECT_EQ(Deliver(1).bin, 14);

    const std::string reply = tester.Data(15);
    link.SendDataRequest();
    ASSERT_TRUE(kvtest::SpinUntil([&] { return tester.FrameCount() >= 2; }));
    ASSERT_TRUE(tester.SendRaw(reply.substr(0, reply.size() / 2)));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return !link.Received.ReceivedText.empty(); }));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return !link.IsAwaitingReply(); }));
    ASSERT_TRUE(tester.SendRaw(reply.substr(reply.size() / 2)));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return Armed(1); }));
    EXPECT_EQ(Deliver(1).bin, 15);

    for (int i = 0; i < LineCount(); ++i)
        EXPECT_EQ(form_->txtRETester->Lines()->Strings(i).find("refused"), std::string::npos)
            << form_->txtRETester->Lines()->Strings(i);
}

// A data request the exchange gave up on is no longer outstanding: the tester leaves it
// unanswered, the machine's index (which comes without the result only once the PLC has given
// the unit up) or the servo reference ends it, and a DATA reply that comes after is refused rather
// than handed to the PLC as a unit of its own; the next request is answered as its own.
TEST_F(TesterResultPathTest, ADataRequestTheExchangeGaveUpTakesNoLateAnswer)
{
    tcptester::TcpTester tester(TcpTesterOptions({14, 15, 16, 17}));
    ASSERT_NO_FATAL_FAILURE(MakeFormOnTcpTester1(tester));
    TTestTCPIP& link = *form_->TCPTester1;
    form_->cbTesterTCPIPResultDiagnostic->setChecked(true);
    ASSERT_TRUE(kvtest::SpinUntil([&] { return link.Connected.load(); }));
    const std::string unasked = "Tester1 | Tester DATA reply without a data request refused: ";
    const auto refusals = [&] {
        int n = 0;
        for (int i = 0; i < LineCount(); ++i)
            if (form_->txtRETester->Lines()->Strings(i).find(unasked) != std::string::npos) ++n;
        return n;
    };
    const struct Case {
        const char* name;
        std::function<void()> giveUp;
    } cases[] = {
        {"the index",
         [&] {
             const size_t answered = LogCount("ANSWERED INDEX");
             Sim("SIGNAL INDEX");
             for (int n = 0; n < 200 && LogCount("ANSWERED INDEX") == answered; ++n) Step();
             ASSERT_EQ(LogCount("ANSWERED INDEX"), answered + 1);
         }},
        {"the servo reference", [&] { link.ClearResults(); }},
    };
    int late = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tester.SetDrop(1);
        const size_t frames = tester.FrameCount();
        link.SendDataRequest();
        ASSERT_TRUE(kvtest::SpinUntil([&] { return tester.FrameCount() >= frames + 1; }));
        ASSERT_NO_FATAL_FAILURE(c.giveUp());
        ASSERT_TRUE(tester.SendRaw(tester.Data(70 + late)));
        ++late;
        ASSERT_TRUE(kvtest::SpinUntil([&] { return Armed(1) || refusals() == late; }));
        EXPECT_FALSE(Armed(1));
        link.SendDataRequest();
        ASSERT_TRUE(kvtest::SpinUntil([&] { return Armed(1); }));
        Deliver(1);
    }

    // The tester gave 14 and 16 to the dropped requests; 15 and 17 answered the next ones.
    std::vector<int> bins;
    for (const auto& r : plc_.HandOverResults()) bins.push_back(r.bin);
    EXPECT_EQ(bins, (std::vector<int>{15, 17}));
    EXPECT_EQ(refusals(), 2);
}

// The tester leaves unit 1's data request unanswered and answers unit 2's, with no index between
// (the unit is given up later); a DATA reply that comes after is no answer to either request.
TEST_F(TesterResultPathTest, AReplyAfterTheNextRequestWasAnsweredIsNoResult)
{
    tcptester::TcpTester tester(TcpTesterOptions({14, 15}));
    ASSERT_NO_FATAL_FAILURE(ConnectDiagnosedTcpTester1(tester));
    TTestTCPIP& link = *form_->TCPTester1;
    const auto refusals = [&] {
        return LinesWith("Tester1 | Tester DATA reply without a data request refused: ");
    };
    tester.SetDrop(1);
    link.SendDataRequest();
    ASSERT_TRUE(kvtest::SpinUntil([&] { return tester.FrameCount() >= 1; }));
    link.SendDataRequest();
    ASSERT_TRUE(kvtest::SpinUntil([&] { return Armed(1); }));
    EXPECT_EQ(Deliver(1).bin, 15);
    ASSERT_TRUE(tester.SendRaw(tester.Data(77)));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return Armed(1) || refusals() == 1; }));
    EXPECT_FALSE(Armed(1));
    EXPECT_EQ(HandedOverBins(), std::vector<int>{15});
}

// A tester that sends ten DATA frames in one write for unit 1: the block is thrown away with its
// line, and none of its frames is handed to a later unit, which each take their own answer.
TEST_F(TesterResultPathTest, ABurstOfDataFramesGivesNoLaterUnitAStaleBin)
{
    tcptester::TcpTester tester(TcpTesterOptions({50, 51, 52}));
    ASSERT_NO_FATAL_FAILURE(ConnectDiagnosedTcpTester1(tester));
    TTestTCPIP& link = *form_->TCPTester1;
    const auto told = [&] { return LinesWith("Tester raw data contain more than 4 replies!"); };
    tester.SetAutoReply(false);
    link.SendDataRequest();
    ASSERT_TRUE(kvtest::SpinUntil([&] { return tester.FrameCount() >= 1; }));
    std::string burst;
    for (int bin = 30; bin < 40; ++bin) burst += tester.Data(bin);
    ASSERT_TRUE(tester.SendRaw(burst));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return told() == 1; }));
    EXPECT_FALSE(Armed(1));
    tester.SetAutoReply(true);
    for (int unit = 2; unit <= 4; ++unit) {
        SCOPED_TRACE(unit);
        link.SendDataRequest();
        ASSERT_TRUE(kvtest::SpinUntil([&] { return Armed(1); }));
        Deliver(1);
    }
    EXPECT_EQ(HandedOverBins(), (std::vector<int>{50, 51, 52}));
    EXPECT_EQ(told(), 1);
}

// The TCP tester's answer to one unit's data request under each fault a tester shows, then the
// next unit answered as it should be. Each unit gets its own bin or none, never another's,
// nothing is handed over twice, and the next unit takes its own answer (no cascade). Unit n's
// own bin is 20 + n. (An answer late after the next unit's request cannot be told from that
// unit's own: see the link's README.)
TEST_F(TesterResultPathTest, EachTcpTesterFaultCostsAtMostItsOwnUnit)
{
    tcptester::TcpTester tester(TcpTesterOptions({1}));
    ASSERT_NO_FATAL_FAILURE(ConnectDiagnosedTcpTester1(tester));
    TTestTCPIP& link = *form_->TCPTester1;
    tester.SetAutoReply(false);
    const std::string unasked = "Tester DATA reply without a data request refused: ";
    const std::string repeated = "Tester DATA reply repeated, refused: ";
    const std::string tooMany = "Tester raw data contain more than 4 replies!";
    int unit = 0;
    const auto request = [&] {
        ++unit;
        const size_t frames = tester.FrameCount();
        link.SendDataRequest();
        ASSERT_TRUE(kvtest::SpinUntil([&] { return tester.FrameCount() > frames; }));
    };
    const auto taken = [&] {
        ASSERT_TRUE(kvtest::SpinUntil([&] { return Armed(1); }));
        Deliver(1);
    };
    // Sends bytes the link refuses with a line holding `text`.
    const auto refused = [&](const std::string& bytes, const std::string& text) {
        const int before = LinesWith(text);
        ASSERT_TRUE(tester.SendRaw(bytes));
        ASSERT_TRUE(kvtest::SpinUntil([&] { return LinesWith(text) > before; })) << text;
        EXPECT_FALSE(Armed(1));
    };
    const auto giveUp = [&] { link.ClearResults(); };  // the reference
    const struct Row {
        const char* condition;
        std::function<void()> fault;  // on the unit's request, sent
        bool ownTaken;
    } rows[] = {
        {"the answer never comes", [&] { giveUp(); }, false},
        {"the answer comes after the unit was given up",
         [&] {
             giveUp();
             refused(tester.Data(20 + unit), unasked);
         },
         false},
        {"the answer comes twice",
         [&] {
             const std::string frame = tester.Data(20 + unit);
             ASSERT_TRUE(tester.SendRaw(frame));
             taken();
             refused(frame, repeated);
         },
         true},
        {"a burst of ten answers in one write",
         [&] {
             std::string burst;
             for (int n = 0; n < 10; ++n) burst += tester.Data(20 + unit);
             refused(burst, tooMany);
             giveUp();
         },
         false},
        {"the answer split across reads",
         [&] {
             const std::string frame = tester.Data(20 + unit);
             ASSERT_TRUE(tester.SendRaw(frame.substr(0, 40)));
             ASSERT_TRUE(kvtest::SpinUntil([&] { return !link.Received.ReceivedText.empty(); }));
             ASSERT_TRUE(tester.SendRaw(frame.substr(40)));
             taken();
         },
         true},
        {"a slow answer, after the reply wait ended",
         [&] {
             ASSERT_TRUE(kvtest::SpinUntil([&] { return !link.IsAwaitingReply(); }));
             ASSERT_TRUE(tester.SendRaw(tester.Data(20 + unit)));
             taken();
         },
         true},
    };
    std::vector<int> expected;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.condition);
        ASSERT_NO_FATAL_FAILURE(request());
        if (row.ownTaken) expected.push_back(20 + unit);
        ASSERT_NO_FATAL_FAILURE(row.fault());
        ASSERT_NO_FATAL_FAILURE(request());
        expected.push_back(20 + unit);
        ASSERT_TRUE(tester.SendRaw(tester.Data(20 + unit)));
        ASSERT_NO_FATAL_FAILURE(taken());
        EXPECT_EQ(HandedOverBins(), expected);
    }
}

// ---- The QM host's acknowledgement of a unit's datalog ----

// A datalog record counts only on its own acknowledgement. The QM host answers a record late,
// after the hand-over gave it up, or twice; the next record is then refused (NAK) or never
// answered, and its exchange must fail at its time-out with the busy bit left up, not pass on
// the old answer. Datalog type 3 sends both tests as two records: one ACK answers only one.
TEST_F(TesterResultPathTest, AQMDatalogRecordCountsOnlyOnItsOwnAcknowledgement)
{
    tcptester::TcpTester tester1(TcpTesterOptions({14})), tester2(TcpTesterOptions({15}));
    std::string error;
    ASSERT_TRUE(tester2.Start(&error)) << error;
    ConnectTcpLinkTo(2, tester2.Port());
    ASSERT_NO_FATAL_FAILURE(MakeFormOnTcpTester1(tester1));
    ASSERT_TRUE(kvtest::SpinUntil([&] {
        return form_->TCPTester1->Connected.load() && form_->TCPTester2->Connected.load();
    }));
    // One unit tested on both links and indexed: its two replies are the records to send.
    for (int link : {1, 2}) {
        (link == 1 ? form_->TCPTester1 : form_->TCPTester2)->SendDataRequest();
        ASSERT_TRUE(kvtest::SpinUntil([&] { return Armed(link); }));
        Deliver(link);
    }
    form_->TCPTester1->ShiftResults();
    form_->TCPTester2->ShiftResults();

    TTestTCPIPServer& server = *form_->QMServer;
    server.Close();
    server.ServerPort = 0;
    server.ConnectServer = true;
    ASSERT_EQ(server.Open(), 0);
    int blocks = 0;  // the host's answers the server has read
    const auto forward = server.OnDiagnosticLine;
    server.OnDiagnosticLine = [&blocks, forward](const AnsiString& source, const AnsiString& t) {
        if (t.find("ACK     ") != AnsiString::npos || t.find("NAK     ") != AnsiString::npos)
            ++blocks;
        if (forward) forward(source, t);
    };
    qmclient::QmClient host;
    host.SetDefault(qmclient::QmClient::kSilent);
    ASSERT_TRUE(host.Connect("127.0.0.1", server.ServerSocket->ListeningPort(), &error)) << error;
    ASSERT_TRUE(kvtest::SpinUntil([&] { return server.ServerState == 1; }));

    // The host answers; the server has read it.
    const auto answer = [&](const char* command8) {
        const int before = blocks;
        ASSERT_TRUE(host.SendRaw(host.Frame(command8)));
        ASSERT_TRUE(kvtest::SpinUntil([&] { return blocks > before; }));
    };
    // The hand-over's datalog exchange: started, its records at the host, answered, and stepped
    // to its end; true when it ended acknowledged (the busy bit DB52.DBX152.7 down again).
    const auto exchange = [&](size_t records, const std::function<void()>& answers) {
        const size_t had = host.Count();
        EXPECT_TRUE(Engine().StartQMDatalog());
        for (int n = 0; n < 100 && host.Count() < had + records; ++n) {
            Step();
            kvtest::SpinUntil([&] { return host.Count() >= had + records; },
                              std::chrono::milliseconds(50));
        }
        EXPECT_EQ(host.Count(), had + records);
        Step(5);  // the host's answer takes longer than a pass
        if (answers) answers();
        for (int n = 0; n < 3000 && Engine().IsJobActive(Job::QMDatalog); ++n) Step();
        EXPECT_FALSE(Engine().IsJobActive(Job::QMDatalog));
        return Get("DB52.DBX152.7") == 0;
    };
    const auto ack = [&] { answer("ACK     "); };

    const struct Case {
        const char* name;
        int type;
        std::function<void()> first;  // the host's answers to the first exchange's records
        bool firstTaken;              // whether the first exchange ends acknowledged
        std::function<void()> stale;  // the answer that comes after the first exchange ended
        std::function<void()> next;   // the host's answers to the next exchange's records
        bool nextTaken;
    } cases[] = {
        {"a late ACK, then a NAK", 0, {}, false, ack, [&] { answer("NAK     "); }, false},
        {"a late ACK, then silence", 0, {}, false, ack, {}, false},
        {"a repeated ACK, then silence", 0, ack, true, ack, {}, false},
        {"type 3: one ACK for the two tests' records, then one for each",
         3,
         ack,
         false,
         {},
         [&] {
             ack();
             ack();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.DATALogType = c.type;
        const size_t records = c.type == 3 ? 2 : 1;
        EXPECT_EQ(exchange(records, c.first), c.firstTaken);
        if (c.stale) c.stale();
        EXPECT_EQ(exchange(records, c.next), c.nextTaken);
        // The host's NAK brought the record again, once.
        if (c.next && std::string(c.name).find("NAK") != std::string::npos)
            EXPECT_EQ(server.GetResendCount(), 1);
    }

    // A slow but healthy host: an ACK taken three passes before the time-out (the job's last
    // steps each take a pass) ends the exchange acknowledged, and no failure is told.
    server.DATALogType = 0;
    form_->cbTesterTCPIPResultDiagnostic->setChecked(true);  // the success line shown
    const int failed = LinesWith("Fail to send datalog to QM");
    EXPECT_TRUE(exchange(1, [&] {
        Engine().Jobs[size_t(Job::QMDatalog)].PassCount = 2297;
        Step();
        ASSERT_TRUE(Engine().IsJobActive(Job::QMDatalog));
        ack();
    }));
    // Lines are posted in order: once the success line is in, so is any failure before it.
    EXPECT_TRUE(kvtest::SpinUntil([&] { return LinesWith("Successful sent datalog to QM") == 1; }));
    EXPECT_EQ(LinesWith("Fail to send datalog to QM"), failed);
}

// ---- The handlers' decisions and lines ----

TEST_F(TesterResultPathTest, TheHandlersDecideAndWriteAsTheirSwitchesSay)
{
    struct Row {
        const char* name;
        bool rs232, resultOnly, diagnostics, rs232Box, tcpBox, smartBin;
        int testerType;
        std::function<void(TfrmTester&)> call;
        int channel;       // armed, 0 none
        const char* line;  // part of the top line, "" for no line at all
    };
    const Row rows[] = {
        {"MC tester 1 without result-only: nothing, even in diagnostics mode", true, false, true,
         true, false, false, 1, [](TfrmTester& f) { f.Tester1BinResult(nullptr, true, 5); }, 0, ""},
        {"other type with result-only: nothing, not even the Bin line", true, true, true, true,
         false, false, 0, [](TfrmTester& f) { f.Tester1BinResult(nullptr, true, 5); }, 0, ""},
        {"other type without result-only, diagnostics: the Bin line", true, false, true, false,
         false, false, 0, [](TfrmTester& f) { f.Tester1BinResult(nullptr, false, 5); }, 0,
         "Bin 5: Reject"},
        {"MC result-only: the diagnostic line and channel 1", true, true, false, true, false, false,
         1, [](TfrmTester& f) { f.Tester1BinResult(nullptr, true, 5); }, 1,
         "Tester 1: BinResult=5; TestResult=Good"},
        {"tester 2's plain result is never handed over", true, true, true, true, false, false, 1,
         [](TfrmTester& f) { f.Tester2BinResult(nullptr, true, 6); }, 0, "Bin 6: Good"},
        {"checksummed with serial results off: the line, no hand-over", false, false, false, true,
         false, false, 0,
         [](TfrmTester& f) { f.Tester3RS232BinResult(nullptr, 9, 0x1b9, 1, true); }, 0,
         "Tester 3: BinResult=9; CSValue=185; CSSize=1; ValidCS=Yes"},
        {"tester 3's negative bin is reported as Tester2", true, false, true, false, false, false,
         0, [](TfrmTester& f) { f.Tester3RS232BinResult(nullptr, -1, 0, 0, false); }, 0,
         ": Tester2 | Result exchange with PLC not started because result < 0."},
        {"tester 6 with SmartBin: channel 4", true, false, false, false, false, true, 0,
         [](TfrmTester& f) { f.Tester6RS232BinResult(nullptr, 9, 0, 0, false); }, 4, ""},
        {"TCP link 3: its line as Tester3", false, false, true, false, true, false, 0,
         [](TfrmTester& f) { f.TcpTester3BinResult(9); }, 3, ": Tester3 | Tester3: TcpBinResult=9"},
        {"TCP link 3's negative bin is reported as Tester4", false, false, true, false, false,
         false, 0, [](TfrmTester& f) { f.TcpTester3BinResult(-2); }, 0,
         ": Tester4 | TCPIP result exchange with PLC not started because result < 0."},
        {"TCP link 4, SmartBin, negative bin", false, false, true, false, false, true, 0,
         [](TfrmTester& f) { f.TcpTester4BinResult(-2); }, 0,
         ": Tester5 | Result exchange with PLC not started because result < 0."},
        {"TCP box without diagnostics mode: no line", false, false, false, false, true, false, 0,
         [](TfrmTester& f) { f.TcpTester1BinResult(9); }, 1, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MakeForm([&](TRegistry& r) {
            r.WriteBool("RS232TestResultActivated", row.rs232);
            r.WriteBool("ActivateTester1ForTestResultOnly", row.resultOnly);
            r.WriteBool("ActivateTester3ForTestResultOnly", row.resultOnly);
            r.WriteBool("SmartBinActivated", row.smartBin);
        });
        form_->Tester1->TesterType = static_cast<unsigned char>(row.testerType);
        form_->Tester2->TesterType = static_cast<unsigned char>(row.testerType);
        form_->DiagnosticsMode = row.diagnostics;
        form_->cbTesterRS232ResultDiagnostic->setChecked(row.rs232Box);
        form_->cbTesterTCPIPResultDiagnostic->setChecked(row.tcpBox);
        row.call(*form_);
        for (int c = 1; c <= 4; ++c) EXPECT_EQ(Armed(c), c == row.channel) << "channel " << c;
        if (*row.line == 0) {
            EXPECT_EQ(LineCount(), 0) << Top();
        } else {
            EXPECT_NE(Top().find(row.line), std::string::npos) << Top();
        }
        form_.reset();
    }
}

TEST_F(TesterResultPathTest, ABusyChannelRefusesTheNextResultOnEitherPath)
{
    MakeForm([](TRegistry& r) { r.WriteBool("RS232TestResultActivated", true); });
    form_->DiagnosticsMode = true;
    form_->Tester5RS232BinResult(nullptr, 30, 0, 1, true);
    EXPECT_EQ(LineCount(), 0) << Top();
    EXPECT_TRUE(Armed(3));
    form_->Tester5RS232BinResult(nullptr, 99, 0, 1, true);
    EXPECT_NE(Top().find(": Tester4 | Cannot start executing result exchange with PLC."),
              std::string::npos)
        << Top();
    form_->TcpTester3BinResult(5);  // the same channel, on the TCP path's words
    EXPECT_NE(Top().find(": Tester4 | Cannot start executing TCPIP result exchange with PLC."),
              std::string::npos)
        << Top();
    EXPECT_EQ(Engine().Jobs[size_t(HandOverJob::TestResultTransfer3)].Value1, 30)
        << "the result being exchanged is kept";
    EXPECT_FALSE(Engine().HasHeldResult(3));
}

TEST_F(TesterResultPathTest, TheDiagnosticLinesKeepTheLogBounded)
{
    MakeForm([](TRegistry& r) { r.WriteBool("RS232TestResultActivated", false); });
    form_->cbTesterRS232ResultDiagnostic->setChecked(true);
    for (int i = 0; i < 200; ++i) form_->Tester1RS232BinResultV2(nullptr, i, 0, 1, true);
    EXPECT_EQ(LineCount(), 51);
}

// ---- The QM host's bin maps ----

AnsiString Record(int pb, int lb)
{
    char text[16];
    std::snprintf(text, sizeof text, ",PB%04d,LB%04d", pb, lb);
    return text;
}

TEST_F(TesterResultPathTest, FullMapsAreCheckedWholeBeforeAnyRecordIsApplied)
{
    MakeForm();
    const struct Row {
        const char* name;
        AnsiString text;
        unsigned short rc;
    } rows[] = {
        {"empty", "", 0},
        {"15 characters", Record(1, 2) + "x", 12},
        {"LB beyond the sorter", Record(1, 2) + Record(5, 130), 16},
        {"LB before PB", ",LB0002,PB0001", 15},
        {"no PB", Record(1, 2) + ",XX0001,LB0002", 14},
        {"a field that is not a number", ",PB00x1,LB0002", 14},
        {"a location field that is not a number", ",PB0001,LB-002", 15},
        {"more records than bins",
         [] {
             AnsiString s;
             for (int i = 0; i < 129; ++i) s += Record(1, 1);
             return s;
         }(),
         13},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(form_->ProcessRMF(row.text), row.rc);
        EXPECT_FALSE(form_->FlexiBin->HasLocationMap()) << "nothing of a refused map is applied";
    }
    form_->BinSorter->GetPgmBin(12)->SetKind(2, "OPEN");
    ASSERT_EQ(form_->ProcessRMF(Record(12, 5) + Record(13, 6) + Record(14, 7)), 0);
    EXPECT_EQ(form_->FlexiBin->GetLocationBinPgmBin(5), 12);
    EXPECT_EQ(form_->FlexiBin->GetLocationBinPgmBin(7), 14);
    EXPECT_EQ(form_->BinSorter->GetBin(5)->BinName, "OPEN");
    EXPECT_EQ(form_->ProcessRMF(Record(20, 9)), 11);
    EXPECT_EQ(form_->FlexiBin->GetLocationBinPgmBin(9), 0);
    EXPECT_EQ(form_->FlexiBin->GetLocationBinPgmBin(5), 12);
}

TEST_F(TesterResultPathTest, DualDrawerFullMapsMapBothDrawersWithinSixtyFour)
{
    MakeForm();
    EXPECT_EQ(form_->ProcessRMFR61AB(Record(5, 65)), 17);
    EXPECT_FALSE(form_->FlexiBin->HasLocationMap());
    ASSERT_EQ(form_->ProcessRMFR61AB(Record(5, 3)), 0);
    EXPECT_EQ(form_->FlexiBin->GetLocationBinPgmBin(3), 5);
    EXPECT_EQ(form_->FlexiBin->GetLocationBinPgmBinDrawerB(3), 5);
}

TEST_F(TesterResultPathTest, SingleMappingsMapAFreeBinAndPrepareReassignmentOfOneInUse)
{
    MakeForm();
    form_->DiagnosticsMode = true;
    const struct Row {
        AnsiString text;
        unsigned short rc;
    } refused[] = {{Record(1, 2) + Record(1, 3), 15},
                   {Record(5, 130), 14},
                   {Record(5, 0), 14},
                   {",LB0002,PB0001", 13},
                   {"x" + Record(1, 2), 11}};
    for (const Row& row : refused) {
        bool need = true;
        EXPECT_EQ(form_->ProcessRMS(row.text, need), row.rc) << row.text;
    }
    bool need = true;
    ASSERT_EQ(form_->ProcessRMS(Record(12, 5), need), 0);
    EXPECT_FALSE(need);
    EXPECT_EQ(form_->FlexiBin->GetLocationBinPgmBin(5), 12);
    EXPECT_EQ(Top(), "ProcessRMS: LBtoPBMap = 12, Bin Qty = 0 !");

    // A bin holding units but no program bin is in use.
    form_->BinSorter->GetBin(6)->CounterCurrent = 3;
    ASSERT_EQ(form_->ProcessRMS(Record(13, 6), need), 0);
    EXPECT_TRUE(need);
    EXPECT_EQ(form_->FlexiBin->GetLocationBinPgmBin(6), 0);
    EXPECT_EQ(Top(), "ProcessRMS: LBtoPBMap = 0, Bin Qty = 3 !");
    // The same mapping again is in use too.
    ASSERT_EQ(form_->ProcessRMS(Record(12, 5), need), 0);
    EXPECT_TRUE(need);
}

TEST_F(TesterResultPathTest, SmartBinSingleMappingWritesItsDB182WordAtOnce)
{
    MakeForm([](TRegistry& r) { r.WriteBool("SmartBinActivated", true); });
    bool need = true;
    ASSERT_EQ(form_->ProcessRMSSmartBin(Record(12, 5), need), 0);
    EXPECT_FALSE(need);
    EXPECT_EQ(Get("DB182.DBW10"), 12);
}

TEST_F(TesterResultPathTest, SmartBinFullMapArmsTheFullMapTransferOrSaysItCannot)
{
    MakeForm([](TRegistry& r) { r.WriteBool("SmartBinActivated", true); });
    form_->DiagnosticsMode = true;
    EXPECT_EQ(form_->ProcessRMFSmartBin(Record(1, 130)), 16);
    EXPECT_FALSE(Engine().IsJobActive(Job::FullBinMapTransfer));
    ASSERT_EQ(form_->ProcessRMFSmartBin(Record(12, 5) + Record(13, 6) + Record(14, 7)), 0);
    EXPECT_TRUE(Engine().IsJobActive(Job::FullBinMapTransfer));
    form_->FlexiBin->ClearLocationMap();
    ASSERT_EQ(form_->ProcessRMFSmartBin(Record(12, 5)), 0);
    EXPECT_NE(Top().find(": Tester2 | Cannot start executing RemoteFullBinMap exchange with PLC."),
              std::string::npos)
        << Top();
}

TEST_F(TesterResultPathTest, SmartBinDualDrawerForcedRemapReplacesTheOldProgramBinOnThePlates)
{
    MakeForm([](TRegistry& r) { r.WriteBool("SmartBinActivated", true); });
    form_->FlexiBin->SetLocationBinPgmBin(5, 30);
    form_->BinSorter->GetBin(70)->CounterCurrent = 4;  // units in drawer B only
    Set("DB108.DBW0", 30);
    Set("DB108.DBW2", 5);
    bool needA = true, needB = false;
    ASSERT_EQ(form_->ProcessRMSR61ABSmartBin(Record(12, 5), needA, needB), 0);
    EXPECT_FALSE(needA);
    EXPECT_TRUE(needB);
    EXPECT_EQ(form_->FlexiBin->GetLocationBinPgmBin(5), 12);
    EXPECT_EQ(Get("DB108.DBW0"), 1) << "the old program bin goes to bin 1";
    EXPECT_EQ(Get("DB108.DBW2"), 5);
}

TEST_F(TesterResultPathTest, SmartBinDefinitionsGoToTheMappedBins)
{
    MakeForm();
    form_->FlexiBin->SetLocationBinPgmBin(9, 40);
    form_->BinSorter->GetPgmBin(40)->SetKind(2, "SHORT");
    EXPECT_EQ(form_->ApplySmartBinDefinitions(), 0);
    EXPECT_EQ(form_->BinSorter->GetBin(9)->BinName, "SHORT");
    EXPECT_EQ(form_->BinSorter->GetPgmBin(40)->AssignedLocationBin, 9);
    form_->FlexiBin->SetLocationBinPgmBin(10, 41);
    form_->BinSorter->GetPgmBin(41)->SetKind(1, "OK");
    EXPECT_EQ(form_->ApplySmartBinDefinitionsDualDrawer(), 0);
    EXPECT_EQ(form_->BinSorter->GetBin(74)->BinName, "OK");
}

// Tester2's "MF" answered on the line: a refused map is answered with its code and the map in
// place is dropped, so the host's next map is taken.
TEST_F(TesterResultPathTest, TheHostsFullMapIsAnsweredOnTester2AndARefusedOneDropsTheMap)
{
    MakeForm();
    Open(form_->Tester2);
    form_->RemoteFullBinMap(Record(12, 5));
    ASSERT_TRUE(sim_->WaitForTail("\r\n"));
    EXPECT_EQ(sim_->Received(), E + "RMF" + Record(12, 5) + "\r\n");
    sim_->ClearReceived();
    form_->RemoteFullBinMap(Record(13, 6));
    ASSERT_TRUE(sim_->WaitForTail("\r\n"));
    EXPECT_EQ(sim_->Received(), E + "RMF11\r\n");
    EXPECT_EQ(form_->FlexiBin->GetLocationBinPgmBin(5), 0);
    EXPECT_EQ(form_->FlexiBin->GetLocationBinPgmBin(6), 0);
    sim_->ClearReceived();
    form_->RemoteFullBinMap("x");
    ASSERT_TRUE(sim_->WaitForTail("\r\n"));
    EXPECT_EQ(sim_->Received(), E + "RMF\r\n");
    form_->Tester2->CloseConnection();
}

TEST_F(TesterResultPathTest, TheFullMapIsRequestedOnlyWhileNoneExists)
{
    MakeForm();
    Open(form_->Tester2);
    form_->RequestFullBinMap();
    ASSERT_TRUE(sim_->WaitForTail("\r\n"));
    EXPECT_EQ(sim_->Received(), E + "REQRMF\r\n");
}

}  // namespace
