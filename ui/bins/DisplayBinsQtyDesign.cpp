// The bin display's design table. About 1 600 controls: each kind of page is one set of row
// templates (its bins over a '#' range, its page-level controls named after the page's range),
// generated page by page, so every page of a kind is the same shape.
#include "platform/vcl/Design.h"
#include "ui/bins/BinDisplayRows.h"
#include "ui/bins/DisplayBinsQty.h"

#include <string>
#include <vector>

namespace {

using F = TfrmDisplayBinsQty;
using Row = vcl::design::Row<F>;
using vcl::design::MakeOffsetRows;
using vcl::design::MakeRow;
using vcl::design::MakeSlotRow;

}  // namespace

// Gathers the form's controls as a list of declarative rows and hands the list to Build in one go;
// until that call the rows are descriptions only. Shared helpers from binrows supply the repeated
// page kinds, while the local lambdas highYieldRows and olderRows stamp out the high-yield pages
// for different container ranges. Rows refer to their parent by component name through In, so a
// sheet or group box name used here has to match the name of the parent's own row. The multi-bin
// names at the end matter beyond this table, because the run-time page code finds those sheets and
// boxes by the same strings.
void TfrmDisplayBinsQty::BuildDesign()
{
    using namespace vcl;
    // The vector starts with the top panel, and the statements below append to its end, so the
    // order of the rows is the order of this function.
    std::vector<Row> rows = binrows::TopPanelRows<F>();
    // The page control is aligned to the client area, so at run time it fills what the other
    // aligned controls leave free; its bounds only give the design size. The first high-yield
    // sheet gets its row here, ahead of the rows that name it as their parent.
    rows.insert(
        rows.end(),
        {
            VCL_ROW(lblBinSlipTimerDisplay)
                .In("grpLastScanInfo")
                .Caption("")
                .AutoSize(false)
                .Bounds(760, 16, 36, 16),
            VCL_ROW(ctlPageControl).Align(alClient).Bounds(0, 45, 1016, 690),

            // High-yield containers 1-20 (the design's first page).
            VCL_ROW(tsHighYieldBin1to20).In("ctlPageControl").Caption("High Yield Bin (1-20)"),
        });
    // Containers 1-20 here, 21-40 on their hidden page further on: assigned bin, quantity, yield.
    auto highYieldRows = [&rows](const char* page, int first) {
        // Twenty containers to a page: first 1 gives last 20, first 21 gives last 40. The number
        // goes into the component name, so ranges of two pages must not overlap.
        const int last = first + 19;
        // Top of container n, counted from the page's own first container, so both pages look
        // alike. Container 1 and container 21 both sit at 40, containers 20 and 40 at 40 + 19 * 30
        // = 610. With edits 24 high, the pitch of 30 leaves a gap of 6.
        auto at = [first](int n) { return 40 + (n - first) * 30; };
        // The Init callback stays in the row after this lambda has returned, so it holds a copy of
        // at; a reference would point to a dead local. The same goes for the two columns below.
        rows.push_back(
            MakeOffsetRows(&F::meHighYieldBinAssignTestBin, "meHighYieldBinAssignTestBin#", first,
                           last, 1)
                .In(page)
                .Enabled(false)
                .Init([at](vcl::TMaskEdit& e, int n) { e.SetBounds(16, at(n), 60, 24); }));
        // Second column: it starts at 84, 8 pixels after the assigned bin's edit ends (16 + 60 =
        // 76). All three columns are created disabled, so they show values but take no input until
        // other code enables them.
        rows.push_back(
            MakeOffsetRows(&F::meHighYieldBinQty, "meHighYieldBinQty#", first, last, 1)
                .In(page)
                .Enabled(false)
                .Init([at](vcl::TMaskEdit& e, int n) { e.SetBounds(84, at(n), 70, 24); }));
        // Third column, from 162 to 232, which keeps clear of the pre-run group box that starts at
        // 280 on the first page.
        rows.push_back(
            MakeOffsetRows(&F::meHighYieldBinYieldPct, "meHighYieldBinYieldPct#", first, last, 1)
                .In(page)
                .Enabled(false)
                .Init([at](vcl::TMaskEdit& e, int n) { e.SetBounds(162, at(n), 70, 24); }));
    };
    // The page is passed by name and must be spelled as the sheet's own row above; the string is
    // not checked by the compiler.
    highYieldRows("tsHighYieldBin1to20", 1);
    // The pre-run settings form a grid: captions at x 16, edits at x 160, one line each 32 pixels,
    // with a caption 4 pixels below the top of its edit to centre it. The reject yield line
    // consists of three controls (caption, edit, percent sign) that are hidden together, so code
    // that shows the line has to switch all three.
    rows.insert(
        rows.end(),
        {
            VCL_ROW(grpHighYieldBinPreRun)
                .In("tsHighYieldBin1to20")
                .Caption(" HYB PreRun ")
                .Bounds(280, 40, 360, 240),
            VCL_ROW_OF(TLabel, "lblHYBPreRunSetting")
                .In("grpHighYieldBinPreRun")
                .Caption("Setting")
                .Bounds(16, 32, 120, 16),
            VCL_ROW(meHighYieldBinPreRunSettingQty)
                .In("grpHighYieldBinPreRun")
                .Bounds(160, 28, 80, 24),
            VCL_ROW_OF(TLabel, "lblHYBPreRunInterval")
                .In("grpHighYieldBinPreRun")
                .Caption("Interval")
                .Bounds(16, 64, 120, 16),
            VCL_ROW(meHighYieldBinPreRunInterval)
                .In("grpHighYieldBinPreRun")
                .Bounds(160, 60, 80, 24),
            VCL_ROW_OF(TLabel, "lblHYBThreshold")
                .In("grpHighYieldBinPreRun")
                .Caption("Threshold")
                .Bounds(16, 96, 120, 16),
            VCL_ROW(meThresholdPercentage).In("grpHighYieldBinPreRun").Bounds(160, 92, 80, 24),
            VCL_ROW_OF(TLabel, "lblPercentage1")
                .In("grpHighYieldBinPreRun")
                .Caption("%")
                .Bounds(248, 96, 16, 16),
            VCL_ROW_OF(TLabel, "lblHYBUpdateFrequency")
                .In("grpHighYieldBinPreRun")
                .Caption("Update Frequency")
                .Bounds(16, 128, 120, 16),
            VCL_ROW(meHYBMappingLoopCounterSetting)
                .In("grpHighYieldBinPreRun")
                .Bounds(160, 124, 80, 24),
            VCL_ROW(lblRejectYieldPercentage)
                .In("grpHighYieldBinPreRun")
                .Caption("* Reject Yield")
                .Bounds(16, 160, 120, 16)
                .Visible(false),
            VCL_ROW(meRejectYieldPercentage)
                .In("grpHighYieldBinPreRun")
                .Bounds(160, 156, 80, 24)
                .Visible(false),
            VCL_ROW(lblPercentage2)
                .In("grpHighYieldBinPreRun")
                .Caption("%")
                .Bounds(248, 160, 16, 16)
                .Visible(false),
            VCL_ROW(BtnSave).In("grpHighYieldBinPreRun").Caption("Save").Bounds(160, 196, 80, 30),
        });

    // The eight sort pages.
    for (int p = 0; p < kPages; ++p) binrows::SortPageRows(rows, this, p);

    // The eight yield pages: two columns of sixteen bins, caption, quantity and yield; beside
    // the tape stations the six test results; the "> Bin128 Qty" line hidden.
    for (int p = 0; p < kPages; ++p) binrows::YieldPageRows<true>(rows, p, false);

    // The older high-yield pages: containers 1-16 and, hidden, 17-32.
    rows.push_back(VCL_ROW(tsHYB).In("ctlPageControl").Caption("High Yield Bin (Obselete)"));
    // Both older sheets get their rows before olderRows is called with their names. The sheet
    // itself is not hidden here; it is the edits placed on it that start invisible.
    rows.push_back(VCL_ROW(tsHYB2).In("ctlPageControl").Caption("High Yield Bin 2 (Obselete)"));
    // The visible flag goes to the edits of the range, not to the sheet. The caller passes true
    // for containers 1-16 and false for 17-32.
    auto olderRows = [&rows](const char* page, int first, bool visible) {
        // Sixteen containers to a page: first 1 gives last 16, first 17 gives last 32, which
        // together use up the 32 entries of each edit array.
        const int last = first + 15;
        // The same 30 pixel pitch as the newer pages, restarted for each page: containers 1 and 17
        // are at 40, containers 16 and 32 at 40 + 15 * 30 = 490.
        auto at = [first](int n) { return 40 + (n - first) * 30; };
        // Two column groups of eight: can, its test bin and quantity, then the soft PLC's
        // proposal (test bin, quantity, share of the pre-run).
        struct Column {
            // A pointer to one of the form's edit arrays, not to an edit, since the edits do not
            // exist yet. The five arrays share this type, which is what lets one loop handle them;
            // an array of another length would not fit the field.
            std::array<TMaskEdit*, 32> F::*edits;
            const char* name;
            int x, width;
        };
        // The gap between 154, where the quantity column ends, and 180 separates the two groups.
        // The caption labels further down repeat these x positions and widths by hand, so moving a
        // column means moving its caption as well.
        const Column columns[] = {
            {&F::meAssignTestBin, "meAssignTestBin#", 16, 60},
            {&F::meHYBqty, "meHYBqty#", 84, 70},
            {&F::meHYBpreRunResultTest, "meHYBpreRunResultTest#", 180, 60},
            {&F::meHYBpreRunQty, "meHYBpreRunQty#", 248, 70},
            {&F::meHYBpreRunResultPct, "meHYBpreRunResultPct#", 326, 60},
        };
        // Each column becomes one row template covering the whole container range, so a call adds
        // five entries to the list, not eighty.
        for (const Column& c : columns)
            rows.push_back(MakeOffsetRows(c.edits, c.name, first, last, 1)
                               .In(page)
                               .Visible(visible)
                               .Init([at, c](TMaskEdit& e, int n) {
                                   // The column is captured by value because the columns array
                                   // ends with this call, while the row and its callback live on
                                   // in the list.
                                   e.SetBounds(c.x, at(n), c.width, 24);
                                   // The edits are read-only rather than disabled: their text can
                                   // still be selected, but the operator cannot type a bin or
                                   // quantity over it.
                                   e.setReadOnly(true);
                               }));
    };
    // The range and the sheet name belong together: the captions below are placed on tsHYB alone
    // and describe the columns made by this call.
    olderRows("tsHYB", 1, true);
    // Containers 17-32 take the same positions as 1-16 on the other sheet, since the tops are
    // counted from 17.
    olderRows("tsHYB2", 17, false);
    // Captions and pre-run controls for the first older page. Save, Cancel and the map-ready box
    // start disabled, so they need run-time code to enable them. The counter is read-only while
    // the setting next to it can be edited.
    rows.insert(
        rows.end(),
        {
            VCL_ROW_OF(TLabel, "lblHYBCan").In("tsHYB").Caption("Can").Bounds(16, 16, 60, 18),
            VCL_ROW_OF(TLabel, "lblHYBAssignTest")
                .In("tsHYB")
                .Caption("Assign Test")
                .Bounds(16, 0, 80, 16),
            VCL_ROW_OF(TLabel, "lblHYBCanQty")
                .In("tsHYB")
                .Caption("Can Qty")
                .Bounds(84, 16, 70, 18),
            VCL_ROW_OF(TLabel, "lblHYBPreRunResult")
                .In("tsHYB")
                .Caption("HYB   PreRun  Result")
                .Bounds(180, 0, 206, 16),
            VCL_ROW_OF(TLabel, "lblHYBPreRunTest")
                .In("tsHYB")
                .Caption("Test")
                .Bounds(180, 16, 60, 18),
            VCL_ROW_OF(TLabel, "lblHYBPreRunQty")
                .In("tsHYB")
                .Caption("Qty")
                .Bounds(248, 16, 70, 18),
            VCL_ROW_OF(TLabel, "lblHYBPreRunPct").In("tsHYB").Caption("%").Bounds(326, 16, 60, 18),
            VCL_ROW(grpHYBPreRunInfo)
                .In("tsHYB")
                .Caption(" HYB Pre Run Info ")
                .Bounds(420, 16, 320, 160),
            VCL_ROW_OF(TLabel, "lblHYBPreRunInfoSetting")
                .In("grpHYBPreRunInfo")
                .Caption("Setting")
                .Bounds(16, 28, 120, 16),
            VCL_ROW(meHYBPreRunSettingQty).In("grpHYBPreRunInfo").Bounds(160, 24, 80, 24),
            VCL_ROW_OF(TLabel, "lblHYBPreRunInfoCounter")
                .In("grpHYBPreRunInfo")
                .Caption("Counter")
                .Bounds(16, 60, 120, 16),
            VCL_ROW(meHYBPreRunCounter)
                .In("grpHYBPreRunInfo")
                .Bounds(160, 56, 80, 24)
                .Init([](TMaskEdit& e) { e.setReadOnly(true); }),
            VCL_ROW(btnHYBPreRunStart)
                .In("grpHYBPreRunInfo")
                .Caption("Start")
                .Hint("Start handler  HYB pre run sequence")
                .Bounds(160, 88, 80, 28),
            VCL_ROW(cbPLCHYBMapReady)
                .In("grpHYBPreRunInfo")
                .Caption("PLC HYB map ready")
                .Bounds(16, 124, 180, 20)
                .Enabled(false),
            VCL_ROW(grpHYBManual).In("tsHYB").Caption("HYB Manual").Bounds(420, 190, 320, 80),
            VCL_ROW(btHYBManualAssign)
                .In("grpHYBManual")
                .Caption("Manual Assign")
                .Bounds(16, 28, 140, 30),
            VCL_ROW(btHYBSave)
                .In("tsHYB")
                .Caption("Save")
                .Hint("Click to save HYB test bin map")
                .Bounds(420, 290, 100, 30)
                .Enabled(false),
            VCL_ROW(btHYBcancel)
                .In("tsHYB")
                .Caption("Cancel")
                .Hint("Click to reject HYB test bin map")
                .Bounds(530, 290, 100, 30)
                .Enabled(false),
        });

    // The twin machine's A+B yield pages.
    binrows::PairPageRows(rows);

    // This sheet is added late in the list, away from the page for containers 1-20, but still
    // ahead of the edits that name it as parent.
    rows.push_back(
        VCL_ROW(tsHighYieldBin21to40).In("ctlPageControl").Caption("High Yield Bin (21-40)"));
    // Reuses the column templates with first 21, so the names run from 21 to 40 while the layout
    // matches the first page.
    highYieldRows("tsHighYieldBin21to40", 21);

    // The sheet and its group box share a caption but have different component names, and the memo
    // hangs on the box. The memo leaves 12 pixels free at the left, right and bottom (12 + 576 +
    // 12 = 600 and 24 + 604 + 12 = 640). It is read-only, so it serves for display.
    rows.insert(rows.end(), {
                                VCL_ROW(ctlTabPrevBinSorterInfo)
                                    .In("ctlPageControl")
                                    .Caption("Previous BinSorter Info"),
                                VCL_ROW(grpPrevBinSorterInfo)
                                    .In("ctlTabPrevBinSorterInfo")
                                    .Caption("Previous BinSorter Info")
                                    .Bounds(8, 4, 600, 640),
                                VCL_ROW(memoPrevBinSorterInfo)
                                    .In("grpPrevBinSorterInfo")
                                    .Color(clInfoBk)
                                    .Bounds(12, 24, 576, 604)
                                    .Init([](TMemo& m) { m.setReadOnly(true); }),
                            });

    // The handler multi-bin pages: a group box with the list and the buttons; the modules'
    // captions and counters are made at run time (HandlerMultiBinPages.cpp).
    struct MultiBinPage {
        // A pointer to the form's field instead of the control, because the table is filled before
        // Build has made any control.
        TComboBox* F::*combo;
        // The four buttons have the same type, so the initialisers below must keep exactly this
        // order; two swapped entries would still compile and give a button the wrong name, caption
        // and action.
        TButton *F::*clear, *F::*update, *F::*manualScan, *F::*retest;
        // The handlers follow the same order as the buttons: clear, update, manual scan, retest.
        // They too share one type, so the compiler does not notice a mix-up.
        void (F::*clearClick)(TObject*);
        void (F::*updateClick)(TObject*);
        void (F::*manualScanClick)(TObject*);
        void (F::*retestClick)(TObject*);
    };
    // One entry per page. The first page's fields carry no number; the second page's fields end in
    // 2, and its handlers have the 2 before Click.
    const MultiBinPage multi[2] = {
        {&F::cmbHandlerBinMultiBinNo, &F::btnClearHandlerBinMultiBinQty,
         &F::btnUpdateHandlerBinMultiBin, &F::btnSetManualScanBinForHandlerBinMultiBin,
         &F::btnRetestBinForHandlerBinMultiBin, &F::btnClearHandlerBinMultiBinQtyClick,
         &F::btnUpdateHandlerBinMultiBinClick, &F::btnSetManualScanBinForHandlerBinMultiBinClick,
         &F::btnRetestBinForHandlerBinMultiBinClick},
        {&F::cmbHandlerBinMultiBinNo2, &F::btnClearHandlerBinMultiBinQty2,
         &F::btnUpdateHandlerBinMultiBin2, &F::btnSetManualScanBinForHandlerBinMultiBin2,
         &F::btnRetestBinForHandlerBinMultiBin2, &F::btnClearHandlerBinMultiBinQty2Click,
         &F::btnUpdateHandlerBinMultiBin2Click, &F::btnSetManualScanBinForHandlerBinMultiBin2Click,
         &F::btnRetestBinForHandlerBinMultiBin2Click},
    };
    // The two sheets are added one right after the other and must stay neighbours in this order:
    // the run-time code takes the second page's index as the first page's index plus one and
    // divides the modules accordingly.
    for (int p = 0; p < 2; ++p) {
        // Sheets, group boxes and captions are numbered on both pages, so this is "1" or "2".
        const AnsiString n = std::to_string(p + 1);
        // The list and the buttons follow another rule: no number on the first page and 2 on the
        // second. For p = 0 the list is cmbHandlerBinMultiBinNo, for p = 1 it is
        // cmbHandlerBinMultiBinNo2.
        const AnsiString end = p == 0 ? AnsiString() : n;
        // CreateHandlerMultiBinPages compares sheet names with these exact strings, so a change
        // here has to be made there too.
        const AnsiString tab = "ctlTabHandlerMultiBin" + n;
        // GetMultiBinGroupBox looks for this name among the sheet's children; without a match no
        // module label, bin label or counter can be created.
        const AnsiString grp = "groupBoxHandlerMultiBin" + n;
        // Builds a row for a control whose form field is chosen at run time from the table above.
        // It is generic because the list and the buttons have different field types.
        auto into = [](auto F::*member, const AnsiString& name) {
            using K = std::remove_pointer_t<
                std::remove_reference_t<decltype(std::declval<F&>().*member)>>;
            // K is the control class taken from the field's type: a TComboBox* field gives
            // TComboBox. The class that is created and the field that receives it therefore cannot
            // drift apart.
            Row row = MakeRow<K, F>(name.c_str());
            // Stores the new control in the form's field. The page code dereferences the two lists
            // without a null check, so it relies on this step. The cast holds because the row was
            // made for the same K.
            row.Then([member](F& form, TComponent& made, int, const vcl::design::Place&) {
                form.*member = static_cast<K*>(&made);
            });
            return row;
        };
        // The sheets live in an array on the form, so the slot is p while the visible number is p
        // + 1.
        rows.push_back(MakeSlotRow(&F::ctlTabHandlerMultiBin, size_t(p), tab)
                           .In("ctlPageControl")
                           .Caption("Handler Multi Bin " + n));
        // The run-time module columns go into this box. The third column's counter ends at 20 + 2
        // * 265 + 215 + 40 = 805, which leaves the list and buttons at x 832 free; the fourth bin
        // ends at 60 + 3 * 40 + 30 = 210, well within the height of 305.
        rows.push_back(MakeSlotRow(&F::groupBoxHandlerMultiBin, size_t(p), grp)
                           .In(tab)
                           .Caption("Binsorter's Bin Information (Online)")
                           .Bounds(8, 8, 1001, 305));
        // The drop-down list style allows no free text, so a selection is one of the filled-in
        // items. The actions depend on that, because they turn the item's text back into a bin
        // number.
        rows.push_back(into(multi[p].combo, "cmbHandlerBinMultiBinNo" + end)
                           .In(grp)
                           .Color(clInfoBk)
                           .Bounds(832, 88, 150, 24)
                           .Init([](TComboBox& c) { c.setStyle(csDropDownList); }));
        // Created hidden, as are the manual scan and retest buttons below; their handlers are
        // attached all the same, so showing a button is enough to make it work.
        rows.push_back(into(multi[p].update, "btnUpdateHandlerBinMultiBin" + end)
                           .In(grp)
                           .Like(binrows::ButtonStyle())
                           .Caption("Update Binsorter Qty")
                           .Bounds(832, 22, 150, 36)
                           .OnClick(multi[p].updateClick)
                           .Visible(false));
        // The one action button that is visible from the start.
        rows.push_back(into(multi[p].clear, "btnClearHandlerBinMultiBinQty" + end)
                           .In(grp)
                           .Like(binrows::ButtonStyle())
                           .Caption("Clear Binsorter Qty")
                           .Bounds(832, 118, 150, 36)
                           .OnClick(multi[p].clearClick));
        rows.push_back(into(multi[p].manualScan, "btnSetManualScanBinForHandlerBinMultiBin" + end)
                           .In(grp)
                           .Like(binrows::ButtonStyle())
                           .Caption("Set Manual Scan Bin")
                           .Bounds(832, 184, 150, 36)
                           .OnClick(multi[p].manualScanClick)
                           .Visible(false));
        rows.push_back(into(multi[p].retest, "btnRetestBinForHandlerBinMultiBin" + end)
                           .In(grp)
                           .Like(binrows::ButtonStyle())
                           .Caption("Retest")
                           .Bounds(832, 250, 150, 36)
                           .OnClick(multi[p].retestClick)
                           .Visible(false));
    }

    rows.push_back(binrows::RefreshTimerRow(this));

    // Here the descriptions become controls. Code that uses the form's control fields, such as the
    // creation of the multi-bin modules inside the group boxes, has to run after this call.
    Build(*this, binrows::DisplayFormRow(), rows);
}
