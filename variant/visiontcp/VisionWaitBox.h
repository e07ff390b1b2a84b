#pragma once
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "visiontcp/VisionTCPIP.h"

// The vision link's own wait window, for a program that gives it none: a message line and the
// OK and Cancel buttons, shown modally while the link waits for the vision PC's verdict.
class TVisionWaitBox final : public vcl::TForm, public IVisionWaitWindow {
public:
    TVisionWaitBox();

    vcl::TLabel* lblMessage;
    vcl::TButton* btnOK;
    vcl::TButton* btnCancel;

    void Prepare() override;
    void SetCaption(const AnsiString& caption) override { setCaption(caption); }
    void SetMessage(const AnsiString& text, vcl::TColor colour) override;
    void ShowOKButton() override { btnOK->setVisible(true); }
    void ShowCancelButton() override { btnCancel->setVisible(true); }
    bool ShowModal() override;
    void PressOK() override { setModalResult(vcl::mrOk); }

    // The wait ends on the peer's verdict only: a close while the answer is awaited would give
    // up an ask the peer may still carry out (a lot aborted or ended there, open here).
    void FormCloseQuery(vcl::TObject* Sender, bool& CanClose) override;

    void btnOKClick(vcl::TObject* Sender);
    void btnCancelClick(vcl::TObject* Sender);
};
