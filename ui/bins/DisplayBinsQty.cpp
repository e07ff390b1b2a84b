/*
 * Runs the form that shows bin counts and yields and lets a level 5 operator clear bins, retest
 * them or flag them for a manual scan. Everything outside the form is reached through peers_,
 * whose objects may be null and are tested before use. Construction builds the controls and then
 * lays out the tabs by machine type; each activation decides again which tabs and buttons the
 * current options allow. The page handlers turn a page and a combo row into a bin: rows 0 to 31
 * are single bins, 32 is ALL and 33 a whole sorter. The refresh methods copy counts from the cycle
 * display, the bin model and the PLC into the controls.
 */
#include "ui/bins/DisplayBinsQty.h"

#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "model/BinSorter.h"
#include "model/HandlerBinSorter.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Format.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PCPLC.h"
#include "plc/PLCHYBDB.h"
#include "plc/PLCReadDB53.h"
#include "sequence/CycleDisplay.h"
#include "ui/bins/BinDisplaySteps.h"

#include <string>

// Does not own the form; the destructor resets it when it points to the form being destroyed.
TfrmDisplayBinsQty* frmDisplayBinsQty = nullptr;

namespace {

// The table is built on the first call and then shared by the handlers in this file.
const CStringTable& Messages()
{
    static const CStringTable table;
    return table;
}

AnsiString Dec(int64_t v) { return std::to_string(v); }

// Written only when it changes: the cycle rewrites every label each pass.
template <class C>
void Put(C* control, const AnsiString& text)
{
    // A null control is skipped.
    if (control && control->Caption() != text) control->setCaption(text);
}

const char* const kPrevSorterFolder = "Previous Sorter Info";

// A form made before the program's peers are bound: no objects, machine type 0.
class NoPeers : public IBinDisplayPeers {
public:
    TPCPLC* PCPLC() const override { return nullptr; }
    TGlobalVariable* GlobalVar() const override { return nullptr; }
    // Type 0 matches none of the machine types tested in FormCreate, so the form keeps its
    // designed captions and lists.
    int MachineType() const override { return 0; }
    CBinSorter* BinSorter() const override { return nullptr; }
    CHandlerBinSorter* HandlerBinSorter() const override { return nullptr; }
    CPLCHYBDB* PLCHYBDB() const override { return nullptr; }
    CPLCReadDB53* PLCReadDB53() const override { return nullptr; }
    const TCycleDisplay* CycleDisplay() const override { return nullptr; }
};

// Asked once for each form made without peers of its own, so ProgramPeers has to be set before
// such a form is created; a form made earlier stays with NoPeers.
std::unique_ptr<IBinDisplayPeers> DefaultPeers()
{
    if (TfrmDisplayBinsQty::ProgramPeers) return TfrmDisplayBinsQty::ProgramPeers();
    return std::make_unique<NoPeers>();
}

}  // namespace

std::function<std::unique_ptr<IBinDisplayPeers>()> TfrmDisplayBinsQty::ProgramPeers;

// peers_ refers to the object ownPeers_ holds. Members are initialised in the order the class
// declares them, not the order written here, so ownPeers_ must be declared ahead of peers_.
TfrmDisplayBinsQty::TfrmDisplayBinsQty(vcl::TComponent* owner)
    : vcl::TForm(owner), ownPeers_(DefaultPeers()), peers_(*ownPeers_)
{
    Construct();
}

// These peers are only borrowed: the caller keeps ownership and must keep them alive as long as
// the form.
TfrmDisplayBinsQty::TfrmDisplayBinsQty(vcl::TComponent* owner, IBinDisplayPeers& peers)
    : vcl::TForm(owner), peers_(peers)
{
    Construct();
}

void TfrmDisplayBinsQty::Construct()
{
    // The design comes first because the steps below index into its controls, such as the edits
    // that get mouse handlers.
    BuildDesign();
    SetupHighYieldPages();
    SetupHighYieldAssignPages();
    // The design's hints that cross pages: bin 1's and bin 5's handlers also hear these
    // (disabled) high-yield edits, and set the tool-tips of bin 1's and bin 5's count edits.
    meHighYieldBinYieldPct[19]->OnMouseMove = [this](vcl::TObject*, vcl::TShiftState, int, int) {
        ShowBinHint(1);
    };
    meHYBpreRunResultTest[19]->OnMouseMove = [this](vcl::TObject*, vcl::TShiftState, int, int) {
        ShowBinHint(1);
    };
    meHighYieldBinAssignTestBin[28]->OnMouseMove = [this](vcl::TObject*, vcl::TShiftState, int,
                                                          int) { ShowBinHint(5); };
    // The handler multi-bin modules' controls, made inside the pages' group boxes.
    FirstMultiBinPageIndex = -1;
    InitMultiBinLogFolders();
    InitMultiBinModules();
    CreateHandlerMultiBinPages();
    RebuildHandlerMultiBinPages();
    BuildHYBTestResultOrder();
    // The form keeps its design's creation order: FormCreate lays out the pages now.
    DoCreate();
}

TfrmDisplayBinsQty::~TfrmDisplayBinsQty()
{
    // The global may already point to another instance, which must not be cleared when this one
    // goes.
    if (frmDisplayBinsQty == this) frmDisplayBinsQty = nullptr;
}

// ---- Layout ----

void TfrmDisplayBinsQty::FormCreate(vcl::TObject*)
{
    // Pages from 4 on hold bins 129 to 256. They start hidden, and the set-up for types 4 and 5
    // below may show them again, so this loop has to run before it.
    for (int p = 4; p < kPages; ++p) {
        ctlTabBinsorter[size_t(p)]->setTabVisible(false);
        ctlTabYieldInfo[size_t(p)]->setTabVisible(false);
    }
    // The type is applied to captions and combo lists only here. The layout methods append rows to
    // the lists, so running them twice on one form would leave duplicate rows.
    const int type = peers_.MachineType();
    if (type == 1 || type == 2) ApplyTwinLayout(type);
    if (type == 4) SetupSingleSorter256Pages();
    if (type == 5) SetupDualDrawer256Pages();
    // The handler pages and their controls start hidden; FormActivate shows them once it finds the
    // handler bins activated.
    for (vcl::TTabSheet* tab : ctlTabHandlerMultiBin) tab->setTabVisible(false);
    for (vcl::TControl* c : std::initializer_list<vcl::TControl*>{
             btnUpdateHandlerBinMultiBin, cmbHandlerBinMultiBinNo, btnClearHandlerBinMultiBinQty,
             btnSetManualScanBinForHandlerBinMultiBin, btnRetestBinForHandlerBinMultiBin,
             btnUpdateHandlerBinMultiBin2, cmbHandlerBinMultiBinNo2, btnClearHandlerBinMultiBinQty2,
             btnSetManualScanBinForHandlerBinMultiBin2, btnRetestBinForHandlerBinMultiBin2})
        c->setVisible(false);
    // The refresh timer starts only after the layout above is done.
    tmrBinRefresh->setEnabled(true);
}

// Machine types 1 and 2: sorter A is bins 1-64, sorter B bins 65-128, shown as B1 to B64.
void TfrmDisplayBinsQty::ApplyTwinLayout(int machineType)
{
    const char* const sortCaptions[4] = {"Binsorter A 1-32", "Binsorter A 33-64",
                                         "Binsorter B 1-32", "Binsorter B 33-64"};
    for (int p = 0; p < 4; ++p) ctlTabBinsorter[size_t(p)]->setCaption(sortCaptions[p]);
    // Type 2 shares the sorter pages' captions with type 1 but keeps the designed yield captions
    // and the designed quantity captions of bins 65 to 128.
    if (machineType == 1) {
        const char* const yieldCaptions[4] = {"Yield (A 1-32)", "Yield (A 33-64)", "Yield (B 1-32)",
                                              "Yield (B 33-64)"};
        for (int p = 0; p < 4; ++p) ctlTabYieldInfo[size_t(p)]->setCaption(yieldCaptions[p]);
        // Bin 65 is shown as "Bin 1 Qty" and bin 128 as "Bin 64 Qty"; the arrays stay indexed by
        // the real bin number less one.
        for (unsigned b = 65; b <= 128; ++b)
            lblBinCaption[b - 1]->setCaption("Bin " + Dec(b - 64) + " Qty");
    }
    lblBinDesc[2]->setCaption("1 to 32 Bin Sorter B Containers/ Tubes Quantity");
    lblBinDesc[3]->setCaption("33 to 64 Bin Sorter B Containers/ Tubes Quantity");
    for (unsigned b = 65; b <= 128; ++b) lblBinNos[b - 1]->setCaption(Dec(b - 64) + " :");
    // The handlers read row 33 as the whole sorter, so this entry must come right after the 32
    // bins and ALL.
    cmbBinNo[0]->Items()->Add("Sorter A");
    cmbBinNo[1]->Items()->Add("Sorter A");
    for (int p = 2; p < 4; ++p) {
        vcl::TComboBox* c = cmbBinNo[size_t(p)];
        c->Clear();
        // The rows show the numbers within sorter B, but the handlers use the row index and not
        // its text: "33" on page 3 is row 0, which stands for bin 97.
        const int first = p == 2 ? 1 : 33;
        for (int n = first; n < first + 32; ++n) c->Items()->Add(Dec(n));
        c->Items()->Add("ALL");
        c->Items()->Add("Sorter B");
    }
}

bool TfrmDisplayBinsQty::HandlerBinsActivated() const
{
    // A missing handler sorter counts as not activated, so the ordinary sorter pages are used.
    const CHandlerBinSorter* handler = peers_.HandlerBinSorter();
    return handler && handler->Activated;
}

void TfrmDisplayBinsQty::SetupSingleSorter256Pages()
{
    // Type 4 has one sorter of 256 bins, so both the bin and the yield tabs of the upper pages
    // appear, unless handler bins take the place of the sorter pages.
    const bool shown = !HandlerBinsActivated();
    for (int p = 4; p < kPages; ++p) {
        ctlTabBinsorter[size_t(p)]->setTabVisible(shown);
        ctlTabYieldInfo[size_t(p)]->setTabVisible(shown);
    }
}

void TfrmDisplayBinsQty::SetupDualDrawer256Pages()
{
    const bool shown = !HandlerBinsActivated();
    for (int p = 4; p < kPages; ++p) {
        ctlTabBinsorter[size_t(p)]->setTabVisible(shown);
        // In contrast to type 4, the upper yield tabs stay hidden here; type 5 also reads and
        // writes 128 yield bins only, in RefreshYieldPages.
        ctlTabYieldInfo[size_t(p)]->setTabVisible(false);
    }
    for (int p = 0; p < kPages; ++p) {
        const char drawer = p < 4 ? 'A' : 'B';
        // Numbering starts again for drawer B. Page 5 takes the range of page 1, which gives
        // "Binsorter B 33-64".
        const unsigned first = FirstBin(p % 4);
        const AnsiString range = Dec(first) + "-" + Dec(first + 31);
        ctlTabBinsorter[size_t(p)]->setCaption(AnsiString("Binsorter ") + drawer + " " + range);
        // Page 0 keeps its designed description.
        if (p != 0)
            lblBinDesc[size_t(p)]->setCaption(Dec(first) + " to " + Dec(first + 31) +
                                              " Bin Sorter " + drawer +
                                              " Containers/ Tubes Quantity");
        if (p < 4) ctlTabYieldInfo[size_t(p)]->setCaption("Yield (" + range + ")");
    }
    // Bin 129 is labelled "1 :" and bin 256 "128 :".
    for (unsigned b = 129; b <= 256; ++b) lblBinNos[b - 1]->setCaption(Dec(b - 128) + " :");
    for (int p = 0; p < 4; ++p) cmbBinNo[size_t(p)]->Items()->Add("Sorter A");
    for (int p = 4; p < kPages; ++p) {
        vcl::TComboBox* c = cmbBinNo[size_t(p)];
        c->Clear();
        // Page 4 lists 1 to 32 for bins 129 to 160. The list is cleared first so that row 0 is the
        // page's first bin and ALL and "Sorter B" land on rows 32 and 33.
        const int first = int(FirstBin(p - 4));
        for (int n = first; n < first + 32; ++n) c->Items()->Add(Dec(n));
        c->Items()->Add("ALL");
        c->Items()->Add("Sorter B");
    }
}

void TfrmDisplayBinsQty::FormShow(vcl::TObject*)
{
    setWindowState(vcl::wsNormal);
    // The rebuild goes before the refresh, because the refresh writes the handler bins' counts
    // into edits it looks up by name.
    if (HandlerBinsActivated()) RebuildHandlerMultiBinPages();
    RefreshBinCounts();
}

void TfrmDisplayBinsQty::FormResize(vcl::TObject*)
{
    if (HandlerBinsActivated()) RebuildHandlerMultiBinPages();
}

// Runs again at each activation, so options changed in the meantime take effect without making the
// form anew. The tab changes come before the choice of the active page at the end.
void TfrmDisplayBinsQty::FormActivate(vcl::TObject*)
{
    setWindowState(vcl::wsMaximized);
    // Only this exact text counts as connected; any other status shows "Disconnect" and "Not
    // Ready".
    const bool connected = peers_.BinScannerStatusText() == "Status:Connected";
    lblActivate->setCaption(connected ? "Connected" : "Disconnect");
    lblCondition->setCaption(connected ? "Ready" : "Not Ready");

    if (peers_.BinScannerActivated()) {
        grpLastScanInfo->setVisible(true);
        // The sorter pages' buttons are turned on only if scanning is not set for a running
        // machine; the two handler page buttons below follow the scanner alone.
        if (!peers_.BinScanWhenMachineRunning())
            for (vcl::TButton* b : btnSetManualScanBin) b->setVisible(true);
        btnSetManualScanBinForHandlerBinMultiBin->setVisible(true);
        btnSetManualScanBinForHandlerBinMultiBin2->setVisible(true);
    } else {
        grpLastScanInfo->setVisible(false);
        btnSetManualScanBinForHandlerBinMultiBin->setVisible(false);
        btnSetManualScanBinForHandlerBinMultiBin2->setVisible(false);
    }

    const int type = peers_.MachineType();
    for (vcl::TTabSheet* tab : ctlTabYieldABInfo) tab->setTabVisible(type == 1);

    const CPLCHYBDB* hyb = peers_.PLCHYBDB();
    const bool hybOn = hyb && hyb->Activated;
    // Three cases follow: without an activated high-yield block these tabs are all hidden, manual
    // assignment shows tsHYB and tsHYB2, and otherwise tsHighYieldBin1to20 is shown.
    const bool manual = hybOn && hyb->ActivateHYBManualAssignTestBinNo;
    tsHYB->setTabVisible(manual);
    tsHYB2->setTabVisible(manual);
    tsHighYieldBin1to20->setTabVisible(hybOn && !manual);
    if (hybOn && !manual && hyb->ActivateHYBMapByGoodYieldCalc) {
        lblRejectYieldPercentage->setVisible(true);
        meRejectYieldPercentage->setVisible(true);
        lblPercentage2->setVisible(true);
    }
    if (manual) ShowHYBManualAssignPages();
    if (hybOn && !manual) {
        // A restarted program carries on with the lot from the persisted pre-run values.
        LoadHYBWorkingValues();
        ShowHYBPreRunSettings();
        CPLCHYBDB* block = peers_.PLCHYBDB();
        // The word is set before the write so that the write carries it; the pre-run bit is then
        // set from the same persisted state.
        block->SetDB88Word(0, block->PreRunSetting);
        block->WriteDB88();
        SetHYBBit(true, block->PreRunActive);
    }

    // These buttons are designed hidden or left as they are; this step only ever turns them on.
    const CBinSorter* sorter = peers_.BinSorter();
    if (sorter && sorter->ActivateTestRejectBinRetest)
        for (vcl::TButton* b : btnRetestBin) b->setVisible(true);

    const TGlobalVariable* g = peers_.GlobalVar();
    ctlTabPrevBinSorterInfo->setTabVisible(g && g->ActivateBucketDrawer);

    const CHandlerBinSorter* handler = peers_.HandlerBinSorter();
    const bool retest = handler && handler->ActivateRetest;
    btnRetestBinForHandlerBinMultiBin->setVisible(retest);
    btnRetestBinForHandlerBinMultiBin2->setVisible(retest);

    // Handler bins and the first four sorter pages exclude each other: one group of tabs is shown
    // and the other hidden.
    const bool multiBins = HandlerBinsActivated();
    for (int p = 0; p < 4; ++p) ctlTabBinsorter[size_t(p)]->setTabVisible(!multiBins);
    for (vcl::TTabSheet* tab : ctlTabHandlerMultiBin) tab->setTabVisible(multiBins);
    for (vcl::TControl* c : std::initializer_list<vcl::TControl*>{
             cmbHandlerBinMultiBinNo, btnClearHandlerBinMultiBinQty, cmbHandlerBinMultiBinNo2,
             btnClearHandlerBinMultiBinQty2})
        c->setVisible(multiBins);

    // A page whose tab went away leaves the operator on the first page still offered.
    vcl::TTabSheet* active = ctlPageControl->ActivePage();
    // No active page at all is treated like a hidden one. This test has to stay after the tab
    // changes above, or it could settle on a page that is hidden a moment later.
    if (!active || !active->TabVisible()) {
        for (int i = 0; i < ctlPageControl->PageCount(); ++i) {
            if (ctlPageControl->Pages(i)->TabVisible()) {
                ctlPageControl->setActivePage(ctlPageControl->Pages(i));
                break;
            }
        }
    }
}

void TfrmDisplayBinsQty::FormClose(vcl::TObject*, vcl::TCloseAction& Action)
{
    // Closing only minimizes the form, so its controls and their contents live on.
    Action = vcl::caMinimize;
}

// ---- Helpers ----

AnsiString TfrmDisplayBinsQty::SorterLabel(int machineType, unsigned bin)
{
    // Bin 70 is "B6" on a twin machine, bin 130 is "B2" on type 5, and on the other types a bin
    // keeps its plain number.
    if (machineType == 1 || machineType == 2)
        return bin <= 64 ? "A" + Dec(bin) : "B" + Dec(int64_t(bin) - 64);
    if (machineType == 5) return bin <= 128 ? "A" + Dec(bin) : "B" + Dec(int64_t(bin) - 128);
    return Dec(bin);
}

bool TfrmDisplayBinsQty::CheckLevel5(const AnsiString& caption)
{
    // Kept for Confirm, which repeats the level check under the same caption. A handler therefore
    // calls this before it calls Confirm.
    levelCaption_ = caption;
    return bindisplay::LevelFive(peers_.GlobalVar(), caption);
}

bool TfrmDisplayBinsQty::Confirm(const AnsiString& question)
{
    // A log-out may come while the question waits: the one answering it is asked too.
    return bindisplay::ConfirmYes(question) &&
           bindisplay::LevelFive(peers_.GlobalVar(), levelCaption_);
}

void TfrmDisplayBinsQty::Box(const AnsiString& text, const AnsiString& caption, int flags)
{
    bindisplay::OkBox(text, caption, flags);
}

void TfrmDisplayBinsQty::History(const AnsiString& text)
{
    peers_.AddHistoryLine(bindisplay::HistoryLine(text));
}

// Pages 65-128 of the twin machines and 129-256 of the dual drawer hold sorter B.
bool TfrmDisplayBinsQty::PageOnSideB(int page) const
{
    const int type = peers_.MachineType();
    // On type 5 pages 2 and 3 still belong to drawer A, and on type 4 no page is on side B.
    if (page == 2 || page == 3) return type == 1 || type == 2;
    return page >= 4 && type == 5;
}

unsigned TfrmDisplayBinsQty::SorterBinCount() const
{
    // Without a sorter model the count follows from the machine type alone.
    const CBinSorter* sorter = peers_.BinSorter();
    return sorter ? sorter->GetBinCount()
                  : CBinSorter::BinCountForMachineType(peers_.MachineType());
}

// ---- Buttons ----

void TfrmDisplayBinsQty::btnCloseClick(vcl::TObject*) { Close(); }

void TfrmDisplayBinsQty::btnExecuteClick(vcl::TObject*)
{
    AnsiString alert;
    // True means that the alert check reported something and filled the text, so a failed read
    // posts no alert.
    if (RefreshYieldPages(alert)) peers_.PostYieldAlert(alert);
    if (CPLCReadDB53* db53 = peers_.PLCReadDB53()) {
        // The block is refreshed first so that the box shows the current bit and not that of an
        // earlier read.
        db53->RefreshDB53();
        cbPLCHYBMapReady->setChecked(db53->GetHandshakeBit(db53::HighYieldMapReady));
    }
    // The mapping by the worker's rule, without its mapping-bit test.
    const CPLCHYBDB* hyb = peers_.PLCHYBDB();
    if (hyb && hyb->Activated) {
        if (hyb->ActivateHYBManualAssignTestBinNo)
            RefreshHighYieldBinPages();
        else
            RefreshHighYieldBinResultMapping();
    }
}

void TfrmDisplayBinsQty::btnUpdateBinNoClick(vcl::TObject*)
{
    if (TPCPLC* link = peers_.PCPLC()) link->SendUpdateBinNoCommand();
}

void TfrmDisplayBinsQty::ClearBinPage(int page)
{
    // The level is checked before the selection is looked at, and Confirm checks it once more
    // before a command goes out.
    if (!CheckLevel5("Sorting Bin")) return;
    const int index = cmbBinNo[size_t(page)]->ItemIndex();
    if (index < 0) {
        Box(Messages().GetMsgSelectOneItem(), "Sorting Bin");
        return;
    }
    TPCPLC* link = peers_.PCPLC();
    const int type = peers_.MachineType();
    if (index == 32) {
        if (!Confirm("Are you sure you want to clear ALL bins quantities?")) return;
        // The number sent for ALL is one past the last bin, 257 for 256 bins and 129 for 128, so
        // it cannot be mistaken for a single bin.
        const int all = page >= 4 || type == 4 || type == 5 ? 257 : 129;
        // Only a command the mailbox took is a clear; a refused one has shown its own box.
        if (link && link->SendClearSortBinQty(all)) History("Clear ALL Bins");
        return;
    }
    if (index == 33) {
        // Sorter A covers pages 0 and 1 on the twin machines but pages 0 to 3 on the dual drawer.
        const bool sorterA = page < 2 || (page < 4 && type == 5);
        // The upper pages have a whole-sorter row only on type 5.
        if (page >= 4 && type != 5) return;
        const char* name = sorterA ? "A" : "B";
        if (!Confirm(AnsiString("Are you sure you want to clear All Sorter ") + name +
                     " quantities?"))
            return;
        // A missing link and a refused command end alike here: the box appears and no history line
        // is written.
        if (link && link->SendClearSorterQty(sorterA ? "A1" : "B1"))
            History(AnsiString("Clear bins for sorter ") + name);
        else
            Box(Messages().GetMsgSendCommandFailed(), "Manual Mode");
        return;
    }
    // Page 2, row 5 gives bin 65 + 5 = 70. On a twin machine the operator reads "B6", while the
    // command carries 70.
    const unsigned bin = FirstBin(page) + unsigned(index);
    const AnsiString label = SorterLabel(type, bin);
    if (!Confirm("Are you sure you want to clear Bin " + label + " quantity?")) return;
    if (link && link->SendClearSortBinQty(int(bin))) History("Clear bin " + label);
}

void TfrmDisplayBinsQty::ClearSortBin(unsigned bin)
{
    if (!CheckLevel5("Sorting Bin")) return;
    // Nothing is cleared while a bin slip wait is active, and bin 0 stands for no bin.
    if (peers_.BinSlipWait().Activated || bin == 0) return;
    const AnsiString label = SorterLabel(peers_.MachineType(), bin);
    if (!Confirm("Clear Bin " + label + " quantity?")) return;
    // The manual scan flag is set once the operator has confirmed and does not depend on the link
    // or on the command's result.
    peers_.SetManualScanBin(bin, true);
    if (TPCPLC* link = peers_.PCPLC()) link->SendClearSortBinQty(int(bin));
}

// The checks run from general to particular: level, stopped machine, selection, a single bin, the
// bin's type and last the question. Nothing is sent or changed in the model until all have passed.
void TfrmDisplayBinsQty::RetestBinPage(int page)
{
    const AnsiString levelCaption = page == 0 ? "Sorting Bin For Retest" : "Sorting Bin";
    if (!CheckLevel5(levelCaption)) return;
    const bool sideB = PageOnSideB(page);
    const AnsiString sideCaption =
        sideB && page < 4 ? "Sorting Bin B For Retest" : "Sorting Bin A For Retest";
    // A refusal: the box and the same (or its own) line in the history.
    auto refuse = [&](const AnsiString& text, const AnsiString& line) {
        Box(text, sideCaption);
        History(line.empty() ? text : line);
    };
    TPCPLC* link = peers_.PCPLC();
    // Without a link the machine cannot be known to have stopped, so it is treated as running.
    if (!link || !link->MachineStopped) {
        refuse("Retest is not allow during machine run !", "");
        return;
    }
    const int index = cmbBinNo[size_t(page)]->ItemIndex();
    if (index < 0) {
        Box(Messages().GetMsgSelectOneItem(), levelCaption);
        return;
    }
    const char* const side = sideB ? "B" : "A";
    // A retest moves one bin's count, so the ALL row and the whole-sorter row are refused; only
    // the wording differs by page.
    if (index == 32) {
        AnsiString text;
        if (page < 2)
            text = "Retest is not allow for Clear ALL Bins Option !";
        else if (page == 2)
            text = sideB ? "Retest is not allow for Clear ALL Bins B Option !"
                         : "Retest is not allow for Clear All Bins A Option !";
        else if (page == 3)
            text = AnsiString("Retest is not allow for Clear All Bins ") + side + " Option !";
        else
            text = AnsiString("Retest is not allow for Clear All Bin ") + side + " Option !";
        refuse(text, page == 0 ? "Retest is not allow for Clear All Bins Option." : "");
        return;
    }
    const int type = peers_.MachineType();
    if (index == 33) {
        if (page >= 4 && type != 5) return;
        refuse(AnsiString("Retest is not allow for Clear All Sorter ") + side + " Option !",
               (page == 0 || (page == 2 && !sideB))
                   ? "Retest is not allow for Clear All Sorter A Option."
                   : "");
        return;
    }
    const unsigned bin = FirstBin(page) + unsigned(index);
    // The type of a sorter B bin is looked up at its sorter A counterpart: bin 130 on type 5 uses
    // bin 2, and bin 70 on a twin machine uses bin 6. The count still comes from the bin itself.
    const unsigned kindBin = !sideB ? bin : type == 5 ? bin - 128 : bin - 64;
    CBinSorter* sorter = peers_.BinSorter();
    CBin* b = sorter ? sorter->GetBin(bin) : nullptr;
    const CBin* kind = sorter ? sorter->GetBin(kindBin) : nullptr;
    // A bin the model lacks (a page beyond the sorter's size) is no bin to retest.
    if (!b || !kind) return;
    // Only bins of type 2 may be retested; good and undefined bins are refused.
    if (kind->BinType != 2) {
        refuse(
            AnsiString("Retest is not allow for Sorter ") + side + " Good Bin or Undefined Bin !",
            page == 2 && !sideB ? "Retest is not allow for Sorter A Good Bin !" : "");
        return;
    }
    const AnsiString label = SorterLabel(type, bin);
    if (!Confirm("Are you sure want to perform Retest on Bin " + label + " ?")) return;
    // Read before the clear is sent, so that the amount booked for retest is what the bin held and
    // not a count already reset.
    const int units = int(b->CounterCurrent);
    if (link->SendClearSortBinQty(int(bin))) {
        // The retest count and the colour change only once the clear was accepted; otherwise units
        // still counted in the bin would be booked for retest as well.
        b->AddRetestCount(units);
        MarkBinForRetest(bin);
    } else {
        Box(Messages().GetMsgRetestFailed("Sorter Bin " + label + " !"), "Sorter Bin Retest Option",
            vcl::MB_ICONERROR);
    }
    History("Retest on Bin " + label);
}

// Works like ClearBinPage in its choice of rows, but only sets flags through the peers, so it
// needs no PLC link.
void TfrmDisplayBinsQty::SetManualScanBinPage(int page)
{
    if (!CheckLevel5("Sorting Bin")) return;
    const int index = cmbBinNo[size_t(page)]->ItemIndex();
    if (index < 0) {
        Box(Messages().GetMsgSelectOneItem(), "Sorting Bin");
        return;
    }
    const int type = peers_.MachineType();
    const unsigned count = SorterBinCount();
    auto flag = [this](unsigned from, unsigned to) {
        // Both ends are included and bins count from 1.
        for (unsigned b = from; b <= to; ++b) peers_.SetManualScanBin(b, true);
    };
    if (index == 32) {
        if (Confirm(page == 2 ? "Are you sure you want to set manual scan for ALL bins ?"
                              : "Are you sure you want to set manual scan for ALL bins?"))
            flag(1, count);
        return;
    }
    if (index == 33) {
        if (page >= 4 && type != 5) return;
        const bool sorterA = page < 2 || (page < 4 && type == 5);
        if (sorterA) {
            // Type 5 splits the sorter's own count, so 256 bins give 1 to 128 for A and 129 to 256
            // for B. The twin machines split at 64.
            if (Confirm("Are you sure you want to set manual scan for All Sorter A's bins?"))
                flag(1, type == 5 ? count / 2 : 64);
        } else if (Confirm("Are you sure you want to set manual scan for All Sorter B's bins?")) {
            if (type == 5)
                flag(count / 2 + 1, count);
            else
                flag(65, 128);
        }
        return;
    }
    const unsigned bin = FirstBin(page) + unsigned(index);
    const AnsiString label = SorterLabel(type, bin);
    if (Confirm("Are you sure you want to set manual scan for Bin " + label +
                (page <= 2 ? " ?" : "?")))
        peers_.SetManualScanBin(bin, true);
}

// ---- Per bin ----

void TfrmDisplayBinsQty::ShowBinHint(unsigned bin)
{
    // Bins count from 1 and the edits from 0, so bin 0 must be turned away before the subtraction.
    if (bin < 1 || bin > kBins) return;
    vcl::TMaskEdit* edit = txtMEditSortBinQty[bin - 1];
    edit->setShowHint(true);
    const int type = peers_.MachineType();
    // On the twin machines a sorter B bin shows the name of its sorter A counterpart: bin 70 takes
    // the name of bin 6, but the hint still goes on the edit of bin 70.
    const unsigned named = (type == 1 || type == 2) && bin >= 65 && bin <= 128 ? bin - 64 : bin;
    CBinSorter* sorter = peers_.BinSorter();
    const CBin* b = sorter ? sorter->GetBin(named) : nullptr;
    // A bin without a model gets an empty hint, which also removes a name set earlier.
    edit->setHint(b ? b->BinName : AnsiString());
}

void TfrmDisplayBinsQty::MarkBinForRetest(unsigned bin)
{
    if (bin < 1 || bin > kBins) return;
    // Only the colour changes here; the count in the edit stays as it is.
    txtMEditSortBinQty[bin - 1]->setColor(vcl::clInfoBk);
}

// ---- Refreshes ----

// A bin the cycle has not handed on since the program started (a restart in the middle of a lot)
// shows the count its model kept, so no edit stays blank until the bin's next unit.
void TfrmDisplayBinsQty::RefreshBinCounts()
{
    const TCycleDisplay* display = peers_.CycleDisplay();
    // Without a cycle display the edits keep what they show.
    if (!display) return;
    CBinSorter* sorter = peers_.BinSorter();
    for (size_t i = 0; i < size_t(kBins); ++i) {
        AnsiString text = display->txtMEditSortBinQty[i];
        if (text.empty()) {
            const CBin* b = sorter ? sorter->GetBin(unsigned(i + 1)) : nullptr;
            // With neither a cycle text nor a model bin, the edit is left alone rather than set to
            // zero.
            if (!b) continue;
            text = Dec(int32_t(b->CounterCurrent));
        }
        vcl::TMaskEdit* edit = txtMEditSortBinQty[i];
        if (edit->Text() != text) edit->setText(text);
    }
    // The cycle has put the handler bins' counters into the model; their edits follow here.
    if (!HandlerBinsActivated()) return;
    // Five modules of four bins each. HandlerBinNoOf gives a number from 1, hence the subtraction
    // for the array; an empty text is skipped, so that edit keeps its last value.
    for (int m = 1; m <= 5; ++m)
        for (int k = 1; k <= 4; ++k) {
            const int bin = HandlerBinNoOf(m, k);
            const AnsiString& text = display->HandlerBinEdit[size_t(bin - 1)];
            if (!text.empty())
                SetBinMaskEditValue(BinMaskEditNameOf(bin),
                                    int(std::strtoul(text.c_str(), nullptr, 10)));
        }
}

// Returns true only when the yield data was read, the pages were written and the alert check
// reported; alertMessage matters only then.
bool TfrmDisplayBinsQty::RefreshYieldPages(AnsiString& alertMessage)
{
    bool result = false;
    TPCPLC* link = peers_.PCPLC();
    const int type = peers_.MachineType();
    // Type 4 needs the read that covers 256 bins; the others take the standard one, and the page
    // writer below is given the matching size.
    const bool read = link && (type == 4 ? link->ReadYieldData256() : link->ReadYieldData());
    if (read) {
        // The total is kept in the form, so the bin slip test below can still use the last good
        // value when a read fails.
        lastYieldTotal_ = link->TotalCount;
        if (WriteYieldPages(bindisplay::YieldLabelsOf(*this), *link, type == 4 ? 256u : 128u)) {
            const TYieldAlertInput input{&link->YieldCounts, link->TotalCount, &link->TapeCounts};
            result = peers_.CheckAlert(input, alertMessage);
        }
    }
    const TBinSlipWait wait = peers_.BinSlipWait();
    // The timer starts once the total has passed the wait's count: with a count of 500 it starts
    // at 501, not at 500. The last condition keeps a running timer from being started again.
    if (wait.Activated && uint32_t(lastYieldTotal_) > wait.UnitCount && wait.TimerOnOff &&
        !wait.TimerEnabled)
        peers_.EnableBinSlipTimer();
    return result;
}

void TfrmDisplayBinsQty::RefreshPLCCounterLabels()
{
    CPLCReadDB53* db53 = peers_.PLCReadDB53();
    const bool on = db53 && db53->Activated;
    // The six labels show words 40 to 45. The mask keeps the low 16 bits, so a word read as -1
    // appears as 65535; without an active block each label shows "NA".
    for (size_t i = 0; i < 6; ++i)
        Put(lblTestBin[i], on ? Dec(db53->GetWord(40 + int(i)) & 0xFFFF) : AnsiString("NA"));
}

void TfrmDisplayBinsQty::UpdateHYBPreRunAccess()
{
    const CPLCHYBDB* hyb = peers_.PLCHYBDB();
    if (!hyb || !hyb->Activated) return;
    const TGlobalVariable* g = peers_.GlobalVar();
    // The group is also disabled again here when the user logs out or the level drops, and missing
    // settings count as no access.
    grpHighYieldBinPreRun->setEnabled(g && g->PasswordOk && g->AccessLevel >= kPreRunLevel);
}

// ---- Previous sorter ----

void TfrmDisplayBinsQty::AddPrevBinSorterBinLine(const AnsiString& name, unsigned quantity,
                                                 bool plainName)
{
    // Name "5" with quantity 120 gives "BIN 5", a tab and "Qty : 120"; with plainName set the "BIN
    // " in front is left out.
    memoPrevBinSorterInfo->Lines()->Add((plainName ? AnsiString() : AnsiString("BIN ")) + name +
                                        "\tQty : " + Dec(quantity));
}

void TfrmDisplayBinsQty::AddPrevBinSorterNamedLine(const AnsiString& name, unsigned quantity)
{
    AddPrevBinSorterBinLine(name, quantity, true);
}

void TfrmDisplayBinsQty::SavePrevBinSorterInfo()
{
    const TGlobalVariable* g = peers_.GlobalVar();
    // Saving applies only to machines with the bucket drawer activated, the same condition that
    // shows the tab in FormActivate.
    if (!g || !g->ActivateBucketDrawer) return;
    if (!DirectoryExists(kPrevSorterFolder) && !ForceDirectories(kPrevSorterFolder))
        Box("Fail to create Previous Sorter Info directory!!", "Previous Sorter Info");
    // The lot number goes through SafeFileName before it becomes part of the path. Saving the same
    // lot again leads to the same file.
    const AnsiString path =
        AnsiString(kPrevSorterFolder) + "/" + rtl::SafeFileName(g->StartLotNo) + ".rtf";
    AnsiString text;
    const vcl::TStrings& lines = *memoPrevBinSorterInfo->Lines();
    // The lines are joined in memory, each ended by a carriage return and line feed, so the file
    // is written in a single call.
    for (int i = 0; i < lines.Count(); ++i) text += lines[i] + "\r\n";
    rtl::WriteFileAtomic(path, text);
}
