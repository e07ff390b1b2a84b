#pragma once
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

// The selection confirmation dialog. Created once at start-up and kept for the whole run. Its
// caller sets the text of lblConfirmSelection, shows it modally and goes on only on OK; the
// title-bar close answers Cancel.
class TfrmConfirmSelection : public vcl::TForm {
public:
    explicit TfrmConfirmSelection(vcl::TComponent* owner);

    vcl::TLabel* lblConfirmSelection;
    vcl::TButton* btnOK;
    vcl::TButton* btnCancel;

    void btnOKClick(vcl::TObject* Sender);
    void btnCancelClick(vcl::TObject* Sender);
};

extern TfrmConfirmSelection* frmConfirmSelection;
