// The variant bin display against the soft PLC laid out as the variant's: the yield pages from
// DB3 (shares, "NA", the A+B pairs, the units above bin 128, the machine cycles, a failed read),
// activation by the switches, a bin's clear from its edit, a reject bin's retest with its
// refusals, the bins' hints, the new lot's reset of the high-yield container map, and the "HYB"
// page: its refresh, the soft PLC's pre-run, a map typed in by hand and their refusals.
#include "ui/bins/DisplayBinsQty.h"

#include "core/GlobalVariable.h"
#include "model/BinSorter.h"
#include "platform/registry/Registry.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "plc/PCPLC.h"
#include "plc/PLCHYBDB.h"
#include "plc/PLCReadDB53.h"
#include "plc/PLCUserSettings.h"
#include "tests/support/LoginDropAtBox.h"
#include "sim/visionpc/VisionPC.h"
#include "tests/plc/SoftPlcFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeLinkTimer.h"
#include "visiontcp/VisionTCPIP.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

class VariantBinDisplay : public SoftPlcFixture {
protected:
    VariantBinDisplay()
    {
        Scans();
        EXPECT_TRUE(db52_.Activate());
        plc_.MachineStopped = true;
    }
    ~VariantBinDisplay() override { TfrmDisplayBinsQty::CreationMachineType = nullptr; }

    // The form made for a machine type, bound as the program binds it, its boxes cleared.
    void Make(int machineType)
    {
        type_ = machineType;
        TfrmDisplayBinsQty::CreationMachineType = [this] { return type_; };
        form_ = std::make_unique<TfrmDisplayBinsQty>(nullptr);
        TDisplayBinsQtyLinks& l = form_->Links;
        l.Plc = &plc_;
        l.Settings = &settings_;
        l.HighYield = hyb_.get();
        l.UserSettings = &db52_;
        l.ReadDB53 = &db53_;
        l.BinSorter = &sorter_;
        l.MachineType = [this] { return type_; };
        l.SortBinColour = [this](unsigned bin) { return colours_[bin - 1]; };
        l.ResetSortBinColour = [this](unsigned bin) { colours_[bin - 1] = vcl::clInfoBk; };
        l.BinScannerStatusText = [this] { return scannerStatus_; };
        l.BinScannerActivated = [this] { return scanner_; };
        l.SetManualScanBin = [this](unsigned bin, bool on) { manualScan_.push_back({bin, on}); };
        l.AddHistoryLine = [this](const AnsiString& line) { history_.push_back(line); };
        l.CheckAlert = [this](const TPCPLC&, AnsiString& alert) {
            ++alertChecks_;
            alert = alertText_;
            return !alertText_.empty();
        };
        l.VisionConnected = [this] { return visionInUse_; };
        l.SendVisionRetest = [this](const AnsiString& id, int bin, unsigned quantity) {
            visionFrames_.push_back(id + " " + std::to_string(bin) + " " +
                                    std::to_string(quantity));
            return visionSocketActive_;
        };
        l.DunmirFormat = [this] { return dunmir_; };
        dialogs_.clear();
    }
    void LogIn(int level)
    {
        settings_.PasswordOk = true;
        settings_.AccessLevel = int16_t(level);
    }
    // DB3's double word at a byte offset, as the soft PLC counts.
    void Dbd(int byte, long value) { Set("DB3.DBD" + std::to_string(byte), long(uint32_t(value))); }
    // Sorter bin n's yield double word.
    static int BinByte(int n) { return n <= 20 ? 4 * (n - 1) : 4 * n + 36; }
    bool Refresh()
    {
        AnsiString alert;
        return form_->RefreshYieldPages(alert);
    }
    std::string Share(int bin) const { return form_->lblpBin[size_t(bin - 1)]->Caption(); }
    std::string Count(int bin) const { return form_->lblBin[size_t(bin - 1)]->Caption(); }
    std::vector<vcl::DialogBox> Boxes() const { return dialogs_.boxes(); }
    // The soft PLC takes what the PC left in its mailbox.
    bool Sent(const std::string& command)
    {
        Scans();
        return LogCount("MAILBOX " + command) > 0;
    }
    void Hover(unsigned bin)
    {
        vcl::TMaskEdit* e = form_->txtMEditSortBinQty[bin - 1];
        e->OnMouseMove(e, {}, 0, 0);
    }
    std::string Hint(unsigned bin) const { return form_->txtMEditSortBinQty[bin - 1]->Hint(); }

    vcl::ScriptedDialogs dialogs_;
    TGlobalVariable settings_;
    TPCPLC plc_;
    CPLCUserSettings db52_;
    CPLCReadDB53 db53_;
    std::unique_ptr<CPLCHYBDB> hyb_ = std::make_unique<CPLCHYBDB>();
    CBinSorter sorter_{128};
    std::array<vcl::TColor, 128> colours_ = [] {
        std::array<vcl::TColor, 128> a;
        a.fill(vcl::clInfoBk);
        return a;
    }();
    int type_ = 0;
    AnsiString scannerStatus_ = "Status:Not Connected";
    bool scanner_ = false;
    std::vector<std::pair<unsigned, bool>> manualScan_;
    std::vector<AnsiString> history_;
    int alertChecks_ = 0;
    AnsiString alertText_;
    bool visionInUse_ = false, visionSocketActive_ = false, dunmir_ = false;
    std::vector<std::string> visionFrames_;
    std::unique_ptr<TfrmDisplayBinsQty> form_;
};

// ---- Yield refresh ----

// Total 3: 1 of 3, 2 of 3, 3 of 3 and 0; bin 65 and the pair A1+B1; bin 128 with bin 64; the units
// above bin 128 and a tape station on the same total; a machine-cycles word with every bit set.
TEST_F(VariantBinDisplay, TheYieldPagesShowEachCountAndItsShareOfTheLotTotal)
{
    Make(1);
    Dbd(84, 3);
    Dbd(BinByte(1), 1);
    Dbd(BinByte(2), 2);
    Dbd(BinByte(3), 3);
    Dbd(BinByte(65), 5);
    Dbd(BinByte(64), -5);
    Dbd(BinByte(128), 6);
    Dbd(552, 15);
    Dbd(80, 24);  // others
    Dbd(88, 1);   // tape 1
    Dbd(112, 0xFFFFFFFFL);
    Dbd(116, 7);
    EXPECT_FALSE(Refresh());
    EXPECT_EQ(alertChecks_, 1);
    EXPECT_EQ(Count(1), "1");
    EXPECT_EQ(Share(1), "33.33");
    EXPECT_EQ(Share(2), "66.67");
    EXPECT_EQ(Share(3), "100.00");
    EXPECT_EQ(Share(4), "0.00");
    EXPECT_EQ(Share(65), "166.67");
    EXPECT_EQ(Count(64), "-5");
    EXPECT_EQ(form_->lblBinAB[0]->Caption(), "6");
    EXPECT_EQ(form_->lblpBinAB[0]->Caption(), "200.00");
    EXPECT_EQ(form_->lblBinAB[63]->Caption(), "1");
    EXPECT_EQ(form_->lblpBinAB[63]->Caption(), "33.33");
    EXPECT_EQ(form_->lblBinGreaterThan128->Caption(), "15");
    EXPECT_EQ(form_->lblpBinGreaterThan128->Caption(), "500.00");
    EXPECT_EQ(form_->lblGT20->Caption(), "24");
    EXPECT_EQ(form_->lblTotal->Caption(), "3");
    EXPECT_EQ(form_->lblTS[0]->Caption(), "1");
    EXPECT_EQ(form_->lblpTS[0]->Caption(), "33.33");
    EXPECT_EQ(form_->lblMachineCycles0->Caption(), "4294967295");
    EXPECT_EQ(form_->lblMachineCycles1->Caption(), "7");

    // Total 8 through the window's "Enable": 1 of 8.
    Dbd(84, 8);
    form_->btnExecute->Click();
    EXPECT_EQ(Share(1), "12.50");
    EXPECT_EQ(alertChecks_, 2);
}

// A total of 0 or below: the counts follow, every share reads "NA", the machine cycles keep their
// text and no alert is checked, even with a limit that would pass.
TEST_F(VariantBinDisplay, ANonPositiveTotalShowsNaAndChecksNoAlert)
{
    Make(0);
    alertText_ = "Alert for Bin No.1 [A] yield 50.0% > 10.0% limit !";
    Dbd(84, 2);
    Dbd(BinByte(1), 1);
    Dbd(112, 9);
    AnsiString alert;
    EXPECT_TRUE(form_->RefreshYieldPages(alert));
    EXPECT_EQ(alert, alertText_);
    for (long total : {0L, -4L}) {
        Dbd(84, total);
        Dbd(BinByte(1), 3);
        Dbd(112, 11);
        EXPECT_FALSE(Refresh()) << total;
        EXPECT_EQ(Count(1), "3");
        EXPECT_EQ(Share(1), "NA");
        EXPECT_EQ(form_->lblpBinAB[0]->Caption(), "NA");
        EXPECT_EQ(form_->lblpBinGreaterThan128->Caption(), "NA");
        EXPECT_EQ(form_->lblpTS[5]->Caption(), "NA");
        EXPECT_EQ(form_->lblTotal->Caption(), std::to_string(total));
        EXPECT_EQ(form_->lblMachineCycles0->Caption(), "9");
    }
    EXPECT_EQ(alertChecks_, 1);
}

// DB3 unreadable: the read's box, no label changed, false.
TEST_F(VariantBinDisplay, AFailedYieldReadShowsItsBoxAndChangesNoLabel)
{
    Make(0);
    Dbd(84, 4);
    Dbd(BinByte(1), 1);
    ASSERT_FALSE(Refresh());
    ASSERT_EQ(Share(1), "25.00");
    plc32::BlockFault fault;
    fault.unreadable = true;
    ASSERT_TRUE(image_->SetFault('D', 3, fault));
    Dbd(BinByte(1), 2);
    EXPECT_FALSE(Refresh());
    EXPECT_EQ(Share(1), "25.00");
    const std::vector<vcl::DialogBox> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "PLC - Yield Data");
    EXPECT_EQ(boxes[0].text, "Not able to retrieve yield data !");
}

// ---- Activation ----

TEST_F(VariantBinDisplay, ActivationFollowsTheScannerTheMachineTypeAndTheHighYieldBlock)
{
    hyb_->Activated = true;
    hyb_->PreRunSetting = 123;
    hyb_->PreRunActive = false;
    hyb_->SetDB88Word(1, 5);
    hyb_->SetDB88Word(16, 128);
    db52_.SetHandshakeBit(1, 32, true);
    Make(2);
    form_->btHYBSave->setEnabled(false);
    form_->FormActivate(nullptr);
    EXPECT_EQ(form_->lblActivate->Caption(), "Disconnect");
    EXPECT_EQ(form_->lblCondition->Caption(), "Not Ready");
    EXPECT_FALSE(form_->grpLastScanInfo->Visible());
    EXPECT_FALSE(form_->ctlTabYieldABInfo[0]->TabVisible()) << "machine type 2 has no A+B pages";
    EXPECT_TRUE(form_->tsHYB->TabVisible());
    EXPECT_EQ(form_->meAssignTestBin[0]->Text(), "0005");
    EXPECT_EQ(form_->meAssignTestBin[15]->Text(), "0128");
    EXPECT_EQ(form_->meHYBPreRunSettingQty->Text(), "00123");
    EXPECT_EQ(db52_.GetHandshakeWord(7), 123);
    EXPECT_FALSE(db52_.GetHandshakeBit(1, 32));
    EXPECT_FALSE(form_->btHYBSave->Enabled()) << "with no pre-run the buttons keep their states";
    EXPECT_FALSE(form_->ctlTabPrevBinsorterInfo->TabVisible());
    EXPECT_EQ(form_->ctlTabBinsorter[2]->Caption(), "Binsorter B 1-32");
    EXPECT_EQ(form_->cmbBinNo[2]->Items()->Strings(0), "1");
    EXPECT_EQ(form_->cmbBinNo[2]->Items()->Strings(33), "Sorter B");

    scannerStatus_ = "Status:Connected";
    scanner_ = true;
    sorter_.ActivateTestRejectBinRetest = true;
    type_ = 1;
    form_->FormActivate(nullptr);
    EXPECT_EQ(form_->lblActivate->Caption(), "Connected");
    EXPECT_EQ(form_->lblCondition->Caption(), "Ready");
    EXPECT_TRUE(form_->grpLastScanInfo->Visible());
    EXPECT_TRUE(form_->btnSetManualScanBin[3]->Visible());
    EXPECT_TRUE(form_->ctlTabYieldABInfo[1]->TabVisible());
    EXPECT_TRUE(form_->btnRetestBin[0]->Visible());
    // Switched off again, the retest buttons stay.
    sorter_.ActivateTestRejectBinRetest = false;
    form_->FormActivate(nullptr);
    EXPECT_TRUE(form_->btnRetestBin[3]->Visible());
}

// ---- Clearing one bin ----

TEST_F(VariantBinDisplay, ABinIsClearedFromItsEditAfterAYesAtLevelFive)
{
    Make(1);
    vcl::TMaskEdit* bin65 = form_->txtMEditSortBinQty[64];
    LogIn(4);
    bin65->OnDblClick(bin65);
    std::vector<vcl::DialogBox> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Sorting Bin");
    EXPECT_EQ(boxes[0].text, "Master password is not valid (>= Level 5)");
    EXPECT_FALSE(Sent("US 65"));

    LogIn(5);
    dialogs_.clear();
    dialogs_.answer(vcl::mrNo);
    bin65->OnDblClick(bin65);
    EXPECT_EQ(Boxes().at(0).text, "Clear Bin B1 quantity?");
    EXPECT_FALSE(Sent("US 65"));
    EXPECT_TRUE(manualScan_.empty());

    dialogs_.answer(vcl::mrYes);
    bin65->OnDblClick(bin65);
    EXPECT_TRUE(Sent("US 65"));
    ASSERT_EQ(manualScan_.size(), 1u);
    EXPECT_EQ(manualScan_[0], std::make_pair(65u, true));
    EXPECT_TRUE(history_.empty());

    // A log-out while the question waits: the Yes of nobody logged in clears nothing.
    Scans();
    const size_t sent = LogCount("MAILBOX US 65");
    dialogs_.clear();
    dialogs_.answer(vcl::mrYes);
    {
        kvtest::LoginDropAtBox drop("Clear Bin B1 quantity?", [this] {
            settings_.PasswordOk = false;
            settings_.AccessLevel = 0;
        });
        bin65->OnDblClick(bin65);
        EXPECT_TRUE(drop.Dropped());
    }
    Scans();
    EXPECT_EQ(LogCount("MAILBOX US 65"), sent);
    EXPECT_EQ(Boxes().back().text, "Master password is not valid (>= Level 5)");
    EXPECT_EQ(manualScan_.size(), 1u);
    LogIn(5);

    // A clear the soft PLC cannot take: the link's box, and the bin is not flagged.
    plc32::BlockFault fault;
    fault.unwritable = true;
    ASSERT_TRUE(image_->SetFault('D', 9, fault));
    dialogs_.clear();
    dialogs_.answer(vcl::mrYes);
    vcl::TMaskEdit* bin66 = form_->txtMEditSortBinQty[65];
    bin66->OnDblClick(bin66);
    image_->ClearFaults();
    boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].caption, "Manual Mode");
    EXPECT_EQ(boxes[1].text, "Send command unsuccessful !");
    EXPECT_EQ(manualScan_.size(), 1u);

    // Bin 23 asks at a single click; in machine type 1 it is A23.
    dialogs_.clear();
    dialogs_.answer(vcl::mrNo);
    vcl::TMaskEdit* bin23 = form_->txtMEditSortBinQty[22];
    EXPECT_FALSE(bin23->OnDblClick);
    bin23->OnClick(bin23);
    EXPECT_EQ(Boxes().at(0).text, "Clear Bin A23 quantity?");
}

// ---- Retest ----

TEST_F(VariantBinDisplay, ARetestIsRefusedWithTheTextsOfItsPage)
{
    struct Case {
        int type, page, item;
        bool running;
        const char *caption, *text, *history;
    };
    const Case cases[] = {
        {2, 2, 0, true, "Sorting Bin B For Retest", "Retest is not allow during machine run !",
         "Retest is not allow during machine run !"},
        {0, 0, 32, false, "Sorting Bin A For Retest",
         "Retest is not allow for Clear ALL Bins Option !",
         "Retest is not allow for Clear All Bins Option."},
        {1, 2, 32, false, "Sorting Bin B For Retest",
         "Retest is not allow for Clear ALL Bins B Option !",
         "Retest is not allow for Clear ALL Bins B Option !"},
        {0, 3, 32, false, "Sorting Bin A For Retest",
         "Retest is not allow for Clear All Bins A Option !",
         "Retest is not allow for Clear All Bins A Option !"},
        {1, 0, 33, false, "Sorting Bin A For Retest",
         "Retest is not allow for Clear All Sorter A Option !",
         "Retest is not allow for Clear All Sorter A Option."},
        {1, 3, 33, false, "Sorting Bin B For Retest",
         "Retest is not allow for Clear All Sorter B Option !",
         "Retest is not allow for Clear All Sorter B Option !"},
        {1, 2, 4, false, "Sorting Bin B For Retest",
         "Retest is not allow for Sorter B Good Bin or Undefined Bin !",
         "Retest is not allow for Sorter B Good Bin or Undefined Bin !"},
        {0, 2, 4, false, "Sorting Bin A For Retest",
         "Retest is not allow for Sorter A Good Bin or Undefined Bin !",
         "Retest is not allow for Sorter A Good Bin !"},
    };
    for (const Case& c : cases) {
        Make(c.type);
        LogIn(5);
        history_.clear();
        plc_.MachineStopped = !c.running;
        form_->cmbBinNo[size_t(c.page)]->setItemIndex(c.item);
        form_->btnRetestBin[size_t(c.page)]->Click();
        const std::vector<vcl::DialogBox> boxes = Boxes();
        ASSERT_EQ(boxes.size(), 1u) << c.text;
        EXPECT_EQ(boxes[0].caption, c.caption) << c.text;
        EXPECT_EQ(boxes[0].text, c.text);
        ASSERT_EQ(history_.size(), 1u) << c.text;
        EXPECT_NE(history_[0].find(std::string("@# : ") + c.history), std::string::npos)
            << history_[0];
    }
    // Without a selection, and below level 5: the login caption, no history line.
    Make(0);
    LogIn(5);
    history_.clear();
    form_->btnRetestBin[0]->Click();
    EXPECT_EQ(Boxes().at(0).caption, "Sorting Bin For Retest");
    EXPECT_EQ(Boxes().at(0).text, "Please select one item");
    EXPECT_TRUE(history_.empty());
}

// Page 65-96 of machine type 1, item "1": bin 1's kind is checked, the question names B1, the
// vision PC and the soft PLC get bin 65 with its current count, which becomes its retest count;
// its edit goes back from yellow.
TEST_F(VariantBinDisplay, ARejectBinIsRetestedThroughTheVisionPcAndTheSoftPlc)
{
    ASSERT_TRUE(sorter_.GetBin(1)->SetKind(2, "R1"));
    sorter_.GetBin(65)->SetCurrentCounter(17);
    Make(1);
    LogIn(5);
    colours_[64] = vcl::clYellow;
    form_->RefreshBinCounts();
    ASSERT_EQ(form_->txtMEditSortBinQty[64]->Color(), vcl::clYellow);

    // The vision link in use but its socket not up: only its box.
    visionInUse_ = true;
    form_->cmbBinNo[2]->setItemIndex(0);
    dialogs_.answer(vcl::mrYes);
    form_->btnRetestBin[2]->Click();
    std::vector<vcl::DialogBox> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Are you sure want to perform Retest on Bin B1 ?");
    EXPECT_EQ(boxes[1].caption, "Test Bin Retest");
    EXPECT_EQ(boxes[1].text,
              "Unable to proceed retest process with Test Bin B1 !\r\nPlease check "
              "for Vision connection first before proceed to retest !");
    EXPECT_FALSE(Sent("US 65"));
    EXPECT_TRUE(history_.empty());
    EXPECT_EQ(form_->txtMEditSortBinQty[64]->Color(), vcl::clYellow);

    visionSocketActive_ = true;
    dialogs_.clear();
    dialogs_.answer(vcl::mrYes);
    form_->btnRetestBin[2]->Click();
    ASSERT_EQ(visionFrames_.size(), 2u);
    EXPECT_EQ(visionFrames_[1], "Test 65 17");
    EXPECT_TRUE(Sent("US 65"));
    EXPECT_EQ(sorter_.GetBin(65)->RetestAccumulatedCounter, 17);
    EXPECT_EQ(sorter_.GetBin(1)->RetestAccumulatedCounter, 0);
    EXPECT_EQ(form_->txtMEditSortBinQty[64]->Color(), vcl::clInfoBk);
    EXPECT_EQ(colours_[64], vcl::clInfoBk) << "the worker's copy is put back too";
    ASSERT_EQ(history_.size(), 1u);
    EXPECT_NE(history_[0].find("@# : Retest on Bin B1"), std::string::npos) << history_[0];

    // Without the vision link no frame; a bin of 0 units is retested all the same.
    visionInUse_ = false;
    sorter_.GetBin(65)->SetCurrentCounter(0);
    dialogs_.answer(vcl::mrYes);
    form_->btnRetestBin[2]->Click();
    EXPECT_EQ(visionFrames_.size(), 2u);
    EXPECT_EQ(LogCount("MAILBOX US 65"), 1u);
    Scans();
    EXPECT_EQ(LogCount("MAILBOX US 65"), 2u);
    EXPECT_EQ(sorter_.GetBin(65)->RetestAccumulatedCounter, 17);
}

// The vision PC's own link: while it is in use but not connected the retest stops at its box; once
// connected to the vision PC's simulator the frame reaches it before "US" reaches the soft PLC.
TEST_F(VariantBinDisplay, ARetestGoesToTheVisionPcOverItsLinkFirst)
{
    ASSERT_TRUE(sorter_.GetBin(70)->SetKind(2, "R70"));
    sorter_.GetBin(70)->SetCurrentCounter(300);
    visionpcsim::VisionPC pc("127.0.0.1", 0);
    std::string error;
    ASSERT_TRUE(pc.Start(&error)) << error;
    TVisionTCPIP link(TVisionLinks{}, nullptr, std::make_unique<kvtest::FakeLinkTimer>(),
                      std::make_unique<kvtest::FakeLinkTimer>());
    link.SetIPAddress("127.0.0.1");
    link.SetIPPort(pc.Port());
    link.SetConnectVision(true);
    Make(0);
    LogIn(5);
    form_->Links.VisionConnected = [&link] { return link.ConnectVision(); };
    form_->Links.SendVisionRetest = [&link](const AnsiString& id, int bin, unsigned quantity) {
        return link.SendRetest(id, bin, quantity);
    };
    form_->cmbBinNo[2]->setItemIndex(5);  // bin 70
    dialogs_.answer(vcl::mrYes);
    form_->btnRetestBin[2]->Click();
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1].caption, "Test Bin Retest");
    EXPECT_FALSE(Sent("US 70"));

    link.Connect();
    ASSERT_TRUE(kvtest::SpinUntil([&] { return link.Connected() && pc.HasHandler(); }));
    dialogs_.clear();
    dialogs_.answer(vcl::mrYes);
    form_->btnRetestBin[2]->Click();
    ASSERT_TRUE(kvtest::SpinUntil([&] { return pc.CommandCount() > 0; }));
    const visionpcsim::Command c = pc.Commands().at(0);
    EXPECT_EQ(c.raw, "\x02TestRetest\tBin=\"70\"\tQuantity=\"300\"\x03");
    EXPECT_EQ(c.station, "Test");
    EXPECT_TRUE(Sent("US 70"));
    EXPECT_EQ(sorter_.GetBin(70)->RetestAccumulatedCounter, 300);
    EXPECT_EQ(Boxes().size(), 1u);
}

// ---- Hints ----

TEST_F(VariantBinDisplay, EachBinsHintNamesItsGroupTypeAndWithDunmirItsHostNames)
{
    ASSERT_TRUE(sorter_.GetBin(1)->SetBinDefinition(2, "G1", "W1", "S1"));
    ASSERT_TRUE(sorter_.GetBin(2)->SetKind(1, "G2"));
    ASSERT_TRUE(sorter_.GetBin(65)->SetKind(1, "G65"));
    Make(1);
    struct Case {
        unsigned edit;
        bool dunmir;
        const char* hint;
    };
    const Case cases[] = {
        {1, false, "Brightness Grp: G1, BinType: 2"},
        {65, false, "Brightness Grp: G1, BinType: 2"},
        {2, false, "Brightness Grp: G2, BinType: 1"},
        {3, false, "Brightness Grp: , BinType: 0"},
        {1, true, "Brightness Grp: G1, BinType: 2 , Wendix: W1 , SAPHuman: S1"},
        {3, true, "Brightness Grp: , BinType: 0 , Wendix:  , SAPHuman: "},
        {7, true, "Brightness Grp: , BinType: 0 , Wendix: , SAPHuman:"},
        {71, true, "Brightness Grp: , BinType: 0 , Wendix:  , SAPHuman: "},
    };
    for (const Case& c : cases) {
        dunmir_ = c.dunmir;
        Hover(c.edit);
        EXPECT_TRUE(form_->txtMEditSortBinQty[c.edit - 1]->ShowHint());
        EXPECT_EQ(Hint(c.edit), c.hint) << c.edit;
    }
    // Machine type 0: edit 65 is bin 65; a redefinition shows at the next movement.
    dunmir_ = false;
    Make(0);
    Hover(65);
    EXPECT_EQ(Hint(65), "Brightness Grp: G65, BinType: 1");
    ASSERT_TRUE(sorter_.GetBin(65)->SetKind(2, "R65"));
    Hover(65);
    EXPECT_EQ(Hint(65), "Brightness Grp: R65, BinType: 2");
}

// ---- High-yield map reset ----

int StoredMapWord(int n)
{
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_TRUE(reg.OpenKey(CPLCHYBDB::RegistryKey, false));
    return reg.ReadInteger("DB88DBW[ref+" + std::to_string(n) + "]");
}

TEST_F(VariantBinDisplay, ANewLotClearsTheHighYieldMapThePreRunAndTheFields)
{
    hyb_->Activated = true;
    for (int n = 0; n <= 32; ++n) hyb_->SetDB88Word(n, 100 + n);
    hyb_->PreRunActive = true;
    ASSERT_TRUE(hyb_->WriteDB88());
    ASSERT_TRUE(hyb_->SaveSettings());
    db52_.SetHandshakeBit(1, 32, true);
    ASSERT_TRUE(db52_.WriteUserSettings());
    Make(0);
    form_->FormActivate(nullptr);
    ASSERT_EQ(form_->meAssignTestBin[0]->Text(), "0101");
    ASSERT_EQ(Get("DB52.DBX151.5"), 1);

    form_->ResetHighYieldMap();
    for (int n = 1; n <= 32; ++n) {
        EXPECT_EQ(Get("DB88.DBW" + std::to_string(2 * n)), 0) << n;
        EXPECT_EQ(StoredMapWord(n), 0) << n;
    }
    EXPECT_EQ(Get("DB88.DBW0"), 100);
    EXPECT_EQ(StoredMapWord(0), 100);
    EXPECT_EQ(Get("DB52.DBX151.5"), 0);
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(CPLCHYBDB::RegistryKey, false));
    EXPECT_FALSE(reg.ReadBool("PreRunActive"));
    for (int n = 0; n < 16; ++n) EXPECT_EQ(form_->meAssignTestBin[size_t(n)]->Text(), "0000");
    EXPECT_TRUE(Boxes().empty());
}

// Not activated: nothing is written. The soft PLC unreachable: one DB52 box, one DB88 box per
// container, and the fields all the same.
TEST_F(VariantBinDisplay, TheResetWritesNothingWhenOffAndGoesOnThroughALostLink)
{
    hyb_->SetDB88Word(3, 9);
    ASSERT_TRUE(hyb_->SaveSettings());
    Make(0);
    int writes = 0;
    {
        plc32::test::ScopedCallHook hook([&](plc32::test::Call call, char, int) {
            if (call != plc32::test::Call::Read && call != plc32::test::Call::ReadBlock) ++writes;
        });
        form_->ResetHighYieldMap();
    }
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(StoredMapWord(3), 9);
    EXPECT_TRUE(Boxes().empty());

    hyb_->Activated = true;
    image_->SetLinkDown(true);
    form_->ResetHighYieldMap();
    image_->SetLinkDown(false);
    int db52 = 0, db88 = 0;
    for (const vcl::DialogBox& b : Boxes()) {
        if (b.caption == "CPLCUserSettings - WriteCounter" &&
            b.text == "Unable to write user PLC settings DB52!!")
            ++db52;
        if (b.caption == "CPLCHYBDB - WriteCounter" &&
            b.text == "Unable to write HYB DB88. Size must > 32 words!")
            ++db88;
    }
    EXPECT_EQ(db52, 1);
    EXPECT_EQ(db88, 32);
    EXPECT_EQ(Boxes().size(), 33u);
    EXPECT_EQ(form_->meAssignTestBin[2]->Text(), "0000");
    EXPECT_EQ(StoredMapWord(3), 0);
}

// ---- The "HYB" page ----

class VariantHighYieldPage : public VariantBinDisplay {
protected:
    VariantHighYieldPage()
    {
        // DB53 in use, as a machine's settings have it (a fresh key leaves it off).
        db53_.Activated = true;
        hyb_->Activated = true;
        for (int n = 1; n <= 32; ++n) hyb_->SetDB88Word(n, n);
        EXPECT_TRUE(hyb_->WriteDB88());
        Make(0);
        LogIn(5);
        form_->FormActivate(nullptr);
        dialogs_.clear();
    }
    void Leave(int n, const char* text)
    {
        vcl::TMaskEdit* e = form_->meAssignTestBin[size_t(n - 1)];
        e->setText(text);
        e->OnExit(e);
    }
    void Press(vcl::TButton* b) { b->OnClick(b); }
    bool Idle() const
    {
        return form_->btnHYBPreRunStart->Enabled() && form_->btHYBManualAssign->Enabled() &&
               !form_->btHYBSave->Enabled() && !form_->btHYBcancel->Enabled();
    }
    std::string LastBox() const { return Boxes().empty() ? "" : Boxes().back().text; }
};

// The worker's refresh reads the containers' counts again (the container scans print them) and
// marks an assignment edit whose bin is not the soft PLC's map.
TEST_F(VariantHighYieldPage, TheRefreshReadsTheContainerCountsAndMarksAnEditOffTheMap)
{
    Set("DB84.DBW14", 250);
    EXPECT_EQ(hyb_->GetDB84Word(7), 0);
    form_->meAssignTestBin[2]->setText("0009");
    form_->RefreshHighYieldBinPages();
    EXPECT_EQ(hyb_->GetDB84Word(7), 250);
    EXPECT_EQ(form_->meAssignTestBin[2]->Color(), vcl::clRed);
    EXPECT_EQ(form_->meAssignTestBin[3]->Color(), vcl::clBtnFace);
    EXPECT_TRUE(Boxes().empty());

    // Off: nothing is read.
    Set("DB84.DBW14", 300);
    hyb_->Activated = false;
    form_->RefreshHighYieldBinPages();
    hyb_->Activated = true;
    EXPECT_EQ(hyb_->GetDB84Word(7), 250);
}

// A typed map: Manual Assign opens the edits, Save writes DB88 and the registry and closes them.
// A container that still holds units may not change its bin.
TEST_F(VariantHighYieldPage, AMapTypedInByHandIsSavedOnlyWhileItsContainersAreEmpty)
{
    EXPECT_TRUE(Idle());
    Press(form_->btHYBManualAssign);
    EXPECT_FALSE(form_->meAssignTestBin[0]->ReadOnly());
    EXPECT_FALSE(form_->btHYBManualAssign->Enabled());
    EXPECT_TRUE(form_->btHYBSave->Enabled());
    EXPECT_EQ(form_->HYBPendingMap[5], 5);

    Set("DB84.DBW4", 12);  // container 2 holds units
    form_->RefreshHighYieldBinPages();
    Leave(2, "0040");
    Leave(3, "0041");
    Press(form_->btHYBSave);
    EXPECT_EQ(LastBox(),
              "Save test bin map assignment fail due to bins(in RED) not clear. Pls clear bins.");
    EXPECT_EQ(Boxes().back().caption, "frmDisplay64BinsQty->btnHYBManualAssignSave");
    EXPECT_EQ(Get("DB88.DBW4"), 2);
    EXPECT_FALSE(form_->btHYBManualAssign->Enabled()) << "the assignment stays open";

    Set("DB84.DBW4", 0);
    form_->RefreshHighYieldBinPages();
    dialogs_.clear();
    Press(form_->btHYBSave);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Get("DB88.DBW4"), 40);
    EXPECT_EQ(Get("DB88.DBW6"), 41);
    EXPECT_EQ(Get("DB88.DBW8"), 4);
    EXPECT_EQ(StoredMapWord(3), 41);
    EXPECT_TRUE(form_->meAssignTestBin[0]->ReadOnly());
    EXPECT_TRUE(Idle());
}

// The soft PLC's pre-run: Start sends the quantity and raises the pre-run bit; Save takes the
// proposed map of DB86 only once the soft PLC reports it ready; Cancel drops it.
TEST_F(VariantHighYieldPage, APreRunsMapIsTakenOnceTheSoftPlcHasItReady)
{
    form_->meHYBPreRunSettingQty->setText("00250");
    dialogs_.answer(vcl::IDYES);
    Press(form_->btnHYBPreRunStart);
    EXPECT_EQ(Boxes().at(0).text, "Are you sure to run HYB Pre-Run ?");
    EXPECT_EQ(Get("DB88.DBW0"), 250);
    EXPECT_EQ(Get("DB52.DBX151.5"), 1);
    EXPECT_EQ(hyb_->PreRunSetting, 250);
    EXPECT_TRUE(hyb_->PreRunActive);
    EXPECT_FALSE(form_->btnHYBPreRunStart->Enabled());
    EXPECT_TRUE(form_->btHYBSave->Enabled() && form_->btHYBcancel->Enabled());

    Set("DB86.DBW2", 17);
    Set("DB86.DBW4", 2);
    form_->RefreshHighYieldBinPages();
    dialogs_.clear();
    Press(form_->btHYBSave);
    EXPECT_EQ(LastBox(),
              "Save PreRun test bin map fail due to PLC not ready. Pls try again later.");
    EXPECT_FALSE(form_->cbPLCHYBMapReady->Checked());
    EXPECT_EQ(Get("DB88.DBW2"), 1);
    EXPECT_EQ(Get("DB52.DBX151.5"), 1);

    Set("DB53.DBX1.6", 1);
    dialogs_.clear();
    Press(form_->btHYBSave);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(form_->cbPLCHYBMapReady->Checked());
    EXPECT_EQ(Get("DB88.DBW2"), 17);
    EXPECT_EQ(Get("DB88.DBW4"), 2);
    EXPECT_EQ(Get("DB52.DBX151.5"), 0);
    EXPECT_FALSE(hyb_->PreRunActive);
    EXPECT_EQ(form_->meAssignTestBin[0]->Text(), "0017");
    EXPECT_TRUE(Idle());

    // Started again and cancelled: the bit goes down, the map stays.
    dialogs_.answer(vcl::IDYES);
    Press(form_->btnHYBPreRunStart);
    Press(form_->btHYBcancel);
    EXPECT_EQ(Get("DB52.DBX151.5"), 0);
    EXPECT_EQ(Get("DB88.DBW2"), 17);
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(CPLCHYBDB::RegistryKey, false));
    EXPECT_FALSE(reg.ReadBool("PreRunActive"));
    EXPECT_TRUE(Idle());
}

// The page stays up across a log-out or a lower login: each press that writes asks the bin
// display's level of the one pressing, and the pre-run's start asks it again once its question is
// answered. Refused with its box, nothing reaches DB88, DB52's pre-run bit or the stored map.
TEST_F(VariantHighYieldPage, APressAfterTheLevelDroppedIsRefusedAndWritesNothing)
{
    struct Row {
        const char* name;
        std::function<void()> open;  // at level 5: the page made ready for the press
        vcl::TButton* TfrmDisplayBinsQty::*button;
        const char* question;  // the box the press waits in; null: none
    };
    const Row rows[] = {
        {"Manual Assign", [] {}, &TfrmDisplayBinsQty::btHYBManualAssign, nullptr},
        {"Save of a typed map",
         [this] {
             Press(form_->btHYBManualAssign);
             form_->meAssignTestBin[0]->setText("0040");
         },
         &TfrmDisplayBinsQty::btHYBSave, nullptr},
        {"Start", [this] { form_->meHYBPreRunSettingQty->setText("00250"); },
         &TfrmDisplayBinsQty::btnHYBPreRunStart, "Are you sure to run HYB Pre-Run ?"},
        {"Cancel of a pre-run",
         [this] {
             dialogs_.answer(vcl::IDYES);
             Press(form_->btnHYBPreRunStart);
         },
         &TfrmDisplayBinsQty::btHYBcancel, nullptr},
    };
    for (const Row& p : rows)
        for (const int drop : {0, 4})
            for (const bool inTheBox : {false, true}) {
                if (inTheBox && !p.question) continue;
                SCOPED_TRACE(std::string(p.name) + (drop ? ", a lower login" : ", the log-out") +
                             (inTheBox ? " while its box waits" : " before the press"));
                LogIn(5);
                if (form_->btHYBcancel->Enabled()) Press(form_->btHYBcancel);
                p.open();
                const long db0 = Get("DB88.DBW0"), db1 = Get("DB88.DBW2");
                const long bit = Get("DB52.DBX151.5");
                const int stored = StoredMapWord(1);
                const bool editable = !form_->meAssignTestBin[0]->ReadOnly();
                const auto dropped = [this, drop] {
                    if (drop)
                        LogIn(drop);
                    else {
                        settings_.PasswordOk = false;
                        settings_.AccessLevel = 0;
                    }
                };
                dialogs_.clear();
                std::optional<kvtest::LoginDropAtBox> box;
                if (inTheBox)
                    box.emplace(p.question, dropped);
                else
                    dropped();
                dialogs_.answer(vcl::IDYES);
                Press((*form_).*p.button);
                if (box) EXPECT_TRUE(box->Dropped());
                const auto shown = Boxes();
                EXPECT_FALSE(shown.empty()) << "no refusal";
                if (!shown.empty()) {
                    EXPECT_EQ(shown.back().text, "Master password is not valid (>= Level 5)");
                    EXPECT_EQ(shown.back().caption, "HYB");
                }
                EXPECT_EQ(Get("DB88.DBW0"), db0);
                EXPECT_EQ(Get("DB88.DBW2"), db1);
                EXPECT_EQ(StoredMapWord(1), stored);
                EXPECT_EQ(Get("DB52.DBX151.5"), bit);
                EXPECT_EQ(!form_->meAssignTestBin[0]->ReadOnly(), editable);
            }
    LogIn(5);
}

// Each refusal's box and caption; none changes the page's state, DB88 or the pre-run bit.
TEST_F(VariantHighYieldPage, TheRefusalsNameTheirReason)
{
    struct Case {
        const char* what;
        std::function<void()> arrange;
        vcl::TButton* TfrmDisplayBinsQty::*press;
        const char* text;
        const char* caption;
    };
    const Case cases[] = {
        {"start while the machine runs", [this] { plc_.MachineStopped = false; },
         &TfrmDisplayBinsQty::btnHYBPreRunStart,
         "Start pre run fail due to machine still in Auto mode.",
         "frmDisplay64BinsQty->btnHYBPreRunStart"},
        {"manual assign while the machine runs", [this] { plc_.MachineStopped = false; },
         &TfrmDisplayBinsQty::btHYBManualAssign,
         "Start pre run fail due to machine still in Auto mode.",
         "frmDisplay64BinsQty->btnHYBManualAssign"},
        {"start while a typed map is open", [this] { Press(form_->btHYBManualAssign); },
         &TfrmDisplayBinsQty::btnHYBPreRunStart,
         "Start pre run fail due to manual assignement not complete.",
         "frmDisplay64BinsQty->btnHYBPreRunStart"},
        {"manual assign while a pre-run runs",
         [this] { form_->btnHYBPreRunStart->setEnabled(false); },
         &TfrmDisplayBinsQty::btHYBManualAssign,
         "Start manual assignment fail due to HYB prerun not complete.",
         "frmDisplay64BinsQty->btnHYBManualAssign"},
        {"a pre-run quantity that is no number",
         [this] {
             form_->meHYBPreRunSettingQty->setText("     ");
             dialogs_.answer(vcl::IDYES);
         },
         &TfrmDisplayBinsQty::btnHYBPreRunStart,
         "Start pre run fail due to invalid integer value entry. Pls try again.",
         "frmDisplay64BinsQty->btnHYBPreRunStart"},
        {"a typed bin that is no number",
         [this] {
             Press(form_->btHYBManualAssign);
             form_->meAssignTestBin[4]->setText("    ");
         },
         &TfrmDisplayBinsQty::btHYBSave,
         "Save manual assign test bins fail due to invalid integer value entry. Pls try again.",
         "frmDisplay64BinsQty->btnHYBManualAssignSave"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Make(0);
        form_->FormActivate(nullptr);
        plc_.MachineStopped = true;
        c.arrange();
        const bool start = form_->btnHYBPreRunStart->Enabled();
        const bool manual = form_->btHYBManualAssign->Enabled();
        dialogs_.clear();
        Press((*form_).*c.press);
        EXPECT_EQ(LastBox(), c.text);
        EXPECT_EQ(Boxes().back().caption, c.caption);
        EXPECT_EQ(form_->btnHYBPreRunStart->Enabled(), start);
        EXPECT_EQ(form_->btHYBManualAssign->Enabled(), manual);
        EXPECT_EQ(Get("DB88.DBW0"), 0);
        EXPECT_EQ(Get("DB88.DBW10"), 5);
        EXPECT_EQ(Get("DB52.DBX151.5"), 0);
    }
    plc_.MachineStopped = true;

    // An edit left empty names itself and keeps its word of the typed map.
    Make(0);
    form_->FormActivate(nullptr);
    Press(form_->btHYBManualAssign);
    dialogs_.clear();
    Leave(9, "    ");
    EXPECT_EQ(LastBox(),
              "Save manual assign test bin 9 fail due to invalid integer value entry. Pls try "
              "again.");
    EXPECT_EQ(form_->HYBPendingMap[9], 9);
}

}  // namespace
