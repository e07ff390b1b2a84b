/*
 * Browses and edits the error records one at a time: the four fields share one data source, so
 * moving the table's cursor with "<", ">" or Find changes what they show. FormShow opens the
 * table, and FormActivate refreshes the category list and turns on cached updates through the base
 * class. Edit and Delete work in that cache until OK writes it or Cancel drops it, while Add and
 * Edit Category hand over to dialogs of their own.
 */
#include "ui/main/EditErrorMsg.h"

#include "core/StringTable.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "ui/main/AddErrorMsg.h"
#include "ui/main/CatalogueEditing.h"
#include "ui/main/DMErrorMsg.h"
#include "ui/main/EditCategory.h"
#include "station/Station.h"
#include "ui/setup/SetupLinks.h"

TfrmEditErrorMsg* frmEditErrorMsg = nullptr;

namespace {

db::TTable* Errors() { return clsDMErrorMsg ? clsDMErrorMsg->dboTableErrorMsg.get() : nullptr; }

// Takes the text as a member pointer, so it is fetched from the string table at each call; the
// fallback serves when the station has none.
AnsiString Message(AnsiString (CStringTable::*text)() const, const char* fallback)
{
    if (const CStringTable* texts = StationStrings()) return (texts->*text)();
    return fallback;
}

void ShowError(const AnsiString& text)
{
    vcl::Dialogs::MessageBox(text, "Edit Machine Error Messages", vcl::MB_OK | vcl::MB_ICONERROR);
}

}  // namespace

TfrmEditErrorMsg::TfrmEditErrorMsg(vcl::TComponent* owner)
    : TCatalogueEditorForm(owner, &TclsDMErrorMsg::dboTableErrorMsg, &TclsDMErrorMsg::dboDSErrorMsg,
                           &CStringTable::GetMsgConfirmCloseErrorMessageSetup,
                           "Close Error Message Setup Form ?")
{
    using namespace vcl;
    using F = TfrmEditErrorMsg;
    const Style label = Style().Font("Arial", -13);
    std::vector<design::Row<F>> rows = {
        VCL_ROW_OF(TLabel, "lblErrorNo").Like(label).Caption("Error No. : ").Bounds(16, 20, 90, 18),
        VCL_ROW(txtDBErrorNo).Bounds(112, 16, 90, 24),
        VCL_ROW_OF(TLabel, "lblType").Like(label).Caption("Type       :").Bounds(16, 52, 90, 18),
        VCL_ROW(txtDBType).Bounds(112, 48, 90, 24),
        VCL_ROW_OF(TLabel, "lblCategory").Like(label).Caption("Category : ").Bounds(16, 84, 90, 18),
        VCL_ROW(cmbDBCategory).Bounds(112, 80, 240, 24).Init([](TDBComboBox& c) {
            // A drop-down list takes no typed text, so the user can choose only among the
            // categories that LoadCategories put in.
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
    };
    AddButtons(rows, {Button::Edit, Button::Add, Button::Delete, Button::Cancel, Button::OK}, "",
               16, 240, 80, 30, 0, 88);
    // 456 + 86 gives 542, the same right edge as the description field (112 + 430) and the Find
    // button (408 + 134).
    rows.push_back(ButtonRow<F>(Button::Close).Bounds(456, 240, 86, 30));
    rows.push_back(VCL_ROW(btnCategory)
                       .Caption("Edit Category")
                       .Bounds(16, 284, 120, 30)
                       .OnClick(&F::btnCategoryClick));
    Build(*this,
          FormRow("frmEditErrorMsg")
              .Caption("Edit Machine Error Messages")
              .BorderStyle(bsDialog)
              .Position(poScreenCenter)
              .ClientSize(560, 330)
              .Font("Arial", -13),
          rows);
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

// The bound fields switch together. A field added to the form belongs here too, or it would accept
// typing during a delete, when auto-edit is on but the fields are meant to stay read-only.
void TfrmEditErrorMsg::SetFieldsWritable(bool writable)
{
    txtDBErrorNo->setReadOnly(!writable);
    txtDBType->setReadOnly(!writable);
    cmbDBCategory->setReadOnly(!writable);
    txtDBDescription->setReadOnly(!writable);
}

void TfrmEditErrorMsg::ShowEditing(bool changing, bool writable)
{
    SetFieldsWritable(writable);
    if (db::TDataSource* source = Source()) catalogue::ShowState(Buttons(), *source, changing);
}

void TfrmEditErrorMsg::LoadCategories()
{
    if (!clsDMErrorMsg) return;
    try {
        // FillCategories opens and closes the same table object that the category editor shows, so
        // this must not run while that editor is open.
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
    ShowEditing(false, false);
}

void TfrmEditErrorMsg::FormActivate(vcl::TObject* Sender)
{
    LoadCategories();
    TCatalogueEditorForm::FormActivate(Sender);
}

void TfrmEditErrorMsg::btnFindClick(vcl::TObject*)
{
    db::TTable* errors = Errors();
    if (!errors || !errors->Active()) return;
    int number = 0;
    // Surrounding blanks are allowed: " 120 " looks for 120. Empty text, or text such as "12a", is
    // refused before the cursor moves.
    if (!TryStrToInt(Trim(txtSearch->Text()), number)) {
        ShowError("'" + txtSearch->Text() + "' is not a valid error number");
        return;
    }
    // The position is kept because the search may move the cursor; after a miss the user is back
    // on the record shown before.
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

void TfrmEditErrorMsg::btnAddClick(vcl::TObject*)
{
    // This editor stays in browsing while the add dialog runs: it neither inserts a row here nor
    // calls ShowEditing.
    if (!TfrmAddErrorMsg) return;
    const setup::ModalOpening held(TfrmAddErrorMsg, *this);
    TfrmAddErrorMsg->ShowModal();
}

void TfrmEditErrorMsg::btnOKClick(vcl::TObject*)
{
    db::TTable* errors = Errors();
    if (!errors) return;
    AnsiString error;
    // On failure the entries stay in the cache, so edited fields can be corrected and OK pressed
    // again.
    if (!catalogue::Apply(*errors, error)) {
        ShowError(error);  // still changing: the user can Cancel
        return;
    }
    ShowEditing(false, false);
}

void TfrmEditErrorMsg::btnCategoryClick(vcl::TObject*)
{
    if (TfrmEditCategory) {
        const setup::ModalOpening held(TfrmEditCategory, *this);
        TfrmEditCategory->ShowModal();
    }
    // The list is read again only after ShowModal has returned, when the category editor is done
    // with the table; names added, changed or deleted there then show in the list.
    LoadCategories();
    // The cursor goes to the first record, whichever one was shown before.
    if (db::TTable* errors = Errors(); errors && errors->Active()) errors->First();
}
