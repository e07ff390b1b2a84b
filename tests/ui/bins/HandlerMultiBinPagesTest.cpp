// The handler multi-bin pages of the bin display over the soft PLC in this process: the module
// and bin controls made at construction and found by name, the naming files, the counters the
// worker cycle reads from DB94, and the operator's clears and retests, which reach the soft PLC
// as "UM" and clear its counters.
#include "model/HandlerBinSorter.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "plc/PLCManager.h"
#include "tests/sequence/CycleFixture.h"
#include "tests/ui/bins/BinDisplayTestPeers.h"
#include "ui/bins/DisplayBinsQty.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The handler bins reach their blocks through the block manager, which must know them.
struct HandlerBlocks {
    HandlerBlocks()
    {
        CPLCManager::DestroyInstance();
        CPLCManager::GetInstance()->AddDataBlock(CHandlerBin::CountBlock);
        CPLCManager::GetInstance()->AddDataBlock(CHandlerBin::ResultBlock);
    }
    ~HandlerBlocks() { CPLCManager::DestroyInstance(); }
};

class HandlerMultiBinPages : public CycleFixture {
protected:
    HandlerMultiBinPages()
    {
        handlerBins_ = std::make_unique<CHandlerBinSorter>(82);
        handlerBins_->Activated = true;
        for (unsigned n = 33; n <= 82; ++n) handlerBins_->GetBin(n)->IsActivated = true;
        handlerBins_->GetBin(45)->IsActivated = false;
        handlerBins_->GetBin(53)->SetBinModuleName("Good A3");
        peers_.link = link_.get();
        peers_.settings = settings_.get();
        peers_.sorter = sorter_.get();
        peers_.handler = handlerBins_.get();
        peers_.display = &display_;
        form_ = std::make_unique<TfrmDisplayBinsQty>(nullptr, peers_);
        Cycle();   // the machine-stopped flag from DB1
        Scans(1);  // and the soft PLC takes what the cycle posted
        form_->FormActivate(form_.get());
    }
    ~HandlerMultiBinPages() override
    {
        form_.reset();
        thread_.reset();
        handlerBins_.reset();
    }

    void Login(int level)
    {
        settings_->PasswordOk = true;
        settings_->AccessLevel = int16_t(level);
    }
    template <class T>
    T* Control(const char* name)
    {
        return form_->find<T>(name);
    }
    vcl::TMaskEdit* Edit(const char* name) { return Control<vcl::TMaskEdit>(name); }
    vcl::TLabel* Label(const char* name) { return Control<vcl::TLabel>(name); }
    std::vector<AnsiString> Items(const vcl::TComboBox& list) { return list.Items()->ToVector(); }
    // The day's file of a multi-bin folder, as text.
    static std::string DayFile(const std::string& folder, const std::string& suffix)
    {
        return rtl::ReadWholeFile(folder + std::string(FormatDateTime("yyyy_mm_dd", Now())) +
                                  suffix);
    }
    static std::string DailyLog() { return DayFile("MachineLog\\MultiBinCounter\\", ".RTF"); }
    vcl::DialogBox TakeBox()
    {
        const vcl::DialogBox box = dialogs_.last();
        dialogs_.clear();
        return box;
    }
    // A history line's text, after its time stamp.
    static std::string HistoryText(const AnsiString& line)
    {
        const size_t at = line.find("@# : ");
        return at == std::string::npos ? line : line.substr(at + 5);
    }
    void Select(vcl::TComboBox* list, const AnsiString& item)
    {
        list->setItemIndex(list->Items()->IndexOf(item));
    }

    HandlerBlocks blocks_;
    vcl::ScriptedDialogs dialogs_;
    BinDisplayTestPeers peers_;
    std::unique_ptr<TfrmDisplayBinsQty> form_;
};

// Page 1 holds modules A1 to A3, page 2 A4 and A5, each control inside its page's group box at
// the column's place, named after "Multi Bin A" + m and tagged with its handler bin.
TEST_F(HandlerMultiBinPages, ControlsAreMadeInTheirPagesGroupBoxes)
{
    struct Case {
        const char* name;
        int page, left, top, tag;
    };
    const Case cases[] = {
        {"lblMultiBinA1", 0, 20, 20, 0},          {"lblMultiBinA2", 0, 285, 20, 0},
        {"lblMultiBinA3", 0, 550, 20, 0},         {"lblMultiBinA4", 1, 20, 20, 0},
        {"lblMultiBinA5", 1, 285, 20, 0},         {"lblMultiBinA1Bin1", 0, 20, 60, 33},
        {"lblMultiBinA3Bin2", 0, 550, 100, 54},   {"meditMultiBinA3Bin2", 0, 765, 100, 54},
        {"meditMultiBinA5Bin4", 1, 500, 180, 76}, {"lblMultiBinA4Bin1", 1, 20, 60, 63},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vcl::TComponent* made =
            form_->groupBoxHandlerMultiBin[size_t(c.page)]->FindComponent(c.name);
        auto* control = dynamic_cast<vcl::TControl*>(made);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->Parent(), form_->groupBoxHandlerMultiBin[size_t(c.page)]);
        EXPECT_EQ(control->Left(), c.left);
        EXPECT_EQ(control->Top(), c.top);
        EXPECT_EQ(control->Tag(), c.tag);
    }
    EXPECT_EQ(Label("lblMultiBinA3")->Caption(), "MULTI BIN A3") << "after the first refresh";
    EXPECT_TRUE(Label("lblMultiBinA3")->Font()->Style() & vcl::fsBold);
    EXPECT_EQ(Label("lblMultiBinA3Bin1")->Caption(), "Good A3");
    EXPECT_EQ(Edit("meditMultiBinA3Bin2")->EditMask(), "9999;0; ");
    EXPECT_TRUE(Edit("meditMultiBinA3Bin2")->ReadOnly());
    EXPECT_EQ(Edit("meditMultiBinA3Bin2")->Width(), 40);
    EXPECT_EQ(form_->find<vcl::TComponent>("lblMultiBinA1Bin5"), nullptr);

    // The default naming keeps the names as built, the actual naming the model's names.
    const std::string firstDefault =
        "lblMultiBinA1:Multi Bin A1,lblMultiBinA1Bin1:Multi Bin A1-Bin 1,meditMultiBinA1Bin1,"
        "lblMultiBinA1Bin2:Multi Bin A1-Bin 2,meditMultiBinA1Bin2,lblMultiBinA1Bin3:Multi Bin "
        "A1-Bin 3,meditMultiBinA1Bin3,lblMultiBinA1Bin4:Multi Bin A1-Bin 4,meditMultiBinA1Bin4,\n";
    const std::string defaults =
        DayFile("MachineLog\\MultiBinCounter\\GUI\\", "_GUI_Default_Naming.RTF");
    EXPECT_EQ(defaults.substr(0, firstDefault.size()), firstDefault);
    EXPECT_EQ(defaults.substr(defaults.size() - 4), ",\n\r\n");
    form_->SaveActualNaming();
    const std::string actual =
        DayFile("MachineLog\\MultiBinCounter\\GUI\\", "_GUI_Actual_Naming.RTF");
    EXPECT_NE(actual.find("lblMultiBinA3:MULTI BIN A3,lblMultiBinA3Bin1:Good A3,"
                          "meditMultiBinA3Bin1,"),
              std::string::npos);

    // A name no record holds: one line in the daily log, nothing shown.
    form_->SetBinLabelText("lblNoSuchBin", "x");
    EXPECT_NE(DailyLog().find("@# : Fail to get bin page index. Component Name : lblNoSuchBin, "
                              "Code : 204\r\n"),
              std::string::npos);
    EXPECT_EQ(dialogs_.count(), 0u);
}

// A bin switched off is hidden and left out of both lists; switching it on shows it again.
TEST_F(HandlerMultiBinPages, ActivationDecidesVisibilityAndTheLists)
{
    EXPECT_FALSE(Label("lblMultiBinA2Bin3")->Visible());
    EXPECT_FALSE(Edit("meditMultiBinA2Bin3")->Visible());
    const std::vector<AnsiString> items = Items(*form_->cmbHandlerBinMultiBinNo);
    ASSERT_EQ(items.size(), 20u) << "19 bins and ALL";
    EXPECT_EQ(items.back(), "ALL");
    EXPECT_EQ(items[7], "Good A3");
    EXPECT_EQ(items, Items(*form_->cmbHandlerBinMultiBinNo2));
    EXPECT_EQ(form_->cmbHandlerBinMultiBinNo->ItemIndex(), -1);

    handlerBins_->GetBin(45)->IsActivated = true;
    form_->RebuildHandlerMultiBinPages();
    EXPECT_TRUE(Label("lblMultiBinA2Bin3")->Visible());
    EXPECT_EQ(form_->cmbHandlerBinMultiBinNo->Items()->Count(), 21);
    EXPECT_EQ(form_->BinNoOfLabelText("Multi Bin A2-Bin 3"), 45);
    EXPECT_EQ(form_->BinNoOfLabelText("Nothing"), 0);
}

// The worker cycle reads DB94 into the model; the bin display's refresh shows the counters.
TEST_F(HandlerMultiBinPages, CountersFollowTheSoftPlc)
{
    Sim("HANDLERBIN 54 7");
    Sim("HANDLERBIN 76 3");
    Cycle();
    form_->RefreshBinCounts();
    EXPECT_EQ(Edit("meditMultiBinA3Bin2")->Text(), "7");
    EXPECT_EQ(Edit("meditMultiBinA5Bin4")->Text(), "3");
}

// Double click on a counter: from level 5, after a Yes, "UM" with module x 100 + bin, even while
// the machine runs; the soft PLC clears the counter.
TEST_F(HandlerMultiBinPages, DoubleClickClearsTheBinInTheSoftPlc)
{
    vcl::TMaskEdit* edit = Edit("meditMultiBinA3Bin2");
    Login(4);
    edit->OnDblClick(edit);
    const vcl::DialogBox refused = TakeBox();
    EXPECT_EQ(refused.text, "Master password is not valid (>= Level 5)");
    EXPECT_EQ(refused.caption, "Handler Bin - Multi Bin");

    Login(5);
    Sim("HANDLERBIN 54 7");
    link_->MachineStopped = false;
    dialogs_.answer(vcl::mrYes);
    edit->OnDblClick(edit);
    EXPECT_EQ(TakeBox().text,
              "Are you sure you want to manual clear Handler Multi Bin (Multi Bin A3-Bin 2) "
              "quantity?");
    Scans(1);
    EXPECT_EQ(LogCount("MAILBOX UM 302"), 1u);
    EXPECT_EQ(Get("DB94.DBW106"), 0) << "handler bin 54's counter";
    ASSERT_EQ(peers_.history.size(), 1u);
    EXPECT_EQ(HistoryText(peers_.history[0]),
              " manual clear Handler Bin Multi Bin A3-Bin 2 quantity.");
}

// The Clear buttons: "ALL" (the last item) with 9999, a single bin from either page with its
// code; page 2 also writes the daily log.
TEST_F(HandlerMultiBinPages, ClearButtonsOfBothPages)
{
    Login(5);
    form_->btnClearHandlerBinMultiBinQty->Click();
    EXPECT_EQ(TakeBox().text, "Please select one item");

    form_->cmbHandlerBinMultiBinNo->setItemIndex(form_->cmbHandlerBinMultiBinNo->Items()->Count() -
                                                 1);
    dialogs_.answer(vcl::mrYes);
    form_->btnClearHandlerBinMultiBinQty->Click();
    EXPECT_EQ(TakeBox().text, "Are you sure you want to clear ALL Handler Multi Bins quantity ?");
    Scans(1);
    EXPECT_EQ(LogCount("MAILBOX UM 9999"), 1u);
    EXPECT_NE(DailyLog().find("@# : Clear ALL Handler Multi Bins.\r\n"), std::string::npos);

    // Page 2 clears a bin of module A1, page 1 one of module A5.
    Select(form_->cmbHandlerBinMultiBinNo2, "Multi Bin A1-Bin 4");
    dialogs_.answer(vcl::mrYes);
    form_->btnClearHandlerBinMultiBinQty2->Click();
    dialogs_.clear();
    Scans(1);
    EXPECT_EQ(LogCount("MAILBOX UM 104"), 1u);
    EXPECT_NE(DailyLog().find("@# : Clear Handler Multi Bin (Multi Bin A1-Bin 4).\r\n"),
              std::string::npos);
    Select(form_->cmbHandlerBinMultiBinNo, "Multi Bin A5-Bin 4");
    dialogs_.answer(vcl::mrYes);
    form_->btnClearHandlerBinMultiBinQty->Click();
    dialogs_.clear();
    Scans(1);
    EXPECT_EQ(LogCount("MAILBOX UM 504"), 1u);
    std::vector<std::string> texts;
    for (const AnsiString& line : peers_.history) texts.push_back(HistoryText(line));
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "Clear ALL Handler Multi Bins",
                         "Clear Handler Multi Bin (Multi Bin A1-Bin 4).",
                         "Clear Handler Multi Bin Multi Bin A5-Bin 4 quantity.",
                     }));

    // An item whose caption changed since the list was filled names no bin.
    form_->SetBinLabelText("lblMultiBinA5Bin4", "Renamed");
    form_->btnClearHandlerBinMultiBinQty->Click();
    EXPECT_EQ(TakeBox().text, "Unable to retrieve BinNo from the selected combo box !");
}

// Retest: refused while the machine runs, for "ALL" and for a reject bin (each logged); a good
// bin of 120 units is cleared and its retest count raised by 120.
TEST_F(HandlerMultiBinPages, RetestOfAGoodBin)
{
    Login(5);
    link_->MachineStopped = false;
    form_->btnRetestBinForHandlerBinMultiBin->Click();
    const vcl::DialogBox running = TakeBox();
    EXPECT_EQ(running.text, "Retest is not allow during machine run !");
    EXPECT_EQ(running.caption, "Handler Multi Bin For Retest");
    link_->MachineStopped = true;

    Select(form_->cmbHandlerBinMultiBinNo, "ALL");
    form_->btnRetestBinForHandlerBinMultiBin->Click();
    EXPECT_EQ(TakeBox().text, "Retest is not allow for All Handler Multi Bins Option !");

    CHandlerBin* bin = handlerBins_->GetBin(54);
    bin->BinType = 2;
    Select(form_->cmbHandlerBinMultiBinNo2, "Multi Bin A3-Bin 2");
    form_->btnRetestBinForHandlerBinMultiBin2->Click();
    const vcl::DialogBox reject = TakeBox();
    EXPECT_EQ(reject.text, "Retest is not allow for Bin Reject or Undefined Bin !");
    EXPECT_EQ(reject.caption, "Handler Single Bin For Retest");

    bin->BinType = 1;
    Sim("HANDLERBIN 54 120");
    Cycle();
    Scans(1);
    ASSERT_EQ(bin->CounterCurrent, 120u);
    const int before = bin->RetestAccumulatedCounter;
    dialogs_.answer(vcl::mrYes);
    form_->btnRetestBinForHandlerBinMultiBin2->Click();
    EXPECT_EQ(TakeBox().text,
              "Are you sure want to perform Retest on Handler Multi Bin (Multi Bin A3-Bin 2) ?");
    Scans(1);
    EXPECT_EQ(LogCount("MAILBOX UM 302"), 1u);
    EXPECT_EQ(bin->RetestAccumulatedCounter, before + 120);
    const std::string log = DailyLog();
    for (const char* line : {
             "@# : Retest is not allow during machine run !\r\n",
             "@# : Retest is not allow for All Handler Multi Bins Option !\r\n",
             "@# : Retest is not allow for Bin Reject or Undefined Bin !\r\n",
             "@# : Are you sure want to perform Retest on Handler Multi Bin (Multi Bin A3-Bin 2) "
             "?\r\n",
         })
        EXPECT_NE(log.find(line), std::string::npos) << line;
    EXPECT_EQ(HistoryText(peers_.history.back()),
              "Retest on Handler Multi Bin (Multi Bin A3-Bin 2).");
}

// Manual scan of "ALL" marks every activated multi-bin, those the pages do not show too.
TEST_F(HandlerMultiBinPages, ManualScanForAllSkipsBinsSwitchedOff)
{
    Login(5);
    Select(form_->cmbHandlerBinMultiBinNo, "ALL");
    dialogs_.answer(vcl::mrYes);
    form_->btnSetManualScanBinForHandlerBinMultiBin->Click();
    EXPECT_EQ(TakeBox().text,
              "Are you sure you want to set manual scan for ALL Handler Multi Bins?");
    EXPECT_TRUE(handlerBins_->GetBin(33)->IsManualScan);
    EXPECT_TRUE(handlerBins_->GetBin(38)->IsManualScan);
    EXPECT_FALSE(handlerBins_->GetBin(45)->IsManualScan);
    EXPECT_FALSE(handlerBins_->GetBin(32)->IsManualScan);
    EXPECT_EQ(LogCount("MAILBOX UM 9999"), 0u);
}

}  // namespace
