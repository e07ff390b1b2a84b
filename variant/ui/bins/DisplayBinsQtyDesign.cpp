// The variant bin display's design table: the top panel, the previous sorter's page, four sort
// pages and four yield pages (the rows both programs' displays share), the twin machine's A+B
// pages and the high-yield page with its sixteen assignment fields.
#include "platform/vcl/Design.h"
#include "ui/bins/BinDisplayRows.h"
#include "ui/bins/DisplayBinsQty.h"

#include <string>
#include <vector>

namespace {

using F = TfrmDisplayBinsQty;
using Row = vcl::design::Row<F>;
using vcl::design::MakeOffsetRows;

}  // namespace

// Collects the controls as rows in one vector and has Build create them in one go, so none of them
// can be touched before that call. Rows name their parent by string: renaming ctlPageControl,
// ctlTabPrevBinsorterInfo or tsHYB means changing each In that names it as well.
void TfrmDisplayBinsQty::BuildDesign()
{
    using namespace vcl;
    std::vector<Row> rows = binrows::TopPanelRows<F>();
    rows.insert(
        rows.end(),
        {
            VCL_ROW(ctlPageControl).Align(alClient).Bounds(0, 45, 1016, 690),
            VCL_ROW(ctlTabPrevBinsorterInfo).In("ctlPageControl").Caption("Previous BinSorter"),
            VCL_ROW(MemoPrevBinInfo)
                .In("ctlTabPrevBinsorterInfo")
                .Color(clInfoBk)
                .Bounds(8, 8, 600, 620)
                .Init([](TMemo& m) { m.setReadOnly(true); }),
        });
    // p counts from 0, so page p covers bins 32 * p + 1 to 32 * p + 32; page 2, for instance,
    // holds bins 65 to 96.
    for (int p = 0; p < kPages; ++p) binrows::SortPageRows(rows, this, p);
    // Beside the tape stations no test results; the "> Bin128 Qty" line shown.
    for (int p = 0; p < kPages; ++p) binrows::YieldPageRows<false>(rows, p, true);
    binrows::PairPageRows(rows);

    rows.push_back(VCL_ROW(tsHYB).In("ctlPageControl").Caption("HYB"));
    rows.push_back(MakeOffsetRows(&F::meAssignTestBin, "meAssignTestBin#", 1, 16, 1)
                       .In("tsHYB")
                       .Init([](TMaskEdit& e, int n) {
                           // Two columns of eight, filled downwards: the quotient picks the
                           // column, the remainder the row. Field 8 lands at 16, 250, field 9
                           // opens the second column at 106, 40 and field 16 ends it at 106, 250.
                           e.SetBounds(16 + 90 * ((n - 1) / 8), 40 + 30 * ((n - 1) % 8), 60, 24);
                           // Up to four digits, none of them required, with a space as the blank,
                           // so a field may stay empty.
                           e.setEditMask("9999;0; ");
                           // The fields start locked, matching Save and Cancel below, which start
                           // disabled.
                           e.setReadOnly(true);
                       }));
    // At creation only Start and Manual Assign can be pressed. The map-ready box is disabled
    // because it shows a state and takes no input from the operator.
    rows.insert(rows.end(), {
                                VCL_ROW_OF(TLabel, "lblHYBAssignTest")
                                    .In("tsHYB")
                                    .Caption("Assign Test Bin")
                                    .Bounds(16, 16, 160, 18),
                                VCL_ROW_OF(TLabel, "lblHYBPreRunSetting")
                                    .In("tsHYB")
                                    .Caption("PreRun Setting")
                                    .Bounds(240, 44, 120, 18),
                                VCL_ROW(meHYBPreRunSettingQty)
                                    .In("tsHYB")
                                    .Bounds(370, 40, 80, 24)
                                    .Init([](TMaskEdit& e) { e.setEditMask("99999;0; "); }),
                                VCL_ROW(btnHYBPreRunStart)
                                    .In("tsHYB")
                                    .Caption("Start")
                                    .Hint("Start handler  HYB pre run sequence")
                                    .Bounds(460, 38, 80, 28)
                                    .OnClick(&F::btnHYBPreRunStartClick),
                                VCL_ROW(cbPLCHYBMapReady)
                                    .In("tsHYB")
                                    .Caption("PLC HYB map ready")
                                    .Bounds(240, 80, 180, 20)
                                    .Enabled(false),
                                VCL_ROW(btHYBManualAssign)
                                    .In("tsHYB")
                                    .Caption("Manual Assign")
                                    .Bounds(240, 120, 140, 30)
                                    .OnClick(&F::btHYBManualAssignClick),
                                VCL_ROW(btHYBSave)
                                    .In("tsHYB")
                                    .Caption("Save")
                                    .Hint("Click to save HYB test bin map")
                                    .Bounds(240, 160, 100, 30)
                                    .Enabled(false)
                                    .OnClick(&F::btHYBSaveClick),
                                VCL_ROW(btHYBcancel)
                                    .In("tsHYB")
                                    .Caption("Cancel")
                                    .Hint("Click to reject HYB test bin map")
                                    .Bounds(350, 160, 100, 30)
                                    .Enabled(false)
                                    .OnClick(&F::btHYBcancelClick),
                            });

    rows.push_back(binrows::RefreshTimerRow(this));

    // From here on the control pointers are valid, which is why the tag, the exit handlers and the
    // active page are set after it.
    Build(*this, binrows::DisplayFormRow(), rows);
    grpLastScanInfo->setTag(-1);
    // n is captured by value, so each field reports its own number after the loop has ended.
    // Fields are numbered from 1 and the array from 0: field 16 is element 15.
    for (int n = 1; n <= 16; ++n)
        meAssignTestBin[size_t(n - 1)]->OnExit = [this, n](vcl::TObject*) {
            meAssignTestBinExit(n);
        };
    // The display opens on bins 1 to 32, although the previous sorter's page comes first in the
    // table.
    ctlPageControl->setActivePage(ctlTabBinsorter[0]);
}
