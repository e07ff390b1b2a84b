#pragma once
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/db/DBCtrls.h"

// The user-table editor. Created once at start-up and kept for the whole run; the main window
// shows it modally to users of its menu item's level. It edits the master-data module's second
// view of the user table with cached updates: nothing reaches the table before OK, Cancel throws
// everything away. Passwords are typed in the clear and stored as salted hashes: the password box
// starts empty on every row, and a row posted with it empty keeps its stored hash. The built-in
// staff ID (a setting, "517904428" by default; empty turns the rule off) always has level 10.
class TfrmEditPassword : public vcl::TForm {
public:
    explicit TfrmEditPassword(vcl::TComponent* owner);

    vcl::TLabel *lblStaffID, *lblName, *lblPassword, *lblAccess;
    vcl::TDBEdit* txtDBEditStaffID;
    vcl::TDBEdit* txtDBEditName;
    vcl::TEdit* txtDBEditPassword;  // never shows what is stored
    vcl::TDBComboBox* cmbDBComboBoxAccessLevel;
    vcl::TDBNavigator* ctlDBNavigator1;
    vcl::TButton* btnOK;
    vcl::TButton* btnCancel;

    void FormActivate(vcl::TObject* Sender) override;
    void FormShow(vcl::TObject* Sender) override;
    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;
    void cmbDBComboBoxAccessLevelExit(vcl::TObject* Sender);
    void ctlDBNavigator1Click(vcl::TObject* Sender, vcl::TNavigateBtn Button);
    void txtDBEditPasswordChange(vcl::TObject* Sender);
    void btnOKClick(vcl::TObject* Sender);
    void btnCancelClick(vcl::TObject* Sender);

    // The setting of the built-in staff ID: HKEY_LOCAL_MACHINE
    // "\Software\Velmarke\Kavron\SystemPassword", value "BuiltInStaffID" (written with its
    // default when missing).
    static AnsiString BuiltInStaffID();

private:
    bool activated_ = false;
    AnsiString builtIn_;
    void ApplyBuiltInLevel();
    void Unhook();
    void CloseTable();
};

extern TfrmEditPassword* frmEditPassword;
