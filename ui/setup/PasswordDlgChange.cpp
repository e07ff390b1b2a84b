/*
 * Builds the dialog that asks for a new password twice and decides when its OK may close it. The
 * handlers work on the two edit boxes alone and report through the modal result: mrOk after both
 * checks pass, mrCancel from the Cancel button. Nothing is stored here, so the caller takes the
 * accepted text from the box after ShowModal returns.
 */
#include "ui/setup/PasswordDlgChange.h"

#include "core/StringTable.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "ui/setup/SetupLinks.h"

TfrmPasswordDlgChange* frmPasswordDlgChange = nullptr;

TfrmPasswordDlgChange::TfrmPasswordDlgChange(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    using F = TfrmPasswordDlgChange;
    // Shared by both boxes so that their length limits stay equal: with a shorter limit on one of
    // them, a longer password could not be confirmed.
    const auto masked = [](TEdit& e) {
        e.setMaxLength(9);
        e.setPasswordChar('*');
    };
    Build(
        *this,
        FormRow("frmPasswordDlgChange")
            .Caption("Change Password")
            .BorderStyle(bsDialog)
            .Position(poScreenCenter)
            .ClientSize(330, 130)
            .Font("MS Sans Serif", -11),
        {
            VCL_ROW(lblNewPassword).Caption("Enter new password :").Bounds(16, 20, 140, 13),
            VCL_ROW(txtEditNewPassword).Bounds(160, 16, 150, 21).TabOrder(0).Init(masked),
            VCL_ROW(lblConfirmPassword).Caption("Confirm new password :").Bounds(16, 52, 140, 13),
            VCL_ROW(txtEditConfirmPassword)
                .Bounds(160, 48, 150, 21)
                .TabOrder(1)
                .Init(masked)
                .On(&TEdit::OnKeyPress, &F::txtEditConfirmPasswordKeyPress),
            VCL_ROW(btnOK).Caption("OK").Bounds(72, 88, 89, 30).TabOrder(2).OnClick(&F::btnOKClick),
            VCL_ROW(btnCancel)
                .Caption("Cancel")
                .Bounds(176, 88, 89, 30)
                .TabOrder(3)
                .OnClick(&F::btnCancelClick),
        });
}

void TfrmPasswordDlgChange::btnOKClick(vcl::TObject*)
{
    const AnsiString entry = txtEditNewPassword->Text();
    // Comparing first means one filled and one empty box counts as a mismatch; the next check is
    // reached with equal entries. Both refusals return without a modal result, which keeps the
    // dialog open.
    if (entry != txtEditConfirmPassword->Text()) {
        vcl::Dialogs::MessageBox(setup::Messages().GetMsgPasswordConfirmMismatch(),
                                 "Change Password", vcl::MB_OK);
        return;
    }
    // Two empty entries are equal, but no login could ever pass with an empty password.
    if (entry.empty()) {
        vcl::Dialogs::MessageBox(setup::Messages().GetMsgEntriesNotValid(), "Password - Empty",
                                 vcl::MB_OK);
        return;
    }
    vcl::Dialogs::MessageBox(setup::Messages().GetMsgNewPasswordValid(), "Change Password",
                             vcl::MB_OK);
    setModalResult(vcl::mrOk);
}

void TfrmPasswordDlgChange::btnCancelClick(vcl::TObject*) { setModalResult(vcl::mrCancel); }

void TfrmPasswordDlgChange::txtEditConfirmPasswordKeyPress(vcl::TObject*, char& Key)
{
    if (Key == '\r') {
        // A zeroed key is consumed, so the edit does not handle the carriage return itself.
        Key = 0;
        btnCancel->SetFocus();
    }
}
