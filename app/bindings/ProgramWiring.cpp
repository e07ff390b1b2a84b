/*
 * Fills hooks on the form classes with functions and lambdas that reach the program's other
 * windows. The hooks belong to the classes, not to instances, so they can be set while no form
 * exists. The lambdas read globals such as frmTester and frmDisplayBinsQty when they run, so a
 * window made later is found without binding again. Where a window is missing, they answer null or
 * false, or do nothing.
 */
#include "app/bindings/ProgramWiring.h"

#include "app/bindings/TesterHandOverPeers.h"
#include "hostlink/LotManager.h"
#include "hostlink/Orvonet.h"
#include "links/tester/MC300B.h"
#include "links/tester/Tester.h"
#include "reports/MachineData.h"
#include "reports/VarianceCount.h"
#include "sequence/MainThreadHost.h"
#include "station/Station.h"
#include "ui/bins/DisplayBinsQty.h"
#include "ui/lot/EndLot.h"
#include "ui/main/MainForm.h"
#include "ui/setup/MultiBinModuleSetup.h"

void BindProgramWiring()
{
    TfrmMainForm::ProgramDevices = ProgramDevices;
    TfrmMainForm::ProgramMainThreadHost = ProgramMainThreadHost;
    // Each call makes a new peers object that works on the form passed in, so it must not be used
    // after that form is gone.
    TfrmTester::ProgramHandOverPeers = [](TfrmTester& form) -> std::unique_ptr<IHandOverPeers> {
        return std::make_unique<TTesterHandOverPeers>(form);
    };
    TfrmTester::ProgramMachineDataSorter = [](CBinSorter* sorter) {
        // With no machine data object at this moment the sorter is dropped, not kept for one made
        // later.
        if (CMachineData* data = CMachineData::Existing()) data->SetBinSorter(sorter);
    };
    TTfrmVarianceCount::ProgramPeers = MakeProgramVarianceCountPeers;
    TfrmDisplayBinsQty::ProgramPeers = ProgramBinDisplayPeers;
    // The host file link's window reaches the tester window's sides and testers.
    TfrmOrvonet::ProgramLinks = [] {
        TOrvonetLinks l;
        // The "Diagnostics Mode" box is the tester window's only switch of its diagnostic lines.
        l.SetDiagnosticsMode = [](bool on) {
            if (frmTester) frmTester->DiagnosticsMode = on;
        };
        l.Side = [](int side) -> COrvoNet* {
            if (!frmTester) return nullptr;
            // Sides count from 1; a number other than 1 or 2 gives nullptr, so the caller has to
            // check the answer.
            return side == 1 ? frmTester->OrvoNet1 : side == 2 ? frmTester->OrvoNet2 : nullptr;
        };
        l.CurrentSide = []() -> COrvoNet* {
            return frmTester && frmTester->LotManager ? frmTester->LotManager->CurrentSide
                                                      : nullptr;
        };
        l.Tester = [](int n) -> IHostTesterCommands* {
            if (!frmTester) return nullptr;
            // The array is rebuilt at each call and so holds the form's present pointers. Tester 3
            // is links[2]; the range check keeps 0 or 5 from indexing outside the four entries.
            TMC300B* const links[] = {frmTester->Tester1, frmTester->Tester2, frmTester->Tester3,
                                      frmTester->Tester4};
            return n >= 1 && n <= 4 ? links[n - 1] : nullptr;
        };
        l.TwinMachine = [] {
            const TMainServices* main = StationMain();
            return main && main->IsTwinMachine();
        };
        l.EndLotOwed = [](const AnsiString& hostLot) {
            const TMainServices* main = StationMain();
            // Without a main window no end of lot counts as owed.
            return main && endlot::EndLotOwed(main->GlobalVar.get(), hostLot);
        };
        return l;
    };
    // The multi-bin module setup's changes reach the bin display's multi-bin pages.
    TfrmMultiBinModuleSetup::BinDisplay.RebuildHandlerMultiBinPages = [] {
        // A change made while the bin display does not exist is skipped here.
        if (frmDisplayBinsQty) frmDisplayBinsQty->RebuildHandlerMultiBinPages();
    };
    TfrmMultiBinModuleSetup::BinDisplay.SaveActualNaming = [] {
        if (frmDisplayBinsQty) frmDisplayBinsQty->SaveActualNaming();
    };
}
