#include "ui/main/EditCategory.h"

#include "core/StringTable.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "ui/main/CatalogueEditing.h"
#include "ui/main/DMErrorMsg.h"
#include "ui/main/MainForm.h"

TTfrmEditCategory* TfrmEditCategory = nullptr;

namespace {

constexpr const char* kCaption = "Edit Category";

db::TTable* Categories()
{
    return clsDMErrorMsg ? clsDMErrorMsg->dboTableErrCategory.get() : nullptr;
}

}  // namespace

TTfrmEditCategory::TTfrmEditCategory(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    Build(*this,
          FormRow("TfrmEditCategory")
              .Caption(kCaption)
              .BorderStyle(bsDialog)
              .Position(poScreenCenter)
              .ClientSize(480, 330)
              .Font("Arial", -13),
          {
              VCL_ROW_OF(TLabel, "lblCategory").Caption("Category").Bounds(16, 20, 70, 18),
              VCL_ROW(txtDBCategory).Bounds(96, 16, 240, 24),
              VCL_ROW(DBGridCategory).Bounds(16, 52, 320, 260),
              VCL_ROW(btnEdit)
                  .Caption("Edit")
                  .Bounds(352, 52, 110, 30)
                  .OnClick(&TTfrmEditCategory::btnEditClick),
              VCL_ROW(btnAdd)
                  .Caption("Add")
                  .Bounds(352, 88, 110, 30)
                  .OnClick(&TTfrmEditCategory::btnAddClick),
              VCL_ROW(btnDelete)
                  .Caption("Delete")
                  .Bounds(352, 124, 110, 30)
                  .OnClick(&TTfrmEditCategory::btnDeleteClick),
              VCL_ROW(btnCancel)
                  .Caption("Cancel")
                  .Bounds(352, 160, 110, 30)
                  .OnClick(&TTfrmEditCategory::btnCancelClick),
              VCL_ROW(btnOK)
                  .Caption("OK")
                  .Bounds(352, 196, 110, 30)
                  .OnClick(&TTfrmEditCategory::btnOKClick),
              VCL_ROW(btnClose)
                  .Caption("Close Form")
                  .Bounds(352, 282, 110, 30)
                  .OnClick(&TTfrmEditCategory::btnCloseClick),
          });
    if (clsDMErrorMsg) {
        txtDBCategory->setDataSource(clsDMErrorMsg->dboDSErrCategory);
        txtDBCategory->setDataField("Category");
        DBGridCategory->setDataSource(clsDMErrorMsg->dboDSErrCategory);
    }
    txtDBCategory->setReadOnly(true);
    DBGridCategory->setReadOnly(true);
}

void TTfrmEditCategory::SetChanging(bool changing, bool writable)
{
    txtDBCategory->setReadOnly(!writable);
    DBGridCategory->setEnabled(!changing);
    if (clsDMErrorMsg)
        catalogue::ShowState({btnEdit, btnAdd, btnDelete, btnCancel, btnOK, btnClose},
                             *clsDMErrorMsg->dboDSErrCategory, changing);
}

void TTfrmEditCategory::FormShow(vcl::TObject*)
{
    db::TTable* categories = Categories();
    if (!categories) return;
    try {
        categories->Open();
    } catch (const std::exception& e) {
        vcl::Dialogs::MessageBox(e.what(), kCaption, vcl::MB_OK | vcl::MB_ICONERROR);
    }
    SetChanging(false, false);
}

void TTfrmEditCategory::FormActivate(vcl::TObject*)
{
    if (db::TTable* categories = Categories(); categories && !categories->CachedUpdates())
        categories->setCachedUpdates(true);
}

void TTfrmEditCategory::btnEditClick(vcl::TObject*)
{
    db::TTable* categories = Categories();
    if (!categories || !categories->Active() || categories->IsEmpty()) return;
    SetChanging(true, true);
    categories->Edit();
}

void TTfrmEditCategory::btnAddClick(vcl::TObject*)
{
    db::TTable* categories = Categories();
    if (!categories || !categories->Active()) return;
    SetChanging(true, true);
    categories->Insert();
}

// Looked up on a table of its own, so the error editor's cursor behind this dialog stays put.
bool TTfrmEditCategory::CategoryInUse(const AnsiString& category)
{
    db::TTable errors;
    errors.setDatabaseName("Orvo");
    errors.setTableName("error.DB");
    errors.setReadOnly(true);
    errors.Open();
    const AnsiString wanted = UpperCase(category);
    for (errors.First(); !errors.Eof(); errors.Next()) {
        db::TField* field = errors.FindField("Category");
        if (field && UpperCase(field->AsString()) == wanted) return true;
    }
    return false;
}

void TTfrmEditCategory::btnDeleteClick(vcl::TObject*)
{
    db::TTable* categories = Categories();
    if (!categories || !categories->Active() || categories->IsEmpty()) return;
    bool inUse = true;
    try {
        inUse = CategoryInUse(txtDBCategory->Text());
    } catch (const std::exception& e) {
        vcl::Dialogs::MessageBox(e.what(), kCaption, vcl::MB_OK | vcl::MB_ICONERROR);
        return;
    }
    if (inUse) {
        vcl::Dialogs::MessageBox(
            "This entry cannot be deleted because it is currently used in Error.DB!", kCaption,
            vcl::MB_OK | vcl::MB_ICONWARNING);
        return;
    }
    SetChanging(true, false);
    categories->Delete();
}

void TTfrmEditCategory::btnOKClick(vcl::TObject*)
{
    db::TTable* categories = Categories();
    if (!categories) return;
    AnsiString error;
    if (!catalogue::Apply(*categories, error)) {
        vcl::Dialogs::MessageBox(
            "Operation is not allowed! Pls check if there are duplicate "
            "category",
            kCaption, vcl::MB_OK | vcl::MB_ICONERROR);
        catalogue::Discard(*categories);
    }
    SetChanging(false, false);
}

void TTfrmEditCategory::btnCancelClick(vcl::TObject*)
{
    if (db::TTable* categories = Categories()) catalogue::Discard(*categories);
    SetChanging(false, false);
}

void TTfrmEditCategory::btnCloseClick(vcl::TObject*) { setModalResult(vcl::mrYes); }

void TTfrmEditCategory::FormCloseQuery(vcl::TObject*, bool& CanClose)
{
    const CStringTable* texts = frmMainForm ? frmMainForm->StringTable.get() : nullptr;
    db::TTable* categories = Categories();
    CanClose = categories &&
               catalogue::ConfirmClose({btnEdit, btnAdd, btnDelete, btnCancel, btnOK, btnClose},
                                       texts ? texts->GetMsgConfirmCloseCategoryForm()
                                             : AnsiString("Close Category Form ?"),
                                       kCaption, *categories, *clsDMErrorMsg->dboDSErrCategory);
    if (CanClose) setModalResult(vcl::mrYes);
}
