#include "tests/platform/db/DbFixture.h"

#include "platform/db/Database.h"

#include <gtest/gtest.h>

using namespace db;
using namespace dbtest;

namespace {

class CachedUpdates : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateChipType();
        TTable t;
        OpenTable(t, "Chip_Type.DB");
        AddChipType(t, "A", "#AL");
        AddChipType(t, "B", "");
        AddChipType(t, "C", "#BS");
        table.setDatabaseName("Orvo");
        table.setTableName("Chip_Type.DB");
        table.setCachedUpdates(true);
        table.Open();
    }
    static std::vector<std::string> Stored()
    {
        TQuery q;
        q.setDatabaseName("Orvo");
        q.SQL()->Add("SELECT ChipType FROM 'Chip_Type.DB' ORDER BY ChipType");
        q.Open();
        return Column(q, "ChipType");
    }
    TTable table;
};

}  // namespace

TEST_F(CachedUpdates, ChangesReachTheFileOnlyOnApply)
{
    ASSERT_TRUE(table.Locate("ChipType", "B"));
    table.Edit();
    table.FieldByName("ChipType")->setAsString("B2");
    table.Post();
    ASSERT_TRUE(table.Locate("ChipType", "C"));
    table.Delete();
    table.Append();
    table.FieldByName("ChipType")->setAsString("D");
    table.Post();
    EXPECT_TRUE(table.UpdatesPending());
    EXPECT_EQ(Column(table, "ChipType"), (std::vector<std::string>{"A", "B2", "D"}));
    EXPECT_EQ(Stored(), (std::vector<std::string>{"A", "B", "C"}));

    table.ApplyUpdates();
    table.CommitUpdates();
    EXPECT_FALSE(table.UpdatesPending());
    EXPECT_EQ(Stored(), (std::vector<std::string>{"A", "B2", "D"}));
    EXPECT_EQ(Column(table, "ChipType"), (std::vector<std::string>{"A", "B2", "D"}));
}

TEST_F(CachedUpdates, CancelUpdatesBringsDeletedRowsBack)
{
    ASSERT_TRUE(table.Locate("ChipType", "A"));
    table.Delete();
    EXPECT_EQ(table.FieldByName("ChipType")->AsString(), "B");  // the next row is current
    table.Delete();
    table.Edit();
    table.FieldByName("ControlFile")->setAsString("changed");
    table.Append();  // posts the edit into the cache first
    table.FieldByName("ChipType")->setAsString("N");
    table.CancelUpdates();
    EXPECT_EQ(table.State(), dsBrowse);
    EXPECT_FALSE(table.UpdatesPending());
    EXPECT_EQ(Column(table, "ChipType"), (std::vector<std::string>{"A", "B", "C"}));
    ASSERT_TRUE(table.Locate("ChipType", "C"));
    EXPECT_EQ(table.FieldByName("ControlFile")->AsString(), "#BS");
}

TEST_F(CachedUpdates, RefusedApplyWritesNothingAndKeepsTheCache)
{
    ASSERT_TRUE(table.Locate("ChipType", "C"));
    table.Delete();
    table.Append();
    table.FieldByName("ChipType")->setAsString("A");  // a key that exists in the file
    table.Post();
    EXPECT_THROW(table.ApplyUpdates(), EDBEngineError);
    EXPECT_TRUE(table.UpdatesPending());
    EXPECT_EQ(Stored(), (std::vector<std::string>{"A", "B", "C"}));  // C not deleted either
    // Mend the pending row and apply again.
    ASSERT_TRUE(table.Locate("ChipType;ControlFile", std::vector<Variant>{"A", Variant()}));
    table.Edit();
    table.FieldByName("ChipType")->setAsString("E");
    table.Post();
    table.ApplyUpdates();
    EXPECT_EQ(Stored(), (std::vector<std::string>{"A", "B", "E"}));
}

TEST_F(CachedUpdates, ADeletionFreesItsKeyForARowAddedAfterIt)
{
    ASSERT_TRUE(table.Locate("ChipType", "B"));
    table.Delete();
    table.Append();
    table.FieldByName("ChipType")->setAsString("B");
    table.FieldByName("ControlFile")->setAsString("new");
    table.Post();
    table.ApplyUpdates();
    EXPECT_EQ(Scalar("SELECT ControlFile FROM Chip_Type WHERE ChipType = 'B'").AsText(), "new");
}

TEST_F(CachedUpdates, RefreshKeepsThePendingChanges)
{
    ASSERT_TRUE(table.Locate("ChipType", "A"));
    table.Delete();
    table.Append();
    table.FieldByName("ChipType")->setAsString("Z");
    table.Post();
    Exec("INSERT INTO 'Chip_Type.DB' (ChipType) VALUES ('M')");
    table.Refresh();
    EXPECT_EQ(Column(table, "ChipType"), (std::vector<std::string>{"B", "C", "M", "Z"}));
    table.CancelUpdates();
    EXPECT_EQ(Column(table, "ChipType"), (std::vector<std::string>{"A", "B", "C", "M"}));
}

TEST_F(CachedUpdates, ClosingDropsUnappliedChanges)
{
    table.First();
    table.Delete();
    table.Close();
    table.Open();
    EXPECT_EQ(table.RecordCount(), 3);
    EXPECT_FALSE(table.UpdatesPending());
}

TEST_F(CachedUpdates, DatabaseAppliesSeveralTablesInOneTransaction)
{
    CreateReelInfo();
    TDatabase dbo;
    dbo.setDatabaseName("DBNReelInfoSetup");
    dbo.setAliasName("Orvo");
    dbo.Open();
    TTable chips, reels;
    for (TTable* t : {&chips, &reels}) {
        t->setDatabaseName("DBNReelInfoSetup");
        t->setCachedUpdates(true);
    }
    chips.setTableName("Chip_Type.DB");
    reels.setTableName("ReelInfo.DB");
    chips.Open();
    reels.Open();
    chips.Append();
    chips.FieldByName("ChipType")->setAsString("NEW");
    chips.Post();
    reels.Append();
    reels.FieldByName("ReelType")->setAsString("R1");  // required fields left blank
    reels.FieldByName("ReelQty")->setAsInteger(100);
    reels.FieldByName("Leader")->setAsInteger(1);
    reels.FieldByName("Trailer")->setAsInteger(1);
    reels.FieldByName("SizeType")->setAsString("L");
    reels.Post();
    Exec("INSERT INTO ReelInfo VALUES ('R1', 1, 1, 1, 'S')");  // makes the reel a duplicate
    EXPECT_THROW(dbo.ApplyUpdates({&chips, &reels}), EDBEngineError);
    EXPECT_TRUE(chips.UpdatesPending());
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Chip_Type WHERE ChipType = 'NEW'").AsInt(), 0);
    Exec("DELETE FROM ReelInfo");
    dbo.ApplyUpdates({&chips, &reels});
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Chip_Type WHERE ChipType = 'NEW'").AsInt(), 1);
    EXPECT_EQ(Scalar("SELECT ReelQty FROM ReelInfo").AsInt(), 100);
}
