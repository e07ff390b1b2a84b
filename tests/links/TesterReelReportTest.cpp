// The reel reports to the QM host through the tester window's links, with the tester simulator
// as the host on a pty: what goes on the wire, the host's acknowledgements, refusals and
// silence, the re-sends and the give-up, the detape records and the detaper's busy bit.
#include "links/tester/Tester.h"

#include "core/HandoverHold.h"
#include "hostlink/OrvonetOnline.h"
#include "links/scan/DetapeForm.h"
#include "links/tester/HandOver.h"
#include "app/bindings/TesterHandOverPeers.h"
#include "app/bindings/TesterProgramBindings.h"
#include "model/FlexiBin.h"
#include "model/QuelmMaster.h"
#include "plc/PLCReadDB53.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StringList.h"
#include "tests/links/QMHostLinksFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ReplyFaultTable.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Reports to the host start with ESC and end with CR LF, while the host's replies in these tests
// start with ESC and end with a NUL byte. Reports cuts the received bytes into frames by these two
// constants.
const std::string E = "\x1b";
const std::string CRLF = "\r\n";

// The bindings below capture this and look into the fixture's maps on each call, so a test can
// change a label, a quantity or an option after construction and the next report uses it. Reading
// a missing key inserts an empty string, false or an empty list, so a test fills in just what it
// needs.
class TesterReelReportTest : public kvtest::QMHostLinksFixture {
protected:
    TesterReelReportTest()
    {
        // The detape window must exist, and the global must point to it, before the bindings are
        // made and any detape report is sent, as the detape records live in this window.
        detape_ = std::make_unique<TfrmDetape>(nullptr);
        frmDetape = detape_.get();
        // The program's bindings first (the detape records among them), then what the test
        // stands in for: the windows that do not exist here.
        BindTesterProgramLinks(*form_);
        // These assignments come after BindTesterProgramLinks, so they replace the program's
        // bindings of the same names. In the other order the program's own would win and the maps
        // would have no effect.
        TTesterQMBindings& b = form_->QMBindings;
        b.TapeBauNo = [this](int n) { return bauNo_[n]; };
        b.TapeRequiredQuantity = [this](int n) { return required_[n]; };
        // The map stores the exception, scanner off, so that a station without an entry counts as
        // having its scanner activated.
        b.TapeScannerActivated = [this](int n) { return !scannerOff_[n]; };
        b.BarcodeScanOption = [this] { return scanOption_; };
        b.ScannedLabelData = [this](int n) { return labels_[n]; };
        b.PostProgramError = [this](const AnsiString& text) { errors_.push_back(text); };
        b.DetapeRunningRecord = [this](int d) { return running_[d]; };
        b.DetapeTotalReelQty = [this](int d) { return total_[d]; };
        b.DetapedQty = [this](int d) { return detaped_[d]; };
        form_->QuelmMaster->SetActivated(true);
        OpenQMLinks();
        // Each station starts with as many units taped as required, 1000 of 1000, so a report
        // without further set-up is a complete one. Station 3 then gives "TCR,3,L3,L2,L1,1000".
        for (int n = 1; n <= 6; ++n)
            Station(n, "BAU" + std::to_string(n), "L1,L2,L3", 1000, "1000");
    }
    ~TesterReelReportTest() override
    {
        // The global is cleared before the window is freed, so that at no time does it point to a
        // deleted window.
        frmDetape = nullptr;
        detape_.reset();
    }

    // Sets all that a tape reel report of station n is built from: product, label and required
    // quantity through the bindings, the taped quantity through the PLC image.
    void Station(int n, const std::string& bau, const std::string& label, long taped,
                 const std::string& required)
    {
        bauNo_[n] = bau;
        labels_[n] = label;
        required_[n] = required;
        // The taped quantities are words eight bytes apart in DB12: station 1 is DBW46, station 3
        // DBW62, station 6 DBW86. A word holds at most 65535.
        Set("DB12.DBW" + std::to_string(38 + 8 * n), taped);
    }
    // The reel reports the host received, one a line, without ESC and CR LF.
    static std::vector<std::string> Reports(const testersim::TesterSim& sim)
    {
        std::vector<std::string> out;
        const std::string got = sim.Received();
        std::size_t p = 0;
        // Each turn starts at an ESC and takes what lies between it and the next CR LF, then goes
        // on from that CR LF. A frame whose end has not arrived stops the loop and is left out, so
        // a test must wait for the frames it wants to see.
        while ((p = got.find(E, p)) != std::string::npos) {
            const std::size_t eol = got.find(CRLF, p);
            if (eol == std::string::npos) break;
            const std::string frame = got.substr(p + 1, eol - p - 1);
            // The marker that Sentinel sends is no report and is dropped, so a test can send it
            // first and compare the whole list after.
            if (frame != "LZZ") out.push_back(frame);
            p = eol;
        }
        return out;
    }
    // The tester log, newest first, without the time in front of each line.
    std::vector<std::string> Lines()
    {
        std::vector<std::string> out;
        auto* lines = form_->txtRETester->Lines();
        for (int i = 0; i < lines->Count(); ++i) {
            const std::string l = lines->Strings(i);
            // The time in front takes ten characters. A line no longer than that is kept whole.
            out.push_back(l.size() > 10 ? l.substr(10) : l);
        }
        return out;
    }
    // The form's engine replaced by one whose passes the test steps, running.
    tManageXmtTestResultWtPLC& SteppedEngine(CPLCReadDB53& db53)
    {
        delete form_->HandOverThread;
        form_->HandOverThread = new tManageXmtTestResultWtPLC(
            true, db52_.get(), &db53, form_->FlexiBin, form_->HandOverPeers.get());
        HandoverHold = false;
        return *form_->HandOverThread;
    }
    // Frees the engine a test put in place of the form's, before the blocks it holds go.
    void StopEngine()
    {
        delete form_->HandOverThread;
        // With the pointer null, a later delete of it does nothing. Left as it was, it would be
        // freed a second time.
        form_->HandOverThread = nullptr;
    }
    // Waits for an acknowledged flag of the form. The flag means settled and not accepted: besides
    // the host's acknowledgement, a third refusal and a job's time-out set it too, so tests that
    // care also look at the log and the error texts.
    bool Settles(const std::atomic<bool>& flag)
    {
        return kvtest::SpinUntil([&] { return flag.load(); });
    }
    // Everything the link sent before now has reached the host: a marker frame goes out after
    // it, on the same line, and is waited for.
    static void Sentinel(TMC300B& link, testersim::TesterSim& sim)
    {
        // The command "ZZ" with no data goes out as ESC "LZZ" CR LF. Frames of one link keep their
        // order, so once the marker is at the tail, a report missing from the received bytes was
        // never sent. This is how the tests prove that nothing went out, without waiting for a
        // fixed time.
        ASSERT_TRUE(link.AckLotFunctionCmd("ZZ", ""));
        ASSERT_TRUE(sim.WaitForTail(E + "LZZ" + CRLF));
    }

    std::unique_ptr<TfrmDetape> detape_;
    // bauNo_, labels_ and required_ are keyed by station, total_ and detaped_ by detaper. Both
    // count from 1, while the form's arrays of flags and retry counters count from 0.
    std::map<int, AnsiString> bauNo_, labels_, required_, total_, detaped_;
    std::map<int, bool> scannerOff_;
    // The label fields of the reel running on each detaper, keyed by detaper number. An abort
    // report takes its fields from here.
    std::map<int, std::vector<AnsiString>> running_;
    bool scanOption_ = true;
    // Collects the texts posted as program errors, oldest first. The tester log, read by Lines, is
    // a separate list with the newest line first, so a test can tell where a text went.
    std::vector<std::string> errors_;
};

// ---------------------------------------------------------------------------------------------
// Tape reel reports

TEST_F(TesterReelReportTest, TheReportCarriesTheLabelFieldsInReverseAndItsKindByTheQuantities)
{
    struct Row {
        const char* name;
        int station;
        // The label is split at its first two commas and the parts go out last to first. "A,B,C,D"
        // gives A, B and the tail "C,D", sent as "C,D,B,A". Missing parts stay as empty fields:
        // "A" is sent as ",,A", so the number of commas in front of the quantity does not shrink.
        std::string label;
        long taped;
        std::string required;
        // TCR is expected where the taped quantity equals the required one, TAR where it falls
        // short: 1000 of 1000 is TCR, 999 of 1000 is TAR. A required quantity that is no number
        // also gives TAR, however much was taped.
        std::string report;
    };
    // In the last row each control character becomes one space, so "A" with CR LF behind it
    // arrives as "A" and two spaces. That label is written as two adjacent literals because a hex
    // escape takes in every hex digit after it: "\x1bC" in one literal would be read as a single,
    // larger number.
    const std::vector<Row> rows = {
        {"three fields", 3, "A,B,C", 1000, "1000", "TCR,3,C,B,A,1000"},
        {"more commas stay in the tail", 1, "A,B,C,D", 500, "500", "TCR,1,C,D,B,A,500"},
        {"no comma", 2, "A", 20, "1000", "TAR,2,,,A,20"},
        {"two fields", 4, "A,B", 1000, "1000", "TCR,4,,B,A,1000"},
        {"two fields, short reel", 5, "A,B", 999, "1000", "TAR,5,,B,A,999"},
        // The required quantity is a number: leading zeros do not make a full reel short.
        {"leading zeros", 6, "A,B,C", 1000, "01000", "TCR,6,C,B,A,1000"},
        {"required quantity no number", 6, "A,B,C", 1000, "", "TAR,6,C,B,A,1000"},
        {"largest taped quantity", 1, "X", 65535, "65535", "TCR,1,,,X,65535"},
        // A label's control characters would end the host's frame early or forge another.
        {"control characters", 2,
         "A\r\n,B\x1b"
         "C,D\tE",
         5, "5", "TCR,2,D E,B C,A  ,5"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        sim1_->ClearReceived();
        Station(row.station, "BAU", row.label, row.taped, row.required);
        form_->SendTapeReelReport(row.station);
        // Stations 1, 2 and 6 come up twice in the table, so their flags are still set from the
        // earlier row. False here shows that the send itself marks the report as outstanding, and
        // that the wait below is for this row's answer.
        EXPECT_FALSE(form_->TapeReportAcknowledged[row.station - 1]);
        ASSERT_TRUE(Settles(form_->TapeReportAcknowledged[row.station - 1]));
        EXPECT_EQ(Reports(*sim1_), std::vector<std::string>{row.report});
    }
    EXPECT_TRUE(errors_.empty());
}

TEST_F(TesterReelReportTest, AnAcknowledgementIsLoggedWithItsStationsText)
{
    for (int n : {1, 4}) {
        form_->SendTapeReelReport(n);
        ASSERT_TRUE(Settles(form_->TapeReportAcknowledged[n - 1]));
    }
    // Five units of 1000 make this an incomplete report, so the log gets a TAR text beside the two
    // TCR ones.
    Station(2, "BAU", "A", 5, "1000");
    form_->SendTapeReelReport(2);
    ASSERT_TRUE(Settles(form_->TapeReportAcknowledged[1]));
    // The wording differs by station and kind, down to the spelling, and whole lines are compared.
    // A text changed in the program has to be changed here as well.
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "Tester1: Received Tape2 TAR ACK command from QM !",
                           "Tester1: Received Tape4 TCR ACK commanad from QM !",
                           "Tester1: Received Tape1 TCR ACK command from QM !",
                       }));
}

TEST_F(TesterReelReportTest, NothingIsDueWithoutAProductAScannerTheScanOptionOrTapedUnits)
{
    struct Row {
        const char* name;
        std::function<void()> arrange;
    };
    const std::vector<Row> rows = {
        {"no units taped", [this] { Station(3, "BAU", "A,B,C", 0, "0"); }},
        {"no product", [this] { bauNo_[3] = ""; }},
        {"scanner off", [this] { scannerOff_[3] = true; }},
        {"scan option off", [this] { scanOption_ = false; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Puts back what the row before took away. Station also refills the product that the "no
        // product" row empties.
        Station(3, "BAU", "A,B,C", 1000, "1000");
        scannerOff_.clear();
        scanOption_ = true;
        row.arrange();
        // The flag and both counters start at values that the skipped send has to change. A report
        // that is not due must count as settled at once with its retries at zero, or a job waiting
        // for this station would wait for an answer to something never sent.
        form_->TapeReportAcknowledged[2] = false;
        form_->TapeCompleteRetries[2] = 1;
        form_->TapeIncompleteRetries[2] = 2;
        form_->SendTapeReelReport(3);
        EXPECT_TRUE(form_->TapeReportAcknowledged[2]);
        EXPECT_EQ(form_->TapeCompleteRetries[2], 0);
        EXPECT_EQ(form_->TapeIncompleteRetries[2], 0);
    }
    // Nothing went out before this marker.
    scanOption_ = true;
    // This report is due, with one unit of one and the label "M". Had one of the rows above sent
    // something, its frame would stand in front of this one in the received list.
    Station(3, "BAU", "M", 1, "1");
    form_->SendTapeReelReport(3);
    ASSERT_TRUE(Settles(form_->TapeReportAcknowledged[2]));
    EXPECT_EQ(Reports(*sim1_), std::vector<std::string>{"TCR,3,,,M,1"});
}

TEST_F(TesterReelReportTest, StationsOutsideOneToSixDoNothing)
{
    // Station numbers index the form's arrays less one, so station 0 would reach index -1 and
    // station 7 index 6, past the six stations. Both the send and the reply handler have to turn
    // such numbers away before they touch an array.
    for (int n : {0, 7, -1}) form_->SendTapeReelReport(n);
    form_->Tester1TapeReelData(form_->Tester1, "CR", 7, "00");
    form_->Tester1TapeReelData(form_->Tester1, "CR", 0, "-1");
    Sentinel(*form_->Tester1, *sim1_);
    EXPECT_EQ(sim1_->Received(), E + "LZZ" + CRLF);  // nothing before the marker
    EXPECT_TRUE(errors_.empty());
    EXPECT_TRUE(Lines().empty());
}

TEST_F(TesterReelReportTest, TwoRefusalsThenAnAcknowledgementMakeThreeSends)
{
    // The host refuses two reports and acknowledges the next one. The first send and one re-send
    // for each refusal make three equal frames.
    sim1_->SetKnob("reelrefuse", 2);
    form_->SendTapeReelReport(3);
    ASSERT_TRUE(Settles(form_->TapeReportAcknowledged[2]));
    EXPECT_EQ(Reports(*sim1_), std::vector<std::string>(3, "TCR,3,L3,L2,L1,1000"));
    EXPECT_EQ(errors_,
              std::vector<std::string>(2, "Tester1: Received Tape3 TCR -1 command from QM !"));
    // The acknowledgement resets the counter that the two refusals had raised, so the station's
    // next reel has its full number of tries again.
    EXPECT_EQ(form_->TapeCompleteRetries[2], 0);
    EXPECT_EQ(Lines(),
              std::vector<std::string>{"Tester1: Received Tape3 TCR ACK command from QM !"});
}

TEST_F(TesterReelReportTest, TheThirdRefusalGivesUpWithItsTexts)
{
    struct Row {
        int station;
        std::string required;
        std::string refused, giveUpError, giveUpLog;
    };
    // The give-up is told twice, as a program error and in the tester log, and the two texts are
    // not always equal: the log text ends in one or two exclamation marks depending on station and
    // kind. They are therefore listed apart.
    const std::vector<Row> rows = {
        {1, "1000", "Tester1: Received Tape1 TCR -1 command from QM !",
         "Tester1: Received Tape1 TCR -1 command from QM after sent at 3 times !",
         "Tester1: Received Tape1 TCR -1 command from QM after sent at 3 times !"},
        {5, "1000", "Tester1: Received Tape5 TCR -1 command from QM !",
         "Tester1: Received Tape5 TCR -1 command from QM after sent at 3 times !",
         "Tester1: Received Tape5 TCR -1 command from QM after sent at 3 times !!"},
        {1, "7", "Tester1: Received Tape1 TAR -1 command from QM !",
         "Tester1: Received Tape1 TAR -1 command from QM after sent at 3 times !",
         "Tester1: Received Tape1 TAR -1 command from QM after sent at 3 times !!"},
        {2, "7", "Tester1: Received Tape2 TAR -1 command from QM !",
         "Tester1: Received Tape2 TAR -1 command from QM after sent at 3 times !",
         "Tester1: Reeceived Tape2 TAR -1 command from QM after sent at 3 times !!"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.giveUpLog);
        sim1_->ClearReceived();
        errors_.clear();
        form_->txtRETester->Lines()->Clear();
        required_[row.station] = row.required;
        // Three refusals use up the tries: the first two each bring a re-send, the third ends the
        // report. A fourth send would show as a fourth frame in front of the marker.
        sim1_->SetKnob("reelrefuse", 3);
        form_->SendTapeReelReport(row.station);
        ASSERT_TRUE(Settles(form_->TapeReportAcknowledged[row.station - 1]));
        Sentinel(*form_->Tester1, *sim1_);
        EXPECT_EQ(Reports(*sim1_).size(), 3u);  // no fourth send
        // Every refusal posts its own error, the third included, and the give-up text follows it.
        // That makes four errors for three frames.
        EXPECT_EQ(errors_, (std::vector<std::string>{row.refused, row.refused, row.refused,
                                                     row.giveUpError}));
        EXPECT_EQ(Lines(), std::vector<std::string>{row.giveUpLog});
        EXPECT_EQ(form_->TapeCompleteRetries[row.station - 1], 0);
        EXPECT_EQ(form_->TapeIncompleteRetries[row.station - 1], 0);
    }
}

TEST_F(TesterReelReportTest, ASilentHostLeavesTheReportOutstandingForTheWaitingJob)
{
    // With this knob on, the host counts the report but sends no reply, so the report stays open
    // until the test or a job settles it.
    sim1_->SetKnob("reelsilent", 1);
    form_->SendTapeReelReport(2);
    ASSERT_TRUE(sim1_->WaitForReelReports(1));  // booked, and never answered
    EXPECT_FALSE(form_->TapeReportAcknowledged[1]);
    // The waiting job's time-out settles it.
    TTesterHandOverPeers peers(*form_);
    // The peers take the station number as it is, while the form's array starts at zero: station 2
    // here is entry 1 there. Both look at the same flag, so what the job sets through the peers is
    // seen by the form.
    EXPECT_FALSE(peers.TapeReportAcknowledged(2));
    peers.SetTapeReportAcknowledged(2);
    EXPECT_TRUE(form_->TapeReportAcknowledged[1]);
}

TEST_F(TesterReelReportTest, ARefusalReSendsTheKindOfTheReportItRefuses)
{
    // Ten units of 1000 make the stored report a TAR. The refusal further down names "CR", the
    // complete kind.
    Station(4, "BAU", "A,B", 10, "1000");
    sim1_->SetKnob("reelsilent", 1);
    form_->SendTapeReelReport(4);
    ASSERT_TRUE(sim1_->WaitForReelReports(1));
    // The host names the other kind in its refusal: the stored incomplete report goes out again.
    form_->Tester1TapeReelData(form_->Tester1, "CR", 4, "-1");
    ASSERT_TRUE(sim1_->WaitForReelReports(2));
    EXPECT_EQ(Reports(*sim1_), std::vector<std::string>(2, "TAR,4,,B,A,10"));
    // The retry is counted for the kind that was sent, and the error text names that kind too.
    // Going by the kind in the reply would raise the complete counter and put a TCR text in the
    // list.
    EXPECT_EQ(form_->TapeIncompleteRetries[3], 1);
    EXPECT_EQ(form_->TapeCompleteRetries[3], 0);
    EXPECT_EQ(errors_,
              std::vector<std::string>{"Tester1: Received Tape4 TAR -1 command from QM !"});
    EXPECT_FALSE(form_->TapeReportAcknowledged[3]);
}

TEST_F(TesterReelReportTest, RepliesWithAnotherStatusAreIgnored)
{
    sim1_->SetKnob("reelsilent", 1);
    form_->SendTapeReelReport(1);
    ASSERT_TRUE(sim1_->WaitForReelReports(1));
    // The NUL is appended as a string of length one because a "\0" literal would be taken as an
    // empty C string and add nothing, leaving the reply without its end. The status 01 is neither
    // 00, acknowledged, nor -1, refused.
    ASSERT_TRUE(sim1_->Send(E + "TCR,1,01" + std::string(1, '\0')));
    ASSERT_TRUE(sim1_->Send(E + "TXR,1,00" + std::string(1, '\0')));
    // An acknowledgement of station 2 behind them on the line: once it is handled, so are they.
    form_->TapeReportAcknowledged[1] = false;
    ASSERT_TRUE(sim1_->Send(E + "TCR,2,00" + std::string(1, '\0')));
    ASSERT_TRUE(Settles(form_->TapeReportAcknowledged[1]));
    EXPECT_FALSE(form_->TapeReportAcknowledged[0]);
    EXPECT_TRUE(errors_.empty());
    // Still one report at the host: neither the odd status nor the unknown command was taken as a
    // refusal, which would have sent the report again.
    EXPECT_EQ(sim1_->ReelReports(), 1);
    // A reply in the host's frame settles it.
    ASSERT_TRUE(sim1_->Send(E + "TCR,1,00" + std::string(1, '\0')));
    EXPECT_TRUE(Settles(form_->TapeReportAcknowledged[0]));
}

TEST_F(TesterReelReportTest, AResultOnlyTester1LeavesTheReportsToTester2)
{
    // With Tester1 kept for test results only, both the send and the handling of the replies move
    // to Tester2. The refusal shows this for the re-send as well: both frames are on the second
    // line and the texts begin with "Tester2".
    form_->FlexiBin->SetActivateTester1ForTestResultOnly(true);
    sim2_->SetKnob("reelrefuse", 1);
    form_->SendTapeReelReport(6);
    ASSERT_TRUE(Settles(form_->TapeReportAcknowledged[5]));
    EXPECT_EQ(Reports(*sim2_), std::vector<std::string>(2, "TCR,6,L3,L2,L1,1000"));
    Sentinel(*form_->Tester1, *sim1_);
    EXPECT_EQ(sim1_->Received(), E + "LZZ" + CRLF);  // nothing before the marker
    EXPECT_EQ(errors_,
              std::vector<std::string>{"Tester2: Received Tape6 TCR -1 command from QM !"});
    EXPECT_EQ(Lines(),
              std::vector<std::string>{"Tester2: Received Tape6 TCR ACK commanad from QM !"});
}

TEST_F(TesterReelReportTest, WithoutAQMLinkNothingIsSentAndTheReportStaysOutstanding)
{
    struct Row {
        const char* name;
        std::function<void()> arrange;
    };
    const std::vector<Row> rows = {
        {"master host off", [this] { form_->QuelmMaster->SetActivated(false); }},
        {"no tester of type 5",
         [this] {
             form_->Tester1->TesterType = 0;
             form_->Tester2->TesterType = 1;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.arrange();
        form_->SendTapeReelReport(2);
        // No link does not count as settled, unlike a report that is not due. The flag stays
        // false, and ending the wait is left to the job's time-out.
        EXPECT_FALSE(form_->TapeReportAcknowledged[1]);
    }
    // The links themselves still send with the master host off, so the markers get through. Each
    // host having nothing else shows that no report was handed to either link.
    Sentinel(*form_->Tester1, *sim1_);
    Sentinel(*form_->Tester2, *sim2_);
    EXPECT_EQ(sim1_->Received(), E + "LZZ" + CRLF);
    EXPECT_EQ(sim2_->Received(), E + "LZZ" + CRLF);
}

TEST_F(TesterReelReportTest, AnUnreadableTapedQuantityIsLoggedAndLeftToTheWaitingJob)
{
    // DB12 holds the taped quantities. A failed read must not pass for zero units, which would
    // count as nothing due and settle the report at once. Here the flag stays false and the log
    // says why.
    plc32::BlockFault unreadable;
    unreadable.unreadable = true;
    ASSERT_TRUE(image_->SetFault('D', 12, unreadable));
    form_->SendTapeReelReport(1);
    image_->ClearFaults();
    EXPECT_FALSE(form_->TapeReportAcknowledged[0]);
    EXPECT_EQ(Lines(), std::vector<std::string>{
                           "Tape1 reel report not sent to QM: taped quantity (DB12) unreadable !"});
    Sentinel(*form_->Tester1, *sim1_);
    EXPECT_EQ(sim1_->Received(), E + "LZZ" + CRLF);  // nothing before the marker
}

TEST_F(TesterReelReportTest, TheHandOverPeersSendTheReportsAndReadTheReelOption)
{
    TTesterHandOverPeers peers(*form_);
    // The option follows the master's partial or full reel feature, read anew on each call: the
    // same peers object answers false before the setting and true after it.
    EXPECT_FALSE(peers.QMReelOption());
    form_->QuelmMaster->SetPartialOrFullReelAbortFeature(true);
    EXPECT_TRUE(peers.QMReelOption());
    peers.SendTapeReelReport(5);
    ASSERT_TRUE(Settles(form_->TapeReportAcknowledged[4]));
    EXPECT_EQ(Reports(*sim1_), std::vector<std::string>{"TCR,5,L3,L2,L1,1000"});
}

TEST_F(TesterReelReportTest, TheTapeJobReportsTheReelAndEndsOnTheHostsAcknowledgement)
{
    CPLCReadDB53 db53;
    tManageXmtTestResultWtPLC& engine = SteppedEngine(db53);
    form_->QuelmMaster->SetPartialOrFullReelAbortFeature(true);
    // One refusal comes before the acknowledgement. No pass runs while the test waits for the
    // flag, so the re-send is made by the form's reply handling and not by the job.
    sim1_->SetKnob("reelrefuse", 1);
    ASSERT_TRUE(engine.StartTape3QMAck());
    // The first pass sends the report. The job then waits, and a later pass finds the flag set and
    // ends it.
    engine.Pass();
    EXPECT_FALSE(form_->TapeReportAcknowledged[2]);
    ASSERT_TRUE(Settles(form_->TapeReportAcknowledged[2]));
    // The number of passes is bounded so that a job which never ends fails the check below instead
    // of hanging the test.
    for (int n = 0; n < 5 && engine.IsJobActive(HandOverJob::Tape3QMAck); ++n) engine.Pass();
    EXPECT_FALSE(engine.IsJobActive(HandOverJob::Tape3QMAck));
    EXPECT_EQ(Reports(*sim1_), std::vector<std::string>(2, "TCR,3,L3,L2,L1,1000"));
    ASSERT_TRUE(kvtest::SpinUntil([&] {
        const auto lines = Lines();
        // Finding the text at position 0 with rfind makes this a prefix test. What follows the
        // bracket depends on how the passes ran, so it is not compared.
        return !lines.empty() &&
               lines.front().rfind("Tape3:  | Successful receive ACK from QM (", 0) == 0;
    })) << ::testing::PrintToString(Lines());
    StopEngine();
}

// The QM host's answer to one reel report and to one detape abort report, each sent by its
// waiting job, under each fault a host shows; then the same station's next report, answered as it
// should be. The job's time-out is counted in passes (2300): fast-forwarded, never waited. Each
// report is settled by its own answer or by its job's give-up, never by another's; nothing is
// sent twice; the next report takes its own answer (no cascade); a give-up is told once, and
// nothing else is told as an error. (An answer late after the next report went out cannot be told
// from that report's own: the host's reply carries the station and the status only.)
TEST_F(TesterReelReportTest, EachHostReplyFaultCostsAtMostItsOwnReport)
{
    CPLCReadDB53 db53;
    tManageXmtTestResultWtPLC& engine = SteppedEngine(db53);
    // With this on, the table below expects a detape tape report, DTCR, from the job of station 1
    // and still a plain TCR from that of station 3.
    engine.SwitchDetape = true;
    form_->QuelmMaster->SetPartialOrFullReelAbortFeature(true);
    running_[2] = {"R1", "R2"};
    const std::string Z(1, '\0');
    // The link adds this to the text of a reply that finds no report outstanding. Counting the
    // lines that hold it tells how many replies were dropped.
    const std::string ignored = "(no report outstanding, ignored)";
    const auto linesWith = [&](const std::string& text) {
        return kvtest::LinesHolding(Lines(), text);
    };
    const struct Kind {
        const char* name;
        HandOverJob job;
        std::function<bool()> start;
        // A reference to the form's own flag and not its value at this point, so each check sees
        // what the replies and the passes have done since.
        const std::atomic<bool>& settled;
        std::string reply;
        // The first detape tape report ends in a comma because the station's list is still empty.
        // The abort report shows 0 left, as neither a total nor a detaped quantity is set for
        // detaper 2.
        std::string first, next;           // the reports the host gets, of the unit and the next
        std::function<void()> beforeNext;  // what the station gathers for its next report
        std::string done, failed;
    } kinds[] = {
        {"tape reel report", HandOverJob::Tape3QMAck, [&] { return engine.StartTape3QMAck(); },
         form_->TapeReportAcknowledged[2], E + "TCR,3,00" + Z, "TCR,3,L3,L2,L1,1000",
         "TCR,3,L3,L2,L1,1000", [] {}, "Successful receive ACK from QM (",
         "Fail to receive ACK from QM at sequence ("},
        // The next reel's list of detaped reels is its own: no stale answer empties it.
        {"detape tape report", HandOverJob::Tape1QMAck, [&] { return engine.StartTape1QMAck(); },
         form_->DetapeTapeReportAcknowledged[0], E + "DTCR,1,00" + Z, "DTCR,1,L3,L2,L1,1000,",
         "DTCR,1,L3,L2,L1,1000,N7;40",
         [&] {
             // The list has to be empty between rows, emptied by the answer to the last row's
             // second report. The new reel is then put both in memory and in the file, the two
             // places the record is kept.
             ASSERT_EQ(detape_->DetapeTapedRecord[0], "");
             detape_->DetapeTapedRecord[0] = "N7;40|";
             detape_->AppendDetapeTapedRecord(1, "N7;40|");
         },
         "Successful receive ACK from QM (", "Fail to receive ACK from QM at sequence ("},
        {"detape abort report", HandOverJob::Detape2AbortReport,
         [&] { return engine.StartDetape2AbortReport(); }, form_->DetapeAbortAcknowledged[1],
         E + "DDAR,2,00" + Z, "DDAR,2,R1,R2,,,0,R1;0", "DDAR,2,R1,R2,,,0,R1;0", [] {},
         "Successful receive Detape2 ACK from QM (",
         "Fail to receive Detape2 ACK from QM at sequence ("},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        const auto active = [&] { return engine.IsJobActive(k.job); };
        // The job armed and its report at the host.
        const auto send = [&] {
            // The host's count is taken before the job starts, so the wait is for exactly one more
            // report, whatever earlier rows and kinds have sent.
            const int had = sim1_->ReelReports();
            ASSERT_TRUE(k.start());
            engine.Pass();
            ASSERT_TRUE(sim1_->WaitForReelReports(had + 1));
        };
        // The host's answer taken: the job ends at its next passes.
        const auto ends = [&] {
            // The flag comes first and the passes after: a pass run before the answer was handled
            // would only add to the job's count.
            ASSERT_TRUE(Settles(k.settled));
            for (int n = 0; n < 5 && active(); ++n) engine.Pass();
            EXPECT_FALSE(active());
        };
        const auto expire = [&] {
            // Puts the count at the limit, so the next pass is the one that gives up. The give-up
            // also sets the flag, and that is what makes an answer arriving afterwards a stale
            // one.
            engine.Jobs[size_t(k.job)].PassCount = 2300;
            engine.Pass();
            EXPECT_FALSE(active());
            EXPECT_TRUE(k.settled.load()) << "the give-up settles the report";
        };
        // Bytes from the host the link answers with nothing but an ignored line.
        const auto ignoredAfter = [&](const std::string& bytes, int lines) {
            // Ignored lines may already be in the log from the same row, so the wait is for the
            // growth and not for a total.
            const int before = linesWith(ignored);
            ASSERT_TRUE(sim1_->Send(bytes));
            ASSERT_TRUE(kvtest::SpinUntil([&] { return linesWith(ignored) >= before + lines; }));
        };
        // Each row holds its name, what happens to the first report, how many stale answers arrive
        // before the next report goes out, and whether the first report was settled by its own
        // answer. The last is false in the two rows where the job gives up.
        const kvtest::ReplyFaultRow rows[] = {
            {"the answer never comes", [&] { expire(); }, 0, false},
            {"the answer comes after the job gave the report up", [&] { expire(); }, 1, false},
            {"the answer comes twice, the second after the next reel began",
             [&] {
                 ASSERT_TRUE(sim1_->Send(k.reply));
                 ends();
             },
             1, true},
            {"a burst of four answers in one read",
             [&] {
                 ASSERT_TRUE(sim1_->Send(k.reply + k.reply + k.reply + k.reply));
                 ends();
                 // Of the four answers the first settles the report and the other three find
                 // nothing outstanding. A reply taken twice, or lost in the read, would make this
                 // count differ from 3.
                 ASSERT_TRUE(kvtest::SpinUntil([&] { return linesWith(ignored) == 3; }));
             },
             0, true},
            {"the answer split across reads",
             [&] {
                 ASSERT_TRUE(sim1_->SetKnob("split", 3));
                 ASSERT_TRUE(sim1_->Send(k.reply));
                 ends();
                 ASSERT_TRUE(sim1_->SetKnob("split", 0));
             },
             0, true},
            {"a slow answer, the last pass before the time-out",
             [&] {
                 // From 2298 one more pass must leave the job waiting. The answer arrives then and
                 // has to be seen by the next pass before the limit counts, or the row would log a
                 // failure.
                 engine.Jobs[size_t(k.job)].PassCount = 2298;
                 engine.Pass();
                 ASSERT_TRUE(active());
                 ASSERT_TRUE(sim1_->Send(k.reply));
                 ends();
             },
             0, true},
        };
        for (const kvtest::ReplyFaultRow& row : rows) {
            SCOPED_TRACE(row.condition);
            form_->txtRETester->Lines()->Clear();
            errors_.clear();
            sim1_->ClearReceived();
            // The host is kept silent so that the only answers to the first report are those the
            // row sends itself.
            ASSERT_TRUE(sim1_->SetKnob("reelsilent", 1));
            // A failed ASSERT inside a lambda leaves just that lambda. This wrapper makes it end
            // the test, so the later steps do not run on a report that never went out.
            ASSERT_NO_FATAL_FAILURE(send());
            ASSERT_NO_FATAL_FAILURE(row.fault());
            // The next report, answered by the host as it comes.
            ASSERT_NO_FATAL_FAILURE(k.beforeNext());
            // The stale answers are handled before the next report goes out. Sent any later they
            // would be taken as its answer, since a reply carries no more than the station and the
            // status.
            if (row.stale > 0) {
                std::string stale;
                for (int n = 0; n < row.stale; ++n) stale += k.reply;
                ASSERT_NO_FATAL_FAILURE(ignoredAfter(stale, row.stale));
            }
            ASSERT_TRUE(sim1_->SetKnob("reelsilent", 0));
            ASSERT_NO_FATAL_FAILURE(send());
            ASSERT_NO_FATAL_FAILURE(ends());
            Sentinel(*form_->Tester1, *sim1_);
            EXPECT_EQ(Reports(*sim1_), (std::vector<std::string>{k.first, k.next}))
                << "each report once, the next with what it gathered";
            // An answered first report gives two success lines and no failure line, a given-up one
            // gives one of each. The success lines are polled for, as they may reach the log a
            // little after the job ends.
            EXPECT_TRUE(kvtest::SpinUntil([&] { return linesWith(k.done) == (row.own ? 2 : 1); }))
                << ::testing::PrintToString(Lines());
            EXPECT_EQ(linesWith(k.failed), row.own ? 0 : 1) << ::testing::PrintToString(Lines());
            // The streamed text is evaluated only when the check fails, so front is never called
            // on an empty list.
            EXPECT_TRUE(errors_.empty()) << errors_.front();
        }
    }
    EXPECT_EQ(detape_->DetapeTapedRecord[0], "") << "emptied by the next report's own answer";
    StopEngine();
}

// ---------------------------------------------------------------------------------------------
// Detape tape reel reports

TEST_F(TesterReelReportTest, ADetapeTapeReportListsTheDetapedReelsAndItsAcknowledgementEmptiesThem)
{
    // Each detaped reel is stored as label, semicolon, quantity and a closing bar. The report
    // drops the last bar: "L1;100|L2;50|" goes out as "L1;100|L2;50". The array counts from 0, the
    // file calls from 1.
    detape_->DetapeTapedRecord[0] = "L1;100|L2;50|";
    detape_->AppendDetapeTapedRecord(1, "L1;100|L2;50|");
    detape_->DetapeTapedRecord[1] = "K9;5|";
    detape_->AppendDetapeTapedRecord(2, "K9;5|");
    Station(1, "BAU", "A,B,C", 150, "150");
    form_->SendDetapeTapeReelReport(1);
    ASSERT_TRUE(Settles(form_->DetapeTapeReportAcknowledged[0]));
    EXPECT_EQ(Reports(*sim1_), std::vector<std::string>{"DTCR,1,C,B,A,150,L1;100|L2;50"});
    EXPECT_EQ(Lines(),
              std::vector<std::string>{"Tester1: Received Tape1 DTCR ACK commanad from QM !"});
    EXPECT_EQ(detape_->DetapeTapedRecord[0], "");
    // The acknowledgement empties the file along with the memory, leaving one blank line.
    // Otherwise reels already reported would come back at the next start.
    EXPECT_EQ(rtl::ReadWholeFile(TfrmDetape::DetapeTapedFile(1)), "\r\n");
    // Station 2's record and file are untouched, and a new window reads them back.
    EXPECT_EQ(detape_->DetapeTapedRecord[1], "K9;5|");
    TfrmDetape again(nullptr);
    EXPECT_EQ(again.DetapeTapedRecord[0], "");
    EXPECT_EQ(again.DetapeTapedRecord[1], "K9;5|");
}

// A reel detaped while the host has not yet answered the report is not in it: the answer empties
// only the reels the report held, and the next report of the station holds the new one, also
// after a restart.
TEST_F(TesterReelReportTest, AnAcknowledgementKeepsTheReelsDetapedWhileItsReportWasOutstanding)
{
    // Running record 5 belongs to reel L1 and 6 to reel N7. Processing 5 with 100 units and later
    // 6 with 40 puts "L1;100|" and then "N7;40|" in the list of station 1.
    detape_->objDetape[1]->StoreRunningIDRecord(2, 5, "L1|D1|P1|G1|1000|200|");
    detape_->objDetape[1]->StoreRunningIDRecord(2, 6, "N7|D1|P1|G1|1000|200|");
    detape_->ProcessDetapeInfo(2, 5, 3, 100, 1, 0);
    Station(1, "BAU", "A,B,C", 150, "150");
    sim1_->SetKnob("reelsilent", 1);
    form_->SendDetapeTapeReelReport(1);
    ASSERT_TRUE(sim1_->WaitForReelReports(1));
    detape_->ProcessDetapeInfo(2, 6, 4, 40, 1, 0);
    // The list now holds more than the report at the host, which was sent with L1 alone. The
    // acknowledgement may therefore take off only the part that was reported, leaving "N7;40|" in
    // memory and in the file.
    ASSERT_EQ(detape_->DetapeTapedRecord[0], "L1;100|N7;40|");
    ASSERT_TRUE(sim1_->Send(E + "DTCR,1,00" + std::string(1, '\0')));
    ASSERT_TRUE(Settles(form_->DetapeTapeReportAcknowledged[0]));
    EXPECT_EQ(detape_->DetapeTapedRecord[0], "N7;40|");
    EXPECT_EQ(rtl::ReadWholeFile(TfrmDetape::DetapeTapedFile(1)), "N7;40|\r\n");
    EXPECT_EQ(TfrmDetape(nullptr).DetapeTapedRecord[0], "N7;40|");
    sim1_->SetKnob("reelsilent", 0);
    form_->SendDetapeTapeReelReport(1);
    ASSERT_TRUE(Settles(form_->DetapeTapeReportAcknowledged[0]));
    EXPECT_EQ(Reports(*sim1_),
              (std::vector<std::string>{"DTCR,1,C,B,A,150,L1;100", "DTCR,1,C,B,A,150,N7;40"}));
    EXPECT_EQ(detape_->DetapeTapedRecord[0], "");
    EXPECT_TRUE(errors_.empty()) << errors_.front();
}

// A reply counts only while its report is outstanding. The host's acknowledgement repeated once
// the next reel collects its detaped reels leaves that list and its file; a host that answers
// twice is told once as ignored; a stale refusal, of each kind, sends nothing, also where no
// report ever went out.
TEST_F(TesterReelReportTest, RepliesWithNoReportOutstandingAnswerNothing)
{
    const std::string ignored = " (no report outstanding, ignored)";
    const auto told = [&](const std::string& line) {
        // Polls for one whole log line wherever it stands, since replies to several reports add
        // lines and their order does not matter here.
        return kvtest::SpinUntil([&] {
            for (const std::string& l : Lines())
                if (l == line) return true;
            return false;
        });
    };
    detape_->DetapeTapedRecord[0] = "L1;100|";
    detape_->AppendDetapeTapedRecord(1, "L1;100|");
    Station(1, "BAU", "A,B,C", 150, "150");
    form_->SendDetapeTapeReelReport(1);
    ASSERT_TRUE(Settles(form_->DetapeTapeReportAcknowledged[0]));
    EXPECT_EQ(detape_->DetapeTapedRecord[0], "");
    // The station now collects for its next reel. Were the repeated acknowledgement below taken at
    // face value, this entry would be lost without ever having been reported.
    detape_->DetapeTapedRecord[0] = "N7;40|";
    detape_->AppendDetapeTapedRecord(1, "N7;40|");
    ASSERT_TRUE(sim1_->Send(E + "DTCR,1,00" + std::string(1, '\0')));
    EXPECT_TRUE(told("Tester1: Received Tape1 DTCR ACK commanad from QM !" + ignored));
    EXPECT_EQ(detape_->DetapeTapedRecord[0], "N7;40|");
    EXPECT_NE(rtl::ReadWholeFile(TfrmDetape::DetapeTapedFile(1)).find("N7;40|"), std::string::npos);

    // The host answers this report twice. The first answer settles it, the second is the one
    // logged as ignored.
    sim1_->SetKnob("reelrepeat", 1);
    form_->SendTapeReelReport(3);
    ASSERT_TRUE(Settles(form_->TapeReportAcknowledged[2]));
    EXPECT_TRUE(told("Tester1: Received Tape3 TCR ACK command from QM !" + ignored));

    // One refusal for each kind of report. Station 2 and detaper 1 have sent nothing in this test,
    // which shows that a form without any report counts as having none outstanding.
    ASSERT_TRUE(sim1_->Send(E + "DTCR,1,-1" + std::string(1, '\0')));
    ASSERT_TRUE(sim1_->Send(E + "TCR,2,-1" + std::string(1, '\0')));
    ASSERT_TRUE(sim1_->Send(E + "DDAR,1,-1" + std::string(1, '\0')));
    EXPECT_TRUE(told("Tester1: Received Detape Tape1 TCR -1 command from QM !" + ignored));
    EXPECT_TRUE(told("Tester1: Received Tape2 TCR -1 command from QM !" + ignored));
    EXPECT_TRUE(told("Tester1: Received Detape1 DAR -1 command from QM !" + ignored));
    Sentinel(*form_->Tester1, *sim1_);
    EXPECT_EQ(Reports(*sim1_),
              (std::vector<std::string>{"DTCR,1,C,B,A,150,L1;100", "TCR,3,L3,L2,L1,1000"}));
    EXPECT_TRUE(errors_.empty()) << errors_.front();
}

TEST_F(TesterReelReportTest, AnEmptyDetapeRecordLeavesTheSixthFieldEmpty)
{
    Station(2, "BAU", "A", 3, "1000");
    // Three of 1000 units give the incomplete form, DTAR. With no detaped reels the frame still
    // ends in a comma, so the field is there but empty.
    form_->SendDetapeTapeReelReport(2);
    ASSERT_TRUE(Settles(form_->DetapeTapeReportAcknowledged[1]));
    EXPECT_EQ(Reports(*sim1_), std::vector<std::string>{"DTAR,2,,,A,3,"});
    EXPECT_EQ(Lines(),
              std::vector<std::string>{"Tester1: Received Tape2 DTAR ACK command from QM !"});
}

TEST_F(TesterReelReportTest, ADetapeTapeReportGivenUpAlsoEmptiesTheRecord)
{
    detape_->DetapeTapedRecord[1] = "L7;1|";
    sim1_->SetKnob("reelrefuse", 3);
    form_->SendDetapeTapeReelReport(2);
    ASSERT_TRUE(Settles(form_->DetapeTapeReportAcknowledged[1]));
    Sentinel(*form_->Tester1, *sim1_);
    EXPECT_EQ(Reports(*sim1_), std::vector<std::string>(3, "DTCR,2,L3,L2,L1,1000,L7;1"));
    const std::string refused = "Tester1: Received Detape Tape2 TCR -1 command from QM !";
    EXPECT_EQ(
        errors_,
        (std::vector<std::string>{
            refused, refused, refused,
            "Tester1: Received Detape Tape2 TCR -1 command from QM after sent at 3 times !"}));
    EXPECT_EQ(Lines(),
              std::vector<std::string>{
                  "Tester1: Received Tape2 DTCR -1 command from QM after sent at 3 times !!"});
    // A given-up report drops its reels just as an acknowledged one does, so they cannot turn up
    // in the report of the station's next reel.
    EXPECT_EQ(detape_->DetapeTapedRecord[1], "");
}

TEST_F(TesterReelReportTest, DetapeRepliesForOtherStationsOrCommandsAreIgnored)
{
    // Set by hand to make a report look outstanding. If the DAR reply for station 1 were taken for
    // a tape report's answer, its status 00 would turn the flag true.
    form_->DetapeTapeReportAcknowledged[0] = false;
    form_->Tester1DetapeTapeReelData(form_->Tester1, "TCR", 3, "00");
    form_->Tester1DetapeTapeReelData(form_->Tester1, "DAR", 1, "00");
    form_->Tester1DetapeReelData(form_->Tester1, "DAR", 4, "-1");
    form_->Tester1DetapeReelData(form_->Tester1, "TCR", 1, "00");
    EXPECT_FALSE(form_->DetapeTapeReportAcknowledged[0]);
    EXPECT_TRUE(errors_.empty());
    EXPECT_TRUE(Lines().empty());
    Sentinel(*form_->Tester1, *sim1_);
    EXPECT_EQ(sim1_->Received(), E + "LZZ" + CRLF);  // nothing before the marker
}

// ---------------------------------------------------------------------------------------------
// Detape abort reports

TEST_F(TesterReelReportTest, AnAbortReportCarriesTheLabelAndTheQuantityLeft)
{
    struct Row {
        int detaper;
        std::string total, detaped;
        std::string report;
    };
    // The quantity left is the total less what was detaped: 5000 - 1200 = 3800. Text that is no
    // number counts as 0, so an empty total gives -1200 and two unreadable ones give 0. Detaper 3
    // differs just in the closing pair, F1;F5, and its quantity field still holds 3800.
    const std::vector<Row> rows = {
        {2, "5000", "1200", "DDAR,2,F1,F2,F3,F4,3800,F1;3800"},
        {1, "", "1200", "DDAR,1,F1,F2,F3,F4,-1200,F1;-1200"},
        {1, "abc", "x", "DDAR,1,F1,F2,F3,F4,0,F1;0"},
        // Detaper 3 reports the fifth label field in place of the quantity left.
        {3, "5000", "1200", "DDAR,3,F1,F2,F3,F4,3800,F1;F5"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.report);
        sim1_->ClearReceived();
        running_[row.detaper] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7"};
        total_[row.detaper] = row.total;
        detaped_[row.detaper] = row.detaped;
        form_->SendDetapeAbortReport(row.detaper);
        ASSERT_TRUE(Settles(form_->DetapeAbortAcknowledged[row.detaper - 1]));
        EXPECT_EQ(Reports(*sim1_), std::vector<std::string>{row.report});
    }
    // The log is not cleared between the rows, so the newest line belongs to the last row, detaper
    // 3.
    EXPECT_EQ(Lines().front(), "Tester1: Received Detape3 DAR ACK commanad from QM !");
}

TEST_F(TesterReelReportTest, ThreeRefusalsOfAnAbortReportGiveUpAndTheBusyBitClearsAtTheFirstSend)
{
    // The second argument is a bit mask: 8 is bit 3, read back as DBX154.3, the busy bit of
    // detaper 2. WriteUserSettings brings it into the PLC image, where Get can see it.
    db52_->SetHandshakeBit(4, 8, true);
    db52_->WriteUserSettings();
    ASSERT_EQ(Get("DB52.DBX154.3"), 1);
    running_[2] = {"R1", "R2"};
    sim1_->SetKnob("reelsilent", 1);
    form_->SendDetapeAbortReport(2);
    ASSERT_TRUE(sim1_->WaitForReelReports(1));
    // The detaper is freed as soon as the report is sent, while the answer is still open. A slow
    // or silent host therefore does not hold it up.
    EXPECT_EQ(Get("DB52.DBX154.3"), 0);
    EXPECT_FALSE(form_->DetapeAbortAcknowledged[1]);

    // The silent host leaves the refusals to the test, which passes them straight to the handler.
    // The first two bring a re-send each and the third gives up, so three frames reach the host in
    // all.
    for (int refusal = 1; refusal <= 3; ++refusal)
        form_->Tester1DetapeReelData(form_->Tester1, "DAR", 2, "-1");
    ASSERT_TRUE(sim1_->WaitForReelReports(3));
    EXPECT_EQ(Reports(*sim1_), std::vector<std::string>(3, "DDAR,2,R1,R2,,,0,R1;0"));
    EXPECT_TRUE(form_->DetapeAbortAcknowledged[1]);
    const std::string refused = "Tester1: Received Detape2 DAR -1 command from QM !";
    const std::string giveUp =
        "Tester1: Received Detape2 DAR -1 command from QM after sent at 3 times !";
    EXPECT_EQ(errors_, (std::vector<std::string>{refused, refused, refused, giveUp}));
    EXPECT_EQ(Lines(), std::vector<std::string>{giveUp});
}

TEST_F(TesterReelReportTest, AnAbortReportWithoutALinkStillFreesTheDetaper)
{
    form_->QuelmMaster->SetActivated(false);
    // Mask 16 is bit 4, DBX154.4, for detaper 3. It has to clear even though no report can go out,
    // or the detaper would stay busy for as long as the host is switched off.
    db52_->SetHandshakeBit(4, 16, true);
    db52_->WriteUserSettings();
    form_->SendDetapeAbortReport(3);
    EXPECT_EQ(Get("DB52.DBX154.4"), 0);
    EXPECT_FALSE(form_->DetapeAbortAcknowledged[2]);
    Sentinel(*form_->Tester1, *sim1_);
    EXPECT_EQ(sim1_->Received(), E + "LZZ" + CRLF);  // nothing before the marker
}

// ---------------------------------------------------------------------------------------------
// Unbound: the program's bindings without the test's stand-ins

TEST_F(TesterReelReportTest, TheProgramRoutesOnlineLinesToTheHostLinksLog)
{
    TTfrmOrvonetOnline online(nullptr);
    // The binding looks at this global on every call, so a line is dropped while it is null. It is
    // reset before the second call, and before the local window goes out of scope and would leave
    // it dangling.
    TfrmOrvonetOnline = &online;
    form_->QMBindings.AddOnlineLogLine("12:00:00 record");
    TfrmOrvonetOnline = nullptr;
    form_->QMBindings.AddOnlineLogLine("dropped without the window");
    EXPECT_EQ(online.txtREOrvonet->Lines()->Count(), 1);
    EXPECT_EQ(online.txtREOrvonet->Lines()->Strings(0), "12:00:00 record");
}

TEST_F(TesterReelReportTest, UnboundErrorTextsGoToTheTesterLog)
{
    // Emptying the binding takes away the fixture's error list. The program then has to notice
    // that nothing is bound and write the text to the tester log instead.
    form_->QMBindings.PostProgramError = {};
    form_->TapeReportAcknowledged[0] = false;  // a report outstanding
    // The flag was cleared by hand above because a refusal with no report outstanding would be
    // logged as ignored and not raised as an error.
    form_->Tester2TapeReelData(form_->Tester2, "AR", 1, "-1");
    ASSERT_FALSE(Lines().empty());
    EXPECT_EQ(Lines().front(), "Tester2: Received Tape1 TAR -1 command from QM !");
}

}  // namespace
