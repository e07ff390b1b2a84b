// The control-file code table: which combinations it accepts, where it keeps them and how the
// lot start's control codes grow from its commands.
#include "model/CodeTable.h"

#include "core/GButton.h"
#include "platform/registry/Registry.h"
#include "platform/vcl/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The box text is compared exactly, so a wording change in the dialog must be repeated here. The
// limit lies between 19 characters, which pass further down, and 20, which bring up this box.
const char* const kTooLong =
    "Invalid Control File! \n  Control File Combination must not exceed more than 5 Control "
    "File!";
const char* const kBadForm =
    "Invalid Control File! \n Control File! must begin with '#', First character must be "
    "alphabet, second character must be alphabet or number, \n Control File cannot more than 3 "
    "characters.";

// Answers "?" when the key or the value is missing, so an expected "" proves that an empty string
// really was written. The read-only open keeps the check from creating the key it looks for.
AnsiString Stored(const AnsiString& name)
{
    TRegistry reg(KEY_READ);
    reg.setRootKey(HKEY_CURRENT_USER);
    if (!reg.OpenKeyReadOnly(TfrmCodeTable::RegistryKey) || !reg.ValueExists(name)) return "?";
    return reg.ReadString(name);
}

// Creates the key if need be, so a test can call this before a form has ever been built.
void Store(const AnsiString& name, const AnsiString& value)
{
    TRegistry reg;
    reg.setRootKey(HKEY_CURRENT_USER);
    reg.OpenKey(TfrmCodeTable::RegistryKey, true);
    reg.WriteString(name, value);
}

// The form is not built with the fixture. A test calls Make() itself, after storing whatever the
// form is to find at its start.
class CodeTableTest : public ::testing::Test {
protected:
    void Make() { form_ = std::make_unique<TfrmCodeTable>(nullptr); }
    // Fills the edits only. Nothing reaches the registry until OK accepts both rows.
    void Type(const AnsiString& row1, const AnsiString& row2)
    {
        form_->txtCombinationMap[0]->setText(row1);
        form_->txtCombinationMap[1]->setText(row2);
    }
    // ExpandCommandCodes changes its argument in place, so this works on a copy and hands that
    // back.
    AnsiString Expanded(AnsiString codes)
    {
        form_->ExpandCommandCodes(codes);
        return codes;
    }

    // Declared before the form and so destroyed after it: the recorder is there for as long as the
    // form lives.
    vcl::ScriptedDialogs dialogs_;
    std::unique_ptr<TfrmCodeTable> form_;
};

TEST(CodeTableRules, CombinationsAreJudgedOverTheWholeText)
{
    // One complete code is enough to carry a loose start or tail: "x#FT", "#FT " and "#FT#9" pass.
    // A third letter or digit after a code fails the whole text, even in a later code, as in
    // "#FT#ARX".
    const std::pair<const char*, bool> cases[] = {
        {"#FT", true},  {"#FT#AR", true}, {"#A1#", true}, {"#ft", true},      {"#FTX", false},
        {"#9T", false}, {"FT", false},    {"#A", false},  {"#A#", false},     {"#ABC", false},
        {"#1A", false}, {"", false},      {"#", false},   {"#F\xC9", false},  {"#FT#9", true},
        {"#FT ", true}, {"#F-T", false},  {"x#FT", true}, {"#FT#ARX", false},
    };
    for (auto [text, valid] : cases)
        EXPECT_EQ(TfrmCodeTable::IsValidCombination(text), valid) << text;
}

TEST_F(CodeTableTest, TheFirstStartStoresBothRowsEmpty)
{
    Make();
    EXPECT_EQ(form_->Caption(), "Code Table");
    EXPECT_EQ(form_->txtC[0]->Text(), "#C1");
    EXPECT_EQ(form_->txtC[1]->Text(), "#C2");
    EXPECT_TRUE(form_->txtC[0]->ReadOnly());
    EXPECT_EQ(Stored("#C1"), "");
    EXPECT_EQ(Stored("#C2"), "");
}

TEST_F(CodeTableTest, StoredCombinationsExpandWithoutTheDialogOpening)
{
    Store("#C1", "#FT#AR");
    Store("#C2", "#A1");
    Make();
    // The command stays in the text and its row is added at the end. "#C2#C1" gets row 1's
    // "#FT#AR" first and then row 2's "#A1".
    const std::pair<const char*, const char*> cases[] = {
        {"#C1#BS", "#C1#BS#FT#AR"},
        {"#C2#C1", "#C2#C1#FT#AR#A1"},  // row 1's first, whatever the order in the codes
        {"#BS#XY", "#BS#XY"},
        {"#c1#BS", "#c1#BS"},  // commands compare as typed
        {"", ""},
    };
    for (auto [codes, expanded] : cases) EXPECT_EQ(Expanded(codes), expanded) << codes;

    // Row 1 is now empty in the edit while the registry still holds "#FT#AR". Nothing is added, so
    // the expansion reads the edits.
    Type("", "#A1");
    EXPECT_EQ(Expanded("#C1"), "#C1");
}

TEST_F(CodeTableTest, OkRefusesTheFirstBadRowAndSavesNothing)
{
    Make();
    struct Case {
        const char* row1;
        const char* row2;
        const char* caption;
        const char* text;
    };
    // The first row has 20 characters. In the second case row 2 has 22, so a length check on both
    // rows ahead of the form check would show the other box.
    const Case cases[] = {
        {"#FT#AR#A1#B2#C3#D4#E", "#A1", "#FT#AR#A1#B2#C3#D4#E", kTooLong},
        {"#FTX", "#FTX#9T#9T#9T#9T#9T#9T", "#FTX", kBadForm},  // row 2 is never looked at
        {"#FT", "#9T", "#9T", kBadForm},
        {"#FT", "", "", kBadForm},  // an empty row cannot be saved
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row1);
        dialogs_.clear();
        Type(c.row1, c.row2);
        form_->btnOKClick(form_->btnOK);
        ASSERT_EQ(dialogs_.count(), 1u);
        EXPECT_EQ(dialogs_.last().caption, c.caption);
        EXPECT_EQ(dialogs_.last().text, c.text);
        // Still the empty values written by Make(). In the last two cases row 1 is good, yet it is
        // not saved without row 2.
        EXPECT_EQ(Stored("#C1"), "");
        EXPECT_EQ(Stored("#C2"), "");
    }
}

TEST_F(CodeTableTest, OkSavesTwoGoodRowsAndNineteenCharactersPass)
{
    Make();
    // Must be registered before ShowModal(), since the typing and the click happen while the form
    // is open.
    dialogs_.onModal("frmCodeTable", [](vcl::TForm& f) {
        auto& table = static_cast<TfrmCodeTable&>(f);
        table.txtCombinationMap[0]->setText("#FT#AR#A1#B2#C3#D4#");  // 19 characters
        table.txtCombinationMap[1]->setText("#A2");
        table.btnOK->Click();
    });
    form_->ShowModal();
    EXPECT_EQ(dialogs_.count(), 1u);  // the modal form itself, no box
    EXPECT_EQ(Stored("#C1"), "#FT#AR#A1#B2#C3#D4#");
    EXPECT_EQ(Stored("#C2"), "#A2");
}

TEST_F(CodeTableTest, CancelledTypingServesUntilTheNextActivation)
{
    Store("#C1", "#FT");
    Make();
    Type("#AR", "");
    form_->btnCancelClick(form_->btnCancel);
    EXPECT_EQ(Stored("#C1"), "#FT");
    // The typed "#AR" is still in the edit after Cancel, so it is what expands, although "#FT" is
    // what is stored. FormActivate then brings the stored row back.
    EXPECT_EQ(Expanded("#C1"), "#C1#AR");
    form_->FormActivate(form_.get());
    EXPECT_EQ(Expanded("#C1"), "#C1#FT");
}

}  // namespace
