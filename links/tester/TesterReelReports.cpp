// The reel reports to the QM host behind a tester link: a finished or aborted tape reel ("TCR",
// "TAR"), a tape reel of detaped units ("DTCR", "DTAR") and an aborted detape reel ("DDAR"). The
// hand-over thread's reel jobs call the reports on the GUI thread and wait for the report's flag;
// the host's replies on Tester1 (and, for tape reels, Tester2) settle it, or have the stored report
// re-sent: it goes out at most three times, then the machine gives up on it and goes on.
#include "links/tester/Tester.h"
#include "links/tester/TesterSerialEvents.h"

#include "core/GlobalVariable.h"
#include "model/QMHostLink.h"
#include "model/FlexiBin.h"
#include "model/QuelmMaster.h"
#include "platform/plc32/Plc32.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"
#include "plc/PLCUserSettings.h"
#include "station/Station.h"

#include <cstdint>
#include <functional>

namespace {

constexpr unsigned char kQMHostType = 5;
// Re-sends after refusals of one report; the next refusal gives up.
constexpr int kMaxResends = 2;
// DB12, the counter block: the taped quantity of tape station n is the word at byte 38 + 8n.
constexpr int kCounterDB = 12;

AnsiString Num(int n) { return std::to_string(n); }

bool IsOpenQMHost(const TMC300B* t)
{
    return t && t->IsPortOpen() && t->TesterType.load() == kQMHostType;
}

// A text from a scanner or a label going into a frame to the host: a control character (a line
// end, ESC, NUL) would end the frame early or start a forged one, so each becomes a blank.
AnsiString FrameField(AnsiString text)
{
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    return text;
}

// The label up to its first comma; the text between the first and the second; the rest after
// the second, further commas included. A field the label lacks is empty.
void CutReelLabel(const AnsiString& scanned, AnsiString& first, AnsiString& second,
                  AnsiString& tail)
{
    const AnsiString label = FrameField(scanned);
    const auto c1 = label.find(',');
    first = label.substr(0, c1);
    second.clear();
    tail.clear();
    if (c1 == AnsiString::npos) return;
    const AnsiString rest = label.substr(c1 + 1);
    const auto c2 = rest.find(',');
    second = rest.substr(0, c2);
    if (c2 != AnsiString::npos) tail = rest.substr(c2 + 1);
}

// A reel is complete when the taped quantity is the quantity its label asked for, compared as
// numbers: a required quantity of "01000" is met by 1000 units. A required text that is no number
// is never met.
bool ReelComplete(unsigned taped, const AnsiString& required)
{
    int value = 0;
    return TryStrToInt(Trim(required), value) && value >= 0 && unsigned(value) == taped;
}

// What a reply to one report writes: the acknowledgement's log line, the refusal's error line, and
// the give-up's error and log lines.
struct ReplyTexts {
    AnsiString ack, refused, giveUpError, giveUpLog;
};

ReplyTexts TapeTexts(int tester, int tape, bool complete)
{
    const AnsiString head = "Tester" + Num(tester) + ": ";
    const AnsiString what = "Tape" + Num(tape) + (complete ? " TCR" : " TAR");
    ReplyTexts t;
    t.ack = head + "Received " + what + " ACK " + (complete && tape >= 4 ? "commanad" : "command") +
            " from QM !";
    t.refused = head + "Received " + what + " -1 command from QM !";
    t.giveUpError = head + "Received " + what + " -1 command from QM after sent at 3 times !";
    if (complete)
        t.giveUpLog = t.giveUpError + (tape >= 2 ? "!" : "");
    else
        t.giveUpLog = head + (tape >= 2 ? "Reeceived " : "Received ") + what +
                      " -1 command from QM after sent at 3 times !!";
    return t;
}

ReplyTexts DetapeTapeTexts(int tape, bool complete)
{
    const AnsiString head = "Tester1: Received ";
    const AnsiString tapeName = "Tape" + Num(tape);
    const AnsiString kind = complete ? "TCR" : "TAR";
    ReplyTexts t;
    t.ack = head + tapeName + " D" + kind + " ACK " + (complete ? "commanad" : "command") +
            " from QM !";
    t.refused = head + "Detape " + tapeName + " " + kind + " -1 command from QM !";
    t.giveUpError =
        head + "Detape " + tapeName + " " + kind + " -1 command from QM after sent at 3 times !";
    t.giveUpLog = head + tapeName + " D" + kind + " -1 command from QM after sent at 3 times !" +
                  (!complete || tape >= 2 ? "!" : "");
    return t;
}

ReplyTexts DetapeAbortTexts(int detaper)
{
    const AnsiString what = "Tester1: Received Detape" + Num(detaper) + " DAR ";
    ReplyTexts t;
    t.ack = what + "ACK commanad from QM !";
    t.refused = what + "-1 command from QM !";
    t.giveUpError = t.giveUpLog = what + "-1 command from QM after sent at 3 times !";
    return t;
}

void PostReelError(TfrmTester& form, const AnsiString& prefix, const AnsiString& text)
{
    if (form.QMBindings.PostProgramError)
        form.QMBindings.PostProgramError(text);
    else
        form.InsertLogLine(prefix + text);
}

// One reply to a report still outstanding: an acknowledgement settles it; a refusal has it re-sent
// until it went out three times, and the third refusal settles it as given up. `settledHook` runs
// once the report is settled either way.
void HandleReelReply(TfrmTester& form, bool acknowledged, std::atomic<bool>& settled,
                     std::atomic<int>& resends, const ReplyTexts& texts,
                     const std::function<void()>& resend,
                     const std::function<void()>& settledHook = {})
{
    const AnsiString prefix = TimeToStr(Now()) + ": ";
    // A reply counts only while its report is outstanding: a repeated acknowledgement would
    // clear what the next reel collects, a stale refusal send a report settled already.
    if (settled) {
        form.InsertLogLine(prefix + (acknowledged ? texts.ack : texts.refused) +
                           " (no report outstanding, ignored)");
        return;
    }
    if (acknowledged) {
        settled = true;
        resends = 0;
        form.InsertLogLine(prefix + texts.ack);
        if (settledHook) settledHook();
        return;
    }
    PostReelError(form, prefix, texts.refused);
    if (resends < kMaxResends) {
        resend();
        ++resends;
        return;
    }
    PostReelError(form, prefix, texts.giveUpError);
    settled = true;
    resends = 0;
    form.InsertLogLine(prefix + texts.giveUpLog);
    if (settledHook) settledHook();
}

bool SendTapeReport(TMC300B& link, int tape, const TfrmTester::TapeReelReport& r, bool complete)
{
    const AnsiString station = Num(tape);
    return complete ? link.SendQMTapeCompleteReelInfo(station, r.LabelTail, r.LabelSecond,
                                                      r.LabelFirst, r.TapedQuantity)
                    : link.SendQMTapeInCompleteReelInfo(station, r.LabelTail, r.LabelSecond,
                                                        r.LabelFirst, r.TapedQuantity);
}

bool SendDetapeTapeReport(TMC300B& link, int tape, const TfrmTester::DetapeTapeReelReport& r,
                          bool complete)
{
    const AnsiString station = Num(tape);
    return complete ? link.SendQMTapeCompleteReelInfoWithDetapeInfo(station, r.LabelTail,
                                                                    r.LabelSecond, r.LabelFirst,
                                                                    r.TapedQuantity, r.DetapeRecord)
                    : link.SendQMTapeInCompleteReelInfoWithDetapeInfo(
                          station, r.LabelTail, r.LabelSecond, r.LabelFirst, r.TapedQuantity,
                          r.DetapeRecord);
}

bool SendDetapeAbort(TMC300B& link, int detaper, const TfrmTester::DetapeAbortReelReport& r)
{
    return link.SendQMDetapeAbortReelInfo(Num(detaper), r.LabelField1, r.LabelField2, r.LabelField3,
                                          r.LabelField4, r.RemainingQuantity, r.LabelAndRemaining);
}

// The kind a refusal re-sends: that of the report it refuses; before any report of the station
// went out, the kind the reply names.
bool RefusedKindComplete(TfrmTester::ReelReportKind stored, bool replyComplete)
{
    return stored == TfrmTester::ReelReportKind::None
               ? replyComplete
               : stored == TfrmTester::ReelReportKind::Complete;
}

}  // namespace

void TfrmTester::BindReelReportEvents() { testerform::BindReelReports(*this); }

TMC300B* TfrmTester::QMHostTester() const
{
    if (IsOpenQMHost(Tester1) && !(FlexiBin && FlexiBin->ActivateTester1ForTestResultOnly))
        return Tester1;
    if (IsOpenQMHost(Tester2)) return Tester2;
    return nullptr;
}

TMC300B* TfrmTester::MasterLinkTester() const
{
    if (!QuelmMaster || !QuelmMaster->Link) return nullptr;
    for (TMC300B* t : {Tester1, Tester2, Tester3, Tester4, Tester5, Tester6})
        if (t && static_cast<IQMHostLink*>(t) == QuelmMaster->Link) return t;
    return nullptr;
}

CPLCUserSettings* TfrmTester::QMUserSettings() const
{
    if (QMBindings.UserSettings) return QMBindings.UserSettings;
    return StationMain() ? StationMain()->PLCUserSettings.get() : nullptr;
}

// The qualifying tester becomes the master-host options' link (kept only while they are
// activated); with none qualifying they keep the link they had. The link is purged for the report.
TMC300B* TfrmTester::ChooseQMReelLink()
{
    if (!QuelmMaster) return nullptr;
    if (TMC300B* t = QMHostTester()) QuelmMaster->SetLink(t);
    TMC300B* link = MasterLinkTester();
    if (link) link->PurgeQueues();
    return link;
}

// Due only with a product on the station, its label scanner and the lot's barcode scan in use and
// units taped. `tapedQuantity` is the station's DB12 word; a word that cannot be read leaves the
// report due with nothing to send (the waiting job's time-out then tells the operator).
bool TfrmTester::TapeReportDue(int station, unsigned& tapedQuantity)
{
    const TTesterQMBindings& b = QMBindings;
    const bool product = b.TapeBauNo && !b.TapeBauNo(station).empty();
    bool scanner = false;
    if (b.TapeScannerActivated) {
        scanner = b.TapeScannerActivated(station);
    } else if (StationMain() && StationMain()->GlobalVar) {
        const TGlobalVariable& g = *StationMain()->GlobalVar;
        const bool on[] = {g.ActivateScanner1, g.ActivateScanner2, g.ActivateScanner3,
                           g.ActivateScanner4, g.ActivateScanner5, g.ActivateScanner6};
        scanner = on[station - 1];
    }
    const bool scanOption = b.BarcodeScanOption && b.BarcodeScanOption();
    tapedQuantity = 0;
    if (!product || !scanner || !scanOption) return false;
    uint16_t word = 0;
    if (!ReadVals('D', (38 + 8 * station) / 2, kCounterDB, 1, &word)) {
        InsertLogLine(TimeToStr(Now()) + ": Tape" + Num(station) +
                      " reel report not sent to QM: taped quantity (DB12) unreadable !");
        return true;
    }
    tapedQuantity = word;
    return word != 0;
}

// The steps a tape report and a detape tape report share: both counters back to 0; a report not
// due settles at once; a due one is outstanding and, when its quantity could be read, filled and
// answered true with the kind it goes out as.
bool TfrmTester::PrepareTapeReport(int tape, std::atomic<bool>& settled,
                                   std::atomic<int>& completeResends,
                                   std::atomic<int>& incompleteResends, TapeReelReport& report,
                                   bool& complete)
{
    unsigned taped = 0;
    const bool due = TapeReportDue(tape, taped);
    completeResends = 0;
    incompleteResends = 0;
    settled = !due;
    if (!due || taped == 0) return false;  // not due, or unreadable (already logged)
    CutReelLabel(QMBindings.ScannedLabelData ? QMBindings.ScannedLabelData(tape) : AnsiString(),
                 report.LabelFirst, report.LabelSecond, report.LabelTail);
    report.TapedQuantity = Num(int(taped));
    report.RequiredQuantity =
        QMBindings.TapeRequiredQuantity ? QMBindings.TapeRequiredQuantity(tape) : AnsiString();
    complete = ReelComplete(taped, report.RequiredQuantity);
    return true;
}

void TfrmTester::SendTapeReelReport(int tape)
{
    if (tape < 1 || tape > 6) return;
    const std::size_t i = std::size_t(tape - 1);
    TapeReelReport r;
    bool complete = false;
    if (!PrepareTapeReport(tape, TapeReportAcknowledged[i], TapeCompleteRetries[i],
                           TapeIncompleteRetries[i], r, complete))
        return;
    {
        std::lock_guard<std::mutex> lock(ReelReportLock);
        TapeReport[i] = r;
        TapeReportKind[i] = complete ? ReelReportKind::Complete : ReelReportKind::Incomplete;
    }
    if (TMC300B* link = ChooseQMReelLink()) SendTapeReport(*link, tape, r, complete);
}

void TfrmTester::SendDetapeTapeReelReport(int tape)
{
    if (tape < 1 || tape > 2) return;
    const std::size_t i = std::size_t(tape - 1);
    DetapeTapeReelReport r;
    bool complete = false;
    if (!PrepareTapeReport(tape, DetapeTapeReportAcknowledged[i], DetapeTapeCompleteRetries[i],
                           DetapeTapeIncompleteRetries[i], r, complete))
        return;
    // The record's entries each end with "|"; the report drops the last one.
    r.Taken = QMBindings.DetapeTapedRecord ? QMBindings.DetapeTapedRecord(tape) : AnsiString();
    r.DetapeRecord = FrameField(r.Taken);
    if (!r.DetapeRecord.empty()) r.DetapeRecord.pop_back();
    {
        std::lock_guard<std::mutex> lock(ReelReportLock);
        DetapeTapeReport[i] = r;
        DetapeTapeReportKind[i] = complete ? ReelReportKind::Complete : ReelReportKind::Incomplete;
    }
    if (TMC300B* link = ChooseQMReelLink()) SendDetapeTapeReport(*link, tape, r, complete);
}

void TfrmTester::SendDetapeAbortReport(int detaper)
{
    if (detaper < 1 || detaper > 3) return;
    const std::size_t i = std::size_t(detaper - 1);
    const TTesterQMBindings& b = QMBindings;
    const std::vector<AnsiString> record =
        b.DetapeRunningRecord ? b.DetapeRunningRecord(detaper) : std::vector<AnsiString>();
    const auto field = [&record](std::size_t n) {
        return n < record.size() ? FrameField(record[n]) : AnsiString();
    };
    const auto quantity = [](const std::function<AnsiString(int)>& f, int d) {
        return f ? StrToIntDef(Trim(f(d)), 0) : 0;
    };
    DetapeAbortReelReport r;
    r.LabelField1 = field(0);
    r.LabelField2 = field(1);
    r.LabelField3 = field(2);
    r.LabelField4 = field(3);
    r.RemainingQuantity =
        Num(quantity(b.DetapeTotalReelQty, detaper) - quantity(b.DetapedQty, detaper));
    r.LabelAndRemaining = r.LabelField1 + ";" + (detaper == 3 ? field(4) : r.RemainingQuantity);
    {
        std::lock_guard<std::mutex> lock(ReelReportLock);
        DetapeAbortReport[i] = r;
    }
    DetapeAbortAcknowledged[i] = false;
    DetapeAbortRetries[i] = 0;
    if (TMC300B* link = ChooseQMReelLink()) SendDetapeAbort(*link, detaper, r);
    // The detaper is no longer busy once its report went out, or could not.
    if (CPLCUserSettings* db52 = QMUserSettings()) {
        db52->SetHandshakeBit(db52::DetaperReelLoaded(i + 1), false);
        db52->WriteUserSettings();
    }
}

void TfrmTester::Tester1TapeReelData(vcl::TObject*, const AnsiString& strCmd, int TapeID,
                                     const AnsiString& strData)
{
    TapeReelReply(1, Tester1, strCmd, TapeID, strData);
}

void TfrmTester::Tester2TapeReelData(vcl::TObject*, const AnsiString& strCmd, int TapeID,
                                     const AnsiString& strData)
{
    TapeReelReply(2, Tester2, strCmd, TapeID, strData);
}

void TfrmTester::TapeReelReply(int n, TMC300B* link, const AnsiString& cmd, int tape,
                               const AnsiString& data)
{
    if (tape < 1 || tape > 6 || (cmd != "CR" && cmd != "AR") || (data != "00" && data != "-1"))
        return;
    const std::size_t i = std::size_t(tape - 1);
    const bool replyComplete = cmd == "CR";
    if (data == "00") {
        HandleReelReply(*this, true, TapeReportAcknowledged[i],
                        replyComplete ? TapeCompleteRetries[i] : TapeIncompleteRetries[i],
                        TapeTexts(n, tape, replyComplete), {});
        return;
    }
    TapeReelReport stored;
    ReelReportKind kind;
    {
        std::lock_guard<std::mutex> lock(ReelReportLock);
        stored = TapeReport[i];
        kind = TapeReportKind[i];
    }
    const bool complete = RefusedKindComplete(kind, replyComplete);
    HandleReelReply(*this, false, TapeReportAcknowledged[i],
                    complete ? TapeCompleteRetries[i] : TapeIncompleteRetries[i],
                    TapeTexts(n, tape, complete),
                    [&] { SendTapeReport(*link, tape, stored, complete); });
}

void TfrmTester::Tester1DetapeTapeReelData(vcl::TObject*, const AnsiString& strCmd, int TapeID,
                                           const AnsiString& strData)
{
    if (TapeID < 1 || TapeID > 2 || (strCmd != "TCR" && strCmd != "TAR") ||
        (strData != "00" && strData != "-1"))
        return;
    const std::size_t i = std::size_t(TapeID - 1);
    const bool replyComplete = strCmd == "TCR";
    // The next tape reel of the station starts with none of the reported detaped reels, also
    // after a restart; reels detaped while the report was outstanding stay for the next one.
    const auto emptyRecord = [this, TapeID, i] {
        AnsiString taken;
        {
            std::lock_guard<std::mutex> lock(ReelReportLock);
            taken = DetapeTapeReport[i].Taken;
        }
        if (QMBindings.ClearDetapeTapedRecord) QMBindings.ClearDetapeTapedRecord(TapeID, taken);
    };
    if (strData == "00") {
        HandleReelReply(
            *this, true, DetapeTapeReportAcknowledged[i],
            replyComplete ? DetapeTapeCompleteRetries[i] : DetapeTapeIncompleteRetries[i],
            DetapeTapeTexts(TapeID, replyComplete), {}, emptyRecord);
        return;
    }
    DetapeTapeReelReport stored;
    ReelReportKind kind;
    {
        std::lock_guard<std::mutex> lock(ReelReportLock);
        stored = DetapeTapeReport[i];
        kind = DetapeTapeReportKind[i];
    }
    const bool complete = RefusedKindComplete(kind, replyComplete);
    HandleReelReply(
        *this, false, DetapeTapeReportAcknowledged[i],
        complete ? DetapeTapeCompleteRetries[i] : DetapeTapeIncompleteRetries[i],
        DetapeTapeTexts(TapeID, complete),
        [&] { SendDetapeTapeReport(*Tester1, TapeID, stored, complete); }, emptyRecord);
}

void TfrmTester::Tester1DetapeReelData(vcl::TObject*, const AnsiString& strCmd, int TapeID,
                                       const AnsiString& strData)
{
    if (TapeID < 1 || TapeID > 3 || strCmd != "DAR" || (strData != "00" && strData != "-1")) return;
    const std::size_t i = std::size_t(TapeID - 1);
    DetapeAbortReelReport stored;
    {
        std::lock_guard<std::mutex> lock(ReelReportLock);
        stored = DetapeAbortReport[i];
    }
    HandleReelReply(*this, strData == "00", DetapeAbortAcknowledged[i], DetapeAbortRetries[i],
                    DetapeAbortTexts(TapeID), [&] { SendDetapeAbort(*Tester1, TapeID, stored); });
}
