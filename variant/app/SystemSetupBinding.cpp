// The system setup window bound to its parts; its pages' own hooks are in
// app/SystemSetupTcpBinding.cpp and app/SystemSetupDeviceBinding.cpp.
#include "app/SystemSetupBinding.h"

#include "app/MachineLogBinding.h"
#include "app/MainForm.h"
#include "reports/VarianceCount.h"
#include "links/scan/Scanner.h"
#include "links/tester/MC300B.h"
#include "links/tester/Tester.h"
#include "ui/lot/StartLot.h"
#include "ui/setup/SystemSetupForm.h"

namespace {

TMC300B* SerialTester(int n) { return frmTester ? frmTester->TesterLink(n) : nullptr; }

}  // namespace

CBinBarcode* SystemSetupBinBarcode()
{
    return frmSystemSetupForm ? frmSystemSetupForm->BinBarcode.get() : nullptr;
}

void BindSystemSetup()
{
    if (!frmSystemSetupForm) return;
    TSystemSetupFormLinks& l = frmSystemSetupForm->Links;
    if (frmMainForm) {
        l.Plc = frmMainForm->PCPLC.get();
        l.Settings = frmMainForm->GlobalVariable.get();
    }
    if (frmStartLot) l.Tape = frmStartLot->Links.Tape;
    if (frmTester) l.FlexiBin = frmTester->FlexiBin;
    if (TfrmVarianceCount) l.CountEngine = TfrmVarianceCount->VarianceCount.get();
    l.MachineType = ProgramMachineType;
    l.TesterType = [](int n) {
        const TMC300B* link = SerialTester(n);
        return link ? int(link->TesterType.load()) : -1;
    };
    l.SetTesterType = [](int n, int type) {
        if (TMC300B* link = SerialTester(n)) link->TesterType = static_cast<unsigned char>(type);
    };
    l.ScanProcessor = [](int station) -> CProcessBarcode* {
        return frmScanner ? frmScanner->Processor(station) : nullptr;
    };
    // The program's normal shut-down, as the main window's Exit runs it: refused while the
    // machine runs.
    l.ExitProgram = [] {
        if (frmMainForm) frmMainForm->mnuExitClick(nullptr);
    };
    BindSystemSetupTcp(l);
    BindSystemSetupDevices(l);
}
