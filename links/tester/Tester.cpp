#include "links/tester/Tester.h"

#include "core/GButton.h"
#include "links/tester/HandOver.h"
#include "links/tester/TesterHandOverPeers.h"
#include "model/BinSorter.h"
#include "model/HandlerBinSorter.h"
#include "model/HighYieldBinSorter.h"
#include "model/LotInfo.h"
#include "model/OtherRejectBinSorter.h"
#include "model/VisionRejectBinSorter.h"
#include "platform/vcl/Design.h"
#include "ui/main/MainForm.h"

TfrmTester* frmTester = nullptr;

namespace {
constexpr int kTrimmedLogLines = 50;
}

TfrmTester::TfrmTester(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    Build(*this,
          FormRow("frmTester")
              .Caption("Test Equipment")
              .FormStyle(fsMDIChild)
              .WindowState(wsMaximized)
              .Bounds(0, 0, 800, 430),
          {VCL_ROW(txtRETester).Align(alClient).Font("Courier New", -13).Init([](TRichEdit& e) {
               e.setPlainText(true);
               e.setReadOnly(true);
           }),
           VCL_ROW(pnlTop).Caption("").Align(alTop).Bounds(0, 0, 800, 45),
           VCL_ROW(btnClose)
               .In("pnlTop")
               .Caption("Close")
               .Bounds(8, 8, 90, 30)
               .OnClick(&TfrmTester::btnCloseClick),
           VCL_ROW(btnClear)
               .In("pnlTop")
               .Caption("Clear Data")
               .Bounds(104, 8, 90, 30)
               .OnClick(&TfrmTester::btnClearClick),
           VCL_ROW(cbTesterRS232ResultDiagnostic)
               .In("pnlTop")
               .Caption("RS232 Comm. Diagnostic")
               .Hint("To activate diagnostic mode to display RS232 test result if this option is "
                     "selected")
               .ShowHint(true)
               .Bounds(208, 4, 170, 17),
           VCL_ROW(cbTesterTCPIPResultDiagnostic)
               .In("pnlTop")
               .Caption("TCPIP Comm. Diagnostic")
               .Hint("To activate diagnostic mode to display TCPIP test result if this option is "
                     "selected")
               .ShowHint(true)
               .Bounds(208, 24, 170, 17),
           VCL_ROW(cbQMDatalogDiagnostic)
               .Caption("Datalog Diagnostic")
               .Hint("To activate diagnostic mode to display TCPIP QM Datalog if this option is "
                     "selected")
               .ShowHint(true)
               .Bounds(392, 4, 150, 17)
               .In("pnlTop")});

    DiagnosticsMode = false;
    const int machineType = frmMainForm ? frmMainForm->MachineType : 0;
    SorterBinCount = (machineType == 4 || machineType == 5) ? 256 : 128;
    CreateModel(machineType);
    CreateHandOverThread();
}

TfrmTester::~TfrmTester()
{
    StopHandOverThread();
    FreeModel();
}

// Step 22 of the construction: the thread runs at once but does nothing while HandoverHold is set.
// The flexible bin assignment is not built yet: the thread goes without one (nothing to write at a
// bin map transfer).
void TfrmTester::CreateHandOverThread()
{
    HandOverPeers = std::make_unique<TTesterHandOverPeers>();
    HandOverThread = new tManageXmtTestResultWtPLC(
        false, frmMainForm ? frmMainForm->PLCUserSettings.get() : nullptr,
        frmMainForm ? frmMainForm->PLCReadDB53.get() : nullptr, static_cast<CFlexiBin*>(nullptr),
        HandOverPeers.get());
}

// Joined, not left running: after this no job runs, and nothing it uses may go before it.
void TfrmTester::StopHandOverThread()
{
    if (HandOverThread) HandOverThread->Terminate();
    delete HandOverThread;
    HandOverThread = nullptr;
}

// The model in the order each part needs the ones before it. A failure inside one of the model
// constructors reports itself and is not caught here.
void TfrmTester::CreateModel(int machineType)
{
    BinSorter = new CBinSorter(unsigned(SorterBinCount));
    BinSorter->NameBinsForMachineType(machineType);
    OtherRejectBinSorter = new COtherRejectBinSorter(400);
    OtherRejectBinSorter->NameBins();
    LotInfo = new CLotInfo();
    HighYieldBinSorter = new CHighYieldBinSorter(40);
    HighYieldBinSorter->NameBins();
    VisionRejectBinSorter = new CVisionRejectBinSorter(40);
    VisionRejectBinSorter->NameBins();
    HandlerBinSorter = new CHandlerBinSorter(82);
    HandlerBinSorter->NameBins();
}

void TfrmTester::FreeModel()
{
    delete BinSorter;
    BinSorter = nullptr;
    delete OtherRejectBinSorter;
    OtherRejectBinSorter = nullptr;
    delete LotInfo;
    LotInfo = nullptr;
    delete HighYieldBinSorter;
    HighYieldBinSorter = nullptr;
    delete VisionRejectBinSorter;
    VisionRejectBinSorter = nullptr;
    delete HandlerBinSorter;
    HandlerBinSorter = nullptr;
}

void TfrmTester::FormClose(vcl::TObject*, vcl::TCloseAction& Action) { Action = vcl::caMinimize; }

void TfrmTester::FormDestroy(vcl::TObject*)
{
    StopHandOverThread();
    FreeModel();
}

void TfrmTester::btnCloseClick(vcl::TObject*) { Close(); }

void TfrmTester::btnClearClick(vcl::TObject*) { txtRETester->Clear(); }

void TfrmTester::InsertLogLine(const AnsiString& line) { txtRETester->Lines()->Insert(0, line); }

void TfrmTester::InsertTrimmedLogLine(const AnsiString& line)
{
    auto* lines = txtRETester->Lines();
    while (lines->Count() > kTrimmedLogLines) lines->Delete(lines->Count() - 1);
    lines->Insert(0, line);
}
