#pragma once
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <cstdint>
#include <functional>

// The login dialog. Created once at start-up and kept for the whole run; the main window shows it
// modally. It looks the staff ID up in the user table, checks the password against the stored
// salted hash (a value an older table left in the clear is accepted once and replaced by its
// hash), and sets the login state through the main window in one step. The stored password never
// enters the dialog: the check reads it from the table row.
class TfrmPassword : public vcl::TForm {
public:
    explicit TfrmPassword(vcl::TComponent* owner);

    // What the dialog reaches of the main window; each program binds them to its own. Unbound,
    // the customer number is 0, the System Password level 8, and no login state is set.
    struct TLinks {
#define KV_HOOK(name, ...) __VA_ARGS__ name;
#include "ui/setup/PasswordLinks.def"
#undef KV_HOOK
    };
    static TLinks Links;

    vcl::TLabel *lblStaffID, *lblName, *lblPassword;
    vcl::TEdit* txtEditStaffID;   // keeps its text from one use to the next
    vcl::TEdit* txtEditName;      // read-only, filled by the lookup
    vcl::TEdit* txtEditPassword;  // masked
    vcl::TButton* btnPasswordOK;
    vcl::TButton* btnPasswordCancel;
    vcl::TButton* btnChangePassword;

    // The user the last lookup found: its staff ID, whether it has a password that can be
    // checked, its name and level (in force only after a passed OK).
    AnsiString FoundStaffID;
    bool StoredPassword = false;
    AnsiString FoundName;
    std::int16_t FoundLevel = 0;
    bool StaffIDChanged = false;
    bool SkipStaffIDExit = false;

    // Activation runs once per showing: from FormShow, or from FormActivate when the window
    // system activates the dialog first; switching back to it later changes nothing.
    void FormShow(vcl::TObject* Sender) override;
    void FormActivate(vcl::TObject* Sender) override;
    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;
    void txtEditStaffIDChange(vcl::TObject* Sender);
    void txtEditStaffIDExit(vcl::TObject* Sender);
    void txtEditPasswordKeyPress(vcl::TObject* Sender, char& Key);
    void btnPasswordOKClick(vcl::TObject* Sender);
    void btnPasswordCancelClick(vcl::TObject* Sender);
    void btnChangePasswordClick(vcl::TObject* Sender);

    // Looks the staff-ID box up; true when found.
    bool LookUpStaffID();

private:
    bool activated_ = false;
    // The typed password against the found user's stored one; a clear one that matches is
    // replaced by its hash.
    bool CheckPassword();
    // Writes the hash of `password` into the found user's row; false (old value kept) on failure.
    bool WritePassword(const AnsiString& password, bool reportFailures);
    void ShowBox(const AnsiString& text, const AnsiString& caption);
    void ChangePassword();
};

extern TfrmPassword* frmPassword;
