#include "core/MachineModeSelection.h"

#include "platform/vcl/CaptionFit.h"
#include "platform/vcl/Design.h"

TfrmMachineModeSelection* frmMachineModeSelection = nullptr;

TfrmMachineModeSelection::TfrmMachineModeSelection(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    using T = TfrmMachineModeSelection;
    Build(*this,
          FormRow("frmMachineModeSelection")
              .Caption("Machine Mode Selection")
              .Bounds(477, 208, 462, 280)
              .BorderIcons(biSystemMenu)
              .Font("MS Sans Serif", -11),
          {
              VCL_ROW(Label1)
                  .Caption("Machine Running Mode")
                  .FontHeight(-33)
                  .FontStyle(fsBold)
                  .Bounds(56, 24, 357, 37),
              VCL_ROW(btnSort)
                  .Caption("Sort")
                  .FontHeight(-33)
                  .Bounds(48, 96, 153, 121)
                  .TabOrder(0)
                  .Init([](TButton& b) { b.setModalResult(mrYes); })
                  .OnClick(&T::btnSortClick),
              VCL_ROW(btnTape)
                  .Caption("Tape")
                  .FontHeight(-33)
                  .Bounds(248, 96, 153, 121)
                  .TabOrder(1)
                  .Init([](TButton& b) { b.setModalResult(mrNo); })
                  .OnClick(&T::btnTapeClick),
          });
    // The heading keeps its designed place, size and font; the station's wider face is drawn
    // to the size that fills its box, as the designed face did.
    vcl::FitCaptionToBox(*Label1);
}

void TfrmMachineModeSelection::btnSortClick(vcl::TObject*) { setModalResult(vcl::mrYes); }

void TfrmMachineModeSelection::btnTapeClick(vcl::TObject*) { setModalResult(vcl::mrNo); }
