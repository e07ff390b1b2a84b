// The manual-assign pages of the high-yield cans over the soft PLC in this process: the soft PLC
// runs the pre-run the page starts, proposes its map in DB86/DB87 and raises "PLC HYB map ready";
// the worker cycle's synchronised refresh shows the proposal, Save makes it the map in DB88.
#include "platform/vcl/ScriptedDialogs.h"
#include "plc/PLCHYBDB.h"
#include "plc/PLCReadDB53.h"
#include "plc/PLCUserSettings.h"
#include "tests/sequence/CycleFixture.h"
#include "tests/ui/bins/BinDisplayTestPeers.h"
#include "ui/bins/DisplayBinsQty.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char* kSaveCaption = "frmDisplay64BinsQty->btnHYBManualAssignSave";

class HYBAssignPages : public CycleFixture {
protected:
    HYBAssignPages()
    {
        db52_.Activate();
        db53_.Activate();
        db53_.Activated = true;  // the setup's switch, stored off in a fresh home
        hyb_.Activated = true;
        hyb_.ActivateHYBManualAssignTestBinNo = true;
        hyb_.PreRunSetting = 50;
        peers_.link = link_.get();
        peers_.settings = settings_.get();
        // The pages are the bin display's, for a logged-in level 5.
        settings_->PasswordOk = true;
        settings_->AccessLevel = 5;
        peers_.sorter = sorter_.get();
        peers_.hyb = &hyb_;
        peers_.db53 = &db53_;
        peers_.db52 = &db52_;
        form_ = std::make_unique<TfrmDisplayBinsQty>(nullptr, peers_);
        TMainThreadHost host = Host();
        host.PLCHYBDB = &hyb_;
        host.PLCUserSettings = &db52_;
        host.RefreshHighYieldBinPages = [this] { form_->RefreshHighYieldBinPages(); };
        thread_ = std::make_unique<TThreadMain>(std::move(host), display_);
        Cycle();  // the machine-stopped flag from DB1
        form_->FormActivate(form_.get());
    }

    // A cycle with a sort-bin change: the worker's synchronised refresh of the pages.
    void Pass()
    {
        Sim("SET DB1.DBX4.0 1");
        Cycle();
        Scans(1);
    }
    void Sort(unsigned bin, int count)
    {
        Sim("BIN " + std::to_string(bin) + " " + std::to_string(count));
    }
    std::vector<long> Map(int cans)
    {
        std::vector<long> map;
        for (int n = 1; n <= cans; ++n) map.push_back(Get("DB88.DBW" + std::to_string(2 * n)));
        return map;
    }
    bool PreRunBit() { return Get("DB52.DBX151.5") != 0; }
    vcl::DialogBox TakeBox()
    {
        const vcl::DialogBox box = dialogs_.last();
        dialogs_.clear();
        return box;
    }
    void Leave(vcl::TMaskEdit* edit) { edit->OnExit(edit); }
    AnsiString Text(std::array<vcl::TMaskEdit*, 32> TfrmDisplayBinsQty::*column, int n)
    {
        return ((*form_).*column)[size_t(n - 1)]->Text();
    }

    vcl::ScriptedDialogs dialogs_;
    CPLCUserSettings db52_;
    CPLCReadDB53 db53_;
    CPLCHYBDB hyb_;
    BinDisplayTestPeers peers_;
    std::unique_ptr<TfrmDisplayBinsQty> form_;
};

// The manual-assign mode shows its two pages instead of the result-mapping page, with the map
// and the pre-run quantity, and sends the quantity to the soft PLC.
TEST_F(HYBAssignPages, ActivationShowsTheManualPages)
{
    EXPECT_TRUE(form_->tsHYB->TabVisible());
    EXPECT_TRUE(form_->tsHYB2->TabVisible());
    EXPECT_FALSE(form_->tsHighYieldBin1to20->TabVisible());
    EXPECT_EQ(form_->meHYBPreRunSettingQty->Text(), "0050");
    EXPECT_EQ(form_->meAssignTestBin[0]->Text(), "0000");
    EXPECT_EQ(Get("DB88.DBW0"), 50);
    EXPECT_FALSE(PreRunBit());
    EXPECT_TRUE(form_->btnHYBPreRunStart->Enabled());
    EXPECT_FALSE(form_->btHYBSave->Enabled());
    EXPECT_FALSE(form_->btHYBcancel->Enabled());
    EXPECT_EQ(form_->btHYBSave->Hint(), "Click to save HYB test bin map");
    EXPECT_EQ(form_->btHYBcancel->Hint(), "Click to reject HYB test bin map");
    EXPECT_EQ(form_->btnHYBPreRunStart->Hint(), "Start handler  HYB pre run sequence");
    // With a pre-run quantity of 0 the shares read "0.00".
    form_->meHYBPreRunSettingQty->setText("0");
    Leave(form_->meHYBPreRunSettingQty);
    form_->RefreshHighYieldBinPages();
    EXPECT_EQ(form_->meHYBpreRunResultPct[0]->Text(), "0.00");
}

// Start, the soft PLC's pre-run, its proposal on the page, Save before and after it is ready.
TEST_F(HYBAssignPages, PlcPreRunProposalBecomesTheMap)
{
    dialogs_.answer(vcl::IDYES);
    form_->btnHYBPreRunStart->Click();
    EXPECT_EQ(TakeBox().text, "Are you sure to run HYB Pre-Run ?");
    EXPECT_TRUE(PreRunBit());
    EXPECT_TRUE(hyb_.PreRunActive);
    EXPECT_FALSE(form_->btnHYBPreRunStart->Enabled());
    EXPECT_TRUE(form_->btHYBSave->Enabled());

    // Manual Assign while the pre-run runs is refused.
    form_->btHYBManualAssign->Click();
    EXPECT_EQ(TakeBox().text, "Start manual assignment fail due to HYB prerun not complete.");

    // Not ready yet: the pre-run stays open.
    Sort(7, 10);
    form_->btHYBSave->Click();
    const vcl::DialogBox notReady = TakeBox();
    EXPECT_EQ(notReady.text,
              "Save PreRun test bin map fail due to PLC not ready. Pls try again later.");
    EXPECT_EQ(notReady.caption, kSaveCaption);
    EXPECT_TRUE(PreRunBit());

    // 50 units: the soft PLC proposes bin 7 (30 units) for can 1 and bin 9 (20) for can 2.
    Sort(7, 20);
    Sort(9, 20);
    Scans(1);
    Pass();
    EXPECT_EQ(Text(&TfrmDisplayBinsQty::meHYBpreRunResultTest, 1), "0007");
    EXPECT_EQ(Text(&TfrmDisplayBinsQty::meHYBpreRunQty, 1), "00030");
    EXPECT_EQ(Text(&TfrmDisplayBinsQty::meHYBpreRunResultPct, 1), "60.0");
    EXPECT_EQ(Text(&TfrmDisplayBinsQty::meHYBpreRunResultTest, 2), "0009");
    EXPECT_EQ(Text(&TfrmDisplayBinsQty::meHYBpreRunResultPct, 2), "40.0");
    EXPECT_EQ(form_->meHYBPreRunCounter->Text(), "00050");
    EXPECT_EQ(Get("DB53.DBX1.6"), 1);

    form_->btHYBSave->Click();
    EXPECT_EQ(dialogs_.count(), 0u) << dialogs_.last().text;
    EXPECT_TRUE(form_->cbPLCHYBMapReady->Checked());
    EXPECT_EQ(Map(3), (std::vector<long>{7, 9, 0}));
    EXPECT_FALSE(PreRunBit());
    EXPECT_FALSE(hyb_.PreRunActive);
    EXPECT_EQ(form_->meAssignTestBin[0]->Text(), "0007");
    EXPECT_EQ(form_->meAssignTestBin[1]->Text(), "0009");
    EXPECT_TRUE(form_->btnHYBPreRunStart->Enabled());
    EXPECT_FALSE(form_->btHYBSave->Enabled());
    EXPECT_FALSE(form_->btHYBcancel->Enabled());
}

// A typed map: a can that holds units turns red when its test bin would change and Save refuses
// until it is emptied ("UH"); an empty can may change freely; Cancel throws the typing away.
TEST_F(HYBAssignPages, ManualMapRefusesCansThatHoldUnits)
{
    hyb_.SetDB88Word(1, 7);
    hyb_.WriteDB88();
    Sort(7, 5);  // can 1 takes five units of bin 7
    form_->btHYBManualAssign->Click();
    EXPECT_FALSE(form_->meAssignTestBin[0]->ReadOnly());
    EXPECT_FALSE(form_->btHYBManualAssign->Enabled());

    // Start while a manual assignment is open is refused.
    form_->btnHYBPreRunStart->Click();
    EXPECT_EQ(TakeBox().text, "Start pre run fail due to manual assignement not complete.");

    form_->meAssignTestBin[0]->setText("12");
    Leave(form_->meAssignTestBin[0]);
    form_->meAssignTestBin[1]->setText("13");
    Leave(form_->meAssignTestBin[1]);
    Pass();
    EXPECT_EQ(form_->meHYBqty[0]->Color(), vcl::clRed);
    EXPECT_EQ(form_->meHYBqty[1]->Color(), vcl::clBtnFace) << "an empty can";
    form_->btHYBSave->Click();
    EXPECT_EQ(TakeBox().text,
              "Save test bin map assignment fail due to bins(in RED) not clear. Pls clear bins.");
    EXPECT_EQ(Map(2), (std::vector<long>{7, 0}));

    // An empty field gives that edit's own numbered message; its word keeps its value.
    form_->meAssignTestBin[2]->setText("");
    Leave(form_->meAssignTestBin[2]);
    const vcl::DialogBox empty = TakeBox();
    EXPECT_EQ(empty.text,
              "Save manual assign test bin 3 fail due to invalid integer value entry. Pls try "
              "again.");
    EXPECT_EQ(empty.caption, kSaveCaption);
    form_->meAssignTestBin[2]->setText("0");
    Leave(form_->meAssignTestBin[2]);

    // The can emptied by the soft PLC's "UH": Save writes the typed map.
    ASSERT_TRUE(link_->SendClearHYBBinQty(1));
    Scans(1);
    Pass();
    EXPECT_EQ(form_->meHYBqty[0]->Text(), "00000");
    form_->btHYBSave->Click();
    EXPECT_EQ(dialogs_.count(), 0u) << dialogs_.last().text;
    EXPECT_EQ(Map(3), (std::vector<long>{12, 13, 0}));
    EXPECT_TRUE(form_->meAssignTestBin[0]->ReadOnly());
    EXPECT_TRUE(form_->btHYBManualAssign->Enabled());

    // Cancel of another assignment shows the map again.
    form_->btHYBManualAssign->Click();
    form_->meAssignTestBin[0]->setText("44");
    form_->btHYBcancel->Click();
    EXPECT_EQ(form_->meAssignTestBin[0]->Text(), "0012");
    EXPECT_EQ(Map(1), (std::vector<long>{12}));
    EXPECT_TRUE(form_->btHYBManualAssign->Enabled());
    EXPECT_FALSE(form_->btHYBSave->Enabled());
}

// Refusals of Start: the machine running, No to the question, a quantity that is no number.
TEST_F(HYBAssignPages, StartRefusals)
{
    link_->MachineStopped = false;
    form_->btnHYBPreRunStart->Click();
    EXPECT_EQ(TakeBox().text, "Start pre run fail due to machine still in Auto mode.");
    form_->btHYBManualAssign->Click();
    const vcl::DialogBox manual = TakeBox();
    EXPECT_EQ(manual.text, "Start pre run fail due to machine still in Auto mode.");
    EXPECT_EQ(manual.caption, "frmDisplay64BinsQty->btnHYBManualAssign");
    link_->MachineStopped = true;

    dialogs_.answer(vcl::IDNO);
    form_->btnHYBPreRunStart->Click();
    dialogs_.clear();
    EXPECT_FALSE(PreRunBit());

    form_->meHYBPreRunSettingQty->setText("");
    dialogs_.answer(vcl::IDYES);
    form_->btnHYBPreRunStart->Click();
    const vcl::DialogBox bad = TakeBox();
    EXPECT_EQ(bad.text, "Start pre run fail due to invalid integer value entry. Pls try again.");
    EXPECT_EQ(bad.caption, "frmDisplay64BinsQty->btnHYBPreRunStart");
    EXPECT_FALSE(PreRunBit());
    EXPECT_TRUE(form_->btnHYBPreRunStart->Enabled());

    // Leaving the quantity with no number: its box, nothing stored; with one: DB88 word 0.
    Leave(form_->meHYBPreRunSettingQty);
    const vcl::DialogBox exitBox = TakeBox();
    EXPECT_EQ(exitBox.text,
              "Invalid integer value entry in PreRun Quantity Setting !\r\nPlease enter a valid "
              "integer value !");
    EXPECT_EQ(exitBox.caption, "High Yield Bin - PreRun Quantity Setting");
    EXPECT_EQ(hyb_.PreRunSetting, 50);
    form_->meHYBPreRunSettingQty->setText("120");
    Leave(form_->meHYBPreRunSettingQty);
    EXPECT_EQ(hyb_.PreRunSetting, 120);
    EXPECT_EQ(Get("DB88.DBW0"), 120);
}

}  // namespace
