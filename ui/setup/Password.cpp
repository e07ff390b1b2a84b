#include "ui/setup/Password.h"

#include "core/Exception.h"
#include "core/PasswordHash.h"
#include "core/StringTable.h"
#include "platform/db/Table.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "model/DMChip.h"
#include "ui/setup/SetupLinks.h"
#include "ui/setup/PasswordDlgChange.h"
#include "ui/setup/UserRow.h"

TfrmPassword* frmPassword = nullptr;
TfrmPassword::TLinks TfrmPassword::Links;

namespace {

db::TTable* UserTable() { return clsDMChip ? clsDMChip->dboTableVarifyPassword.get() : nullptr; }

// The application log keeps the reason of a table failure (the constructor writes the line).
void LogFailure(const char* what, const char* function, int line)
{
    EException(0, 0, what, __FILE__, function, line);
}

int CustomerID() { return TfrmPassword::Links.CustomerID ? TfrmPassword::Links.CustomerID() : 0; }

// The level that may change its own password when the customer rule is on.
int ChangeLevel()
{
    return TfrmPassword::Links.SystemPasswordLevel ? TfrmPassword::Links.SystemPasswordLevel() : 8;
}

void SetLogin(bool loggedIn, std::int16_t level, const AnsiString& staffId, const AnsiString& name)
{
    if (TfrmPassword::Links.SetLoginState)
        TfrmPassword::Links.SetLoginState(loggedIn, level, staffId, name);
}

// The row of `staffId` made current; false when it is not in the table.
bool Locate(db::TTable& table, const AnsiString& staffId)
{
    if (!table.Active()) {
        table.setReadOnly(false);
        table.Open();
    }
    // Exact and case-sensitive: "ab1" is not "AB1".
    for (table.First(); !table.Eof(); table.Next()) {
        const db::TField* f = table.FindField("Staff ID");
        if (f && !f->IsNull() && f->AsString() == staffId) return true;
    }
    return false;
}

}  // namespace

TfrmPassword::TfrmPassword(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    using F = TfrmPassword;
    Build(*this,
          FormRow("frmPassword")
              .Caption("Password")
              .BorderStyle(bsDialog)
              .Position(poScreenCenter)
              .ClientSize(330, 170)
              .Font("MS Sans Serif", -11),
          {
              VCL_ROW(lblStaffID).Caption("Staff ID :").Bounds(16, 20, 60, 13),
              VCL_ROW(txtEditStaffID)
                  .Bounds(88, 16, 121, 21)
                  .TabOrder(0)
                  .Init([](TEdit& e) { e.setMaxLength(10); })
                  .On(&TEdit::OnChange, &F::txtEditStaffIDChange)
                  .OnExit(&F::txtEditStaffIDExit),
              VCL_ROW(lblName).Caption("Name :").Bounds(16, 52, 60, 13),
              VCL_ROW(txtEditName).Bounds(88, 48, 225, 21).TabStop(false).Init([](TEdit& e) {
                  e.setReadOnly(true);
              }),
              VCL_ROW(lblPassword).Caption("Password:").Bounds(16, 84, 60, 13),
              VCL_ROW(txtEditPassword)
                  .Bounds(88, 80, 121, 21)
                  .TabOrder(1)
                  .Enabled(false)
                  .Init([](TEdit& e) {
                      e.setMaxLength(10);
                      e.setPasswordChar('*');
                  })
                  .On(&TEdit::OnKeyPress, &F::txtEditPasswordKeyPress),
              VCL_ROW(btnPasswordOK)
                  .Caption("OK")
                  .Bounds(16, 124, 89, 33)
                  .TabOrder(2)
                  .OnClick(&F::btnPasswordOKClick),
              VCL_ROW(btnPasswordCancel)
                  .Caption("Cancel")
                  .Bounds(120, 124, 89, 33)
                  .TabOrder(3)
                  .OnClick(&F::btnPasswordCancelClick),
              VCL_ROW(btnChangePassword)
                  .Caption("Change")
                  .Bounds(224, 124, 89, 33)
                  .TabOrder(4)
                  .OnClick(&F::btnChangePasswordClick),
          });
}

void TfrmPassword::ShowBox(const AnsiString& text, const AnsiString& caption)
{
    vcl::Dialogs::MessageBox(text, caption, vcl::MB_OK);
}

bool TfrmPassword::LookUpStaffID()
{
    db::TTable* table = UserTable();
    bool found = false;
    try {
        found = table && Locate(*table, txtEditStaffID->Text());
    } catch (const std::exception& e) {
        // A table that cannot be opened finds nobody; the reason goes to the application log.
        LogFailure(e.what(), __func__, __LINE__);
        found = false;
    }
    if (!found) return false;
    const userrow::TUserRow row = userrow::Read(*table);
    txtEditPassword->SetFocus();
    txtEditName->setText(row.Name);
    FoundStaffID = row.StaffID;
    FoundName = row.Name;
    FoundLevel = row.AccessLevel;
    StoredPassword =
        row.Kind == userrow::TPasswordKind::Hash || row.Kind == userrow::TPasswordKind::Clear;
    if (CustomerID() == 1) btnChangePassword->setVisible(FoundLevel >= ChangeLevel());
    return true;
}

void TfrmPassword::FormShow(vcl::TObject* Sender)
{
    activated_ = false;
    FormActivate(Sender);
}

void TfrmPassword::FormActivate(vcl::TObject*)
{
    if (activated_) return;
    activated_ = true;
    if (CustomerID() == 1) btnChangePassword->setVisible(false);
    txtEditStaffID->SetFocus();
    txtEditName->setText("");
    txtEditPassword->setText("");
    StaffIDChanged = false;
    txtEditPassword->setEnabled(true);
    FoundStaffID.clear();
    FoundName.clear();
    FoundLevel = 0;
    StoredPassword = false;
    // Showing the dialog logs the current user out.
    SetLogin(false, 0, "", "");
    SkipStaffIDExit = true;
    if (!LookUpStaffID()) SkipStaffIDExit = false;
}

void TfrmPassword::txtEditStaffIDChange(vcl::TObject*)
{
    StaffIDChanged = true;
    // The box was edited, so the exit the activation's focus move causes is long past: the next
    // exit must look the new text up.
    SkipStaffIDExit = false;
}

void TfrmPassword::txtEditStaffIDExit(vcl::TObject*)
{
    if (SkipStaffIDExit) {
        SkipStaffIDExit = false;
        return;
    }
    if (!StaffIDChanged) {
        txtEditPassword->SetFocus();
        return;
    }
    if (!LookUpStaffID()) {
        ShowBox(setup::Messages().GetMsgInvalidStaffID(), "StaffID Entry");
        FoundStaffID.clear();
        FoundName.clear();
        FoundLevel = 0;
        StoredPassword = false;
        SetLogin(false, 0, "", "");
        txtEditStaffID->SetFocus();
    }
    StaffIDChanged = false;
}

void TfrmPassword::txtEditPasswordKeyPress(vcl::TObject*, char& Key)
{
    if (Key == '\r') {
        Key = 0;
        btnPasswordOK->SetFocus();
    }
}

bool TfrmPassword::CheckPassword()
{
    db::TTable* table = UserTable();
    if (!table || FoundStaffID.empty()) return false;
    userrow::TUserRow row;
    try {
        if (!Locate(*table, FoundStaffID)) return false;
        row = userrow::Read(*table);
    } catch (const std::exception& e) {
        LogFailure(e.what(), __func__, __LINE__);
        return false;
    }
    const AnsiString typed = txtEditPassword->Text();
    if (!userrow::Matches(row.Kind, row.Password, typed)) return false;
    // An older table's clear password: from now on only its hash is kept. A row that cannot be
    // written keeps its value; the login still passes.
    if (row.Kind == userrow::TPasswordKind::Clear) WritePassword(typed, false);
    return true;
}

bool TfrmPassword::WritePassword(const AnsiString& password, bool reportFailures)
{
    db::TTable* table = UserTable();
    AnsiString hash;
    if (!CPasswordHash::Hash(password, hash)) return false;
    bool writable = false;
    try {
        writable = table && table->Active() && !table->ReadOnly() && Locate(*table, FoundStaffID);
        if (writable) table->Edit();
    } catch (const std::exception&) {
        writable = false;
    }
    if (!writable && reportFailures)
        ShowBox(setup::Messages().GetMsgTableNotActiveOrReadOnly(), "Password");
    if (writable) {
        try {
            table->FieldByName("Password")->setAsString(hash);
            table->Post();
            return true;
        } catch (const std::exception& e) {
            LogFailure(e.what(), __func__, __LINE__);
        }
    }
    try {
        if (table && table->Active() && table->State() != db::dsBrowse) table->Cancel();
    } catch (const std::exception&) {
        // Nothing was written; the row keeps its old value either way.
    }
    if (reportFailures)
        ShowBox(setup::Messages().GetMsgPasswordChangeDatabaseError(), "Password - Database Error");
    return false;
}

void TfrmPassword::btnPasswordOKClick(vcl::TObject*)
{
    // A staff ID edited since its lookup is looked up first: the password is always checked
    // against the user the box names.
    if (StaffIDChanged) txtEditStaffIDExit(txtEditStaffID);
    if (!StoredPassword) {
        ShowBox(setup::Messages().GetMsgEntriesNotValid(), "Password - Empty");
        return;
    }
    if (CheckPassword())
        SetLogin(true, FoundLevel, FoundStaffID, FoundName);
    else
        SetLogin(false, 0, "", "Invalid User");
    if (Links.ApplyAccessLevel) Links.ApplyAccessLevel();
    setModalResult(vcl::mrOk);
}

void TfrmPassword::btnPasswordCancelClick(vcl::TObject*)
{
    SetLogin(false, 0, "", "");
    setModalResult(vcl::mrCancel);
}

void TfrmPassword::btnChangePasswordClick(vcl::TObject*)
{
    if (StaffIDChanged) txtEditStaffIDExit(txtEditStaffID);
    if (!StoredPassword) {
        ShowBox(setup::Messages().GetMsgEntriesNotValid(), "Password - Empty");
        return;
    }
    if (!CheckPassword()) {
        ShowBox(setup::Messages().GetMsgIncorrectPassword(), "Incorrect Password");
        SetLogin(false, 0, "", "");
    } else {
        // The check proves the current password; logging in stays OK's.
        ChangePassword();
    }
    setModalResult(vcl::mrNone);
}

void TfrmPassword::ChangePassword()
{
    if (!frmPasswordDlgChange) return;
    frmPasswordDlgChange->txtEditNewPassword->setText(txtEditPassword->Text());
    frmPasswordDlgChange->txtEditConfirmPassword->setText("");
    if (frmPasswordDlgChange->ShowModal() != vcl::mrOk) return;
    const AnsiString password = frmPasswordDlgChange->txtEditNewPassword->Text();
    if (WritePassword(password, true)) txtEditPassword->setText(password);
}

void TfrmPassword::FormClose(vcl::TObject*, vcl::TCloseAction&)
{
    activated_ = false;
    if (db::TTable* table = UserTable()) table->Close();
}
