// The variant machine data setup window bound to its peers, and the windows that reach it.
// Still unbound, listed in bindings/Unbound.def: the main window's tape-station panels.
#include "app/MachineDataSetupBinding.h"

#include "app/MainForm.h"
#include "app/StartLotBinding.h"
#include "core/GlobalVariable.h"
#include "links/tester/Tester.h"
#include "model/BinSorter.h"
#include "plc/PCPLC.h"
#include "plc/PLCTape.h"
#include "plc/Retest.h"
#include "ui/lot/StartLot.h"
#include "ui/main/PlcInitialisation.h"
#include "ui/manual/ManualMode.h"
#include "ui/setup/MachineDataSetup.h"
#include "ui/setup/ModuleSetupForm.h"
#include "ui/setup/QASampleSteps.h"

#include <memory>

namespace {

// The retest feature's quantity and mechanical retest: the variant keeps no other owner of them,
// so the program makes the object at its first use, loaded from its key.
CRetest* ProgramRetest()
{
    static std::unique_ptr<CRetest> retest;
    if (!retest) {
        retest = std::make_unique<CRetest>();
        retest->LoadFromRegistry();
    }
    return retest.get();
}

}  // namespace

void BindMachineDataSetup()
{
    TMachineDataSetupLinks& l = TfrmMachineDataSetup::Wiring();
    l.Settings = [] { return frmMainForm ? frmMainForm->GlobalVariable.get() : nullptr; };
    l.Plc = [] { return frmMainForm ? frmMainForm->PCPLC.get() : nullptr; };
    l.Tape = ProgramTape;
    l.Retest = ProgramRetest;
    l.SetSorterBinLimit = [](int limit) {
        if (frmTester && frmTester->BinSorter) frmTester->BinSorter->SetBinQtyLimit(limit);
    };
    // Before the module setup form is made, and for a station without its box, the module
    // counts as there, so the station stays usable.
    l.TapeModulePresent = [](int station) {
        if (!frmModuleSetupForm || station < 1 || station > 6) return true;
        const vcl::TCheckBox* box = frmModuleSetupForm->cbTS[size_t(station - 1)];
        return !box || box->Checked();
    };
    l.ShowTapePanel = [](int station, bool visible) {
        if (!frmMainForm || station < 1 || station > 6) return;
        if (vcl::TPanel* panel = frmMainForm->pnlTape[size_t(station - 1)])
            panel->setVisible(visible);
    };
}

void BindMachineDataSetupUsers()
{
    if (!frmMachineDataSetup) return;
    if (frmStartLot) {
        TStartLotFormLinks& l = frmStartLot->Links;
        l.ShowTapeSettings = [] {
            if (frmMachineDataSetup) frmMachineDataSetup->ShowTapeSettings();
        };
        l.SendTapeSettings = [](int station, bool newLot, bool& abortRefused) {
            if (!frmMachineDataSetup) return false;
            const CPLCTape* tape = ProgramTape();
            const int mode = !tape ? 0 : newLot ? tape->TapeAbortNewLot : tape->TapeAbortChangeReel;
            return frmMachineDataSetup->SendTapeSettings(station, mode, &abortRefused);
        };
    }
}

void BindMachineDataSampling(TManualModeLinks& l)
{
    l.SamplingActivated = qasample::Requested;
    l.EndSampling = qasample::EndRequest;
}

void BindMachineDataInitSteps(TPlcInitSteps& s)
{
    s.SendAllTapeSettings = [] {
        return frmMachineDataSetup && frmMachineDataSetup->SendAllTapeSettings();
    };
    s.SendBinLimit = [] { return frmMachineDataSetup && frmMachineDataSetup->SendBinLimit(); };
    s.SendTubeBinNumbers = [] {
        return frmMachineDataSetup && frmMachineDataSetup->SendTubeBinNumbers();
    };
}
