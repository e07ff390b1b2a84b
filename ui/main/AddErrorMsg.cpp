#include "ui/main/AddErrorMsg.h"

#include "platform/rtl/Strings.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "ui/main/CatalogueEditing.h"
#include "ui/main/DMErrorMsg.h"

#include <vector>

TTfrmAddErrorMsg* TfrmAddErrorMsg = nullptr;

namespace {

constexpr const char* kCaption = "Add Error Message";
constexpr const char* kPrompt = "Error Description";

db::TTable* Errors() { return clsDMErrorMsg ? clsDMErrorMsg->dboTableErrorMsg.get() : nullptr; }
db::TTable* Lookup()
{
    return clsDMErrorMsg ? clsDMErrorMsg->dboTableErrorDescLookup.get() : nullptr;
}

void Warn(const AnsiString& text)
{
    vcl::Dialogs::MessageBox(text, kCaption, vcl::MB_OK | vcl::MB_ICONWARNING);
}

// A pending lookup entry is stored when the next Add or Edit begins.
void PostPending(db::TTable& lookup)
{
    if (lookup.State() == db::dsEdit || lookup.State() == db::dsInsert) lookup.Post();
}

}  // namespace

TTfrmAddErrorMsg::TTfrmAddErrorMsg(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    Build(
        *this,
        FormRow("TfrmAddErrorMsg")
            .Caption(kCaption)
            .BorderStyle(bsDialog)
            .Position(poScreenCenter)
            .ClientSize(700, 380)
            .Font("Arial", -13),
        {
            VCL_ROW_OF(TLabel, "lblErrorNo").Caption("Error No").Bounds(16, 20, 80, 18),
            VCL_ROW(edtErrorNo).Bounds(100, 16, 80, 24).Init([](TEdit& e) { e.setReadOnly(true); }),
            VCL_ROW_OF(TLabel, "lblErrorNoNote")
                .Caption("(Error No displayed for first entry, subsequent entry will  auto "
                         "increment)")
                .Bounds(188, 20, 500, 18),
            VCL_ROW_OF(TLabel, "lblCategory").Caption("Category").Bounds(16, 52, 80, 18),
            VCL_ROW(cmbDBCategory).Bounds(100, 48, 200, 24).Init([](TComboBox& c) {
                c.setStyle(csDropDownList);
            }),
            VCL_ROW_OF(TLabel, "lblType").Caption("Type").Bounds(16, 84, 80, 18),
            VCL_ROW(edtType).Bounds(100, 80, 80, 24),
            VCL_ROW_OF(TLabel, "lblDescription").Caption("Description").Bounds(16, 116, 80, 18),
            VCL_ROW(MemoDesc).Bounds(16, 136, 300, 190),
            VCL_ROW(btnShift)
                .Caption("<<")
                .Bounds(324, 216, 40, 30)
                .OnClick(&TTfrmAddErrorMsg::btnShiftClick),
            VCL_ROW_OF(TLabel, "lblLookup")
                .Caption("Description Lookup:")
                .Bounds(372, 116, 200, 18),
            VCL_ROW(DBGridLookup).Bounds(372, 136, 312, 190),
            VCL_ROW(popLookup),
            VCL_ROW(btnOK)
                .Caption("OK")
                .Bounds(500, 340, 88, 30)
                .OnClick(&TTfrmAddErrorMsg::btnOKClick),
            VCL_ROW(btnCancel)
                .Caption("Cancel")
                .Bounds(596, 340, 88, 30)
                .OnClick(&TTfrmAddErrorMsg::btnCancelClick),
        });
    const auto item = [this](const char* name, const char* caption,
                             void (TTfrmAddErrorMsg::*handler)(vcl::TObject*)) {
        auto* i = new vcl::TMenuItem(this);
        i->setName(name);
        i->setCaption(caption);
        i->OnClick = [this, handler](vcl::TObject* sender) { (this->*handler)(sender); };
        popLookup->Items()->Add(i);
        return i;
    };
    Add1 = item("Add1", "Add", &TTfrmAddErrorMsg::Add1Click);
    Edit1 = item("Edit1", "Edit", &TTfrmAddErrorMsg::Edit1Click);
    Delete1 = item("Delete1", "Delete", &TTfrmAddErrorMsg::Delete1Click);
    DBGridLookup->setPopupMenu(popLookup);
    DBGridLookup->setReadOnly(true);
    if (clsDMErrorMsg) DBGridLookup->setDataSource(clsDMErrorMsg->dboDSErrorDescLookup);
}

void TTfrmAddErrorMsg::FormActivate(vcl::TObject*)
{
    db::TTable* errors = Errors();
    db::TTable* lookup = Lookup();
    if (!errors || !lookup) return;
    try {
        catalogue::FillCategories(*cmbDBCategory, *clsDMErrorMsg->dboTableErrCategory);
        if (!errors->Active()) errors->Open();
        errors->Last();
        // An empty catalogue begins at 1.
        edtErrorNo->setText(
            IntToStr(errors->IsEmpty() ? 1 : errors->FieldByName("ErrorNo")->AsInteger() + 1));
        lookup->Open();
    } catch (const std::exception& e) {
        vcl::Dialogs::MessageBox(e.what(), kCaption, vcl::MB_OK | vcl::MB_ICONERROR);
    }
    MemoDesc->Lines()->Clear();
}

void TTfrmAddErrorMsg::btnShiftClick(vcl::TObject*)
{
    db::TTable* lookup = Lookup();
    if (!lookup || !lookup->Active() || lookup->IsEmpty()) return;
    MemoDesc->Lines()->Add(lookup->FieldByName("DescLookup")->AsString());
}

void TTfrmAddErrorMsg::Add1Click(vcl::TObject*)
{
    db::TTable* lookup = Lookup();
    if (!lookup || !lookup->Active()) return;
    AnsiString text;
    if (!vcl::Dialogs::InputQuery("Add", kPrompt, text)) return;
    if (text.empty()) {
        vcl::Dialogs::ShowMessage("New entry cannot be blank");
        return;
    }
    vcl::detail::Guarded([&] {
        PostPending(*lookup);
        lookup->Append();
        lookup->FieldByName("DescLookup")->setAsString(text);
    });
}

void TTfrmAddErrorMsg::Edit1Click(vcl::TObject*)
{
    db::TTable* lookup = Lookup();
    if (!lookup || !lookup->Active() || lookup->IsEmpty()) return;
    AnsiString text = lookup->FieldByName("DescLookup")->AsString();
    if (!vcl::Dialogs::InputQuery("Edit", kPrompt, text)) return;
    if (text.empty()) {
        vcl::Dialogs::ShowMessage("Error Description cannot be blank!");
        return;
    }
    vcl::detail::Guarded([&] {
        PostPending(*lookup);
        lookup->Edit();
        lookup->FieldByName("DescLookup")->setAsString(text);
    });
}

void TTfrmAddErrorMsg::Delete1Click(vcl::TObject*)
{
    db::TTable* lookup = Lookup();
    if (!lookup || !lookup->Active() || lookup->IsEmpty()) return;
    if (vcl::Dialogs::MessageDlg("Are you sure you want to delete this entry?", vcl::mtConfirmation,
                                 vcl::TMsgDlgButtons{vcl::mbYes, vcl::mbNo}, 0) != vcl::mrYes)
        return;
    vcl::detail::Guarded([&] {
        if (lookup->State() == db::dsInsert)
            lookup->Cancel();  // an entry not yet stored has nothing to delete
        else
            lookup->Delete();
    });
}

void TTfrmAddErrorMsg::btnOKClick(vcl::TObject*)
{
    std::vector<AnsiString> lines;
    vcl::TStrings& memo = *MemoDesc->Lines();
    for (int i = 0; i < memo.Count(); ++i) lines.push_back(memo.Strings(i));
    if (!lines.empty() && lines.back().empty()) lines.pop_back();  // a final empty line
    if (cmbDBCategory->ItemIndex() < 0 || lines.empty()) {
        Warn("All fields must fill up!");
        return;
    }
    db::TTable* errors = Errors();
    if (!errors) return;
    int first = 0;
    if (!TryStrToInt(edtErrorNo->Text(), first)) return;
    const AnsiString category = cmbDBCategory->Items()->Strings(cmbDBCategory->ItemIndex());
    AnsiString error;
    try {
        if (!errors->Active()) errors->Open();
        for (size_t i = 0; i < lines.size(); ++i) {
            errors->Insert();
            errors->FieldByName("ErrorNo")->setAsInteger(first + int(i));
            errors->FieldByName("Category")->setAsString(category);
            errors->FieldByName("Description")->setAsString(lines[i]);
            errors->FieldByName("Type")->setAsString(edtType->Text());
            errors->Post();
        }
    } catch (const std::exception& e) {
        error = e.what();
    }
    // Written all together or not at all: a number already taken refuses the run.
    if (error.empty() && catalogue::Apply(*errors, error)) {
        setModalResult(vcl::mrOk);
        return;
    }
    catalogue::Discard(*errors);
    vcl::Dialogs::MessageBox(error, kCaption, vcl::MB_OK | vcl::MB_ICONERROR);
}

void TTfrmAddErrorMsg::btnCancelClick(vcl::TObject*) { setModalResult(vcl::mrCancel); }

void TTfrmAddErrorMsg::FormClose(vcl::TObject*, vcl::TCloseAction&)
{
    db::TTable* lookup = Lookup();
    if (!lookup || !lookup->Active()) return;
    if (lookup->State() == db::dsEdit || lookup->State() == db::dsInsert) lookup->Cancel();
    lookup->Close();
}
