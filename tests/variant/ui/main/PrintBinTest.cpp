// The variant's bin-scan list dialog: no debug label, and "Abort Scan" stays offered whatever the
// bin-slip and debug switches say.
#include "ui/main/PrintBin.h"

#include "platform/vcl/FormTable.h"
#include "platform/vcl/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds the real dialog without a parent and checks it from two sides: a text dump of its design,
// then its activation handler and abort button driven with scripted answers to the message box.
TEST(VariantPrintBin, TheFormMatchesItsDesignWithoutTheDebugLabel)
{
    TTfrmPrintBin dialog(nullptr);
    const std::string dump = vcl::DumpForm(dialog);
    for (const char* row : {"TTfrmPrintBin TfrmPrintBin \"Bin Required Scanning\"",
                            "TMemo MemoBinInfo in TfrmPrintBin",
                            "TButton btnAbortScan in TfrmPrintBin", "\"Abort Scan\""})
        EXPECT_NE(dump.find(row), std::string::npos) << row << "\n" << dump;
    EXPECT_EQ(dump.find("lblDebugShowAbortScan"), std::string::npos) << dump;
    EXPECT_EQ(dialog.lblDebugShowAbortScan, nullptr);
}

TEST(VariantPrintBin, AbortScanIsAlwaysOfferedAndClearsTheList)
{
    vcl::ScriptedDialogs dialogs;
    TTfrmPrintBin dialog(nullptr);
    dialog.PendingBinList = [] { return std::vector<AnsiString>{"Bin 3", "Bin 7"}; };
    // An active bin slip is the case that must not hide or disable the button, so this hook
    // reports true before FormActivate runs.
    dialog.BinSlipActive = [] { return true; };
    dialog.FormActivate(nullptr);
    EXPECT_EQ(dialog.MemoBinInfo->Lines()->Count(), 2);
    EXPECT_EQ(dialog.MemoBinInfo->Lines()->Strings(1), "Bin 7");
    EXPECT_TRUE(dialog.btnAbortScan->Visible());
    EXPECT_TRUE(dialog.btnAbortScan->Enabled());

    dialogs.answer(vcl::mrNo);
    dialog.btnAbortScan->Click();
    EXPECT_EQ(dialog.MemoBinInfo->Lines()->Count(), 2) << "No keeps the list";
    dialogs.answer(vcl::mrYes);
    dialog.btnAbortScan->Click();
    // Two boxes prove that the press answered No asked as well; ASSERT ends the test before
    // boxes()[1] could read past a shorter list.
    ASSERT_EQ(dialogs.boxes().size(), 2u);
    EXPECT_EQ(dialogs.boxes()[1].text, "Are you sure you want to abort scanning?");
    EXPECT_EQ(dialog.MemoBinInfo->Lines()->Count(), 0);
}

}  // namespace
