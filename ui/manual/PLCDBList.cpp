#include "ui/manual/PLCDBList.h"

#include "platform/rtl/StringList.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PLCManager.h"

TfrmPLCDBList* frmPLCDBList = nullptr;

namespace {
using F = TfrmPLCDBList;

void Say(const AnsiString& text, const AnsiString& caption)
{
    vcl::Dialogs::MessageBox(text, caption, vcl::MB_OK);
}
}  // namespace

TfrmPLCDBList::TfrmPLCDBList(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    Build(*this,
          FormRow("frmPLCDBList")
              .Caption("PLC Data Block List")
              .BorderStyle(bsDialog)
              .BorderIcons({})
              .ClientSize(330, 240),
          {
              VCL_ROW_OF(TLabel, "lblDBNumber").Caption("DB Number").Bounds(8, 8, 90, 16),
              VCL_ROW(txtDBNumber).Caption("").Bounds(8, 26, 90, 22),
              VCL_ROW(btnRegister)
                  .Caption("Add -->")
                  .Bounds(8, 60, 90, 28)
                  .OnClick(&F::btnRegisterClick),
              VCL_ROW(btnUnregister)
                  .Caption("<-- Remove")
                  .Bounds(8, 96, 90, 28)
                  .OnClick(&F::btnUnregisterClick),
              VCL_ROW(btnClose).Caption("Close").Bounds(8, 200, 90, 28).OnClick(&F::btnCloseClick),
              VCL_ROW_OF(TLabel, "lblRegistered")
                  .Caption("Registered PLC DBs")
                  .Bounds(120, 8, 200, 16),
              VCL_ROW(lstDB).Bounds(120, 26, 200, 202),
          });
    OnActivate = vcl::Bind(this, &F::FormActivate);
}

void TfrmPLCDBList::AddSorted(const AnsiString& line)
{
    vcl::TStrings* items = lstDB->Items();
    int at = 0;
    while (at < items->Count() && items->Strings(at) < line) ++at;
    items->Insert(at, line);
}

void TfrmPLCDBList::FormActivate(vcl::TObject*)
{
    CPLCManager* manager = CPLCManager::GetInstance();
    if (!manager) {
        Say("Unable to access PLC Manager!!", "PLC Manager Bug");
        Close();
        return;
    }
    TStringList list;
    manager->GetDataBlockList(&list);
    lstDB->Items()->Clear();
    for (int i = 0; i < list.Count(); ++i) AddSorted(list.Strings(i));
}

void TfrmPLCDBList::btnRegisterClick(vcl::TObject*)
{
    CPLCManager* manager = CPLCManager::GetInstance();
    const AnsiString text = Trim(txtDBNumber->Text());
    txtDBNumber->setText(text);
    int n = 0;
    if (!TryStrToInt(text, n) || n < 1 || n > 255) {
        Say("Invalid DB Number!!", "Register PLC DB");
        txtDBNumber->setText("");
        return;
    }
    if (manager && manager->AddDataBlock(n)) {
        Say("Registration successful!!", "Register PLC DB");
        AddSorted("DB " + std::to_string(n));
    } else {
        Say("Unable to register PLC DB!!\nCould be invalid or registered DB.", "Register PLC DB");
    }
}

void TfrmPLCDBList::btnUnregisterClick(vcl::TObject*)
{
    CPLCManager* manager = CPLCManager::GetInstance();
    const int line = lstDB->ItemIndex();
    if (line < 0) {
        Say("No DB selected!!", "Unregister PLC DB");
        return;
    }
    int n = 0;
    if (!TryStrToInt(lstDB->Items()->Strings(line).substr(3), n) || n == 0) {
        Say("Invalid DB Number!!", "Unregister PLC DB");
        return;
    }
    if (manager && manager->RemoveDataBlock(n)) {
        Say("Unregistration successful!!", "Unregister PLC DB");
        lstDB->Items()->Delete(line);
    } else {
        Say("Unable to unregister PLC DB!!\nCould be invalid or unregistered DB.",
            "Unregister PLC DB");
    }
}

void TfrmPLCDBList::btnCloseClick(vcl::TObject*)
{
    txtDBNumber->setText("");
    Close();
}
