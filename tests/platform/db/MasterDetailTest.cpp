#include "tests/platform/db/DbFixture.h"

#include "platform/db/DataSource.h"

#include <gtest/gtest.h>

#include <memory>

using namespace db;
using namespace dbtest;

namespace {

class MasterDetail : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateChipType();
        CreateSubType();
        master.setDatabaseName("Orvo");
        master.setTableName("Chip_Type.DB");
        source.setDataSet(&master);
        detail.setDatabaseName("Orvo");
        detail.setTableName("Sub_Type.DB");
        detail.setIndexFieldNames("ChipType");
        detail.setMasterSource(&source);
        detail.setMasterFields("ChipType");
    }
    void Fill()
    {
        TTable c, s;
        OpenTable(c, "Chip_Type");
        AddChipType(c, "CT1", "");
        AddChipType(c, "CT2", "");
        AddChipType(c, "CT3", "");
        OpenTable(s, "Sub_Type");
        AddSubType(s, "CT1", "S1", "B1", "R1");
        AddSubType(s, "CT1", "S2", "B1", "R1");
        AddSubType(s, "CT2", "S9", "B9", "R9");
    }
    TTable master;
    TDataSource source;
    TTable detail;
};

}  // namespace

TEST_F(MasterDetail, NoMasterRowShowsNoDetailRows)
{
    TTable s;
    OpenTable(s, "Sub_Type");
    AddSubType(s, "CT1", "S1", "B1", "R1");
    master.Open();  // empty product directory
    detail.Open();
    EXPECT_TRUE(detail.IsEmpty());
}

TEST_F(MasterDetail, DetailFollowsTheMastersCurrentRow)
{
    Fill();
    master.Open();
    detail.Open();
    struct Case {
        const char* chip;
        std::vector<std::string> subTypes;
    } cases[] = {{"CT1", {"S1", "S2"}}, {"CT2", {"S9"}}, {"CT3", {}}, {"CT1", {"S1", "S2"}}};
    for (const Case& c : cases) {
        ASSERT_TRUE(master.Locate("ChipType", c.chip));
        EXPECT_EQ(Column(detail, "SubType"), c.subTypes) << c.chip;
    }
    master.Next();  // scrolling alone moves the detail too
    EXPECT_EQ(Column(detail, "SubType"), (std::vector<std::string>{"S9"}));
}

TEST_F(MasterDetail, NewDetailRowsTakeTheMastersKey)
{
    Fill();
    master.Open();
    detail.Open();
    detail.setCachedUpdates(true);
    ASSERT_TRUE(master.Locate("ChipType", "CT3"));
    detail.Append();
    EXPECT_EQ(detail.FieldByName("ChipType")->AsString(), "CT3");
    detail.FieldByName("SubType")->setAsString("New");
    detail.FieldByName("ReelType")->setAsString("R1");
    detail.Post();
    EXPECT_EQ(Column(detail, "SubType"), (std::vector<std::string>{"New"}));
    // A pending new row stays with its master while the master moves.
    ASSERT_TRUE(master.Locate("ChipType", "CT1"));
    EXPECT_EQ(Column(detail, "SubType"), (std::vector<std::string>{"S1", "S2"}));
    ASSERT_TRUE(master.Locate("ChipType", "CT3"));
    EXPECT_EQ(Column(detail, "SubType"), (std::vector<std::string>{"New"}));
    detail.ApplyUpdates();
    EXPECT_EQ(Scalar("SELECT ChipType FROM Sub_Type WHERE SubType = 'New'").AsText(), "CT3");
}

TEST_F(MasterDetail, AClosedMasterShowsAllRows)
{
    Fill();
    detail.Open();
    EXPECT_EQ(detail.RecordCount(), 3);
    master.Open();
    EXPECT_EQ(Column(detail, "SubType"), (std::vector<std::string>{"S1", "S2"}));
    master.Close();
    EXPECT_EQ(detail.RecordCount(), 3);
}

TEST_F(MasterDetail, ADestroyedMasterSourceLeavesTheDetailWithAllRows)
{
    Fill();
    master.Open();
    auto own = std::make_unique<TDataSource>();
    own->setDataSet(&master);
    detail.setMasterSource(own.get());
    detail.Open();
    EXPECT_EQ(detail.RecordCount(), 2);
    own.reset();
    EXPECT_EQ(detail.MasterSource(), nullptr);
    EXPECT_EQ(detail.RecordCount(), 3);
    master.Next();
    EXPECT_EQ(detail.RecordCount(), 3);
}

TEST_F(MasterDetail, ADetailThatIsItsOwnMasterIsRefused)
{
    TDataSource own;
    own.setDataSet(&detail);
    EXPECT_THROW(detail.setMasterSource(&own), EDatabaseError);
}
