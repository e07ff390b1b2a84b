// The operator's actions on the handler multi-bins: a double click on a counter clears that
// bin, and each page's list of bins with Clear, Set Manual Scan and Retest. A clear goes to the
// soft PLC as "UM" with module x 100 + bin (9999 for all); the model's counter follows from the
// next counter read. Page 1 and page 2 differ only in their list and one log line.
#include "ui/bins/DisplayBinsQty.h"

#include "core/StringTable.h"
#include "model/HandlerBinSorter.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PCPLC.h"

namespace {

// Carries out clear, manual scan and retest for the handler multi-bins, each behind the level
// check and a confirmation. The click handlers pass a page index of 0 or 1 to one shared method
// per action, which reads that page's list through SelectedOf. The chosen text is turned into a
// handler bin number by BinNoOfLabelText, and MultiBinClearCode turns the number into the code for
// the soft PLC. The path therefore depends on list items and bin label texts being the same, and
// on "ALL" being the last item. Manual scan changes the handler model directly, without the link.
constexpr const char* kButtonCaption = "Handler Multi Bin";
constexpr const char* kRetestCaption = "Handler Multi Bin For Retest";
// Shown when the selected text matches no bin label, for instance when a label was renamed after
// the list was filled.
constexpr const char* kNoBinNo = "Unable to retrieve BinNo from the selected combo box !";

const CStringTable& Messages()
{
    // Built on the first call and then shared, so the table is not constructed before a message is
    // needed.
    static const CStringTable table;
    return table;
}

}  // namespace

// Module 2, bin 3 gives 2 * 100 + 3 = 203. The bin's index has to stay below 100 to keep the two
// parts apart. Without a handler model, or for a number the model does not know, the result is 0.
int TfrmDisplayBinsQty::MultiBinClearCode(int bin) const
{
    const CHandlerBinSorter* handler = peers_.HandlerBinSorter();
    const CHandlerBin* b = handler ? handler->GetBin(unsigned(bin)) : nullptr;
    return b ? b->BinModuleIndex * 100 + b->BinNumberIndex : 0;
}

void TfrmDisplayBinsQty::HandlerMultiBinEditDblClick(vcl::TObject* Sender)
{
    if (!CheckLevel5("Handler Bin - Multi Bin")) return;
    // The sender identifies the bin, so a call from anything but a mask edit ends here without a
    // message.
    auto* edit = dynamic_cast<vcl::TMaskEdit*>(Sender);
    if (!edit) return;
    // The tag was set to the handler bin number when the counter was created.
    const int bin = edit->Tag();
    // Goes from number to label name to the caption on screen, so the question shows the bin's
    // current name and not its default one.
    const AnsiString caption = GetBinLabelText(BinLabelNameOf(bin));
    if (!Confirm("Are you sure you want to manual clear Handler Multi Bin (" + caption +
                 ") quantity?"))
        return;
    // The line is written whatever the soft PLC answered; the link has shown its own box.
    if (TPCPLC* link = peers_.PCPLC()) link->SendClearMultiBinQty(MultiBinClearCode(bin));
    History(" manual clear Handler Bin " + caption + " quantity.");
}

namespace {

// What a page's list has selected. The defaults mean "nothing", so SelectedOf can return early
// without filling in the rest.
struct Selection {
    bool none = true;
    bool all = false;
    AnsiString item;
};

Selection SelectedOf(const vcl::TComboBox& list)
{
    Selection s;
    const int index = list.ItemIndex();
    // A combo box reports -1 when no item is selected.
    if (index < 0) return s;
    s.none = false;
    // "ALL" is recognised by its position, not its text. With seven bins listed, the count is 8
    // and index 7 means all; with no bins, "ALL" is index 0 of 1 and still counts as all.
    // FillHandlerMultiBinCombos must therefore keep adding it last.
    s.all = index == list.Items()->Count() - 1;
    s.item = list.Items()->Strings(index);
    return s;
}

}  // namespace

void TfrmDisplayBinsQty::ClearHandlerMultiBinPage(int page)
{
    if (!CheckLevel5(kButtonCaption)) return;
    const Selection s =
        SelectedOf(page == 0 ? *cmbHandlerBinMultiBinNo : *cmbHandlerBinMultiBinNo2);
    if (s.none) return Box(Messages().GetMsgSelectOneItem(), kButtonCaption);
    TPCPLC* link = peers_.PCPLC();
    // Handled before the text is looked up, since "ALL" is no bin's label and would end in the
    // message for an unknown bin.
    if (s.all) {
        if (!Confirm("Are you sure you want to clear ALL Handler Multi Bins quantity ?")) return;
        if (link) link->SendClearMultiBinQty(9999);
        AddMultiBinLogLine("Clear ALL Handler Multi Bins.");
        History("Clear ALL Handler Multi Bins");
        return;
    }
    const int bin = BinNoOfLabelText(s.item);
    if (bin == 0) return Box(kNoBinNo, kButtonCaption);
    if (!Confirm("Are you sure you want to clear Handler Multi Bin (" + s.item + ") quantity?"))
        return;
    if (link) link->SendClearMultiBinQty(MultiBinClearCode(bin));
    if (page == 0) {
        History("Clear Handler Multi Bin " + s.item + " quantity.");
    } else {
        AddMultiBinLogLine("Clear Handler Multi Bin (" + s.item + ").");
        History("Clear Handler Multi Bin (" + s.item + ").");
    }
}

void TfrmDisplayBinsQty::SetManualScanHandlerMultiBinPage(int page)
{
    if (!CheckLevel5(kButtonCaption)) return;
    const Selection s =
        SelectedOf(page == 0 ? *cmbHandlerBinMultiBinNo : *cmbHandlerBinMultiBinNo2);
    if (s.none) return Box(Messages().GetMsgSelectOneItem(), kButtonCaption);
    CHandlerBinSorter* handler = peers_.HandlerBinSorter();
    // Manual scan exists only in the model, so without one there is nothing to set. The check
    // comes after the selection, so an empty selection is still reported.
    if (!handler) return;
    if (s.all) {
        if (!Confirm("Are you sure you want to set manual scan for ALL Handler Multi Bins?"))
            return;
        // Every activated multi-bin, the ones these pages do not show too.
        for (unsigned n = 33; n <= handler->GetBinCount(); ++n)
            if (CHandlerBin* b = handler->GetBin(n); b && b->IsActivated) b->SetIsManualScan(true);
        return;
    }
    const int bin = BinNoOfLabelText(s.item);
    if (bin == 0) return Box(kNoBinNo, kButtonCaption);
    if (!Confirm("Are you sure you want to set manual scan for Handler Multi Bin (" + s.item +
                 ") ?"))
        return;
    // Activation is checked again because the list shows the state at its last refill, and the bin
    // may have been deactivated since.
    if (CHandlerBin* b = handler->GetBin(unsigned(bin)); b && b->IsActivated)
        b->SetIsManualScan(true);
}

// Clears the bin at the soft PLC and books its units as a retest. The checks run from general to
// specific: level, machine stopped, selection, single bin, known bin, bin type; the confirmation
// comes last, so the operator is asked only about a retest that can be tried.
void TfrmDisplayBinsQty::RetestHandlerMultiBinPage(int page)
{
    if (!CheckLevel5(kButtonCaption)) return;
    // A refusal leaves the same text in the box, the multi-bin log and the history. The plain
    // selection messages use Box alone and leave no such trace.
    auto refuse = [this](const AnsiString& text, const char* caption) {
        Box(text, caption);
        AddMultiBinLogLine(text);
        History(text);
    };
    TPCPLC* link = peers_.PCPLC();
    // A missing link is treated like a running machine. This also guarantees that link is not null
    // for the send further down.
    if (!link || !link->MachineStopped)
        return refuse("Retest is not allow during machine run !", kRetestCaption);
    const Selection s =
        SelectedOf(page == 0 ? *cmbHandlerBinMultiBinNo : *cmbHandlerBinMultiBinNo2);
    if (s.none) return Box(Messages().GetMsgSelectOneItem(), kButtonCaption);
    if (s.all)
        return refuse("Retest is not allow for All Handler Multi Bins Option !", kRetestCaption);
    const int bin = BinNoOfLabelText(s.item);
    if (bin == 0) return Box(kNoBinNo, kButtonCaption);
    CHandlerBinSorter* handler = peers_.HandlerBinSorter();
    CHandlerBin* b = handler ? handler->GetBin(unsigned(bin)) : nullptr;
    if (!b) return;
    // Bins of type 2 and type 0 are turned away before the question is asked.
    if (b->BinType == 2 || b->BinType == 0)
        return refuse("Retest is not allow for Bin Reject or Undefined Bin !",
                      "Handler Single Bin For Retest");
    const AnsiString question =
        "Are you sure want to perform Retest on Handler Multi Bin (" + s.item + ") ?";
    if (!Confirm(question)) return;
    // The units of the bin as they stand before the soft PLC clears them.
    const int units = int(b->CounterCurrent);
    // The retest is booked only if the send succeeded. With a counter of 120, success adds 120 to
    // the bin's retest count; a failure shows the error box and leaves count and colour alone.
    if (link->SendClearMultiBinQty(MultiBinClearCode(bin))) {
        b->AddRetestCount(units);
        ResetBinMaskEditColor(bin);
    } else {
        Box(Messages().GetMsgRetestFailed("Handler Multi Bin (" + s.item + ") !"),
            "Handler Multi Bin Retest Option", vcl::MB_ICONERROR);
    }
    // Written after success and failure alike; a declined question has already returned and leaves
    // no line.
    AddMultiBinLogLine(question);
    History("Retest on Handler Multi Bin (" + s.item + ").");
}

// The design table attaches these handlers to the buttons. Pages are counted from 0 here, so the
// names without a number pass 0 and the names with a 2 pass 1.
void TfrmDisplayBinsQty::btnClearHandlerBinMultiBinQtyClick(vcl::TObject*)
{
    ClearHandlerMultiBinPage(0);
}
void TfrmDisplayBinsQty::btnClearHandlerBinMultiBinQty2Click(vcl::TObject*)
{
    ClearHandlerMultiBinPage(1);
}
void TfrmDisplayBinsQty::btnRetestBinForHandlerBinMultiBinClick(vcl::TObject*)
{
    RetestHandlerMultiBinPage(0);
}
void TfrmDisplayBinsQty::btnRetestBinForHandlerBinMultiBin2Click(vcl::TObject*)
{
    RetestHandlerMultiBinPage(1);
}
void TfrmDisplayBinsQty::btnSetManualScanBinForHandlerBinMultiBinClick(vcl::TObject*)
{
    SetManualScanHandlerMultiBinPage(0);
}
void TfrmDisplayBinsQty::btnSetManualScanBinForHandlerBinMultiBin2Click(vcl::TObject*)
{
    SetManualScanHandlerMultiBinPage(1);
}
