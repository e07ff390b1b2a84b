// The error catalogue's editors over their change caches: edit, delete, OK and Cancel, the
// category that is in use, duplicates, the add dialog's run of numbers and its lookup texts.
#include "ui/main/AddErrorMsg.h"
#include "ui/main/DMErrorMsg.h"
#include "ui/main/EditCategory.h"
#include "ui/main/EditErrorMsg.h"

#include "tests/ui/main/ErrorWindowSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using kvtest::CatalogueRecord;

// Reads one field of every row through a table object of its own, so the result is what has been
// written to the table. Edits still held in an editor's change cache do not show up here, which
// lets a test tell pending from stored.
std::vector<std::string> Column(const char* table, const char* field)
{
    db::TTable t;
    t.setDatabaseName("Orvo");
    t.setTableName(table);
    t.Open();
    std::vector<std::string> out;
    for (t.First(); !t.Eof(); t.Next()) out.push_back(t.FieldByName(field)->AsString());
    return out;
}

// Creates a table with a single string column and fills it row by row. With unique set, the column
// becomes the primary key and a repeated value is a key violation; without it the rows may repeat.
void WriteTable(const char* name, const char* field, int size, bool unique,
                const std::vector<std::string>& values)
{
    db::TTable t;
    t.setDatabaseName("Orvo");
    t.setTableName(name);
    t.FieldDefs()->Add(field, db::ftString, size);
    // Fields and index are part of the table's definition, so they have to be set before
    // CreateTable, and the table has to exist before Open.
    if (unique) t.IndexDefs()->Add("", field, {db::ixPrimary, db::ixUnique});
    t.CreateTable();
    t.Open();
    for (const std::string& v : values) {
        t.Append();
        t.FieldByName(field)->setAsString(v);
        t.Post();
    }
}

// Gives each test fresh tables, one data module and three forms. The forms' handlers are called
// directly, and the editors share the data module's tables, so a cursor move or pending edit made
// by one is seen by the other.
class CatalogueEditorsTest : public kvtest::ErrorWindowFixture {
protected:
    CatalogueEditorsTest()
    {
        // The rows are picked for the tests: "SAFETY" differs in case from the category "Safety",
        // no record uses "Tray", and 2975 is the highest number, so the next free one is 2976.
        kvtest::WriteCatalogue({{2964, "Vision", "Vision inspection fail", "E"},
                                {2973, "SAFETY", "Door open", "W"},
                                {2975, "Tester", "Consecutive fails", "E"}});
        // Unique, so that a second "Tester" is refused when the cache is applied.
        WriteTable("ErrCategory.db", "Category", 50, true, {"Safety", "Tester", "Tray", "Vision"});
        WriteTable("ErrorDescLookup.DB", "DescLookup", 255, false, {"Jam", "Sensor"});
        // The tables are written by now, and the data module comes before the forms. Each object
        // is published in its global pointer right after it is made.
        dm_ = std::make_unique<TclsDMErrorMsg>(nullptr);
        clsDMErrorMsg = dm_.get();
        editor_ = std::make_unique<TfrmEditErrorMsg>(nullptr);
        frmEditErrorMsg = editor_.get();
        category_ = std::make_unique<TTfrmEditCategory>(nullptr);
        TfrmEditCategory = category_.get();
        add_ = std::make_unique<TTfrmAddErrorMsg>(nullptr);
        TfrmAddErrorMsg = add_.get();
    }
    ~CatalogueEditorsTest() override
    {
        // Teardown runs in the reverse order of construction. Each global is cleared before its
        // object is destroyed, so none of them points at a dead form, and the data module goes
        // last because the forms work on its tables.
        TfrmAddErrorMsg = nullptr;
        add_.reset();
        TfrmEditCategory = nullptr;
        category_.reset();
        frmEditErrorMsg = nullptr;
        editor_.reset();
        clsDMErrorMsg = nullptr;
        dm_.reset();
    }
    // The editor as the menu shows it.
    void OpenEditor()
    {
        editor_->FormShow(nullptr);
        editor_->FormActivate(nullptr);
    }
    void OpenCategories()
    {
        category_->FormShow(nullptr);
        category_->FormActivate(nullptr);
    }
    // The data module's own table, not a copy: moving its cursor or setting a field here acts on
    // the record the editor is showing.
    db::TTable& Errors() { return *dm_->dboTableErrorMsg; }
    db::TTable& Categories() { return *dm_->dboTableErrCategory; }

    std::unique_ptr<TclsDMErrorMsg> dm_;
    std::unique_ptr<TfrmEditErrorMsg> editor_;
    std::unique_ptr<TTfrmEditCategory> category_;
    std::unique_ptr<TTfrmAddErrorMsg> add_;
};

TEST_F(CatalogueEditorsTest, TheEditorOffersTheCategoriesAndStartsBrowsing)
{
    OpenEditor();
    // An assert, because Strings(0) below needs the list to be filled.
    ASSERT_EQ(editor_->cmbDBCategory->Items()->Count(), 4);
    EXPECT_EQ(editor_->cmbDBCategory->Items()->Strings(0), "Safety");
    EXPECT_TRUE(editor_->btnEdit->Enabled());
    EXPECT_FALSE(editor_->btnOK->Enabled());
    EXPECT_FALSE(dm_->dboDSErrorMsg->AutoEdit());
    EXPECT_TRUE(Errors().CachedUpdates());
    // The category table is not left open once the list has been read from it.
    EXPECT_FALSE(Categories().Active());
}

// Runs Delete twice on the first record, 2964: once taken back by Cancel, once made final by OK.
// The stored table is read after each step.
TEST_F(CatalogueEditorsTest, DeleteThenCancelBringsTheRecordBackAndOKRemovesIt)
{
    OpenEditor();
    editor_->btnDeleteClick(nullptr);
    EXPECT_TRUE(editor_->txtDBDescription->ReadOnly());  // nothing can be changed after Delete
    EXPECT_TRUE(editor_->txtDBErrorNo->ReadOnly());
    EXPECT_TRUE(editor_->btnOK->Enabled());
    EXPECT_FALSE(editor_->btnClose->Enabled());
    editor_->btnCancelClick(nullptr);
    EXPECT_EQ(Errors().RecordCount(), 3);
    EXPECT_EQ(Column("error.DB", "ErrorNo"), (std::vector<std::string>{"2964", "2973", "2975"}));

    // Puts the cursor on 2964 again, so the second pass does not depend on where Cancel left it.
    Errors().First();
    editor_->btnDeleteClick(nullptr);
    EXPECT_EQ(Column("error.DB", "ErrorNo").size(), 3u);  // held in the cache until OK
    editor_->btnOKClick(nullptr);
    EXPECT_EQ(Column("error.DB", "ErrorNo"), (std::vector<std::string>{"2973", "2975"}));
    EXPECT_TRUE(editor_->btnEdit->Enabled());
    // Neither Delete nor OK asks for confirmation; the pending state with its Cancel button takes
    // that place.
    EXPECT_EQ(dialogs_.count(), 0u);
}

TEST_F(CatalogueEditorsTest, AnEditIsPostedAndWrittenByOK)
{
    OpenEditor();
    editor_->btnEditClick(nullptr);
    EXPECT_FALSE(editor_->txtDBDescription->ReadOnly());
    EXPECT_TRUE(dm_->dboDSErrorMsg->AutoEdit());
    // The test does not post this change. OK therefore has to post the open record first and then
    // write the cache, or the stored description would still be the old one.
    Errors().FieldByName("Description")->setAsString("Vision fails");
    editor_->btnOKClick(nullptr);
    EXPECT_EQ(Column("error.DB", "Description")[0], "Vision fails");
}

TEST_F(CatalogueEditorsTest, FindMovesToTheNumberOrSaysItIsNotThere)
{
    OpenEditor();
    editor_->txtSearch->setText("2975");
    editor_->btnFindClick(nullptr);
    EXPECT_EQ(Errors().FieldByName("ErrorNo")->AsInteger(), 2975);
    editor_->txtSearch->setText("1234");
    editor_->btnFindClick(nullptr);
    EXPECT_EQ(Errors().FieldByName("ErrorNo")->AsInteger(), 2975);  // stays
    editor_->txtSearch->setText("29x");
    editor_->btnFindClick(nullptr);
    // Each of the three searches shows a box, the successful one included. Text that is not a
    // number gets a message quoting it instead of "Record not Found".
    ASSERT_EQ(dialogs_.count(), 3u);
    EXPECT_EQ(dialogs_.boxes()[0].text, "Found the Record");
    EXPECT_EQ(dialogs_.boxes()[1].text, "Record not Found");
    EXPECT_NE(dialogs_.boxes()[2].text.find("'29x'"), std::string::npos);
}

TEST_F(CatalogueEditorsTest, ClosingAskesOnlyWhileBrowsing)
{
    OpenEditor();
    editor_->btnEditClick(nullptr);
    // Starts as true so that a refusal can come from nowhere but the handler.
    bool canClose = true;
    editor_->FormCloseQuery(nullptr, canClose);
    EXPECT_FALSE(canClose);
    EXPECT_EQ(dialogs_.count(), 0u);  // refused without a word

    editor_->btnCancelClick(nullptr);
    dialogs_.answer(vcl::IDNO);
    canClose = true;
    editor_->FormCloseQuery(nullptr, canClose);
    EXPECT_FALSE(canClose);
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.boxes()[0].text, "Close Error Message Setup Form ?");
    // A declined close leaves the table open for further browsing; the accepted one below closes
    // it and sets the modal result.
    EXPECT_TRUE(Errors().Active());

    dialogs_.answer(vcl::IDYES);
    canClose = true;
    editor_->FormCloseQuery(nullptr, canClose);
    EXPECT_TRUE(canClose);
    EXPECT_FALSE(Errors().Active());
    EXPECT_EQ(editor_->ModalResult(), vcl::mrYes);
}

// ---- Categories ----

TEST_F(CatalogueEditorsTest, ACategoryInUseIsNotDeletedWhateverItsCase)
{
    OpenEditor();
    OpenCategories();
    ASSERT_TRUE(Categories().Locate("Category", db::Variant("Safety")));  // "SAFETY" in error.DB
    category_->btnDeleteClick(nullptr);
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.boxes()[0].text,
              "This entry cannot be deleted because it is currently used in Error.DB!");
    EXPECT_TRUE(category_->btnEdit->Enabled());                     // still browsing
    // The record that blocks the deletion is 2973. If the search for it moved the shared cursor,
    // the editor would now stand there instead of on 2964.
    EXPECT_EQ(Errors().FieldByName("ErrorNo")->AsInteger(), 2964);  // the editor's cursor stays

    ASSERT_TRUE(Categories().Locate("Category", db::Variant("Tray")));
    category_->btnDeleteClick(nullptr);
    EXPECT_FALSE(category_->DBGridCategory->Enabled());
    category_->btnOKClick(nullptr);
    EXPECT_EQ(Column("ErrCategory.db", "Category"),
              (std::vector<std::string>{"Safety", "Tester", "Vision"}));
    EXPECT_TRUE(category_->DBGridCategory->Enabled());
}

// The error editor behind the category editor holds a record that uses "Tray", not yet written:
// once being edited, once posted into its change cache. Either way "Tray" is in use.
TEST_F(CatalogueEditorsTest, ACategoryThatAPendingErrorRecordUsesIsNotDeleted)
{
    // The stored record 2975 says "Tester", so a look at the written table alone would find "Tray"
    // unused. The check has to see the pending value in both states.
    for (const bool posted : {false, true}) {
        SCOPED_TRACE(posted ? "posted into the cache" : "being edited");
        OpenEditor();
        ASSERT_TRUE(Errors().Locate("ErrorNo", db::Variant(2975)));
        editor_->btnEditClick(nullptr);
        Errors().FieldByName("Category")->setAsString("Tray");
        if (posted) Errors().Post();
        OpenCategories();
        ASSERT_TRUE(Categories().Locate("Category", db::Variant("Tray")));
        // Boxes add up over the two rounds, so the count is compared with its value just before
        // the click.
        const size_t before = dialogs_.count();
        category_->btnDeleteClick(nullptr);
        ASSERT_EQ(dialogs_.count(), before + 1);
        EXPECT_EQ(dialogs_.last().text,
                  "This entry cannot be deleted because it is currently used in Error.DB!");
        EXPECT_TRUE(category_->btnEdit->Enabled());  // still browsing, nothing deleted
        EXPECT_EQ(Errors().FieldByName("ErrorNo")->AsInteger(), 2975);  // the cursor stays
        // Drops the pending "Tray", so the second round starts from "Tester" again.
        editor_->btnCancelClick(nullptr);
    }
}

// The category editor's buttons as the operator presses them: Edit and Cancel, the close
// request and Close Form, which both editors take the same way.
TEST_F(CatalogueEditorsTest, TheCategoryButtonsEditCancelAndClose)
{
    OpenCategories();
    EXPECT_TRUE(Categories().CachedUpdates());
    // Click goes through the button itself, so the link from button to handler is tested along
    // with the handler.
    category_->btnEdit->Click();
    EXPECT_FALSE(category_->txtDBCategory->ReadOnly());
    EXPECT_TRUE(category_->btnOK->Enabled());
    EXPECT_FALSE(category_->DBGridCategory->Enabled());
    Categories().FieldByName("Category")->setAsString("Safe");
    category_->btnCancel->Click();
    EXPECT_TRUE(category_->txtDBCategory->ReadOnly());
    EXPECT_TRUE(category_->btnEdit->Enabled());
    EXPECT_EQ(Column("ErrCategory.db", "Category"),
              (std::vector<std::string>{"Safety", "Tester", "Tray", "Vision"}));

    dialogs_.answer(vcl::IDYES);
    bool canClose = false;
    category_->FormCloseQuery(nullptr, canClose);
    EXPECT_TRUE(canClose);
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.boxes()[0].text, "Close Category Form ?");
    EXPECT_EQ(dialogs_.boxes()[0].caption, "Edit Category");
    EXPECT_FALSE(Categories().Active());
    // The result is cleared first, so the mrYes below has to come from the Close button.
    category_->setModalResult(vcl::mrNone);
    category_->btnClose->Click();
    EXPECT_EQ(category_->ModalResult(), vcl::mrYes);
}

TEST_F(CatalogueEditorsTest, ADuplicateCategoryLeavesTheTableAsItWas)
{
    OpenCategories();
    category_->btnAddClick(nullptr);
    // "Tester" is already a key, so the new row breaks the unique index when OK stores it.
    Categories().FieldByName("Category")->setAsString("Tester");
    category_->btnOKClick(nullptr);
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.boxes()[0].text,
              "Operation is not allowed! Pls check if there are duplicate category");
    EXPECT_EQ(Column("ErrCategory.db", "Category"),
              (std::vector<std::string>{"Safety", "Tester", "Tray", "Vision"}));
    EXPECT_TRUE(category_->btnAdd->Enabled());
    // The refused row must leave the cache as well, or it would still be waiting at the next OK.
    EXPECT_FALSE(Categories().UpdatesPending());
}

TEST_F(CatalogueEditorsTest, AfterTheCategoryEditorTheListIsReloaded)
{
    OpenEditor();
    // The lambda stands in for the operator and runs while btnCategoryClick shows the form
    // modally.
    dialogs_.onModal("TfrmEditCategory", [&](vcl::TForm&) {
        OpenCategories();
        category_->btnAddClick(nullptr);
        // "Belt" sorts before "Safety", so the first list item shows whether the list was read
        // again.
        Categories().FieldByName("Category")->setAsString("Belt");
        category_->btnOKClick(nullptr);
    });
    // Moves away from the first record; otherwise the final check on 2964 would hold even if the
    // cursor had not been moved back.
    Errors().Last();
    editor_->btnCategoryClick(nullptr);
    EXPECT_EQ(editor_->cmbDBCategory->Items()->Strings(0), "Belt");
    EXPECT_EQ(Errors().FieldByName("ErrorNo")->AsInteger(), 2964);  // back to the first
}

// ---- The add dialog ----

TEST_F(CatalogueEditorsTest, TheAddDialogAddsARunOfNumbersFromTheNextOne)
{
    OpenEditor();
    add_->FormActivate(nullptr);
    EXPECT_EQ(add_->edtErrorNo->Text(), "2976");
    add_->edtErrorNo->setText("501");  // as the number shown for a catalogue ending at 500
    // Item 1 of Safety, Tester, Tray, Vision is "Tester".
    add_->cmbDBCategory->setItemIndex(1);
    add_->edtType->setText("");
    // Each line becomes a record, numbered upwards from 501: first is 501, second 502, third 503.
    // The line break at the end does not add a fourth, so 3 + 3 gives the 6 records counted below.
    add_->MemoDesc->setText("first\r\nsecond\r\nthird\r\n");
    add_->btnOKClick(nullptr);
    EXPECT_EQ(add_->ModalResult(), vcl::mrOk);
    db::TTable t;
    t.setDatabaseName("Orvo");
    t.setTableName("error.DB");
    t.Open();
    for (int n : {501, 502, 503}) {
        ASSERT_TRUE(t.Locate("ErrorNo", db::Variant(n))) << n;
        EXPECT_EQ(t.FieldByName("Category")->AsString(), "Tester");
        EXPECT_EQ(t.FieldByName("Type")->AsString(), "");
    }
    EXPECT_EQ(t.RecordCount(), 6);
    ASSERT_TRUE(t.Locate("ErrorNo", db::Variant(503)));
    EXPECT_EQ(t.FieldByName("Description")->AsString(), "third");
}

TEST_F(CatalogueEditorsTest, TheAddDialogNeedsACategoryAndALine)
{
    OpenEditor();
    add_->FormActivate(nullptr);
    // Here the text is given but no category is chosen; the second try has a category and no text.
    // Both get the same message and write nothing.
    add_->MemoDesc->setText("only a line");
    add_->btnOKClick(nullptr);
    add_->cmbDBCategory->setItemIndex(0);
    add_->MemoDesc->setText("");
    add_->btnOKClick(nullptr);
    ASSERT_EQ(dialogs_.count(), 2u);
    EXPECT_EQ(dialogs_.boxes()[0].text, "All fields must fill up!");
    EXPECT_EQ(dialogs_.boxes()[1].text, "All fields must fill up!");
    EXPECT_EQ(Column("error.DB", "ErrorNo").size(), 3u);
}

TEST_F(CatalogueEditorsTest, ANumberAlreadyTakenAddsNothing)
{
    OpenEditor();
    add_->FormActivate(nullptr);
    // 2974 is free and would be accepted by itself. As 2975 fails, the whole run is dropped and
    // 2974 must not stay behind.
    add_->edtErrorNo->setText("2974");  // the second line would be 2975
    add_->cmbDBCategory->setItemIndex(0);
    add_->MemoDesc->setText("a\r\nb");
    add_->btnOKClick(nullptr);
    EXPECT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(Column("error.DB", "ErrorNo"), (std::vector<std::string>{"2964", "2973", "2975"}));
    EXPECT_NE(add_->ModalResult(), vcl::mrOk);
}

TEST_F(CatalogueEditorsTest, LookupTextsAreCopiedAddedAndAPendingOneDroppedOnClose)
{
    OpenEditor();
    add_->FormActivate(nullptr);
    // Copies the current lookup entry into the description; after activation that is the first
    // one, "Jam".
    add_->btnShiftClick(nullptr);
    EXPECT_EQ(add_->MemoDesc->Lines()->Strings(0), "Jam");

    dialogs_.answerInput("");
    add_->Add1Click(nullptr);
    EXPECT_EQ(dialogs_.last().text, "New entry cannot be blank");

    dialogs_.answerInput("Overheat");
    add_->Add1Click(nullptr);
    add_->btnShiftClick(nullptr);  // the pending entry is the current one
    EXPECT_EQ(add_->MemoDesc->Lines()->Strings(1), "Overheat");
    vcl::TCloseAction action = vcl::caHide;
    // Closing discards the entry that was added but not stored, so "Overheat" is missing from the
    // table.
    add_->FormClose(nullptr, action);
    EXPECT_EQ(Column("ErrorDescLookup.DB", "DescLookup"),
              (std::vector<std::string>{"Jam", "Sensor"}));

    // Added, then the next Add stores it.
    add_->FormActivate(nullptr);
    dialogs_.answerInput("Overheat");
    add_->Add1Click(nullptr);
    dialogs_.answerInput("Underfeed");
    // Starting "Underfeed" stores the pending "Overheat". "Underfeed" is then itself pending and
    // is lost on close.
    add_->Add1Click(nullptr);
    add_->FormClose(nullptr, action);
    EXPECT_EQ(Column("ErrorDescLookup.DB", "DescLookup"),
              (std::vector<std::string>{"Jam", "Sensor", "Overheat"}));
}

TEST_F(CatalogueEditorsTest, ALookupEntryIsEditedAndDeletedOnlyWhenConfirmed)
{
    OpenEditor();
    add_->FormActivate(nullptr);
    dialogs_.answerInput("Jammed");
    add_->Edit1Click(nullptr);
    // The input box was offered the current text, "Jam", as its starting value.
    EXPECT_EQ(dialogs_.last().value, "Jam");
    dialogs_.answer(vcl::mrNo);
    add_->Delete1Click(nullptr);  // posts the edit as the row stays; nothing deleted
    dialogs_.answer(vcl::mrYes);
    // The cursor now stands on "Sensor", so the confirmed delete removes that row and the renamed
    // "Jammed" is the one left.
    dm_->dboTableErrorDescLookup->Last();  // moving stores the pending edit
    add_->Delete1Click(nullptr);
    vcl::TCloseAction action = vcl::caHide;
    add_->FormClose(nullptr, action);
    EXPECT_EQ(Column("ErrorDescLookup.DB", "DescLookup"), std::vector<std::string>{"Jammed"});
}

}  // namespace
