// The print-bin dialog: the list of bins still to scan, its "Abort Scan" way out and what bin
// slips and debug mode make of it.
#include "platform/vcl/FormTable.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "ui/main/PrintBin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Puts the print-bin form through activation, abort and strike-off without the window that owns
// it. The fixture's fields stand behind the form's three callbacks, so a test changes a field and
// activates the form again to see the effect. Answers are queued in dialogs_ before the click that
// asks, and what must happen while the form is open runs inside an onModal handler.
class PrintBin : public ::testing::Test {
protected:
    // The callbacks read the fields at each call rather than copying them here, so later changes
    // reach the form.
    PrintBin()
    {
        form_.PendingBinList = [this] { return pending_; };
        form_.BinSlipActive = [this] { return binSlip_; };
        form_.DebugMode = [this] { return debug_; };
    }
    std::vector<AnsiString> Lines() const
    {
        std::vector<AnsiString> out;
        for (int i = 0; i < form_.MemoBinInfo->Lines()->Count(); ++i)
            out.push_back((*form_.MemoBinInfo->Lines())[i]);
        return out;
    }
    bool AbortShown() const
    {
        return form_.btnAbortScan->Visible() && form_.btnAbortScan->Enabled();
    }

    vcl::ScriptedDialogs dialogs_;
    TTfrmPrintBin form_{nullptr};
    // The "[R] " prefix belongs to the entry's text: a strike-off has to pass it too.
    std::vector<AnsiString> pending_ = {"BIN 3", "BIN 17", "[R] BIN 40"};
    bool binSlip_ = false;
    bool debug_ = false;
};

TEST_F(PrintBin, ItIsItsDesign)
{
    EXPECT_EQ(form_.Name(), "TfrmPrintBin");
    EXPECT_EQ(form_.Caption(), "Bin Required Scanning");
    EXPECT_EQ(form_.BorderStyle(), vcl::bsSingle);
    EXPECT_EQ(form_.BorderIcons(), 0u);
    EXPECT_EQ(form_.lblTitle->Caption(),
              "Please scan the following bin to print out  barcode label:");
    EXPECT_EQ(form_.btnAbortScan->Caption(), "Abort Scan");
    EXPECT_EQ(form_.lblDebugShowAbortScan->Caption(), "");
    EXPECT_TRUE(form_.MemoBinInfo->ReadOnly());
    EXPECT_EQ(form_.MemoBinInfo->Font()->Color(), vcl::clRed);
    EXPECT_EQ(form_.MemoBinInfo->ScrollBars(), vcl::ssVertical);  // a long list scrolls
}

TEST_F(PrintBin, EachActivationShowsThePendingList)
{
    // A line left over from before shows that activation replaces the list instead of adding to
    // it.
    form_.MemoBinInfo->Lines()->Add("stale");
    form_.FormActivate(&form_);
    EXPECT_EQ(Lines(), pending_);
    EXPECT_TRUE(AbortShown());
    pending_.pop_back();
    form_.FormActivate(&form_);
    EXPECT_EQ(Lines(), pending_);
}

TEST_F(PrintBin, WithBinSlipsAbortIsHiddenOnEveryActivationEvenAfterDebugBroughtItBack)
{
    binSlip_ = true;
    form_.FormActivate(&form_);
    EXPECT_FALSE(AbortShown());
    form_.lblDebugShowAbortScan->Click();
    EXPECT_FALSE(AbortShown()) << "debug mode off: nothing";
    debug_ = true;
    form_.lblDebugShowAbortScan->Click();
    EXPECT_TRUE(AbortShown());
    form_.FormActivate(&form_);
    EXPECT_FALSE(AbortShown());
}

TEST_F(PrintBin, AbortAsksFirstAndLeavesTheScanListAlone)
{
    // Not shown modally here, so a No can be checked on the list alone.
    form_.FormActivate(&form_);
    dialogs_.answer(vcl::mrNo);
    form_.btnAbortScan->Click();
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.last().text, "Are you sure you want to abort scanning?");
    EXPECT_EQ(dialogs_.last().icon, vcl::mtWarning);
    EXPECT_EQ(Lines(), pending_);

    // Shown modally, a Yes empties the list and closes the dialog.
    dialogs_.onModal("TfrmPrintBin", [this](vcl::TForm&) {
        form_.FormActivate(&form_);
        // Queued inside the handler, just before the click that asks for it.
        dialogs_.answer(vcl::mrYes);
        form_.btnAbortScan->Click();
    });
    EXPECT_NE(form_.ShowModal(), vcl::mrNone);
    EXPECT_TRUE(Lines().empty());
    EXPECT_FALSE(form_.Visible());
    // Aborting empties the memo only; the owner's pending bins are still there for the next
    // activation.
    EXPECT_EQ(pending_.size(), 3u);
}

TEST_F(PrintBin, EachScanStrikesItsBinOffAndTheLastClosesIt)
{
    dialogs_.onModal("TfrmPrintBin", [this](vcl::TForm&) {
        form_.FormActivate(&form_);
        // Struck out of order on purpose: after BIN 17 goes, two entries remain and the dialog
        // stays open; it closes once the third strike leaves none.
        EXPECT_TRUE(form_.StrikeOff("BIN 17", false));
        EXPECT_FALSE(form_.StrikeOff("BIN 99", false)) << "not listed";
        EXPECT_TRUE(form_.Visible());
        EXPECT_TRUE(form_.StrikeOff("BIN 3", false));
        EXPECT_TRUE(form_.StrikeOff("[R] BIN 40", true));
    });
    form_.ShowModal();
    EXPECT_TRUE(Lines().empty());
    EXPECT_FALSE(form_.Visible());
}

}  // namespace
