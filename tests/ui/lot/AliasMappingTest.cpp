// The alias rows in the registry, the checks of OK and the expansion of control codes.
#include "platform/registry/Registry.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "ui/lot/AliasMapping.h"

#include <gtest/gtest.h>

namespace {

// Checks the alias window against the registry: making the form writes the defaults, OK checks the
// rows and stores them, and ExpandAliases works from what is stored. The form's arrays count rows
// from 0, while registry names and captions count from 1, so edtAlias[3] is "Alias4" and "Alias
// No. 4". Message boxes are caught by the scripted dialogs, so a refusal is read from there.
class AliasMapping : public ::testing::Test {
protected:
    // Declared before the form, so it is in place while the form is constructed and outlives it.
    vcl::ScriptedDialogs dialogs_;
    TfrmAliasMapping form_{nullptr};
};

TEST_F(AliasMapping, TheFirstStartWritesTheDefaults)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly("Software\\KAVRON\\Alias"));
    EXPECT_EQ(reg.ReadString("Alias1"), "#V1");
    EXPECT_EQ(reg.ReadInteger("MapControl1"), 8);
    EXPECT_TRUE(reg.ReadBool("ActivateAlias1"));
    for (int n = 2; n <= 10; ++n) {
        EXPECT_EQ(reg.ReadString("Alias" + std::to_string(n)), "");
        // -1 means that no code is chosen; 0 is already the first code of the list.
        EXPECT_EQ(reg.ReadInteger("MapControl" + std::to_string(n)), -1);
        EXPECT_FALSE(reg.ReadBool("ActivateAlias" + std::to_string(n)));
    }
    // Ties the stored index to its code: row 1 holds index 8, so "#V1" brings "#B7" with it.
    EXPECT_EQ(TfrmAliasMapping::MapCodes[8], std::string("#B7"));
}

// Each refusal names its row in the caption and saves nothing.
TEST_F(AliasMapping, OKRefusesABadAliasNamingItsRow)
{
    struct Case {
        const char* alias;
        bool active;
        const char* message;
    };
    // The order of the checks shows here: three blanks are "blank" in an active row but lack the
    // '#' in an inactive one. Inactive rows are checked too, as "#A" shows, and only a wholly
    // empty inactive row passes, which is why the other rows raise no box.
    const Case cases[] = {
        {"", true, "Activated Alias must not be blank !"},
        {"   ", true, "Activated Alias must not be blank !"},
        {"   ", false, "Alias must begin with '#' ! "},
        {"V12", true, "Alias must begin with '#' ! "},
        {"#1A", true,
         "Invalid Alias! First character must be alphabet, second character must be alphabet or "
         "number."},
        {"#A", false,
         "Invalid Alias! First character must be alphabet, second character must be alphabet or "
         "number."},
        {"#ABC", true, "Alias cannot be more than 3 characters !"},
    };
    for (const Case& c : cases) {
        dialogs_.clear();
        form_.FormActivate(nullptr);
        form_.edtAlias[3]->setText(c.alias);
        form_.chkActivateAlias[3]->setChecked(c.active);
        form_.btnOKClick(nullptr);
        ASSERT_EQ(dialogs_.count(), 1u) << c.alias;
        EXPECT_EQ(dialogs_.last().text, c.message) << "'" << c.alias << "'";
        EXPECT_EQ(dialogs_.last().caption, "Alias No. 4");
        TRegistry reg;
        reg.OpenKeyReadOnly("Software\\KAVRON\\Alias");
        EXPECT_EQ(reg.ReadString("Alias4"), "");
    }
}

// "  #x9 " loses its blanks but keeps its small letter, and index 0 is stored as a real choice.
TEST_F(AliasMapping, AnAliasIsStoredTrimmedAndLowerCasePasses)
{
    form_.edtAlias[1]->setText("  #x9 ");
    form_.cbMap[1]->setItemIndex(0);
    form_.chkActivateAlias[1]->setChecked(true);
    form_.btnOKClick(nullptr);
    EXPECT_EQ(dialogs_.count(), 0u);
    TRegistry reg;
    reg.OpenKeyReadOnly("Software\\KAVRON\\Alias");
    EXPECT_EQ(reg.ReadString("Alias2"), "#x9");
    EXPECT_EQ(reg.ReadInteger("MapControl2"), 0);
}

TEST_F(AliasMapping, ActiveAliasesAppendTheirCodesInRowOrder)
{
    // Row 2 fires on the code row 1 appended; row 3 repeats row 1's alias; row 4 is inactive.
    const std::tuple<int, const char*, int, bool> rows[] = {
        {1, "#V2", 9, true}, {2, "#BR", 10, true}, {3, "#V1", 0, true}, {4, "#V1", 33, false}};
    for (auto [row, alias, map, active] : rows) {
        form_.edtAlias[size_t(row)]->setText(alias);
        form_.cbMap[size_t(row)]->setItemIndex(map);
        form_.chkActivateAlias[size_t(row)]->setChecked(active);
    }
    form_.btnOKClick(nullptr);
    ASSERT_EQ(dialogs_.count(), 0u);
    // "+#PA#V1" gets "#B7" from the default first row and then "#AL" from the later row with the
    // same alias. "#V2" gets "#BR", which the next row finds and follows with "#BS". "#v1" stays
    // as it is because case counts in the match.
    const std::pair<const char*, const char*> cases[] = {
        {"+#PA#V1", "+#PA#V1#B7#AL"},
        {"#v1", "#v1"},
        {"#V2", "#V2#BR#BS"},
        {"", ""},
    };
    for (auto [codes, want] : cases) {
        AnsiString text = codes;
        form_.ExpandAliases(text);
        EXPECT_EQ(text, want) << codes;
    }
}

// What the operator leaves on the window after Cancel is not what the lot start expands.
TEST_F(AliasMapping, TheExpansionReadsTheStoredRowsNotCancelledEdits)
{
    // Index 0 stands for "#AL", so an expansion that read the window would give "#V1#AL" instead.
    form_.cbMap[0]->setItemIndex(0);
    form_.btnCancelClick(nullptr);
    AnsiString text = "#V1";
    form_.ExpandAliases(text);
    EXPECT_EQ(text, "#V1#B7");
}

}  // namespace
