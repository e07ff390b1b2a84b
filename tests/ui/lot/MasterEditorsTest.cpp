// The master-data editors' shared editing cycle and what each does differently.
#include "ui/lot/BinDef.h"
#include "ui/lot/ProductDirectory.h"
#include "ui/lot/ReelSetup.h"
#include "ui/lot/Shift.h"
#include "ui/lot/ViewBinSetting.h"

#include "platform/rtl/Files.h"
#include "tests/ui/lot/MasterDataSupport.h"

#include <functional>

namespace {

using kvtest::StoredColumn;

// One editor as the cycle sees it: its buttons, the table it edits, how a valid new row is
// filled and which stored column tells the rows apart.
struct EditorCase {
    const char* name;
    // A factory and not a form, because the form may be built only once the fixture has published
    // its module.
    std::function<std::unique_ptr<vcl::TForm>()> make;
    const char* table;
    // Its values must differ for different n, since the tests compare whole lists of them.
    const char* keyColumn;
    // Sets the fields of the row being inserted and leaves the posting to OK. The same n gives the
    // same key again, which is how the duplicate test provokes a refusal.
    std::function<void(db::TTable&, int n)> fill;
};

// Borrowed pointers into the form and the data module; they are valid only while both live.
struct Handles {
    TMasterEditCycle* cycle;
    vcl::TButton *edit, *add, *del, *ok, *cancel, *close;
    db::TTable* table;
};

// The editors name their buttons alike, but vcl::TForm does not offer them, so a template picks
// them from the concrete form type.
template <class F>
Handles HandlesOf(F& f, db::TTable* table)
{
    return {&f.Cycle(), f.btnEdit, f.btnAdd, f.btnDelete, f.btnOK, f.btnCancel, f.btnClose, table};
}

// Finds the concrete editor behind the general form and pairs it with the module's table it edits.
// clsDMChip must be set by then.
Handles Of(vcl::TForm& form)
{
    if (auto* f = dynamic_cast<TfrmProductDirectory*>(&form))
        return HandlesOf(*f, clsDMChip->dboTableTestCfg.get());
    if (auto* f = dynamic_cast<TfrmReelSetup*>(&form))
        return HandlesOf(*f, clsDMChip->dboTableReelInfoSetup.get());
    // A form that is neither of the first two is taken to be the shift editor, so an editor added
    // to Cases() needs a branch here as well.
    auto* f = dynamic_cast<TfrmShift*>(&form);
    return HandlesOf(*f, clsDMChip->dboTableShiftSetup.get());
}

// Holds only names and functions; no form or table is touched until a test's SetUp runs.
std::vector<EditorCase> Cases()
{
    return {
        {"ProductDirectory", [] { return std::make_unique<TfrmProductDirectory>(nullptr); },
         "Chip_Type.DB", "ChipType",
         [](db::TTable& t, int n) {
             t.FieldByName("ChipType")->setAsString("CHIP-" + std::to_string(n));
         }},
        {"ReelSetup", [] { return std::make_unique<TfrmReelSetup>(nullptr); }, "ReelInfo.DB",
         "ReelType",
         [](db::TTable& t, int n) {
             t.FieldByName("ReelType")->setAsString("R" + std::to_string(n));
             // The amounts are the same for every row; only the reel type tells rows apart.
             for (const char* f : {"ReelQty", "Leader", "Trailer"})
                 t.FieldByName(f)->setAsInteger(5);
             t.FieldByName("SizeType")->setAsString("L");
         }},
        {"Shift", [] { return std::make_unique<TfrmShift>(nullptr); }, "shiftsetup.db", "DayInNo",
         [](db::TTable& t, int n) {
             t.FieldByName("Shift")->setAsString("1");
             // The day number carries n, while shift and day name stay fixed, so a repeated n
             // repeats the whole row.
             t.FieldByName("DayInNo")->setAsInteger(n);
             t.FieldByName("Day")->setAsString("Mon");
             // Times are fractions of a day: 0.25 is 06:00 and 0.5 is 12:00.
             t.FieldByName("Start Time")->setAsFloat(0.25);
             t.FieldByName("End Time")->setAsFloat(0.5);
         }},
    };
}

// Runs each TEST_P below once per editor in Cases(). The tests press buttons through h_ and write
// fields straight into the table, then compare with what Stored() reads back through a separate
// table object.
class EditingCycle : public kvtest::MasterDataFixture,
                     public ::testing::WithParamInterface<EditorCase> {
protected:
    void SetUp() override
    {
        form_ = GetParam().make();
        h_ = Of(*form_);
        // Show and activate come before any click, in the order the other fixtures here use too.
        form_->FormShow(nullptr);
        form_->FormActivate(nullptr);
    }
    // One full Add, fill and OK round. It does not check that the commit went through; the callers
    // see that from Stored().
    void AddRow(int n)
    {
        h_.add->Click();
        GetParam().fill(*h_.table, n);
        h_.ok->Click();
    }
    std::vector<std::string> Stored() const
    {
        return StoredColumn(GetParam().table, GetParam().keyColumn);
    }
    // A member of the derived class, so the form is destroyed before the base destructor clears
    // clsDMChip and frees the module.
    std::unique_ptr<vcl::TForm> form_;
    Handles h_{};
};

TEST_P(EditingCycle, EditOnAnEmptyTableStartsANewRow)
{
    h_.edit->Click();
    EXPECT_TRUE(h_.cycle->Changing());
    EXPECT_TRUE(h_.ok->Enabled());
    EXPECT_FALSE(h_.close->Enabled());
    // No Add was pressed: Edit has already begun the insert, so the fields can be written at once.
    GetParam().fill(*h_.table, 1);
    h_.ok->Click();
    EXPECT_EQ(Stored().size(), 1u);
    EXPECT_FALSE(h_.cycle->Changing());
    EXPECT_EQ(dialogs_.count(), 0u);
}

TEST_P(EditingCycle, DeleteWaitsForOKAndCancelBringsTheRowBack)
{
    AddRow(1);
    AddRow(2);
    // In key order, so both[0] is the row of n = 1 and both[1] that of n = 2. Deleting the first
    // must leave both[1].
    const std::vector<std::string> both = Stored();
    h_.table->First();
    h_.del->Click();
    EXPECT_EQ(Stored(), both);  // nothing reaches the file before OK
    h_.cancel->Click();
    EXPECT_EQ(h_.table->RecordCount(), 2);
    // Positions again after the Cancel, so the second deletion hits the same row as the first.
    h_.table->First();
    h_.del->Click();
    h_.ok->Click();
    EXPECT_EQ(Stored(), std::vector<std::string>{both[1]});
}

TEST_P(EditingCycle, CloseIsRefusedWhileChangingAndAsksWhileBrowsing)
{
    // Add puts the cycle into its changing state. The close query then refuses without a box,
    // which the dialog count of 0 shows.
    h_.add->Click();
    bool canClose = true;
    form_->FormCloseQuery(nullptr, canClose);
    EXPECT_FALSE(canClose);
    EXPECT_EQ(dialogs_.count(), 0u);
    h_.cancel->Click();
    dialogs_.answer(vcl::IDNO);
    form_->FormCloseQuery(nullptr, canClose);
    EXPECT_FALSE(canClose);
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.last().buttons, (vcl::TMsgDlgButtons{vcl::mbYes, vcl::mbNo}));
    // No answer is queued for this call. canClose still holds false from the No before it, so the
    // true comes from this query.
    form_->FormCloseQuery(nullptr, canClose);  // Yes
    EXPECT_TRUE(canClose);
    // Agreeing to close also closes the table; the Reel editor's close test below relies on that
    // as its sign.
    EXPECT_FALSE(h_.table->Active());
}

// A refused commit shows why and keeps the editor changing with the rows pending, so Cancel can
// still take them back.
TEST_P(EditingCycle, ADuplicateKeyKeepsTheChangesPending)
{
    AddRow(1);
    h_.add->Click();
    GetParam().fill(*h_.table, 1);
    h_.ok->Click();
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.last().flags & vcl::MB_ICONERROR, vcl::MB_ICONERROR);
    EXPECT_TRUE(h_.cycle->Changing());
    // Both outcomes count as pending: the refused row may already be a cached update or may still
    // sit in its unposted insert.
    EXPECT_TRUE(h_.table->UpdatesPending() || h_.table->State() == db::dsInsert);
    h_.cancel->Click();
    EXPECT_EQ(Stored().size(), 1u);
    EXPECT_FALSE(h_.cycle->Changing());
}

// The editor's name becomes the end of the test name, as in ".../Shift". GoogleTest wants these
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(MasterEditors, EditingCycle, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Product directory ----

class ProductDirectory : public kvtest::MasterDataFixture {
protected:
    ProductDirectory()
    {
        // Chosen for the filter: mixed case, a name with "ab" not at its start, one that is
        // exactly "ab", and one with a quote. They are stored before the form opens the table.
        for (const char* chip : {"abc", "ABD", "xab", "ab", "o'x"}) AddChip(chip);
        form_ = std::make_unique<TfrmProductDirectory>(nullptr);
        form_->FormShow(nullptr);
        form_->FormActivate(nullptr);
    }
    // Walks the module's own table, so the active filter applies. It leaves the cursor at the end,
    // not where it was.
    std::vector<std::string> Listed()
    {
        std::vector<std::string> out;
        db::TTable& t = *dm_->dboTableTestCfg;
        for (t.First(); !t.Eof(); t.Next()) out.push_back(t.FieldByName("ChipType")->AsString());
        return out;
    }
    std::unique_ptr<TfrmProductDirectory> form_;
};

TEST_F(ProductDirectory, TheFilterIsAPatternWithoutCase)
{
    // The pattern covers the whole name: "AB" finds only "ab", and "ab*" leaves out "xab" but
    // takes "ab", since the star may stand for nothing. The quote in "o'*" must pass as plain
    // text, and an empty pattern lists all five.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"ab*", {"ab", "abc", "ABD"}},
        {"AB", {"ab"}},
        {"o'x", {"o'x"}},
        {"o'*", {"o'x"}},
        {"", {"ab", "abc", "ABD", "o'x", "xab"}},
    };
    for (const auto& [pattern, want] : cases) {
        form_->editChiptypeFilter->setText(pattern);
        auto got = Listed();
        // Both sides are sorted because this test is about which rows are listed, not their order.
        std::sort(got.begin(), got.end());
        auto sorted = want;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(got, sorted) << "pattern " << pattern;
    }
    EXPECT_EQ(dialogs_.count(), 0u);
    // Coming back active lists every row again; the box keeps its text.
    form_->editChiptypeFilter->setText("ab*");
    form_->FormActivate(nullptr);
    EXPECT_EQ(Listed().size(), 5u);
    EXPECT_EQ(form_->editChiptypeFilter->Text(), "ab*");
}

// The lot start filters the same table for its new lot (the chip type it was given): the
// directory's own filter typed afterwards lists the operator's pattern, not the lot's, so a Delete
// never meets another chip type's row.
TEST_F(ProductDirectory, TheFilterKeepsItsPatternAfterANewLot)
{
    form_->editChiptypeFilter->setText("ab*");
    FilterChipTypeTable(*dm_->dboTableTestCfg, "xab");  // the lot start's filter of a new lot
    EXPECT_EQ(Listed(), std::vector<std::string>{"xab"});
    form_->FormActivate(nullptr);
    // The result tells the filters apart: the lot's pattern would still list "xab", the earlier
    // "ab*" three rows.
    form_->editChiptypeFilter->setText("AB");
    EXPECT_EQ(Listed(), std::vector<std::string>{"ab"});
}

// A close answered No keeps the list as the operator filtered it; Yes switches the filter off.
TEST_F(ProductDirectory, ACloseAnsweredNoKeepsTheFilter)
{
    form_->editChiptypeFilter->setText("AB");
    dialogs_.answer(vcl::IDNO);
    bool canClose = true;
    form_->FormCloseQuery(nullptr, canClose);
    EXPECT_FALSE(canClose);
    // Filtered() alone would also hold for a changed pattern, so the listed rows are checked with
    // it.
    EXPECT_TRUE(dm_->dboTableTestCfg->Filtered());
    EXPECT_EQ(Listed(), std::vector<std::string>{"ab"});
    dialogs_.answer(vcl::IDYES);
    form_->FormCloseQuery(nullptr, canClose);
    EXPECT_TRUE(canClose);
    // The table belongs to the module and outlives the form; a filter left on would go on hiding
    // rows from its other users.
    EXPECT_FALSE(dm_->dboTableTestCfg->Filtered());
}

TEST_F(ProductDirectory, AnEmptyChipTypeIsRefusedButBlanksPass)
{
    form_->btnAddClick(nullptr);
    form_->btnOKClick(nullptr);
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.last().text, "Chip Type name cannot be blank !");
    EXPECT_EQ(dialogs_.last().caption, "Product Directory - ChipType Name");
    EXPECT_TRUE(form_->Cycle().Changing());
    // The refused OK left the insert open, so the same row can be corrected and committed.
    dm_->dboTableTestCfg->FieldByName("ChipType")->setAsString("  ");
    form_->btnOKClick(nullptr);
    EXPECT_EQ(dialogs_.count(), 1u);
    // The five chip types of the fixture plus the one named with two blanks.
    EXPECT_EQ(StoredColumn("Chip_Type.DB", "ChipType").size(), 6u);
}

// Each "Open File" button opens while editing and puts the chosen file into its own program box,
// in the order the boxes stand; out of editing the boxes are read-only and the buttons off.
TEST_F(ProductDirectory, EachOpenFileButtonFillsItsOwnProgramBox)
{
    const std::pair<vcl::TButton*, const char*> buttons[] = {
        {form_->btnTesterNo1TestProg, "ZU300No1TestFile"},
        {form_->btnTesterNo2TestProg, "ZU300No2TestFile"},
        {form_->btnTesterNo1CalProg, "ZU300No1CalFile"},
        {form_->btnTesterNo2CalProg, "ZU300No2CalFile"},
    };
    for (const auto& [button, field] : buttons) {
        EXPECT_FALSE(button->Enabled()) << field;
        EXPECT_EQ(button->Caption(), "Open File");
    }
    EXPECT_TRUE(form_->txtDBEditLotSetupTesterNo2CalFile->ReadOnly());
    form_->btnEditClick(nullptr);
    for (const auto& [button, field] : buttons) {
        ASSERT_TRUE(button->Enabled()) << field;
        // The file is named after the field, so a button that filled another box would show. The
        // answer has no extension, yet the field ends in ".QSC": the dialog's result gets it
        // added.
        dialogs_.answerFile(rtl::NativePath(AnsiString("C:\\Programs\\") + field));
        button->Click();
        EXPECT_EQ(dialogs_.last().kind, vcl::DialogBox::kOpenDialog);
        EXPECT_EQ(dm_->dboTableTestCfg->FieldByName(field)->AsString(),
                  AnsiString("C:\\Programs\\") + field + ".QSC");
    }
    EXPECT_FALSE(form_->txtDBEditLotSetupTesterNo2CalFile->ReadOnly());
}

// With no row left after a deletion there is no name to check: OK writes the deletion.
TEST(ProductDirectoryLast, DeletingTheLastChipTypeCommits)
{
    // There is no fixture here, so the tables are made before AddChip opens one of them.
    TclsDMChip::CreateMissingTables();
    kvtest::MasterDataFixture::AddChip("ONLY");
    vcl::ScriptedDialogs dialogs;
    TclsDMChip dm(nullptr);
    clsDMChip = &dm;
    {
        // The inner block destroys the form while clsDMChip still points to the module.
        TfrmProductDirectory form(nullptr);
        form.FormShow(nullptr);
        form.FormActivate(nullptr);
        form.btnDeleteClick(nullptr);
        form.btnOKClick(nullptr);
        EXPECT_EQ(dialogs.count(), 0u);
        EXPECT_FALSE(form.Cycle().Changing());
    }
    clsDMChip = nullptr;
    EXPECT_TRUE(StoredColumn("Chip_Type.DB", "ChipType").empty());
}

// ---- Sub-chip types ----

class SubTypes : public kvtest::MasterDataFixture {
protected:
    SubTypes()
    {
        AddChip("CHIP-A");
        AddReel("R7");
        // Opened after CHIP-A is stored, which makes that chip type the current row the sub types
        // belong to.
        dm_->dboTableTestCfg->Open();
        form_ = std::make_unique<TfrmViewBinSetting>(nullptr);
        form_->FormShow(nullptr);
        form_->FormActivate(nullptr);
    }
    std::unique_ptr<TfrmViewBinSetting> form_;
};

TEST_F(SubTypes, EditWithoutSubTypesIsRefusedAndAddPresetsTheResults)
{
    form_->btnEditClick(nullptr);
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.last().text, "Cannot edit empty data list !");
    EXPECT_FALSE(form_->Cycle().Changing());
    // Two rounds of Add: the callback's answer picks the preset, 99 for false and 9999 for true.
    // The Cancel at the end of each round lets the next Add start from browsing.
    for (const auto& [choice9999, preset] : {std::pair{false, 99}, std::pair{true, 9999}}) {
        // The init-capture makes a copy under a new name; before C++20 a lambda cannot capture a
        // structured binding directly.
        form_->MCResult9999 = [c = choice9999] { return c; };
        // Add asks a question first, so its Yes must be queued before the call.
        dialogs_.answer(vcl::IDYES);
        form_->btnAddClick(nullptr);
        db::TTable& t = *dm_->dboTableSubType;
        EXPECT_EQ(t.FieldByName("ChipType")->AsString(), "CHIP-A");  // the master's
        for (int n = 1; n <= 10; ++n)
            EXPECT_EQ(t.FieldByName("MCResult" + std::to_string(n))->AsInteger(), preset);
        form_->btnCancelClick(nullptr);
    }
}

TEST_F(SubTypes, AnAddedSubTypeIsStoredForTheCurrentChipType)
{
    dialogs_.answer(vcl::IDYES);
    form_->btnAddClick(nullptr);
    db::TTable& t = *dm_->dboTableSubType;
    // ChipType is not set here. The stored value CHIP-A must come from the current chip type, not
    // from the test.
    t.FieldByName("SubType")->setAsString("S1");
    t.FieldByName("ReelType")->setAsString("R7");
    form_->btnOKClick(nullptr);
    EXPECT_EQ(dialogs_.count(), 1u);  // the Add question only
    EXPECT_EQ(StoredColumn("Sub_Type.DB", "ChipType"), std::vector<std::string>{"CHIP-A"});
}

// Each button of the sub-type editor as the operator presses it: the shared Delete, OK and
// Cancel, the editor's own Edit and Add.
TEST_F(SubTypes, TheButtonsTakeTheirSteps)
{
    // Clicks go through the buttons, not the handlers, so the link from each button to its step is
    // tested too.
    form_->btnEdit->Click();
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.last().text, "Cannot edit empty data list !");
    dialogs_.answer(vcl::IDYES);
    form_->btnAdd->Click();
    EXPECT_TRUE(form_->Cycle().Changing());
    db::TTable& t = *dm_->dboTableSubType;
    t.FieldByName("SubType")->setAsString("S1");
    t.FieldByName("ReelType")->setAsString("R7");
    form_->btnOK->Click();
    EXPECT_FALSE(form_->Cycle().Changing());
    EXPECT_EQ(StoredColumn("Sub_Type.DB", "SubType"), std::vector<std::string>{"S1"});
    // The deletion is made twice: the first is taken back by Cancel and the row count stays 1, the
    // second is committed by OK and the file is empty.
    form_->btnDelete->Click();
    EXPECT_TRUE(form_->Cycle().Changing());
    form_->btnCancel->Click();
    EXPECT_EQ(t.RecordCount(), 1);
    form_->btnDelete->Click();
    form_->btnOK->Click();
    EXPECT_TRUE(StoredColumn("Sub_Type.DB", "SubType").empty());
}

// ---- Reel information and bin definitions ----

class ReelAndBinEditors : public kvtest::MasterDataFixture {};

// A 16-bit value out of range is refused with the reason, never stored wrapped.
TEST_F(ReelAndBinEditors, AReelQuantityAbove32767IsRefused)
{
    TfrmReelSetup form(nullptr);
    form.FormShow(nullptr);
    form.FormActivate(nullptr);
    form.btnAddClick(nullptr);
    kvtest::TypeInto(form.txtDBEditReelType, "R1");
    // The field holds at most 32767. Stored in 16 bits, 40000 would wrap to 40000 - 65536 =
    // -25536.
    kvtest::TypeInto(form.txtDBEditReelQty, "40000");
    kvtest::TypeInto(form.txtDBEditLeader, "1");
    kvtest::TypeInto(form.txtDBEditTrailer, "1");
    // Set through the table, as only the typed boxes matter to this test.
    dm_->dboTableReelInfoSetup->FieldByName("SizeType")->setAsString("S");
    form.btnOKClick(nullptr);
    // More than one box is allowed; the limit has to be named in the last.
    ASSERT_GE(dialogs_.count(), 1u);
    EXPECT_NE(dialogs_.last().text.find("32767"), std::string::npos) << dialogs_.last().text;
    EXPECT_TRUE(form.Cycle().Changing());
    EXPECT_TRUE(StoredColumn("ReelInfo.DB", "ReelType").empty());
}

TEST_F(ReelAndBinEditors, TheBinTagBoxTakesThreeCharactersAndDeleteWritesAtOnce)
{
    TfrmBinDef form(nullptr);
    form.FormShow(nullptr);
    form.FormActivate(nullptr);
    form.btnAddClick(nullptr);
    kvtest::TypeInto(form.txtDBEditBinNo, "7");
    // Five keys are sent and the box drops D and E, so the limit acts while typing and OK stores
    // "ABC".
    kvtest::TypeInto(form.txtDBEditBinNoTag, "ABCDE");
    EXPECT_EQ(form.txtDBEditBinNoTag->Text(), "ABC");
    form.btnOKClick(nullptr);
    EXPECT_EQ(StoredColumn("BinDef.db", "BinNoTag"), std::vector<std::string>{"ABC"});
    form.btnEditClick(nullptr);
    EXPECT_TRUE(form.btnDelete->Enabled());  // this editor's Delete stays while changing
    // Answers the delete's confirmation. No OK click follows, yet the row is gone from the file.
    dialogs_.answer(vcl::IDOK);
    form.btnDeleteClick(nullptr);
    EXPECT_EQ(dialogs_.last().text, "Confirm delete?");
    EXPECT_TRUE(StoredColumn("BinDef.db", "BinNo").empty());
    // Its close box asks even while changing.
    form.btnAddClick(nullptr);
    // Starts as false, so the true below can only come from the close query.
    bool canClose = false;
    form.FormCloseQuery(nullptr, canClose);
    EXPECT_TRUE(canClose);
    EXPECT_EQ(dialogs_.last().text, "Close Bin Definition Setup Form ?");
}

// The bin definitions' buttons as the operator presses them: the shared Add, Edit, OK and
// Cancel, and this editor's own Delete, which writes at once.
TEST_F(ReelAndBinEditors, TheBinDefinitionButtonsTakeTheirSteps)
{
    TfrmBinDef form(nullptr);
    form.FormShow(nullptr);
    form.FormActivate(nullptr);
    form.btnAdd->Click();
    EXPECT_TRUE(form.Cycle().Changing());
    kvtest::TypeInto(form.txtDBEditBinNo, "7");
    kvtest::TypeInto(form.txtDBEditBinNoTag, "A");
    form.btnOK->Click();
    EXPECT_FALSE(form.Cycle().Changing());
    EXPECT_EQ(StoredColumn("BinDef.db", "BinNoTag"), std::vector<std::string>{"A"});
    form.btnEdit->Click();
    EXPECT_TRUE(form.Cycle().Changing());
    // Typed into the box but cancelled: the file must still hold "A", which also leaves the row
    // for the Delete that follows.
    kvtest::TypeInto(form.txtDBEditBinNoTag, "B");
    form.btnCancel->Click();
    EXPECT_FALSE(form.Cycle().Changing());
    EXPECT_EQ(StoredColumn("BinDef.db", "BinNoTag"), std::vector<std::string>{"A"});
    dialogs_.answer(vcl::IDOK);
    form.btnDelete->Click();
    EXPECT_EQ(dialogs_.last().text, "Confirm delete?");
    EXPECT_TRUE(StoredColumn("BinDef.db", "BinNo").empty());
}

// Close Form asks the editor's close question before the window goes.
TEST_F(ReelAndBinEditors, CloseFormAsksBeforeTheReelEditorCloses)
{
    TfrmReelSetup form(nullptr);
    form.FormShow(nullptr);
    form.FormActivate(nullptr);
    dialogs_.answer(vcl::IDNO);
    form.btnClose->Click();
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.last().caption, "Reel Infomation Setup");
    // After a Yes the table would be closed, so an active table shows that the close stopped at
    // the No.
    EXPECT_TRUE(dm_->dboTableReelInfoSetup->Active()) << "No keeps the editor open";
}

TEST_F(ReelAndBinEditors, ChoosingADayGivesTheDayNumber)
{
    TfrmShift form(nullptr);
    form.FormShow(nullptr);
    form.FormActivate(nullptr);
    // The choice of a day writes into the current row, so an insert has to be open first.
    form.btnAddClick(nullptr);
    form.cmbDBComboBoxDay->setItemIndex(3);
    // The index was set in code, so the click handler is called by hand. Index 3 gives "Wed" and
    // day number 3.
    form.cmbDBComboBoxDayClick(nullptr);
    EXPECT_EQ(dm_->dboTableShiftSetup->FieldByName("Day")->AsString(), "Wed");
    EXPECT_EQ(dm_->dboTableShiftSetup->FieldByName("DayInNo")->AsInteger(), 3);
}

}  // namespace
