// The bin display's design table. About 1 600 controls: each kind of page is one set of row
// templates (its bins over a '#' range, its page-level controls named after the page's range),
// generated page by page, so every page of a kind is the same shape.
#include "platform/vcl/Design.h"
#include "ui/bins/DisplayBinsQty.h"

#include <string>
#include <vector>

namespace {

using F = TfrmDisplayBinsQty;
using Row = vcl::design::Row<F>;
using vcl::design::MakeRow;

// "33to64" for page 1.
AnsiString Range(int page, const char* joint)
{
    const unsigned first = F::FirstBin(page);
    return std::to_string(first) + joint + std::to_string(first + 31);
}

using vcl::design::MakeOffsetRows;
using vcl::design::MakeSlotRow;

const vcl::Style kValue =
    vcl::Style().AutoSize(false).Alignment(vcl::taCenter).Color(vcl::clInfoBk);
const vcl::Style kButton = vcl::Style().FontStyle(vcl::fsBold);

// A yield page's 32 lines over first..first + 31 in two columns of sixteen: the caption, the
// quantity and the yield of each.
template <size_t N>
void YieldLines(std::vector<Row>& rows, const AnsiString& group, int first,
                std::array<vcl::TLabel*, N> F::*captions, const char* captionName,
                const char* caption, std::array<vcl::TStaticText*, N> F::*quantities,
                const char* quantityName, std::array<vcl::TStaticText*, N> F::*yields,
                const char* yieldName)
{
    const int last = first + 31;
    auto cell = [first](int n) {
        const int k = n - first;
        return std::pair(16 + 400 * (k / 16), 24 + 24 * (k % 16));
    };
    rows.push_back(MakeOffsetRows(captions, captionName, first, last, 1)
                       .In(group)
                       .Caption(caption)
                       .Init([cell](vcl::TLabel& l, int n) {
                           const auto [x, y] = cell(n);
                           l.SetBounds(x, y + 2, 120, 18);
                       }));
    rows.push_back(MakeOffsetRows(quantities, quantityName, first, last, 1)
                       .In(group)
                       .Like(kValue)
                       .Caption("0")
                       .Init([cell](vcl::TStaticText& t, int n) {
                           const auto [x, y] = cell(n);
                           t.SetBounds(x + 130, y, 100, 20);
                       }));
    rows.push_back(MakeOffsetRows(yields, yieldName, first, last, 1)
                       .In(group)
                       .Like(kValue)
                       .Caption("NA")
                       .Init([cell](vcl::TStaticText& t, int n) {
                           const auto [x, y] = cell(n);
                           t.SetBounds(x + 240, y, 80, 20);
                       }));
}

}  // namespace

void TfrmDisplayBinsQty::BuildDesign()
{
    using namespace vcl;
    std::vector<Row> rows = {
        VCL_ROW(pnlTop).Align(alTop).Bounds(0, 0, 1016, 45).Caption(""),
        VCL_ROW(btnClose)
            .In("pnlTop")
            .Caption("Close Form")
            .Bounds(8, 8, 90, 30)
            .OnClick(&F::btnCloseClick),
        VCL_ROW(btnExecute)
            .In("pnlTop")
            .Caption("Enable")
            .Bounds(104, 8, 90, 30)
            .OnClick(&F::btnExecuteClick),
        VCL_ROW(grpLastScanInfo).In("pnlTop").Caption("").Bounds(210, 0, 800, 44).Visible(false),
        VCL_ROW(lblStatus).In("grpLastScanInfo").Caption("Status:").Bounds(8, 16, 44, 16),
        VCL_ROW(lblCondition).In("grpLastScanInfo").Caption("Condition").Bounds(56, 16, 110, 16),
        VCL_ROW(lblActivate).In("grpLastScanInfo").Caption("Activate").Bounds(170, 16, 80, 16),
        VCL_ROW(lblLastScanInfo)
            .In("grpLastScanInfo")
            .Caption("Printed Info:")
            .Bounds(260, 16, 80, 16),
        VCL_ROW(lblTitleTime).In("grpLastScanInfo").Caption("Time").Bounds(344, 4, 30, 16),
        VCL_ROW(lblTime).In("grpLastScanInfo").Caption("").Bounds(344, 24, 120, 16),
        VCL_ROW(lblTitleBinNo).In("grpLastScanInfo").Caption("Bin No").Bounds(470, 4, 50, 16),
        VCL_ROW(lblBinNo).In("grpLastScanInfo").Caption("").Bounds(470, 24, 50, 16),
        VCL_ROW(lblTitleGroup).In("grpLastScanInfo").Caption("Group").Bounds(526, 4, 50, 16),
        VCL_ROW(lblGroup).In("grpLastScanInfo").Caption("").Bounds(526, 24, 120, 16),
        VCL_ROW(lblTitleQty).In("grpLastScanInfo").Caption("Qty").Bounds(652, 4, 40, 16),
        VCL_ROW(lblQty).In("grpLastScanInfo").Caption("").Bounds(652, 24, 60, 16),
        VCL_ROW(lblBinSlipTimerDisplay).In("grpLastScanInfo").Caption("").Bounds(716, 16, 80, 16),
        VCL_ROW(ctlPageControl).Align(alClient).Bounds(0, 45, 1016, 690),

        // High-yield containers 1-20 (the design's first page).
        VCL_ROW(tsHighYieldBin1to20).In("ctlPageControl").Caption("High Yield Bin (1-20)"),
    };
    // Containers 1-20 here, 21-40 on their hidden page further on: assigned bin, quantity, yield.
    auto highYieldRows = [&rows](const char* page, int first) {
        const int last = first + 19;
        auto at = [first](int n) { return 40 + (n - first) * 30; };
        rows.push_back(
            MakeOffsetRows(&F::meHighYieldBinAssignTestBin, "meHighYieldBinAssignTestBin#", first,
                           last, 1)
                .In(page)
                .Enabled(false)
                .Init([at](vcl::TMaskEdit& e, int n) { e.SetBounds(16, at(n), 60, 24); }));
        rows.push_back(
            MakeOffsetRows(&F::meHighYieldBinQty, "meHighYieldBinQty#", first, last, 1)
                .In(page)
                .Enabled(false)
                .Init([at](vcl::TMaskEdit& e, int n) { e.SetBounds(84, at(n), 70, 24); }));
        rows.push_back(
            MakeOffsetRows(&F::meHighYieldBinYieldPct, "meHighYieldBinYieldPct#", first, last, 1)
                .In(page)
                .Enabled(false)
                .Init([at](vcl::TMaskEdit& e, int n) { e.SetBounds(162, at(n), 70, 24); }));
    };
    highYieldRows("tsHighYieldBin1to20", 1);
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
    for (int p = 0; p < kPages; ++p) {
        const AnsiString r = Range(p, "to");
        const AnsiString suffix = p == 0 ? AnsiString() : r;
        const AnsiString tab = p == 0 ? AnsiString("ctlTabBinsorterInfo") : "ctlTabBinsorter" + r;
        const AnsiString grp = "grpBinInfo" + suffix;
        const AnsiString pnl = "pnlSinSorterQty" + suffix;
        const int first = int(FirstBin(p)), last = first + 31;
        rows.push_back(MakeSlotRow(&F::ctlTabBinsorter, size_t(p), tab)
                           .In("ctlPageControl")
                           .Caption("Binsorter " + Range(p, "-")));
        rows.push_back(MakeSlotRow(&F::grpBinInfo, size_t(p), grp)
                           .In(tab)
                           .Caption("Binsorter's Bin Information (Online)")
                           .Bounds(8, 4, 990, 640));
        rows.push_back(MakeSlotRow(&F::lblBinDesc, size_t(p),
                                   p == 0 ? AnsiString("lblBinQtyInfo2") : "lblBin" + r + "Desc")
                           .In(grp)
                           .Caption(Range(p, " to ") + " Bin Sorter Containers/ Tubes Quantity ")
                           .FontStyle(fsBold)
                           .Bounds(16, 24, 600, 18));
        rows.push_back(MakeSlotRow(&F::pnlSinSorterQty, size_t(p), pnl)
                           .In(grp)
                           .Caption("")
                           .Bounds(16, 48, 640, 300));
        for (int c = 0; c < 4; ++c) {
            const AnsiString column = std::to_string(c + 1) + suffix;
            rows.push_back(MakeRow<TLabel, F>(("lblHeadBin" + column).c_str())
                               .In(pnl)
                               .Caption("Bin")
                               .FontStyle(fsBold)
                               .Bounds(8 + 156 * c, 6, 40, 18));
            rows.push_back(MakeRow<TLabel, F>(("lblHeadQty" + column).c_str())
                               .In(pnl)
                               .Caption("Qty")
                               .FontStyle(fsBold)
                               .Bounds(56 + 156 * c, 6, 60, 18));
        }
        auto cell = [first](int n) {
            const int k = n - first;
            return std::pair(156 * (k / 8), 32 + 32 * (k % 8));
        };
        rows.push_back(MakeOffsetRows(&F::lblBinNos, "lblBinNo#", first, last, 1)
                           .In(pnl)
                           .Caption("# :")
                           .Alignment(taRightJustify)
                           .AutoSize(false)
                           .Init([cell](TLabel& l, int n) {
                               const auto [x, y] = cell(n);
                               l.SetBounds(x, y + 4, 44, 18);
                           }));
        rows.push_back(MakeOffsetRows(&F::txtMEditSortBinQty, "txtMEditSortBin#Qty", first, last, 1)
                           .In(pnl)
                           .Color(clInfoBk)
                           .ShowHint(false)
                           .Init([this, cell](TMaskEdit& e, int n) {
                               const auto [x, y] = cell(n);
                               e.SetBounds(x + 52, y, 70, 26);
                               // Nine digits, not the four the edits were first drawn with:
                               // a mask cuts what it cannot hold, and a bin of a large lot
                               // passes 9999 units.
                               e.setEditMask("999999999;0; ");
                               e.setReadOnly(true);
                               const unsigned bin = unsigned(n);
                               // Bin 23's edit answers a single click, every other a double one.
                               (n == 23 ? e.OnClick : e.OnDblClick) = [this, bin](TObject*) {
                                   ClearSortBin(bin);
                               };
                               if (n != 179)
                                   e.OnMouseMove = [this, bin](TObject*, TShiftState, int, int) {
                                       ShowBinHint(bin);
                                   };
                           }));
        if (p == 0) {
            rows.insert(rows.end(),
                        {
                            VCL_ROW(pnlBinQty).In(grp).Caption("").Bounds(16, 360, 320, 100),
                            VCL_ROW_OF(TLabel, "lblBinTypeHead")
                                .In("pnlBinQty")
                                .Caption("Bin Type")
                                .FontStyle(fsBold)
                                .Bounds(8, 6, 120, 18),
                            VCL_ROW_OF(TLabel, "lblBinTypeQtyHead")
                                .In("pnlBinQty")
                                .Caption("Qty")
                                .FontStyle(fsBold)
                                .Bounds(160, 6, 60, 18),
                            VCL_ROW_OF(TLabel, "lblOSQty")
                                .In("pnlBinQty")
                                .Caption("Open/ Short :")
                                .Bounds(8, 36, 140, 18),
                            VCL_ROW(txtMEditOSQty)
                                .In("pnlBinQty")
                                .Color(clInfoBk)
                                .Bounds(160, 32, 70, 26)
                                .Init([](TMaskEdit& e) { e.setReadOnly(true); }),
                            VCL_ROW_OF(TLabel, "lblClearMachineQty")
                                .In("pnlBinQty")
                                .Caption("Clear Machine :")
                                .Bounds(8, 68, 140, 18),
                            VCL_ROW(txtMEditClearMachineQty)
                                .In("pnlBinQty")
                                .Color(clInfoBk)
                                .Bounds(160, 64, 70, 26)
                                .Init([](TMaskEdit& e) { e.setReadOnly(true); }),
                        });
        }
        rows.push_back(MakeSlotRow(&F::btnUpdateBinNo, size_t(p), "btnUpdateBinNo" + suffix)
                           .In(grp)
                           .Like(kButton)
                           .Caption("Update Binsorter Qty")
                           .Bounds(700, 48, 200, 32)
                           .OnClick(&F::btnUpdateBinNoClick));
        rows.push_back(MakeSlotRow(&F::cmbBinNo, size_t(p), "cmbBinNo" + suffix)
                           .In(grp)
                           .Bounds(700, 100, 200, 24)
                           .Init([first](TComboBox& c) {
                               c.setStyle(csDropDownList);
                               for (int n = first; n < first + 32; ++n)
                                   c.Items()->Add(std::to_string(n));
                               c.Items()->Add("ALL");
                           }));
        rows.push_back(MakeSlotRow(&F::btnClearBinQty, size_t(p), "btnClearBinQty" + suffix)
                           .In(grp)
                           .Like(kButton)
                           .Caption("Clear Binsorter Qty")
                           .Bounds(700, 136, 200, 32)
                           .Init([this, p](TButton& b) {
                               b.OnClick = [this, p](TObject*) { ClearBinPage(p); };
                           }));
        rows.push_back(MakeSlotRow(&F::btnSetManualScanBin, size_t(p), "btnSetManualScanBin" + r)
                           .In(grp)
                           .Like(kButton)
                           .Caption("Set Manual Scan Bin")
                           .Bounds(700, 188, 200, 32)
                           .Visible(false)
                           .Init([this, p](TButton& b) {
                               b.OnClick = [this, p](TObject*) { SetManualScanBinPage(p); };
                           }));
        rows.push_back(MakeSlotRow(&F::btnRetestBin, size_t(p), "btnRetestBin" + r)
                           .In(grp)
                           .Like(kButton)
                           .Caption("Retest")
                           .Bounds(700, 240, 200, 32)
                           .Visible(false)
                           .Init([this, p](TButton& b) {
                               b.OnClick = [this, p](TObject*) { RetestBinPage(p); };
                           }));
    }

    // The eight yield pages: two columns of sixteen bins, caption, quantity and yield.
    for (int p = 0; p < kPages; ++p) {
        const AnsiString number = p == 0 ? AnsiString() : AnsiString(std::to_string(p + 1));
        const AnsiString tab = "ctlTabYieldInfo" + number;
        const AnsiString grp = "grpYield" + number;
        const int first = int(FirstBin(p));
        rows.push_back(MakeSlotRow(&F::ctlTabYieldInfo, size_t(p), tab)
                           .In("ctlPageControl")
                           .Caption("Yield (" + Range(p, "-") + ")"));
        rows.push_back(MakeSlotRow(&F::grpYield, size_t(p), grp)
                           .In(tab)
                           .Caption("Lot Test Yield Information (online)")
                           .Bounds(8, 4, 990, 640));
        YieldLines(rows, grp, first, &F::lblBinCaption, "lblBinCaption#", "Bin # Qty", &F::lblBin,
                   "lblBin#", &F::lblpBin, "lblpBin#");
        if (p == 0) {
            auto line = [&rows](const char* name, const char* caption, int x, int y) {
                rows.push_back(MakeRow<TLabel, F>(name)
                                   .In("grpYield")
                                   .Caption(caption)
                                   .Bounds(x, y + 2, 120, 18));
            };
            line("lblCapTotal", "Total Quantity", 16, 424);
            line("lblCapGT20", "Bin Others Qty", 16, 448);
            line("lblCapMachineCycles", "Machine Cycles", 16, 616);
            rows.insert(rows.end(), {
                                        VCL_ROW(lblTotal)
                                            .In("grpYield")
                                            .Like(kValue)
                                            .Caption("0")
                                            .Bounds(146, 424, 100, 20),
                                        VCL_ROW(lblGT20)
                                            .In("grpYield")
                                            .Like(kValue)
                                            .Caption("0")
                                            .Bounds(146, 448, 100, 20),
                                        VCL_ROW(lblpGT20)
                                            .In("grpYield")
                                            .Like(kValue)
                                            .Caption("NA")
                                            .Bounds(256, 448, 80, 20),
                                        VCL_ROW(lblMachineCycles1)
                                            .In("grpYield")
                                            .Like(kValue)
                                            .Caption("0")
                                            .Bounds(146, 616, 100, 20),
                                        VCL_ROW(lblMultiply)
                                            .In("grpYield")
                                            .Caption("X")
                                            .AutoSize(false)
                                            .Alignment(taCenter)
                                            .Bounds(250, 616, 20, 20),
                                        VCL_ROW(lblMachineCycles0)
                                            .In("grpYield")
                                            .Like(kValue)
                                            .Caption("0")
                                            .Bounds(274, 616, 100, 20),
                                        VCL_ROW(stTemp)
                                            .In("grpYield")
                                            .Caption("")
                                            .Bounds(900, 616, 40, 20)
                                            .Visible(false),
                                    });
            for (int t = 0; t < 6; ++t) {
                const int y = 472 + 24 * t;
                const AnsiString n = std::to_string(t + 1);
                rows.push_back(MakeRow<TLabel, F>(("lblCapTS" + n).c_str())
                                   .In("grpYield")
                                   .Caption("Tape " + n + " Qty")
                                   .Bounds(16, y + 2, 120, 18));
                rows.push_back(MakeSlotRow(&F::lblTS, size_t(t), "lblTS" + n)
                                   .In("grpYield")
                                   .Like(kValue)
                                   .Caption("0")
                                   .Bounds(146, y, 100, 20));
                rows.push_back(MakeSlotRow(&F::lblpTS, size_t(t), "lblpTS" + n)
                                   .In("grpYield")
                                   .Like(kValue)
                                   .Caption("NA")
                                   .Bounds(256, y, 80, 20));
                rows.push_back(MakeRow<TLabel, F>(("lblCapTestBin" + n).c_str())
                                   .In("grpYield")
                                   .Caption("Test " + n + " Result")
                                   .Bounds(416, y + 2, 120, 18));
                rows.push_back(MakeSlotRow(&F::lblTestBin, size_t(t), "lblTestBin" + n)
                                   .In("grpYield")
                                   .Like(kValue)
                                   .Caption("NA")
                                   .Bounds(546, y, 100, 20));
            }
        }
        if (p == 3) {
            rows.insert(rows.end(), {
                                        VCL_ROW(lblInfoBinGreaterThan128)
                                            .In("grpYield4")
                                            .Caption("> Bin128 Qty")
                                            .Bounds(16, 424, 120, 20)
                                            .Visible(false),
                                        VCL_ROW(lblBinGreaterThan128)
                                            .In("grpYield4")
                                            .Like(kValue)
                                            .Caption("0")
                                            .Bounds(146, 424, 100, 20)
                                            .Visible(false),
                                        VCL_ROW(lblpBinGreaterThan128)
                                            .In("grpYield4")
                                            .Like(kValue)
                                            .Caption("NA")
                                            .Bounds(256, 424, 80, 20)
                                            .Visible(false),
                                    });
        }
    }

    // The older high-yield pages: containers 1-16 and, hidden, 17-32.
    rows.push_back(VCL_ROW(tsHYB).In("ctlPageControl").Caption("High Yield Bin (Obselete)"));
    rows.push_back(VCL_ROW(tsHYB2).In("ctlPageControl").Caption("High Yield Bin 2 (Obselete)"));
    auto olderRows = [&rows](const char* page, int first, bool visible) {
        const int last = first + 15;
        auto at = [first](int n) { return 40 + (n - first) * 30; };
        // Two column groups of eight: can, its test bin and quantity, then the soft PLC's
        // proposal (test bin, quantity, share of the pre-run).
        struct Column {
            std::array<TMaskEdit*, 32> F::*edits;
            const char* name;
            int x, width;
        };
        const Column columns[] = {
            {&F::meAssignTestBin, "meAssignTestBin#", 16, 60},
            {&F::meHYBqty, "meHYBqty#", 84, 70},
            {&F::meHYBpreRunResultTest, "meHYBpreRunResultTest#", 180, 60},
            {&F::meHYBpreRunQty, "meHYBpreRunQty#", 248, 70},
            {&F::meHYBpreRunResultPct, "meHYBpreRunResultPct#", 326, 60},
        };
        for (const Column& c : columns)
            rows.push_back(MakeOffsetRows(c.edits, c.name, first, last, 1)
                               .In(page)
                               .Visible(visible)
                               .Init([at, c](TMaskEdit& e, int n) {
                                   e.SetBounds(c.x, at(n), c.width, 24);
                                   e.setReadOnly(true);
                               }));
    };
    olderRows("tsHYB", 1, true);
    olderRows("tsHYB2", 17, false);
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
    for (int p = 0; p < 2; ++p) {
        const AnsiString n = std::to_string(p + 1);
        const AnsiString tab = "ctlTabYieldABInfo" + n;
        const AnsiString grp = "grpYieldAB" + n;
        const int first = 1 + 32 * p;
        rows.push_back(MakeSlotRow(&F::ctlTabYieldABInfo, size_t(p), tab)
                           .In("ctlPageControl")
                           .Caption(p == 0 ? "Yield (AB1-32)" : "Yield (AB33-64)"));
        rows.push_back(MakeSlotRow(&F::grpYieldAB, size_t(p), grp)
                           .In(tab)
                           .Caption("Lot Yield Information (online)")
                           .Bounds(8, 4, 990, 640));
        YieldLines(rows, grp, first, &F::lblBinABCaption, "lblBinABCaption#", "Bin A#+B# Qty",
                   &F::lblBinAB, "lblBinAB#", &F::lblpBinAB, "lblpBinAB#");
    }

    rows.push_back(
        VCL_ROW(tsHighYieldBin21to40).In("ctlPageControl").Caption("High Yield Bin (21-40)"));
    highYieldRows("tsHighYieldBin21to40", 21);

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
        TComboBox* F::*combo;
        TButton *F::*clear, *F::*update, *F::*manualScan, *F::*retest;
        void (F::*clearClick)(TObject*);
        void (F::*updateClick)(TObject*);
        void (F::*manualScanClick)(TObject*);
        void (F::*retestClick)(TObject*);
    };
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
    for (int p = 0; p < 2; ++p) {
        const AnsiString n = std::to_string(p + 1);
        const AnsiString end = p == 0 ? AnsiString() : n;
        const AnsiString tab = "ctlTabHandlerMultiBin" + n;
        const AnsiString grp = "groupBoxHandlerMultiBin" + n;
        auto into = [](auto F::*member, const AnsiString& name) {
            using K = std::remove_pointer_t<
                std::remove_reference_t<decltype(std::declval<F&>().*member)>>;
            Row row = MakeRow<K, F>(name.c_str());
            row.Then([member](F& form, TComponent& made, int, const vcl::design::Place&) {
                form.*member = static_cast<K*>(&made);
            });
            return row;
        };
        rows.push_back(MakeSlotRow(&F::ctlTabHandlerMultiBin, size_t(p), tab)
                           .In("ctlPageControl")
                           .Caption("Handler Multi Bin " + n));
        rows.push_back(MakeSlotRow(&F::groupBoxHandlerMultiBin, size_t(p), grp)
                           .In(tab)
                           .Caption("Binsorter's Bin Information (Online)")
                           .Bounds(8, 8, 1001, 305));
        rows.push_back(into(multi[p].combo, "cmbHandlerBinMultiBinNo" + end)
                           .In(grp)
                           .Color(clInfoBk)
                           .Bounds(832, 88, 150, 24)
                           .Init([](TComboBox& c) { c.setStyle(csDropDownList); }));
        rows.push_back(into(multi[p].update, "btnUpdateHandlerBinMultiBin" + end)
                           .In(grp)
                           .Like(kButton)
                           .Caption("Update Binsorter Qty")
                           .Bounds(832, 22, 150, 36)
                           .OnClick(multi[p].updateClick)
                           .Visible(false));
        rows.push_back(into(multi[p].clear, "btnClearHandlerBinMultiBinQty" + end)
                           .In(grp)
                           .Like(kButton)
                           .Caption("Clear Binsorter Qty")
                           .Bounds(832, 118, 150, 36)
                           .OnClick(multi[p].clearClick));
        rows.push_back(into(multi[p].manualScan, "btnSetManualScanBinForHandlerBinMultiBin" + end)
                           .In(grp)
                           .Like(kButton)
                           .Caption("Set Manual Scan Bin")
                           .Bounds(832, 184, 150, 36)
                           .OnClick(multi[p].manualScanClick)
                           .Visible(false));
        rows.push_back(into(multi[p].retest, "btnRetestBinForHandlerBinMultiBin" + end)
                           .In(grp)
                           .Like(kButton)
                           .Caption("Retest")
                           .Bounds(832, 250, 150, 36)
                           .OnClick(multi[p].retestClick)
                           .Visible(false));
    }

    // Not the design's: the repaint of the counts from the cycle's display state.
    rows.push_back(VCL_ROW(tmrBinRefresh).Init([this](TTimer& t) {
        t.setInterval(200);
        t.OnTimer = [this](TObject*) { RefreshBinCounts(); };
    }));

    Build(*this,
          FormRow("frmDisplayBinsQty")
              .Caption("Machine Binning Information")
              .FormStyle(fsMDIChild)
              .WindowState(wsMinimized)
              .Position(poDefault)
              .Font("Arial", -13)
              .Bounds(0, 0, 1024, 768),
          rows);
}
