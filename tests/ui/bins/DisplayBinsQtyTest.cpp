/*
 * Drives the machine binning form through its buttons, edits, timer and refresh calls, with real
 * model objects and a PLC link whose commands an in-process soft PLC takes. The fixture hands the
 * form its neighbours through one recording peers object; Make builds sorter and form for a
 * machine type, and a test then sets PLC memory or presses a control. Results are read back from
 * labels, message boxes, history lines and the soft PLC's command log. A command shows in that log
 * after a scan, so a press must be followed by Scans before the log is judged. The login, the
 * machine type and the scripted answers are shared state that each test sets before it acts.
 */
#include "ui/bins/DisplayBinsQty.h"

#include "core/GlobalVariable.h"
#include "model/BinSorter.h"
#include "model/HandlerBinSorter.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "platform/vcl/Screenshot.h"
#include "plc/PCPLC.h"
#include "plc/PLCHYBDB.h"
#include "plc/PLCLinkHost.h"
#include "plc/PLCReadDB53.h"
#include "sequence/CycleDisplay.h"
#include "tests/plc/SoftPlcFixture.h"

#include "tests/support/LoginDropAtBox.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// The bin display's neighbours as real objects of this test: the PLC link on the in-process soft
// PLC, the settings object, the bin model and blocks; the calls of rooms still to come are
// recorded.
class Peers : public IBinDisplayPeers, public IPLCLinkHost {
public:
    TPCPLC* PCPLC() const override { return link; }
    TGlobalVariable* GlobalVar() const override { return globals; }
    int MachineType() const override { return machineType; }
    CBinSorter* BinSorter() const override { return sorter; }
    CHandlerBinSorter* HandlerBinSorter() const override { return handlerBins; }
    CPLCHYBDB* PLCHYBDB() const override { return hyb; }
    CPLCReadDB53* PLCReadDB53() const override { return db53; }
    const TCycleDisplay* CycleDisplay() const override { return display; }
    bool BinScannerActivated() const override { return scannerActivated; }
    bool BinScanWhenMachineRunning() const override { return scanWhenRunning; }
    AnsiString BinScannerStatusText() const override { return scannerStatus; }
    // Records just the bins being marked: a call with `on` false leaves the set as it is, so a
    // test that expects a fresh set clears `manualScan` itself.
    void SetManualScanBin(unsigned bin, bool on) override
    {
        if (on) manualScan.insert(bin);
    }
    // Handed out by value, so the form works on a copy and can start the wait only through
    // EnableBinSlipTimer, which sets the flag in the peers' own record.
    TBinSlipWait BinSlipWait() const override { return binSlip; }
    void EnableBinSlipTimer() override { binSlip.TimerEnabled = true; }
    void AddHistoryLine(const AnsiString& line) override { history.push_back(line); }
    // Stands in for the alert rules: it counts the call, keeps the total it was given, and reports
    // an alert exactly when the test has put a text in `alertText`. With no text the caller's
    // string is left untouched.
    bool CheckAlert(const TYieldAlertInput& input, AnsiString& alert) override
    {
        ++alertChecks;
        alertTotal = input.Total;
        if (!alertText.empty()) alert = alertText;
        return !alertText.empty();
    }
    void PostYieldAlert(const AnsiString& alert) override { postedAlerts.push_back(alert); }

    // The pointers are borrowed. The fixture or the test owns what they name, and a null one
    // stands for a neighbour this machine does not have, as with `handlerBins`, `hyb` and `db53`
    // by default.
    TPCPLC* link = nullptr;
    TGlobalVariable* globals = nullptr;
    int machineType = 0;
    CBinSorter* sorter = nullptr;
    CHandlerBinSorter* handlerBins = nullptr;
    CPLCHYBDB* hyb = nullptr;
    CPLCReadDB53* db53 = nullptr;
    TCycleDisplay* display = nullptr;
    bool scannerActivated = false, scanWhenRunning = false;
    AnsiString scannerStatus;
    std::set<unsigned> manualScan;
    TBinSlipWait binSlip;
    std::vector<AnsiString> history;
    AnsiString alertText;
    int alertChecks = 0;
    int32_t alertTotal = 0;
    std::vector<AnsiString> postedAlerts;
};

// The PLC link's own view of the machine type (the 256-bin yield read).
class LinkHost : public IPLCLinkHost {
public:
    // Keeps a reference to the peers and reads the machine type at each call, so a later Make with
    // another type reaches the link without a new SetHost.
    explicit LinkHost(const Peers& peers) : peers_(peers) {}
    int MachineType() const override { return peers_.machineType; }

private:
    const Peers& peers_;
};

// History lines without their date and time.
std::vector<AnsiString> Actions(const std::vector<AnsiString>& lines)
{
    // Cuts each line after the five characters of its marker, so "<date and time>@# : Clear bin 7"
    // becomes "Clear bin 7". A line without the marker is kept whole, which makes a comparison
    // fail visibly instead of dropping the line.
    std::vector<AnsiString> out;
    for (const AnsiString& line : lines) {
        const size_t at = line.find("@# : ");
        out.push_back(at == AnsiString::npos ? line : line.substr(at + 5));
    }
    return out;
}

// The form under test with its surroundings. Member order matters: `host_` needs `peers_` built
// before it, and `form_`, declared last, is destroyed first, while the sorter, settings and link
// it reaches through the peers are still there.
class BinDisplay : public SoftPlcFixture {
protected:
    BinDisplay() : host_(peers_)
    {
        link_.SetHost(&host_);
        // The machine starts out stopped, because a retest is refused while it runs. Tests that
        // need a running machine switch this off themselves.
        link_.MachineStopped = true;
        peers_.link = &link_;
        peers_.globals = &globals_;
        peers_.display = &display_;
    }

    // The form of a machine type, with a sorter of its size, and the soft PLC of that size.
    TfrmDisplayBinsQty& Make(int machineType)
    {
        // The type goes into the peers before the sorter and the form are made, since the form
        // gets both through them. A second call replaces sorter and form, so a reference returned
        // by an earlier Make must not be used after it.
        peers_.machineType = machineType;
        // Types 4 and 5 have 256 bins and get the larger soft PLC. Scans, Sim and Mailbox all go
        // through `sim_`, so they follow the machine last made.
        sim_ = machineType == 4 || machineType == 5 ? &plc256_ : &plc_;
        sorter_ = std::make_unique<CBinSorter>(CBinSorter::BinCountForMachineType(machineType));
        peers_.sorter = sorter_.get();
        form_ = std::make_unique<TfrmDisplayBinsQty>(nullptr, peers_);
        return *form_;
    }

    void LogIn(int level)
    {
        // Both fields make up a login: the flag says somebody is logged in, the number says how
        // far they may go. Tests change them separately to model a log-out that keeps the level.
        globals_.PasswordOk = true;
        globals_.AccessLevel = std::int16_t(level);
    }

    // Selects the entry of the page's list and presses its button.
    void Press(vcl::TButton* button, vcl::TComboBox* list, int index)
    {
        // The entry is chosen before the click because the button's handler works on the list's
        // current selection. An index of -1 presses the button with nothing selected.
        list->setItemIndex(index);
        button->Click();
        Scans();  // the soft PLC takes what reached the mailbox
    }

    // The texts of the boxes since the last call.
    std::vector<std::pair<AnsiString, AnsiString>> Boxes()
    {
        // Reading empties the record, so two calls in a row give the boxes once and then nothing.
        // Tests that also need a box's buttons read `dialogs_.boxes()` directly and clear it
        // themselves.
        std::vector<std::pair<AnsiString, AnsiString>> out;
        for (const vcl::DialogBox& box : dialogs_.boxes()) out.emplace_back(box.caption, box.text);
        dialogs_.clear();
        return out;
    }

    // The soft PLC of the machine's size: its scans, its commands and its log.
    void Scans(int n = 1)
    {
        for (int i = 0; i < n; ++i) sim_->Scan();
    }
    std::string Sim(const std::string& command)
    {
        // A search backwards from position 0 can match only at the start, so this asks whether the
        // reply begins with "OK". A mistyped command therefore fails the test at once rather than
        // leaving the PLC in an unexpected state.
        const std::string reply = sim_->Execute(command);
        EXPECT_EQ(reply.rfind("OK", 0), 0u) << command << ": " << reply;
        return reply;
    }

    // Refused entries are kept beside the accepted ones, so an empty result means no such command
    // reached the mailbox at all, not merely that none was carried out. The log builds up until
    // "LOG CLEAR", which loops send before each case.
    std::vector<std::string> Mailbox()
    {
        std::vector<std::string> out;
        for (const std::string& entry : sim_->CommandLog())
            if (entry.rfind("MAILBOX", 0) == 0 || entry.rfind("REFUSED", 0) == 0)
                out.push_back(entry);
        return out;
    }

    // Static because it feeds the initialiser of a member, before the fixture is complete.
    // Everything but the bin count stays at the soft PLC's defaults.
    static softplc::Config Bins256()
    {
        softplc::Config config = softplc::Config::Defaults();
        config.bins = 256;
        return config;
    }

    softplc::SoftPlc plc256_{image_, Bins256()};
    // Points at the fixture's standard soft PLC until Make chooses, so Sim and Scans work even
    // before a form exists.
    softplc::SoftPlc* sim_ = &plc_;
    vcl::ScriptedDialogs dialogs_;
    Peers peers_;
    LinkHost host_;
    TPCPLC link_;
    TGlobalVariable globals_;
    TCycleDisplay display_;
    std::unique_ptr<CBinSorter> sorter_;
    std::unique_ptr<TfrmDisplayBinsQty> form_;
};

// ---- Layout per machine type ----

struct LayoutCase {
    // One machine type with what its form must show. Entries of the page vectors are in page
    // order, eight for each kind, and a page covers 32 bins.
    int type;
    std::vector<std::string> sortCaptions;  // the eight sort pages
    std::vector<bool> sortTabs;             // shown after activation
    std::vector<std::string> yieldCaptions;
    std::vector<bool> yieldTabs;
    bool abTabs;
    // Per page: the list's first entry, its size, its entry 33 ("" when none).
    std::vector<std::tuple<std::string, int, std::string>> lists;
    // Bins 70 and 200 are picked because they fall in a second drawer on some types: 70 is 6 on a
    // drawer B that starts at 65, and 200 is 72 on one that starts at 129.
    std::string label70, label200;  // number labels of bins 70 and 200
    std::string yieldCaption70;
};

const std::vector<std::string> kDesignSort = {
    "Binsorter 1-32",    "Binsorter 33-64",   "Binsorter 65-96",   "Binsorter 97-128",
    "Binsorter 129-160", "Binsorter 161-192", "Binsorter 193-224", "Binsorter 225-256"};
const std::vector<std::string> kDesignYield = {
    "Yield (1-32)",    "Yield (33-64)",   "Yield (65-96)",   "Yield (97-128)",
    "Yield (129-160)", "Yield (161-192)", "Yield (193-224)", "Yield (225-256)"};
const std::vector<bool> k128 = {true, true, true, true, false, false, false, false};
const std::vector<bool> k256 = {true, true, true, true, true, true, true, true};
// A list of 33 entries is a page's 32 bins followed by "ALL" at index 32.
const std::vector<std::tuple<std::string, int, std::string>> kDesignLists = {
    {"1", 33, ""},   {"33", 33, ""},  {"65", 33, ""},  {"97", 33, ""},
    {"129", 33, ""}, {"161", 33, ""}, {"193", 33, ""}, {"225", 33, ""}};
// Lists of 34 entries carry the whole-sorter choice at index 33, behind "ALL". The third and
// fourth pages count from 1 again because they belong to sorter B; the last four keep the design's
// entries.
const std::vector<std::tuple<std::string, int, std::string>> kTwinLists = {
    {"1", 34, "Sorter A"}, {"33", 34, "Sorter A"}, {"1", 34, "Sorter B"}, {"33", 34, "Sorter B"},
    {"129", 33, ""},       {"161", 33, ""},        {"193", 33, ""},       {"225", 33, ""}};
const std::vector<std::string> kTwinSort = {
    "Binsorter A 1-32",  "Binsorter A 33-64", "Binsorter B 1-32",  "Binsorter B 33-64",
    "Binsorter 129-160", "Binsorter 161-192", "Binsorter 193-224", "Binsorter 225-256"};

// Type 2 shares the sort pages of type 1 but keeps the plain yield captions, so its bin 70 is "6
// :" on the sort page and "Bin 70 Qty" on the yield page. Type 5 shows all eight sort pages but
// just the first four yield pages.
const LayoutCase kLayouts[] = {
    {0, kDesignSort, k128, kDesignYield, k128, false, kDesignLists, "70 :", "200 :", "Bin 70 Qty"},
    {1,
     kTwinSort,
     k128,
     {"Yield (A 1-32)", "Yield (A 33-64)", "Yield (B 1-32)", "Yield (B 33-64)", "Yield (129-160)",
      "Yield (161-192)", "Yield (193-224)", "Yield (225-256)"},
     k128,
     true,
     kTwinLists,
     "6 :",
     "200 :",
     "Bin 6 Qty"},
    {2, kTwinSort, k128, kDesignYield, k128, false, kTwinLists, "6 :", "200 :", "Bin 70 Qty"},
    {3, kDesignSort, k128, kDesignYield, k128, false, kDesignLists, "70 :", "200 :", "Bin 70 Qty"},
    {4, kDesignSort, k256, kDesignYield, k256, false, kDesignLists, "70 :", "200 :", "Bin 70 Qty"},
    {5,
     {"Binsorter A 1-32", "Binsorter A 33-64", "Binsorter A 65-96", "Binsorter A 97-128",
      "Binsorter B 1-32", "Binsorter B 33-64", "Binsorter B 65-96", "Binsorter B 97-128"},
     k256,
     kDesignYield,
     k128,
     false,
     {{"1", 34, "Sorter A"},
      {"33", 34, "Sorter A"},
      {"65", 34, "Sorter A"},
      {"97", 34, "Sorter A"},
      {"1", 34, "Sorter B"},
      {"33", 34, "Sorter B"},
      {"65", 34, "Sorter B"},
      {"97", 34, "Sorter B"}},
     "70 :",
     "72 :",
     "Bin 70 Qty"},
    // A type outside 0 to 5 keeps the design.
    {7, kDesignSort, k128, kDesignYield, k128, false, kDesignLists, "70 :", "200 :", "Bin 70 Qty"},
};

TEST_F(BinDisplay, LaysOutEachMachineType)
{
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE("machine type " + std::to_string(c.type));
        TfrmDisplayBinsQty& form = Make(c.type);
        EXPECT_EQ(form.Name(), "frmDisplayBinsQty");
        EXPECT_EQ(form.Caption(), "Machine Binning Information");
        EXPECT_EQ(form.FormStyle(), vcl::fsMDIChild);
        // Activation is called directly, as the window would on gaining the focus, because the
        // page visibility checked below is expected after it.
        form.FormActivate(&form);
        for (int p = 0; p < TfrmDisplayBinsQty::kPages; ++p) {
            SCOPED_TRACE("page " + std::to_string(p));
            EXPECT_EQ(form.ctlTabBinsorter[size_t(p)]->Caption(), c.sortCaptions[size_t(p)]);
            EXPECT_EQ(form.ctlTabBinsorter[size_t(p)]->TabVisible(), c.sortTabs[size_t(p)]);
            EXPECT_EQ(form.ctlTabYieldInfo[size_t(p)]->Caption(), c.yieldCaptions[size_t(p)]);
            EXPECT_EQ(form.ctlTabYieldInfo[size_t(p)]->TabVisible(), c.yieldTabs[size_t(p)]);
            const auto& [firstItem, size, wholeSorter] = c.lists[size_t(p)];
            vcl::TStrings& items = *form.cmbBinNo[size_t(p)]->Items();
            // Fatal on purpose: the entries at 32 and 33 are read next, and a shorter list would
            // be read past its end.
            ASSERT_EQ(items.Count(), size);
            EXPECT_EQ(items[0], firstItem);
            EXPECT_EQ(items[32], "ALL");
            if (size > 33) {
                EXPECT_EQ(items[33], wholeSorter);
            }
            EXPECT_EQ(form.cmbBinNo[size_t(p)]->ItemIndex(), -1);
        }
        // The combined pages of sorters A and B show for type 1 alone in the table.
        for (vcl::TTabSheet* ab : form.ctlTabYieldABInfo) EXPECT_EQ(ab->TabVisible(), c.abTabs);
        EXPECT_EQ(form.lblBinNos[69]->Caption(), c.label70);
        EXPECT_EQ(form.lblBinNos[199]->Caption(), c.label200);
        EXPECT_EQ(form.lblBinCaption[69]->Caption(), c.yieldCaption70);
        // No handler bins, high-yield block or bucket drawer are set up here, so the pages that
        // depend on them must stay hidden for each type.
        EXPECT_FALSE(form.ctlTabHandlerMultiBin[0]->TabVisible());
        EXPECT_FALSE(form.tsHighYieldBin1to20->TabVisible());
        EXPECT_FALSE(form.ctlTabPrevBinSorterInfo->TabVisible());
        // The operator lands on a page that is offered.
        ASSERT_NE(form.ctlPageControl->ActivePage(), nullptr);
        EXPECT_TRUE(form.ctlPageControl->ActivePage()->TabVisible());

        const AnsiString shot = "DisplayBinsQty-type" + std::to_string(c.type) + ".png";
        ASSERT_TRUE(vcl::SaveScreenshot(form, shot));
        // A size above 1000 bytes shows that a picture was really written; what is in the picture
        // is not compared.
        EXPECT_GT(rtl::ReadWholeFile(shot).size(), 1000u);
        form.ctlPageControl->setActivePage(form.ctlTabYieldInfo[0]);
        const AnsiString yieldShot = "DisplayBinsQty-yield-type" + std::to_string(c.type) + ".png";
        ASSERT_TRUE(vcl::SaveScreenshot(form, yieldShot));
        EXPECT_GT(rtl::ReadWholeFile(yieldShot).size(), 1000u);
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(BinDisplay, DescriptionsOfTheDrawers)
{
    TfrmDisplayBinsQty& twin = Make(1);
    // Captions are compared exactly, trailing blank included. Some of these texts end in a blank
    // and others do not, so tidying one in the form breaks the test.
    EXPECT_EQ(twin.lblBinDesc[1]->Caption(), "33 to 64 Bin Sorter Containers/ Tubes Quantity ");
    EXPECT_EQ(twin.lblBinDesc[2]->Caption(), "1 to 32 Bin Sorter B Containers/ Tubes Quantity");
    EXPECT_EQ(twin.lblBinDesc[3]->Caption(), "33 to 64 Bin Sorter B Containers/ Tubes Quantity");
    TfrmDisplayBinsQty& dual = Make(5);
    EXPECT_EQ(dual.lblBinDesc[0]->Caption(), "1 to 32 Bin Sorter Containers/ Tubes Quantity ");
    EXPECT_EQ(dual.lblBinDesc[3]->Caption(), "97 to 128 Bin Sorter A Containers/ Tubes Quantity");
    EXPECT_EQ(dual.lblBinDesc[4]->Caption(), "1 to 32 Bin Sorter B Containers/ Tubes Quantity");
    EXPECT_EQ(dual.lblBinDesc[7]->Caption(), "97 to 128 Bin Sorter B Containers/ Tubes Quantity");
    // The number starts again at drawer B: bin 129 has index 128 and reads "1 :", and bin 256
    // reads 256 - 128 = "128 :".
    EXPECT_EQ(dual.lblBinNos[128]->Caption(), "1 :");
    EXPECT_EQ(dual.lblBinNos[255]->Caption(), "128 :");
}

TEST_F(BinDisplay, HandlerMultiBinsTakeThePlaceOfTheSortPages)
{
    CHandlerBinSorter handlerBins(82);
    // Both switches are set before the first activation. `Activated` and `ActivateRetest` are on
    // together, so the test covers the combination and not each switch by itself.
    handlerBins.Activated = true;
    handlerBins.ActivateRetest = true;
    peers_.handlerBins = &handlerBins;
    for (int type : {1, 4, 5}) {
        SCOPED_TRACE(type);
        TfrmDisplayBinsQty& form = Make(type);
        form.FormActivate(&form);
        for (vcl::TTabSheet* tab : form.ctlTabBinsorter) EXPECT_FALSE(tab->TabVisible());
        // Type 4 is the telling case: without handler bins it shows all eight yield pages, so
        // hiding the last four is the handler bins' doing. Types 1 and 5 hide them anyway.
        for (int p = 4; p < 8; ++p) EXPECT_FALSE(form.ctlTabYieldInfo[size_t(p)]->TabVisible());
        for (vcl::TTabSheet* tab : form.ctlTabHandlerMultiBin) EXPECT_TRUE(tab->TabVisible());
        EXPECT_TRUE(form.cmbHandlerBinMultiBinNo->Visible());
        EXPECT_TRUE(form.btnClearHandlerBinMultiBinQty2->Visible());
        EXPECT_TRUE(form.btnRetestBinForHandlerBinMultiBin->Visible());
        EXPECT_FALSE(form.btnUpdateHandlerBinMultiBin->Visible());
    }
    // The hidden drawer-B pages still carry their captions.
    EXPECT_EQ(form_->ctlTabBinsorter[4]->Caption(), "Binsorter B 1-32");
}

TEST_F(BinDisplay, ActivationShowsWhatTheSettingsSwitchOn)
{
    TfrmDisplayBinsQty& form = Make(0);
    form.FormActivate(&form);
    // The peers' status text is still empty here, and anything short of a connected status has to
    // read as disconnected and not ready.
    EXPECT_EQ(form.lblActivate->Caption(), "Disconnect");
    EXPECT_EQ(form.lblCondition->Caption(), "Not Ready");
    EXPECT_FALSE(form.grpLastScanInfo->Visible());
    for (vcl::TButton* b : form.btnRetestBin) EXPECT_FALSE(b->Visible());
    for (vcl::TButton* b : form.btnSetManualScanBin) EXPECT_FALSE(b->Visible());

    peers_.scannerStatus = "Status:Connected";
    peers_.scannerActivated = true;
    // The three features are switched together, and the second activation has to pick them up: the
    // form reads them each time it is activated, not once when it is built.
    sorter_->ActivateTestRejectBinRetest = true;
    globals_.ActivateBucketDrawer = true;
    form.FormActivate(&form);
    EXPECT_EQ(form.lblActivate->Caption(), "Connected");
    EXPECT_EQ(form.lblCondition->Caption(), "Ready");
    EXPECT_TRUE(form.grpLastScanInfo->Visible());
    for (vcl::TButton* b : form.btnRetestBin) EXPECT_TRUE(b->Visible());
    for (vcl::TButton* b : form.btnSetManualScanBin) EXPECT_TRUE(b->Visible());
    EXPECT_TRUE(form.ctlTabPrevBinSorterInfo->TabVisible());

    // Switched off again: the page buttons once shown stay, the rest follows.
    peers_.scannerStatus = "Status:Not Connected";
    peers_.scannerActivated = false;
    sorter_->ActivateTestRejectBinRetest = false;
    globals_.ActivateBucketDrawer = false;
    form.FormActivate(&form);
    EXPECT_EQ(form.lblActivate->Caption(), "Disconnect");
    EXPECT_FALSE(form.grpLastScanInfo->Visible());
    for (vcl::TButton* b : form.btnRetestBin) EXPECT_TRUE(b->Visible());
    for (vcl::TButton* b : form.btnSetManualScanBin) EXPECT_TRUE(b->Visible());
    EXPECT_FALSE(form.ctlTabPrevBinSorterInfo->TabVisible());

    // Starts as caFree so that the check proves the handler changed it. A form left at caFree
    // would be destroyed on closing, along with the counts and lists it shows.
    vcl::TCloseAction action = vcl::caFree;
    form.FormClose(&form, action);
    EXPECT_EQ(action, vcl::caMinimize);
    // "Close Form" minimises the window; nothing is freed or hidden.
    form.Show();
    form.btnClose->Click();
    EXPECT_EQ(form.WindowState(), vcl::wsMinimized);
    EXPECT_TRUE(form.Visible());
}

TEST_F(BinDisplay, HighYieldPagesFollowTheBlocksMode)
{
    CPLCHYBDB hyb;
    peers_.hyb = &hyb;
    TfrmDisplayBinsQty& form = Make(0);
    // Set after the form was built, so the page can appear only if activation reads the block
    // afresh.
    hyb.Activated = true;
    form.FormActivate(&form);
    EXPECT_TRUE(form.tsHighYieldBin1to20->TabVisible());
    EXPECT_FALSE(form.tsHYB->TabVisible());
    // The manual assignment swaps the pages: the 1 to 20 page gives way to the two HYB pages, and
    // they are not offered side by side.
    hyb.ActivateHYBManualAssignTestBinNo = true;
    form.FormActivate(&form);
    EXPECT_FALSE(form.tsHighYieldBin1to20->TabVisible());
    EXPECT_TRUE(form.tsHYB->TabVisible());
    EXPECT_TRUE(form.tsHYB2->TabVisible());

    // Levels 7 and 8 are the two sides of the limit. The group does not follow a login by itself
    // here; UpdateHYBPreRunAccess has to be called after each change.
    LogIn(7);
    form.UpdateHYBPreRunAccess();
    EXPECT_FALSE(form.grpHighYieldBinPreRun->Enabled());
    LogIn(8);
    form.UpdateHYBPreRunAccess();
    EXPECT_TRUE(form.grpHighYieldBinPreRun->Enabled());
}

// ---- Counts and yields ----

TEST_F(BinDisplay, CountEditsShowWhatTheCycleHandedOn)
{
    TfrmDisplayBinsQty& form = Make(0);
    // Edits are indexed from 0, so [6] is bin 7 and [127] is bin 128, the last one of this
    // machine.
    display_.txtMEditSortBinQty[6] = "12";
    display_.txtMEditSortBinQty[127] = "3000";
    form.tmrBinRefresh->OnTimer(form.tmrBinRefresh);
    EXPECT_EQ(form.txtMEditSortBinQty[6]->Text(), "12");
    EXPECT_EQ(form.txtMEditSortBinQty[127]->Text(), "3000");
    // A count that falls back to "0" is shown like any other and must not be mistaken for "nothing
    // handed on". The direct refresh is expected to give what the timer gives.
    display_.txtMEditSortBinQty[6] = "0";
    form.RefreshBinCounts();
    EXPECT_EQ(form.txtMEditSortBinQty[6]->Text(), "0");
}

TEST_F(BinDisplay, YieldsFromTheYieldBlock)
{
    TfrmDisplayBinsQty& form = Make(0);
    // Bin n of the first group lies at 4 * (n - 1), so bin 2 is at byte 4 and bin 19 at 72. With a
    // total of 3, bins 1 and 2 must read 1/3 = 33.33 and 2/3 = 66.67, rounded to two places.
    Set("DB3.DBD84", 3);  // total
    Set("DB3.DBD0", 1);   // bin 1
    Set("DB3.DBD4", 2);   // bin 2
    Set("DB3.DBD88", 1);  // tape station 1
    // All bits set, to show that the cycle counter is read without sign: 4294967295, not -1. The
    // bin counts, by contrast, are signed.
    Set("DB3.DBD112", 0xFFFFFFFF);
    Set("DB3.DBD116", 7);
    AnsiString alert;
    EXPECT_FALSE(form.RefreshYieldPages(alert));
    EXPECT_EQ(form.lblBin[0]->Caption(), "1");
    EXPECT_EQ(form.lblpBin[0]->Caption(), "33.33");
    EXPECT_EQ(form.lblpBin[1]->Caption(), "66.67");
    EXPECT_EQ(form.lblpBin[2]->Caption(), "0.00");
    EXPECT_EQ(form.lblTotal->Caption(), "3");
    EXPECT_EQ(form.lblpTS[0]->Caption(), "33.33");
    EXPECT_EQ(form.lblMachineCycles0->Caption(), "4294967295");
    EXPECT_EQ(form.lblMachineCycles1->Caption(), "7");
    EXPECT_EQ(peers_.alertChecks, 1);
    EXPECT_EQ(peers_.alertTotal, 3);

    // Bin 19 and its sorter-B twin 83 over a total of 200; a bin equal to the total; a negative
    // count; a tape station at 1 of 8.
    Set("DB3.DBD84", 200);
    Set("DB3.DBD72", 10);                                      // bin 19
    // Bins from 21 on follow at 120 + 4 * (n - 21), which puts bin 83 at 120 + 248 = 368. Bin 83
    // is 19 + 64, so both end up in the combined label: 10 + 30 = 40, and 40 of 200 is 20.00.
    Set("DB3.DBD" + std::to_string(120 + 4 * (83 - 21)), 30);  // bin 83
    Set("DB3.DBD" + std::to_string(120 + 4 * (100 - 21)), 200);
    // As a signed value this is -2, and -2 of 200 gives -1.00: a negative count is shown as it is,
    // not cut to zero.
    Set("DB3.DBD4", 0xFFFFFFFE);  // bin 2 at -2
    peers_.alertText = "Yield alert";
    EXPECT_TRUE(form.RefreshYieldPages(alert));
    EXPECT_EQ(alert, "Yield alert");
    EXPECT_EQ(form.lblBinAB[18]->Caption(), "40");
    EXPECT_EQ(form.lblpBinAB[18]->Caption(), "20.00");
    EXPECT_EQ(form.lblpBin[99]->Caption(), "100.00");
    EXPECT_EQ(form.lblBin[1]->Caption(), "-2");
    EXPECT_EQ(form.lblpBin[1]->Caption(), "-1.00");
    // Only the total changes. Tape station 1 still holds 1 from the first part, so its yield
    // becomes 1/8 = 12.50.
    Set("DB3.DBD84", 8);
    EXPECT_TRUE(form.RefreshYieldPages(alert));
    EXPECT_EQ(form.lblpTS[0]->Caption(), "12.50");
    // The refresh button's check consumes the alert too, so it posts it as the cycle does.
    EXPECT_TRUE(peers_.postedAlerts.empty());
    // RefreshYieldPages returns the alert to its caller and posts nothing, as the empty list above
    // shows. The button has no cycle behind it to do the posting, so its handler must.
    form.btnExecuteClick(nullptr);
    EXPECT_EQ(peers_.postedAlerts, std::vector<AnsiString>{"Yield alert"});
    // 128-bin machines leave bins 129 to 256 alone.
    EXPECT_EQ(form.lblBin[128]->Caption(), "0");
    EXPECT_EQ(form.lblpBin[128]->Caption(), "NA");

    // A total of 0 or below: the quantities still, "NA" for every yield, the cycles kept.
    for (long total : {0L, 0xFFFFFFFFL}) {
        // 0xFFFFFFFF is read as -1 here. Both totals would make a percentage meaningless, and zero
        // would also divide by zero, so yields turn to "NA" and the alert check is skipped.
        Set("DB3.DBD84", total);
        Set("DB3.DBD116", 9);
        const int checks = peers_.alertChecks;
        EXPECT_FALSE(form.RefreshYieldPages(alert));
        EXPECT_EQ(peers_.alertChecks, checks);
        EXPECT_EQ(form.lblBin[18]->Caption(), "10");
        EXPECT_EQ(form.lblpBin[18]->Caption(), "NA");
        EXPECT_EQ(form.lblpBinAB[18]->Caption(), "NA");
        EXPECT_EQ(form.lblpTS[0]->Caption(), "NA");
        EXPECT_EQ(form.lblpGT20->Caption(), "NA");
        // The block now holds 9, yet the label keeps the 7 of the last refresh with a usable
        // total.
        EXPECT_EQ(form.lblMachineCycles1->Caption(), "7");
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(BinDisplay, TheSingleSorterOf256BinsReadsAllItsBins)
{
    for (int type : {4, 5}) {
        SCOPED_TRACE(type);
        TfrmDisplayBinsQty& form = Make(type);
        Set("DB3.DBD84", 100);
        // Bins from 129 on start at 556, so bin 200 lies at 556 + 4 * 71 = 840. Type 5 has the
        // value in its block as well but leaves the label at "0" and "NA", in line with the four
        // yield pages it offers.
        Set("DB3.DBD" + std::to_string(556 + 4 * (200 - 129)), 25);  // bin 200
        AnsiString alert;
        form.RefreshYieldPages(alert);
        EXPECT_EQ(form.lblBin[199]->Caption(), type == 4 ? "25" : "0");
        EXPECT_EQ(form.lblpBin[199]->Caption(), type == 4 ? "25.00" : "NA");
    }
}

TEST_F(BinDisplay, AFailedYieldReadChangesNoLabel)
{
    TfrmDisplayBinsQty& form = Make(0);
    Set("DB3.DBD84", 50);
    Set("DB3.DBD0", 5);
    AnsiString alert;
    form.RefreshYieldPages(alert);
    // The block is made unreadable before bin 1 changes to 9, so a label that still says 5 proves
    // the failed read was not shown.
    Sim("FAULT DB3 UNREADABLE");
    Set("DB3.DBD0", 9);
    // The wait is for more than 49 units, and the last good total was 50. The timer can therefore
    // start only if the form goes on to compare that older total after the failed read.
    peers_.binSlip = {true, true, 49, false};
    EXPECT_FALSE(form.RefreshYieldPages(alert));
    EXPECT_EQ(form.lblBin[0]->Caption(), "5");
    EXPECT_EQ(Boxes(), (std::vector<std::pair<AnsiString, AnsiString>>{
                           {"PLC - Yield Data", "Not able to retrieve yield data !"}}));
    // The bin-slip wait still starts from the last total read.
    EXPECT_TRUE(peers_.binSlip.TimerEnabled);
}

TEST_F(BinDisplay, BinSlipTimerStartsOnceTheTotalPassesTheUnitCount)
{
    TfrmDisplayBinsQty& form = Make(0);
    AnsiString alert;
    struct Case {
        long total;
        TBinSlipWait wait;
        bool enabled;
    } cases[] = {
        {100, {true, true, 100, false}, false},
        {101, {true, true, 100, false}, true},
        {101, {true, false, 100, false}, false},
        {101, {false, true, 100, false}, false},
        {101, {true, true, 100, true}, true},
        // Compared without sign: a negative total is a very large one.
        {-1, {true, true, 100, false}, true},
    };
    // Reaching the unit count is not enough: 100 against 100 leaves the timer off and 101 starts
    // it. Both leading flags must be set, and a timer that already runs stays on.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        // The mask keeps the low 32 bits of a `long`, so -1 reaches the block as 4294967295, which
        // is greater than 100 in the unsigned comparison.
        Set("DB3.DBD84", c.total & 0xFFFFFFFF);
        peers_.binSlip = c.wait;
        form.RefreshYieldPages(alert);
        EXPECT_EQ(peers_.binSlip.TimerEnabled, c.enabled);
    }
}

TEST_F(BinDisplay, TestResultLabelsFromDB53)
{
    TfrmDisplayBinsQty& form = Make(0);
    form.RefreshPLCCounterLabels();
    for (vcl::TStaticText* l : form.lblTestBin) EXPECT_EQ(l->Caption(), "NA");
    // Three stages are told apart: no block at all, a block that is not activated, and an
    // activated one. The first two give "NA", so a missing reading is not shown as a count of 0.
    CPLCReadDB53 db53;
    peers_.db53 = &db53;
    form.RefreshPLCCounterLabels();
    for (vcl::TStaticText* l : form.lblTestBin) EXPECT_EQ(l->Caption(), "NA");
    db53.Activated = true;
    // Each result is a 16-bit word, so label i reads byte 100 + 2 * i and byte 110 is label 5. The
    // value 0xFFFF must show as 65535, without sign.
    Set("DB53.DBW100", 0xFFFF);
    Set("DB53.DBW110", 42);
    // The test reads the block itself before it refreshes the labels, and stops if that read
    // fails, since the values below would then mean nothing.
    ASSERT_TRUE(db53.RefreshDB53());
    form.RefreshPLCCounterLabels();
    EXPECT_EQ(form.lblTestBin[0]->Caption(), "65535");
    EXPECT_EQ(form.lblTestBin[1]->Caption(), "0");
    EXPECT_EQ(form.lblTestBin[5]->Caption(), "42");
}

// ---- Clearing ----

TEST_F(BinDisplay, PageClearsReachTheSoftPlc)
{
    // A single bin is sent as 32 * page + index + 1: page 2, index 5 gives 70, which type 1 calls
    // B6. "ALL" sends one more than the machine's bins, 129 or 257, whichever page it is pressed
    // on. On type 5 pages 0 to 3 are sorter A and 4 to 7 sorter B.
    struct Case {
        int type, page, index;
        const char* question;
        const char* mailbox;
        const char* history;
    } cases[] = {
        {0, 0, 32, "Are you sure you want to clear ALL bins quantities?", "MAILBOX US 129",
         "Clear ALL Bins"},
        {4, 2, 32, "Are you sure you want to clear ALL bins quantities?", "MAILBOX US 257",
         "Clear ALL Bins"},
        {5, 5, 32, "Are you sure you want to clear ALL bins quantities?", "MAILBOX US 257",
         "Clear ALL Bins"},
        {1, 2, 5, "Are you sure you want to clear Bin B6 quantity?", "MAILBOX US 70",
         "Clear bin B6"},
        {5, 0, 6, "Are you sure you want to clear Bin A7 quantity?", "MAILBOX US 7",
         "Clear bin A7"},
        {0, 0, 6, "Are you sure you want to clear Bin 7 quantity?", "MAILBOX US 7", "Clear bin 7"},
        {1, 2, 33, "Are you sure you want to clear All Sorter B quantities?", "MAILBOX US 16945",
         "Clear bins for sorter B"},
        {5, 2, 33, "Are you sure you want to clear All Sorter A quantities?", "MAILBOX US 16689",
         "Clear bins for sorter A"},
        {5, 4, 33, "Are you sure you want to clear All Sorter B quantities?", "MAILBOX US 16945",
         "Clear bins for sorter B"},
        {2, 3, 33, "Are you sure you want to clear All Sorter B quantities?", "MAILBOX US 16945",
         "Clear bins for sorter B"},
    };
    LogIn(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.page) + " " +
                     std::to_string(c.index));
        TfrmDisplayBinsQty& form = Make(c.type);
        // The command log and the history outlive the form made for a case, so both are emptied;
        // otherwise the exact one-entry comparisons below would see the earlier cases too.
        Sim("LOG CLEAR");
        peers_.history.clear();
        dialogs_.answer(vcl::mrYes);
        Press(form.btnClearBinQty[size_t(c.page)], form.cmbBinNo[size_t(c.page)], c.index);
        const auto boxes = dialogs_.boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.question);
        // A Yes/No box, not a plain OK, so that the operator can back out of a clear.
        EXPECT_EQ(boxes[0].buttons, (vcl::TMsgDlgButtons{vcl::mbYes, vcl::mbNo}));
        dialogs_.clear();
        EXPECT_EQ(Mailbox(), std::vector<std::string>{c.mailbox});
        EXPECT_EQ(Actions(peers_.history), std::vector<AnsiString>{c.history});
        // The selection stays for the next clear.
        EXPECT_EQ(form.cmbBinNo[size_t(c.page)]->ItemIndex(), c.index);
    }
}

TEST_F(BinDisplay, PageClearRefusals)
{
    TfrmDisplayBinsQty& form = Make(0);
    using Boxed = std::vector<std::pair<AnsiString, AnsiString>>;
    // Nobody logged in, then level 4: the level box, even with nothing selected.
    Press(form.btnClearBinQty[0], form.cmbBinNo[0], -1);
    // The order of the checks shows here: with too low a level the selection is not looked at, and
    // the same box appears whether or not a bin is chosen.
    LogIn(4);
    Press(form.btnClearBinQty[1], form.cmbBinNo[1], 3);
    EXPECT_EQ(Boxes(), (Boxed{{"Sorting Bin", "Master password is not valid (>= Level 5)"},
                              {"Sorting Bin", "Master password is not valid (>= Level 5)"}}));
    LogIn(5);
    Press(form.btnClearBinQty[0], form.cmbBinNo[0], -1);
    EXPECT_EQ(Boxes(), (Boxed{{"Sorting Bin", "Please select one item"}}));
    // No to the question: nothing sent, nothing written.
    dialogs_.answer(vcl::mrNo);
    Press(form.btnClearBinQty[0], form.cmbBinNo[0], 32);
    // Throws away the question's box, so that the next reading starts empty.
    Boxes();
    EXPECT_TRUE(Mailbox().empty());
    EXPECT_TRUE(peers_.history.empty());

    // The mailbox still holds a command: the clears are refused, and a refused clear is no
    // clear in the history.
    Sim("MAILBOX BUSY");
    // Another command fills the mailbox first. With the soft PLC told to stay busy it is not
    // taken, and the clears that follow find no room.
    link_.SendUpdateBinNoCommand();
    Scans();
    // The whole machine, one bin and one sorter are tried in turn. Entry 33 exists only on a twin
    // sorter's list, hence the new form of type 1; from there on `form_` must be used, as the
    // earlier reference is gone.
    for (int index : {32, 4, 33}) {
        SCOPED_TRACE(index);
        if (index == 33) {
            Make(1);
        }
        dialogs_.answer(vcl::mrYes);
        Press(form_->btnClearBinQty[0], form_->cmbBinNo[0], index);
        const Boxed boxes = Boxes();
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[1], (std::pair<AnsiString, AnsiString>{"Manual Mode",
                                                               "Send command unsuccessful !"}));
    }
    EXPECT_TRUE(peers_.history.empty());
}

TEST_F(BinDisplay, UpdateBinNumbersNeedsNoLogin)
{
    TfrmDisplayBinsQty& form = Make(0);
    // No LogIn comes before this press, and the sixth page's button is used although type 0 hides
    // that page: the command does not depend on the page.
    form.btnUpdateBinNo[5]->Click();
    Scans();
    EXPECT_EQ(Mailbox(), std::vector<std::string>{"MAILBOX UB 0"});
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(BinDisplay, CountEditClearsOneBinAndMarksItForAManualScan)
{
    struct Case {
        int type;
        unsigned bin;
        const char* question;
    } cases[] = {
        {1, 65, "Clear Bin B1 quantity?"},
        {5, 200, "Clear Bin B72 quantity?"},
        {4, 200, "Clear Bin 200 quantity?"},
        {0, 23, "Clear Bin 23 quantity?"},
    };
    LogIn(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bin);
        // The question uses the drawer's own number while the command uses the machine's: bin 200
        // is asked about as B72 on type 5 and as 200 on type 4, and "US 200" is sent for both.
        TfrmDisplayBinsQty& form = Make(c.type);
        Sim("LOG CLEAR");
        peers_.manualScan.clear();
        dialogs_.answer(vcl::mrYes);
        vcl::TMaskEdit* edit = form.txtMEditSortBinQty[c.bin - 1];
        // Bin 23 answers a single click, the others a double one.
        (c.bin == 23 ? edit->OnClick : edit->OnDblClick)(edit);
        Scans();
        const auto boxes = dialogs_.boxes();
        dialogs_.clear();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.question);
        EXPECT_EQ(Mailbox(), std::vector<std::string>{"MAILBOX US " + std::to_string(c.bin)});
        // A cleared bin is also marked for a manual scan, which the page clears' test does not
        // look at. No history line is written on this path.
        EXPECT_EQ(peers_.manualScan, std::set<unsigned>{c.bin});
    }
    EXPECT_TRUE(peers_.history.empty());
    // Index 23 is bin 24, next to bin 23. It has no single-click handler, so a stray click there
    // cannot start a clear.
    EXPECT_FALSE(form_->txtMEditSortBinQty[23]->OnClick);

    // The bin-slip feature on: a double click does nothing at all.
    peers_.binSlip.Activated = true;
    form_->txtMEditSortBinQty[9]->OnDblClick(form_->txtMEditSortBinQty[9]);
    EXPECT_TRUE(Boxes().empty());
    // Level 4: the level box and nothing sent.
    peers_.binSlip.Activated = false;
    LogIn(4);
    Sim("LOG CLEAR");
    // Called directly, without an edit, to show that the level is checked inside the clear itself
    // and not just in the click handlers.
    form_->ClearSortBin(10);
    Scans();
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_TRUE(Mailbox().empty());
}

// The counter clears ask level 5 at the press; a log-out or a lower login while their question
// waits leaves one without it to answer: nothing reaches the soft PLC, and the level's box says
// why.
TEST_F(BinDisplay, AClearAnsweredAfterTheLevelDroppedSendsNothing)
{
    // Needed by the third case: the high-yield can's clear works on this block, while the first
    // two go to the sort bins.
    CPLCHYBDB hyb;
    peers_.hyb = &hyb;
    struct Case {
        const char* question;
        const char* caption;
        std::function<void(TfrmDisplayBinsQty&)> press;
    };
    const Case cases[] = {
        {"Clear Bin 23 quantity?", "Sorting Bin",
         [](TfrmDisplayBinsQty& f) {
             f.txtMEditSortBinQty[22]->OnClick(f.txtMEditSortBinQty[22]);
         }},
        {"Are you sure you want to clear Bin 7 quantity?", "Sorting Bin",
         [](TfrmDisplayBinsQty& f) {
             f.cmbBinNo[0]->setItemIndex(6);
             f.btnClearBinQty[0]->Click();
         }},
        {"Clear HYB Can H 3 quantity?", "HYB",
         [](TfrmDisplayBinsQty& f) { f.ClearHighYieldBinCan(3); }},
    };
    for (const Case& c : cases) {
        // Either half of the login is enough to lose the right: once the flag goes and the level
        // with it, once somebody stays logged in at level 4, just under the limit.
        for (const bool loggedOut : {true, false}) {
            SCOPED_TRACE(std::string(c.question) + (loggedOut ? ", logged out" : ", level 4"));
            LogIn(5);
            TfrmDisplayBinsQty& form = Make(0);
            Sim("LOG CLEAR");
            dialogs_.clear();
            dialogs_.answer(vcl::mrYes);
            // Changes the login at the moment the box with this question is up. The check at the
            // press has passed by then at level 5 and the scripted answer is still Yes, so only a
            // second check after the answer can stop the command.
            kvtest::LoginDropAtBox drop(c.question, [&] {
                globals_.PasswordOk = !loggedOut;
                globals_.AccessLevel = loggedOut ? 0 : 4;
            });
            c.press(form);
            Scans();
            // Without this the test could pass although the login never changed, for instance
            // after the question's wording was altered.
            EXPECT_TRUE(drop.Dropped());
            const auto boxes = Boxes();
            // Two boxes in this order, the question and then the refusal, show that the level was
            // asked again after the Yes.
            ASSERT_EQ(boxes.size(), 2u);
            EXPECT_EQ(boxes[0].second, c.question);
            EXPECT_EQ(boxes[1], (std::pair<AnsiString, AnsiString>{
                                    c.caption, "Master password is not valid (>= Level 5)"}));
            EXPECT_TRUE(Mailbox().empty());
        }
    }
}

// The " HYB PreRun " group is enabled for level 8 when a login changes through the File menu;
// an editor's close ends the login and keeps the level, another login or the automatic log-off
// come from elsewhere. Its Save asks the one pressing, and the one answering "Save all Setting
// ?": nothing reaches DB88 or the block's settings.
TEST_F(BinDisplay, TheHybPreRunSaveIsForLevelEightOfTheOneWhoPresses)
{
    CPLCHYBDB hyb;
    peers_.hyb = &hyb;
    TfrmDisplayBinsQty& form = Make(0);
    hyb.Activated = true;
    // A value different from the 123 typed later, so that a setting taken by mistake is noticed.
    hyb.PreRunSetting = 100;
    form.FormActivate(&form);
    // What each refusal must leave behind: the level's box as the last one, the old setting, and a
    // group that is disabled again. Because the group is switched off, each later step has to log
    // in and call UpdateHYBPreRunAccess before it can save.
    const auto refused = [&](const char* how) {
        SCOPED_TRACE(how);
        EXPECT_EQ(Boxes().back(),
                  (std::pair<AnsiString, AnsiString>{"High Yield Bin - Setting",
                                                     "Master password is not valid (>= Level 8)"}));
        EXPECT_EQ(hyb.PreRunSetting, 100);
        EXPECT_FALSE(form.grpHighYieldBinPreRun->Enabled());
    };
    // An editor's close: the level stays 8, the login is gone.
    LogIn(8);
    form.UpdateHYBPreRunAccess();
    ASSERT_TRUE(form.grpHighYieldBinPreRun->Enabled());
    form.meHighYieldBinPreRunSettingQty->setText("0123");
    // Only the flag is dropped. AccessLevel is still 8 and the group is still enabled, so a check
    // of the level alone would let this save through.
    globals_.PasswordOk = false;
    dialogs_.answer(vcl::IDOK);
    form.BtnSaveMouseUp();
    refused("before the press");
    // A lower login while the question waits.
    LogIn(8);
    form.UpdateHYBPreRunAccess();
    form.meHighYieldBinPreRunSettingQty->setText("0123");
    dialogs_.answer(vcl::IDOK);
    {
        // Here the press itself is made at level 8 and is allowed; the login falls to 5 while the
        // question waits, and the answer is OK.
        kvtest::LoginDropAtBox drop("Save all Setting ?", [&] { LogIn(5); });
        form.BtnSaveMouseUp();
        EXPECT_TRUE(drop.Dropped());
    }
    refused("while the question waits");
    // At level 8 the setting is taken.
    LogIn(8);
    form.UpdateHYBPreRunAccess();
    form.meHighYieldBinPreRunSettingQty->setText("0123");
    dialogs_.answer(vcl::IDOK);
    form.BtnSaveMouseUp();
    // "0123" is taken as the decimal 123, the leading zero being padding of the edit.
    EXPECT_EQ(hyb.PreRunSetting, 123);
}

// ---- Retest ----

class Retest : public BinDisplay {
protected:
    // A reject bin with units, on a machine of the type.
    TfrmDisplayBinsQty& Machine(int type, unsigned rejectBin)
    {
        TfrmDisplayBinsQty& form = Make(type);
        // The kind decides whether a bin may be retested: without this mark it counts as a good or
        // undefined bin and the retest is refused.
        sorter_->GetBin(rejectBin)->SetKind(2, "R");
        return form;
    }
    // Puts the units straight into the model, without the soft PLC or a counter read, so the count
    // stays put until a test changes it.
    void Count(unsigned bin, uint32_t units) { sorter_->GetBin(bin)->SetCurrentCounter(units); }
};

TEST_F(Retest, SendsTheBinBackAndCountsItsUnits)
{
    LogIn(5);
    struct Case {
        // `bin` is the machine's number and `kindBin` the one whose kind is looked up. In drawer B
        // they differ: B5 on type 1 is bin 69 with the kind of bin 5, and B1 on type 5 is bin 129
        // with the kind of bin 1.
        int type, page, index;
        unsigned bin, kindBin;
        const char* label;
    } cases[] = {
        {1, 2, 4, 69, 5, "B5"},
        {5, 4, 0, 129, 1, "B1"},
        {0, 0, 9, 10, 10, "10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TfrmDisplayBinsQty& form = Machine(c.type, c.kindBin);
        Count(c.bin, 17);
        // Taken before the press, so the check below is on the 17 units added and not on an
        // absolute total.
        const int before = sorter_->GetBin(c.bin)->RetestAccumulatedCounter;
        Sim("LOG CLEAR");
        peers_.history.clear();
        dialogs_.answer(vcl::mrYes);
        Press(form.btnRetestBin[size_t(c.page)], form.cmbBinNo[size_t(c.page)], c.index);
        const auto boxes = dialogs_.boxes();
        dialogs_.clear();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text,
                  AnsiString("Are you sure want to perform Retest on Bin ") + c.label + " ?");
        // A retest sends the same command as a clear of that bin; what sets it apart is the units
        // added to the model's retest counter.
        EXPECT_EQ(Mailbox(), std::vector<std::string>{"MAILBOX US " + std::to_string(c.bin)});
        const CBin& b = *sorter_->GetBin(c.bin);
        EXPECT_EQ(b.RetestAccumulatedCounter, before + 17);
        EXPECT_EQ(b.CounterCurrent, 17u) << "the count changes only with the next counter read";
        EXPECT_EQ(Actions(peers_.history),
                  std::vector<AnsiString>{AnsiString("Retest on Bin ") + c.label});
        EXPECT_EQ(form.txtMEditSortBinQty[c.bin - 1]->Color(), vcl::clInfoBk);
    }
}

TEST_F(Retest, Refusals)
{
    using Boxed = std::vector<std::pair<AnsiString, AnsiString>>;
    // Type 1 with bin 3 as its one marked reject bin: entry 2 can be retested, and its neighbour,
    // entry 3, serves for the refusals.
    TfrmDisplayBinsQty& form = Machine(1, 3);
    // Level 4, while the machine runs: the level box and no line.
    LogIn(4);
    link_.MachineStopped = false;
    Press(form.btnRetestBin[0], form.cmbBinNo[0], 2);
    EXPECT_EQ(Boxes(),
              (Boxed{{"Sorting Bin For Retest", "Master password is not valid (>= Level 5)"}}));
    LogIn(5);
    // Nothing is selected either, yet the box speaks of the running machine. Together with the
    // press before it this fixes the order of the checks: level, then machine, then selection.
    Press(form.btnRetestBin[2], form.cmbBinNo[2], -1);
    EXPECT_EQ(Boxes(),
              (Boxed{{"Sorting Bin B For Retest", "Retest is not allow during machine run !"}}));
    link_.MachineStopped = true;
    Press(form.btnRetestBin[1], form.cmbBinNo[1], -1);
    EXPECT_EQ(Boxes(), (Boxed{{"Sorting Bin", "Please select one item"}}));
    Press(form.btnRetestBin[0], form.cmbBinNo[0], 32);
    Press(form.btnRetestBin[0], form.cmbBinNo[0], 33);
    Press(form.btnRetestBin[2], form.cmbBinNo[2], 32);
    Press(form.btnRetestBin[2], form.cmbBinNo[2], 3);  // B4: bin 4 is no reject bin
    Press(form.btnRetestBin[0], form.cmbBinNo[0], 3);  // A4
    EXPECT_EQ(
        Boxes(),
        (Boxed{
            {"Sorting Bin A For Retest", "Retest is not allow for Clear ALL Bins Option !"},
            {"Sorting Bin A For Retest", "Retest is not allow for Clear All Sorter A Option !"},
            {"Sorting Bin B For Retest", "Retest is not allow for Clear ALL Bins B Option !"},
            {"Sorting Bin B For Retest",
             "Retest is not allow for Sorter B Good Bin or Undefined Bin !"},
            {"Sorting Bin A For Retest",
             "Retest is not allow for Sorter A Good Bin or Undefined Bin !"},
        }));
    // Six lines for eight refusals: the level box and the missing selection leave no trace in the
    // history. Some lines differ from their boxes in capitals and punctuation, and both wordings
    // are compared exactly.
    EXPECT_EQ(Actions(peers_.history),
              (std::vector<AnsiString>{
                  "Retest is not allow during machine run !",
                  "Retest is not allow for Clear All Bins Option.",
                  "Retest is not allow for Clear All Sorter A Option.",
                  "Retest is not allow for Clear ALL Bins B Option !",
                  "Retest is not allow for Sorter B Good Bin or Undefined Bin !",
                  "Retest is not allow for Sorter A Good Bin or Undefined Bin !",
              }));
    EXPECT_TRUE(Mailbox().empty());

    // No to the question: nothing.
    peers_.history.clear();
    dialogs_.answer(vcl::mrNo);
    // Entry 2 is the reject bin, so this press gets as far as the question, and the No is what
    // stops it.
    Press(form.btnRetestBin[0], form.cmbBinNo[0], 2);
    Boxes();
    EXPECT_TRUE(Mailbox().empty());
    EXPECT_TRUE(peers_.history.empty());
}

TEST_F(Retest, ARefusedCommandCountsNothing)
{
    LogIn(5);
    TfrmDisplayBinsQty& form = Machine(0, 5);
    Count(5, 9);
    Sim("MAILBOX BUSY");
    link_.SendUpdateBinNoCommand();
    Scans();
    dialogs_.answer(vcl::mrYes);
    Press(form.btnRetestBin[0], form.cmbBinNo[0], 4);
    const auto boxes = Boxes();
    // The question, the link's own message and the retest's message, in that order.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[1].second, "Send command unsuccessful !");
    EXPECT_EQ(boxes[2], (std::pair<AnsiString, AnsiString>{"Sorter Bin Retest Option",
                                                           "Fail to retest Sorter Bin 5 !"}));
    // The units are counted only once the command is accepted; otherwise a second try would add
    // the same 9 units again.
    EXPECT_EQ(sorter_->GetBin(5)->RetestAccumulatedCounter, 0);
    // A refused retest does keep its history line, unlike a refused page clear, which writes none.
    EXPECT_EQ(Actions(peers_.history), std::vector<AnsiString>{"Retest on Bin 5"});
}

// ---- Manual scan flags ----

TEST_F(BinDisplay, ManualScanFlags)
{
    // The range follows the machine: sorter A is bins 1 to 64 on type 1 and 1 to 128 on type 5,
    // and "ALL" ends at 128 or 256. Some questions have a blank before the question mark and some
    // do not, and the texts are compared exactly.
    struct Case {
        int type, page, index;
        const char* question;
        unsigned from, to;
    } cases[] = {
        {4, 0, 32, "Are you sure you want to set manual scan for ALL bins?", 1, 256},
        {0, 2, 32, "Are you sure you want to set manual scan for ALL bins ?", 1, 128},
        {1, 0, 33, "Are you sure you want to set manual scan for All Sorter A's bins?", 1, 64},
        {5, 0, 33, "Are you sure you want to set manual scan for All Sorter A's bins?", 1, 128},
        {1, 3, 33, "Are you sure you want to set manual scan for All Sorter B's bins?", 65, 128},
        {5, 6, 33, "Are you sure you want to set manual scan for All Sorter B's bins?", 129, 256},
        {1, 2, 1, "Are you sure you want to set manual scan for Bin B2 ?", 66, 66},
        {5, 4, 1, "Are you sure you want to set manual scan for Bin B2?", 130, 130},
    };
    LogIn(5);
    link_.MachineStopped = false;  // no matter
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        TfrmDisplayBinsQty& form = Make(c.type);
        peers_.manualScan.clear();
        dialogs_.answer(vcl::mrYes);
        Press(form.btnSetManualScanBin[size_t(c.page)], form.cmbBinNo[size_t(c.page)], c.index);
        const auto boxes = Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].second, c.question);
        std::set<unsigned> expected;
        // Built bin by bin and compared as a whole set, so a bin missing at either end of the
        // range fails as much as one too many.
        for (unsigned b = c.from; b <= c.to; ++b) expected.insert(b);
        EXPECT_EQ(peers_.manualScan, expected);
    }
    // The flags go to the peers alone: no command is sent to the PLC and no history line is
    // written.
    EXPECT_TRUE(Mailbox().empty());
    EXPECT_TRUE(peers_.history.empty());
}

// ---- Hints ----

TEST_F(BinDisplay, HintsShowTheModelsName)
{
    TfrmDisplayBinsQty& twin = Make(1);
    sorter_->GetBin(1)->SetBinName("A001");
    sorter_->GetBin(65)->SetBinName("B001");
    // Index 64 is bin 65, which is B1 on a twin sorter. Its hint takes the name of bin 65 - 64 =
    // 1, so "A001" is expected although bin 65 has a name of its own.
    vcl::TMaskEdit* edit = twin.txtMEditSortBinQty[64];
    EXPECT_FALSE(edit->ShowHint());
    edit->OnMouseMove(edit, {}, 1, 1);
    EXPECT_TRUE(edit->ShowHint());
    EXPECT_EQ(edit->Hint(), "A001");
    // The name is looked up at each mouse move, so a bin renamed while the form is open shows its
    // new name at the next one.
    sorter_->GetBin(1)->SetBinName("GOOD");
    edit->OnMouseMove(edit, {}, 1, 1);
    EXPECT_EQ(edit->Hint(), "GOOD");
    EXPECT_FALSE(twin.txtMEditSortBinQty[178]->OnMouseMove);
    // The high-yield edit sets bin 5's tool-tip, not its own.
    sorter_->GetBin(5)->SetBinName("A005");
    twin.meHighYieldBinAssignTestBin[28]->OnMouseMove(twin.meHighYieldBinAssignTestBin[28], {}, 0,
                                                      0);
    EXPECT_EQ(twin.txtMEditSortBinQty[4]->Hint(), "A005");
    EXPECT_TRUE(twin.meHighYieldBinAssignTestBin[28]->Hint().empty());

    TfrmDisplayBinsQty& dual = Make(5);
    // On type 5 drawer A runs to bin 128, so bin 65 is not folded back to bin 1 and shows its own
    // name.
    sorter_->GetBin(65)->SetBinName("A065");
    dual.txtMEditSortBinQty[64]->OnMouseMove(dual.txtMEditSortBinQty[64], {}, 1, 1);
    EXPECT_EQ(dual.txtMEditSortBinQty[64]->Hint(), "A065");
}

// ---- Previous sorter ----

TEST_F(BinDisplay, PreviousSorterListIsSavedPerLot)
{
    TfrmDisplayBinsQty& form = Make(1);
    globals_.StartLotNo = "LOT-42";
    form.memoPrevBinSorterInfo->Lines()->Add("LotID :\tLOT-42");
    // The flag says whether the text is already a full name: false puts "BIN " in front, giving
    // "BIN A5", and true takes "Can H3" as it stands. A tab separates name and quantity.
    form.AddPrevBinSorterBinLine("A5", 12, false);
    form.AddPrevBinSorterBinLine("Can H3", 4, true);
    form.AddPrevBinSorterNamedLine("Other Reject 1", 2);
    const std::string expected =
        "LotID :\tLOT-42\r\nBIN A5\tQty : 12\r\nCan H3\tQty : 4\r\nOther Reject 1\tQty : 2\r\n";

    // Off: the list is kept, no file.
    form.SavePrevBinSorterInfo();
    EXPECT_FALSE(DirectoryExists("Previous Sorter Info"));

    globals_.ActivateBucketDrawer = true;
    form.SavePrevBinSorterInfo();
    // The file takes its name from the lot number and holds the list as plain lines, each ended by
    // CR and LF, in spite of its extension.
    EXPECT_EQ(rtl::ReadWholeFile("Previous Sorter Info/LOT-42.rtf"), expected);
    // The same lot again replaces its file.
    form.memoPrevBinSorterInfo->Lines()->Clear();
    form.memoPrevBinSorterInfo->Lines()->Add("LotID :\tLOT-42");
    form.SavePrevBinSorterInfo();
    EXPECT_EQ(rtl::ReadWholeFile("Previous Sorter Info/LOT-42.rtf"), "LotID :\tLOT-42\r\n");

    // A lot number that would leave the folder writes nowhere.
    for (const char* lot : {"../escape", "a\\b", ""}) {
        SCOPED_TRACE(lot);
        globals_.StartLotNo = lot;
        // The lot number becomes part of a path, so one with a parent step or a separator, or an
        // empty one, is turned down with an exception before a file is written. A caller must be
        // ready for that exception.
        EXPECT_THROW(form.SavePrevBinSorterInfo(), rtl::EUnsafePath);
    }
    EXPECT_FALSE(FileExists("escape.rtf"));
    EXPECT_TRUE(Boxes().empty());
}

}  // namespace
