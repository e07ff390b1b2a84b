/*
 * Shows the sorter bins' quantities, colours and yields, and sends the operator's clears, manual
 * scans and retests on to the PLC and the vision PC. Data and commands pass through Links, whose
 * entries may be empty and are tested before use. Operator actions on bins first call CheckLevel5,
 * which also stores the caption Confirm needs when it checks the level again after the question.
 * The colours last painted are kept beside the edits, so code that paints a quantity edit has to
 * update both. The HYB page's buttons hand their work to the shared steps in bindisplay.
 */
#include "ui/bins/DisplayBinsQty.h"

#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "model/BinSorter.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PCPLC.h"
#include "plc/PLCHYBDB.h"
#include "plc/PLCUserSettings.h"
#include "ui/bins/BinDisplaySteps.h"
#include "ui/bins/HighYieldAssignSteps.h"

#include <exception>
#include <string>

TfrmDisplayBinsQty* frmDisplayBinsQty = nullptr;

namespace {

const CStringTable& Messages()
{
    static const CStringTable table;
    return table;
}

AnsiString Dec(int64_t v) { return std::to_string(v); }

// DB52's pre-run bit: handshake group 1, mask 32.
constexpr int kPreRunGroup = 1;
// A single bit of the group's byte, so setting or clearing the pre-run through this mask names no
// other bit.
constexpr uint8_t kPreRunMask = 32;
// DB52's handshake word of the pre-run quantity.
constexpr int kPreRunWord = 7;

}  // namespace

// Static, so it can be set before the form is made. FormCreate asks this one, whereas the later
// methods ask Links through MachineType().
std::function<int()> TfrmDisplayBinsQty::CreationMachineType;

TfrmDisplayBinsQty::TfrmDisplayBinsQty(vcl::TComponent* owner) : vcl::TForm(owner)
{
    // The record RefreshBinCounts compares with: its first pass paints only bins whose colour is
    // not clInfoBk.
    paintedColour_.fill(vcl::clInfoBk);
    BuildDesign();
    // Comes after BuildDesign because FormCreate changes captions, selectors and the timer, which
    // must exist by then.
    DoCreate();
}

TfrmDisplayBinsQty::~TfrmDisplayBinsQty()
{
    // Clears the global only if it still points here, so destroying one form does not lose another
    // that has taken its place.
    if (frmDisplayBinsQty == this) frmDisplayBinsQty = nullptr;
}

// An unset link gives 0, which is neither 1 nor 2, so bins are then labelled with their plain
// numbers.
int TfrmDisplayBinsQty::MachineType() const { return Links.MachineType ? Links.MachineType() : 0; }

// ---- Life ----

// Machine types 1 and 2: sorter A is bins 1-64, sorter B bins 65-128, shown as B1 to B64, and
// each selector's 34th item stands for its whole sorter.
void TfrmDisplayBinsQty::FormCreate(vcl::TObject*)
{
    HYBPendingMap.fill(0);
    tmrBinRefresh->setEnabled(true);
    const int type = CreationMachineType ? CreationMachineType() : 0;
    // Other types leave here with the designed captions and selectors, without a sorter item.
    if (type != 1 && type != 2) return;
    const char* const sortCaptions[kPages] = {"Binsorter A 1-32", "Binsorter A 33-64",
                                              "Binsorter B 1-32", "Binsorter B 33-64"};
    const char* const yieldCaptions[kPages] = {"Yield (A 1-32)", "Yield (A 33-64)",
                                               "Yield (B 1-32)", "Yield (B 33-64)"};
    for (int p = 0; p < kPages; ++p) {
        ctlTabBinsorter[size_t(p)]->setCaption(sortCaptions[p]);
        ctlTabYieldInfo[size_t(p)]->setCaption(yieldCaptions[p]);
    }
    for (unsigned b = 65; b <= 128; ++b) {
        // The arrays count from 0 and keep the full bin number: bin 65 is element 64 and reads "1
        // :", bin 128 is element 127 and reads "64 :".
        lblBinNos[b - 1]->setCaption(Dec(b - 64) + " :");
        lblBinCaption[b - 1]->setCaption("Bin " + Dec(b - 64) + " Qty");
    }
    for (int p = 0; p < kPages; ++p) {
        vcl::TComboBox* c = cmbBinNo[size_t(p)];
        // The sorter B selectors are refilled, page 2 with 1 to 32 and page 3 with 33 to 64. Their
        // order is fixed: the button methods take index 32 as "ALL" and index 33 as the whole
        // sorter, so an item added before these would shift the meaning of both.
        if (p >= 2) {
            c->Clear();
            const int first = p == 2 ? 1 : 33;
            for (int n = first; n < first + 32; ++n) c->Items()->Add(Dec(n));
            c->Items()->Add("ALL");
        }
        c->Items()->Add(p < 2 ? "Sorter A" : "Sorter B");
    }
}

void TfrmDisplayBinsQty::FormShow(vcl::TObject*) { setWindowState(vcl::wsMaximized); }

void TfrmDisplayBinsQty::FormActivate(vcl::TObject*)
{
    // The status text must match exactly; any other text, or no link, shows as disconnected and
    // not ready.
    const bool connected =
        Links.BinScannerStatusText && Links.BinScannerStatusText() == "Status:Connected";
    lblActivate->setCaption(connected ? "Connected" : "Disconnect");
    lblCondition->setCaption(connected ? "Ready" : "Not Ready");

    const bool scanner = Links.BinScannerActivated && Links.BinScannerActivated();
    grpLastScanInfo->setVisible(scanner);
    for (vcl::TButton* b : btnSetManualScanBin) b->setVisible(scanner);

    // Only type 1 shows these tabs, although types 1 and 2 share the A and B bin labels.
    const bool twin = MachineType() == 1;
    for (vcl::TTabSheet* tab : ctlTabYieldABInfo) tab->setTabVisible(twin);

    CPLCHYBDB* hyb = Links.HighYield;
    if (hyb && hyb->Activated) {
        tsHYB->setTabVisible(true);
        for (int n = 1; n <= 16; ++n)
            meAssignTestBin[size_t(n - 1)]->setText(FormatFloat("0000", hyb->GetDB88Word(n)));
        meHYBPreRunSettingQty->setText(FormatFloat("00000", hyb->PreRunSetting));
        // Into DB52's image only: the next write of the user settings takes them out.
        if (CPLCUserSettings* db52 = Links.UserSettings) {
            db52->SetHandshakeWord(kPreRunWord, hyb->PreRunSetting);
            db52->SetHandshakeBit(kPreRunGroup, kPreRunMask, hyb->PreRunActive);
        }
        if (hyb->PreRunActive) bindisplay::ShowPreRunRunning(*this);
        ColourHYBAssignEdits(false);
    } else {
        tsHYB->setTabVisible(false);
    }

    if (Links.TrolleyExchange && Links.TrolleyExchange()) {
        ctlTabPrevBinsorterInfo->setTabVisible(true);
        vcl::TStrings* lines = MemoPrevBinInfo->Lines();
        // Activation comes again and again, so the old list is emptied first; otherwise the lines
        // would pile up.
        lines->Clear();
        if (Links.PrevLotBinList)
            for (const AnsiString& line : Links.PrevLotBinList()) lines->Add(line);
    } else {
        ctlTabPrevBinsorterInfo->setTabVisible(false);
    }

    // Once shown the buttons stay: activation never hides them.
    if (Links.BinSorter && Links.BinSorter->ActivateTestRejectBinRetest)
        for (vcl::TButton* b : btnRetestBin) b->setVisible(true);
}

void TfrmDisplayBinsQty::FormClose(vcl::TObject*, vcl::TCloseAction& Action)
{
    Action = vcl::caMinimize;
}

// ---- Helpers ----

AnsiString TfrmDisplayBinsQty::SorterLabel(int machineType, unsigned bin)
{
    // Types 1 and 2 turn bin 64 into "A64" and bin 65 into "B1". This is for display only: the
    // commands keep the number 65.
    if (machineType == 1 || machineType == 2)
        return bin <= 64 ? "A" + Dec(bin) : "B" + Dec(int64_t(bin) - 64);
    return Dec(bin);
}

bool TfrmDisplayBinsQty::CheckLevel5(const AnsiString& caption)
{
    // Kept for Confirm, which checks the level again under the same caption. Call this before
    // Confirm, or the second check uses the caption of an earlier action.
    levelCaption_ = caption;
    return bindisplay::LevelFive(Links.Settings, caption);
}

bool TfrmDisplayBinsQty::Confirm(const AnsiString& question)
{
    // A log-out may come while the question waits: the one answering it is asked too.
    return bindisplay::ConfirmYes(question) && bindisplay::LevelFive(Links.Settings, levelCaption_);
}

void TfrmDisplayBinsQty::Box(const AnsiString& text, const AnsiString& caption, int flags)
{
    bindisplay::OkBox(text, caption, flags);
}

void TfrmDisplayBinsQty::History(const AnsiString& text)
{
    if (Links.AddHistoryLine) Links.AddHistoryLine(bindisplay::HistoryLine(text));
}

// ---- Buttons ----

void TfrmDisplayBinsQty::btnCloseClick(vcl::TObject*) { Close(); }

// The yields by hand; an alert here is the worker's to post, so the result goes unused.
void TfrmDisplayBinsQty::btnExecuteClick(vcl::TObject*)
{
    AnsiString alert;
    RefreshYieldPages(alert);
    bindisplay::RefreshHYBMapReady(Links.ReadDB53, *cbPLCHYBMapReady);
    RefreshHighYieldBinPages();
}

void TfrmDisplayBinsQty::btnUpdateBinNoClick(vcl::TObject*)
{
    if (Links.Plc) Links.Plc->SendUpdateBinNoCommand();
}

void TfrmDisplayBinsQty::ClearBinPage(int page)
{
    if (!CheckLevel5("Sorting Bin")) return;
    const int index = cmbBinNo[size_t(page)]->ItemIndex();
    // Nothing selected gives a negative index; without this stop it would be added to the page's
    // first bin and name a wrong one.
    if (index < 0) {
        Box(Messages().GetMsgSelectOneItem(), "Sorting Bin");
        return;
    }
    TPCPLC* link = Links.Plc;
    // Position 32 is "ALL", which stands for all bins and not just the 32 of this page.
    if (index == 32) {
        if (!Confirm("Are you sure you want to clear ALL bins quantities?")) return;
        // One above the bin count clears them all; only a command the mailbox took is a clear.
        if (link && link->SendClearSortBinQty(kBins + 1)) History("Clear ALL Bins");
        return;
    }
    if (index == 33) {
        const char* side = page < 2 ? "A" : "B";
        if (!Confirm(AnsiString("Are you sure you want to clear All Sorter ") + side +
                     " quantities?"))
            return;
        // A missing link and a refused command both end in the failure box, and the history gets a
        // line only when the command was taken.
        if (link && link->SendClearSorterQty(page < 2 ? "A1" : "B1"))
            History(AnsiString("Clear bins for sorter ") + side);
        else
            Box(Messages().GetMsgSendCommandFailed(), "Manual Mode");
        return;
    }
    // On a page that starts at bin 65, the fifth item has index 4 and gives bin 69. The operator
    // is asked about "B5" with machine type 1 or 2, while the PLC gets 69.
    const unsigned bin = FirstBin(page) + unsigned(index);
    const AnsiString label = SorterLabel(MachineType(), bin);
    if (!Confirm("Are you sure you want to clear Bin " + label + " quantity?")) return;
    if (link && link->SendClearSortBinQty(int(bin))) History("Clear bin " + label);
}

void TfrmDisplayBinsQty::SetManualScanBinPage(int page)
{
    if (!CheckLevel5("Sorting Bin")) return;
    const int index = cmbBinNo[size_t(page)]->ItemIndex();
    if (index < 0) {
        Box(Messages().GetMsgSelectOneItem(), "Sorting Bin");
        return;
    }
    // Marks the bins from first to last, both included; without the link it does nothing, even
    // after a yes.
    auto flag = [this](unsigned from, unsigned to) {
        if (Links.SetManualScanBin)
            for (unsigned b = from; b <= to; ++b) Links.SetManualScanBin(b, true);
    };
    if (index == 32) {
        if (Confirm("Are you sure you want to set manual scan for ALL bins ?")) flag(1, kBins);
        return;
    }
    if (index == 33) {
        const bool sorterA = page < 2;
        if (Confirm(AnsiString("Are you sure you want to set manual scan for All Sorter ") +
                    (sorterA ? "A" : "B") + "'s bins?"))
            flag(sorterA ? 1 : 65, sorterA ? 64 : 128);
        return;
    }
    const unsigned bin = FirstBin(page) + unsigned(index);
    if (Confirm("Are you sure you want to set manual scan for Bin " +
                SorterLabel(MachineType(), bin) + " ?"))
        flag(bin, bin);
}

// ---- Per bin ----

void TfrmDisplayBinsQty::ClearSortBin(unsigned bin)
{
    if (!CheckLevel5("Sorting Bin")) return;
    // Bin 0 is no bin and stops here, before the question is asked.
    if (bin == 0) return;
    const AnsiString label = SorterLabel(MachineType(), bin);
    if (!Confirm("Clear Bin " + label + " quantity?")) return;
    // The bin's next container scan may then print below the bin-full limit; only a clear the
    // soft PLC took marks it, so a refused one (its box shown) leaves the bin as it was.
    if (Links.Plc && Links.Plc->SendClearSortBinQty(int(bin)) && Links.SetManualScanBin)
        Links.SetManualScanBin(bin, true);
}

void TfrmDisplayBinsQty::RetestBinPage(int page)
{
    const AnsiString loginCaption = page == 0 ? "Sorting Bin For Retest" : "Sorting Bin";
    if (!CheckLevel5(loginCaption)) return;
    const int type = MachineType();
    // Pages 2 and 3 are sorter B only on types 1 and 2. On other types they hold further bins of
    // the one sorter, and the texts name A.
    const bool sideB = page >= 2 && (type == 1 || type == 2);
    const AnsiString runCaption = sideB ? "Sorting Bin B For Retest" : "Sorting Bin A For Retest";
    // A refusal: its box, and the same text (or its own) in the history.
    auto refuse = [&](const AnsiString& text, const AnsiString& line) {
        Box(text, runCaption);
        History(line.empty() ? text : line);
    };
    TPCPLC* link = Links.Plc;
    // Without a link the machine cannot be known to stand still, so that counts as running and the
    // retest is refused.
    if (!link || !link->MachineStopped) {
        refuse("Retest is not allow during machine run !", "");
        return;
    }
    const int index = cmbBinNo[size_t(page)]->ItemIndex();
    if (index < 0) {
        Box(Messages().GetMsgSelectOneItem(), loginCaption);
        return;
    }
    // Neither "ALL" nor a whole sorter can be retested: the steps below need one bin's type and
    // count. Both are refused before a bin number is worked out, as index 32 or 33 would land on
    // the next page's bins.
    if (index == 32) {
        AnsiString text = "Retest is not allow for Clear ALL Bins Option !";
        if (page == 2)
            text = sideB ? "Retest is not allow for Clear ALL Bins B Option !"
                         : "Retest is not allow for Clear All Bins A Option !";
        else if (page == 3)
            text = sideB ? "Retest is not allow for Clear All Bins B Option !"
                         : "Retest is not allow for Clear All Bins A Option !";
        refuse(text, page == 0 ? "Retest is not allow for Clear All Bins Option." : "");
        return;
    }
    if (index == 33) {
        const AnsiString side = page < 2 ? "A" : "B";
        refuse("Retest is not allow for Clear All Sorter " + side + " Option !",
               page == 0 ? "Retest is not allow for Clear All Sorter A Option." : "");
        return;
    }
    const unsigned bin = FirstBin(page) + unsigned(index);
    CBinSorter* sorter = Links.BinSorter;
    CBin* b = sorter ? sorter->GetBin(bin) : nullptr;
    // On sorter B the type is taken from the bin of the same number on sorter A: bin 70 is judged
    // by bin 6. The count and the retest total still belong to bin 70 itself.
    const CBin* kind = sorter ? sorter->GetBin(sideB ? bin - 64 : bin) : nullptr;
    // Both lookups may give null, so neither pointer is used before this test.
    if (!b || !kind) return;
    // Only bin type 2 goes on to a retest; other types are refused with a box and a history line.
    if (kind->BinType != 2) {
        const AnsiString side = sideB ? "B" : "A";
        refuse("Retest is not allow for Sorter " + side + " Good Bin or Undefined Bin !",
               page >= 2 && !sideB ? "Retest is not allow for Sorter A Good Bin !" : "");
        return;
    }
    const AnsiString label = SorterLabel(type, bin);
    if (!Confirm("Are you sure want to perform Retest on Bin " + label + " ?")) return;
    // Read before the clear is sent, because the same number goes to the vision PC and into the
    // retest count, and the counter may change once the PLC has cleared the bin.
    const unsigned units = b->CounterCurrent;
    // The vision PC first: a retest it did not hear of goes no further.
    if (Links.VisionConnected && Links.VisionConnected() &&
        !(Links.SendVisionRetest && Links.SendVisionRetest("Test", int(bin), units))) {
        // Reached only when the vision PC is connected but the message could not be sent. With no
        // connection the message is skipped and the retest goes on. Returning here leaves the PLC
        // quantity and the retest count untouched.
        Box("Unable to proceed retest process with Test Bin " + label +
                " !\r\nPlease check for Vision connection first before proceed to retest !",
            "Test Bin Retest", vcl::MB_ICONERROR);
        return;
    }
    // The retest is counted and the edit's colour reset only once the PLC link took the clear, so
    // a refused one leaves the bin's figures and colour alone.
    if (link->SendClearSortBinQty(int(bin))) {
        b->AddRetestCount(int(units));
        MarkBinForRetest(bin);
    } else {
        Box(Messages().GetMsgRetestFailed("Sorter Bin " + label + " !"), "Sorter Bin Retest Option",
            vcl::MB_ICONERROR);
    }
    History("Retest on Bin " + label);
}

void TfrmDisplayBinsQty::ShowBinHint(unsigned bin)
{
    if (bin < 1 || bin > unsigned(kBins)) return;
    vcl::TMaskEdit* edit = txtMEditSortBinQty[bin - 1];
    edit->setShowHint(true);
    const int type = MachineType();
    // Sorter B borrows the names of sorter A's bins: the hint on edit 70 describes bin 6. Other
    // machine types look up the bin under its own number.
    const unsigned named = (type == 1 || type == 2) && bin >= 65 ? bin - 64 : bin;
    const CBin* b = Links.BinSorter ? Links.BinSorter->GetBin(named) : nullptr;
    // A bin the sorter does not give (only while it hides undefined bins) tells that much.
    if (!b) {
        edit->setHint("Brightness Grp: , BinType: 0");
        return;
    }
    // Edit 7 was drawn with its two host labels one blank shorter.
    const bool seven = bin == 7;
    // The type is narrowed to a signed byte and then widened by Dec, so it prints as a number and
    // not as a character; a value of 200 would read -56.
    AnsiString hint = "Brightness Grp: " + b->BinName + ", BinType: " + Dec(int8_t(b->BinType));
    if (Links.DunmirFormat && Links.DunmirFormat())
        hint += (seven ? " , Wendix:" : " , Wendix: ") + b->WendixBinName +
                (seven ? " , SAPHuman:" : " , SAPHuman: ") + b->SAPHumanBinName;
    edit->setHint(hint);
}

void TfrmDisplayBinsQty::MarkBinForRetest(unsigned bin)
{
    if (bin < 1 || bin > unsigned(kBins)) return;
    txtMEditSortBinQty[bin - 1]->setColor(vcl::clInfoBk);
    // Must change together with the edit. If the record kept the old colour and the link reported
    // that colour again, RefreshBinCounts would see no difference and leave the edit in clInfoBk.
    paintedColour_[bin - 1] = vcl::clInfoBk;
    if (Links.ResetSortBinColour) Links.ResetSortBinColour(bin);
}

// ---- Refreshes ----

void TfrmDisplayBinsQty::RefreshBinCounts()
{
    for (unsigned bin = 1; bin <= unsigned(kBins); ++bin) {
        vcl::TMaskEdit* edit = txtMEditSortBinQty[bin - 1];
        if (Links.SortBinText) {
            const AnsiString text = Links.SortBinText(bin);
            // An empty text leaves the old quantity standing, and an equal one is not written
            // again.
            if (!text.empty() && edit->Text() != text) edit->setText(text);
        }
        if (Links.SortBinColour) {
            const vcl::TColor colour = Links.SortBinColour(bin);
            // Compared with the record and not with the edit itself, so a colour set elsewhere
            // without updating paintedColour_ goes unnoticed here.
            if (colour != paintedColour_[bin - 1]) {
                paintedColour_[bin - 1] = colour;
                edit->setColor(colour);
            }
        }
    }
}

bool TfrmDisplayBinsQty::RefreshYieldPages(AnsiString& alertMessage)
{
    TPCPLC* link = Links.Plc;
    // A failed read has shown its box and changes nothing.
    if (!link || !link->ReadYieldData()) return false;
    // Taken only after a good read. The two labels for units above the last bin are not part of
    // the common set and are added by hand before the pages are written.
    TYieldPageLabels labels = bindisplay::YieldLabelsOf(*this);
    labels.AboveLastBin = lblBinGreaterThan128;
    labels.AboveLastBinShare = lblpBinGreaterThan128;
    try {
        if (!WriteYieldPages(labels, *link, unsigned(kBins))) return false;
        // True means that an alert is due and its text is in alertMessage, not that the refresh
        // worked: a good refresh without an alert gives false as well.
        return Links.CheckAlert && Links.CheckAlert(*link, alertMessage);
    } catch (const std::exception&) {
        // The labels not yet written keep their text; no alert from a half refresh.
        return false;
    }
}

void TfrmDisplayBinsQty::ResetHighYieldMap()
{
    CPLCHYBDB* hyb = Links.HighYield;
    if (!hyb || !hyb->Activated) return;
    hyb->PreRunActive = false;
    if (CPLCUserSettings* db52 = Links.UserSettings) {
        // The flag is cleared first because its value goes into the handshake bit;
        // WriteUserSettings then sends the image on, so this order carries the stop to the PLC.
        db52->SetHandshakeBit(kPreRunGroup, kPreRunMask, hyb->PreRunActive);
        db52->WriteUserSettings();
    }
    // Container by container, each written and saved: a failure names its container and the
    // next goes on.
    for (int n = 1; n <= 32; ++n) {
        hyb->SetDB88Word(n, 0);
        hyb->WriteDB88();
        hyb->SaveSettings();
    }
    // Comes after the loop so that the edits show the zeroed words and not the old assignment.
    bindisplay::ShowHYBAssignEdits(*this, *hyb);
}

void TfrmDisplayBinsQty::ColourHYBAssignEdits(bool reset)
{
    CPLCHYBDB* hyb = Links.HighYield;
    // Colours are compared only while Save is disabled. When it is enabled the edits may hold
    // entries not yet saved, which would differ without being wrong, so they all go back to
    // clBtnFace.
    const bool compare = !reset && hyb && hyb->Activated && !btHYBSave->Enabled();
    for (int n = 1; n <= 16; ++n) {
        vcl::TMaskEdit* edit = meAssignTestBin[size_t(n - 1)];
        // Base 10 is given so that leading zeros do no harm: "0012" is 12, not octal 10. An empty
        // edit reads as 0 and turns red if the word is not 0.
        const bool differs =
            compare && std::strtol(edit->Text().c_str(), nullptr, 10) != hyb->GetDB88Word(n);
        edit->setColor(differs ? vcl::clRed : vcl::clBtnFace);
    }
}

void TfrmDisplayBinsQty::RefreshHighYieldBinPages()
{
    CPLCHYBDB* hyb = Links.HighYield;
    if (!hyb || !hyb->Activated) return;
    // The blocks are read first, so the edits are compared with the words as they are now.
    hyb->ReadHYBBlocks();
    ColourHYBAssignEdits(false);
}

// ---- The "HYB" page's assignments (the steps both programs share) ----

namespace {

// The pages are the bin display's, at its level, their refusal under their own caption.
bindisplay::THYBAssignPeers AssignPeers(const TDisplayBinsQtyLinks& l)
{
    // The pointer is copied out for the lambda; capturing l would leave it with a reference that
    // may no longer be valid when the level is asked.
    const TGlobalVariable* settings = l.Settings;
    return {l.HighYield, l.Plc, l.UserSettings, l.ReadDB53,
            [settings] { return bindisplay::LevelFive(settings, "HYB"); }};
}

}  // namespace

void TfrmDisplayBinsQty::btnHYBPreRunStartClick(vcl::TObject*)
{
    // The peers are put together at each click, here and in the three handlers below, so a link
    // set after the form was made is taken into account.
    bindisplay::StartHYBPreRun(*this, AssignPeers(Links));
}

void TfrmDisplayBinsQty::btHYBManualAssignClick(vcl::TObject*)
{
    bindisplay::OpenHYBManualAssign(*this, AssignPeers(Links));
}

void TfrmDisplayBinsQty::btHYBSaveClick(vcl::TObject*)
{
    bindisplay::SaveHYBMap(*this, AssignPeers(Links));
}

void TfrmDisplayBinsQty::btHYBcancelClick(vcl::TObject*)
{
    bindisplay::CancelHYBMap(*this, AssignPeers(Links));
}

// Gets no peers, so this step has no level check to call and no PLC link from here; it works on
// the form and the number of the edit just left.
void TfrmDisplayBinsQty::meAssignTestBinExit(int n) { bindisplay::TakeHYBAssignEdit(*this, n); }
