#include "tests/platform/db/DbFixture.h"

#include "platform/db/DataSource.h"

#include <gtest/gtest.h>

using namespace db;
using namespace dbtest;

namespace {

// A data-aware control's view of its dataset: what it heard, in order.
class RecordingLink : public TDataLink {
public:
    std::vector<std::string> heard;

protected:
    void ActiveChanged() override { heard.push_back(Active() ? "active" : "inactive"); }
    void EditingChanged() override { heard.push_back(Editing() ? "editing" : "browsing"); }
    void DataSetChanged() override { heard.push_back("changed"); }
    void DataSetScrolled(int distance) override
    {
        heard.push_back("scrolled " + std::to_string(distance));
    }
    void RecordChanged(TField* f) override
    {
        heard.push_back(f ? "field " + f->FieldName() : "record");
    }
    void UpdateData() override { heard.push_back("update"); }
};

}  // namespace

TEST(DataSource, LinksHearScrollPostAndStateChanges)
{
    CreateBinDef();
    TTable t;
    t.setDatabaseName("Orvo");
    t.setTableName("BinDef.db");
    TDataSource src;
    src.setDataSet(&t);
    RecordingLink link;
    link.setDataSource(&src);
    std::vector<std::string> events;
    t.AfterScroll = [&](TDataSet*) { events.push_back("AfterScroll"); };
    t.AfterPost = [&](TDataSet*) { events.push_back("AfterPost"); };
    int stateChanges = 0;
    src.OnStateChange = [&](TDataSource*) { ++stateChanges; };

    t.Open();
    EXPECT_EQ(link.heard.front(), "active");
    AddBin(t, 1, "A");
    AddBin(t, 2, "B");
    link.heard.clear();
    events.clear();
    t.First();
    t.Next();
    EXPECT_EQ(link.heard, (std::vector<std::string>{"changed", "scrolled 1"}));
    EXPECT_EQ(events, (std::vector<std::string>{"AfterScroll", "AfterScroll"}));

    link.heard.clear();
    events.clear();
    stateChanges = 0;
    t.Edit();
    t.FieldByName("BinNoTag")->setAsString("Q");
    t.Post();
    EXPECT_EQ(link.heard, (std::vector<std::string>{"editing", "record", "field BinNoTag", "update",
                                                    "browsing", "changed"}));
    EXPECT_EQ(events, (std::vector<std::string>{"AfterPost"}));
    EXPECT_EQ(stateChanges, 2);

    link.heard.clear();
    t.Close();
    EXPECT_EQ(link.heard, (std::vector<std::string>{"inactive"}));
}

TEST(DataSource, DisabledSourceAndDisabledControlsStaySilent)
{
    TTable t;
    OpenBinDef(t, {{1, "A"}, {2, "B"}});
    TDataSource src;
    src.setDataSet(&t);
    RecordingLink link;
    link.setDataSource(&src);
    EXPECT_TRUE(link.Active());
    src.setEnabled(false);
    EXPECT_FALSE(link.Active());
    EXPECT_EQ(src.State(), dsInactive);
    link.heard.clear();
    t.Last();
    EXPECT_TRUE(link.heard.empty());
    src.setEnabled(true);
    t.DisableControls();
    t.First();
    t.Next();
    link.heard.clear();
    t.EnableControls();
    EXPECT_EQ(link.heard, (std::vector<std::string>{"changed"}));
}

TEST(DataSource, AutoEditStartsAnEditOnlyWhenOn)
{
    TTable t;
    OpenBinDef(t, {{1, "A"}});
    TDataSource src;
    src.setDataSet(&t);
    RecordingLink link;
    link.setDataSource(&src);
    src.setAutoEdit(false);
    EXPECT_FALSE(link.Edit());
    EXPECT_EQ(t.State(), dsBrowse);
    src.setAutoEdit(true);
    EXPECT_TRUE(link.Edit());
    EXPECT_EQ(t.State(), dsEdit);
}

TEST(DataSource, ADestroyedDatasetLeavesItsSourcesEmpty)
{
    CreateBinDef();
    TDataSource src;
    RecordingLink link;
    link.setDataSource(&src);
    {
        TTable t;
        OpenTable(t, "BinDef");
        src.setDataSet(&t);
        EXPECT_TRUE(link.Active());
    }
    EXPECT_EQ(src.DataSet(), nullptr);
    EXPECT_FALSE(link.Active());
}
