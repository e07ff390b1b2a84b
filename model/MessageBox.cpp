#include "model/MessageBox.h"

#include "platform/vcl/Design.h"

TfrmMessageBox* frmMessageBox = nullptr;

TfrmMessageBox::TfrmMessageBox(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    using T = TfrmMessageBox;
    Build(*this,
          FormRow("frmMessageBox")
              .Caption("Message Box")
              .ClientSize(424, 236)
              .BorderStyle(bsDialog)
              .Position(poScreenCenter)
              .Font("MS Sans Serif", -11),
          {
              VCL_ROWS(lblTapeMessage, "lblTape#Message", 1, 6)
                  .FontHeight(-13)
                  .Init([](TLabel& l, int n) { l.SetBounds(16, 12 + 24 * (n - 1), 390, 16); }),
              VCL_ROW(lblTimer).FontHeight(-13).FontStyle(fsBold).Bounds(16, 164, 80, 16),
              VCL_ROW(btnOK)
                  .Caption("OK")
                  .Bounds(232, 196, 81, 27)
                  .Visible(false)
                  .OnClick(&T::btnOKClick),
              VCL_ROW(btnCancel)
                  .Caption("Cancel")
                  .Bounds(328, 196, 81, 27)
                  .Visible(false)
                  .OnClick(&T::btnCancelClick),
          });
}

void TfrmMessageBox::btnOKClick(vcl::TObject*) { setModalResult(vcl::mrOk); }

void TfrmMessageBox::btnCancelClick(vcl::TObject*) { setModalResult(vcl::mrCancel); }

void TfrmMessageBox::PressOK() { btnOKClick(this); }
