// The reel reports to the QM host over a serial tester of type 5 and the handlers of the host's
// answers: an acknowledgement settles a report, a refusal has it sent again, at most twice, and
// the third refusal settles it with a line. Nothing goes to the error window.
#include "links/tester/Tester.h"

#include "model/FlexiBin.h"
#include "model/QuelmMaster.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"
#include "plc/HandshakeBits.h"
#include "plc/PLCUserSettings.h"

namespace {

// "A,B,C,D": first "A", second "B", rest "C,D"; missing commas leave the later fields empty.
void SplitLabel(const AnsiString& label, AnsiString& first, AnsiString& second, AnsiString& rest)
{
    const size_t a = label.find(',');
    first = label.substr(0, a);
    second.clear();
    rest.clear();
    if (a == AnsiString::npos) return;
    const size_t b = label.find(',', a + 1);
    second = label.substr(a + 1, b == AnsiString::npos ? AnsiString::npos : b - a - 1);
    if (b != AnsiString::npos) rest = label.substr(b + 1);
}

bool SendTape(TMC300B* link, bool complete, int n, const TfrmTester::TTapeReelReport& r)
{
    const AnsiString station = IntToStr(n);
    return complete ? link->SendQMTapeCompleteReelInfo(station, r.LabelRest, r.LabelSecond,
                                                       r.LabelFirst, r.TapedQuantity)
                    : link->SendQMTapeInCompleteReelInfo(station, r.LabelRest, r.LabelSecond,
                                                         r.LabelFirst, r.TapedQuantity);
}

bool SendDetapeTape(TMC300B* link, bool complete, int n, const TfrmTester::TDetapeTapeReport& r)
{
    const AnsiString tape = IntToStr(n);
    return complete
               ? link->SendQMTapeCompleteReelInfoWithDetapeInfo(tape, r.LabelRest, r.LabelSecond,
                                                                r.LabelFirst, r.TapedQuantity,
                                                                r.DetapeRecord)
               : link->SendQMTapeInCompleteReelInfoWithDetapeInfo(tape, r.LabelRest, r.LabelSecond,
                                                                  r.LabelFirst, r.TapedQuantity,
                                                                  r.DetapeRecord);
}

// One report's answer: "00" settles it, "-1" re-sends it until it has gone out three times.
// True when it settled (the caller writes its line then). The hand-over thread goes on the moment
// it sees the report settled and reads then whether it was given up: that is stored first.
template <class Resend>
bool Answer(const AnsiString& data, std::atomic<bool>& settled, std::atomic<bool>& givenUp,
            int& count, Resend&& resend, bool& gaveUp)
{
    gaveUp = false;
    if (data == "00") {
        givenUp = false;
        settled = true;
        count = 0;
        return true;
    }
    if (data != "-1") return false;
    if (count > 1) {
        gaveUp = true;
        givenUp = true;
        settled = true;
        count = 0;
        return true;
    }
    resend();
    ++count;
    return false;
}

}  // namespace

TMC300B* TfrmTester::QMHostTester() const
{
    if (Tester1->Connected() && Tester1->TesterType == 5 &&
        !(FlexiBin && FlexiBin->ActivateTester1ForTestResultOnly))
        return Tester1;
    if (Tester2->Connected() && Tester2->TesterType == 5) return Tester2;
    return nullptr;
}

// Reached from the hand-over thread's reel job through its synchronised call, so the captions,
// check box and scanner texts it reads are read on the GUI thread.
void TfrmTester::SendTapeReelReport(int tape)
{
    if (tape < 1 || tape > 6) return;
    const int i = tape - 1;
    const TQMTapeReportInputs in =
        Links.ReelReportInputs ? Links.ReelReportInputs(tape) : TQMTapeReportInputs();
    TapeReelReportGivenUp[i] = false;
    if (in.BauNo.empty() || !in.ScannerOn || !in.ScanOption) {
        TapeReelReportSettled[i] = true;
        TapeTCRSendCount[i] = TapeTARSendCount[i] = 0;
        return;
    }
    TTapeReelReport r;
    SplitLabel(in.ReelLabel, r.LabelFirst, r.LabelSecond, r.LabelRest);
    const AnsiString taped =
        Links.TapedInQtyWithReelQty ? Links.TapedInQtyWithReelQty(tape) : AnsiString();
    const size_t comma = taped.find(',');
    r.TapedQuantity = comma == AnsiString::npos ? AnsiString() : taped.substr(0, comma);
    r.RequiredQuantity = in.RequiredQty;
    TapeReelReport[i] = r;
    TapeReelReportSettled[i] = false;
    TapeTCRSendCount[i] = TapeTARSendCount[i] = 0;

    if (TMC300B* chosen = QMHostTester()) QuelmMaster->SetLink(chosen);
    // The link the options hold: none while the QM feature is off or no tester qualified; the
    // report then waits for the hand-over thread's time-out.
    auto* link = dynamic_cast<TMC300B*>(QuelmMaster->Link);
    if (!link) return;
    link->ClearCommBuffer(true, true);
    SendTape(link, r.TapedQuantity == r.RequiredQuantity, tape, r);
}

// As the tape report, with the tape's list of detaped reels ("lot;quantity|" each, the last "|"
// dropped) in the frame.
void TfrmTester::SendDetapeTapeReport(int tape)
{
    if (tape < 1 || tape > 2) return;
    const int i = tape - 1;
    const TQMTapeReportInputs in =
        Links.ReelReportInputs ? Links.ReelReportInputs(tape) : TQMTapeReportInputs();
    DetapeTapeDTCRSendCount[i] = DetapeTapeDTARSendCount[i] = 0;
    DetapeTapeReportGivenUp[i] = false;
    if (in.BauNo.empty() || !in.ScannerOn || !in.ScanOption) {
        DetapeTapeReportSettled[i] = true;
        return;
    }
    TDetapeTapeReport r;
    SplitLabel(in.ReelLabel, r.LabelFirst, r.LabelSecond, r.LabelRest);
    const AnsiString taped =
        Links.TapedInQtyWithReelQty ? Links.TapedInQtyWithReelQty(tape) : AnsiString();
    const size_t comma = taped.find(',');
    r.TapedQuantity = comma == AnsiString::npos ? AnsiString() : taped.substr(0, comma);
    r.Taken = Links.DetapeTapedRecord ? Links.DetapeTapedRecord(tape) : AnsiString();
    r.DetapeRecord = r.Taken;
    if (!r.DetapeRecord.empty()) r.DetapeRecord.pop_back();
    DetapeTapeReport[i] = r;
    DetapeTapeReportSettled[i] = false;
    if (TMC300B* chosen = QMHostTester()) QuelmMaster->SetLink(chosen);
    auto* link = dynamic_cast<TMC300B*>(QuelmMaster->Link);
    if (!link) return;
    link->ClearCommBuffer(true, true);
    SendDetapeTape(link, r.TapedQuantity == in.RequiredQty, tape, r);
}

// Every call reports: an abort has no "due" test. The reel-loaded bit falls after the send, also
// when there was no link to send on, so the detaper is free again.
void TfrmTester::SendDetapeAbortReport(int detaper)
{
    if (detaper < 1 || detaper > 3) return;
    const int i = detaper - 1;
    const TDetapeAbortInputs in =
        Links.DetapeAbortInputs ? Links.DetapeAbortInputs(detaper) : TDetapeAbortInputs();
    const auto field = [&in](size_t n) {
        return n < in.Record.size() ? in.Record[n] : AnsiString();
    };
    TDetapeAbortReport r;
    r.Field1 = field(0);
    r.Field2 = field(1);
    r.Field3 = field(2);
    r.Field4 = field(3);
    r.RemainingQuantity =
        IntToStr(StrToIntDef(Trim(in.TotalReelQty), 0) - StrToIntDef(Trim(in.DetapedQty), 0));
    r.LabelAndRemaining = r.Field1 + ";" + (detaper == 3 ? field(4) : r.RemainingQuantity);
    DetapeAbortReport[i] = r;
    DetapeAbortReportSettled[i] = false;
    DetapeDARSendCount[i] = 0;
    DetapeAbortReportGivenUp[i] = false;
    if (TMC300B* chosen = QMHostTester()) QuelmMaster->SetLink(chosen);
    if (auto* link = dynamic_cast<TMC300B*>(QuelmMaster->Link)) {
        link->ClearCommBuffer(true, true);
        link->SendQMDetapeAbortReelInfo(IntToStr(detaper), r.Field1, r.Field2, r.Field3, r.Field4,
                                        r.RemainingQuantity, r.LabelAndRemaining);
    }
    if (CPLCUserSettings* db52 = Links.UserSettings ? Links.UserSettings() : nullptr) {
        db52->SetHandshakeBit(db52::DetaperReelLoaded(detaper), false);
        db52->WriteUserSettings();
    }
}

void TfrmTester::ReelAnswerLine(const AnsiString& text)
{
    txtRETester->Lines()->Insert(0, TimeToStr(Now()) + ": " + text);
}

bool TfrmTester::ReelReportOutstanding(bool settled, const AnsiString& what, const AnsiString& data)
{
    if (!settled) return true;
    if (data == "00" || data == "-1")
        ReelAnswerLine(what + " " + (data == "00" ? "ACK" : "-1") +
                       " command from QM with no report outstanding, ignored !");
    return false;
}

// The answers of tester 1 and 2 to a tape report, with the texts they have always shown.
void TfrmTester::TapeReelAnswer(int tester, TMC300B* link, const AnsiString& cmd, int tape,
                                const AnsiString& data)
{
    if (tape < 1 || tape > 6 || (cmd != "CR" && cmd != "AR")) return;
    const int i = tape - 1;
    const bool complete = cmd == "CR";
    if (!ReelReportOutstanding(TapeReelReportSettled[i],
                               "Tester" + IntToStr(tester) + ": Received Tape" + IntToStr(tape) +
                                   (complete ? " TCR" : " TAR"),
                               data))
        return;
    bool gaveUp = false;
    int& count = complete ? TapeTCRSendCount[i] : TapeTARSendCount[i];
    const bool settled = Answer(
        data, TapeReelReportSettled[i], TapeReelReportGivenUp[i], count,
        [&] { SendTape(link, complete, tape, TapeReelReport[i]); }, gaveUp);
    if (!settled) return;
    const AnsiString head = "Tester" + IntToStr(tester) + ": ";
    const AnsiString reel = "Tape" + IntToStr(tape);
    if (!gaveUp) {
        ReelAnswerLine(head + "Received " + reel + (complete ? " TCR" : " TAR") +
                       " ACK command from QM !");
        return;
    }
    if (complete)
        ReelAnswerLine(head + "Received " + reel +
                       " TCR -1 command from QM after sent at 3 times " + (tape == 2 ? "!!" : "!"));
    else if (tape == 2)
        ReelAnswerLine(head + "Reeceived Tape2 TAR -1 command from QM after sent at 3 times !!");
    else
        ReelAnswerLine(head + "Received " + reel +
                       " TAR -1 command from QM after sent at 3 times !!");
}

void TfrmTester::Tester1TapeReelData(vcl::TObject*, const AnsiString& strCmd, int TapeID,
                                     const AnsiString& strData)
{
    TapeReelAnswer(1, Tester1, strCmd, TapeID, strData);
}

void TfrmTester::Tester2TapeReelData(vcl::TObject*, const AnsiString& strCmd, int TapeID,
                                     const AnsiString& strData)
{
    TapeReelAnswer(2, Tester2, strCmd, TapeID, strData);
}

void TfrmTester::Tester1DetapeTapeReelData(vcl::TObject*, const AnsiString& strCmd, int TapeID,
                                           const AnsiString& strData)
{
    if (TapeID < 1 || TapeID > 2 || (strCmd != "TCR" && strCmd != "TAR")) return;
    const int i = TapeID - 1;
    const bool complete = strCmd == "TCR";
    if (!ReelReportOutstanding(
            DetapeTapeReportSettled[i],
            "Tester1: Received Tape" + IntToStr(TapeID) + (complete ? " DTCR" : " DTAR"), strData))
        return;
    bool gaveUp = false;
    int& count = complete ? DetapeTapeDTCRSendCount[i] : DetapeTapeDTARSendCount[i];
    const bool settled = Answer(
        strData, DetapeTapeReportSettled[i], DetapeTapeReportGivenUp[i], count,
        [&] { SendDetapeTape(Tester1, complete, TapeID, DetapeTapeReport[i]); }, gaveUp);
    if (!settled) return;
    const AnsiString reel = "Tester1: Received Tape" + IntToStr(TapeID);
    if (complete)
        ReelAnswerLine(reel + (gaveUp ? " DTCR -1 command from QM after sent at 3 times " +
                                            AnsiString(TapeID == 2 ? "!!" : "!")
                                      : AnsiString(" DTCR ACK commanad from QM !")));
    else
        ReelAnswerLine(reel + (gaveUp ? " DTAR -1 command from QM after sent at 3 times !!"
                                      : " DTAR ACK command from QM !"));
    // The tape's next reel starts with none of the reported detaped reels, also after a restart;
    // reels detaped while the report was outstanding stay for the next one.
    if (Links.ClearDetapeTapedRecord)
        Links.ClearDetapeTapedRecord(TapeID, DetapeTapeReport[TapeID - 1].Taken);
}

void TfrmTester::Tester1DetapeReelData(vcl::TObject*, const AnsiString& strCmd, int TapeID,
                                       const AnsiString& strData)
{
    if (TapeID < 1 || TapeID > 3 || strCmd != "DAR") return;
    const int i = TapeID - 1;
    if (!ReelReportOutstanding(DetapeAbortReportSettled[i],
                               "Tester1: Received Detape" + IntToStr(TapeID) + " DAR", strData))
        return;
    bool gaveUp = false;
    const TDetapeAbortReport& r = DetapeAbortReport[i];
    const bool settled = Answer(
        strData, DetapeAbortReportSettled[i], DetapeAbortReportGivenUp[i], DetapeDARSendCount[i],
        [&] {
            Tester1->SendQMDetapeAbortReelInfo(IntToStr(TapeID), r.Field1, r.Field2, r.Field3,
                                               r.Field4, r.RemainingQuantity, r.LabelAndRemaining);
        },
        gaveUp);
    if (!settled) return;
    const AnsiString reel = "Tester1: Received Detape" + IntToStr(TapeID);
    ReelAnswerLine(reel + (gaveUp        ? " DAR -1 command from QM after sent at 3 times !"
                           : TapeID == 1 ? " DAR ACK command from QM !"
                                         : " DAR ACK commanad from QM !"));
}
