#pragma once
#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"

#include <memory>
#include <stdexcept>
#include <vector>

class QTableView;

// Grids of text cells.
//
// Fixed rows and columns (the first FixedRows rows, the first FixedCols columns) are cells like
// the others, with text of their own, painted in FixedColor and never selected. The current cell
// (Col, Row) moves when the operator clicks or keys to another cell, or when Col or Row is set
// from code: either way OnSelectCell is asked first (CanSelect false keeps the old cell) and
// OnClick follows. Setting Cells fires nothing. OnDrawCell is called for every cell painted, with
// the grid's Canvas drawing into that paint; with DefaultDrawing (the default) the grid has
// drawn the cell's background and text first, and the Canvas's brush and font are set to the
// cell's colours.
namespace vcl {

class EInvalidGridOperation : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using TGridOptions = unsigned;
constexpr TGridOptions goFixedVertLine = 0x0001;
constexpr TGridOptions goFixedHorzLine = 0x0002;
constexpr TGridOptions goVertLine = 0x0004;
constexpr TGridOptions goHorzLine = 0x0008;
constexpr TGridOptions goRangeSelect = 0x0010;
constexpr TGridOptions goDrawFocusSelected = 0x0020;
constexpr TGridOptions goRowSizing = 0x0040;
constexpr TGridOptions goColSizing = 0x0080;
constexpr TGridOptions goRowMoving = 0x0100;
// The operator drags a column by its fixed cell to another place; OnColumnMoved follows.
constexpr TGridOptions goColMoving = 0x0200;
constexpr TGridOptions goEditing = 0x0400;
constexpr TGridOptions goTabs = 0x0800;
constexpr TGridOptions goRowSelect = 0x1000;
constexpr TGridOptions goAlwaysShowEditor = 0x2000;
constexpr TGridOptions goThumbTracking = 0x4000;

using TGridDrawState = unsigned;
constexpr TGridDrawState gdSelected = 0x1;
constexpr TGridDrawState gdFocused = 0x2;
constexpr TGridDrawState gdFixed = 0x4;

using TDrawCellEvent = std::function<void(TObject* Sender, int ACol, int ARow, const TRect& Rect,
                                          TGridDrawState State)>;
using TSelectCellEvent = std::function<void(TObject* Sender, int ACol, int ARow, bool& CanSelect)>;
// A column (or row) moved from FromIndex to ToIndex; the others between shift by one.
using TMovedEvent = std::function<void(TObject* Sender, int FromIndex, int ToIndex)>;
using TSetEditEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, const AnsiString& Value)>;

class TStringGrid : public TWinControl {
public:
    explicit TStringGrid(TComponent* owner);
    ~TStringGrid() override;

    // Cells outside ColCount x RowCount are kept and show when the grid grows to them; a negative
    // index raises EInvalidGridOperation on a write and reads "".
    AnsiString Cells(int col, int row) const;
    void setCells(int col, int row, const AnsiString& text);

    // At least 1; FixedCols/FixedRows shrink to stay below.
    int ColCount() const { return colCount_; }
    void setColCount(int count);
    int RowCount() const { return rowCount_; }
    void setRowCount(int count);
    // Must stay below ColCount / RowCount (EInvalidGridOperation otherwise).
    int FixedCols() const { return fixedCols_; }
    void setFixedCols(int count);
    int FixedRows() const { return fixedRows_; }
    void setFixedRows(int count);
    TColor FixedColor() const { return fixedColor_; }
    void setFixedColor(TColor color);

    int DefaultColWidth() const { return defaultColWidth_; }
    // Gives every column this width.
    void setDefaultColWidth(int width);
    int DefaultRowHeight() const { return defaultRowHeight_; }
    void setDefaultRowHeight(int height);
    // Index out of range: EInvalidGridOperation.
    int ColWidths(int col) const;
    void setColWidths(int col, int width);
    int RowHeights(int row) const;
    void setRowHeights(int row, int height);

    TGridOptions Options() const { return options_; }
    void setOptions(TGridOptions options);
    bool DefaultDrawing() const { return defaultDrawing_; }
    void setDefaultDrawing(bool on);

    // The current cell; out of range raises EInvalidGridOperation.
    int Col() const { return col_; }
    void setCol(int col);
    int Row() const { return row_; }
    void setRow(int row);

    TCanvas* Canvas() { return &canvas_; }
    // Where a cell is drawn now, in the grid's client coordinates (empty when scrolled away).
    TRect CellRect(int col, int row) const;
    // The cell at a point of the client area, or -1, -1.
    void MouseToCell(int x, int y, int& col, int& row) const;

    // Moves a column with its cells and width, as a drag with goColMoving does, and fires
    // OnColumnMoved; indices out of range raise EInvalidGridOperation.
    void MoveColumn(int fromIndex, int toIndex);

    TDrawCellEvent OnDrawCell;
    TSelectCellEvent OnSelectCell;
    TSetEditEvent OnSetEditText;
    TMovedEvent OnColumnMoved;

    QTableView* View() const;

private:
    friend class GridModel;
    friend class GridDelegate;
    friend class ColumnDragFilter;
    bool IsFixed(int col, int row) const { return col < fixedCols_ || row < fixedRows_; }
    void CheckCell(int col, int row) const;
    // Makes (col, row) current when OnSelectCell allows; true when it is current afterwards.
    bool MoveTo(int col, int row);
    void ShowCurrent();
    void Reshape();
    void CurrentChanged(int col, int row);
    void ApplyOptions();

    // The in-cell editor hands its key presses to OnKeyPress first, with the grid as Sender, as
    // the class library's editor does; Enter stores the edited text in the cell before the
    // handler sees it and then closes the editor (unless the handler cleared the key).
    bool EditorKeyPress(QWidget* editor, class QKeyEvent* event);
    // The editor's key presses reach OnKeyDown first, as the class library's editor hands them
    // to the grid; Enter stores the edited text in the cell before the handler sees it, and a
    // cell the handler rewrote shows in the editor. True when the handler swallowed the key.
    bool EditorKeyDown(QWidget* editor, class QKeyEvent* event);
    // A drag of a fixed cell of one column released over another (goColMoving).
    bool ColumnDrag(class QEvent* event);
    int dragFrom_ = -1;
    class ColumnDragFilter* dragFilter_ = nullptr;
    void CloseEditor();

    class GridModel* model_;
    class GridDelegate* delegate_;
    std::vector<std::vector<AnsiString>> cells_;  // [row][col]
    std::vector<int> colWidths_;
    std::vector<int> rowHeights_;
    TCanvas canvas_;
    int colCount_ = 5;
    int rowCount_ = 5;
    int fixedCols_ = 1;
    int fixedRows_ = 1;
    int defaultColWidth_ = 64;
    int defaultRowHeight_ = 24;
    int col_ = 1;
    int row_ = 1;
    TColor fixedColor_ = clBtnFace;
    TGridOptions options_ =
        goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect;
    bool defaultDrawing_ = true;
    bool quiet_ = false;
};

}  // namespace vcl
