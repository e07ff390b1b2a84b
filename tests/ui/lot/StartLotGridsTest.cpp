// The lot start form's grids on the master-data tables: the chip type's double click takes the
// chip type and its codes and shows its sub-types, whatever characters the chip type holds.
#include "core/GlobalVariable.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "platform/vcl/db/DBGrids.h"
#include "model/DMChip.h"
#include "ui/lot/StartLot.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace {

// Fills the chip, reel and sub-type tables through short-lived table objects, then lets each test
// drive a real form over the data module's own table and query. Members are built before the
// constructor body runs, so the form already exists when the global pointer is set and the rows
// are added.
class StartLotGrids : public ::testing::Test {
protected:
    StartLotGrids()
    {
        clsDMChip = dm_.get();
        // The apostrophe would end a quoted SQL string early if the name were pasted in as it
        // stands.
        Row("Chip_Type.DB", {{"ChipType", "O'NEIL-1"}, {"ControlFile", "#R2"}});
        Row("Chip_Type.DB", {{"ChipType", "OTHER"}, {"ControlFile", ""}});
        Row("ReelInfo.DB", {{"ReelType", "R7"},
                            {"ReelQty", "3000"},
                            {"Leader", "40"},
                            {"Trailer", "40"},
                            {"SizeType", "7"}});
        Row("Sub_Type.DB", {{"ChipType", "O'NEIL-1"}, {"SubType", "B"}, {"ReelType", "R7"}});
        // B is stored before A, so a result in the order A, B cannot come from insertion order.
        Row("Sub_Type.DB", {{"ChipType", "O'NEIL-1"}, {"SubType", "A"}, {"ReelType", "R7"}});
        Row("Sub_Type.DB", {{"ChipType", "OTHER"}, {"SubType", "C"}, {"ReelType", "R7"}});
        form_->Settings = &settings_;
    }
    ~StartLotGrids() override { clsDMChip = nullptr; }

    static void Row(const char* table, std::initializer_list<std::pair<const char*, const char*>> v)
    {
        db::TTable t;
        t.setDatabaseName("Orvo");
        t.setTableName(table);
        t.Open();
        t.Append();
        for (const auto& [field, value] : v) t.FieldByName(field)->setAsString(value);
        t.Post();
    }

    vcl::ScriptedDialogs dialogs_;
    std::unique_ptr<TclsDMChip> dm_ = std::make_unique<TclsDMChip>(nullptr);
    TGlobalVariable settings_;
    // Declared last, so it is destroyed first, while the settings it points to and the data module
    // still exist.
    std::unique_ptr<TfrmStartLot> form_ = std::make_unique<TfrmStartLot>(nullptr);
};

TEST_F(StartLotGrids, ChipTypeDoubleClickTakesTheRowAndShowsItsSubTypes)
{
    db::TTable& chips = *dm_->dboTableTestCfg;
    chips.Open();
    // The double click gets no sender; the row it takes is the one this cursor stands on.
    ASSERT_TRUE(chips.Locate("ChipType", "O'NEIL-1"));
    // A leftover value, so that the empty text expected below proves the double click overwrote
    // it: the chip's row names no test file.
    form_->txtEditLotStTesterNo1TestFile->setText("OLD.PRG");
    form_->grdDBGridChipTypeDblClick(nullptr);
    EXPECT_EQ(form_->txtEditChipType->Text(), "O'NEIL-1");
    EXPECT_EQ(form_->txtEditControlFile->Text(), "#R2");
    EXPECT_EQ(form_->txtPackageType->Text(), "PKG2");
    EXPECT_EQ(form_->txtEditLotStTesterNo1TestFile->Text(), "");
    db::TQuery& subTypes = *dm_->dboQueryStartLot;
    ASSERT_TRUE(subTypes.Active());
    std::vector<std::string> rows;
    for (subTypes.First(); !subTypes.Eof(); subTypes.Next())
        rows.push_back(subTypes.FieldByName("SubType")->AsString() + "/" +
                       subTypes.FieldByName("ReelQty")->AsString());
    // Each sub-type row carries R7's quantity, 3000, which is stored only in the reel table; C
    // belongs to OTHER and must not appear.
    EXPECT_EQ(rows, (std::vector<std::string>{"A/3000", "B/3000"}));
    EXPECT_TRUE(dialogs_.boxes().empty());
}

TEST_F(StartLotGrids, CustomerOneSeesItsOwnColumnTitles)
{
    // Customer 1 comes first, so the second pass on the same form also proves that the default
    // titles come back.
    for (int customer : {1, 0}) {
        form_->MachineInfo.customerID = customer;
        form_->ShowGridTitles();
        EXPECT_EQ(form_->grdDBGridChipType->Columns()->Items(0)->TitleCaption(),
                  customer ? "DeviceName" : "ChipType");
        EXPECT_EQ(form_->grdDBGridSubType->Columns()->Items(1)->TitleCaption(),
                  customer ? "ProductNo" : "BauNo");
        EXPECT_EQ(form_->grdDBGridSubType->Columns()->Items(14)->TitleCaption(),
                  customer ? "SubDeviceName" : "SubType");
    }
    EXPECT_EQ(form_->grdDBGridSubType->Columns()->Count(), 18);
}

}  // namespace
