#pragma once
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

// The password change dialog. Created once at start-up and kept for the whole run; the login
// dialog fills its boxes (the current password as the new one, an empty confirmation) and shows
// it modally once the current password is proved. OK closes it only when the two entries are
// equal and not empty; the login dialog then writes the new password's hash.
class TfrmPasswordDlgChange : public vcl::TForm {
public:
    explicit TfrmPasswordDlgChange(vcl::TComponent* owner);

    vcl::TLabel *lblNewPassword, *lblConfirmPassword;
    vcl::TEdit* txtEditNewPassword;
    vcl::TEdit* txtEditConfirmPassword;
    vcl::TButton* btnOK;
    vcl::TButton* btnCancel;

    void btnOKClick(vcl::TObject* Sender);
    void btnCancelClick(vcl::TObject* Sender);
    void txtEditConfirmPasswordKeyPress(vcl::TObject* Sender, char& Key);
};

extern TfrmPasswordDlgChange* frmPasswordDlgChange;
