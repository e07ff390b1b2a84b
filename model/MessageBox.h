#pragma once
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <array>

// The small modal window of the lot flows' acknowledgement waits: one line per tape station, the
// seconds left and OK/Cancel, which the waiting dialog hides until the wait is over. Created once
// at start-up and kept for the whole run.
class TfrmMessageBox : public vcl::TForm {
public:
    explicit TfrmMessageBox(vcl::TComponent* owner);

    std::array<vcl::TLabel*, 6> lblTapeMessage;  // lblTape1Message to lblTape6Message
    vcl::TLabel* lblTimer;
    vcl::TButton* btnOK;
    vcl::TButton* btnCancel;

    void btnOKClick(vcl::TObject* Sender);
    void btnCancelClick(vcl::TObject* Sender);
    // What the waiting dialog calls once everything it waited for has come.
    void PressOK();
};

extern TfrmMessageBox* frmMessageBox;
