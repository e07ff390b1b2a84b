/*
 * Runs the dialog in which side A or side B of a twin machine is picked. FormShow paints both
 * panels from the dual-lot manager and clears the two result flags. A side button goes through
 * Choose, which stores the side, its suffix and the Selected flag and then closes the form.
 * FormClose turns a close without a choice into a cancel, so the caller reads the flags once the
 * form is closed.
 */
#include "hostlink/DualLotSelection.h"

#include "hostlink/HostFileLink.h"
#include "hostlink/LotManager.h"
#include "platform/vcl/Design.h"

TfrmDualLotSelection* frmDualLotSelection = nullptr;

TfrmDualLotSelection::TfrmDualLotSelection(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    using T = TfrmDualLotSelection;
    Build(*this,
          FormRow("frmDualLotSelection")
              .Caption("Lot Selection (Twin M/C Only)")
              .Bounds(400, 250, 420, 220)
              .BorderIcons(biSystemMenu)
              .Font("MS Sans Serif", -11),
          {
              VCL_ROW(pnlSideA).Caption("").Bounds(8, 8, 195, 170),
              VCL_ROW(lblSideALotID).In("pnlSideA").Caption("").Bounds(8, 8, 180, 20),
              VCL_ROW(btnLotSelectA)
                  .In("pnlSideA")
                  .Caption("A")
                  .FontHeight(-33)
                  .Bounds(24, 40, 145, 110)
                  .ShowHint(true)
                  .OnClick(&T::btnLotSelectAClick),
              VCL_ROW(pnlSideB).Caption("").Bounds(212, 8, 195, 170),
              VCL_ROW(lblSideBLotID).In("pnlSideB").Caption("").Bounds(8, 8, 180, 20),
              VCL_ROW(btnLotSelectB)
                  .In("pnlSideB")
                  .Caption("B")
                  .FontHeight(-33)
                  .Bounds(24, 40, 145, 110)
                  .ShowHint(true)
                  .OnClick(&T::btnLotSelectBClick),
          });
}

void TfrmDualLotSelection::FormShow(vcl::TObject*)
{
    if (LotManager && LotManager->IsDualLotActive()) {
        const auto paint = [](bool running, const COrvoNet* side, vcl::TPanel* panel,
                              vcl::TLabel* label, vcl::TButton* button) {
            // A side that may run but has a null pointer is painted lime with an empty lot ID.
            const AnsiString lot = running && side ? side->LotID : AnsiString();
            panel->setColor(running ? vcl::clLime : vcl::clGray);
            label->setCaption(lot);
            panel->setHint(lot);
            button->setHint(lot);
        };
        paint(LotManager->IsSideARunAllowed(), LotManager->SideA, pnlSideA, lblSideALotID,
              btnLotSelectA);
        paint(LotManager->IsSideBRunAllowed(), LotManager->SideB, pnlSideB, lblSideBLotID,
              btnLotSelectB);
    }
    // SelectedSide and SideSuffix keep the previous choice until Choose overwrites them, so only
    // these flags tell whether this showing has been answered.
    Cancelled = false;
    Selected = false;
}

void TfrmDualLotSelection::FormClose(vcl::TObject*, vcl::TCloseAction&)
{
    if (!Selected) Cancelled = true;
}

void TfrmDualLotSelection::Choose(const char* side, const char* suffix)
{
    const bool active = LotManager && LotManager->IsDualLotActive();
    SideSuffix = active ? suffix : "";
    SelectedSide = active ? side : "";
    // Must be set before Close, because FormClose reads it and would otherwise mark the choice as
    // cancelled.
    Selected = true;
    Close();
}

void TfrmDualLotSelection::btnLotSelectAClick(vcl::TObject*) { Choose("A", "_SideA"); }

void TfrmDualLotSelection::btnLotSelectBClick(vcl::TObject*) { Choose("B", "_SideB"); }
