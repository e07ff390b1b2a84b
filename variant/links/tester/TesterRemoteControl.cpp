// The QM host's remote control through serial tester 2, the host's usual tester link: its
// single-bin map is applied to the flexible bins at once, refused with the map's error code, or,
// for a location bin still in use, left to the re-assignment window of its drawer, which answers
// the host when the operator closes it.
#include "core/LogLine.h"
#include "links/tester/Tester.h"
#include "model/FlexiBin.h"
#include "platform/rtl/Strings.h"

namespace {

// What the tester answers when no map processing is bound.
constexpr int kNoMapProcessing = 99;

}  // namespace

void TfrmTester::Tester2RemoteControl(vcl::TObject*, const AnsiString& strCmd,
                                      const AnsiString& strData)
{
    if (DiagnosticsMode)
        InsertTrimmedLogLine(
            core::OneLine("Tester2: Remote Control - Received: " + strCmd + strData));
    if (strCmd != "MS") return;
    if (!FlexiBin || !FlexiBin->SorterActivated) {
        if (DiagnosticsMode)
            InsertTrimmedLogLine("Tester2: Remote Control - FlexiBin sorter option not activated!");
        return;
    }
    RemoteSingleBinMap(strData);
}

void TfrmTester::RemoteSingleBinMap(const AnsiString& data)
{
    const TQMLinks q = Links.QMLinks ? Links.QMLinks() : TQMLinks();
    const auto diagnostic = [this](const AnsiString& line) {
        if (DiagnosticsMode) InsertTrimmedLogLine(line);
    };
    const auto visible = [&q](int drawer) {
        return q.ReassignDialogVisible && q.ReassignDialogVisible(drawer);
    };
    const int machineType = Links.MachineType ? Links.MachineType() : 0;
    const bool drawers = machineType == 1 || machineType == 2;
    if (drawers && (visible(0) || visible(1))) {
        Tester2->AckRemoteControlCmd("MS", "20");
        diagnostic(
            "Tester2: Remote - RMS process error 20! Reassignment form for drawer A or B still "
            "visible.");
        return;
    }
    if (!drawers && visible(0)) {
        // The operator's window is still open: the host hears nothing until it is closed.
        diagnostic(
            "Tester2: Remote - RMS process error: Reassignment form still visible. Command "
            "ignored until user assist.");
        return;
    }
    const bool smart = FlexiBin->SmartBinActivated;
    const QMBinMapOp op = drawers ? (smart ? QMBinMapOp::DrawerABSmartBin : QMBinMapOp::DrawerAB)
                                  : (smart ? QMBinMapOp::SingleSmartBin : QMBinMapOp::Single);
    // The tester link's map text marks its bins with "," already.
    bool needA = false, needB = false;
    const int rc = q.ProcessRMS ? q.ProcessRMS(op, data, "", needA, needB) : kNoMapProcessing;
    if (rc != 0) {
        Tester2->AckRemoteControlCmd("MS", IntToStr(rc));
        diagnostic(AnsiString(drawers ? "Tester2: Remote Control - RMS for R61AB process error "
                                      : "Tester2: Remote Control - RMS process error ") +
                   IntToStr(rc) + "!");
        return;
    }
    if (!needA && !needB) {
        Tester2->AckRemoteControlCmd("MS", data + ",PR0000,QT0000,QT0000");
        return;
    }
    if (!q.ShowReassignDialog) return;
    if (needA) q.ShowReassignDialog(0, data, "Tester2");
    if (needB && drawers) q.ShowReassignDialog(1, data, "Tester2");
}
