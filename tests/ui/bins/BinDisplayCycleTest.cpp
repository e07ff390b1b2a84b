// The last step of a unit's road: the soft PLC counts it, the worker cycle hands the count on,
// and the bin display shows it, its count edit on the display's timer and its yield in the
// cycle's synchronised refresh.
#include "platform/vcl/ScriptedDialogs.h"
#include "tests/sequence/CycleFixture.h"
#include "ui/bins/DisplayBinsQty.h"

#include <gtest/gtest.h>

namespace {

class CyclePeers : public IBinDisplayPeers {
public:
    CyclePeers(TPCPLC& link, TGlobalVariable& settings, CBinSorter& sorter,
               const TCycleDisplay& display)
        : link_(link), settings_(settings), sorter_(sorter), display_(display)
    {
    }
    TPCPLC* PCPLC() const override { return &link_; }
    TGlobalVariable* GlobalVar() const override { return &settings_; }
    int MachineType() const override { return 0; }
    CBinSorter* BinSorter() const override { return &sorter_; }
    CHandlerBinSorter* HandlerBinSorter() const override { return nullptr; }
    CPLCHYBDB* PLCHYBDB() const override { return nullptr; }
    CPLCReadDB53* PLCReadDB53() const override { return nullptr; }
    const TCycleDisplay* CycleDisplay() const override { return &display_; }

private:
    TPCPLC& link_;
    TGlobalVariable& settings_;
    CBinSorter& sorter_;
    const TCycleDisplay& display_;
};

class BinDisplayCycle : public CycleFixture {
protected:
    BinDisplayCycle() : peers_(*link_, *settings_, *sorter_, display_), form_(nullptr, peers_)
    {
        // As the program binds the cycle to the bin display.
        TMainThreadHost host = Host();
        host.RefreshYieldPages = [this](AnsiString& alert) {
            return form_.RefreshYieldPages(alert);
        };
        host.RefreshPLCCounterLabels = [this] { form_.RefreshPLCCounterLabels(); };
        thread_ = std::make_unique<TThreadMain>(std::move(host), display_);
    }

    vcl::ScriptedDialogs dialogs_;
    CyclePeers peers_;
    TfrmDisplayBinsQty form_;
};

TEST_F(BinDisplayCycle, ACountedUnitShowsInTheBinDisplay)
{
    Sim("BIN 7 3");
    Sim("BIN 9 1");
    Cycle();
    EXPECT_EQ(Bin(7).CounterCurrent, 3u);
    form_.tmrBinRefresh->OnTimer(form_.tmrBinRefresh);
    EXPECT_EQ(form_.txtMEditSortBinQty[6]->Text(), "3");
    EXPECT_EQ(form_.txtMEditSortBinQty[8]->Text(), "1");
    EXPECT_EQ(form_.lblBin[6]->Caption(), "3");
    EXPECT_EQ(form_.lblpBin[6]->Caption(), "75.00");
    EXPECT_EQ(form_.lblTotal->Caption(), "4");
    for (vcl::TStaticText* l : form_.lblTestBin) EXPECT_EQ(l->Caption(), "NA");

    // A clear from the display: the soft PLC zeroes the bin, the next cycle carries the lower
    // count into the model, which keeps the units in the bin's total.
    settings_->PasswordOk = true;
    settings_->AccessLevel = 5;
    Scans(1);  // the soft PLC takes what the cycle left in the mailbox
    dialogs_.answer(vcl::mrYes);
    form_.cmbBinNo[0]->setItemIndex(6);
    form_.btnClearBinQty[0]->Click();
    Cycle();
    form_.RefreshBinCounts();
    EXPECT_EQ(Bin(7).CounterCurrent, 0u);
    EXPECT_EQ(Bin(7).GetTotal(), 3);
    EXPECT_EQ(form_.txtMEditSortBinQty[6]->Text(), "0");
    EXPECT_EQ(form_.lblBin[6]->Caption(), "0");
    EXPECT_EQ(LogCount("MAILBOX US 7"), 1u);
    EXPECT_EQ(dialogs_.count(), 1u);  // the question only
}

}  // namespace

namespace {

// A bin of a large lot passes 9999 units; its count edit shows every digit.
TEST_F(BinDisplayCycle, ACountAboveFourDigitsShowsWhole)
{
    Sim("BIN 7 12345");
    Cycle();
    form_.tmrBinRefresh->OnTimer(form_.tmrBinRefresh);
    EXPECT_EQ(form_.txtMEditSortBinQty[6]->Text(), "12345");
}

}  // namespace

namespace {

// The program restarts in the middle of a lot: the sorter comes back from the registry and the
// new cycle has handed nothing on yet. The display shows every bin's count from the model as it
// first appears, not blanks until each bin's next unit.
TEST_F(BinDisplayCycle, ARestartMidLotShowsTheModelsCounts)
{
    Sim("BIN 7 3");
    Sim("BIN 100 12");
    Cycle();
    ASSERT_EQ(Bin(100).CounterCurrent, 12u);

    CBinSorter restarted(128);
    TCycleDisplay freshDisplay;
    CyclePeers peers(*link_, *settings_, restarted, freshDisplay);
    TfrmDisplayBinsQty form(nullptr, peers);
    form.Show();
    EXPECT_EQ(form.txtMEditSortBinQty[6]->Text(), "3");
    EXPECT_EQ(form.txtMEditSortBinQty[99]->Text(), "12");
    EXPECT_EQ(form.txtMEditSortBinQty[0]->Text(), "0");

    // What the cycle hands on afterwards wins over the model's copy.
    freshDisplay.txtMEditSortBinQty[6] = "4";
    form.tmrBinRefresh->OnTimer(form.tmrBinRefresh);
    EXPECT_EQ(form.txtMEditSortBinQty[6]->Text(), "4");
}

}  // namespace
