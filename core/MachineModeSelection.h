#pragma once
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

// Asks whether the machine runs the new lot in sort mode (mrYes) or in tape mode (mrNo); its
// close box answers mrCancel and the lot start then abandons the new lot. The answer stays in
// ModalResult until the dialog is shown again, and the lot start and the new-lot form read it
// from there.
class TfrmMachineModeSelection : public vcl::TForm {
public:
    explicit TfrmMachineModeSelection(vcl::TComponent* owner);

    vcl::TLabel* Label1;
    vcl::TButton* btnSort;  // "Sort", answers mrYes
    vcl::TButton* btnTape;  // "Tape", answers mrNo

    void btnSortClick(vcl::TObject* Sender);
    void btnTapeClick(vcl::TObject* Sender);
};

extern TfrmMachineModeSelection* frmMachineModeSelection;
