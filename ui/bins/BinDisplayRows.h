/*
 * Turns a form class F into lists of rows that give each control its name, its parent's name, its
 * place and its handlers. The functions that take a vector append to it, the others return what
 * they build for the caller to place. Rows are tied together by name only, so each page works out
 * its tab and group names once and reuses them as parents. F has to supply FirstBin, the handlers
 * and the members named here, and the caller a control named ctlPageControl, which no template
 * here makes. Handlers keep the plain form pointer, so the form must outlive them.
 */
#pragma once
// The bin display's design rows both programs' displays share: the top panel, a sort page, a
// yield page and the A+B pages, each over the form's own members of these names (the primary's
// display has eight pages of each kind, the variant's four). Each template walks one page, so
// every page of a kind is the same shape.
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Mask.h"
#include "platform/vcl/StdCtrls.h"

#include <array>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace binrows {

using vcl::design::MakeOffsetRows;
using vcl::design::MakeRow;
using vcl::design::MakeSlotRow;

// The row of the form's member of that name.
#define KV_BIN_ROW(member) \
    ::vcl::design::MakeMemberRow<std::remove_pointer_t<decltype(F::member)>>(&F::member, #member)

// "33to64" for page 1.
template <class F>
AnsiString Range(int page, const char* joint)
{
    // The joint decides the use: "to" gives the form found in control names, "-" the tab captions
    // (33-64) and " to " the description line (33 to 64). The end is simply first + 31, so this
    // holds only for pages of 32 bins.
    const unsigned first = F::FirstBin(page);
    return std::to_string(first) + joint + std::to_string(first + 31);
}

inline const vcl::Style& ValueStyle()
{
    // Built at the first call and only read afterwards. Being static, it stays valid for the
    // references handed out, and one change here reaches all the value fields on the yield and A+B
    // pages.
    static const vcl::Style style =
        vcl::Style().AutoSize(false).Alignment(vcl::taCenter).Color(vcl::clInfoBk);
    return style;
}
inline const vcl::Style& ButtonStyle()
{
    static const vcl::Style style = vcl::Style().FontStyle(vcl::fsBold);
    return style;
}

// A yield page's 32 lines over first..first + 31 in two columns of sixteen: the caption, the
// quantity and the yield of each.
template <class F, size_t N, size_t M>
void YieldLines(std::vector<vcl::design::Row<F>>& rows, const AnsiString& group, int first,
                std::array<vcl::TLabel*, N> F::*captions, const char* captionName,
                const char* caption, std::array<vcl::TStaticText*, M> F::*quantities,
                const char* quantityName, std::array<vcl::TStaticText*, M> F::*yields,
                const char* yieldName)
{
    // The member pointers must belong to F itself. For an inherited member, &F::x has the base
    // class's type, so F would be deduced as two different classes and the call would not compile.
    // The array lengths N and M are deduced too, which lets the same code serve the per-bin arrays
    // and the 64 entries of the A+B pages.
    const int last = first + 31;
    // Places line n by its offset on the page, filling the left column downwards before the right.
    // With first = 33, bin 33 has k = 0 and lands at (16, 24); bin 49 has k = 16 and lands at
    // (416, 24); bin 64 has k = 31 and lands at (416, 384).
    auto cell = [first](int n) {
        const int k = n - first;
        return std::pair(16 + 400 * (k / 16), 24 + 24 * (k % 16));
    };
    // The closing 1 goes with arrays indexed bin - 1: bin 33 uses entry 32. The # in name and
    // caption stands for the bin number. The position helper is captured by value because the rows
    // outlive this call.
    rows.push_back(MakeOffsetRows(captions, captionName, first, last, 1)
                       .In(group)
                       .Caption(caption)
                       .Init([cell](vcl::TLabel& l, int n) {
                           const auto [x, y] = cell(n);
                           l.SetBounds(x, y + 2, 120, 18);
                       }));
    // Within a column the caption ends at x + 120, the quantity runs from x + 130 to x + 230 and
    // the yield from x + 240 to x + 320. The left column therefore ends at 336, clear of the right
    // one at 416; widening a field has to respect that gap.
    rows.push_back(MakeOffsetRows(quantities, quantityName, first, last, 1)
                       .In(group)
                       .Like(ValueStyle())
                       .Caption("0")
                       .Init([cell](vcl::TStaticText& t, int n) {
                           const auto [x, y] = cell(n);
                           t.SetBounds(x + 130, y, 100, 20);
                       }));
    rows.push_back(MakeOffsetRows(yields, yieldName, first, last, 1)
                       .In(group)
                       .Like(ValueStyle())
                       .Caption("NA")
                       .Init([cell](vcl::TStaticText& t, int n) {
                           const auto [x, y] = cell(n);
                           t.SetBounds(x + 240, y, 80, 20);
                       }));
}

// The top panel: the two buttons and the last handheld scan's group, up to its "Qty" value.
template <class F>
std::vector<vcl::design::Row<F>> TopPanelRows()
{
    using namespace vcl;
    // The macro takes the control's class from the member's pointer type and its name from the
    // member's own name. Renaming a member therefore renames its control, and the strings given to
    // In must be changed along with it.
    std::vector<design::Row<F>> rows = {
        KV_BIN_ROW(pnlTop).Align(alTop).Bounds(0, 0, 1016, 45).Caption(""),
        KV_BIN_ROW(btnClose)
            .In("pnlTop")
            .Caption("Close Form")
            .Bounds(8, 8, 90, 30)
            .OnClick(&F::btnCloseClick),
        KV_BIN_ROW(btnExecute)
            .In("pnlTop")
            .Caption("Enable")
            .Bounds(104, 8, 90, 30)
            .OnClick(&F::btnExecuteClick),
        KV_BIN_ROW(grpLastScanInfo).In("pnlTop").Caption("").Bounds(210, 0, 800, 44).Visible(false),
    };
    // The scanner's link beside its title, the scan condition under both: a refusal text is the
    // row's longest, and its label keeps its width so it never runs under its neighbours. The
    // last label's values keep their columns too, cut at their edge.
    const struct {
        // Two text lines, at tops 4 and 24 and 16 high, fit the group's height of 44. The columns
        // leave small gaps: the condition runs from 8 to 334 with the next title at 340, and the
        // time from 416 to 540 with the bin number at 546. A wider entry means moving those to its
        // right.
        design::Row<F> row;
        const char* caption;
        int left, top, width;
        bool keepsWidth;
    } labels[] = {
        {KV_BIN_ROW(lblStatus), "Status:", 8, 4, 44, false},
        {KV_BIN_ROW(lblActivate), "Activate", 56, 4, 90, true},
        {KV_BIN_ROW(lblCondition), "Condition", 8, 24, 326, true},
        {KV_BIN_ROW(lblLastScanInfo), "Printed Info:", 340, 16, 72, false},
        {KV_BIN_ROW(lblTitleTime), "Time", 416, 4, 30, false},
        {KV_BIN_ROW(lblTime), "", 416, 24, 124, true},
        {KV_BIN_ROW(lblTitleBinNo), "Bin No", 546, 4, 44, false},
        {KV_BIN_ROW(lblBinNo), "", 546, 24, 44, true},
        {KV_BIN_ROW(lblTitleGroup), "Group", 594, 4, 50, false},
        {KV_BIN_ROW(lblGroup), "", 594, 24, 128, true},
        {KV_BIN_ROW(lblTitleQty), "Qty", 726, 4, 30, false},
        {KV_BIN_ROW(lblQty), "", 726, 24, 34, true},
    };
    for (const auto& l : labels) {
        // The table is const, so each row is copied before it is completed. The chained calls
        // change this copy in place, which is why their result can be dropped.
        design::Row<F> row = l.row;
        row.In("grpLastScanInfo").Caption(l.caption).Bounds(l.left, l.top, l.width, 16);
        // The remaining labels are fixed titles and keep the default sizing; only those marked in
        // the table are pinned to their width.
        if (l.keepsWidth) row.AutoSize(false);
        rows.push_back(std::move(row));
    }
    return rows;
}

// Sort page p: its 32 bins' count edits (a double click asks to clear the bin, bin 23's a single
// click; moving over one shows its hint), the first page's open/short and clear-machine counts,
// the bin selector and the page's four buttons (manual scan and retest hidden as designed).
template <class F>
void SortPageRows(std::vector<vcl::design::Row<F>>& rows, F* form, int p)
{
    using namespace vcl;
    // Used whole in the names that carry the range on every page, the first included, while suffix
    // below is for the names that leave it out on page 0.
    const AnsiString r = Range<F>(p, "to");
    const AnsiString suffix = p == 0 ? AnsiString() : r;
    // The first page's tab does not follow the pattern of the others: page 0 is
    // ctlTabBinsorterInfo, page 1 ctlTabBinsorter33to64. The group, panel and button rows below
    // refer to these strings, so a name must be altered here and not at a single use.
    const AnsiString tab = p == 0 ? AnsiString("ctlTabBinsorterInfo") : "ctlTabBinsorter" + r;
    const AnsiString grp = "grpBinInfo" + suffix;
    const AnsiString pnl = "pnlSinSorterQty" + suffix;
    const int first = int(F::FirstBin(p)), last = first + 31;
    rows.push_back(MakeSlotRow(&F::ctlTabBinsorter, size_t(p), tab)
                       .In("ctlPageControl")
                       .Caption("Binsorter " + Range<F>(p, "-")));
    rows.push_back(MakeSlotRow(&F::grpBinInfo, size_t(p), grp)
                       .In(tab)
                       .Caption("Binsorter's Bin Information (Online)")
                       .Bounds(8, 4, 990, 640));
    rows.push_back(MakeSlotRow(&F::lblBinDesc, size_t(p),
                               p == 0 ? AnsiString("lblBinQtyInfo2") : "lblBin" + r + "Desc")
                       .In(grp)
                       .Caption(Range<F>(p, " to ") + " Bin Sorter Containers/ Tubes Quantity ")
                       .FontStyle(fsBold)
                       .Bounds(16, 24, 600, 18));
    rows.push_back(MakeSlotRow(&F::pnlSinSorterQty, size_t(p), pnl)
                       .In(grp)
                       .Caption("")
                       .Bounds(16, 48, 640, 300));
    for (int c = 0; c < 4; ++c) {
        // The column number comes before the range, so the third column's heading is lblHeadBin3
        // on page 0 and lblHeadBin333to64 on page 1. The suffix keeps the names distinct between
        // pages; these headings have no form member.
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
    // Four columns of eight, filled downwards. On page 1, bin 42 has k = 9, so column 1 and row 1:
    // (156, 64). The last bin has k = 31 and lands at (468, 256); its edit then ends at 590 across
    // and 282 down, inside the panel of 640 by 300.
    auto cell = [first](int n) {
        const int k = n - first;
        return std::pair(156 * (k / 8), 32 + 32 * (k % 8));
    };
    // The number is right-justified in a fixed width of 44, so one-digit and three-digit bins all
    // end just before the edit, which starts at x + 52. With automatic sizing that right edge
    // would be lost.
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
                       .Init([form, cell](TMaskEdit& e, int n) {
                           // The edit is 26 high on a row pitch of 32, and its number sits 4 lower
                           // so that the two texts line up.
                           const auto [x, y] = cell(n);
                           e.SetBounds(x + 52, y, 70, 26);
                           // Nine digits, not the four the edits were first drawn with: a mask
                           // cuts what it cannot hold, and a bin of a large lot passes 9999
                           // units.
                           e.setEditMask("999999999;0; ");
                           // Counts cannot be typed over; the way to change one from this edit is
                           // the clearing click below.
                           e.setReadOnly(true);
                           // Each handler captures its own copy of the number, so it still knows
                           // its bin long after this setup has returned. Both handlers pass the
                           // bin number itself, counted from 1, and not an array index.
                           const unsigned bin = unsigned(n);
                           // Bin 23's edit answers a single click, every other a double one.
                           (n == 23 ? e.OnClick : e.OnDblClick) = [form, bin](TObject*) {
                               // The conditional picks which of the two events receives the
                               // handler, and the other stays unset by this row. Exactly one
                               // gesture per edit leads to ClearSortBin.
                               form->ClearSortBin(bin);
                           };
                           // The primary's bin 179 was drawn without a hint handler.
                           if (n != 179)
                               e.OnMouseMove = [form, bin](TObject*, TShiftState, int, int) {
                                   // Bin 179 falls on page index 5 (bins 161 to 192), so the
                                   // exception above can matter only to a form with more than four
                                   // pages.
                                   form->ShowBinHint(bin);
                               };
                       }));
    // These two counts belong to the machine and not to a bin, so they are made once. The panel
    // starts at 360, below the bin panel that ends at 348.
    if (p == 0) {
        rows.insert(rows.end(),
                    {
                        KV_BIN_ROW(pnlBinQty).In(grp).Caption("").Bounds(16, 360, 320, 100),
                        MakeRow<TLabel, F>("lblBinTypeHead")
                            .In("pnlBinQty")
                            .Caption("Bin Type")
                            .FontStyle(fsBold)
                            .Bounds(8, 6, 120, 18),
                        MakeRow<TLabel, F>("lblBinTypeQtyHead")
                            .In("pnlBinQty")
                            .Caption("Qty")
                            .FontStyle(fsBold)
                            .Bounds(160, 6, 60, 18),
                        MakeRow<TLabel, F>("lblOSQty")
                            .In("pnlBinQty")
                            .Caption("Open/ Short :")
                            .Bounds(8, 36, 140, 18),
                        KV_BIN_ROW(txtMEditOSQty)
                            .In("pnlBinQty")
                            .Color(clInfoBk)
                            .Bounds(160, 32, 70, 26)
                            .Init([](TMaskEdit& e) { e.setReadOnly(true); }),
                        MakeRow<TLabel, F>("lblClearMachineQty")
                            .In("pnlBinQty")
                            .Caption("Clear Machine :")
                            .Bounds(8, 68, 140, 18),
                        KV_BIN_ROW(txtMEditClearMachineQty)
                            .In("pnlBinQty")
                            .Color(clInfoBk)
                            .Bounds(160, 64, 70, 26)
                            .Init([](TMaskEdit& e) { e.setReadOnly(true); }),
                    });
    }
    // One form method serves the update button of every page and no page number is bound to it,
    // unlike the three buttons further down, whose lambdas carry p.
    rows.push_back(MakeSlotRow(&F::btnUpdateBinNo, size_t(p), "btnUpdateBinNo" + suffix)
                       .In(grp)
                       .Like(ButtonStyle())
                       .Caption("Update Binsorter Qty")
                       .Bounds(700, 48, 200, 32)
                       .OnClick(&F::btnUpdateBinNoClick));
    rows.push_back(MakeSlotRow(&F::cmbBinNo, size_t(p), "cmbBinNo" + suffix)
                       .In(grp)
                       .Bounds(700, 100, 200, 24)
                       .Init([first](TComboBox& c) {
                           // Only an entry of the list can be chosen, so code that reads the
                           // selection need not handle free text.
                           c.setStyle(csDropDownList);
                           for (int n = first; n < first + 32; ++n)
                               c.Items()->Add(std::to_string(n));
                           // Comes after the 32 bins, at item index 32. Indexes 0 to 31 mean bin
                           // first + index, so on page 1 index 9 is bin 42; adding or moving
                           // entries breaks that relation.
                           c.Items()->Add("ALL");
                       }));
    rows.push_back(MakeSlotRow(&F::btnClearBinQty, size_t(p), "btnClearBinQty" + suffix)
                       .In(grp)
                       .Like(ButtonStyle())
                       .Caption("Clear Binsorter Qty")
                       .Bounds(700, 136, 200, 32)
                       .Init([form, p](TButton& b) {
                           // Passes the zero-based page, not its first bin: the button for bins 33
                           // to 64 calls ClearBinPage(1).
                           b.OnClick = [form, p](TObject*) { form->ClearBinPage(p); };
                       }));
    // Named with the full range, so page 0 has btnSetManualScanBin1to32 and not a bare name. The
    // row is made hidden but with its handler in place, so showing the button is enough to put it
    // to use. The retest button is built the same way.
    rows.push_back(MakeSlotRow(&F::btnSetManualScanBin, size_t(p), "btnSetManualScanBin" + r)
                       .In(grp)
                       .Like(ButtonStyle())
                       .Caption("Set Manual Scan Bin")
                       .Bounds(700, 188, 200, 32)
                       .Visible(false)
                       .Init([form, p](TButton& b) {
                           b.OnClick = [form, p](TObject*) { form->SetManualScanBinPage(p); };
                       }));
    rows.push_back(MakeSlotRow(&F::btnRetestBin, size_t(p), "btnRetestBin" + r)
                       .In(grp)
                       .Like(ButtonStyle())
                       .Caption("Retest")
                       .Bounds(700, 240, 200, 32)
                       .Visible(false)
                       .Init([form, p](TButton& b) {
                           b.OnClick = [form, p](TObject*) { form->RetestBinPage(p); };
                       }));
}

// Yield page p: its 32 bins' lines; the first page also the total, the others, the machine
// cycles ("X" between the two words) and the six tape stations (with, in the primary, the six
// test results beside them); the fourth the "> Bin128 Qty" line, shown or hidden.
template <bool TestResults, class F>
void YieldPageRows(std::vector<vcl::design::Row<F>>& rows, int p, bool aboveLastBinShown)
{
    using namespace vcl;
    // Yield pages are numbered from 2 where sort pages carry their range: page 0 has no number and
    // page 1 is ctlTabYieldInfo2. TestResults stands first among the template parameters so that a
    // caller can state it and leave F to be deduced.
    const AnsiString number = p == 0 ? AnsiString() : AnsiString(std::to_string(p + 1));
    const AnsiString tab = "ctlTabYieldInfo" + number;
    const AnsiString grp = "grpYield" + number;
    const int first = int(F::FirstBin(p));
    rows.push_back(MakeSlotRow(&F::ctlTabYieldInfo, size_t(p), tab)
                       .In("ctlPageControl")
                       .Caption("Yield (" + Range<F>(p, "-") + ")"));
    rows.push_back(MakeSlotRow(&F::grpYield, size_t(p), grp)
                       .In(tab)
                       .Caption("Lot Test Yield Information (online)")
                       .Bounds(8, 4, 990, 640));
    // The sixteen lines of each column end at 404 down the page, so whatever a page adds below
    // them starts at 424.
    YieldLines(rows, grp, first, &F::lblBinCaption, "lblBinCaption#", "Bin # Qty", &F::lblBin,
               "lblBin#", &F::lblpBin, "lblpBin#");
    if (p == 0) {
        // Makes a caption that has no form member behind it, set 2 lower than the value field on
        // the same line. It writes straight into rows, so these captions come before the values in
        // the list.
        auto line = [&rows](const char* name, const char* caption, int x, int y) {
            rows.push_back(
                MakeRow<TLabel, F>(name).In("grpYield").Caption(caption).Bounds(x, y + 2, 120, 18));
        };
        line("lblCapTotal", "Total Quantity", 16, 424);
        line("lblCapGT20", "Bin Others Qty", 16, 448);
        line("lblCapMachineCycles", "Machine Cycles", 16, 616);
        // The value fields repeat the heights given to the captions above (424, 448, 616), so a
        // line must be moved in both places. On screen lblMachineCycles1 stands left of the X and
        // lblMachineCycles0 right of it, the reverse of their numbering.
        rows.insert(rows.end(), {
                                    KV_BIN_ROW(lblTotal)
                                        .In("grpYield")
                                        .Like(ValueStyle())
                                        .Caption("0")
                                        .Bounds(146, 424, 100, 20),
                                    KV_BIN_ROW(lblGT20)
                                        .In("grpYield")
                                        .Like(ValueStyle())
                                        .Caption("0")
                                        .Bounds(146, 448, 100, 20),
                                    KV_BIN_ROW(lblpGT20)
                                        .In("grpYield")
                                        .Like(ValueStyle())
                                        .Caption("NA")
                                        .Bounds(256, 448, 80, 20),
                                    KV_BIN_ROW(lblMachineCycles1)
                                        .In("grpYield")
                                        .Like(ValueStyle())
                                        .Caption("0")
                                        .Bounds(146, 616, 100, 20),
                                    KV_BIN_ROW(lblMultiply)
                                        .In("grpYield")
                                        .Caption("X")
                                        .AutoSize(false)
                                        .Alignment(taCenter)
                                        .Bounds(250, 616, 20, 20),
                                    KV_BIN_ROW(lblMachineCycles0)
                                        .In("grpYield")
                                        .Like(ValueStyle())
                                        .Caption("0")
                                        .Bounds(274, 616, 100, 20),
                                    KV_BIN_ROW(stTemp)
                                        .In("grpYield")
                                        .Caption("")
                                        .Bounds(900, 616, 40, 20)
                                        .Visible(false),
                                });
        for (int t = 0; t < 6; ++t) {
            // Tape 1 is at 472 and tape 6 at 592, each 24 apart. That fills the space between the
            // line at 448 and the machine cycles at 616 exactly; a seventh line would land on the
            // cycles.
            const int y = 472 + 24 * t;
            const AnsiString n = std::to_string(t + 1);
            rows.push_back(MakeRow<TLabel, F>(("lblCapTS" + n).c_str())
                               .In("grpYield")
                               .Caption("Tape " + n + " Qty")
                               .Bounds(16, y + 2, 120, 18));
            // The slot counts from 0 and the name from 1: lblTS3 is entry 2.
            rows.push_back(MakeSlotRow(&F::lblTS, size_t(t), "lblTS" + n)
                               .In("grpYield")
                               .Like(ValueStyle())
                               .Caption("0")
                               .Bounds(146, y, 100, 20));
            rows.push_back(MakeSlotRow(&F::lblpTS, size_t(t), "lblpTS" + n)
                               .In("grpYield")
                               .Like(ValueStyle())
                               .Caption("NA")
                               .Bounds(256, y, 80, 20));
            // Resolved at compile time: with false this block is not instantiated, so a form
            // without a lblTestBin member still compiles. An ordinary if would demand the member
            // of every form.
            if constexpr (TestResults) {
                rows.push_back(MakeRow<TLabel, F>(("lblCapTestBin" + n).c_str())
                                   .In("grpYield")
                                   .Caption("Test " + n + " Result")
                                   .Bounds(416, y + 2, 120, 18));
                rows.push_back(MakeSlotRow(&F::lblTestBin, size_t(t), "lblTestBin" + n)
                                   .In("grpYield")
                                   .Like(ValueStyle())
                                   .Caption("NA")
                                   .Bounds(546, y, 100, 20));
            }
        }
    }
    // Page index 3 holds bins 97 to 128, so the line for what lies above 128 follows directly on
    // the last of them. The parent is written out as grpYield4, which is what grp holds for this
    // page.
    if (p == 3) {
        // The three rows are made whether or not they are to be seen; the flag only sets their
        // visibility. All three take the same flag, so caption, quantity and yield appear or stay
        // away together.
        rows.insert(rows.end(), {
                                    KV_BIN_ROW(lblInfoBinGreaterThan128)
                                        .In("grpYield4")
                                        .Caption("> Bin128 Qty")
                                        .Bounds(16, 424, 120, 20)
                                        .Visible(aboveLastBinShown),
                                    KV_BIN_ROW(lblBinGreaterThan128)
                                        .In("grpYield4")
                                        .Like(ValueStyle())
                                        .Caption("0")
                                        .Bounds(146, 424, 100, 20)
                                        .Visible(aboveLastBinShown),
                                    KV_BIN_ROW(lblpBinGreaterThan128)
                                        .In("grpYield4")
                                        .Like(ValueStyle())
                                        .Caption("NA")
                                        .Bounds(256, 424, 80, 20)
                                        .Visible(aboveLastBinShown),
                                });
    }
}

// The twin machine's two A+B yield pages.
template <class F>
void PairPageRows(std::vector<vcl::design::Row<F>>& rows)
{
    // The page count and the 32 lines per page are fixed here and do not come from F::FirstBin.
    // Together they cover the 64 entries of the A+B arrays exactly, so a third page would index
    // past their end.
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
}

// Not the design's: the repaint of the counts from the worker's display state (200 ms).
template <class F>
vcl::design::Row<F> RefreshTimerRow(F* form)
{
    // The form has to declare tmrBinRefresh as a vcl::TTimer pointer, since the row is built from
    // that member. Being the only control row returned singly, it must be added to the list by the
    // caller, or the counts are not repainted by a timer.
    return KV_BIN_ROW(tmrBinRefresh).Init([form](vcl::TTimer& t) {
        t.setInterval(200);
        // The refresh runs five times a second for as long as the timer is enabled, so
        // RefreshBinCounts should stay short.
        t.OnTimer = [form](vcl::TObject*) { form->RefreshBinCounts(); };
    });
}

// The form itself: an MDI child made minimised.
inline vcl::FormRow DisplayFormRow()
{
    using namespace vcl;
    // The width of 1024 leaves room for the page groups, which start at 8 and are 990 wide; a
    // narrower form would cut off their right edge.
    return FormRow("frmDisplayBinsQty")
        .Caption("Machine Binning Information")
        .FormStyle(fsMDIChild)
        .WindowState(wsMinimized)
        .Position(poDefault)
        .Font("Arial", -13)
        .Bounds(0, 0, 1024, 768);
}

#undef KV_BIN_ROW

}  // namespace binrows
