#include "ui/setup/ConfirmSelection.h"

#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"

TfrmConfirmSelection* frmConfirmSelection = nullptr;

TfrmConfirmSelection::TfrmConfirmSelection(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    using F = TfrmConfirmSelection;
    Build(*this,
          FormRow("frmConfirmSelection")
              .Caption("Confirm Selection")
              .BorderStyle(bsDialog)
              .Position(poScreenCenter)
              .ClientSize(400, 150)
              .Font("MS Sans Serif", -11),
          {
              VCL_ROW(lblConfirmSelection)
                  .Caption("")
                  .AutoSize(false)
                  .WordWrap(true)
                  .Bounds(16, 16, 368, 70),
              VCL_ROW(btnOK).Caption("OK").Bounds(104, 104, 89, 30).OnClick(&F::btnOKClick),
              VCL_ROW(btnCancel)
                  .Caption("Cancel")
                  .Bounds(208, 104, 89, 30)
                  .OnClick(&F::btnCancelClick),
          });
}

void TfrmConfirmSelection::btnOKClick(vcl::TObject*) { setModalResult(vcl::mrOk); }

void TfrmConfirmSelection::btnCancelClick(vcl::TObject*) { setModalResult(vcl::mrCancel); }

bool TfrmConfirmSelection::Confirm(const AnsiString& text)
{
    if (!frmConfirmSelection)
        return vcl::Dialogs::MessageDlg(text, vcl::mtConfirmation,
                                        vcl::TMsgDlgButtons{vcl::mbOK, vcl::mbCancel},
                                        0) == vcl::mrOk;
    frmConfirmSelection->lblConfirmSelection->setCaption(text);
    return frmConfirmSelection->ShowModal() == vcl::mrOk;
}
