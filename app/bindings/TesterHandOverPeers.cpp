/*
 * Passes the hand-over's questions and orders on to the tester form, its four TCP links, the QM
 * server, the unit ID object and a few other windows. Nothing is cached here: each method looks at
 * the present state of its target and first checks that the optional object exists. The fallback
 * values matter to the caller. Missing acknowledgement flags count as acknowledged and an unknown
 * machine state counts as stopped, while a missing link or server mostly reads as off, 0 or empty
 * text.
 */
#include "app/bindings/TesterHandOverPeers.h"

#include "core/GlobalVariable.h"
#include "links/scan/Scanner.h"
#include "links/scan/DetapeForm.h"
#include "links/tester/CommUnitIDTester.h"
#include "links/tester/TestTCPIP.h"
#include "links/tester/TestTCPIPServer.h"
#include "links/tester/Tester.h"
#include "links/vision/TestBinSummaryLog.h"
#include "links/vision/VisionBinSummaryLog.h"
#include "model/FlexiBin.h"
#include "model/QuelmMaster.h"
#include "platform/rtl/DateTime.h"
#include "plc/PCPLC.h"
#include "station/Station.h"

// Keeps only the reference: the form is not owned and has to outlive this object.
TTesterHandOverPeers::TTesterHandOverPeers(TfrmTester& form) : form_(form) {}

// Reads the form's atomic mirror instead of the check box, so a thread other than the window's own
// can ask.
bool TTesterHandOverPeers::TCPIPDiagnosticChecked() { return form_.TCPIPDiagnosticMirror.load(); }

bool TTesterHandOverPeers::DatalogDiagnosticChecked()
{
    return form_.DatalogDiagnosticMirror.load();
}

// Turns link numbers 1 to 4 into the form's TCP objects. Other numbers give nullptr, as does a
// link that is not there, so the TCP methods below test the result before using it.
TTestTCPIP* TTesterHandOverPeers::Link(int link) const
{
    switch (link) {
        case 1:
            return form_.TCPTester1;
        case 2:
            return form_.TCPTester2;
        case 3:
            return form_.TCPTester3;
        case 4:
            return form_.TCPTester4;
        default:
            return nullptr;
    }
}

void TTesterHandOverPeers::ReportLine(HandOverLine line, const AnsiString& source,
                                      const AnsiString& text)
{
    // Each kind of line goes to one destination. There is no default branch, so a kind added to
    // the enum without a case here would be dropped silently.
    switch (line) {
        case HandOverLine::Status:
        case HandOverLine::StatusAndStop:
            // Both status kinds share one log; the last argument is true only for StatusAndStop.
            // The time goes in front of the source, giving a source of the form "time: source".
            form_.AddHandOverLogLine(TimeToStr(Now()) + ": " + source, text,
                                     line == HandOverLine::StatusAndStop);
            return;
        case HandOverLine::DiagnosticsMode:
            form_.AddLogLine(source, text);
            return;
        case HandOverLine::ResultDiagnostic:
            form_.AddResultDiagnosticLine(source, text);
            return;
        case HandOverLine::TCPIPDiagnostic:
            form_.AddTCPIPDiagnosticLine(source, text);
            return;
        case HandOverLine::RS232Diagnostic:
            form_.AddRS232DiagnosticLine(source, text);
            return;
        case HandOverLine::DatalogDiagnostic:
            form_.AddDatalogDiagnosticLine(source, text);
            return;
        case HandOverLine::ProgramError:
            // Source and text are joined without a separator, so the source has to bring its own.
            // With no error poster the message is dropped, as for the two error kinds below.
            if (IErrorPoster* errors = StationErrors()) errors->PostProgramError(source + text);
            return;
        case HandOverLine::TcpIpError:
            if (IErrorPoster* errors = StationErrors()) errors->PostTcpIpError(source + text);
            return;
        case HandOverLine::RS232Error:
            if (IErrorPoster* errors = StationErrors()) errors->PostRs232Error(source + text);
            return;
    }
}

AnsiString TTesterHandOverPeers::TCPLastDataRequest(int link)
{
    TTestTCPIP* l = Link(link);
    // An empty text may mean either a missing link or that nothing has been requested, so it is no
    // proof that the link exists.
    return l ? l->GetLastDataRequest() : AnsiString();
}

AnsiString TTesterHandOverPeers::TCPLastSetVar(int link)
{
    TTestTCPIP* l = Link(link);
    return l ? l->GetLastSETVARMessage() : AnsiString();
}

AnsiString TTesterHandOverPeers::QMLastDatalog()
{
    return form_.QMServer ? form_.QMServer->GetLastDatalog() : AnsiString();
}

// Without the main window or its PLC object the machine counts as stopped, so a caller that runs
// only while the machine moves does not go on with an unknown state.
bool TTesterHandOverPeers::MachineStopped()
{
    // The main window and its PLC link outlive the tester form and its hand-over thread.
    return !StationMain() || !StationMain()->PCPLC || StationMain()->PCPLC->MachineStopped;
}

bool TTesterHandOverPeers::StationActivated(int station)
{
    // Stations 1 to 6 are test stations and 7 is the vision station; other numbers are never
    // activated.
    if (!StationMain() || !StationMain()->PCPLC || station < 1 || station > 7) return false;
    const TPCPLC& plc = *StationMain()->PCPLC;
    // Holds addresses because atomics cannot be copied. Only the chosen flag is loaded: station 7
    // uses element 6, VisionStation1Fitted.
    const std::atomic<bool>* fitted[] = {&plc.TestStation1Fitted,  &plc.TestStation2Fitted,
                                         &plc.TestStation3Fitted,  &plc.TestStation4Fitted,
                                         &plc.TestStation5Fitted,  &plc.TestStation6Fitted,
                                         &plc.VisionStation1Fitted};
    return fitted[station - 1]->load();
}

bool TTesterHandOverPeers::TCPConnectTester(int link)
{
    TTestTCPIP* l = Link(link);
    // This flag and Connected are read separately, so a link can be wanted for a tester and still
    // not be connected.
    return l && l->ConnectTester;
}

bool TTesterHandOverPeers::TCPConnected(int link)
{
    TTestTCPIP* l = Link(link);
    return l && l->Connected;
}

bool TTesterHandOverPeers::TCPSETVARSent(int link)
{
    TTestTCPIP* l = Link(link);
    return l && l->SETVARSent;
}

bool TTesterHandOverPeers::TCPSETVARAcknowledged(int link)
{
    TTestTCPIP* l = Link(link);
    return l && l->SETVARAcknowledged;
}

void TTesterHandOverPeers::SetTCPSETVARSent(int link, bool on)
{
    // An order to a missing link is ignored without a report, here and in the other TCP setters
    // and send methods.
    if (TTestTCPIP* l = Link(link)) l->SetSETVARSent(on);
}

void TTesterHandOverPeers::SetTCPSETVARAcknowledged(int link, bool on)
{
    if (TTestTCPIP* l = Link(link)) l->SetSETVARAcknowledged(on);
}

int TTesterHandOverPeers::TCPPositionTester(int link)
{
    TTestTCPIP* l = Link(link);
    // 0 is also the answer for a missing link.
    return l ? l->PositionTester.load() : 0;
}

// A static member, so the one value holds for all four links; that is why no link number is asked
// for.
int TTesterHandOverPeers::SETVARType() { return TTestTCPIP::SETVARType; }

// Without a FlexiBin object the bin number is 0.
int TTesterHandOverPeers::FCBinNo() { return form_.FlexiBin ? form_.FlexiBin->FCBinNo : 0; }

void TTesterHandOverPeers::TCPShiftResults(int link)
{
    if (TTestTCPIP* l = Link(link)) l->ShiftResults();
}

int TTesterHandOverPeers::TCPGetResultBin(int link, int slot)
{
    TTestTCPIP* l = Link(link);
    // Only the link is checked here; the slot number is passed on as it came.
    return l ? l->GetResultBin(slot) : 0;
}

void TTesterHandOverPeers::TCPSendFTBin(int link, int bin)
{
    if (TTestTCPIP* l = Link(link)) l->SendFTBin(bin);
}

void TTesterHandOverPeers::TCPSendSplitTestBin(int link, int bin)
{
    if (TTestTCPIP* l = Link(link)) l->SendSplitTestBin(bin);
}

void TTesterHandOverPeers::TCPSendSplitTestAndFTBin(int link, int bin, int fcBin)
{
    if (TTestTCPIP* l = Link(link)) l->SendSplitTestAndFTBin(bin, fcBin);
}

void TTesterHandOverPeers::TCPSendDataRequest(int link)
{
    if (TTestTCPIP* l = Link(link)) l->SendDataRequest();
}

bool TTesterHandOverPeers::QMConnectServer()
{
    // False covers both a missing server object and one whose ConnectServer is off.
    return form_.QMServer && form_.QMServer->ConnectServer;
}

int TTesterHandOverPeers::QMDatalogType()
{
    // -1 marks a missing server, so that it cannot be mistaken for type 0.
    return form_.QMServer ? form_.QMServer->DATALogType.load() : -1;
}

bool TTesterHandOverPeers::QMReplyPending()
{
    // With no server nothing is pending, so a caller waiting for this to clear does not wait for a
    // reply that cannot come.
    return form_.QMServer && form_.QMServer->ReplyPending;
}

bool TTesterHandOverPeers::QMAckReceived() { return form_.QMServer && form_.QMServer->AckReceived; }

void TTesterHandOverPeers::SetQMReplyPending(bool on)
{
    // Reply pending and acknowledgement received are two separate flags; setting one here does not
    // touch the other.
    if (form_.QMServer) form_.QMServer->SetReplyPending(on);
}

void TTesterHandOverPeers::SetQMAckReceived(bool on)
{
    if (form_.QMServer) form_.QMServer->SetAckReceived(on);
}

void TTesterHandOverPeers::QMSendDatalog(int link)
{
    if (form_.QMServer) form_.QMServer->SendDatalog(link);
}

void TTesterHandOverPeers::QMSendCombinedDatalog(int first, int second)
{
    if (form_.QMServer) form_.QMServer->SendCombinedDatalog(first, second);
}

bool TTesterHandOverPeers::UnitIDActivated()
{
    // The unit ID methods all work on CommUnitIDTester1; while it is missing, the feature reads as
    // not activated.
    return form_.CommUnitIDTester1 && form_.CommUnitIDTester1->Activated;
}

bool TTesterHandOverPeers::UnitIDVisionBarcodeInspection()
{
    return form_.CommUnitIDTester1 && form_.CommUnitIDTester1->VisionBarcodeInspectionActivated;
}

void TTesterHandOverPeers::UnitIDShift()
{
    if (form_.CommUnitIDTester1) form_.CommUnitIDTester1->ShiftUnitIDData();
}

AnsiString TTesterHandOverPeers::UnitIDAtTestPosition()
{
    TCommUnitIDTester* t = form_.CommUnitIDTester1;
    // The position is read at the call, so the answer changes once the test position or the stored
    // data moves on.
    return t ? t->GetUnitIDInfo(t->TestPosition) : AnsiString();
}

bool TTesterHandOverPeers::UnitIDSend(const AnsiString& id)
{
    // False also when there is no unit ID object, in which case nothing was sent.
    return form_.CommUnitIDTester1 && form_.CommUnitIDTester1->SendUnitIDInfo(id);
}

bool TTesterHandOverPeers::WriteFullBinMap()
{
    CFlexiBin* flexi = form_.FlexiBin;
    // With no FlexiBin object there is no map to write, which counts as success.
    if (!flexi) return true;
    // The order matters: && stops at the first failure, so the location map in DB182 is written
    // only after both DB183 and DB184 have been cleared. If clearing DB183 fails, the other two
    // blocks are left alone.
    return flexi->ClearPBtoLBMapDB183() && flexi->ClearPBtoLBMapDB184() &&
           flexi->WriteLocationMapDB182();
}

namespace {
// The flag of report n (1-based) of `flags`, or nullptr for a number out of range.
template <std::size_t N>
std::atomic<bool>* Flag(TfrmTester* form, std::atomic<bool> (TfrmTester::*flags)[N], int n)
{
    // N comes from the array's own size, so the range follows the declaration. Report 1 is element
    // 0; 0 or N + 1 gives nullptr, which each caller has to handle.
    return form && n >= 1 && n <= int(N) ? &(form->*flags)[n - 1] : nullptr;
}
}  // namespace

bool TTesterHandOverPeers::TapeReportAcknowledged(int tape)
{
    auto* f = Flag(&form_, &TfrmTester::TapeReportAcknowledged, tape);
    // A number without a flag counts as acknowledged, so nobody waits for a report that does not
    // exist.
    return !f || *f;
}

void TTesterHandOverPeers::SetTapeReportAcknowledged(int tape)
{
    // Can only set the flag; this class has no way to clear it again.
    if (auto* f = Flag(&form_, &TfrmTester::TapeReportAcknowledged, tape)) *f = true;
}

bool TTesterHandOverPeers::DetapeTapeReportAcknowledged(int tape)
{
    auto* f = Flag(&form_, &TfrmTester::DetapeTapeReportAcknowledged, tape);
    return !f || *f;
}

void TTesterHandOverPeers::SetDetapeTapeReportAcknowledged(int tape)
{
    if (auto* f = Flag(&form_, &TfrmTester::DetapeTapeReportAcknowledged, tape)) *f = true;
}

bool TTesterHandOverPeers::DetapeAbortAcknowledged(int detaper)
{
    auto* f = Flag(&form_, &TfrmTester::DetapeAbortAcknowledged, detaper);
    // As with the tape reports, an unknown detaper counts as acknowledged.
    return !f || *f;
}

void TTesterHandOverPeers::SetDetapeAbortAcknowledged(int detaper)
{
    if (auto* f = Flag(&form_, &TfrmTester::DetapeAbortAcknowledged, detaper)) *f = true;
}

// Reading does not reset the flag; the confirmation stays until ClearEndLotConfirmed is called, so
// one left over would also answer for the next lot.
bool TTesterHandOverPeers::EndLotConfirmed() { return form_.EndLotConfirmed; }

void TTesterHandOverPeers::ClearEndLotConfirmed() { form_.EndLotConfirmed = false; }

bool TTesterHandOverPeers::QMReelOption()
{
    // Reads as off when there is no QuelmMaster object.
    return form_.QuelmMaster && form_.QuelmMaster->ReelAbortFeatureNow;
}

void TTesterHandOverPeers::SendTapeReelReport(int tape) { form_.SendTapeReelReport(tape); }

void TTesterHandOverPeers::SendDetapeTapeReelReport(int tape)
{
    form_.SendDetapeTapeReelReport(tape);
}

void TTesterHandOverPeers::SendDetapeAbortReport(int detaper)
{
    form_.SendDetapeAbortReport(detaper);
}

void TTesterHandOverPeers::ProcessDetapeInfo(int detaper, int runningId, int splice, int quantity,
                                             int tape, int abortStatus)
{
    // Without a detape window the information is dropped, not stored for later.
    if (frmDetape)
        frmDetape->ProcessDetapeInfo(detaper, runningId, splice, quantity, tape, abortStatus);
}

void TTesterHandOverPeers::WriteDetapeInputRecord(int detaper, const AnsiString& detapedQuantity)
{
    // Detapers 1 to 3 map to elements 0 to 2; the check also protects the array access below.
    if (!frmDetape || detaper < 1 || detaper > 3) return;
    CDetape& d = *frmDetape->objDetape[size_t(detaper - 1)];
    // Lot, grouping and total reel quantity come from the detaper's current running record; the
    // caller supplies only the detaped quantity. The call therefore has to come while that record
    // is still the current one.
    const RunningIDRecord& r = d.Current();
    d.WriteDetapeInputRecord(int16_t(detaper), r.LotID, r.Grouping, detapedQuantity,
                             r.TotalReelQty);
}

void TTesterHandOverPeers::RestoreDetapeGroupBox(int detaper)
{
    if (!frmDetape || detaper < 1 || detaper > 3) return;
    // Puts the group box back to the standard button-face colour, then repaints it at once instead
    // of waiting for the next paint message.
    frmDetape->grpDetape[size_t(detaper - 1)]->setColor(vcl::clBtnFace);
    frmDetape->grpDetape[size_t(detaper - 1)]->Repaint();
}

bool TTesterHandOverPeers::TapeStationActivated(int tape)
{
    // Tapes 1 to 6 are known; another number, or missing settings, reads as not activated.
    if (!StationMain() || !StationMain()->GlobalVar || tape < 1 || tape > 6) return false;
    const TGlobalVariable& g = *StationMain()->GlobalVar;
    // Takes a snapshot of the six switches so that they can be indexed: tape 4 reads on[3],
    // ActivatedTS4.
    const bool on[] = {g.ActivatedTS1, g.ActivatedTS2, g.ActivatedTS3,
                       g.ActivatedTS4, g.ActivatedTS5, g.ActivatedTS6};
    return on[tape - 1];
}

void TTesterHandOverPeers::AddTestBinRecord(int station, uint32_t unitId, int testBin)
{
    // Both the window and the logger for this station may be missing; the record is then dropped
    // and the hand-over goes on.
    if (CTestBinDataLogger* logger =
            frmTestBinSummaryLog ? frmTestBinSummaryLog->Logger(station) : nullptr)
        logger->LogUnit(std::int32_t(unitId), std::int16_t(testBin));
}

void TTesterHandOverPeers::AddVisionBinRecord(int finalResult, int secondResult)
{
    // Unlike the test bins, vision results go to a single logger, so no station number is needed.
    if (frmVisionBinSummaryLog)
        frmVisionBinSummaryLog->Logger()->LogUnit(std::int16_t(finalResult),
                                                  std::int16_t(secondResult));
}

void TTesterHandOverPeers::WriteReelTapedQuantity(int tape)
{
    // Does nothing while there is no scanner window.
    if (frmScanner) frmScanner->WriteReelTapedQuantity(tape);
}
