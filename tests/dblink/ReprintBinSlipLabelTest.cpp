// The reprint window over the lot's reprint file: its rows, the ticks clicked in the "Print"
// column, the ticked slips sent again to the printer simulator, and the records it refuses.
#include "dblink/BinSlip.h"
#include "dblink/ReprintBinSlipLabel.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "sim/printer/PrintServer.h"
#include "tests/support/TestHome.h"
#include "tests/support/TextFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The window does not own the slip; it reaches it through a callback. form_ is declared last, so
// it is destroyed before the slip that the callback points to.
class ReprintWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        slip_.BinSlipBarcodePrinterName = printer_.PrinterName();
        slip_.BinSlipReprintFilename = "LOT7_TS.txt";
        // No owner is passed, so the unique_ptr alone deletes the form.
        form_ = std::make_unique<TfrmReprintBinSlipLabel>(nullptr);
        // Set before any test shows the window, because the grid's rows come from this slip's
        // reprint file.
        form_->BinSlip = [this] { return &slip_; };
    }
    // A reprint file of three slips; the second names a path outside the print folder.
    void ThreeSlips(const std::string& second = "B.prn")
    {
        // The same twelve columns that WriteReprintFile writes. The grid relies on their order.
        const std::string heading =
            "LotNo\tGroupingNo\tRejectUnits\tBasePart\tTimeCreated\tMachineID\tHardBin\t"
            "Quantity\tBagNo\tDataMatrix\tQRCode\tPrnFilename\t\r\n";
        std::string body = heading;
        int bag = 1;
        // Bags are numbered 1 to 3 in file order. Each print file holds "SLIP " and its own name,
        // so a job's text tells which file was sent.
        for (const std::string& prn : {std::string("A.prn"), second, std::string("C.prn")}) {
            body += "LOT7\tG12\t\tBP-1\t27/12/2026 10:30:00 AM\tMC01\t12\t100\t" +
                    std::to_string(bag) + "\tMC01\tBS.LOT7G12;BP-1;100;" + std::to_string(bag) +
                    "\t" + prn + "\t\r\n";
            kvtest::WriteTextFile("BinSlip\\BinSlipPrnFile\\" + prn, "SLIP " + prn);
            ++bag;
        }
        kvtest::WriteTextFile("BinSlip\\BinSlipReprint\\LOT7_TS.txt", body);
    }
    vcl::TStringGrid& Grid() { return *form_->StringGridOfReprintBinSlipLabel; }
    void ClickPrint(int row)
    {
        // Column 1 is the "Print" column. The handler is called directly with the middle of the
        // cell, so it has to work out the row from the coordinates as it would for a real click.
        const vcl::TRect r = Grid().CellRect(1, row);
        Grid().OnMouseDown(&Grid(), vcl::mbLeft, 0, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    std::vector<std::string> Jobs()
    {
        printer_.WaitForConnections(int(printer_.Jobs().size()) + printer_.Refused());
        return printer_.Jobs();
    }

    vcl::ScriptedDialogs dialogs_;
    printersim::PrintServer printer_{printersim::PrintServer::Options{}};
    CBinSlip slip_;
    std::unique_ptr<TfrmReprintBinSlipLabel> form_;
};

TEST_F(ReprintWindow, WithoutAReprintFileTheGridIsEmptyAndNothingPrints)
{
    form_->Show();
    // The heading and one empty row, which is the smallest the grid gets.
    EXPECT_EQ(Grid().RowCount(), 2);
    EXPECT_EQ(Grid().Cells(2, 0), "Lot No");
    // The file's fields start at grid column 2, after the row number and the tick. QRCode, the
    // eleventh field, is therefore at column 12.
    EXPECT_EQ(Grid().Cells(12, 0), "QR Code");
    ClickPrint(1);
    EXPECT_FALSE(form_->Ticked(1));
    form_->btnPrintLabel->Click();
    EXPECT_TRUE(Jobs().empty());
}

TEST_F(ReprintWindow, TickedSlipsAreSentAgainInRowOrderAndLoseTheirTick)
{
    ThreeSlips();
    form_->Show();
    ASSERT_EQ(Grid().RowCount(), 5) << "three rows and an empty one";
    EXPECT_EQ(Grid().Cells(0, 2), "2");
    // An unticked row holds "0" in the tick column. The next two checks follow the same offset:
    // the bag number at column 10 and the matrix text at column 11.
    EXPECT_EQ(Grid().Cells(1, 2), "0");
    EXPECT_EQ(Grid().Cells(10, 2), "2");
    EXPECT_EQ(Grid().Cells(11, 2), "MC01");
    ClickPrint(2);
    EXPECT_TRUE(form_->Ticked(2));
    // A second click on the same row takes the tick away again.
    ClickPrint(2);
    EXPECT_FALSE(form_->Ticked(2));
    ClickPrint(4);
    EXPECT_FALSE(form_->Ticked(4)) << "the empty last row has no tick";
    ClickPrint(1);
    ClickPrint(3);
    form_->btnPrintLabel->Click();
    // Row 2 was ticked and unticked, so only rows 1 and 3 are sent. Each job is the stored print
    // file, not a slip built anew.
    EXPECT_EQ(Jobs(), (std::vector<std::string>{"SLIP A.prn", "SLIP C.prn"}));
    EXPECT_FALSE(form_->Ticked(1));
    EXPECT_FALSE(form_->Ticked(3));

    // A new slip shows as a new unticked row; the others keep their ticks.
    ClickPrint(1);
    // ThreeSlips() wrote the file directly. Loading it puts its three slips into the list, so that
    // the write below, which stores the whole list, gives four and does not lose the old ones.
    slip_.LoadReprintFile();
    // Twelve values in the file's column order, ending with the print file's name.
    slip_.AddBinSlipLabelFields(
        {"LOT7", "G12", "", "BP-1", "t", "MC01", "12", "5", "4", "MC01", "q", "D.prn"});
    slip_.WriteReprintFile("LOT7_TS.txt");
    form_->RefreshReprintGrid();
    // Four slips plus the heading and the empty last row.
    EXPECT_EQ(Grid().RowCount(), 6);
    EXPECT_TRUE(form_->Ticked(1));
    // Row 4 was the empty row before the refresh and now shows the new slip, so it must not pick
    // up a tick.
    EXPECT_FALSE(form_->Ticked(4));
    form_->btnClearAll->Click();
    EXPECT_FALSE(form_->Ticked(1));
}

TEST_F(ReprintWindow, AMissingOrOutsidePrintFileStopsThePrinting)
{
    ThreeSlips("..\\x");
    // The file does exist at the place the second slip points to. The refusal below is thus due to
    // the path and not to a missing file.
    kvtest::WriteTextFile("BinSlip\\x", "OUTSIDE");
    form_->Show();
    ClickPrint(1);
    ClickPrint(2);
    ClickPrint(3);
    form_->btnPrintLabel->Click();
    // Rows are sent from the top. Row 1 is printed, row 2 stops the run, and row 3 is not tried
    // although its file is there.
    EXPECT_EQ(Jobs(), std::vector<std::string>{"SLIP A.prn"});
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.last().caption, "Bin Slip - File Existence Check");
    // A search from the end limited to position 0 means "starts with". The path that follows in
    // the text is not compared.
    EXPECT_EQ(dialogs_.last().text.rfind("Reprint Label - File Not Exist !\nPath: ", 0), 0u);
    // Only a slip that was sent loses its tick, so after the stop the ticks show what is still to
    // be printed.
    EXPECT_FALSE(form_->Ticked(1));
    EXPECT_TRUE(form_->Ticked(2));
    EXPECT_TRUE(form_->Ticked(3));
    // The log file is named after the day, in the form 2026_12_27.RTF, and must hold the same
    // message as the box.
    EXPECT_NE(
        kvtest::ReadTextFile("MachineLog\\BinSlip\\" + FormatDateTime("yyyy_mm_dd", Now()) + ".RTF")
            .find("Reprint Label - File Not Exist !"),
        std::string::npos);
}

}  // namespace
