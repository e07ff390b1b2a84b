// The high-yield result mapping over the soft PLC in this process: the soft PLC counts the
// units, the worker cycle's synchronised refresh reaches the bin display, which draws up the map
// in DB88, and the soft PLC diverts the mapped bins' units into their cans (DB84).
#include "model/HighYieldBinSorter.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "plc/PLCHYBDB.h"
#include "plc/PLCUserSettings.h"
#include "tests/sequence/CycleFixture.h"
#include "tests/ui/bins/BinDisplayTestPeers.h"
#include "ui/bins/DisplayBinsQty.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char* kMapping =
    "Machine is performing High Yield Bin result mapping action, machine is ready to run in a "
    "moment !";
constexpr const char* kCompleted = "High Yield Bin Result Mapping Completed!";

class HYBMapping : public CycleFixture {
protected:
    HYBMapping()
    {
        db52_.Activate();
        hyb_.Activated = true;
        hyb_.PreRunSetting = 100;
        peers_.link = link_.get();
        peers_.settings = settings_.get();
        peers_.sorter = sorter_.get();
        peers_.hyb = &hyb_;
        peers_.cans = &cans_;
        peers_.db52 = &db52_;
        form_ = std::make_unique<TfrmDisplayBinsQty>(nullptr, peers_);
        // As the program binds the cycle to the bin display.
        TMainThreadHost host = Host();
        host.PLCHYBDB = &hyb_;
        host.PLCUserSettings = &db52_;
        host.RefreshYieldPages = [this](AnsiString& alert) {
            return form_->RefreshYieldPages(alert);
        };
        host.RefreshHighYieldBinResultMapping = [this] {
            form_->RefreshHighYieldBinResultMapping();
        };
        thread_ = std::make_unique<TThreadMain>(std::move(host), display_);
    }

    // The lot start.
    void NewLot()
    {
        form_->ResetHighYieldBinMapping();
        Scans(1);
        peers_.log.clear();
        peers_.posted.clear();
    }

    // The cycle that carries the units into the yield data, then one with a sort-bin change in
    // which the worker's synchronised refresh maps on those yields.
    void Pass()
    {
        Cycle();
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
    bool Logged(const AnsiString& line) const
    {
        return std::find(peers_.log.begin(), peers_.log.end(), line) != peers_.log.end();
    }
    bool PreRunBit() { return Get("DB52.DBX151.5") != 0; }
    bool MappingBit() { return Get("DB52.DBX152.0") != 0; }

    vcl::ScriptedDialogs dialogs_;
    CPLCUserSettings db52_;
    CPLCHYBDB hyb_;
    CHighYieldBinSorter cans_{40};
    BinDisplayTestPeers peers_;
    std::unique_ptr<TfrmDisplayBinsQty> form_;
};

// MULTI mode (the default, 5 modules of 2 cans): the ten busiest eligible bins go one each to
// cans 1 to 10 in falling count; bins 1 to 4 and a reject bin never do, whatever their counts.
TEST_F(HYBMapping, MultiOrderDescMapsTheTenBusiestEligibleBins)
{
    Bin(9).BinType = 2;
    NewLot();
    EXPECT_TRUE(PreRunBit());
    Sort(1, 90);
    Sort(9, 80);
    const std::pair<unsigned, int> counts[] = {{5, 3},  {6, 12}, {7, 30},  {8, 7},
                                               {10, 7}, {11, 5}, {12, 40}, {13, 2},
                                               {14, 9}, {15, 1}, {16, 20}, {17, 4}};
    for (auto [bin, count] : counts) Sort(bin, count);
    Pass();
    EXPECT_EQ(Map(12), (std::vector<long>{12, 7, 16, 6, 14, 8, 10, 11, 17, 5, 0, 0}))
        << "equal counts: the lower bin first";
    EXPECT_TRUE(Logged("MULTI TEST RESULT - ORDER DESC MODE : CURRENT HYB INDEX (\"1\")"));
    EXPECT_TRUE(
        Logged("MULTI TEST RESULT - ORDER DESC MODE : ASSIGN TEST BIN NO (\"12\") TO HYB (\"1\")"));
    EXPECT_TRUE(
        Logged("MULTI TEST RESULT - ORDER DESC MODE : ASSIGN TEST BIN NO (\"5\") TO HYB (\"10\")"));
    EXPECT_EQ(peers_.posted, (std::vector<AnsiString>{kMapping, kCompleted}));
    EXPECT_FALSE(hyb_.PreRunActive);
    EXPECT_FALSE(PreRunBit());
    EXPECT_FALSE(MappingBit());
    EXPECT_EQ(form_->meHighYieldBinAssignTestBin[0]->Text(), "12");
    EXPECT_EQ(form_->meHighYieldBinAssignTestBin[9]->Text(), "5");
    EXPECT_EQ(cans_.GetBin(2)->AssignedTestBinNumber, 7);
    EXPECT_TRUE(Bin(12).IsUseForHYBAssignment);
    EXPECT_FALSE(Bin(13).IsUseForHYBAssignment);

    // The soft PLC now diverts bin 12's units into can 1; the refresh shows the can's count.
    Sort(12, 4);
    Pass();
    EXPECT_EQ(form_->meHighYieldBinQty[0]->Text(), "4");
    EXPECT_EQ(cans_.GetBin(1)->CounterCurrent, 4u);
    EXPECT_EQ(form_->meHighYieldBinYieldPct[0]->Text(), "1.27");  // 4 x 100 / 314 units
    EXPECT_EQ(peers_.posted.size(), 2u) << "no pass after the pre-run";

    // A new lot: the map, the cans' assignments and the pre-run start afresh.
    NewLot();
    EXPECT_EQ(Map(10), std::vector<long>(10, 0));
    EXPECT_EQ(cans_.GetBin(1)->AssignedTestBinNumber, 0);
    EXPECT_EQ(hyb_.LastIndexForTestResultAssignment, 1);
    EXPECT_TRUE(hyb_.PreRunActive);
    EXPECT_TRUE(PreRunBit());
    EXPECT_EQ(form_->meHighYieldBinAssignTestBin[0]->Text(), "0");
    EXPECT_EQ(form_->meAssignTestBin[0]->Text(), "0000");
}

// The special mapping's container order: the first five results to cans 1, 3, 5, 7, 9, the
// next five to 2, 4, 6, 8, 10.
TEST_F(HYBMapping, SpecialMappingFillsTheOddCansFirst)
{
    hyb_.ActivateHYBSpecialMapping = true;
    NewLot();
    for (unsigned b = 5; b <= 14; ++b) Sort(b, int(100 - b));
    Pass();
    EXPECT_EQ(Map(10), (std::vector<long>{5, 10, 6, 11, 7, 12, 8, 13, 9, 14}));
}

// SINGLE mode with fewer bins than modules: each bin takes a module of two cans, the pass runs
// out of bins and the machine runs another interval; with the threshold selection the next pass
// takes the bins that grew by more than the threshold since, the lower bin first.
TEST_F(HYBMapping, SingleModeRunsOutThenTheThresholdFillsTheRest)
{
    hyb_.ActivateOneTestResultToOneHYBModule = true;
    hyb_.PreRunByCalculateThreshold = true;
    hyb_.MinimumThreshold = 10;
    NewLot();
    Sort(20, 40);
    Sort(6, 50);
    Sort(30, 20);
    Pass();
    EXPECT_EQ(Map(10), (std::vector<long>{6, 6, 20, 20, 30, 30, 0, 0, 0, 0}));
    EXPECT_TRUE(Logged(
        "SINGLE TEST RESULT - ORDER DESC MODE : ASSIGN TEST BIN NO (\"20\") TO HYB (\"4\")"));
    EXPECT_TRUE(Logged("SINGLE TEST RESULT - ORDER DESC MODE : COMPLETED"));
    EXPECT_TRUE(hyb_.PreRunCompletedWtUnassignedHYB);
    EXPECT_EQ(peers_.posted.back(),
              "High Yield Bin result mapping not able to complete now, machine will continue run "
              "for another 100 units to get more High Yield Bin mapping !");
    EXPECT_EQ(form_->HYBPreRunCountdown, 200u);
    EXPECT_EQ(hyb_.HYBPreRunCounter, 200);
    EXPECT_EQ(hyb_.HYBMappingLoopCounter, 2);
    EXPECT_TRUE(hyb_.PreRunActive);
    EXPECT_TRUE(PreRunBit());
    EXPECT_FALSE(MappingBit());

    // 110 tested: not yet due. Then bins 8 and 9 gain 11, bin 7 only 10 (not beyond the
    // threshold), and the total passes 200.
    Sort(7, 10);
    Pass();
    EXPECT_EQ(Map(10)[6], 0);
    Sort(8, 11);
    Sort(9, 11);
    Sort(1, 70);
    Pass();
    EXPECT_TRUE(Logged("SINGLE TEST RESULT - THRESHOLD MODE : CURRENT HYB INDEX (\"7\")"));
    EXPECT_EQ(Map(10), (std::vector<long>{6, 6, 20, 20, 30, 30, 8, 8, 9, 9}));
    EXPECT_FALSE(Bin(7).IsUseForHYBAssignment);
    EXPECT_EQ(peers_.posted.back(), kCompleted);
    EXPECT_FALSE(hyb_.PreRunActive);
}

// The update frequency: one pass allowed, and it cannot complete the map.
TEST_F(HYBMapping, UpdateFrequencyUsedUpEndsThePreRun)
{
    hyb_.HYBMappingLoopCounterSetting = 1;
    NewLot();
    Sort(5, 60);
    Sort(6, 50);
    Pass();
    EXPECT_EQ(Map(3), (std::vector<long>{5, 6, 0}));
    EXPECT_EQ(peers_.posted.back(),
              "High Yield Bin Result Update Frequency reached 0, unable to complete full High "
              "Yield Bin Result Mapping!");
    EXPECT_FALSE(hyb_.PreRunActive);
    EXPECT_FALSE(PreRunBit());
    EXPECT_FALSE(MappingBit());
}

// With the good-yield calculation, bins 1 to 4 are the rejects: 12 % of the tested units with a
// limit of 10 % stops the lot with machine error 2973 in the refresh in which the good total
// first passes the pre-run quantity, and no pass runs. The next lot clears the abort.
TEST_F(HYBMapping, RejectYieldAboveTheLimitAbortsTheLot)
{
    hyb_.ActivateHYBMapByGoodYieldCalc = true;
    hyb_.HYBPreRunRejectYieldPercentage = 10;
    hyb_.PreRunSetting = 80;
    NewLot();
    Sort(2, 7);
    Sort(4, 5);
    Sort(5, 60);
    Pass();  // 72 tested, 60 good: not yet due
    EXPECT_TRUE(peers_.errors.empty());
    Sort(6, 28);
    Pass();  // 100 tested, 88 good, 12 % rejects
    EXPECT_EQ(peers_.errors, (std::vector<std::pair<short, bool>>{{2973, true}}));
    EXPECT_TRUE(hyb_.ForceAbortLot);
    EXPECT_FALSE(hyb_.PreRunActive);
    EXPECT_FALSE(PreRunBit());
    EXPECT_TRUE(peers_.posted.empty()) << "no mapping pass";
    EXPECT_EQ(Map(2), (std::vector<long>{0, 0}));
    EXPECT_TRUE(
        Logged("REJECT YIELD (\"12\") % ABOVE LIMIT (\"10\") % : LOT ABORTED, MACHINE "
               "ERROR (\"2973\")"));

    NewLot();
    EXPECT_FALSE(hyb_.ForceAbortLot);
    EXPECT_TRUE(hyb_.PreRunActive);
}

// The manual-assign mode leaves the pre-run to the soft PLC: a lot start zeroes the map all the
// same but raises no pre-run.
TEST_F(HYBMapping, ManualAssignLotStartZeroesTheMapOnly)
{
    Set("DB88.DBW2", 7);
    hyb_.ActivateHYBManualAssignTestBinNo = true;
    NewLot();
    EXPECT_FALSE(hyb_.PreRunActive);
    EXPECT_FALSE(PreRunBit());
    EXPECT_EQ(Get("DB88.DBW2"), 0);
}

// The page's Save: the pre-run group into the block, an interval of 0 put back to 100 with its
// warning, the threshold quantity from the interval's percentage; the countdown restarts at the
// new pre-run quantity.
TEST_F(HYBMapping, SaveStoresThePreRunGroup)
{
    // The group's level.
    settings_->PasswordOk = true;
    settings_->AccessLevel = 8;
    NewLot();
    form_->FormActivate(form_.get());
    EXPECT_EQ(form_->meHighYieldBinPreRunSettingQty->Text(), "0100");
    EXPECT_EQ(form_->meHighYieldBinPreRunInterval->Text(), "0100");
    EXPECT_EQ(form_->meHYBMappingLoopCounterSetting->Text(), "3");
    form_->meHighYieldBinPreRunSettingQty->setText("0050");
    form_->meHighYieldBinPreRunInterval->setText("0000");
    form_->meThresholdPercentage->setText("010");
    form_->meHYBMappingLoopCounterSetting->setText("2");
    form_->meRejectYieldPercentage->setText("005");
    dialogs_.answer(vcl::IDOK);
    form_->BtnSave->OnMouseUp(form_->BtnSave, vcl::mbLeft, {}, 0, 0);
    std::vector<std::string> boxes;
    for (const vcl::DialogBox& b : dialogs_.boxes()) boxes.push_back(b.caption + ": " + b.text);
    EXPECT_EQ(boxes, (std::vector<std::string>{
                         "High Yield Bin - Setting: Save all Setting ?",
                         "HYB PreRun Interval: PreRun Interval cannot be 0, Interval set to 100"}));
    EXPECT_EQ(form_->meHighYieldBinPreRunInterval->Text(), "0100");
    EXPECT_EQ(hyb_.PreRunSetting, 50);
    EXPECT_EQ(Get("DB88.DBW0"), 50);
    EXPECT_EQ(hyb_.HYBPreRunInterval, 100);
    EXPECT_EQ(hyb_.MinimumThreshold, 10);
    EXPECT_TRUE(hyb_.PreRunByCalculateThreshold);
    EXPECT_EQ(hyb_.HYBMappingLoopCounterSetting, 2);
    EXPECT_EQ(hyb_.HYBPreRunRejectYieldPercentage, 5);
    EXPECT_EQ(form_->HYBPreRunCountdown, 50u);
    EXPECT_EQ(form_->HYBThresholdQty, 10u);

    // Cancel stores nothing.
    dialogs_.clear();
    form_->meHighYieldBinPreRunSettingQty->setText("0070");
    dialogs_.answer(vcl::IDCANCEL);
    form_->BtnSave->OnMouseUp(form_->BtnSave, vcl::mbLeft, {}, 0, 0);
    EXPECT_EQ(hyb_.PreRunSetting, 50);
}

// A double click on a can's quantity clears the can in the soft PLC ("UH"), from level 5 after
// a Yes; the page follows on the next refresh.
TEST_F(HYBMapping, DoubleClickOnACanClearsIt)
{
    NewLot();
    Set("DB88.DBW6", 9);  // can 3 takes bin 9
    Sort(9, 6);
    Pass();
    ASSERT_EQ(form_->meHighYieldBinQty[2]->Text(), "6");
    settings_->PasswordOk = true;
    settings_->AccessLevel = 4;
    form_->meHighYieldBinQty[2]->OnDblClick(form_->meHighYieldBinQty[2]);
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.last().caption, "HYB");
    settings_->AccessLevel = 5;
    dialogs_.answer(vcl::mrYes);
    form_->meHighYieldBinQty[2]->OnDblClick(form_->meHighYieldBinQty[2]);
    EXPECT_EQ(dialogs_.last().text, "Clear HYB Can H 3 quantity?");
    Scans(1);
    EXPECT_EQ(LogCount("MAILBOX UH 3"), 1u);
    form_->btnExecute->Click();
    EXPECT_EQ(form_->meHighYieldBinQty[2]->Text(), "0");
    EXPECT_EQ(cans_.GetBin(3)->CounterCurrent, 0u);
}

}  // namespace
