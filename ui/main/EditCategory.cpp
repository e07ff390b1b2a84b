/*
 * Edits the category table through a text field and a grid bound to one data source. FormShow
 * opens the table and starts in browsing; Add, or the inherited Edit and Delete, switches to
 * changing, and OK or the inherited Cancel switches back through ShowEditing. Before a delete,
 * MayDelete asks CategoryInUse, which looks through the error records both as the error editor
 * shows them and as they are stored.
 */
#include "ui/main/EditCategory.h"

#include "core/StringTable.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "ui/main/CatalogueEditing.h"
#include "ui/main/DMErrorMsg.h"

TTfrmEditCategory* TfrmEditCategory = nullptr;

namespace {

constexpr const char* kCaption = "Edit Category";

db::TTable* Categories()
{
    return clsDMErrorMsg ? clsDMErrorMsg->dboTableErrCategory.get() : nullptr;
}

}  // namespace

TTfrmEditCategory::TTfrmEditCategory(vcl::TComponent* owner)
    : TCatalogueEditorForm(owner, &TclsDMErrorMsg::dboTableErrCategory,
                           &TclsDMErrorMsg::dboDSErrCategory,
                           &CStringTable::GetMsgConfirmCloseCategoryForm, "Close Category Form ?")
{
    using namespace vcl;
    using F = TTfrmEditCategory;
    std::vector<design::Row<F>> rows = {
        VCL_ROW_OF(TLabel, "lblCategory").Caption("Category").Bounds(16, 20, 70, 18),
        VCL_ROW(txtDBCategory).Bounds(96, 16, 240, 24),
        VCL_ROW(DBGridCategory).Bounds(16, 52, 320, 260),
    };
    AddButtons(rows, {Button::Edit, Button::Add, Button::Delete, Button::Cancel, Button::OK}, "",
               352, 52, 110, 30, 36, 0);
    rows.push_back(ButtonRow<F>(Button::Close).Bounds(352, 282, 110, 30));
    Build(*this,
          FormRow("TfrmEditCategory")
              .Caption(kCaption)
              .BorderStyle(bsDialog)
              .Position(poScreenCenter)
              .ClientSize(480, 330)
              .Font("Arial", -13),
          rows);
    // The data module has to exist before this form is constructed; without it the controls stay
    // unbound, since nothing here binds them later.
    if (clsDMErrorMsg) {
        txtDBCategory->setDataSource(clsDMErrorMsg->dboDSErrCategory);
        txtDBCategory->setDataField("Category");
        DBGridCategory->setDataSource(clsDMErrorMsg->dboDSErrCategory);
    }
    txtDBCategory->setReadOnly(true);
    DBGridCategory->setReadOnly(true);
}

void TTfrmEditCategory::ShowEditing(bool changing, bool writable)
{
    txtDBCategory->setReadOnly(!writable);
    // The grid is off during a change, so the user cannot pick another row in it before OK or
    // Cancel.
    DBGridCategory->setEnabled(!changing);
    if (db::TDataSource* source = Source()) catalogue::ShowState(Buttons(), *source, changing);
}

void TTfrmEditCategory::FormShow(vcl::TObject*)
{
    db::TTable* categories = Categories();
    if (!categories) return;
    try {
        categories->Open();
    } catch (const std::exception& e) {
        // A table that failed to open still leaves the form in browsing, where Edit, Add and
        // Delete return at once because the table is not active.
        vcl::Dialogs::MessageBox(e.what(), kCaption, vcl::MB_OK | vcl::MB_ICONERROR);
    }
    ShowEditing(false, false);
}

void TTfrmEditCategory::btnAddClick(vcl::TObject*)
{
    db::TTable* categories = Categories();
    if (!categories || !categories->Active()) return;
    ShowEditing(true, true);
    categories->Insert();
}

// The error editor behind this dialog may hold changes not yet written (a record edited or added
// into its change cache): its table is read as it shows the rows, without moving its cursor. The
// stored records count too, since a Cancel there brings back a record deleted into the cache.
bool TTfrmEditCategory::CategoryInUse(const AnsiString& category)
{
    // Both sides are upper-cased, so a record filed under "Motor" blocks the deletion of "MOTOR".
    const AnsiString wanted = UpperCase(category);
    db::TTable* editing = clsDMErrorMsg ? clsDMErrorMsg->dboTableErrorMsg.get() : nullptr;
    if (editing && editing->Active()) {
        if (db::TField* field = editing->FindField("Category")) {
            for (int row = 0; row < editing->DisplayRowCount(); ++row)
                if (UpperCase(editing->DisplayText(row, field->Index())) == wanted) return true;
        }
    }
    // A separate read-only table object reads the stored records, so the editor's own table keeps
    // its cursor and its cache.
    db::TTable errors;
    errors.setDatabaseName("Orvo");
    errors.setTableName("error.DB");
    errors.setReadOnly(true);
    errors.Open();
    for (errors.First(); !errors.Eof(); errors.Next()) {
        db::TField* field = errors.FindField("Category");
        if (field && UpperCase(field->AsString()) == wanted) return true;
    }
    return false;
}

bool TTfrmEditCategory::MayDelete()
{
    bool inUse = true;
    try {
        // The name is read from the bound edit field, which shows the current row. If the error
        // table cannot be read, the exception ends in a refusal, since use cannot be ruled out.
        inUse = CategoryInUse(txtDBCategory->Text());
    } catch (const std::exception& e) {
        vcl::Dialogs::MessageBox(e.what(), kCaption, vcl::MB_OK | vcl::MB_ICONERROR);
        return false;
    }
    if (inUse) {
        vcl::Dialogs::MessageBox(
            "This entry cannot be deleted because it is currently used in Error.DB!", kCaption,
            vcl::MB_OK | vcl::MB_ICONWARNING);
        return false;
    }
    return true;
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
        // Unlike the error editor, this one gives up all changes since the last OK when the write
        // fails, so that browsing does not resume with a refused row still in the cache.
        catalogue::Discard(*categories);
    }
    ShowEditing(false, false);
}
