// The master-data module's tables: their layout, the start-lot query and the bin tags' index.
#include "tests/support/ParadoxWriter.h"
#include "tests/support/TestHome.h"
#include "tests/ui/lot/MasterDataSupport.h"

#include <fstream>
#include <sstream>

namespace {

using kvtest::MasterDataFixture;
// Handed to WriteParadox as the type of each column in the copied-in table below.
constexpr char kAlpha = 0x01;  // pxlib's alpha field

// Adds nothing to the base fixture; it gives these tests a suite name of their own, with the data
// module built before each body and taken down after it.
class MasterDataModule : public MasterDataFixture {};

// A type outside the five named ones prints as "other", so the layout comparison cannot tell two
// such types apart. Give a type its own case before a table starts to use it.
const char* TypeName(db::TFieldType t)
{
    switch (t) {
        case db::ftString:
            return "text";
        case db::ftSmallint:
            return "int16";
        case db::ftInteger:
            return "int32";
        case db::ftDateTime:
            return "datetime";
        case db::ftTime:
            return "time";
        default:
            return "other";
    }
}

TEST_F(MasterDataModule, TheSevenTablesHaveTheirLayout)
{
    std::ostringstream dump;
    for (const char* name : {"Chip_Type.DB", "Sub_Type.DB", "ReelInfo.DB", "BinDef.db",
                             "shiftsetup.db", "lotinfo.DB", "access.DB"}) {
        db::TTable t;
        t.setDatabaseName("Orvo");
        t.setTableName(name);
        t.Open();
        dump << name << "\n";
        // Fields are dumped in the order of their definitions, so moving a column changes the text
        // just as renaming one does.
        for (int i = 0; i < t.FieldDefs()->Count(); ++i) {
            const db::TFieldDef* f = t.FieldDefs()->Items(i);
            dump << "  " << f->Name() << " " << TypeName(f->DataType());
            // Only text fields print a size: a required string X of width 20 gives "X text(20)
            // required", an integer Y just "Y int32".
            if (f->DataType() == db::ftString) dump << "(" << f->Size() << ")";
            if (f->Required()) dump << " required";
            dump << "\n";
        }
        for (int i = 0; i < t.IndexDefs()->Count(); ++i) {
            const db::TIndexDef* x = t.IndexDefs()->Items(i);
            // The quotes keep an index with an empty name visible in the dump.
            dump << "  index '" << x->Name() << "' on " << x->Fields()
                 << (x->Options().Contains(db::ixUnique) ? " unique" : "")
                 << (x->Options().Contains(db::ixCaseInsensitive) ? " nocase" : "") << "\n";
        }
    }
    // If the file cannot be opened, the expected text stays empty and the comparison fails,
    // because the dump holds at least the seven table names.
    std::ifstream golden(kvtest::SourceDir() + "/tests/ui/lot/golden/MasterTables.txt");
    std::stringstream want;
    want << golden.rdbuf();
    EXPECT_EQ(dump.str(), want.str());
}

// The product directory's sub-type view shows every sub-type of the chip type; the start-lot
// query only those whose reel type is defined.
TEST_F(MasterDataModule, TheStartLotQueryLeavesOutASubTypeWithoutReel)
{
    AddChip("CHIP-A");
    AddReel("R7");
    AddSubType("CHIP-A", "S-REEL", "R7");
    // R9 has no row in ReelInfo.DB. That alone separates the two sub types: the view counts 2, the
    // query 1.
    AddSubType("CHIP-A", "S-NOREEL", "R9");
    // The chip types are opened first because the sub-type view follows their current row, here
    // CHIP-A.
    dm_->dboTableTestCfg->Open();
    dm_->dboTableSubType->Open();
    EXPECT_EQ(dm_->dboTableSubType->RecordCount(), 2);
    dm_->dboQueryStartLot->Open();
    ASSERT_EQ(dm_->dboQueryStartLot->RecordCount(), 1);
    EXPECT_EQ(dm_->dboQueryStartLot->FieldByName("SubType")->AsString(), "S-REEL");
    // 3000 is AddReel's default quantity, so the value comes from the reel's row; AddSubType
    // stores no quantity.
    EXPECT_EQ(dm_->dboQueryStartLot->FieldByName("ReelQty")->AsInteger(), 3000);
}

TEST_F(MasterDataModule, TheSubTypeViewIsEmptyWithoutAChipType)
{
    AddReel("R7");
    // The row is stored although Chip_Type.DB has no CHIP-A, so an empty view comes from the
    // missing chip type and not from an empty file.
    AddSubType("CHIP-A", "S1", "R7");
    dm_->dboTableTestCfg->Open();
    dm_->dboTableSubType->Open();
    EXPECT_TRUE(dm_->dboTableSubType->IsEmpty());
}

TEST_F(MasterDataModule, BinTagsDifferingOnlyInCaseCannotBothBeStored)
{
    db::TTable& t = *dm_->dboTableBinNoList;
    t.Open();
    t.Append();
    t.FieldByName("BinNo")->setAsInteger(1);
    t.FieldByName("BinNoTag")->setAsString("Ab");
    t.Post();
    t.Append();
    t.FieldByName("BinNo")->setAsInteger(2);
    t.FieldByName("BinNoTag")->setAsString("AB");
    // The bin numbers 1 and 2 differ, which leaves the tag as the reason for the refusal.
    EXPECT_THROW(t.Post(), std::exception);
    // Gives up the refused insert before the stored rows are read.
    t.Cancel();
    EXPECT_EQ(kvtest::StoredColumn("BinDef.db", "BinNoTag"), std::vector<std::string>{"Ab"});
}

// A product directory copied in from an older machine (a Paradox file, its chip types 30
// characters wide) is read through the module's own view.
TEST(MasterDataCopiedIn, AParadoxProductDirectoryIsReadThroughTheModule)
{
    vcl::ScriptedDialogs dialogs;
    // The file has to be in place before the module is constructed. MasterDataFixture builds its
    // module first, so this test does without it.
    kvtest::WriteParadox("DB/Chip_Type.DB",
                         {{"ChipType", kAlpha, 30},
                          {"ControlFile", kAlpha, 20},
                          {"ZU300No1TestFile", kAlpha, 100},
                          {"ZU300No2TestFile", kAlpha, 100},
                          {"ZU300No1CalFile", kAlpha, 100},
                          {"ZU300No2CalFile", kAlpha, 100}},
                         1,
                         {{std::string("OLD-CHIP"), std::string("#T1#AL"), std::string("P1"),
                           std::string("P2"), std::string("P3"), std::string("P4")}});
    TclsDMChip dm(nullptr);
    dm.dboTableTestCfg->Open();
    ASSERT_EQ(dm.dboTableTestCfg->RecordCount(), 1);
    EXPECT_EQ(dm.dboTableTestCfg->FieldByName("ControlFile")->AsString(), "#T1#AL");
}

}  // namespace
