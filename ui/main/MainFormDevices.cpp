// The main window's reach into the other windows, bound in one place. What a window does not have
// yet is left empty here and so is a step that does nothing; each such gap is listed in
// ui/main/README.md ("Start-up steps still to come").
#include "ui/main/MainFormDevices.h"

#include "lifespan/LifespanCounter.h"
#include "links/scan/DetapeForm.h"
#include "links/scan/Scanner.h"
#include "links/tester/CommUnitIDTester.h"
#include "links/tester/Tester.h"
#include "links/vision/TestBinSummaryLog.h"
#include "links/vision/Vision.h"
#include "links/vision/VisionBinSummaryLog.h"
#include "model/ReassignBin.h"
#include "model/ReassignBinR61AB.h"
#include "ui/bins/DisplayBinsQty.h"
#include "ui/main/ErrHistory.h"
#include "ui/main/ErrorMsg.h"
#include "ui/main/SystemLog.h"
#include "ui/manual/ManualMode.h"
#include "ui/setup/MachineDataSetup.h"

namespace {

// Turns a start window's enumerator into the matching global form pointer. The pointer is read at
// each call, so the result is null until that form exists, and ShowWindow below tests for this
// before using it.
vcl::TForm* StartWindowForm(TStartWindow window)
{
    switch (window) {
        case TStartWindow::ErrorMsg:
            return frmErrorMsg;
        case TStartWindow::ErrHistory:
            return frmErrHistory;
        case TStartWindow::ManualMode:
            return frmManualMode;
        case TStartWindow::LifespanCounter:
            return frmLifespanCounter;
        case TStartWindow::Tester:
            return frmTester;
        case TStartWindow::Scanner:
            return frmScanner;
        case TStartWindow::Vision:
            return frmVision;
        case TStartWindow::MachineDataSetup:
            return frmMachineDataSetup;
        case TStartWindow::SystemLog:
            return frmSystemLog;
        case TStartWindow::TestBinSummaryLog:
            return frmTestBinSummaryLog;
        case TStartWindow::VisionBinSummaryLog:
            return frmVisionBinSummaryLog;
        case TStartWindow::DisplayBinsQty:
            return frmDisplayBinsQty;
        case TStartWindow::Detape:
            return frmDetape;
    }
    // Reached only by a value that matches no enumerator above; the caller then treats it like a
    // window that does not exist.
    return nullptr;
}

// Picks the open method from a table of member pointers instead of six branches. Testers count
// from 1 and the table from 0, so tester 3 takes open[2], which is OpenTester3Port. A missing
// tester window or a number out of range answers false, the same as a port that did not open.
bool OpenTester(int tester)
{
    if (!frmTester) return false;
    bool (TfrmTester::*open[6])() = {&TfrmTester::OpenTester1Port, &TfrmTester::OpenTester2Port,
                                     &TfrmTester::OpenTester3Port, &TfrmTester::OpenTester4Port,
                                     &TfrmTester::OpenTester5Port, &TfrmTester::OpenTester6Port};
    // Must stay ahead of the indexing: tester 0 would read open[-1] and tester 7 would read
    // open[6], both outside the table.
    if (tester < 1 || tester > 6) return false;
    return (frmTester->*open[tester - 1])();
}

}  // namespace

// Builds the table of calls by value. The lambdas capture nothing and read the global form
// pointers when they run, so the table may be built before the windows exist and follows a pointer
// that changes later. Fields not assigned here stay empty, and calling an empty std::function
// throws std::bad_function_call, so a caller has to test a field first.
TMainFormDevices ProgramDevices()
{
    TMainFormDevices d;
    d.ShowWindow = [](TStartWindow window, vcl::TWindowState state) {
        vcl::TForm* form = StartWindowForm(window);
        if (!form) return;
        // Here wsNormal is a request to hide, so the form's own window state is left as it was.
        if (state == vcl::wsNormal) {
            form->Hide();
            return;
        }
        form->Show();
        form->setWindowState(state);
    };
    d.OpenTesterPort = OpenTester;
    d.UnitIDTesterActivated = [] {
        return frmTester && frmTester->CommUnitIDTester1 && frmTester->CommUnitIDTester1->Activated;
    };
    d.OpenUnitIDTesterPort = [] { return frmTester && frmTester->OpenUnitIDTesterPort(); };
    d.OpenVisionPort = [](int vision) {
        if (!frmVision) return false;
        // Any number other than 1 goes to the second port, so callers should pass only 1 or 2.
        return vision == 1 ? frmVision->OpenVision1Port() : frmVision->OpenVision2Port();
    };
    d.SetVision1LogFolder = [](const AnsiString& folder) {
        if (frmVision) frmVision->SetVisionLogDirectory(folder);
    };
    // Tester 1's logger stands for all six: the module setup switches them together.
    d.TestBinLoggerActivated = [] {
        CTestBinDataLogger* logger =
            frmTestBinSummaryLog ? frmTestBinSummaryLog->Logger(1) : nullptr;
        return logger && logger->Activated();
    };
    d.VisionBinLoggerActivated = [] {
        return frmVisionBinSummaryLog && frmVisionBinSummaryLog->Logger()->Activated();
    };
    d.ErrorWindowVisible = [] { return frmErrorMsg && frmErrorMsg->Visible(); };
    // Either of the two reassign windows is enough, and one that does not exist counts as not
    // visible.
    d.ReassignBinWindowVisible = [] {
        return (frmReassignBin && frmReassignBin->Visible()) ||
               (frmReassignBinR61AB && frmReassignBinR61AB->Visible());
    };
    d.BlinkCategoryPicture = [] {
        if (frmErrorMsg) frmErrorMsg->BlinkCategoryPicture();
    };
    d.AutoSaveErrorHistory = [](char shift) {
        if (frmErrHistory) frmErrHistory->AutoSaveForShift(shift);
    };
    // Every change audit goes to the audit-trail window, which writes it to disk as it comes.
    d.AddAuditLine = [](const AnsiString& line) {
        // Without the window the line is dropped; nothing here keeps it for later.
        if (frmSystemLog) frmSystemLog->AddLogLine(line);
    };
    return d;
}
