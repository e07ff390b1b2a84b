#include "ui/setup/EditPassword.h"

#include "core/GlobalVariable.h"
#include "core/PasswordHash.h"
#include "core/StringTable.h"
#include "platform/db/Table.h"
#include "platform/registry/Registry.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "model/DMChip.h"
#include "station/Station.h"
#include "ui/setup/SetupLinks.h"
#include "ui/setup/UserRow.h"

TfrmEditPassword* frmEditPassword = nullptr;

namespace {

constexpr const char* kSettingKey = "\\Software\\Velmarke\\Kavron\\SystemPassword";
constexpr const char* kSettingValue = "BuiltInStaffID";
constexpr const char* kDefaultBuiltIn = "517904428";

db::TTable* Table() { return clsDMChip ? clsDMChip->dboTableSysPassword.get() : nullptr; }

bool Editing(const db::TDataSet& t) { return t.State() == db::dsEdit || t.State() == db::dsInsert; }

constexpr const char* kAboveOwnLevel =
    "A user cannot be given or changed at an access level above your own access level !";

// The level of the dataset's current row; a missing or empty one counts as 0.
int RowLevel(db::TDataSet& data)
{
    const db::TField* level = data.FindField("Access Level");
    return level && !level->IsNull() ? level->AsInteger() : 0;
}

// The logged-in user's level; with nobody logged in no row may change.
int OwnLevel()
{
    const TGlobalVariable* g = setup::Settings();
    return g && g->PasswordOk ? g->AccessLevel : -1;
}

}  // namespace

TfrmEditPassword::TfrmEditPassword(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    using F = TfrmEditPassword;
    Build(*this,
          FormRow("frmEditPassword")
              .Caption("Edit System Password")
              .BorderStyle(bsDialog)
              .Position(poScreenCenter)
              .ClientSize(400, 230)
              .Font("MS Sans Serif", -11),
          {
              VCL_ROW(lblStaffID).Caption("Staff ID :").Bounds(16, 20, 60, 13),
              VCL_ROW(txtDBEditStaffID).Bounds(88, 16, 121, 21).TabOrder(0).Init([](TDBEdit& e) {
                  e.setMaxLength(9);
              }),
              VCL_ROW(lblName).Caption("Name :").Bounds(16, 52, 60, 13),
              VCL_ROW(txtDBEditName).Bounds(88, 48, 289, 21).TabOrder(1).Init([](TDBEdit& e) {
                  e.setMaxLength(30);
              }),
              VCL_ROW(lblPassword).Caption("Password:").Bounds(16, 84, 60, 13),
              VCL_ROW(txtDBEditPassword)
                  .Bounds(88, 80, 121, 21)
                  .TabOrder(2)
                  .Init([](TEdit& e) {
                      e.setMaxLength(9);
                      e.setPasswordChar('*');
                  })
                  .On(&TEdit::OnChange, &F::txtDBEditPasswordChange),
              VCL_ROW(lblAccess).Caption("Access :").Bounds(16, 116, 60, 13),
              VCL_ROW(cmbDBComboBoxAccessLevel)
                  .Bounds(88, 112, 121, 21)
                  .TabOrder(3)
                  .Init([](TDBComboBox& c) {
                      c.setStyle(csDropDownList);
                      c.setDropDownCount(9);
                      for (int level = 0; level <= userrow::kTopLevel; ++level)
                          c.Items()->Add(std::to_string(level));
                  })
                  .OnExit(&F::cmbDBComboBoxAccessLevelExit),
              VCL_ROW(ctlDBNavigator1).Bounds(16, 148, 360, 25).TabOrder(4).ShowHint(true),
              VCL_ROW(btnOK)
                  .Caption("OK")
                  .Bounds(104, 188, 89, 30)
                  .TabOrder(5)
                  .OnClick(&F::btnOKClick),
              VCL_ROW(btnCancel)
                  .Caption("Cancel")
                  .Bounds(208, 188, 89, 30)
                  .TabOrder(6)
                  .OnClick(&F::btnCancelClick),
          });
    ctlDBNavigator1->OnClick = [this](vcl::TObject* s, vcl::TNavigateBtn b) {
        ctlDBNavigator1Click(s, b);
    };
    if (clsDMChip) {
        vcl::TDataSource* source = clsDMChip->dboDSSysPassword;
        txtDBEditStaffID->setDataSource(source);
        txtDBEditStaffID->setDataField("Staff ID");
        txtDBEditName->setDataSource(source);
        txtDBEditName->setDataField("Name");
        cmbDBComboBoxAccessLevel->setDataSource(source);
        cmbDBComboBoxAccessLevel->setDataField("Access Level");
        ctlDBNavigator1->setDataSource(source);
    }
}

AnsiString TfrmEditPassword::BuiltInStaffID()
{
    try {
        TRegistry reg(KEY_ALL_ACCESS);
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        if (!reg.OpenKey(kSettingKey, true)) return kDefaultBuiltIn;
        if (!reg.ValueExists(kSettingValue)) reg.WriteString(kSettingValue, kDefaultBuiltIn);
        return reg.ReadString(kSettingValue);
    } catch (const ERegistryException&) {
        return kDefaultBuiltIn;
    }
}

void TfrmEditPassword::FormShow(vcl::TObject* Sender)
{
    activated_ = false;
    FormActivate(Sender);
}

void TfrmEditPassword::FormActivate(vcl::TObject*)
{
    if (activated_) return;
    activated_ = true;
    builtIn_ = BuiltInStaffID();
    txtDBEditPassword->setText("");
    db::TTable* table = Table();
    try {
        if (table && !table->Active()) {
            table->setCachedUpdates(true);
            table->setReadOnly(false);
            table->Open();
        }
    } catch (const std::exception&) {
        // Told below, as a table that did not open.
    }
    if (!table || !table->Active() || table->ReadOnly()) {
        vcl::Dialogs::MessageBox(setup::Messages().GetMsgPasswordTableNotActive(), "Edit Password",
                                 vcl::MB_OK);
        return;
    }
    // A typed password reaches the row only as its hash; the row's level is the built-in rule's
    // when its staff ID is the built-in one, whatever the list was left at.
    table->BeforePost = [this](db::TDataSet* data) {
        const AnsiString typed = txtDBEditPassword->Text();
        db::TField* password = data->FieldByName("Password");
        if (!typed.empty()) {
            AnsiString hash;
            if (!CPasswordHash::Hash(typed, hash))
                throw db::EDatabaseError("The password cannot be hashed");
            password->setAsString(hash);
        } else if (password->IsNull() || password->AsString().empty()) {
            throw db::EDatabaseError("Field 'Password' must have a value");
        }
        const db::TField* id = data->FindField("Staff ID");
        if (!builtIn_.empty() && id && id->AsString() == builtIn_)
            data->FieldByName("Access Level")->setAsInteger(userrow::kTopLevel);
    };
    // Nobody gives a row a level above his own, nor changes or deletes a row above it (a new
    // password there would let him log in above his level).
    table->BeforePost = [check = table->BeforePost](db::TDataSet* data) {
        check(data);
        if (RowLevel(*data) > OwnLevel()) throw db::EDatabaseError(kAboveOwnLevel);
    };
    const auto stored = [](db::TDataSet* data) {
        if (RowLevel(*data) > OwnLevel()) throw db::EDatabaseError(kAboveOwnLevel);
    };
    table->BeforeEdit = stored;
    table->BeforeDelete = stored;
    table->AfterPost = [this](db::TDataSet*) { txtDBEditPassword->setText(""); };
    table->AfterScroll = [this](db::TDataSet*) { txtDBEditPassword->setText(""); };
    table->AfterCancel = [this](db::TDataSet*) { txtDBEditPassword->setText(""); };
}

void TfrmEditPassword::txtDBEditPasswordChange(vcl::TObject*)
{
    // As a data-aware box does: a row that is not being edited takes no typing.
    db::TTable* table = Table();
    if (txtDBEditPassword->Text().empty()) return;
    if (!table || !table->Active() || !Editing(*table)) txtDBEditPassword->setText("");
}

void TfrmEditPassword::ApplyBuiltInLevel()
{
    db::TTable* table = Table();
    if (builtIn_.empty() || !table || !table->Active() || (table->IsEmpty() && !Editing(*table)))
        return;
    // Raising the built-in row to the top level is for a user of that level; anyone else would
    // only be refused at the post.
    if (OwnLevel() < userrow::kTopLevel) return;
    try {
        const db::TField* id = table->FindField("Staff ID");
        if (!id || id->AsString() != builtIn_ || RowLevel(*table) == userrow::kTopLevel) return;
        if (!Editing(*table)) table->Edit();
        table->FieldByName("Access Level")->setAsInteger(userrow::kTopLevel);
    } catch (const std::exception& e) {
        vcl::Dialogs::MessageBox(e.what(), "Edit ID and Password", vcl::MB_OK | vcl::MB_ICONSTOP);
    }
}

void TfrmEditPassword::cmbDBComboBoxAccessLevelExit(vcl::TObject*) { ApplyBuiltInLevel(); }

void TfrmEditPassword::ctlDBNavigator1Click(vcl::TObject*, vcl::TNavigateBtn)
{
    ApplyBuiltInLevel();
}

void TfrmEditPassword::btnOKClick(vcl::TObject*)
{
    // OK stores every cached row: the one pressing must still hold the level the editor was
    // opened for (a log-out or a lower login may have come since). The rows stay cached.
    if (!setup::CheckStillAllowed(*this)) return;
    db::TTable* table = Table();
    if (!table || !table->Active()) {
        setModalResult(vcl::mrOk);
        return;
    }
    try {
        // A change not posted is no part of what OK stores.
        if (Editing(*table)) table->Cancel();
        table->ApplyUpdates();
    } catch (const std::exception&) {
        vcl::Dialogs::MessageBox(setup::Messages().GetMsgStaffIDRequiredUnique(),
                                 "Edit ID and Password", vcl::MB_OK);
        return;
    }
    CloseTable();
    setModalResult(vcl::mrOk);
}

void TfrmEditPassword::btnCancelClick(vcl::TObject*)
{
    if (db::TTable* table = Table(); table && table->Active()) {
        if (Editing(*table)) table->Cancel();
        table->CancelUpdates();
    }
    CloseTable();
    setModalResult(vcl::mrCancel);
}

void TfrmEditPassword::Unhook()
{
    if (db::TTable* table = Table()) {
        table->BeforePost = nullptr;
        table->BeforeEdit = nullptr;
        table->BeforeDelete = nullptr;
        table->AfterPost = nullptr;
        table->AfterScroll = nullptr;
        table->AfterCancel = nullptr;
    }
}

void TfrmEditPassword::CloseTable()
{
    Unhook();
    if (db::TTable* table = Table()) {
        // Whatever was not stored by OK is dropped with the view.
        if (table->Active() && table->CachedUpdates()) {
            if (Editing(*table)) table->Cancel();
            table->CancelUpdates();
        }
        table->Close();
    }
    txtDBEditPassword->setText("");
}

// Closed without OK or Cancel (the title bar): nothing is stored, as with Cancel.
void TfrmEditPassword::FormClose(vcl::TObject*, vcl::TCloseAction&)
{
    activated_ = false;
    CloseTable();
}
