// The count form's design table. Its families (the 18 "Other Output" rows, 40 vision-reject rows,
// 12 tape rows and 256 sorter-bin rows) each come from one set of row templates.
#include "core/BuildTraits.h"
#include "core/WButton.h"
#include "platform/vcl/Design.h"
#include "reports/VarianceCount.h"

#include <string>
#include <vector>

namespace {

using F = TTfrmVarianceCount;
using Row = vcl::design::Row<F>;
using vcl::design::MakeRow;

using vcl::design::MakeOffsetRows;
using vcl::design::MakeSlotRow;

// The style only paints an edit in the button-face colour. It does not lock the edit, so each row
// that takes it must also call setReadOnly in its Init.
const vcl::Style kReadOnly = vcl::Style().Color(vcl::clBtnFace);

// One "Other Output" row of a side: label caption, edit and button names.
struct OtherRow {
    // Goes into the panel and label names with the side letter, so "QABin" gives pnlQABinA and
    // lblQABinB. The edit and button names are spelled out instead because they do not all follow
    // the stem, as with btnVision3Dor5SRetestA beside "VisionLeadReject".
    const char* stem;
    const char* captionA;
    const char* editA;
    const char* buttonA;
    const char* captionB;
    const char* editB;
    const char* buttonB;
};
// The position in this table sets the slot in the form's arrays and the place on the page.
// OtherOutputRows also tests positions 0 and 1 by number for the QA bin and O/S reject exceptions,
// so a new or moved line must be matched there.
const OtherRow kOtherRows[9] = {
    {"QABin", "QA Bin A", "edtQABinA", "btnQARestestA", "QA Bin B", "edtQABinB", "btnQARestestB"},
    {"OSReject", "O/S Reject Bin A", "edtOSRejectBinA", "btnOSRejectRestestA", "O/S Reject Bin B",
     "edtOSRejectBinB", "btnOSRejectRetestB"},
    {"ClearBinTurret", "Clear Bin Turret  A", "edtClearBinTurretA", "btnClearBinTurretRetestA",
     "Clear Bin Turret B", "edtClearBinTurretB", "btnClearBinTurretRetestB"},
    {"ClearBinClamper", "Clear Bin Clamper A", "edtClearBinClamperA", "btnClearBinClamperRetestA",
     "Clear Bin Clamper B", "edtClearBinClamperB", "btnClearBinClamperRetestB"},
    {"VisionTopReject", "Top Vision Reject A ", "edtVisionTopRejectA", "btnVisionTopRetestA",
     "Top Vision Reject B", "edtVisionTopRejectB", "btnVisionTopRetestB"},
    {"VisionLeadReject", "3D/5S Vision Reject A", "edtVisionLeadRejectA", "btnVision3Dor5SRetestA",
     "3D/5S Vision Reject B", "edtVisionLeadRejectB", "btnVision3Dor5SRetestB"},
    {"Vision3Reject", "Bottom Vision Reject A", "edtVision3RejectA", "btnVisionBottomRetestA",
     "Bottom Vision Reject B", "edtVision3RejectB", "btnVisionBottomRetestB"},
    {"TurretRetest", "Turret Retest A", "edtTurretRetestA", "btnTurretRetestA", "Turret Retest B",
     "edtTurretRetestB", "btnTurretRetestB"},
    {"TurnTableRetest", "TurnTable Retest A", "edtTurnTableRetestA", "btnTurnTableRetestA",
     "TurnTable Retest B", "edtTurnTableRetestB", "btnTurnTableRetestB"},
};

void OtherOutputRows(std::vector<Row>& rows)
{
    for (size_t side = 0; side < 2; ++side) {
        const AnsiString group = side ? "grpOutput2" : "grpOutput1";
        const AnsiString letter = side ? "B" : "A";
        for (size_t i = 0; i < 9; ++i) {
            const OtherRow& r = kOtherRows[i];
            const size_t slot = side * 9 + i;
            const AnsiString panel = "pnl" + AnsiString(r.stem) + letter;
            const int top = 16 + 30 * int(i);
            rows.push_back(
                MakeSlotRow(&F::OtherPanels, slot, panel).In(group).Bounds(8, top, 374, 28));
            rows.push_back(MakeSlotRow(&F::OtherLabels, slot, "lbl" + AnsiString(r.stem) + letter)
                               .In(panel)
                               .Caption(side ? r.captionB : r.captionA)
                               .Bounds(6, 6, 150, 16));
            // With the reject-class pages the O/S B and QA bin edits are writable and no edit
            // shows a hint.
            const bool plain = build::kCountRejectClassPages;
            // With plain set, the writable edits are slots 0, 9 and 10: both QA bins and O/S
            // reject B. O/S reject A, slot 1, stays locked. Without plain all 18 are locked.
            const bool readOnly = !plain || !(i == 0 || (i == 1 && side == 1));
            // The Init callback takes readOnly by value, so it keeps this row's answer and not a
            // reference to a local of the loop.
            Row edit = MakeSlotRow(&F::OtherEdits, slot, side ? r.editB : r.editA)
                           .In(panel)
                           .Like(kReadOnly)
                           .Bounds(160, 3, 120, 21)
                           .Init([readOnly](vcl::TEdit& e) { e.setReadOnly(readOnly); });
            if (!plain) edit.OnMouseMove(&F::edtHintMouseMove);
            rows.push_back(std::move(edit));
            // Only the button is skipped, after the panel, label and edit are in. Slots 0 and 9 of
            // OtherRetestButtons then have no row, and the other buttons keep their numbers
            // because the slot comes from side and i, not from a running count.
            if (i == 0 && !build::kCountQaRetest) continue;  // no QA bin retest
            rows.push_back(MakeSlotRow(&F::OtherRetestButtons, slot, side ? r.buttonB : r.buttonA)
                               .In(panel)
                               .Caption("Retest")
                               .Bounds(290, 2, 75, 24)
                               .OnClick(&F::btnOtherRetestClick));
        }
    }
}

// Ten vision-reject rows n = first..first + 9 of side X in a group: two columns of five.
void VisionRejectRows(std::vector<Row>& rows, char side, int first, const AnsiString& group)
{
    // The slot is n minus the offset. Side A runs from 1 - 1 = 0 to 20 - 1 = 19 and side B from 1
    // + 19 = 20 to 20 + 19 = 39, so the two sides share one array of 40 without overlap.
    const int offset = side == 'A' ? 1 : -19;  // B1 lands in slot 20
    const int last = first + 9;
    const AnsiString x(1, side);
    // Fills downwards first, five to a column. For first = 11, bin 17 has k = 6, so column 1 and
    // row 1, at left 400 and top 70.
    auto at = [first](int n) {
        const int k = n - first;
        return std::pair(8 + 392 * (k / 5), 18 + 52 * (k % 5));
    };
    const bool hinted = side == 'A' && first == 1;
    // The # is replaced by n in the name, the parent and the caption alike, which is how each
    // label, edit and button finds its own panel: edtVisionRejectBinB3 goes into
    // pnlVisionRejectB3.
    rows.push_back(MakeOffsetRows(&F::pnlVisionReject, ("pnlVisionReject" + x + "#").c_str(), first,
                                  last, offset)
                       .In(group)
                       .Init([at](vcl::TPanel& p, int n) {
                           const auto [left, top] = at(n);
                           p.SetBounds(left, top, 384, 46);
                       }));
    rows.push_back(MakeOffsetRows(&F::lblVisionReject, ("lblVisionReject" + x + "#").c_str(), first,
                                  last, offset)
                       .In(("pnlVisionReject" + x + "#").c_str())
                       .Caption(("Vision Reject Bin " + x + "#").c_str())
                       .Bounds(6, 14, 170, 16));
    Row edit = MakeOffsetRows(&F::edtVisionRejectBin, ("edtVisionRejectBin" + x + "#").c_str(),
                              first, last, offset)
                   .In(("pnlVisionReject" + x + "#").c_str())
                   .Like(kReadOnly)
                   .Bounds(180, 12, 110, 21)
                   .Init([](vcl::TEdit& e) { e.setReadOnly(true); });
    // Only bins A1 to A10 show their name as a hint.
    if (hinted) edit.OnMouseMove(&F::edtHintMouseMove);
    rows.push_back(std::move(edit));
    rows.push_back(MakeOffsetRows(&F::btnVisionRetest, ("btnVision" + x + "#Retest").c_str(), first,
                                  last, offset)
                       .In(("pnlVisionReject" + x + "#").c_str())
                       .Caption("Retest")
                       .Bounds(298, 10, 75, 24)
                       .OnClick(&F::btnVisionRetestClick));
}

// The group must be 1 or 2: it is put into the parent's name, and every value but 1 selects rows 7
// to 12.
void TapeRows(std::vector<Row>& rows, int group)
{
    const AnsiString grp = "grpTapeCount" + std::to_string(group);
    const char* titles[3] = {"Tape Station", "Qty", "Empty Pocket"};
    const char* names[3] = {"lblTapeStationTitle", "lblQtyTitle", "lblEmptyPocketTitle"};
    const int lefts[3] = {16, 110, 250};
    // The headings of both groups share one array, three to a group, so Qty of group 2 is slot 3 +
    // 1 = 4.
    for (int t = 0; t < 3; ++t)
        rows.push_back(MakeSlotRow(&F::lblTapeTitles, size_t((group - 1) * 3 + t),
                                   names[t] + std::to_string(group))
                           .In(grp)
                           .Caption(titles[t])
                           .Bounds(lefts[t], 18, 100, 16));
    // Names and slots run on across the groups: group 1 has edtTS1 to edtTS6 and group 2 edtTS7 to
    // edtTS12. TThreadMain::TakeTapeStationCount uses the same numbering when it puts side B's
    // stations 3 and 4 into the display's edtTS7 and edtTS8, the first two rows of group 2.
    const int first = group == 1 ? 1 : 7;
    auto top = [first](int n) { return 40 + 30 * (n - first); };
    rows.push_back(MakeOffsetRows(&F::lblTS, "lblTS#", first, first + 5, 1)
                       .In(grp)
                       .Init([top, first](vcl::TLabel& l, int n) {
                           l.SetBounds(16, top(n) + 3, 60, 16);
                           // The caption restarts at 1 in each group, so lblTS9 reads TS3, while
                           // the component names keep counting.
                           l.setCaption("TS" + std::to_string(n - first + 1));
                       }));
    rows.push_back(MakeOffsetRows(&F::edtTS, "edtTS#", first, first + 5, 1)
                       .In(grp)
                       .Like(kReadOnly)
                       .Init([top](vcl::TEdit& e, int n) {
                           e.SetBounds(110, top(n), 120, 21);
                           e.setReadOnly(true);
                       }));
    rows.push_back(MakeOffsetRows(&F::edtEmptyPocket, "edtEmptyPocket#", first, first + 5, 1)
                       .In(grp)
                       .Like(kReadOnly)
                       .Init([top](vcl::TEdit& e, int n) {
                           e.SetBounds(250, top(n), 120, 21);
                           e.setReadOnly(true);
                       }));
}

}  // namespace

// Collects the form's components as rows and hands the list to Build at the end. Build constants
// decide which pages are in the list and whether "Other Output" comes ahead of the vision pages or
// after Summary. A page that is left out gets no rows for its sheet or for anything on it.
void TTfrmVarianceCount::Design()
{
    using namespace vcl;
    // Parents are named by string, so renaming a container means changing the In() of its children
    // too. The insertion B pair starts hidden, as do grpOutput2 and grpTapeCount2 below, and
    // nothing in this table shows them.
    std::vector<Row> rows = {
        VCL_ROW(pnlTop).Align(alTop).Bounds(0, 0, 1011, 41),
        VCL_ROW(btnClose)
            .In("pnlTop")
            .Caption("Close Form")
            .Cursor(crHandPoint)
            .Bounds(8, 4, 120, 33)
            .OnClick(&F::btnCloseClick),
        VCL_ROW(btnReprint)
            .In("pnlTop")
            .Caption("Reprint Report")
            .Bounds(140, 8, 110, 25)
            .OnClick(&F::btnReprintClick),
        VCL_ROW(pnlMiddle).Align(alClient).Bounds(0, 41, 1011, 351),
        VCL_ROW(grpInputCount).In("pnlMiddle").Caption("Input Count").Bounds(6, 4, 180, 130),
        VCL_ROW(lblInsertionA).In("grpInputCount").Caption("Insertion A").Bounds(10, 20, 100, 16),
        VCL_ROW(edtInsertionA)
            .In("grpInputCount")
            .Like(kReadOnly)
            .Bounds(10, 38, 160, 21)
            .Init([](TEdit& e) { e.setReadOnly(true); }),
        VCL_ROW(lblInsertionB)
            .In("grpInputCount")
            .Caption("Insertion B")
            .Visible(false)
            .Bounds(10, 70, 100, 16),
        VCL_ROW(edtInsertionB)
            .In("grpInputCount")
            .Like(kReadOnly)
            .Visible(false)
            .Bounds(10, 88, 160, 21)
            .Init([](TEdit& e) { e.setReadOnly(true); }),
        VCL_ROW(grpOutputCount).In("pnlMiddle").Caption("Output Count").Bounds(192, 0, 815, 348),
        VCL_ROW(PageControl1).In("grpOutputCount").Align(alClient).Bounds(2, 15, 811, 331),
    };
    // Takes the list by reference and appends at the point of the call. The flag selects exactly
    // one of its two calls, which keeps the names and slots of the page from being added twice.
    auto otherOutputPage = [&rows] {
        rows.push_back(VCL_ROW(tabOtherOutput).In("PageControl1").Caption("Other Output"));
        rows.push_back(VCL_ROW(grpOutput1).In("tabOtherOutput").Bounds(4, 0, 392, 296));
        rows.push_back(
            VCL_ROW(grpOutput2).In("tabOtherOutput").Visible(false).Bounds(402, 0, 392, 296));
        OtherOutputRows(rows);
    };
    if (!build::kCountRejectClassPages) otherOutputPage();
    // Pointers to members let one loop fill differently named fields. The name strings serve
    // twice, as the component's own name and as the parent of what is placed in it.
    struct VisionPage {
        TTabSheet* F::*sheet;
        const char* sheetName;
        const char* caption;
        TGroupBox* F::*group;
        const char* groupName;
        char side;
        int first;
    };
    const VisionPage visionPages[4] = {
        {&F::tabVisionRejectBinA1, "tabVisionRejectBinA1", "Vision Reject Bin  A1-A10",
         &F::grpVisionRejectA1, "grpVisionRejectA1", 'A', 1},
        {&F::tabVisionRejectBinA2, "tabVisionRejectBinA2", "Vision Reject Bin A11-A20",
         &F::grpVisionRejectA2, "grpVisionRejectA2", 'A', 11},
        {&F::tabVisionRejectBinB1, "tabVisionRejectBinB1", "Vision Reject Bin B1-B10",
         &F::grpVisionRejectB1, "grpVisionRejectB1", 'B', 1},
        {&F::tabVisionRejectBinB2, "tabVisionRejectBinB2", "Vision Reject Bin B11-B20",
         &F::grpVisionRejectB2, "grpVisionRejectB2", 'B', 11},
    };
    for (const VisionPage& p : visionPages) {
        // The constant is the same on each pass, so zero leaves out all four pages and their 40
        // rows.
        if (build::kCountVisionRejectBins == 0) break;
        rows.push_back(design::MakeMemberRow<TTabSheet>(p.sheet, p.sheetName)
                           .In("PageControl1")
                           .Caption(p.caption));
        rows.push_back(design::MakeMemberRow<TGroupBox>(p.group, p.groupName)
                           .In(p.sheetName)
                           .Bounds(4, 0, 796, 296));
        VisionRejectRows(rows, p.side, p.first, p.groupName);
    }
    rows.push_back(VCL_ROW(tsTapeStation)
                       .In("PageControl1")
                       .Caption(build::kCountRejectClassPages
                                    ? "Tape Station"
                                    : "Tape Station (Accumulated Quantity)"));
    rows.push_back(VCL_ROW(lblTapeStationAccumulatedCount)
                       .In("tsTapeStation")
                       .Caption("Tape Station Accumulated Count")
                       .FontStyle(fsBold)
                       .Bounds(8, 4, 300, 16));
    rows.push_back(VCL_ROW(grpTapeCount1).In("tsTapeStation").Bounds(4, 24, 392, 230));
    rows.push_back(
        VCL_ROW(grpTapeCount2).In("tsTapeStation").Visible(false).Bounds(402, 24, 392, 230));
    TapeRows(rows, 1);
    TapeRows(rows, 2);
    struct SorterPageRow {
        TTabSheet* F::*sheet;
        const char* sheetName;
        const char* caption;
        TGroupBox* F::*group;
        const char* groupName;
    };
    // The box numbers trail the pages by one after the first: GroupBox1 holds bins 65 to 128 on
    // the second page and GroupBox3 bins 193 to 256 on the fourth.
    const SorterPageRow sorterPages[4] = {
        {&F::tsSorterBinA, "tsSorterBinA", "Sorter Bin 1-64", &F::grpSorterBin1, "grpSorterBin1"},
        {&F::tsSorterBinB, "tsSorterBinB", "Sorter Bin 65-128", &F::GroupBox1, "GroupBox1"},
        {&F::tsSorterBin129to192, "tsSorterBin129to192", "Sorter Bin 129-192", &F::GroupBox2,
         "GroupBox2"},
        {&F::tsSorterBin193to256, "tsSorterBin193to256", "Sorter Bin 193-256", &F::GroupBox3,
         "GroupBox3"},
    };
    // Only full pages of 64 count: 256 bins give 4 pages, 128 give 2. The constant may not exceed
    // 256, since sorterPages has four entries.
    const int sorterPageCount = int(build::kCountWideSorterBins / 64);
    for (int page = 0; page < sorterPageCount; ++page) {
        const SorterPageRow& p = sorterPages[page];
        rows.push_back(design::MakeMemberRow<TTabSheet>(p.sheet, p.sheetName)
                           .In("PageControl1")
                           .Caption(p.caption));
        rows.push_back(MakeSlotRow(&F::lblSorterHeadings, size_t(page),
                                   "lblSorterBinAccumulatedCount" + std::to_string(page + 1))
                           .In(p.sheetName)
                           .Caption("Sorter Bin Accumulated Count")
                           .FontStyle(fsBold)
                           .Bounds(8, 2, 300, 16));
        rows.push_back(design::MakeMemberRow<TGroupBox>(p.group, p.groupName)
                           .In(p.sheetName)
                           .Bounds(4, 20, 796, 280));
        const char* titles[3] = {"Bin", "Qty", "Reset"};
        const int dx[3] = {0, 38, 90};
        // Each page has 6 columns of 3 headings, so 18 slots. With page = 1, col = 2 and t = 1 the
        // slot is 18 + 6 + 1 = 25 and the name lblQtyColumn9, because the name counts columns
        // across pages from 1.
        for (int col = 0; col < 6; ++col)
            for (int t = 0; t < 3; ++t)
                rows.push_back(MakeSlotRow(&F::lblSorterColumns, size_t(page * 18 + col * 3 + t),
                                           "lbl" + AnsiString(titles[t]) + "Column" +
                                               std::to_string(page * 6 + col + 1))
                                   .In(p.groupName)
                                   .Caption(titles[t])
                                   .Bounds(8 + 130 * col + dx[t], 14, 36, 14));
        const int first = 64 * page + 1;
        // Twelve bins to a column: 64 bins fill five columns and four rows of the sixth. On the
        // page from 65, bin 80 has k = 15, so column 1 and row 3, at x 138 and y 90.
        auto at = [first](int n) {
            const int k = n - first;
            return std::pair(8 + 130 * (k / 12), 30 + 20 * (k % 12));
        };
        // Offset 1 puts bin n in slot n - 1 on all pages, the same indexing as the display state's
        // lblBinQty.
        rows.push_back(MakeOffsetRows(&F::lblBin, "lblBin#", first, first + 63, 1)
                           .In(p.groupName)
                           .Init([at](TLabel& l, int n) {
                               const auto [x, y] = at(n);
                               l.SetBounds(x, y + 2, 36, 14);
                               l.setCaption(std::to_string(n) + " :");
                           }));
        // Automatic sizing is off so that the bordered box keeps its 50 by 18 pixels whatever
        // count is put into it.
        rows.push_back(MakeOffsetRows(&F::lblBinQty, "lblBin#Qty", first, first + 63, 1)
                           .In(p.groupName)
                           .AutoSize(false)
                           .Init([at](TStaticText& t, int n) {
                               const auto [x, y] = at(n);
                               t.SetBounds(x + 38, y, 50, 18);
                               t.setBorderStyle(sbsSingle);
                           }));
        rows.push_back(MakeOffsetRows(&F::btnResetBin, "btnResetBin#", first, first + 63, 1)
                           .In(p.groupName)
                           .Caption("Reset")
                           .Init([at](TButton& b, int n) {
                               const auto [x, y] = at(n);
                               b.SetBounds(x + 90, y, 38, 18);
                           })
                           .OnClick(&F::btnResetBinClick));
    }
    rows.push_back(VCL_ROW(tabSummary).In("PageControl1").Caption("Summary"));
    // The report font: the engine builds, saves and prints its reports in these two.
    auto reportFont = [](TRichEdit& e) {
        e.Font()->setName("MS Sans Serif");
        e.Font()->setSize(8);
        e.Font()->setCharset(GB2312_CHARSET);
    };
    rows.push_back(VCL_ROW(vSummary1).In("tabSummary").Bounds(4, 4, 392, 290).Init(reportFont));
    rows.push_back(VCL_ROW(vSummary2).In("tabSummary").Bounds(402, 4, 392, 290).Init(reportFont));
    if (build::kCountRejectClassPages) {
        otherOutputPage();
        RejectClassRows(rows);
    }

    // The timer ticks every 200 ms, five times a second. Both callbacks capture the form itself,
    // so the timer must not outlive it.
    rows.push_back(VCL_ROW(tmrRefresh).Init([this](TTimer& t) {
        t.setInterval(200);
        t.OnTimer = [this](TObject*) { RefreshCounts(); };
    }));

    Build(*this,
          FormRow("TfrmVarianceCount")
              .Caption("Input and Output Count")
              .Bounds(0, 0, 1019, 419)
              .FormStyle(fsMDIChild)
              .Position(poScreenCenter)
              .Font("MS Sans Serif", -11),
          rows);
}
