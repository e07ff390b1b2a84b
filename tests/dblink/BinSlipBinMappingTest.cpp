// The bin mapping window over the reject and other grouping lists: the rows it shows, the list
// laid over a "Mapped Bin" cell, a bin chosen for a row (its texts into the bin, the old bin's
// default naming back), the duplicate refused.
#include "dblink/BinSlip.h"
#include "dblink/BinSlipBinMapping.h"
#include "model/BinSorter.h"
#include "model/HighYieldBinSorter.h"
#include "model/OtherRejectBinSorter.h"
#include "model/VisionRejectBinSorter.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/support/TestHome.h"
#include "tests/support/TextFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class BinMappingWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        kvtest::WriteTextFile("server\\reject\\rejected_bin_no.txt",
                              "BinNo,Grouping1,Grouping2\r\n1,RJ-OPEN,Open\r\n2,RJ-SHORT,Short\r\n"
                              "3,RJ-LEAK,Leak\r\n4,RJ-VF,Volt\r\n");
        kvtest::WriteTextFile("server\\other\\grouping_name.txt",
                              "Grouping,Wording\r\nVIS-CHIP,Chipped die\r\n");
        slip_.RejectServerFilePath = "server\\reject";
        slip_.OtherServerFilePath = "server\\other";
        slip_.ActivateBinSlip = true;
        slip_.SetSorters({&sorter_, &otherReject_, &highYield_, &visionReject_});
        sorter_.NameBinsSingle();
        form_ = std::make_unique<TfrmBinSlipBinMapping>(nullptr);
        form_->BinSlip = [this] { return &slip_; };
        form_->FormCreate(form_.get());
        form_->Show();
    }
    vcl::TStringGrid& Reject() { return *form_->StringGridOfRejectGroupingBinMapping; }
    // A click on the cell, then the list's entry chosen.
    void Choose(int row, const std::string& caption)
    {
        const vcl::TRect r = Reject().CellRect(4, row);
        Reject().OnMouseDown(&Reject(), vcl::mbLeft, 0, (r.Left + r.Right) / 2,
                             (r.Top + r.Bottom) / 2);
        vcl::TComboBox& list = *form_->cmbRejectGroupingBinList;
        ASSERT_TRUE(list.Visible()) << "the list opens over the cell";
        // The choice fires the list's OnChange, as the operator's does; a click on the entry
        // already selected (the empty one) is told by hand.
        const int index = list.Items()->IndexOf(caption);
        if (index == list.ItemIndex())
            list.OnChange(&list);
        else
            list.setItemIndex(index);
    }

    vcl::ScriptedDialogs dialogs_;
    CBinSorter sorter_{128};
    COtherRejectBinSorter otherReject_{100};
    CHighYieldBinSorter highYield_{40};
    CVisionRejectBinSorter visionReject_{8};
    CBinSlip slip_;
    std::unique_ptr<TfrmBinSlipBinMapping> form_;
};

TEST_F(BinMappingWindow, ABinChosenForARowTakesItsTextsAndADuplicateIsRefused)
{
    ASSERT_EQ(Reject().RowCount(), 6) << "four rows and an empty one";
    EXPECT_EQ(Reject().Cells(1, 2), "2");
    EXPECT_EQ(Reject().Cells(2, 2), "RJ-SHORT");
    const AnsiString bin3 = sorter_.GetBin(3)->BinCaption;
    ASSERT_NE(form_->cmbRejectGroupingBinList->Items()->IndexOf(bin3), -1);

    ASSERT_NO_FATAL_FAILURE(Choose(2, bin3));
    EXPECT_EQ(slip_.GetRejectMappedBin(2), bin3);
    EXPECT_EQ(Reject().Cells(4, 2), bin3);
    EXPECT_EQ(sorter_.GetBin(3)->GetBinGrouping(0), "RJ-SHORT");
    EXPECT_EQ(sorter_.GetBin(3)->GetBinGrouping(1), "Short");
    EXPECT_EQ(sorter_.GetBin(3)->BinName, "RJ-SHORT");
    EXPECT_FALSE(form_->cmbRejectGroupingBinList->Visible());

    // The same bin for another row: refused, both rows as they were.
    ASSERT_NO_FATAL_FAILURE(Choose(1, bin3));
    EXPECT_EQ(dialogs_.last().text, "Duplicate Bin Map");
    EXPECT_EQ(dialogs_.last().caption, "Bin Slip Mapping - Reject Grouping");
    EXPECT_EQ(slip_.GetRejectMappedBin(1), "");
    EXPECT_EQ(slip_.GetRejectMappedBin(2), bin3);

    // The empty entry clears the row's mapping: the bin gets its default naming back.
    ASSERT_NO_FATAL_FAILURE(Choose(2, ""));
    EXPECT_EQ(slip_.GetRejectMappedBin(2), "");
    EXPECT_EQ(sorter_.GetBin(3)->BinName, "A003");
}

TEST_F(BinMappingWindow, OnlyAMappedBinCellOfADataRowOpensTheList)
{
    for (const auto& [col, row] : {std::pair{2, 1}, std::pair{4, 0}, std::pair{4, 5}}) {
        const vcl::TRect r = Reject().CellRect(col, row);
        Reject().OnMouseDown(&Reject(), vcl::mbLeft, 0, (r.Left + r.Right) / 2,
                             (r.Top + r.Bottom) / 2);
        EXPECT_FALSE(form_->cmbRejectGroupingBinList->Visible()) << col << "," << row;
    }
}

}  // namespace
