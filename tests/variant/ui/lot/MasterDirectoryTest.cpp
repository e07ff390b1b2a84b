// The variant's product directory and sub-chip type editors as they show, and the lot start's two
// grids over the master data module: the chip type picked with its control codes, the sub-type
// row picked as the reel setup dialog's preselection.
#include "model/DMChip.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/vcl/db/DBGrids.h"
#include "tests/ui/lot/MasterDataSupport.h"
#include "ui/lot/ProductDirectory.h"
#include "ui/lot/StartLot.h"
#include "ui/lot/ViewBinSetting.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class MasterDirectory : public kvtest::MasterDataFixture {
protected:
    MasterDirectory()
    {
        AddChip("CHIP-A", "#AL");
        AddReel("R7", 3000);
        AddSubType("CHIP-A", "S1", "R7");
    }
};

// Browsing until Edit or Add: the fields read-only, OK and Cancel disabled, the list buttons and
// Close Form enabled; the four "Open File" buttons only while a row is edited.
TEST_F(MasterDirectory, TheProductDirectoryShowsBrowsingUntilEdit)
{
    TfrmProductDirectory form(nullptr);
    form.FormShow(nullptr);
    form.FormActivate(nullptr);
    EXPECT_EQ(form.Caption(), "Product Directory");
    EXPECT_TRUE(clsDMChip->dboTableTestCfg->Active());
    EXPECT_FALSE(clsDMChip->dboDataSourceTestCfg->AutoEdit());
    EXPECT_TRUE(form.txtDBEditChipType->ReadOnly());
    EXPECT_TRUE(form.txtDBEditControlFile->ReadOnly());
    EXPECT_EQ(form.txtDBEditChipType->Text(), "CHIP-A");
    EXPECT_TRUE(form.grdDBGridProductDirectory->Enabled());
    for (vcl::TButton* b :
         {form.btnEdit, form.btnAdd, form.btnDelete, form.btnClose, form.btnBinSet})
        EXPECT_TRUE(b->Enabled()) << b->Name();
    const std::vector<vcl::TButton*> openFile = {
        form.btnTesterNo1TestProg, form.btnTesterNo2TestProg, form.btnTesterNo1CalProg,
        form.btnTesterNo2CalProg};
    for (vcl::TButton* b : {form.btnCancel, form.btnOK}) EXPECT_FALSE(b->Enabled()) << b->Name();
    for (vcl::TButton* b : openFile) EXPECT_FALSE(b->Enabled()) << b->Name();

    form.btnEditClick(nullptr);
    EXPECT_FALSE(form.txtDBEditChipType->ReadOnly());
    EXPECT_TRUE(form.btnOK->Enabled());
    for (vcl::TButton* b : openFile) EXPECT_TRUE(b->Enabled()) << b->Name();
    form.btnCancelClick(nullptr);
    EXPECT_TRUE(form.txtDBEditChipType->ReadOnly());
}

TEST_F(MasterDirectory, TheSubChipTypesShowReadOnlyUntilEditOrAdd)
{
    clsDMChip->dboTableTestCfg->Open();
    TfrmViewBinSetting form(nullptr);
    form.FormShow(nullptr);
    form.FormActivate(nullptr);
    EXPECT_EQ(form.Caption(), "Sub-chip Type Directory");
    EXPECT_TRUE(clsDMChip->dboTableBinNoList->Active());
    EXPECT_TRUE(clsDMChip->dboTableReelInfo->Active());
    for (vcl::TDBEdit* e : {form.txtDBEditSubType, form.txtDBEditBauNo, form.txtDBEditGroup})
        EXPECT_TRUE(e->ReadOnly()) << e->Name();
    EXPECT_FALSE(form.cmbDBComboBoxPriority->Enabled());
    EXPECT_FALSE(form.cmbDBLookupComboBoxReelType->Enabled());
    for (vcl::TDBLookupComboBox* c : form.cmbDBLookupComboBoxBin)
        EXPECT_FALSE(c->Enabled()) << c->Name();
    EXPECT_TRUE(form.grdDBGridSubType->Enabled());
    for (vcl::TButton* b : {form.btnEdit, form.btnAdd, form.btnDelete, form.btnClose})
        EXPECT_TRUE(b->Enabled()) << b->Name();
    for (vcl::TButton* b : {form.btnCancel, form.btnOK}) EXPECT_FALSE(b->Enabled()) << b->Name();

    form.btnEditClick(nullptr);
    EXPECT_FALSE(form.txtDBEditBauNo->ReadOnly());
    EXPECT_TRUE(form.cmbDBLookupComboBoxReelType->Enabled());
    EXPECT_TRUE(form.btnOK->Enabled());
}

// The lot start's grids over the module, its sub-types queried for the chip type in the form.
class StartLotGrids : public MasterDirectory {
protected:
    StartLotGrids()
    {
        TStartLotFormLinks& l = form_.Links;
        l.QuerySubTypes = [this] {
            db::TQuery& q = *clsDMChip->dboQueryStartLot;
            q.Close();
            q.SQL()->Clear();
            q.SQL()->Add(TclsDMChip::SubTypesOfChipTypeSql);
            q.ParamByName("ChipType")->setAsString(form_.txtEditChipType->Text());
            q.Open();
        };
        l.ScanReelLabels = [this] {
            ++reelDialogs_;
            return true;
        };
        form_.grdDBGridChipType->setDataSource(clsDMChip->dboDataSourceTestCfg);
        form_.grdDBGridSubType->setDataSource(clsDMChip->dboDSStartLot);
        clsDMChip->dboTableTestCfg->Open();
    }
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> out;
        for (const vcl::DialogBox& b : dialogs_.boxes()) out.push_back(b.caption + ": " + b.text);
        return out;
    }
    TfrmStartLot form_{nullptr};
    int reelDialogs_ = 0;
};

// The chip type picked takes its control codes, empties the four programs and shows its
// sub-types; the sub-type picked is the reel dialog's preselection with its reel's taping.
TEST_F(StartLotGrids, APickedChipTypeShowsItsSubTypesAndAPickedSubTypePreselectsTheReel)
{
    form_.txtEditLotStTesterNo1TestFile->setText("OLD.PRG");
    form_.grdDBGridChipTypeDblClick(nullptr);
    EXPECT_EQ(form_.txtEditChipType->Text(), "CHIP-A");
    EXPECT_EQ(form_.txtEditControlFile->Text(), "#AL");
    EXPECT_EQ(form_.txtEditLotStTesterNo1TestFile->Text(), "");
    ASSERT_TRUE(clsDMChip->dboQueryStartLot->Active());
    EXPECT_FALSE(clsDMChip->dboQueryStartLot->IsEmpty());

    db::TTable sub;
    sub.setDatabaseName("Orvo");
    sub.setTableName("Sub_Type.DB");
    sub.Open();
    sub.Edit();
    sub.FieldByName("Grouping")->setAsString("G1");
    for (int n = 1; n <= 10; ++n)
        sub.FieldByName("MCResult" + std::to_string(n))->setAsInteger(n == 1 ? 12 : 99);
    sub.Post();
    form_.Links.QuerySubTypes();

    form_.grdDBGridSubTypeDblClick(nullptr);
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
    EXPECT_EQ(form_.SelectedBauNo, "B1");
    EXPECT_EQ(form_.SelectedGroup, "G1");
    EXPECT_EQ(form_.SelectedQty, "3000");
    EXPECT_EQ(form_.SelectedMCResultBin[1], 12);
    EXPECT_EQ(form_.SelectedMCResultBin[10], 99);
    EXPECT_EQ(form_.SelectedLeader, 10);
    EXPECT_EQ(form_.SelectedTrailer, 20);
    EXPECT_EQ(form_.SelectedReelQty, 3000);
    EXPECT_EQ(reelDialogs_, 1);
}

// A chip type without sub-types: each text is told in its own box and left empty, and the
// dialog still shows.
TEST_F(StartLotGrids, APickOnAnEmptySubTypeListTellsEachMissingText)
{
    form_.txtEditChipType->setText("NO-SUCH");
    form_.Links.QuerySubTypes();
    form_.SelectedBauNo = "OLD";
    form_.grdDBGridSubTypeDblClick(nullptr);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           "Start Lot - ChipType Validation: Chip Type not valid",
                           "Start Lot - Grouping: Grouping not valid",
                           "Start Lot - Quantity: Quantity not valid",
                       }));
    EXPECT_EQ(form_.SelectedBauNo, "");
    EXPECT_EQ(reelDialogs_, 1);
}

}  // namespace
