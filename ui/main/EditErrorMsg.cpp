#include "ui/main/EditErrorMsg.h"

#include "core/StringTable.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "ui/main/AddErrorMsg.h"
#include "ui/main/CatalogueEditing.h"
#include "ui/main/DMErrorMsg.h"
#include "ui/main/EditCategory.h"
#include "ui/main/MainForm.h"

TfrmEditErrorMsg* frmEditErrorMsg = nullptr;

namespace {

db::TTable* Errors() { return clsDMErrorMsg ? clsDMErrorMsg->dboTableErrorMsg.get() : nullptr; }

AnsiString Message(AnsiString (CStringTable::*text)() const, const char* fallback)
{
    if (frmMainForm && frmMainForm->StringTable) return (frmMainForm->StringTable.get()->*text)();
    return fallback;
}

void ShowError(const AnsiString& text)
{
    vcl::Dialogs::MessageBox(text, "Edit Machine Error Messages", vcl::MB_OK | vcl::MB_ICONERROR);
}

}  // namespace

TfrmEditErrorMsg::TfrmEditErrorMsg(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    const Style label = Style().Font("Arial", -13);
    Build(*this,
          FormRow("frmEditErrorMsg")
              .Caption("Edit Machine Error Messages")
              .BorderStyle(bsDialog)
              .Position(poScreenCenter)
              .ClientSize(560, 330)
              .Font("Arial", -13),
          {
              VCL_ROW_OF(TLabel, "lblErrorNo")
                  .Like(label)
                  .Caption("Error No. : ")
                  .Bounds(16, 20, 90, 18),
              VCL_ROW(txtDBErrorNo).Bounds(112, 16, 90, 24),
              VCL_ROW_OF(TLabel, "lblType")
                  .Like(label)
                  .Caption("Type       :")
                  .Bounds(16, 52, 90, 18),
              VCL_ROW(txtDBType).Bounds(112, 48, 90, 24),
              VCL_ROW_OF(TLabel, "lblCategory")
                  .Like(label)
                  .Caption("Category : ")
                  .Bounds(16, 84, 90, 18),
              VCL_ROW(cmbDBCategory).Bounds(112, 80, 240, 24).Init([](TDBComboBox& c) {
                  c.setStyle(csDropDownList);
              }),
              VCL_ROW_OF(TLabel, "lblDescription")
                  .Like(label)
                  .Caption("Description : ")
                  .Bounds(16, 116, 90, 18),
              VCL_ROW(txtDBDescription).Bounds(112, 112, 430, 70),
              VCL_ROW(btnPrev)
                  .Caption("<")
                  .Bounds(112, 192, 40, 25)
                  .OnClick(&TfrmEditErrorMsg::btnPrevClick),
              VCL_ROW(btnNext)
                  .Caption(">")
                  .Bounds(156, 192, 40, 25)
                  .OnClick(&TfrmEditErrorMsg::btnNextClick),
              VCL_ROW(txtSearch).Bounds(300, 192, 100, 24),
              VCL_ROW(btnFind)
                  .Caption("&Find Err No")
                  .Hint("Commit edit or add or delete action")
                  .Bounds(408, 192, 134, 25)
                  .OnClick(&TfrmEditErrorMsg::btnFindClick),
              VCL_ROW(btnEdit)
                  .Caption("Edit")
                  .Bounds(16, 240, 80, 30)
                  .OnClick(&TfrmEditErrorMsg::btnEditClick),
              VCL_ROW(btnAdd)
                  .Caption("Add")
                  .Bounds(104, 240, 80, 30)
                  .OnClick(&TfrmEditErrorMsg::btnAddClick),
              VCL_ROW(btnDelete)
                  .Caption("Delete")
                  .Bounds(192, 240, 80, 30)
                  .OnClick(&TfrmEditErrorMsg::btnDeleteClick),
              VCL_ROW(btnCancel)
                  .Caption("Cancel")
                  .Bounds(280, 240, 80, 30)
                  .OnClick(&TfrmEditErrorMsg::btnCancelClick),
              VCL_ROW(btnOK)
                  .Caption("OK")
                  .Bounds(368, 240, 80, 30)
                  .OnClick(&TfrmEditErrorMsg::btnOKClick),
              VCL_ROW(btnClose)
                  .Caption("Close Form")
                  .Bounds(456, 240, 86, 30)
                  .OnClick(&TfrmEditErrorMsg::btnCloseClick),
              VCL_ROW(btnCategory)
                  .Caption("Edit Category")
                  .Bounds(16, 284, 120, 30)
                  .OnClick(&TfrmEditErrorMsg::btnCategoryClick),
          });
    if (clsDMErrorMsg) {
        db::TDataSource* source = clsDMErrorMsg->dboDSErrorMsg;
        txtDBErrorNo->setDataSource(source);
        txtDBErrorNo->setDataField("ErrorNo");
        txtDBType->setDataSource(source);
        txtDBType->setDataField("Type");
        cmbDBCategory->setDataSource(source);
        cmbDBCategory->setDataField("Category");
        txtDBDescription->setDataSource(source);
        txtDBDescription->setDataField("Description");
    }
    SetFieldsWritable(false);
}

void TfrmEditErrorMsg::SetFieldsWritable(bool writable)
{
    txtDBErrorNo->setReadOnly(!writable);
    txtDBType->setReadOnly(!writable);
    cmbDBCategory->setReadOnly(!writable);
    txtDBDescription->setReadOnly(!writable);
}

void TfrmEditErrorMsg::SetChanging(bool changing)
{
    if (!clsDMErrorMsg) return;
    catalogue::ShowState({btnEdit, btnAdd, btnDelete, btnCancel, btnOK, btnClose},
                         *clsDMErrorMsg->dboDSErrorMsg, changing);
}

void TfrmEditErrorMsg::LoadCategories()
{
    if (!clsDMErrorMsg) return;
    try {
        catalogue::FillCategories(*cmbDBCategory, *clsDMErrorMsg->dboTableErrCategory);
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
}

void TfrmEditErrorMsg::FormShow(vcl::TObject*)
{
    db::TTable* errors = Errors();
    if (!errors) return;
    try {
        errors->Open();
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
    SetFieldsWritable(false);
    SetChanging(false);
}

void TfrmEditErrorMsg::FormActivate(vcl::TObject*)
{
    LoadCategories();
    if (db::TTable* errors = Errors(); errors && !errors->CachedUpdates())
        errors->setCachedUpdates(true);
}

void TfrmEditErrorMsg::btnFindClick(vcl::TObject*)
{
    db::TTable* errors = Errors();
    if (!errors || !errors->Active()) return;
    int number = 0;
    if (!TryStrToInt(Trim(txtSearch->Text()), number)) {
        ShowError("'" + txtSearch->Text() + "' is not a valid error number");
        return;
    }
    const db::TBookmark here = errors->GetBookmark();
    if (errors->Locate("ErrorNo", db::Variant(number))) {
        vcl::Dialogs::ShowMessage(Message(&CStringTable::GetMsgRecordFound, "Found the Record"));
    } else {
        errors->GotoBookmark(here);
        vcl::Dialogs::ShowMessage(Message(&CStringTable::GetMsgRecordNotFound, "Record not Found"));
    }
}

void TfrmEditErrorMsg::btnPrevClick(vcl::TObject*)
{
    if (db::TTable* errors = Errors(); errors && errors->Active()) errors->Prior();
}

void TfrmEditErrorMsg::btnNextClick(vcl::TObject*)
{
    if (db::TTable* errors = Errors(); errors && errors->Active()) errors->Next();
}

void TfrmEditErrorMsg::btnEditClick(vcl::TObject*)
{
    db::TTable* errors = Errors();
    if (!errors || !errors->Active() || errors->IsEmpty()) return;
    SetFieldsWritable(true);
    SetChanging(true);
    errors->Edit();
}

void TfrmEditErrorMsg::btnAddClick(vcl::TObject*)
{
    if (TfrmAddErrorMsg) TfrmAddErrorMsg->ShowModal();
}

void TfrmEditErrorMsg::btnDeleteClick(vcl::TObject*)
{
    db::TTable* errors = Errors();
    if (!errors || !errors->Active() || errors->IsEmpty()) return;
    SetFieldsWritable(false);
    SetChanging(true);
    errors->Delete();
}

void TfrmEditErrorMsg::btnOKClick(vcl::TObject*)
{
    db::TTable* errors = Errors();
    if (!errors) return;
    AnsiString error;
    if (!catalogue::Apply(*errors, error)) {
        ShowError(error);  // still changing: the user can Cancel
        return;
    }
    SetFieldsWritable(false);
    SetChanging(false);
}

void TfrmEditErrorMsg::btnCancelClick(vcl::TObject*)
{
    if (db::TTable* errors = Errors()) catalogue::Discard(*errors);
    SetFieldsWritable(false);
    SetChanging(false);
}

void TfrmEditErrorMsg::btnCategoryClick(vcl::TObject*)
{
    if (TfrmEditCategory) TfrmEditCategory->ShowModal();
    LoadCategories();
    if (db::TTable* errors = Errors(); errors && errors->Active()) errors->First();
}

void TfrmEditErrorMsg::btnCloseClick(vcl::TObject*) { setModalResult(vcl::mrYes); }

void TfrmEditErrorMsg::FormCloseQuery(vcl::TObject*, bool& CanClose)
{
    db::TTable* errors = Errors();
    CanClose = errors &&
               catalogue::ConfirmClose({btnEdit, btnAdd, btnDelete, btnCancel, btnOK, btnClose},
                                       Message(&CStringTable::GetMsgConfirmCloseErrorMessageSetup,
                                               "Close Error Message Setup Form ?"),
                                       Caption(), *errors, *clsDMErrorMsg->dboDSErrorMsg);
    if (CanClose) setModalResult(vcl::mrYes);
}
