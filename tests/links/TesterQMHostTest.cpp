// The QM host through the tester window's links, with the tester simulator as the host on a pty:
// lot functions and remote control answered on the wire, records and summaries routed to the
// host file link and the diagnostic lines, the QM alert window.
#include "links/tester/QMAlert.h"
#include "links/tester/QMLotData.h"
#include "links/tester/Tester.h"

#include "hostlink/HostFileLink.h"
#include "app/bindings/TesterProgramBindings.h"
#include "model/BinSorter.h"
#include "model/FlexiBin.h"
#include "model/HandlerBin.h"
#include "model/QuelmMaster.h"
#include "model/ReassignBin.h"
#include "platform/registry/Store.h"
#include "platform/serial/ComDevice.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "plc/PCPLC.h"
#include "plc/PLCManager.h"
#include "plc/PLCUserSettings.h"
#include "sim/tester/TesterSim.h"
#include "tests/links/QMHostLinksFixture.h"
#include "tests/plc/SoftPlcFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/NoticeCounter.h"
#include "tests/support/PtyPair.h"
#include "tests/support/RegistryWriteLock.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using CommDeviceRS232::fcKeep;

const std::string E = "\x1b";
const std::string Z(1, '\0');
const std::string CRLF = "\r\n";

// "NP" with two characters of data: every tester answers it with error 21, so it marks the end
// of what a frame sent before it caused on the same link.
const std::string kSentinel = E + "LNP12" + Z;
const std::string kSentinelReply = E + "LNP21" + CRLF;

bool EndsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

class TesterQMHostTest : public kvtest::QMHostLinksFixture {
protected:
    TesterQMHostTest()
    {
        form_->DiagnosticsMode = true;
        TTesterQMBindings& b = form_->QMBindings;
        b.PLCLink = &plcLink_;
        b.RemotePreRunBeginLot = [this](const AnsiString& chip) {
            calls_.push_back("PreRunBegin(" + chip + ")");
            return lotStartResult_;
        };
        b.RemoteNewLot = [this](const AnsiString& chip, const AnsiString& lot,
                                const AnsiString& side) {
            calls_.push_back("NewLot(" + chip + "," + lot + "," + side + ")");
            return lotStartResult_;
        };
        b.RemoteReRegisterChipType = [this](const AnsiString& chip, const AnsiString& side) {
            calls_.push_back("ReRegister(" + chip + "," + side + ")");
            return lotStartResult_;
        };
        b.ResetTesterPort = [this](int n) { calls_.push_back("Reset(" + std::to_string(n) + ")"); };
        OpenQMLinks();
        alert_ = std::make_unique<TfrmQMAlert>(nullptr);
        frmQMAlert = alert_.get();
    }
    ~TesterQMHostTest() override
    {
        frmQMAlert = nullptr;
        alert_.reset();
    }

    // Sends frame and the sentinel from the host on `sim`, lets the window handle both and
    // answers what the link sent back for the frame alone.
    // A frame whose own answer is the sentinel's (`expected` holds it) waits for both answers: the
    // first alone would end the wait early and leave the sentinel's to the next exchange.
    std::string Exchange(testersim::TesterSim& sim, const std::string& frame,
                         const std::string& expected = "")
    {
        const auto count = [](const std::string& s) {
            std::size_t n = 0;
            for (auto p = s.find(kSentinelReply); p != std::string::npos;
                 p = s.find(kSentinelReply, p + kSentinelReply.size()))
                ++n;
            return n;
        };
        const std::size_t answers = 1 + count(expected);
        sim.ClearReceived();
        EXPECT_TRUE(sim.Send(frame + kSentinel));
        EXPECT_TRUE(kvtest::SpinUntil([&] {
            const std::string got = sim.Received();
            return EndsWith(got, kSentinelReply) && count(got) >= answers;
        }));
        std::string got = sim.Received();
        return got.substr(0, got.size() - std::min(got.size(), kSentinelReply.size()));
    }
    // The tester log, newest first, without the sentinel's line.
    std::vector<std::string> Lines()
    {
        std::vector<std::string> out;
        auto* lines = form_->txtRETester->Lines();
        for (int i = 0; i < lines->Count(); ++i) {
            const std::string l = lines->Strings(i);
            if (l.find("(21) data string is too small") == std::string::npos &&
                l.find("Lot Function - NP;12") == std::string::npos)
                out.push_back(l);
        }
        return out;
    }
    bool Bit(const std::string& address) { return Get(address) != 0; }
    void PrerunBits(bool on)
    {
        for (const char* a : {"DB52.DBX150.0", "DB52.DBX151.3", "DB52.DBX151.4"})
            EXPECT_EQ(Bit(a), on) << a;
    }

    TPCPLC plcLink_;
    std::unique_ptr<TfrmQMAlert> alert_;
    std::vector<std::string> calls_;
    int lotStartResult_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Lot functions

TEST_F(TesterQMHostTest, EachLotFunctionIsAnsweredOnTheWire)
{
    struct Row {
        const char* name;
        int tester;
        std::string frame;
        int lotStart;                    // what the lot start answers
        std::string reply;               // on the wire, "" for none
        std::vector<std::string> calls;  // of the lot start
    };
    const std::vector<Row> rows = {
        {"new lot",
         2,
         E + "LNP,LOT1,CHIP,A" + Z,
         0,
         E + "LNP,LOT1,CHIP,A" + CRLF,
         {"NewLot(CHIP,LOT1,A)"}},
        {"new lot refused",
         2,
         E + "LNP,LOT1,CHIP,B" + Z,
         7,
         E + "LNP7" + CRLF,
         {"NewLot(CHIP,LOT1,B)"}},
        {"new lot, three characters", 2, E + "LNP,AB" + Z, 0, E + "LNP21" + CRLF, {}},
        {"new lot, no second comma", 2, E + "LNP,LOT1" + Z, 0, E + "LNP22" + CRLF, {}},
        {"new lot, comma last", 2, E + "LNP,LOT1," + Z, 0, E + "LNP23" + CRLF, {}},
        {"new lot, empty chip type", 2, E + "LNP,L,A" + Z, 5, E + "LNP5" + CRLF, {"NewLot(,L,A)"}},
        {"new lot at tester 1",
         1,
         E + "LNP,LOT2,CH,A" + Z,
         0,
         E + "LNP,LOT2,CH,A" + CRLF,
         {"NewLot(CH,LOT2,A)"}},
        {"re-registration at tester 2",
         2,
         E + "LRR,LOT1,CHIP,A" + Z,
         0,
         E + "LRR,LOT1,CHIP,A" + CRLF,
         {"ReRegister(CHIP,A)"}},
        {"re-registration refused",
         2,
         E + "LRR,LOT1,CHIP,A" + Z,
         9,
         E + "LRR9" + CRLF,
         {"ReRegister(CHIP,A)"}},
        {"re-registration at tester 1 only echoes",
         1,
         E + "LRR,LOT1,CHIP,A" + Z,
         9,
         E + "LRR,LOT1,CHIP,A" + CRLF,
         {}},
        {"re-registration, too short", 1, E + "LRR,AB" + Z, 0, E + "LRR21" + CRLF, {}},
        {"pre-run begin",
         2,
         E + "LPB1CHIPX" + Z,
         0,
         E + "LPB00,CHIPX" + CRLF,
         {"PreRunBegin(CHIPX)"}},
        {"pre-run begin fails",
         2,
         E + "LPB1CHIPX" + Z,
         3,
         E + "LPB02" + CRLF,
         {"PreRunBegin(CHIPX)"}},
        {"pre-run end without a pre-run", 2, E + "LPE" + Z, 0, "", {}},
        {"change of package", 2, E + "LCP,X,Y" + Z, 0, "", {}},
        {"protocol at tester 2", 2, E + "LPROTOCOL" + Z, 0, "", {}},
        {"detape protocol", 1, E + "LDTPROTOCOL" + Z, 0, "", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        calls_.clear();
        lotStartResult_ = row.lotStart;
        form_->QMBindings.PrerunActive = false;
        testersim::TesterSim& sim = row.tester == 1 ? *sim1_ : *sim2_;
        EXPECT_EQ(testersim::TesterSim::Printable(Exchange(sim, row.frame, row.reply)),
                  testersim::TesterSim::Printable(row.reply));
        EXPECT_EQ(calls_, row.calls);
    }
}

TEST_F(TesterQMHostTest, TheHostsLineBreaksDoNotSplitTheLog)
{
    lotStartResult_ = 3;
    EXPECT_EQ(Exchange(*sim2_, E + "LNP,LOT1\r\nX,CHIP,A" + Z), E + "LNP3" + CRLF);
    EXPECT_EQ(Lines()[1], "Tester2: QM Lot NP function - extracted ,LOT1  X,CHIP,A");
    EXPECT_EQ(Exchange(*sim2_, E + "RES0\n2" + Z), "");
    form_->cbTesterRS232ResultDiagnostic->setChecked(true);
    EXPECT_EQ(Exchange(*sim2_, E + "RES\r9" + Z), "");
    EXPECT_EQ(Lines()[0], "Tester2: QM-><esc>RES: Unknown reset com data,  9 .");
    EXPECT_EQ(Lines()[1], "Tester2: Remote Control - Received: ES 9");
}

// The new lot order's answer is owed with the lot start's flush and forgotten once it left; a
// settings file that takes nothing from the start on (another process holds it) keeps it owed on
// disk, and the operator is told so once, the answer still out. A refused order owes nothing and
// tells nothing. Once the file takes it, nothing is owed.
TEST_F(TesterQMHostTest, ANewLotAnswerTheSettingsFileDidNotForgetIsTold)
{
    const std::string told =
        "The answer to the QM host's new lot order on Tester2 has gone, but the settings file did "
        "not take that it went: a stop before the settings file takes it would answer a repeat "
        "of the order as started by it.\r\nPlease check the settings file's disk.";
    const struct Case {
        int lotStart;
        std::string reply;
        std::vector<std::string> boxes;
    } cases[] = {
        {0, E + "LNP,LOT1,CHIP,A" + CRLF, {told}},
        {7, E + "LNP7" + CRLF, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lotStart);
        vcl::ScriptedDialogs dialogs;
        std::optional<kvtest::HeldSettingsStore> held;
        lotStartResult_ = c.lotStart;
        form_->QMBindings.RemoteNewLot = [&](const AnsiString&, const AnsiString&,
                                             const AnsiString&) {
            held.emplace();  // the order owed on disk with the lot, then the file held
            EXPECT_TRUE(held->Holding());
            return lotStartResult_;
        };
        EXPECT_EQ(testersim::TesterSim::Printable(Exchange(*sim2_, E + "LNP,LOT1,CHIP,A" + Z)),
                  testersim::TesterSim::Printable(c.reply));
        std::vector<std::string> boxes;
        for (const auto& box : dialogs.boxes()) {
            EXPECT_EQ(box.caption, "Tester2 - Settings File");
            boxes.push_back(box.text);
        }
        EXPECT_EQ(boxes, c.boxes);
        ASSERT_TRUE(held);
        held->Release();
        ASSERT_TRUE(registry::Store::MakeDurable());
        registry::Store::ResetForTests();  // read from the file again, as after a restart
        EXPECT_FALSE(qmlot::NewLotAnswerOwed(2, ",LOT1,CHIP,A"));
    }
}

TEST_F(TesterQMHostTest, Tester4NoLongerServesReRegistration)
{
    form_->Tester2->CloseConnection();
    form_->Tester4->TesterType = 5;
    ASSERT_TRUE(form_->Tester4->OpenConnection(kPort2, "9600,n,8,1", fcKeep));
    EXPECT_EQ(Exchange(*sim2_, E + "LRR,LOT1,CHIP,A" + Z), E + "LRR29" + CRLF);
    EXPECT_EQ(Exchange(*sim2_, E + "LRRx" + Z), E + "LRR29" + CRLF);
    EXPECT_TRUE(calls_.empty());
    EXPECT_EQ(Lines().front(), "Tester4: QM Lot RR function - obsolete.");
    form_->Tester4->CloseConnection();
}

TEST_F(TesterQMHostTest, APreRunRunsFromItsBeginToItsEndWithItsDB52Bits)
{
    EXPECT_EQ(Exchange(*sim2_, E + "LPB1CHIPX" + Z), E + "LPB00,CHIPX" + CRLF);
    EXPECT_TRUE(form_->QMBindings.PrerunActive);
    PrerunBits(true);

    EXPECT_EQ(Exchange(*sim2_, E + "LPE" + Z), E + "LPE00" + CRLF);
    EXPECT_FALSE(form_->QMBindings.PrerunActive);
    PrerunBits(false);
    EXPECT_EQ(form_->LotFunctionTester.load(), form_->Tester2);

    // The worker thread's deferred answer goes out on the link that took the "PE".
    sim2_->ClearReceived();
    EXPECT_TRUE(form_->AckDeferredLotFunction("PE", "00"));
    EXPECT_TRUE(sim2_->WaitForTail(E + "LPE00" + CRLF));
}

TEST_F(TesterQMHostTest, TheProgramKeepsThePreRunOnHostFileLinkSide1)
{
    BindTesterProgramLinks(*form_);
    EXPECT_EQ(Exchange(*sim2_, E + "LPB1CHIPX" + Z), E + "LPB00,CHIPX" + CRLF);
    EXPECT_TRUE(form_->OrvoNet1->LotPrerunActive);
    EXPECT_FALSE(form_->QMBindings.PrerunActive);
    PrerunBits(true);
    EXPECT_EQ(Exchange(*sim2_, E + "LPE" + Z), E + "LPE00" + CRLF);
    EXPECT_FALSE(form_->OrvoNet1->LotPrerunActive);
    PrerunBits(false);
}

// A side whose settings cannot be saved cannot keep the pre-run mark: the host gets "01" and
// nothing is begun (no lot start, no bits, no cleared lot data).
TEST_F(TesterQMHostTest, APreRunThatSide1CannotSaveIsAnswered01AndBeginsNothing)
{
    BindTesterProgramLinks(*form_);
    // Side 1 on a key the store refuses to open: a path part longer than a key name may be.
    COrvoNet* kept = form_->OrvoNet1;
    COrvoNet refusing("1", "\\Software\\" + std::string(300, 'K'), 0, form_->TapeStations,
                      form_->BinSorter, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      nullptr, nullptr);
    form_->OrvoNet1 = &refusing;
    bool cleared = false;
    form_->QMBindings.ClearLotData = [&] { cleared = true; };
    EXPECT_EQ(Exchange(*sim2_, E + "LPB1CHIPX" + Z), E + "LPB01" + CRLF);
    form_->OrvoNet1 = kept;
    EXPECT_TRUE(calls_.empty()) << calls_.front();
    EXPECT_FALSE(refusing.LotPrerunActive);
    EXPECT_FALSE(cleared);
    PrerunBits(false);
}

TEST_F(TesterQMHostTest, AFailedPreRunBeginClearsTheLotDataAndTheBits)
{
    bool cleared = false;
    form_->QMBindings.ClearLotData = [&] {
        cleared = true;
        form_->QMBindings.PrerunActive = false;
    };
    lotStartResult_ = 4;
    EXPECT_EQ(Exchange(*sim2_, E + "LPB1" + Z), E + "LPB02" + CRLF);
    EXPECT_EQ(calls_, std::vector<std::string>{"PreRunBegin()"});
    EXPECT_TRUE(cleared);
    EXPECT_FALSE(form_->QMBindings.PrerunActive);
    PrerunBits(false);
    EXPECT_EQ(Lines().front(), "Tester2: Lot Function - PB02: Failed with error code4");
}

TEST_F(TesterQMHostTest, APreRunEndWithoutAPreRunWarnsEvenOutsideDiagnostics)
{
    form_->DiagnosticsMode = false;
    db52_->SetHandshakeBit(0, 1, true);
    db52_->WriteUserSettings();
    EXPECT_EQ(Exchange(*sim2_, E + "LPE" + Z), "");
    PrerunBits(false);
    EXPECT_EQ(Lines(), std::vector<std::string>{"Tester2: [WARNING] Prerun mode not activated "
                                                "previously!! Ignore PBE Command!!"});
}

TEST_F(TesterQMHostTest, APreRunEndWithANewLotStartsItThroughTheHostFileLink)
{
    form_->QuelmMaster->SetPreRunEndWtZNStartLot(true);
    form_->QMBindings.RunLotStart = [&](bool reset) {
        calls_.push_back(reset ? "RunLotStart(reset)" : "RunLotStart");
    };
    form_->QMBindings.ClearLotData = [&] { calls_.push_back("ClearLotData"); };
    form_->QMBindings.PrerunActive = true;
    EXPECT_EQ(Exchange(*sim2_, E + "LPE" + Z), E + "LPE00" + CRLF);
    EXPECT_EQ(calls_, (std::vector<std::string>{"RunLotStart(reset)", "ClearLotData"}));
}

TEST_F(TesterQMHostTest, AResultOnlyTester1IgnoresLotFunctionsThatTester2Serves)
{
    form_->FlexiBin->SetActivateTester1ForTestResultOnly(true);
    form_->Tester1LotFunction(form_->Tester1, "PB", "1", "CHIPX");
    EXPECT_TRUE(calls_.empty());
    EXPECT_FALSE(form_->QMBindings.PrerunActive);
    EXPECT_TRUE(Lines().empty());
    // Nothing went out before this marker.
    ASSERT_TRUE(form_->Tester1->AckLotFunctionCmd("ZZ", ""));
    ASSERT_TRUE(sim1_->WaitForTail(E + "LZZ" + CRLF));
    EXPECT_EQ(sim1_->Received(), E + "LZZ" + CRLF);

    EXPECT_EQ(Exchange(*sim2_, E + "LPB1CHIPX" + Z), E + "LPB00,CHIPX" + CRLF);
}

// Tester 2's (and 4's) new lot clears the flexible bin map before the lot is started, whether
// the start then succeeds or not; but not where a lot runs on the order's side, which refuses it.
TEST_F(TesterQMHostTest, NewLotsAtTesters2And4ClearTheFlexibleBinMapFirst)
{
    form_->FlexiBin->SetSorterActivated(true);
    form_->FlexiBin->SetLocationBinPgmBin(5, 7);
    lotStartResult_ = 6;  // cleared whether the lot then starts or not
    EXPECT_EQ(Exchange(*sim1_, E + "LNP,LOT1,CHIP,A" + Z), E + "LNP6" + CRLF);
    EXPECT_EQ(form_->FlexiBin->GetLocationBinPgmBin(5), 7);
    EXPECT_EQ(Exchange(*sim2_, E + "LNP,LOT1,CHIP,A" + Z), E + "LNP6" + CRLF);
    EXPECT_EQ(form_->FlexiBin->GetLocationBinPgmBin(5), 0);
    EXPECT_EQ(Lines()[1], "Tester2: QM Lot NP function - extracted ,LOT1,CHIP,A");

    // Refused because a lot runs on the order's side: that lot's map is its own, and stays.
    form_->FlexiBin->SetLocationBinPgmBin(5, 7);
    std::vector<std::string> asked;
    form_->QMBindings.RemoteSideBusy = [&](const AnsiString& side) {
        asked.push_back(side);
        return true;
    };
    lotStartResult_ = 2;
    EXPECT_EQ(Exchange(*sim2_, E + "LNP,LOT2,CHIP,B" + Z), E + "LNP2" + CRLF);
    EXPECT_EQ(form_->FlexiBin->GetLocationBinPgmBin(5), 7);
    EXPECT_EQ(asked, std::vector<std::string>{"B"});
    // A re-registration is the running lot's own: it clears the map still.
    lotStartResult_ = 0;
    EXPECT_EQ(Exchange(*sim2_, E + "LRR,LOT2,CHIP,B" + Z), E + "LRR,LOT2,CHIP,B" + CRLF);
    EXPECT_EQ(form_->FlexiBin->GetLocationBinPgmBin(5), 0);
}

TEST_F(TesterQMHostTest, TheLotProtocolNeedsAQMLink)
{
    form_->Tester1->CloseConnection();
    form_->Tester2->CloseConnection();
    vcl::ScriptedDialogs dialogs;
    form_->Tester1LotFunction(form_->Tester1, "PROTOCOL", "", "");
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().caption, "QM Module - No Active Link");
    EXPECT_EQ(dialogs.last().text, "No active QM RS232 link !!");

    // With Tester2 as the QM link and the master-host options on, the protocol is sent there.
    ASSERT_TRUE(form_->Tester2->OpenConnection(kPort2, "9600,n,8,1", fcKeep));
    form_->QuelmMaster->SetActivated(true);
    int sent = 0;
    form_->QMBindings.SendLotProtocol = [&] { ++sent; };
    form_->Tester1LotFunction(form_->Tester1, "PROTOCOL", "", "");
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(form_->QuelmMaster->Link, static_cast<IQMHostLink*>(form_->Tester2));
    EXPECT_EQ(dialogs.count(), 1u);
    // No "L" answer goes back for it.
    EXPECT_EQ(Exchange(*sim2_, ""), "");
}

// ---------------------------------------------------------------------------------------------
// Remote control

TEST_F(TesterQMHostTest, TheAlertIsRaisedAndWithdrawnByTheHost)
{
    EXPECT_EQ(Exchange(*sim2_, E + "RAL01" + Z), "");
    EXPECT_TRUE(frmQMAlert->Visible());
    EXPECT_TRUE(plcLink_.AlarmHold);
    EXPECT_TRUE(plcLink_.AlarmRequest);
    EXPECT_EQ(Exchange(*sim2_, E + "RAL01" + Z), "");
    EXPECT_TRUE(frmQMAlert->Visible());
    EXPECT_EQ(Exchange(*sim2_, E + "RAL00" + Z), "");
    EXPECT_FALSE(frmQMAlert->Visible());
    EXPECT_FALSE(plcLink_.AlarmHold);
    EXPECT_FALSE(plcLink_.AlarmRequest);
    EXPECT_EQ(Exchange(*sim2_, E + "RAL00" + Z), "");
    EXPECT_FALSE(frmQMAlert->Visible());
    EXPECT_EQ(Lines().front(), "Tester2: Remote Control - Received: AL00");
}

TEST_F(TesterQMHostTest, Tester1RaisesTheAlertOnlyWithTheSorterOption)
{
    EXPECT_EQ(Exchange(*sim1_, E + "RAL01" + Z), "");
    EXPECT_FALSE(frmQMAlert->Visible());
    EXPECT_EQ(Lines(), std::vector<std::string>{
                           "Tester1: Remote Control - FlexiBin sorter option not activated!"});
    form_->FlexiBin->SetSorterActivated(true);
    EXPECT_EQ(Exchange(*sim1_, E + "RAL01" + Z), "");
    EXPECT_TRUE(frmQMAlert->Visible());
    EXPECT_FALSE(plcLink_.AlarmHold);  // only the QM link's alert holds the request
    EXPECT_EQ(Exchange(*sim1_, E + "RMF,PB0001,LB0001" + Z), "");
    EXPECT_EQ(Exchange(*sim1_, E + "RAL00" + Z), "");
    EXPECT_FALSE(frmQMAlert->Visible());
}

TEST_F(TesterQMHostTest, TheHostResetsTheResultOnlyTestersPorts)
{
    form_->cbTesterRS232ResultDiagnostic->setChecked(true);
    form_->FlexiBin->SetActivateTester3ForTestResultOnly(true);
    const std::string line1 =
        "Tester2: QM-><esc>RES01: Reset tester1 (activate for RS232 Result ONLY).";
    const std::string line3 =
        "Tester3: QM-><esc>RES03: Reset tester3 (activate for RS232 Result ONLY).";
    struct Row {
        std::string data;
        std::vector<std::string> resets;
        std::vector<std::string> lines;  // newest first
    };
    const std::vector<Row> rows = {
        {"01", {"Reset(3)"}, {line3, line1}},
        {"03", {"Reset(3)"}, {line3}},
        {"02", {}, {"Tester2: QM-><esc>RES: Unknown reset com data, 02 ."}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.data);
        calls_.clear();
        form_->btnClearClick(form_.get());
        EXPECT_EQ(Exchange(*sim2_, E + "RES" + row.data + Z), "");
        EXPECT_EQ(calls_, row.resets);
        std::vector<std::string> lines = Lines();
        lines.pop_back();  // the line of what was received
        EXPECT_EQ(lines, row.lines);
    }
}

TEST_F(TesterQMHostTest, TheHostsFullBinMapIsAnsweredWithItsResult)
{
    form_->FlexiBin->SetSorterActivated(true);
    int result = 0;
    std::vector<std::string> maps;
    form_->QMBindings.ProcessRMF = [&](const AnsiString& data) {
        maps.push_back(data);
        if (result == 0) form_->FlexiBin->SetLocationBinPgmBin(1, 1);
        return result;
    };
    EXPECT_EQ(Exchange(*sim2_, E + "RMF,PB0001,LB0001" + Z), E + "RMF,PB0001,LB0001" + CRLF);
    EXPECT_EQ(form_->FlexiBin->GetLocationBinPgmBin(1), 1);
    result = 12;
    EXPECT_EQ(Exchange(*sim2_, E + "RMF,PB0001,LB000" + Z), E + "RMF12" + CRLF);
    EXPECT_EQ(form_->FlexiBin->GetLocationBinPgmBin(1), 0);  // a refused map clears the map
    EXPECT_EQ(Lines().front(), "Tester2: Remote Control - RMF process error 12!");
    EXPECT_EQ(maps.size(), 2u);

    // No data: the no-data answer, nothing processed.
    form_->Tester2RemoteControl(form_->Tester2, "MF", "x");
    EXPECT_TRUE(sim2_->WaitForTail(E + "RMF" + CRLF));
    EXPECT_EQ(maps.size(), 2u);
    EXPECT_EQ(Lines().front(), "Tester2: Remote Control - RMF have no data.");
}

// The form's own map processing behind the wire: a map that would sort two program bins into one
// physical bin, or into the sorter bin 0 there is not, is refused; any refusal drops the map, so
// the host's resend of a map after an "11" is taken.
TEST_F(TesterQMHostTest, FullMapsFromTheWireAreRefusedWholeAndTheRefusalDropsTheMap)
{
    form_->FlexiBin->SetSorterActivated(true);
    const std::string mapped = ",PB0007,LB0003,PB0008,LB0004";
    struct Row {
        const char* name;
        std::string map, reply;
    } refused[] = {
        {"one location bin twice", ",PB0007,LB0003,PB0008,LB0003", "11"},
        {"location bin 0", ",PB0007,LB0003,PB0008,LB0000", "16"},
        {"location bin beyond the sorter", ",PB0007,LB0129", "16"},
    };
    for (const Row& r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(Exchange(*sim2_, E + "RMF" + r.map + Z), E + "RMF" + r.reply + CRLF);
        EXPECT_FALSE(form_->FlexiBin->HasLocationMap());
        EXPECT_EQ(Lines().front(), "Tester2: Remote Control - RMF process error " + r.reply + "!");
    }
    EXPECT_EQ(Exchange(*sim2_, E + "RMF" + mapped + Z), E + "RMF" + mapped + CRLF);
    EXPECT_EQ(form_->FlexiBin->GetLocationBinPgmBin(3), 7);
    EXPECT_EQ(form_->FlexiBin->GetLocationBinPgmBin(4), 8);

    // A second map while one is in place: 11, and the map is gone, so the resend is taken.
    const std::string again = ",PB0009,LB0003";
    EXPECT_EQ(Exchange(*sim2_, E + "RMF" + again + Z), E + "RMF11" + CRLF);
    EXPECT_FALSE(form_->FlexiBin->HasLocationMap());
    EXPECT_EQ(Exchange(*sim2_, E + "RMF" + again + Z), E + "RMF" + again + CRLF);
    EXPECT_EQ(form_->FlexiBin->GetLocationBinPgmBin(3), 9);
    EXPECT_EQ(form_->FlexiBin->GetLocationBinPgmBin(4), 0);
}

TEST_F(TesterQMHostTest, BinMapsNeedTheSorterOption)
{
    EXPECT_EQ(Exchange(*sim2_, E + "RMF,PB0001,LB0001" + Z), "");
    EXPECT_EQ(Exchange(*sim2_, E + "RMS,PB0001,LB0001" + Z), "");
    EXPECT_EQ(Lines().front(), "Tester2: Remote Control - FlexiBin sorter option not activated!");
}

TEST_F(TesterQMHostTest, ASingleMappingIsAcceptedOrWaitsForTheReassignmentWindow)
{
    form_->FlexiBin->SetSorterActivated(true);
    TfrmReassignBin reassign(nullptr);
    frmReassignBin = &reassign;
    bool need = false;
    std::vector<std::string> opened;
    form_->QMBindings.ProcessRMS = [&](const AnsiString&, bool& needs) {
        needs = need;
        return 0;
    };
    form_->QMBindings.OpenReassignment = [&](int drawer, const AnsiString& data,
                                             const AnsiString& tester) {
        opened.push_back(std::to_string(drawer) + ":" + data + ":" + tester);
        reassign.Show();
    };
    EXPECT_EQ(Exchange(*sim2_, E + "RMS,PB0002,LB0003" + Z),
              E + "RMS,PB0002,LB0003,PR0000,QT0000,QT0000" + CRLF);
    need = true;
    EXPECT_EQ(Exchange(*sim2_, E + "RMS,PB0002,LB0004" + Z), "");
    EXPECT_EQ(opened, std::vector<std::string>{"0:,PB0002,LB0004:Tester2"});
    // While the window is open further mappings are ignored without an answer.
    EXPECT_EQ(Exchange(*sim2_, E + "RMS,PB0002,LB0005" + Z), "");
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(Lines().front(),
              "Tester2: Remote - RMS process error: Reassignment form still "
              "visible. Command ignored until user assist.");
    reassign.Close();
    frmReassignBin = nullptr;
}

TEST_F(TesterQMHostTest, TwoDrawerMachinesRefuseASingleMappingWhileAReassignmentIsOpen)
{
    form_->QMBindings.MachineType = [] { return 2; };
    form_->FlexiBin->SetSorterActivated(true);
    TfrmReassignBin reassign(nullptr);
    frmReassignBin = &reassign;
    bool needB = false;
    std::vector<int> opened;
    form_->QMBindings.ProcessRMSR61AB = [&](const AnsiString&, bool& a, bool& b) {
        a = false;
        b = needB;
        return 0;
    };
    form_->QMBindings.OpenReassignment = [&](int drawer, const AnsiString&, const AnsiString&) {
        opened.push_back(drawer);
    };
    EXPECT_EQ(Exchange(*sim2_, E + "RMS,PB0002,LB0070" + Z),
              E + "RMS,PB0002,LB0070,PR0000,QT0000,QT0000" + CRLF);
    needB = true;
    EXPECT_EQ(Exchange(*sim2_, E + "RMS,PB0002,LB0070" + Z), "");
    EXPECT_EQ(opened, std::vector<int>{1});
    reassign.Show();
    EXPECT_EQ(Exchange(*sim2_, E + "RMS,PB0002,LB0071" + Z), E + "RMS20" + CRLF);
    EXPECT_EQ(Lines().front(),
              "Tester2: Remote - RMS process error 20! Reassignment form for "
              "drawer A or B still visible.");
    EXPECT_EQ(opened.size(), 1u);
    // A map processing that fails is answered with its number.
    form_->QMBindings.ProcessRMSR61AB = [](const AnsiString&, bool&, bool&) { return 16; };
    reassign.Close();
    EXPECT_EQ(Exchange(*sim2_, E + "RMS,PB0002,LB0099" + Z), E + "RMS16" + CRLF);
    EXPECT_EQ(Lines().front(), "Tester2: Remote Control - RMS for R61AB process error 16!");
    frmReassignBin = nullptr;
}

TEST_F(TesterQMHostTest, Tester4RefusesRemoteControl)
{
    form_->Tester2->CloseConnection();
    ASSERT_TRUE(form_->Tester4->OpenConnection(kPort2, "9600,n,8,1", fcKeep));
    form_->Tester4->TesterType = 5;
    EXPECT_EQ(Exchange(*sim2_, E + "RAL01" + Z), "");
    EXPECT_FALSE(frmQMAlert->Visible());
    EXPECT_EQ(Lines().front(),
              "Tester4: Remote Control - Received. Pls use only tester1 or "
              "tester2 ");
    form_->Tester4->CloseConnection();
}

// ---------------------------------------------------------------------------------------------
// Records and summaries

class TesterRecordsTest : public TesterQMHostTest {
protected:
    TesterRecordsTest()
    {
        TTesterQMBindings& b = form_->QMBindings;
        const auto store = [this](const char* what) {
            return [this, what](int side, const AnsiString& text, int n) {
                stored_.push_back(std::string(what) + "(" + std::to_string(side) + "," + text +
                                  "," + std::to_string(n) + ")");
                return storeOk_;
            };
        };
        b.LogDatalogHeader = store("Header");
        b.LogDatalog = store("Record");
        b.LogSummary = store("Summary");
        b.HasTester1 = [this](int) { return bothTesters_; };
        b.HasTester2 = [this](int) { return bothTesters_; };
        b.AddOnlineLogLine = [this](const AnsiString& line) { online_.push_back(line); };
    }
    // Waits for the window to have handled n stores.
    void WaitForStores(std::size_t n)
    {
        ASSERT_TRUE(kvtest::SpinUntil([&] { return stored_.size() >= n; }));
    }

    std::vector<std::string> stored_;
    std::vector<std::string> online_;
    bool storeOk_ = true;
    bool bothTesters_ = false;
};

TEST_F(TesterRecordsTest, RecordsAndHeadersGoToTheirSideWithTheTesterNumber)
{
    ASSERT_TRUE(sim2_->Send(E + "AHEAD  " + E + "B" + Z));
    WaitForStores(1);
    bothTesters_ = true;
    ASSERT_TRUE(sim2_->Send(E + "A 1 PASS" + E + "B" + Z));
    WaitForStores(2);
    EXPECT_EQ(stored_, (std::vector<std::string>{"Header(1,HEAD  ,0)", "Record(1, 1 PASS,2)"}));
    // The echo, trimmed, in both windows; the online lines carry date and time in front.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"1 PASS", "HEAD"}));
    ASSERT_EQ(online_.size(), 4u);
    EXPECT_TRUE(EndsWith(online_[0], " # Tester 2: Record Header Received"));
    EXPECT_EQ(online_[1], "HEAD");
    EXPECT_TRUE(EndsWith(online_[2], " # Tester 2: Record Data Received"));
    EXPECT_EQ(online_[3], "1 PASS");
}

TEST_F(TesterRecordsTest, AStoreThatFailsIsReportedEvenOutsideDiagnostics)
{
    form_->DiagnosticsMode = false;
    storeOk_ = false;
    ASSERT_TRUE(sim1_->Send(E + "A 1 PASS" + E + "B" + Z));
    WaitForStores(1);
    EXPECT_EQ(Lines(), std::vector<std::string>{"OrvoNet: Problem updating datalog!!"});
    ASSERT_EQ(online_.size(), 1u);
    EXPECT_TRUE(EndsWith(online_[0], " # Tester 1: OrvoNet: Problem updating datalog!!"));

    // A result-only tester 1 hands nothing on.
    form_->FlexiBin->SetActivateTester1ForTestResultOnly(true);
    form_->Tester1RecordData(form_->Tester1, "x");
    form_->Tester1RecordHeader(form_->Tester1, "x");
    form_->Tester1BinQtySummaryData(form_->Tester1, "x");
    EXPECT_EQ(stored_.size(), 1u);
}

TEST_F(TesterRecordsTest, SummariesAnswerTheirRequests)
{
    // A tester, not the QM host, answers these requests.
    form_->Tester2->TesterType = 0;
    ASSERT_TRUE(sim2_->SetKnob("type", 0));
    sim2_->SetSummary("BIN1 10\r\nBIN2 3");
    ASSERT_TRUE(form_->Tester2->BinQtySummary(odHandler));
    WaitForStores(1);
    EXPECT_EQ(stored_, std::vector<std::string>{"Summary(1,BIN1 10\r\nBIN2 3,0)"});
    EXPECT_TRUE(EndsWith(online_.front(), " # Tester 2: Bin Quantity Summary Received"));

    // The Dadudo summary names the sorter bins (no sorter option: straight to the sorter).
    sim2_->SetDadudo("G  1..unread..G/HEAD1\r\nG  2..unread..G/HEAD2\r\nG  5..unread..G/PASS");
    online_.clear();
    ASSERT_TRUE(form_->Tester2->BinDadudoSummary(odHandler));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return !online_.empty(); }));
    EXPECT_EQ(form_->BinSorter->GetBin(5)->BinName, "PASS");
    EXPECT_TRUE(EndsWith(online_.front(), " # Tester 2: Dadudo Summary Received + Configure=0"));

    // The datalog header is only echoed in the tester log.
    sim2_->SetHeader("  DATALOG HEADER  ");
    ASSERT_TRUE(form_->Tester2->DatalogHeader(odHandler));
    ASSERT_TRUE(kvtest::SpinUntil([&] {
        const std::vector<std::string> lines = Lines();
        return !lines.empty() && lines.front() == "DATALOG HEADER";
    }));
    EXPECT_EQ(stored_.size(), 1u);
}

TEST_F(TesterRecordsTest, TheSecondSideServesOnlyTheTwinMachine)
{
    // Without a main window the machine is not the twin machine: Testers 3 and 4 store nothing.
    form_->Tester3RecordHeader(form_->Tester3, "H");
    form_->Tester3RecordData(form_->Tester3, "R");
    form_->Tester4BinQtySummaryData(form_->Tester4, "S");
    form_->Tester4RecordHeader(form_->Tester4, "H");
    EXPECT_TRUE(stored_.empty());
    ASSERT_EQ(online_.size(), 1u);  // Tester3's record arrival is reported on any machine
    EXPECT_TRUE(EndsWith(online_[0], " # Tester 3: Record Data Received"));
}

TEST_F(TesterRecordsTest, RecordOutputIsSwitchedOnAgainAtTheTestersOfARecordingSide)
{
    form_->Tester1->TesterType = 0;
    form_->Tester2->TesterType = 0;
    bool activated = false;
    form_->QMBindings.SideActivated = [&](int) { return activated; };
    form_->ReissueRecordOn();
    EXPECT_TRUE(Lines().empty());

    activated = true;
    bothTesters_ = true;
    form_->ReissueRecordOn();
    // Not the twin machine: side 2 is never asked.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Tester2: Reissue Record ON",
                                                 "Tester1: Reissue Record ON"}));
    // Record output to the handler: menu "M43" and device '3'.
    for (testersim::TesterSim* sim : {sim1_.get(), sim2_.get()}) {
        EXPECT_TRUE(sim->WaitForTail(E + "X"));
        EXPECT_NE(sim->Received().find("M433"), std::string::npos);
    }
}

TEST_F(TesterRecordsTest, TheDadudoRequestIsNotedAndAskedOfTheHostFileLink)
{
    int queries = 0;
    form_->QMBindings.QueryBinDefinitions = [&] { ++queries; };
    form_->IssueDadudoCommand("mainform->btnStepperRef");
    EXPECT_EQ(queries, 1);
    ASSERT_EQ(online_.size(), 1u);
    EXPECT_NE(online_[0].find("  # "), std::string::npos);
    EXPECT_TRUE(EndsWith(online_[0], "mainform->btnStepperRef: Dadudo command issued"));
}

TEST_F(TesterRecordsTest, TheTwinMachinesSecondSideTakesTesters3And4)
{
    form_->QMBindings.MachineType = [] { return 1; };
    AnsiString mode;
    form_->QMBindings.TestModeText = [&] { return mode; };
    bothTesters_ = true;
    form_->Tester3RecordHeader(form_->Tester3, "H3");
    form_->Tester4RecordHeader(form_->Tester4, "H4");  // written to side 1
    form_->Tester3RecordData(form_->Tester3, " R3");
    form_->Tester4BinQtySummaryData(form_->Tester4, "S4");
    mode = "+#PA";
    form_->Tester4RecordData(form_->Tester4, " R4");
    online_.clear();
    form_->Tester4RecordHeader(form_->Tester4, "H4");  // the parallel mode takes Tester3's header
    EXPECT_EQ(stored_,
              (std::vector<std::string>{"Header(2,H3,0)", "Header(1,H4,0)", "Record(2, R3,1)",
                                        "Summary(2,S4,2)", "Record(2, R4,0)"}));
    ASSERT_EQ(online_.size(), 1u);
    EXPECT_TRUE(EndsWith(online_[0],
                         " # Tester 4: OrvoNet2: Header not used since running "
                         "parallel and tester3 used!"));
}

TEST_F(TesterRecordsTest, Tester2FillsTheFlexibleBinAssignmentFromTheDadudoSummary)
{
    form_->QMBindings.MachineType = [] { return 2; };
    form_->FlexiBin->SetSorterActivated(true);
    form_->FlexiBin->SetSmartBinActivated(true);
    // The host mapped location 5 to program bin 7 before the summary named the program bins:
    // the summary's definition of bin 7 goes to sorter bin 5 and its drawer-B twin 69.
    form_->FlexiBin->SetLocationBinPgmBin(5, 7);
    form_->Tester2DadudoSummaryData(form_->Tester2,
                                    "G  1..unread..G/HEAD1\r\nG  2..unread..G/HEAD2\r\n"
                                    "G  7..unread..G/PASS");
    EXPECT_EQ(form_->BinSorter->GetBin(5)->BinName, "PASS");
    EXPECT_EQ(form_->BinSorter->GetBin(69)->BinName, "PASS");
    EXPECT_EQ(form_->BinSorter->GetPgmBin(7)->AssignedLocationBin, 5);
    ASSERT_EQ(online_.size(), 2u);
    EXPECT_TRUE(EndsWith(online_[0],
                         " # Tester 2: Dadudo Summary Received + Configure=0 Process "
                         "BinDefinition Data For SmartBin =0"));
}

// ---------------------------------------------------------------------------------------------
// The QM alert window

TEST(QMAlertForm, HasNoTitleBarButtonsAndStaysOnTop)
{
    TfrmQMAlert form(nullptr);
    EXPECT_EQ(form.Caption(), "QM Alert");
    EXPECT_EQ(form.BorderIcons(), 0u);
    EXPECT_EQ(form.FormStyle(), vcl::fsStayOnTop);
    EXPECT_EQ(form.Panel1->Caption(), "QM ALERT");
    EXPECT_EQ(form.paMessage->Caption(), "Please check at QM Terminal for further instructions!");
    EXPECT_FALSE(form.paMessage->Enabled());
    EXPECT_FALSE(form.Visible());
}

}  // namespace
