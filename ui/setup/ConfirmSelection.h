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

    // Asks `text` in the program's dialog; true only on OK. Before the dialog is made (windows
    // tested on their own) a confirmation box with OK and Cancel asks instead.
    static bool Confirm(const AnsiString& text);
};

extern TfrmConfirmSelection* frmConfirmSelection;
