#pragma once
#include "core/Base.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Grids.h"

#include <functional>
#include <vector>

class CBinSlip;
namespace vcl {
class TButton;
class TLabel;
class TPanel;
class TStringGrid;
}  // namespace vcl

// The bin-slip reprint window: the slips of the lot's reprint file in a grid, each with a tick
// box; "Print Label" sends every ticked slip's print file, unchanged, to the slip printer again.
// Only a plain file name inside the print folder is printed. Created once at start-up and kept
// for the whole run; GUI thread only.
class TfrmReprintBinSlipLabel : public vcl::TForm {
public:
    explicit TfrmReprintBinSlipLabel(vcl::TComponent* owner);

    // The main window's bin-slip object; bound by the program.
    std::function<CBinSlip*()> BinSlip;

    vcl::TPanel* pnlBinSlipReprintLabel;
    vcl::TLabel* lblBinSlipReprintLabel;
    vcl::TButton* btnClearAll;
    vcl::TButton* btnPrintLabel;
    vcl::TStringGrid* StringGridOfReprintBinSlipLabel;

    // The grid emptied and filled again from the bin slip's reprint file.
    void RefreshReprintGrid();
    void FormShow(vcl::TObject* Sender);
    void btnPrintLabelClick(vcl::TObject* Sender);
    void btnClearAllClick(vcl::TObject* Sender);
    void StringGridOfReprintBinSlipLabelMouseDown(vcl::TObject* Sender, vcl::TMouseButton button,
                                                  vcl::TShiftState shift, int x, int y);
    void StringGridOfReprintBinSlipLabelDrawCell(vcl::TObject* Sender, int col, int row,
                                                 const vcl::TRect& rect, vcl::TGridDrawState state);
    // Whether data row `row` is ticked.
    bool Ticked(int row) const;
    // The number of records shown plus 1.
    int RecordCountPlusOne() const { return records_; }

private:
    void FillReprintGrid();
    std::vector<bool> ticks_;  // by grid row; row 0 has none
    int records_ = 0;
    GridColumnMap columns_;
};

extern TfrmReprintBinSlipLabel* frmReprintBinSlipLabel;
