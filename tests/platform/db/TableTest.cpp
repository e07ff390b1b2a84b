#include "tests/platform/db/DbFixture.h"

#include "platform/db/Database.h"
#include "platform/db/Session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace db;
using namespace dbtest;

TEST(Table, NamesMatchWithoutCaseAndExtensionOnEitherAliasSpelling)
{
    CreateChipType();
    {
        TTable t;
        OpenTable(t, "Chip_Type.DB");
        AddChipType(t, "CT-1", "#AL");
    }
    struct Case {
        const char* alias;
        const char* table;
    } cases[] = {{"Orvo", "Chip_Type.DB"},
                 {"ORVO", "chip_type.db"},
                 {"orvo", "CHIP_TYPE"},
                 {"Orvo", " Chip_Type.Db "}};
    for (const Case& c : cases) {
        TTable t;
        t.setDatabaseName(c.alias);
        t.setTableName(c.table);
        t.Open();
        EXPECT_EQ(t.RecordCount(), 1) << c.alias << " " << c.table;
        EXPECT_EQ(t.FieldByName("chiptype")->AsString(), "CT-1");
    }
    // One storage file in the alias folder "DB\" of the home.
    EXPECT_TRUE(std::filesystem::exists("DB/tables.sqlite"));
}

TEST(Table, UnknownTableAndAliasAreRefused)
{
    TTable t;
    t.setDatabaseName("Orvo");
    t.setTableName("Missing.DB");
    EXPECT_THROW(t.Open(), EDatabaseError);
    EXPECT_FALSE(t.Active());
    TTable u;
    u.setDatabaseName("NoSuchAlias");
    u.setTableName("Chip_Type");
    EXPECT_THROW(u.Open(), EDatabaseError);
}

TEST(Table, CreateTableRefusesAnExistingTable)
{
    CreateBinDef();
    {
        TTable t;
        OpenTable(t, "BinDef.db");
        AddBin(t, 1, "P1");
    }
    EXPECT_THROW(CreateBinDef(), EDatabaseError);
    TTable t;
    OpenTable(t, "bindef");
    EXPECT_EQ(t.RecordCount(), 1);
    EXPECT_TRUE(t.Exists());
    ASSERT_EQ(t.IndexDefs()->Count(), 2);
    EXPECT_TRUE(t.IndexDefs()->Items(1)->Options().Contains(ixCaseInsensitive));
    EXPECT_EQ(t.FieldDefs()->Find("BinNoTag")->Size(), 3);
}

// Every field type: what is stored, how it reads back after the table is reopened.
TEST(Table, FieldTypesRoundTrip)
{
    TTable def;
    def.setDatabaseName("Orvo");
    def.setTableName("Types.DB");
    def.FieldDefs()->Add("Alpha", ftString, 10);
    def.FieldDefs()->Add("Small", ftSmallint);
    def.FieldDefs()->Add("Long", ftInteger);
    def.FieldDefs()->Add("Num", ftFloat);
    def.FieldDefs()->Add("Flag", ftBoolean);
    def.FieldDefs()->Add("Day", ftDate);
    def.FieldDefs()->Add("Start Time", ftTime);
    def.FieldDefs()->Add("Stamp", ftDateTime);
    def.FieldDefs()->Add("No", ftAutoInc);
    def.CreateTable();
    {
        TTable t;
        OpenTable(t, "types.db");
        t.Append();
        t.FieldByName("Alpha")->setAsString("R\xE9sum\xE9 'x'");  // 8-bit text, quotes
        t.FieldByName("Small")->setAsInteger(-32768);
        t.FieldByName("Long")->setAsString("2147483647");
        t.FieldByName("Num")->setAsFloat(0.1);
        t.FieldByName("Flag")->setAsBoolean(true);
        t.FieldByName("Day")->setAsDateTime(45356.75);  // the time is dropped
        t.FieldByName("Start Time")->setAsString("06:30:15");
        t.FieldByName("Stamp")->setAsString("05/03/2024 10:30:00");
        t.Post();
    }
    TTable t;
    OpenTable(t, "TYPES");
    struct Case {
        const char* field;
        const char* asString;
        double asFloat;
    } cases[] = {
        {"Alpha", "R\xE9sum\xE9 'x'", 0},
        {"Small", "-32768", -32768},
        {"Long", "2147483647", 2147483647.0},
        {"Num", "0.1", 0.1},
        {"Flag", "True", 1},
        {"Day", "05/03/2024", 45356},
        {"Start Time", "06:30:15", (6 * 3600 + 30 * 60 + 15) / 86400.0},
        {"Stamp", "05/03/2024 10:30:00", 45356.4375},
        {"No", "1", 1},
    };
    for (const Case& c : cases) {
        TField* f = t.FieldByName(c.field);
        EXPECT_EQ(f->AsString(), c.asString) << c.field;
        if (f->DataType() != ftString) {
            EXPECT_NEAR(f->AsFloat(), c.asFloat, 1e-9) << c.field;
        }
    }
    EXPECT_TRUE(t.FieldByName("Flag")->AsBoolean());
    EXPECT_EQ(t.FieldByName("Small")->DataType(), ftSmallint);
    EXPECT_EQ(t.FieldByName("Start Time")->DataType(), ftTime);
    EXPECT_EQ(t.FieldByName("No")->DataType(), ftAutoInc);
    EXPECT_NEAR(t.FieldByName("Stamp")->AsDateTime(), 45356.4375, 1e-9);
}

TEST(Table, BlankIsNullAndApartFromEmptyText)
{
    CreateChipType();
    TTable t;
    OpenTable(t, "Chip_Type");
    t.Append();
    t.FieldByName("ChipType")->setAsString("A");  // ControlFile left blank
    t.Post();
    t.Append();
    t.FieldByName("ChipType")->setAsString("B");
    t.FieldByName("ControlFile")->setAsString("");
    t.Post();
    t.Refresh();
    ASSERT_TRUE(t.Locate("ChipType", "A"));
    EXPECT_TRUE(t.FieldByName("ControlFile")->IsNull());
    EXPECT_EQ(t.FieldByName("ControlFile")->AsString(), "");
    EXPECT_EQ(t.FieldByName("ZU300No1TestFile")->AsInteger(), 0);
    ASSERT_TRUE(t.Locate("ChipType", "B"));
    EXPECT_FALSE(t.FieldByName("ControlFile")->IsNull());
    EXPECT_EQ(t.FieldByName("ControlFile")->AsString(), "");
    t.Edit();
    t.FieldByName("ControlFile")->Clear();
    t.Post();
    EXPECT_TRUE(t.FieldByName("ControlFile")->IsNull());
}

TEST(Table, ValuesOutOfRangeOrOfTheWrongTypeAreRefusedAndLeaveTheRow)
{
    TTable t;
    OpenBinDef(t);
    t.Append();
    t.FieldByName("BinNo")->setAsInteger(7);
    struct Case {
        const char* field;
        std::function<void(TField*)> set;
    } cases[] = {
        {"BinNo", [](TField* f) { f->setAsInteger(32768); }},
        {"BinNo", [](TField* f) { f->setAsString("seven"); }},
        {"BinNo", [](TField* f) { f->setAsFloat(1e30); }},
    };
    for (const Case& c : cases) {
        EXPECT_THROW(c.set(t.FieldByName(c.field)), EConvertError);
        EXPECT_EQ(t.FieldByName("BinNo")->AsInteger(), 7);
    }
    // An alpha text longer than its field is cut to the width.
    t.FieldByName("BinNoTag")->setAsString("ABCDE");
    EXPECT_EQ(t.FieldByName("BinNoTag")->AsString(), "ABC");
    t.Post();
    EXPECT_EQ(Scalar("SELECT BinNoTag FROM BinDef").AsText(), "ABC");
}

TEST(Table, AValueThatDoesNotConvertIsCaughtAsEitherError)
{
    TTable t;
    OpenBinDef(t);
    t.Append();
    TField* binNo = t.FieldByName("BinNo");
    EXPECT_THROW(binNo->setAsString("seven"), EDatabaseError);
    EXPECT_THROW(binNo->setAsString("seven"), ::EConvertError);
    EXPECT_THROW(binNo->setAsString("seven"), Exception);
    EXPECT_THROW(binNo->setAsString("seven"), std::runtime_error);
    try {
        binNo->setAsString("seven");
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "'seven' is not a valid integer value.");
    }
}

TEST(Table, WritingOutsideEditOrInsertIsRefused)
{
    TTable t;
    OpenBinDef(t, {{1, "A"}});
    EXPECT_THROW(t.FieldByName("BinNoTag")->setAsString("B"), EDatabaseError);
    t.Close();
    EXPECT_THROW(t.FieldByName("BinNoTag"), EDatabaseError);
    t.setReadOnly(true);
    t.Open();
    EXPECT_THROW(t.Edit(), EDatabaseError);
    EXPECT_THROW(t.Append(), EDatabaseError);
}

// A post the table refuses raises and keeps the row in its state with its values.
TEST(Table, RefusedPostKeepsPendingChanges)
{
    CreateSubType();
    CreateBinDef();
    TTable sub;
    OpenTable(sub, "Sub_Type.DB");
    AddSubType(sub, "CT", "S1", "B1", "R1");

    struct Case {
        const char* name;
        std::function<void(TTable&)> fill;
        const char* message;
    } cases[] = {
        {"required SubType blank",
         [](TTable& t) {
             t.FieldByName("ChipType")->setAsString("CT");
             t.FieldByName("ReelType")->setAsString("R1");
         },
         "Field 'SubType' must have a value"},
        {"duplicate three-field key",
         [](TTable& t) {
             t.FieldByName("ChipType")->setAsString("CT");
             t.FieldByName("SubType")->setAsString("S1");
             t.FieldByName("BauNo")->setAsString("B1");
             t.FieldByName("ReelType")->setAsString("R2");
         },
         "Key violation."},
    };
    for (const Case& c : cases) {
        sub.Append();
        c.fill(sub);
        try {
            sub.Post();
            ADD_FAILURE() << c.name << ": no error";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.name;
        }
        EXPECT_EQ(sub.State(), dsInsert) << c.name;
        EXPECT_EQ(sub.FieldByName("ChipType")->AsString(), "CT") << c.name;
        // Mend and post.
        sub.FieldByName("SubType")->setAsString(std::string("S-") + c.name);
        sub.Post();
        EXPECT_EQ(sub.State(), dsBrowse);
    }
    EXPECT_EQ(sub.RecordCount(), 3);

    // Edit that breaks the key: refused, the edit stays with its value.
    ASSERT_TRUE(sub.Locate("SubType", "S-required SubType blank"));
    sub.Edit();
    sub.FieldByName("SubType")->setAsString("S1");
    sub.FieldByName("BauNo")->setAsString("B1");
    EXPECT_THROW(sub.Post(), EDBEngineError);
    EXPECT_EQ(sub.State(), dsEdit);
    EXPECT_EQ(sub.FieldByName("SubType")->AsString(), "S1");
    sub.Cancel();
    EXPECT_EQ(sub.FieldByName("SubType")->AsString(), "S-required SubType blank");
}

TEST(Table, CaseInsensitiveUniqueTagIndex)
{
    TTable t;
    OpenBinDef(t, {{1, "Pa"}});
    struct Case {
        int bin;
        const char* tag;
        bool accepted;
    } cases[] = {{2, "PA", false},
                 {3, "pa", false},
                 {4, "Pb", true},
                 {5, "\xC9t", true},
                 {6, "\xE9T", false}};
    for (const Case& c : cases) {
        t.Append();
        t.FieldByName("BinNo")->setAsInteger(c.bin);
        t.FieldByName("BinNoTag")->setAsString(c.tag);
        if (c.accepted) {
            EXPECT_NO_THROW(t.Post()) << c.tag;
        } else {
            EXPECT_THROW(t.Post(), EDBEngineError) << c.tag;
            t.Cancel();
        }
    }
    EXPECT_EQ(t.RecordCount(), 3);
}

TEST(Table, EngineQuirksOfEditAndDelete)
{
    TTable t;
    OpenBinDef(t);
    // Edit on an empty table starts a new row.
    t.Edit();
    EXPECT_EQ(t.State(), dsInsert);
    t.FieldByName("BinNo")->setAsInteger(1);
    t.FieldByName("BinNoTag")->setAsString("A");
    t.Post();
    EXPECT_EQ(t.RecordCount(), 1);
    // Delete while inserting drops the new row and deletes nothing.
    t.Append();
    t.FieldByName("BinNo")->setAsInteger(2);
    t.Delete();
    EXPECT_EQ(t.State(), dsBrowse);
    EXPECT_EQ(t.RecordCount(), 1);
    // Delete while editing deletes that row.
    t.Edit();
    t.FieldByName("BinNoTag")->setAsString("Z");
    t.Delete();
    EXPECT_TRUE(t.IsEmpty());
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM BinDef").AsInt(), 0);
    // Delete on an empty table raises.
    EXPECT_THROW(t.Delete(), EDatabaseError);
}

TEST(Table, DeleteMakesTheNextRowCurrent)
{
    TTable t;
    OpenBinDef(t);
    for (int i = 1; i <= 3; ++i) AddBin(t, i, "T" + std::to_string(i));
    ASSERT_TRUE(t.Locate("BinNo", 2));
    t.Delete();
    EXPECT_EQ(t.FieldByName("BinNo")->AsInteger(), 3);
    t.Delete();  // the last row: the row before it becomes current
    EXPECT_EQ(t.FieldByName("BinNo")->AsInteger(), 1);
    EXPECT_EQ(Column(t, "BinNo"), (std::vector<std::string>{"1"}));
}

TEST(Table, NavigationEofAndBof)
{
    TTable t;
    OpenBinDef(t);
    EXPECT_TRUE(t.Eof());
    EXPECT_TRUE(t.Bof());
    EXPECT_TRUE(t.IsEmpty());
    for (int i = 3; i >= 1; --i) AddBin(t, i, "T" + std::to_string(i));
    struct Step {
        const char* what;
        std::function<void(TTable&)> move;
        int bin;
        bool bof, eof;
    } steps[] = {
        {"First", [](TTable& x) { x.First(); }, 1, true, false},
        {"Prior at first", [](TTable& x) { x.Prior(); }, 1, true, false},
        {"Next", [](TTable& x) { x.Next(); }, 2, false, false},
        {"Next", [](TTable& x) { x.Next(); }, 3, false, false},
        {"Next at last", [](TTable& x) { x.Next(); }, 3, false, true},
        {"Prior", [](TTable& x) { x.Prior(); }, 2, false, false},
        {"Last", [](TTable& x) { x.Last(); }, 3, false, true},
        {"MoveBy -5", [](TTable& x) { x.MoveBy(-5); }, 1, true, false},
        {"RecNo 2", [](TTable& x) { x.setRecNo(2); }, 2, false, false},
    };
    for (const Step& s : steps) {
        s.move(t);
        EXPECT_EQ(t.FieldByName("BinNo")->AsInteger(), s.bin) << s.what;
        EXPECT_EQ(t.Bof(), s.bof) << s.what;
        EXPECT_EQ(t.Eof(), s.eof) << s.what;
    }
    EXPECT_EQ(t.RecordCount(), 3);
    EXPECT_EQ(t.RecNo(), 2);
}

TEST(Table, MovingAwayPostsAChangedRowAndDropsAnUnchangedNewOne)
{
    TTable t;
    OpenBinDef(t, {{1, "A"}, {2, "B"}});
    t.First();
    t.Edit();
    t.FieldByName("BinNoTag")->setAsString("X");
    t.Next();
    EXPECT_EQ(t.State(), dsBrowse);
    EXPECT_EQ(Scalar("SELECT BinNoTag FROM BinDef WHERE BinNo = 1").AsText(), "X");
    t.Append();
    t.First();
    EXPECT_EQ(t.RecordCount(), 2);
}

TEST(Table, RowsFollowTheChosenIndex)
{
    TTable t;
    OpenBinDef(t, {{3, "b"}, {1, "C"}, {2, "a"}});
    EXPECT_EQ(Column(t, "BinNo"), (std::vector<std::string>{"1", "2", "3"}));
    t.setIndexName("BinNoTagIndex");  // without case: a, b, C
    EXPECT_EQ(Column(t, "BinNoTag"), (std::vector<std::string>{"a", "b", "C"}));
    t.setIndexFieldNames("BinNoTag");  // the same fields pick the same order
    EXPECT_EQ(Column(t, "BinNoTag"), (std::vector<std::string>{"a", "b", "C"}));
    t.setIndexName("");
    EXPECT_EQ(Column(t, "BinNo"), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_THROW(t.setIndexName("NoSuchIndex"), EDatabaseError);
}

TEST(Table, LocateCases)
{
    CreateSubType();
    TTable t;
    OpenTable(t, "Sub_Type");
    AddSubType(t, "ChipA", "Tape1", "BAU1", "R7");
    AddSubType(t, "ChipA", "Tape2", "BAU2", "R7");
    AddSubType(t, "chipb", "Tape1", "BAU1", "R8");
    t.Edit();
    t.FieldByName("Grouping")->setAsString("G 1");
    t.FieldByName("Priority")->setAsInteger(5);
    t.Post();

    struct Case {
        const char* fields;
        std::vector<Variant> values;
        TLocateOptions options;
        const char* foundSubType;  // nullptr: not found
        const char* foundChip;
    } cases[] = {
        {"ChipType", {"ChipA"}, {}, "Tape1", "ChipA"},
        {"ChipType", {"chipa"}, {}, nullptr, nullptr},
        {"ChipType", {"chipa"}, {loCaseInsensitive}, "Tape1", "ChipA"},
        {"ChipType", {"Chip"}, {}, nullptr, nullptr},
        {"ChipType", {"Chip"}, {loPartialKey}, "Tape1", "ChipA"},
        {"ChipType", {"CHIPB"}, {loCaseInsensitive, loPartialKey}, "Tape1", "chipb"},
        {"ChipType;SubType", {"ChipA", "Tape2"}, {}, "Tape2", "ChipA"},
        {"ChipType;Grouping;BauNo;Priority", {"chipb", "G 1", "BAU1", 5}, {}, "Tape1", "chipb"},
        {"ChipType;Grouping;BauNo;Priority", {"chipb", "G 1", "BAU1", "5"}, {}, "Tape1", "chipb"},
        {"ChipType;Grouping;BauNo;Priority", {"chipb", "G 1", "BAU1", 4}, {}, nullptr, nullptr},
        {"Grouping", {Variant()}, {}, "Tape1", "ChipA"},
        {"MCResult1", {99}, {}, "Tape1", "ChipA"},
    };
    for (const Case& c : cases) {
        t.Last();
        bool found = t.Locate(c.fields, c.values, c.options);
        EXPECT_EQ(found, c.foundSubType != nullptr) << c.fields;
        if (found && c.foundSubType) {
            EXPECT_EQ(t.FieldByName("SubType")->AsString(), c.foundSubType) << c.fields;
            EXPECT_EQ(t.FieldByName("ChipType")->AsString(), c.foundChip) << c.fields;
        } else {
            EXPECT_EQ(t.RecNo(), 3) << c.fields << ": not found stays";
        }
    }
    EXPECT_THROW(t.Locate("NoSuchField", "x"), EDatabaseError);
    EXPECT_THROW(t.Locate("ChipType;SubType", std::vector<Variant>{"x"}), EDatabaseError);
}

TEST(Table, FindKeyAndRanges)
{
    TTable t;
    OpenBinDef(t);
    for (int i = 1; i <= 6; ++i) AddBin(t, i * 10, "T" + std::to_string(i));
    EXPECT_TRUE(t.FindKey({30}));
    EXPECT_EQ(t.FieldByName("BinNoTag")->AsString(), "T3");
    EXPECT_FALSE(t.FindKey({35}));
    t.setIndexName("BinNoTagIndex");
    EXPECT_TRUE(t.FindKey({"t5"}));  // as the index compares: without case
    EXPECT_EQ(t.FieldByName("BinNo")->AsInteger(), 50);
    t.setIndexName("");

    t.SetRange({20}, {40});
    EXPECT_EQ(Column(t, "BinNo"), (std::vector<std::string>{"20", "30", "40"}));
    EXPECT_FALSE(t.FindKey({50}));
    t.SetRange({55}, {100});
    EXPECT_EQ(Column(t, "BinNo"), (std::vector<std::string>{"60"}));
    t.CancelRange();
    EXPECT_EQ(t.RecordCount(), 6);
}

TEST(Table, RefreshShowsOtherWritersAndKeepsTheCurrentRow)
{
    TTable t;
    OpenBinDef(t, {{2, "B"}, {4, "D"}});
    ASSERT_TRUE(t.Locate("BinNo", 4));
    {
        TTable other;
        OpenTable(other, "bindef.db");
        AddBin(other, 1, "A");
    }
    Exec("DELETE FROM BinDef WHERE BinNo = 2");
    EXPECT_EQ(t.RecordCount(), 2);
    t.Refresh();
    EXPECT_EQ(Column(t, "BinNo"), (std::vector<std::string>{"1", "4"}));
    ASSERT_TRUE(t.Locate("BinNo", 4));
    t.Refresh();
    EXPECT_EQ(t.FieldByName("BinNo")->AsInteger(), 4);
}

TEST(Table, AutoIncrementNeverHandsOutANumberTwice)
{
    CreateErrorLog();
    TTable t;
    OpenTable(t, "ErrorLog");
    for (int i = 0; i < 3; ++i) {
        t.Append();
        t.FieldByName("ErrorNo")->setAsInteger(100 + i);
        t.Post();
        EXPECT_EQ(t.FieldByName("ID")->AsInteger(), i + 1);
    }
    t.Last();
    t.Delete();  // the highest number
    t.Append();
    t.FieldByName("ErrorNo")->setAsInteger(200);
    t.Post();
    EXPECT_EQ(t.FieldByName("ID")->AsInteger(), 4);
    Exec("INSERT INTO ErrorLog (ErrorNo) VALUES (300)");
    EXPECT_EQ(Scalar("SELECT ID FROM ErrorLog WHERE ErrorNo = 300").AsInt(), 5);
}

TEST(Table, DisconnectingADatabaseClosesItsDatasets)
{
    CreateChipType();
    TDatabase dbo;
    dbo.setDatabaseName("DNProductDirectory");
    dbo.setAliasName("Orvo");
    dbo.setLoginPrompt(false);
    dbo.setTransIsolation(tiDirtyRead);
    dbo.setConnected(true);
    TTable t;
    OpenTable(t, "Chip_Type.DB");  // on the alias's own database
    TTable viaDb;
    viaDb.setDatabaseName("dnproductdirectory");
    viaDb.setTableName("Chip_Type.DB");
    viaDb.Open();
    TQuery q;
    q.setDatabaseName("DNProductDirectory");
    q.SQL()->Add("SELECT * FROM 'Chip_Type.DB'");
    q.Open();
    EXPECT_EQ(viaDb.Database(), &dbo);
    EXPECT_EQ(dbo.DataSetCount(), 2);
    dbo.Close();
    EXPECT_FALSE(viaDb.Active());
    EXPECT_FALSE(q.Active());
    EXPECT_TRUE(t.Active());
    viaDb.Open();  // reconnects its database
    EXPECT_TRUE(dbo.Connected());
}

TEST(Table, DatabaseTransactionSpansPosts)
{
    CreateBinDef();
    TDatabase dbo;
    dbo.setDatabaseName("DNBinDefination");
    dbo.setAliasName("ORVO");
    dbo.Open();
    TTable t;
    t.setDatabaseName("DNBinDefination");
    t.setTableName("BinDef.db");
    t.Open();
    dbo.StartTransaction();
    EXPECT_TRUE(dbo.InTransaction());
    AddBin(t, 1, "A");
    AddBin(t, 2, "B");
    dbo.Rollback();
    t.Refresh();
    EXPECT_TRUE(t.IsEmpty());
    dbo.StartTransaction();
    AddBin(t, 3, "C");
    dbo.Commit();
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM BinDef").AsInt(), 1);
}
