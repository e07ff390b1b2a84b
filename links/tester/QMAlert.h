#pragma once
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"

// The QM host's alert: a stay-on-top notice telling the operator to look at the QM terminal. The
// host raises it and withdraws it with its remote-control command "AL"; it has no title-bar
// buttons, so the operator cannot close it. Created once at start-up and kept for the whole run;
// it keeps no data of its own.
class TfrmQMAlert : public vcl::TForm {
public:
    explicit TfrmQMAlert(vcl::TComponent* owner);

    vcl::TPanel* Panel1;
    vcl::TPanel* paMessage;

    // The host's alarm: on shows the window unless it is showing, off closes it when it is; a
    // repeated alarm leaves it as it is. Nothing before the window is made.
    static void ShowAlert(bool on);
};

extern TfrmQMAlert* frmQMAlert;
