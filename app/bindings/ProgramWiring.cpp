#include "app/bindings/ProgramWiring.h"

#include "app/bindings/TesterHandOverPeers.h"
#include "links/tester/Tester.h"
#include "reports/VarianceCount.h"
#include "sequence/MainThreadHost.h"
#include "ui/bins/DisplayBinsQty.h"
#include "ui/main/MainForm.h"
#include "ui/setup/MultiBinModuleSetup.h"

void BindProgramWiring()
{
    TfrmMainForm::ProgramDevices = ProgramDevices;
    TfrmMainForm::ProgramMainThreadHost = ProgramMainThreadHost;
    TfrmTester::ProgramHandOverPeers = [](TfrmTester& form) -> std::unique_ptr<IHandOverPeers> {
        return std::make_unique<TTesterHandOverPeers>(form);
    };
    TTfrmVarianceCount::ProgramPeers = MakeProgramVarianceCountPeers;
    TfrmDisplayBinsQty::ProgramPeers = ProgramBinDisplayPeers;
    // The multi-bin module setup's changes reach the bin display's multi-bin pages.
    TfrmMultiBinModuleSetup::BinDisplay.RebuildHandlerMultiBinPages = [] {
        if (frmDisplayBinsQty) frmDisplayBinsQty->RebuildHandlerMultiBinPages();
    };
    TfrmMultiBinModuleSetup::BinDisplay.SaveActualNaming = [] {
        if (frmDisplayBinsQty) frmDisplayBinsQty->SaveActualNaming();
    };
}
