#pragma once
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

// The modal "please wait" window of the device links. Created once at start-up and kept for the
// whole run. Whoever receives the awaited answer closes it; the code that showed it learns the
// outcome from its modal result.
class TfrmStatusIndication : public vcl::TForm {
public:
    explicit TfrmStatusIndication(vcl::TComponent* owner);

    vcl::TLabel* lblMessage;
    vcl::TButton* btnOK;
    vcl::TButton* btnCancel;

    void btnOKClick(vcl::TObject* Sender);
    void btnCancelClick(vcl::TObject* Sender);
    // Ends the modal wait with mrOk from the code that received the answer.
    void CloseWithOk();
    // Every use starts clean: the message emptied, both buttons hidden.
    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;

    // A wait that ends on a tester's verdict only: until the answer closes it with OK or a
    // button is offered (Cancel after a refusal or the time-out), the window's close is refused,
    // since giving up would withdraw a lot the tester may still take. Until the window closes.
    void AwaitVerdict() { awaitingVerdict_ = true; }
    void FormCloseQuery(vcl::TObject* Sender, bool& CanClose) override;

private:
    bool awaitingVerdict_ = false;
};

extern TfrmStatusIndication* frmStatusIndication;
