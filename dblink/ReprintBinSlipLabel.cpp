#include "dblink/ReprintBinSlipLabel.h"

#include "dblink/BinSlip.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/StdCtrls.h"

#include <exception>

TfrmReprintBinSlipLabel* frmReprintBinSlipLabel = nullptr;

namespace {

struct Column {
    const char* name;
    int width;
};
constexpr Column kColumns[] = {
    {"No", 50},          {"Print", 50},     {"Lot No", 130},   {"Grouping 1", 130},
    {"Grouping 2", 130}, {"Base Part", 90}, {"DateTime", 175}, {"Machine ID", 120},
    {"Bin No", 65},      {"Bin Qty", 80},   {"Bag No", 65},    {"Data Matrix", 120},
    {"QR Code", 350},
};
constexpr int kColumnCount = int(sizeof kColumns / sizeof kColumns[0]);
constexpr int kTick = 16;

// The text a column shows of a record; "No" is the row number, "Print" the tick's "0".
AnsiString ColumnText(int column, int row, const CBinSlip::BinSlipLabel& r)
{
    switch (column) {
        case 0:
            return IntToStr(row);
        case 1:
            return "0";
        case 2:
            return r.LotNo;
        case 3:
            return r.GroupingNo;
        case 4:
            return r.RejectUnits;
        case 5:
            return r.BasePart;
        case 6:
            return r.TimeCreated;
        case 7:
            return r.MachineID;
        case 8:
            return r.HardBin;
        case 9:
            return r.Quantity;
        case 10:
            return r.BagNo;
        case 11:
            return r.DataMatrix;
        default:
            return r.QRCode;
    }
}

}  // namespace

TfrmReprintBinSlipLabel::TfrmReprintBinSlipLabel(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    using F = TfrmReprintBinSlipLabel;
    Build(*this,
          FormRow("frmReprintBinSlipLabel")
              .Caption("Reprint Bin Slip Label")
              .Position(poScreenCenter)
              .ClientSize(930, 550),
          {
              VCL_ROW(pnlBinSlipReprintLabel).Caption("").Align(alTop).Bounds(0, 0, 930, 39),
              VCL_ROW(lblBinSlipReprintLabel)
                  .In("pnlBinSlipReprintLabel")
                  .Caption("Bin Slip - Reprint Label")
                  .Bounds(8, 10, 300, 20),
              VCL_ROW(btnClearAll)
                  .In("pnlBinSlipReprintLabel")
                  .Caption("Clear All")
                  .Anchors(akTop | akRight)
                  .Bounds(740, 6, 85, 27)
                  .OnClick(&F::btnClearAllClick),
              VCL_ROW(btnPrintLabel)
                  .In("pnlBinSlipReprintLabel")
                  .Caption("Print Label")
                  .Anchors(akTop | akRight)
                  .Bounds(835, 6, 85, 27)
                  .OnClick(&F::btnPrintLabelClick),
              VCL_ROW(StringGridOfReprintBinSlipLabel)
                  .Align(alClient)
                  .Bounds(0, 39, 930, 511)
                  .Init([](TStringGrid& g) {
                      g.setColCount(kColumnCount);
                      g.setRowCount(2);
                      g.setFixedCols(1);
                      g.setFixedRows(1);
                      g.setDefaultRowHeight(25);
                      for (int c = 0; c < kColumnCount; ++c) {
                          g.setColWidths(c, kColumns[c].width);
                          g.setCells(c, 0, kColumns[c].name);
                      }
                      g.setOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine);
                  }),
          });
    columns_.Count = kColumnCount;
    for (int c = 0; c < kColumnCount; ++c) columns_.Name[c] = kColumns[c].name;
    StringGridOfReprintBinSlipLabel->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState k,
                                                          int x, int y) {
        StringGridOfReprintBinSlipLabelMouseDown(s, b, k, x, y);
    };
    StringGridOfReprintBinSlipLabel->OnDrawCell = [this](TObject* s, int c, int r,
                                                         const TRect& rect, TGridDrawState st) {
        StringGridOfReprintBinSlipLabelDrawCell(s, c, r, rect, st);
    };
    OnShow = [this](TObject* s) { FormShow(s); };
}

void TfrmReprintBinSlipLabel::FormShow(vcl::TObject*) { RefreshReprintGrid(); }

bool TfrmReprintBinSlipLabel::Ticked(int row) const
{
    return row > 0 && size_t(row) < ticks_.size() && ticks_[size_t(row)];
}

void TfrmReprintBinSlipLabel::RefreshReprintGrid()
{
    CBase().ClearGrid(StringGridOfReprintBinSlipLabel);
    FillReprintGrid();
}

void TfrmReprintBinSlipLabel::FillReprintGrid()
{
    vcl::TStringGrid* grid = StringGridOfReprintBinSlipLabel;
    grid->setRowCount(2);
    records_ = 0;
    CBinSlip* slip = BinSlip ? BinSlip() : nullptr;
    if (!slip) return;
    CBase base;
    const AnsiString folder = base.JoinPath(slip->LocalFolder, slip->BinSlipReprintDirectory);
    const AnsiString file = base.JoinPath(folder, slip->BinSlipReprintFilename);
    if (!DirectoryExists(folder) || !FileExists(file)) return;
    slip->SlipLabels.clear();
    slip->LoadReprintFile();
    records_ = int(slip->SlipLabels.size()) + 1;
    // Rows kept keep their tick; new rows start unticked.
    ticks_.resize(size_t(records_), false);
    base.MapGridColumns(grid, columns_);
    for (int r = 1; r < records_; ++r) {
        const CBinSlip::BinSlipLabel& label = slip->SlipLabels[size_t(r - 1)];
        for (int i = 0; i < kColumnCount; ++i)
            grid->setCells(columns_.Column[i], r, ColumnText(i, r, label));
        grid->setRowCount(grid->RowCount() + 1);
    }
}

void TfrmReprintBinSlipLabel::StringGridOfReprintBinSlipLabelMouseDown(vcl::TObject*,
                                                                       vcl::TMouseButton,
                                                                       vcl::TShiftState, int x,
                                                                       int y)
{
    vcl::TStringGrid* grid = StringGridOfReprintBinSlipLabel;
    int col = -1, row = -1;
    grid->MouseToCell(x, y, col, row);
    if (col != 1 || row < 1 || row >= grid->RowCount() - 1 || size_t(row) >= ticks_.size()) return;
    ticks_[size_t(row)] = !ticks_[size_t(row)];
    grid->Repaint();
    btnPrintLabel->SetFocus();
}

void TfrmReprintBinSlipLabel::StringGridOfReprintBinSlipLabelDrawCell(vcl::TObject*, int col,
                                                                      int row,
                                                                      const vcl::TRect& rect,
                                                                      vcl::TGridDrawState)
{
    vcl::TStringGrid* grid = StringGridOfReprintBinSlipLabel;
    vcl::TCanvas* canvas = grid->Canvas();
    const bool fixed = col < grid->FixedCols() || row < grid->FixedRows();
    canvas->Brush()->setColor(fixed ? vcl::clBtnFace : vcl::clWindow);
    canvas->FillRect(rect);
    if (col == 1 && row >= 1 && row <= grid->RowCount() - 2) {
        const int left = rect.Left + (rect.Width() - kTick) / 2;
        const int top = rect.Top + (rect.Height() - kTick) / 2;
        const vcl::TRect box{left, top, left + kTick, top + kTick};
        canvas->Brush()->setColor(vcl::clBlack);
        canvas->FrameRect(box);
        if (Ticked(row)) canvas->FillRect({left + 4, top + 4, left + kTick - 4, top + kTick - 4});
        return;
    }
    canvas->TextOut(rect.Left + 2, rect.Top + 2, grid->Cells(col, row));
}

void TfrmReprintBinSlipLabel::btnPrintLabelClick(vcl::TObject*)
{
    CBinSlip* slip = BinSlip ? BinSlip() : nullptr;
    if (!slip) return;
    CBase base;
    for (int row = 1; row < records_ && size_t(row - 1) < slip->SlipLabels.size(); ++row) {
        if (!Ticked(row)) continue;
        const AnsiString name = slip->SlipLabels[size_t(row - 1)].PrnFilename;
        // Only a plain file name inside the print folder: a record naming a path prints nothing.
        const AnsiString path = slip->ReprintPrnPath(name);
        if (path.empty() || !FileExists(path)) {
            const AnsiString text =
                "Reprint Label - File Not Exist !\nPath: " +
                (path.empty()
                     ? base.JoinPath(base.JoinPath(slip->LocalFolder, slip->BinSlipPrnDirectory),
                                     name)
                     : path);
            try {
                ForceDirectories(slip->LogFolder);
                base.AppendDailyLog(slip->LogFolder, text);
            } catch (const std::exception&) {
            }
            vcl::Dialogs::MessageBox(text, "Bin Slip - File Existence Check", vcl::MB_OK);
            return;
        }
        if (!base.PrintRawFile(slip->BinSlipBarcodePrinterName, path)) {
            vcl::Dialogs::MessageBox(
                "Problem with printer connection ! Please check with the "
                "printer's setting and the printer.",
                "Barcode Printer Connection", vcl::MB_OK);
            return;
        }
        ticks_[size_t(row)] = false;
        StringGridOfReprintBinSlipLabel->Repaint();
    }
}

void TfrmReprintBinSlipLabel::btnClearAllClick(vcl::TObject*)
{
    ticks_.assign(ticks_.size(), false);
    RefreshReprintGrid();
}
