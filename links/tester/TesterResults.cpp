// The tester form's result path (each tested unit's result to a result channel of the hand-over
// thread) and the QM host's bin maps. Everything here runs on the GUI thread.
#include "links/tester/BinMapText.h"
#include "links/tester/HandOver.h"
#include "links/tester/SingleBinMap.h"
#include "links/tester/TestTCPIP.h"
#include "links/tester/Tester.h"
#include "links/tester/TesterSerialEvents.h"
#include "model/Bin.h"
#include "model/BinSorter.h"
#include "model/FlexiBin.h"
#include "model/PgmBin.h"
#include "model/ReassignBin.h"
#include "model/ReassignBinR61AB.h"
#include "platform/rtl/Strings.h"
#include "station/Station.h"

#include <functional>
#include <optional>
#include <vector>

namespace {

constexpr char kNegative[] = "Result exchange with PLC not started because result < 0.";
constexpr char kTcpNegative[] = "TCPIP result exchange with PLC not started because result < 0.";
constexpr char kRefused[] = "Cannot start executing result exchange with PLC.";
// ArmResultChannel tells TCP refusals from serial ones by comparing the pointer with this array,
// so callers must pass the constant itself, not a copy of its text.
constexpr char kTcpRefused[] = "Cannot start executing TCPIP result exchange with PLC.";
// Drawer B's bins follow drawer A's in the numbering: the twin of bin i is i + kDrawerBins.
constexpr int kDrawerBins = binmap::DrawerBins;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Binding

void TfrmTester::BindResultPath()
{
    using namespace std::placeholders;
    // The QM host's remote-control "MF" and "MS" reach the map processing through these.
    QMBindings.ProcessRMF = [this](const AnsiString& d) { return int(ProcessRMF(d)); };
    // The handlers return unsigned short and the bindings int. The callers take 0 as success and
    // send any other value to the host as an error code.
    QMBindings.ProcessRMFR61AB = [this](const AnsiString& d) { return int(ProcessRMFR61AB(d)); };
    QMBindings.ProcessRMFSmartBin = [this](const AnsiString& d) {
        return int(ProcessRMFSmartBin(d));
    };
    QMBindings.ProcessRMFR61ABSmartBin = [this](const AnsiString& d) {
        return int(ProcessRMFR61ABSmartBin(d));
    };
    // The flag goes through by reference, because RemoteSingleBinMap decides from it whether to
    // reply at once or to open the reassignment.
    QMBindings.ProcessRMS = [this](const AnsiString& d, bool& need) {
        return int(ProcessRMS(d, need));
    };
    QMBindings.ProcessRMSSmartBin = [this](const AnsiString& d, bool& need) {
        return int(ProcessRMSSmartBin(d, need));
    };
    // The two flags stand for drawers A and B in that order, and swapping them would open the form
    // of the wrong drawer.
    QMBindings.ProcessRMSR61AB = [this](const AnsiString& d, bool& a, bool& b) {
        return int(ProcessRMSR61AB(d, a, b));
    };
    QMBindings.ProcessRMSR61ABSmartBin = [this](const AnsiString& d, bool& a, bool& b) {
        return int(ProcessRMSR61ABSmartBin(d, a, b));
    };
    // This covers testers 1, 3, 5 and 6; the plain results of testers 2 and 4 are bound separately
    // below, since the shared binding leaves them out.
    testerform::BindSerialResults(*this);
    Tester2->OnBinResult = std::bind(&TfrmTester::Tester2BinResult, this, _1, _2, _3);
    Tester4->OnBinResult = std::bind(&TfrmTester::Tester4BinResult, this, _1, _2, _3);
    // The mirrors the hand-over thread reads.
    cbTesterTCPIPResultDiagnostic->OnClick = [this](vcl::TObject*) {
        // The click copies the box's state on the GUI thread, so the hand-over thread can read the
        // copy instead of the control.
        TCPIPDiagnosticMirror = cbTesterTCPIPResultDiagnostic->Checked();
    };
    cbQMDatalogDiagnostic->OnClick = [this](vcl::TObject*) {
        DatalogDiagnosticMirror = cbQMDatalogDiagnostic->Checked();
    };
}

// ---------------------------------------------------------------------------------------------
// Result path

void TfrmTester::ArmResultChannel(int channel, int bin, int binType, const AnsiString& label,
                                  const char* refusal)
{
    // Stays false when there is no hand-over thread or the channel is unknown, so both cases are
    // reported like a refusal by the thread itself.
    bool armed = false;
    if (HandOverThread) {
        switch (channel) {
            case 1:
                armed = HandOverThread->StartTestResultTransfer1(bin, binType);
                break;
            case 2:
                armed = HandOverThread->StartTestResultTransfer2(bin, binType);
                break;
            case 3:
                armed = HandOverThread->StartTestResultTransfer3(bin, binType);
                break;
            case 4:
                armed = HandOverThread->StartTestResultTransfer4(bin, binType);
                break;
            default:
                break;
        }
    }
    // This check must come before the table is indexed. A channel outside the table has no memory
    // of earlier refusals, so each of its refusals is logged.
    if (channel < 1 || channel >= int(resultRefusalTold_.size())) {
        if (!armed) AddLogLine(label, refusal);
        return;
    }
    // Each channel remembers the last refused bin twice, once for serial refusals and once for TCP
    // ones, so that one kind does not silence the other.
    std::optional<int>& told = resultRefusalTold_[size_t(channel)][refusal == kTcpRefused];
    if (armed) {
        // A successful start clears both memories of the channel, so the next refusal is logged
        // even if it concerns the same bin as before.
        resultRefusalTold_[size_t(channel)] = {};
    } else if (told != bin) {
        // Only a change of bin is logged, to keep a blocked channel from filling the log. Refusals
        // of bins 5, 5, 7, 5 give three lines: the second 5 is silent, the last one is told again
        // because 7 replaced it.
        told = bin;
        AddLogLine(label, refusal);
    }
}

// Serial results are written through the trimming writer: a tester sends thousands an hour,
// and the log must stay bounded while the diagnostic box is left on.
void TfrmTester::EscHResult(TMC300B* tester, bool resultOnly, int channel, const char* prefix,
                            const char* label, bool good, int bin)
{
    if (!FlexiBin) return;
    // Only tester type 1 hands results over here. Other types just get a diagnostic line, and not
    // even that on a link set to results only.
    if (tester->TesterType != 1) {
        if (!resultOnly && DiagnosticsMode)
            InsertTrimmedLogLine("Bin " + IntToStr(bin) + (good ? ": Good" : ": Reject"));
        return;
    }
    if (!resultOnly) return;
    // The line is written before the activation check and the sign check, so the results can be
    // watched while the hand-over is switched off.
    if (cbTesterRS232ResultDiagnostic->Checked())
        InsertTrimmedLogLine(Trim(AnsiString(prefix) + "BinResult=" + IntToStr(bin) +
                                  "; TestResult=" + (good ? "Good" : "Reject")));
    if (!FlexiBin->RS232TestResultActivated) return;
    // Negative numbers must stop here, before the lookup, so that they neither reach
    // GetLocationBin nor arm a channel.
    if (bin < 0) {
        AddLogLine(label, kNegative);
        return;
    }
    // The second argument is fixed to true where ChecksumResult passes its checksum verdict. The
    // good flag goes no further than the log lines, and the bin number alone picks the location.
    ArmResultChannel(channel, FlexiBin->GetLocationBin(bin, true), 0, label, kRefused);
}

// Common path of the four RS232 results that carry a checksum. The prefix opens the diagnostic
// line, while the label names the source of the messages about negative and refused results.
void TfrmTester::ChecksumResult(int channel, const char* prefix, const char* label, int bin,
                                int csValue, int csSize, bool valid)
{
    if (!FlexiBin) return;
    // Only the low byte of the checksum is shown: 300 appears as 44 and -1 as 255. This affects
    // the log line alone.
    if (cbTesterRS232ResultDiagnostic->Checked())
        InsertTrimmedLogLine(Trim(AnsiString(prefix) + "BinResult=" + IntToStr(bin) + "; CSValue=" +
                                  IntToStr(csValue & 255) + "; CSSize=" + IntToStr(csSize) +
                                  "; ValidCS=" + (valid ? "Yes" : "No")));
    if (!FlexiBin->RS232TestResultActivated) return;
    if (bin < 0) {
        AddLogLine(label, kNegative);
        return;
    }
    // The checksum verdict matters only to the plain lookup; the smart bin lookup gets nothing but
    // the bin number.
    const int location = FlexiBin->SmartBinActivated ? FlexiBin->GetLocationBinSmartBin(bin)
                                                     : FlexiBin->GetLocationBin(bin, valid);
    ArmResultChannel(channel, location, 0, label, kRefused);
}

// The link number is also the number of the result channel, so links 1 to 4 share their channels
// with the serial testers.
void TfrmTester::TcpResult(int link, int bin)
{
    if (!FlexiBin) return;
    // Links 3 and 4 write their diagnostic line under their own name and report under the name of
    // their channel.
    const AnsiString diagnostic = "Tester" + IntToStr(link);
    const char* label = kChannelLabel[link];
    if (cbTesterTCPIPResultDiagnostic->Checked())
        AddLogLine(diagnostic, Trim(diagnostic + ": TcpBinResult=" + IntToStr(bin)));
    // Smart bin results use the serial texts, so their refusals share the channel's serial memory
    // in ArmResultChannel. A bin already told there by a serial tester is not logged a second
    // time.
    if (FlexiBin->SmartBinActivated) {
        if (bin < 0) {
            AddLogLine(label, kNegative);
            return;
        }
        ArmResultChannel(link, FlexiBin->GetLocationBinSmartBin(bin), 0, label, kRefused);
        return;
    }
    if (bin < 0) {
        AddLogLine(label, kTcpNegative);
        return;
    }
    // GetSorterBin takes this as a reference and runs before the value is used below, so the call
    // must stay ahead of ArmResultChannel.
    int kind = 0;
    const int sorterBin = FlexiBin->GetSorterBin(bin, kind);
    // The bin type goes along only for links 1 and 3, and only while SETVARType is 0. Link 2, for
    // example, hands over type 0 whatever GetSorterBin put in kind.
    const bool typed = (link == 1 || link == 3) && TTestTCPIP::SETVARType == 0;
    ArmResultChannel(link, sorterBin, typed ? kind : 0, label, kTcpRefused);
}

// Without a FlexiBin the result-only flag is simply false, and EscHResult returns before using it.
void TfrmTester::Tester1BinResult(vcl::TObject*, bool vTestResult, int vBinNumber)
{
    EscHResult(Tester1, FlexiBin && FlexiBin->ActivateTester1ForTestResultOnly, 1,
               "Tester 1: ", "Tester1", vTestResult, vBinNumber);
}

// Tester 3 feeds channel 2, not 3, both for plain results and for those with a checksum.
void TfrmTester::Tester3BinResult(vcl::TObject*, bool vTestResult, int vBinNumber)
{
    EscHResult(Tester3, FlexiBin && FlexiBin->ActivateTester3ForTestResultOnly, 2,
               "Tester 3: ", "Tester3", vTestResult, vBinNumber);
}

// Testers 2 and 4 never hand their plain results over.
void TfrmTester::Tester2BinResult(vcl::TObject*, bool vTestResult, int vBinNumber)
{
    // The line does not name the tester, so the entries of testers 2 and 4 look alike, such as
    // "Bin 7: Good".
    if (DiagnosticsMode)
        InsertTrimmedLogLine("Bin " + IntToStr(vBinNumber) + (vTestResult ? ": Good" : ": Reject"));
}

void TfrmTester::Tester4BinResult(vcl::TObject* Sender, bool vTestResult, int vBinNumber)
{
    Tester2BinResult(Sender, vTestResult, vBinNumber);
}

// The serial testers are packed onto the channels without gaps: testers 1, 3, 5 and 6 feed
// channels 1, 2, 3 and 4. The channel number is therefore not the tester number, and the two must
// not be mixed up when a handler is added.
void TfrmTester::Tester1RS232BinResultV2(vcl::TObject*, int BinResultNumber, int CheckSumValue,
                                         int CheckSumSize, bool ValidCheckSum)
{
    ChecksumResult(1, "Tester 1: ", "Tester1", BinResultNumber, CheckSumValue, CheckSumSize,
                   ValidCheckSum);
}

void TfrmTester::Tester3RS232BinResult(vcl::TObject*, int BinResultNumber, int CheckSumValue,
                                       int CheckSumSize, bool ValidCheckSum)
{
    ChecksumResult(2, "Tester 3: ", "Tester2", BinResultNumber, CheckSumValue, CheckSumSize,
                   ValidCheckSum);
}

// Tester 5 feeds channel 3, the one TCP link 3 uses as well.
void TfrmTester::Tester5RS232BinResult(vcl::TObject*, int BinResultNumber, int CheckSumValue,
                                       int CheckSumSize, bool ValidCheckSum)
{
    ChecksumResult(3, "Tester 5: ", "Tester4", BinResultNumber, CheckSumValue, CheckSumSize,
                   ValidCheckSum);
}

void TfrmTester::Tester6RS232BinResult(vcl::TObject*, int BinResultNumber, int CheckSumValue,
                                       int CheckSumSize, bool ValidCheckSum)
{
    ChecksumResult(4, "Tester 6: ", "Tester5", BinResultNumber, CheckSumValue, CheckSumSize,
                   ValidCheckSum);
}

// Unlike the serial testers, a TCP link keeps its own number as its channel.
void TfrmTester::TcpTester1BinResult(int bin) { TcpResult(1, bin); }
void TfrmTester::TcpTester2BinResult(int bin) { TcpResult(2, bin); }
void TfrmTester::TcpTester3BinResult(int bin) { TcpResult(3, bin); }
void TfrmTester::TcpTester4BinResult(int bin) { TcpResult(4, bin); }

// ---------------------------------------------------------------------------------------------
// The QM host's bin maps

bool TfrmTester::DualDrawerMachine() const
{
    // Types 1 and 2 count as dual-drawer machines. Both map commands ask this each time, and the
    // answer selects the processing and, for single maps, how a form still open is answered.
    const int type = QMMachineType();
    return type == 1 || type == 2;
}

// The two flags span the four full-map handlers below, which differ in nothing else. Each call
// builds a new target, so the sorter, its bin count and the diagnostics setting are those of the
// moment.
unsigned short TfrmTester::FullMap(const AnsiString& mapText, bool dualDrawer, bool smartBin)
{
    return BinMapTarget().FullMap(mapText, dualDrawer, smartBin);
}

unsigned short TfrmTester::ProcessRMF(const AnsiString& mapText)
{
    return FullMap(mapText, false, false);
}

unsigned short TfrmTester::ProcessRMFR61AB(const AnsiString& mapText)
{
    return FullMap(mapText, true, false);
}

unsigned short TfrmTester::ProcessRMFSmartBin(const AnsiString& mapText)
{
    return FullMap(mapText, false, true);
}

unsigned short TfrmTester::ProcessRMFR61ABSmartBin(const AnsiString& mapText)
{
    return FullMap(mapText, true, true);
}

// Gathers what the map processing needs from the form. The callbacks capture the form, so the
// target must not outlive it; the callers here use it as a temporary for a single map.
TSingleBinMap TfrmTester::BinMapTarget()
{
    TSingleBinMap m;
    m.FlexiBin = FlexiBin;
    m.BinSorter = BinSorter;
    m.SorterBinCount = SorterBinCount;
    m.DiagnosticsMode = DiagnosticsMode;
    // The processing gets two ways to write: this one names a source, while TopLine goes through
    // the trimming writer.
    m.LogLine = [this](const AnsiString& source, const AnsiString& text) {
        AddLogLine(source, text);
    };
    m.TopLine = [this](const AnsiString& line) { InsertTrimmedLogLine(line); };
    // Without a hand-over thread this reports false, the same answer as a start the thread
    // refuses.
    m.StartFullBinMapTransfer = [this] {
        return HandOverThread && HandOverThread->StartFullBinMapTransfer();
    };
    return m;
}

// The flag is the second result beside the return code. It counts only when the code is 0, as the
// caller replies with the error and returns before looking at it.
unsigned short TfrmTester::SingleMap(const AnsiString& mapText, bool& needsReassignment,
                                     bool smartBin)
{
    return BinMapTarget().SingleMap(mapText, needsReassignment, smartBin);
}

unsigned short TfrmTester::ProcessRMS(const AnsiString& mapText, bool& needsReassignment)
{
    return SingleMap(mapText, needsReassignment, false);
}

unsigned short TfrmTester::ProcessRMSSmartBin(const AnsiString& mapText, bool& needsReassignment)
{
    return SingleMap(mapText, needsReassignment, true);
}

// Same as SingleMap but with one flag for each drawer, since a single map can call for a
// reassignment in A, in B or in both.
unsigned short TfrmTester::SingleMapDualDrawer(const AnsiString& mapText, bool& needsA,
                                               bool& needsB, bool smartBin)
{
    return BinMapTarget().SingleMapDualDrawer(mapText, needsA, needsB, smartBin);
}

unsigned short TfrmTester::ProcessRMSR61AB(const AnsiString& mapText, bool& needsReassignmentA,
                                           bool& needsReassignmentB)
{
    return SingleMapDualDrawer(mapText, needsReassignmentA, needsReassignmentB, false);
}

unsigned short TfrmTester::ProcessRMSR61ABSmartBin(const AnsiString& mapText,
                                                   bool& needsReassignmentA,
                                                   bool& needsReassignmentB)
{
    return SingleMapDualDrawer(mapText, needsReassignmentA, needsReassignmentB, true);
}

// Asks the host for its full map only while no location map is held, so a map in place is not
// requested again. The request travels through the acknowledge call, with "EQ" as the command and
// "RMF" as the data.
void TfrmTester::RequestFullBinMap()
{
    if (!FlexiBin || FlexiBin->HasLocationMap()) return;
    Tester2->AckRemoteControlCmd("EQ", "RMF");
    if (DiagnosticsMode)
        InsertTrimmedLogLine("Tester2: Requested RMF since previously not assigned.");
}

// Each location's program bin takes the location, and the location's bin (and on dual-drawer
// machines its drawer-B twin) the program bin's kind and name.
void TfrmTester::ApplyDefinitions(int locations, bool drawerB)
{
    if (!FlexiBin || !BinSorter) return;
    for (int i = 1; i <= locations; ++i) {
        // Zero or less means that the location has no program bin. The sign is tested before the
        // cast, as a negative number would turn into a huge unsigned one.
        const int pb = FlexiBin->GetLocationBinPgmBin(i);
        CPgmBin* pgm = pb > 0 ? BinSorter->GetPgmBin(unsigned(pb)) : nullptr;
        if (!pgm) continue;
        // If two locations name the same program bin, the later one stays recorded here, though
        // the bins of both still take its kind and name.
        pgm->AssignedLocationBin = i;
        // The second entry is drawer B's twin, or 0 when there is no drawer B, which the test
        // below skips. Location 3 thus sets bin 3 and, with drawer B, also bin 3 + kDrawerBins.
        for (int bin : {i, drawerB ? i + kDrawerBins : 0})
            if (CBin* b = bin > 0 ? BinSorter->GetBin(unsigned(bin)) : nullptr)
                b->SetKind(pgm->BinType, pgm->BinName);
    }
}

// The return value is always 0, even when nothing could be applied for want of a FlexiBin or
// sorter, so it does not show whether bins were changed.
unsigned short TfrmTester::ApplySmartBinDefinitions()
{
    ApplyDefinitions(SorterBinCount, false);
    return 0;
}

// Only drawer A's locations are walked; drawer B is filled through the twins, so a higher count
// would run the twins past its end.
unsigned short TfrmTester::ApplySmartBinDefinitionsDualDrawer()
{
    ApplyDefinitions(kDrawerBins, true);
    return 0;
}

// ---- Tester2's "MF" and "MS" ----

void TfrmTester::RemoteFullBinMap(const AnsiString& strData)
{
    if (!FlexiBin) return;
    // A single character counts as no data, just like an empty string. The host still gets an
    // answer, and the map in place stays untouched.
    if (strData.size() <= 1) {
        Tester2->AckRemoteControlCmdNoData("MF");
        if (DiagnosticsMode) InsertTrimmedLogLine("Tester2: Remote Control - RMF have no data.");
        return;
    }
    const bool dual = DualDrawerMachine();
    // Through the bindings, which the form points at its own map processing.
    const TTesterQMBindings::FullMap& process =
        FlexiBin->SmartBinActivated
            ? (dual ? QMBindings.ProcessRMFR61ABSmartBin : QMBindings.ProcessRMFSmartBin)
            : (dual ? QMBindings.ProcessRMFR61AB : QMBindings.ProcessRMF);
    // An unset binding is not called but yields a code of its own, which then takes the same way
    // as a code from the processing.
    const int rc = process ? process(strData) : TTesterQMBindings::kNoMapProcessing;
    // Success is acknowledged by sending the host its own map text back, a failure by the number
    // alone, such as "11".
    if (rc == 0) {
        Tester2->AckRemoteControlCmd("MF", strData);
        return;
    }
    // Nothing of a refused map was applied; a map already in place (11) is dropped too, so the
    // host's next full map is taken without waiting for a new lot.
    FlexiBin->ClearLocationMap();
    Tester2->AckRemoteControlCmd("MF", IntToStr(rc));
    if (DiagnosticsMode)
        InsertTrimmedLogLine("Tester2: Remote Control - RMF process error " + IntToStr(rc) + "!");
}

void TfrmTester::RemoteSingleBinMap(const AnsiString& strData)
{
    if (!FlexiBin) return;
    // The reply to a finished single map is the host's text with fixed fields added: data "X"
    // gives "X,PR0000,QT0000,QT0000".
    const AnsiString done = strData + ",PR0000,QT0000,QT0000";
    const auto diagnostic = [&](const AnsiString& line) {
        if (DiagnosticsMode) InsertTrimmedLogLine(line);
    };
    // A bound OpenReassignment replaces the forms entirely. The form is a generic parameter
    // because the two drawers have forms of different types, and drawer 0 stands for A, 1 for B.
    const auto open = [&](int drawer, auto* form) {
        if (QMBindings.OpenReassignment) {
            QMBindings.OpenReassignment(drawer, strData, "Tester2");
            return;
        }
        if (!form) return;
        // The map text and the requester are set before Show, so the form already has them when it
        // appears.
        form->RemoteData = strData;
        form->RequestingTester = "Tester2";
        form->Show();
    };
    if (DualDrawerMachine()) {
        // Checked before the processing, so that a new map changes nothing while the user is still
        // busy with an earlier reassignment. One open form is enough to refuse the map for both
        // drawers.
        if ((frmReassignBin && frmReassignBin->Visible()) ||
            (frmReassignBinR61AB && frmReassignBinR61AB->Visible())) {
            Tester2->AckRemoteControlCmd("MS", "20");
            diagnostic(
                "Tester2: Remote - RMS process error 20! Reassignment form for drawer A or "
                "B still visible.");
            return;
        }
        // Both start as false so that a processing which leaves them alone leads straight to the
        // final reply.
        bool needA = false, needB = false;
        const TTesterQMBindings::SingleMapAB& process = FlexiBin->SmartBinActivated
                                                            ? QMBindings.ProcessRMSR61ABSmartBin
                                                            : QMBindings.ProcessRMSR61AB;
        const int rc =
            process ? process(strData, needA, needB) : TTesterQMBindings::kNoMapProcessing;
        if (rc != 0) {
            Tester2->AckRemoteControlCmd("MS", IntToStr(rc));
            diagnostic("Tester2: Remote Control - RMS for R61AB process error " + IntToStr(rc) +
                       "!");
            return;
        }
        // The final reply is sent from here only if neither drawer needs the user. With a
        // reassignment due, the host's text is passed on to it instead, and this method sends no
        // reply.
        if (!needA && !needB) Tester2->AckRemoteControlCmd("MS", done);
        // These are two separate tests, not alternatives: when both drawers need it, both
        // reassignments are opened, A first.
        if (needA) open(0, frmReassignBin);
        if (needB) open(1, frmReassignBinR61AB);
        return;
    }
    // A single-drawer machine gives the host no reply in this case, whereas a dual-drawer one
    // answers with error 20.
    if (frmReassignBin && frmReassignBin->Visible()) {
        diagnostic(
            "Tester2: Remote - RMS process error: Reassignment form still visible. "
            "Command ignored until user assist.");
        return;
    }
    bool need = false;
    const TTesterQMBindings::SingleMap& process =
        FlexiBin->SmartBinActivated ? QMBindings.ProcessRMSSmartBin : QMBindings.ProcessRMS;
    const int rc = process ? process(strData, need) : TTesterQMBindings::kNoMapProcessing;
    // Unlike a refused full map, a refused single map does not clear the location map, so the
    // assignments in place stay valid.
    if (rc != 0) {
        Tester2->AckRemoteControlCmd("MS", IntToStr(rc));
        diagnostic("Tester2: Remote Control - RMS process error " + IntToStr(rc) + "!");
        return;
    }
    // Here too the final reply and the reassignment exclude each other, so the host is not told
    // that a map is done while the user still has to act.
    if (need)
        open(0, frmReassignBin);
    else
        Tester2->AckRemoteControlCmd("MS", done);
}
