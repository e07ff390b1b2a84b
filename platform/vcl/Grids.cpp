/*
 * Shows a grid of strings through a QTableView while the texts, sizes, options and current cell
 * stay in the grid itself. GridModel reads and writes the grid's cells for the view, GridDelegate
 * paints them on the grid's canvas and offers the editor's keys to the grid's handlers, and
 * ColumnDragFilter brings in the mouse events that move columns. Changes of shape go through
 * Reshape, which resets the model and then gives the view its sizes and current cell again. The
 * current cell travels both ways, and quiet_ keeps the grid's own updates of the view from coming
 * back as the user's.
 */
#include "platform/vcl/Grids.h"

#include "platform/vcl/Convert.h"
#include "platform/vcl/Internal.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

#include <algorithm>
#include <cctype>
#include <string>

namespace vcl {

namespace {
const char* const kIndexOutOfRange = "Grid index out of range";
}  // namespace

// Watches the grid's viewport for the operator's column drags.
class ColumnDragFilter : public QObject {
public:
    ColumnDragFilter(TStringGrid* grid, QObject* parent) : QObject(parent), grid_(grid) {}
    // Returning true keeps the event from the viewport, so a press that starts a column drag does
    // not also select a cell.
    bool eventFilter(QObject*, QEvent* event) override { return grid_->ColumnDrag(event); }

private:
    TStringGrid* grid_;
};

// Holds no data of its own: counts, texts and flags are read from the grid on request. A change of
// the counts therefore has to be followed by Reset, or the view goes on with the old shape.
class GridModel : public QAbstractTableModel {
public:
    explicit GridModel(TStringGrid* grid) : grid_(grid) {}

    int rowCount(const QModelIndex& parent) const override
    {
        // A valid parent would be a cell, and cells of a table have no children.
        return parent.isValid() ? 0 : grid_->rowCount_;
    }
    int columnCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : grid_->colCount_;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
        return ToQ(grid_->Cells(index.column(), index.row()));
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::EditRole) return false;
        const AnsiString text = FromQ(value.toString());
        const int col = index.column(), row = index.row();
        grid_->setCells(col, row, text);
        // Reached when the editor's text is committed. The program's own setCells goes past this
        // method, so it does not fire OnSetEditText.
        if (grid_->OnSetEditText && !grid_->Destroying())
            grid_->OnSetEditText(grid_, col, row, text);
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid()) return Qt::NoItemFlags;
        // Enabled but not selectable or editable: a fixed cell is drawn normally, yet can't be
        // selected or opened for editing, even with goEditing on.
        if (grid_->IsFixed(index.column(), index.row())) return Qt::ItemIsEnabled;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (grid_->options_ & goEditing) f |= Qt::ItemIsEditable;
        return f;
    }
    void Reset()
    {
        beginResetModel();
        endResetModel();
    }
    void CellChanged(int col, int row)
    {
        // Qt's index takes the row first, the reverse of the grid's column-first order.
        const QModelIndex i = index(row, col);
        Q_EMIT dataChanged(i, i);
    }

private:
    TStringGrid* grid_;
};

class GridDelegate : public QStyledItemDelegate {
public:
    GridDelegate(TStringGrid* grid, QObject* parent) : QStyledItemDelegate(parent), grid_(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const int col = index.column(), row = index.row();
        TGridDrawState state = 0;
        if (grid_->IsFixed(col, row)) state |= gdFixed;
        if (option.state & QStyle::State_Selected) state |= gdSelected;
        // The grid's own current cell is compared as well, so a cell the view has moved to but the
        // grid has not accepted is not drawn as focused.
        if (col == grid_->col_ && row == grid_->row_ && (option.state & QStyle::State_HasFocus)) {
            state |= gdFocused;
        }
        TColor back = grid_->Color(), text = grid_->Font()->Color();
        // Fixed wins over selected. A selected cell that has the focus keeps the normal colours
        // unless goDrawFocusSelected or goRowSelect is on; selected cells without the focus are
        // highlighted in either case.
        if (state & gdFixed) {
            back = grid_->fixedColor_;
        } else if ((state & gdSelected) &&
                   (!(state & gdFocused) || (grid_->options_ & goDrawFocusSelected) ||
                    (grid_->options_ & goRowSelect))) {
            back = clHighlight;
            text = clHighlightText;
        }
        const QRect r = option.rect;
        // QRect::right() is the last column inside, while TRect excludes its right edge, hence the
        // 1. A cell at left 10 with width 64 has right() 73 and gets Right 74.
        const TRect rect = Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
        TCanvas& canvas = grid_->canvas_;
        // The canvas is shared by all cells, so brush and font colour are set anew for each one;
        // what OnDrawCell did to them for the previous cell does not show here.
        canvas.Brush()->setColor(back);
        canvas.Brush()->setStyle(bsSolid);
        canvas.Font()->setColor(text);
        painter->save();
        // The canvas builds its font on the painter's, so the grid's font has to be there before
        // any text is drawn.
        painter->setFont(grid_->Widget()->font());
        canvas.BeginPaint(painter);
        if (grid_->defaultDrawing_) {
            canvas.TextRect(rect, rect.Left + 2, rect.Top + 2, grid_->Cells(col, row));
        }
        // Called after the default text, so a handler draws on top of it; with defaultDrawing_ off
        // the handler gets an unpainted cell.
        if (grid_->OnDrawCell && !grid_->Destroying()) {
            grid_->OnDrawCell(grid_, col, row, rect, state);
        }
        canvas.EndPaint();
        painter->restore();
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // The view deletes the editor, not the delegate. The QPointer turns null when that
        // happens, so Open never returns a dangling pointer.
        open_ = editor;
        return editor;
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* editor = qobject_cast<QWidget*>(watched);
        // A key goes to the key-down handler first and then to the key-press handler, and either
        // can consume it. Keys sent on by EditorKeyPress skip both, or the handler would be asked
        // again about its own replacement.
        if (editor && event->type() == QEvent::KeyPress && !forwarding_) {
            QPointer<QWidget> alive(editor);
            if (grid_->EditorKeyDown(editor, static_cast<QKeyEvent*>(event))) return true;
            if (!alive) return true;
            if (grid_->EditorKeyPress(editor, static_cast<QKeyEvent*>(event))) return true;
        }
        return QStyledItemDelegate::eventFilter(watched, event);
    }

    // The view answers this signal by having the delegate write the editor's text to the model,
    // which ends in GridModel::setData and so in the grid's cells.
    void Commit(QWidget* editor) { Q_EMIT commitData(editor); }
    // NoHint closes the editor without opening one in a neighbouring cell.
    void Close(QWidget* editor) { Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint); }
    QWidget* Open() const { return open_; }
    // Set while a key the handler changed goes on to the editor.
    bool forwarding_ = false;

private:
    TStringGrid* grid_;
    mutable QPointer<QWidget> open_;
};

TStringGrid::TStringGrid(TComponent* owner) : TWinControl(owner, new QTableView, clWindow)
{
    model_ = new GridModel(this);
    model_->setParent(Widget());
    // setModel creates the selection model, so it has to come before the connection to
    // currentChanged below.
    View()->setModel(model_);
    delegate_ = new GridDelegate(this, Widget());
    View()->setItemDelegate(delegate_);
    View()->horizontalHeader()->hide();
    View()->verticalHeader()->hide();
    // Qt's own minimum would widen narrow sections; with 0 a column or row can be given size 0 and
    // vanish.
    View()->horizontalHeader()->setMinimumSectionSize(0);
    View()->verticalHeader()->setMinimumSectionSize(0);
    // These say which actions open an editor; whether a cell accepts one is decided by
    // GridModel::flags, so without goEditing they have no effect.
    View()->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    QObject::connect(View()->selectionModel(), &QItemSelectionModel::currentChanged, Widget(),
                     [this](const QModelIndex& current) {
                         // Qt reports the grid's own moves here as well as the user's; quiet_
                         // holds back the first kind, and an invalid index, as after a reset, is
                         // no cell to move to.
                         if (!quiet_ && !Destroying() && current.isValid())
                             CurrentChanged(current.column(), current.row());
                     });
    dragFilter_ = new ColumnDragFilter(this, Widget());
    View()->viewport()->installEventFilter(dragFilter_);
    Widget()->resize(320, 120);
    Reshape();
    ApplyOptions();
    AutoParent();
}

TStringGrid::~TStringGrid()
{
    // The view outlives this part of the grid by a moment; it must not call back into it.
    quiet_ = true;
    if (View()) {
        QObject::disconnect(View()->selectionModel(), nullptr, Widget(), nullptr);
        View()->viewport()->removeEventFilter(dragFilter_);
    }
}

QTableView* TStringGrid::View() const { return static_cast<QTableView*>(Widget()); }

AnsiString TStringGrid::Cells(int col, int row) const
{
    // Reading outside the stored cells is no error and gives an empty string. Rows and lines grow
    // only when written, so a cell inside the grid may have no storage yet.
    if (row < 0 || col < 0 || size_t(row) >= cells_.size()) return AnsiString();
    const auto& line = cells_[size_t(row)];
    return size_t(col) < line.size() ? line[size_t(col)] : AnsiString();
}

void TStringGrid::setCells(int col, int row, const AnsiString& text)
{
    // Only negative indexes are refused. A text beyond the current counts is stored without
    // telling the view: in a grid of 5 columns, setCells(7, 0, "x") shows up once the count
    // reaches 8.
    if (col < 0 || row < 0) throw EInvalidGridOperation(kIndexOutOfRange);
    if (size_t(row) >= cells_.size()) cells_.resize(size_t(row) + 1);
    auto& line = cells_[size_t(row)];
    if (size_t(col) >= line.size()) line.resize(size_t(col) + 1);
    line[size_t(col)] = text;
    if (col < colCount_ && row < rowCount_) model_->CellChanged(col, row);
}

void TStringGrid::CheckCell(int col, int row) const
{
    if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount_) {
        throw EInvalidGridOperation(kIndexOutOfRange);
    }
}

void TStringGrid::setColCount(int count)
{
    count = std::max(count, 1);
    if (count == colCount_) return;
    colCount_ = count;
    // At least one column stays unfixed: with 2 fixed columns, a new count of 2 leaves 1 fixed,
    // and a count of 1 leaves none.
    if (fixedCols_ >= count) fixedCols_ = count - 1;
    // Widths of dropped columns are lost and new ones start at the default, whereas texts in
    // cells_ survive shrinking and return when the grid grows again.
    colWidths_.resize(size_t(count), defaultColWidth_);
    Reshape();
}

void TStringGrid::setRowCount(int count)
{
    count = std::max(count, 1);
    if (count == rowCount_) return;
    rowCount_ = count;
    if (fixedRows_ >= count) fixedRows_ = count - 1;
    rowHeights_.resize(size_t(count), defaultRowHeight_);
    Reshape();
}

void TStringGrid::setFixedCols(int count)
{
    if (count < 0) throw EInvalidGridOperation(kIndexOutOfRange);
    // Unlike setColCount, which lowers the fixed count to fit, a direct request for too many is
    // refused.
    if (count >= colCount_) {
        throw EInvalidGridOperation("Fixed column count must be less than column count");
    }
    fixedCols_ = count;
    Reshape();
}

void TStringGrid::setFixedRows(int count)
{
    if (count < 0) throw EInvalidGridOperation(kIndexOutOfRange);
    if (count >= rowCount_) {
        throw EInvalidGridOperation("Fixed row count must be less than row count");
    }
    fixedRows_ = count;
    Reshape();
}

void TStringGrid::setFixedColor(TColor color)
{
    fixedColor_ = color;
    Repaint();
}

void TStringGrid::setDefaultColWidth(int width)
{
    defaultColWidth_ = std::max(width, 0);
    // Overwrites widths set for single columns too, so a caller sets the default first and the
    // exceptions afterwards.
    colWidths_.assign(size_t(colCount_), defaultColWidth_);
    Reshape();
}

void TStringGrid::setDefaultRowHeight(int height)
{
    defaultRowHeight_ = std::max(height, 0);
    rowHeights_.assign(size_t(rowCount_), defaultRowHeight_);
    Reshape();
}

int TStringGrid::ColWidths(int col) const
{
    if (col < 0 || col >= colCount_) throw EInvalidGridOperation(kIndexOutOfRange);
    return colWidths_[size_t(col)];
}

void TStringGrid::setColWidths(int col, int width)
{
    if (col < 0 || col >= colCount_) throw EInvalidGridOperation(kIndexOutOfRange);
    colWidths_[size_t(col)] = std::max(width, 0);
    // One width goes straight to the view; no Reshape is needed, as neither the counts nor the
    // current cell change.
    View()->setColumnWidth(col, colWidths_[size_t(col)]);
}

int TStringGrid::RowHeights(int row) const
{
    if (row < 0 || row >= rowCount_) throw EInvalidGridOperation(kIndexOutOfRange);
    return rowHeights_[size_t(row)];
}

void TStringGrid::setRowHeights(int row, int height)
{
    if (row < 0 || row >= rowCount_) throw EInvalidGridOperation(kIndexOutOfRange);
    rowHeights_[size_t(row)] = std::max(height, 0);
    View()->setRowHeight(row, rowHeights_[size_t(row)]);
}

void TStringGrid::setOptions(TGridOptions options)
{
    options_ = options;
    ApplyOptions();
}

void TStringGrid::ApplyOptions()
{
    // QTableView has a single switch for its lines, so either option shows both directions.
    View()->setShowGrid(options_ & (goVertLine | goHorzLine));
    View()->setSelectionBehavior(options_ & goRowSelect ? QAbstractItemView::SelectRows
                                                        : QAbstractItemView::SelectItems);
    View()->setSelectionMode(options_ & goRangeSelect ? QAbstractItemView::ContiguousSelection
                                                      : QAbstractItemView::SingleSelection);
    // Fixed means the user can't resize sections; sizes set by the program still apply.
    View()->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    View()->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    View()->setTabKeyNavigation(options_ & goTabs);
    // Changed flags don't close an editor that is already open, so it is closed here once editing
    // is switched off.
    if (!(options_ & goEditing)) {
        View()->closePersistentEditor(View()->currentIndex());
        CloseEditor();
    }
    Repaint();
}

void TStringGrid::CloseEditor()
{
    // A hidden editor counts as closed: the pointer can still be set for one that is on its way
    // out.
    if (QWidget* editor = delegate_->Open(); editor && editor->isVisible())
        delegate_->Close(editor);
}

bool TStringGrid::EditorKeyPress(QWidget* editor, QKeyEvent* event)
{
    if (!OnKeyPress || Destroying() || event->text().isEmpty()) return false;
    const AnsiString text = FromQ(event->text());
    char key = text.empty() ? '\0' : text[0];
    if (key == '\0') return false;
    const char typed = key;
    // Return stores the text before the handler runs, so the handler finds the new value in Cells.
    if (key == '\r') delegate_->Commit(editor);
    QPointer<QWidget> alive(editor);
    OnKeyPress(this, key);
    // A handler swallows the key by setting it to 0. It may also have closed the editor or begun
    // destroying the grid, and then nothing below may touch them.
    if (key == '\0' || Destroying() || !alive) return true;
    if (key == '\r') {
        // The handler turned another key into Return, so the commit above has not happened yet.
        if (typed != '\r') delegate_->Commit(editor);
        if (!(options_ & goAlwaysShowEditor)) CloseEditor();
        return true;
    }
    if (key == typed) return false;
    // The handler put another character in its place: the editor gets that one instead.
    const int code = std::toupper(static_cast<unsigned char>(key));
    // Qt's key codes for letters are those of the capitals, hence toupper, while the text keeps
    // the character as given. If the handler turns ',' into '.', the editor receives a key press
    // with the text ".".
    QKeyEvent changed(QEvent::KeyPress, code, event->modifiers(), ToQ(AnsiString(1, key)));
    delegate_->forwarding_ = true;
    QCoreApplication::sendEvent(editor, &changed);
    delegate_->forwarding_ = false;
    return true;
}

bool TStringGrid::EditorKeyDown(QWidget* editor, QKeyEvent* event)
{
    if (!OnKeyDown || Destroying()) return false;
    unsigned short key = VirtualKeyOf(event->key());
    if (key == 0) return false;
    if (key == VK_RETURN) delegate_->Commit(editor);
    QPointer<QWidget> alive(editor);
    // The handler may move the current cell, so position and text are remembered to compare the
    // very cell being edited.
    const int col = col_, row = row_;
    const AnsiString before = Cells(col, row);
    OnKeyDown(this, key, ShiftStateOf(event->modifiers()));
    if (Destroying() || !alive) return true;
    // What the handler put into the cell is what the editor holds now.
    if (Cells(col, row) != before) delegate_->setEditorData(editor, model_->index(row, col));
    // A key the handler set to 0 is consumed; otherwise it goes on to EditorKeyPress and then to
    // the editor.
    return key == 0;
}

bool TStringGrid::ColumnDrag(QEvent* event)
{
    const auto type = event->type();
    if (!(options_ & goColMoving) ||
        (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease))
        return false;
    auto* me = static_cast<QMouseEvent*>(event);
    if (me->button() != Qt::LeftButton) return false;
    const QModelIndex at = View()->indexAt(me->position().toPoint());
    if (type == QEvent::MouseButtonPress) {
        // A drag starts only in the fixed rows at the top; -1 marks that none is under way.
        dragFrom_ = at.isValid() && at.row() < fixedRows_ ? at.column() : -1;
        return dragFrom_ >= 0;
    }
    const int from = dragFrom_;
    // Cleared before MoveColumn, whose handler may run further code, so the finished drag can't be
    // taken up twice.
    dragFrom_ = -1;
    if (from < 0) return false;
    // The release may be over any row; just its column counts. Fixed columns neither move nor take
    // another's place, and letting go over the starting column changes nothing.
    if (at.isValid() && at.column() != from && at.column() >= fixedCols_ && from >= fixedCols_)
        MoveColumn(from, at.column());
    // The view did not see the press that began the drag, so it is spared the release as well.
    return true;
}

void TStringGrid::MoveColumn(int fromIndex, int toIndex)
{
    if (fromIndex < 0 || toIndex < 0 || fromIndex >= colCount_ || toIndex >= colCount_)
        throw EInvalidGridOperation(kIndexOutOfRange);
    if (fromIndex == toIndex) return;
    auto move = [fromIndex, toIndex](auto& line) {
        // Lines can be shorter than the grid is wide, so they are filled up with empty texts
        // before both positions are used.
        if (line.size() <= size_t(std::max(fromIndex, toIndex)))
            line.resize(size_t(std::max(fromIndex, toIndex)) + 1);
        // Copied before the erase. Moving 0 to 2 in A B C D gives B C D, then B C A D: toIndex is
        // the position after the move, in either direction.
        auto value = line[size_t(fromIndex)];
        line.erase(line.begin() + fromIndex);
        line.insert(line.begin() + toIndex, value);
    };
    for (auto& line : cells_) move(line);
    // The widths move along with the texts, and Reshape then hands them to the view.
    move(colWidths_);
    Reshape();
    if (OnColumnMoved && !Destroying()) OnColumnMoved(this, fromIndex, toIndex);
}

void TStringGrid::setDefaultDrawing(bool on)
{
    defaultDrawing_ = on;
    Repaint();
}

void TStringGrid::Reshape()
{
    // Resetting the model makes the view lose its current cell; without quiet_ that could reach
    // the grid as a move by the user.
    quiet_ = true;
    colWidths_.resize(size_t(colCount_), defaultColWidth_);
    rowHeights_.resize(size_t(rowCount_), defaultRowHeight_);
    model_->Reset();
    // Sizes are set after the reset, when the view knows the new counts.
    for (int c = 0; c < colCount_; ++c) View()->setColumnWidth(c, colWidths_[size_t(c)]);
    for (int r = 0; r < rowCount_; ++r) View()->setRowHeight(r, rowHeights_[size_t(r)]);
    // The current cell stays inside the grid and out of the fixed cells, quietly.
    col_ = std::clamp(col_, std::min(fixedCols_, colCount_ - 1), colCount_ - 1);
    // With 10 rows cut to 4, one of them fixed, a current row of 7 is clamped to 1..3 and becomes
    // 3. The inner min keeps the lower bound from passing the upper, which std::clamp requires.
    // Neither OnSelectCell nor Click runs for this.
    row_ = std::clamp(row_, std::min(fixedRows_, rowCount_ - 1), rowCount_ - 1);
    quiet_ = false;
    ShowCurrent();
}

void TStringGrid::ShowCurrent()
{
    // This method ends with quiet_ false whatever it was before, so Reshape calls it last, after
    // its own quiet stretch.
    quiet_ = true;
    const QModelIndex i = model_->index(row_, col_);
    View()->selectionModel()->setCurrentIndex(
        i,
        QItemSelectionModel::ClearAndSelect |
            (options_ & goRowSelect ? QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate));
    quiet_ = false;
}

bool TStringGrid::MoveTo(int col, int row)
{
    // Without a handler the move is allowed.
    bool can = true;
    if (OnSelectCell && !Destroying()) OnSelectCell(this, col, row, can);
    // Checked after the handler, which may have begun destroying the grid; col_ and row_ change
    // only once the move is accepted.
    if (!can || Destroying()) return false;
    col_ = col;
    row_ = row;
    return true;
}

void TStringGrid::CurrentChanged(int col, int row)
{
    // The view may report the cell the grid already holds; asking OnSelectCell again would be
    // wrong then.
    if (col == col_ && row == row_) return;
    // Qt has moved already; the class library asks first.
    if (IsFixed(col, row) || !MoveTo(col, row)) {
        // Refused or fixed: the view is put back on col_ and row_, which have not changed. For a
        // fixed cell OnSelectCell is not even asked.
        ShowCurrent();
        return;
    }
    Click();
}

void TStringGrid::setCol(int col)
{
    // Checks the range only, so the program can choose a fixed column, which CurrentChanged denies
    // the user.
    CheckCell(col, row_);
    if (col == col_) return;
    if (!MoveTo(col, row_)) return;
    ShowCurrent();
    // Last, so a click handler finds both the grid and the view on the new cell.
    Click();
}

void TStringGrid::setRow(int row)
{
    CheckCell(col_, row);
    if (row == row_) return;
    if (!MoveTo(col_, row)) return;
    ShowCurrent();
    Click();
}

TRect TStringGrid::CellRect(int col, int row) const
{
    if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount_) return {};
    const QRect r = View()->visualRect(model_->index(row, col));
    if (!r.isValid()) return {};
    // visualRect counts from the viewport, which can sit inside the view's frame; callers get
    // coordinates of the whole control, the same ones MouseToCell takes.
    const QPoint at = View()->viewport()->mapTo(View(), r.topLeft());
    return Rect(at.x(), at.y(), at.x() + r.width(), at.y() + r.height());
}

void TStringGrid::MouseToCell(int x, int y, int& col, int& row) const
{
    const QPoint p = View()->viewport()->mapFrom(View(), QPoint(x, y));
    const QModelIndex i = View()->indexAt(p);
    // A point over no cell gives -1 for both, never a mix of one valid index and one invalid.
    col = i.isValid() ? i.column() : -1;
    row = i.isValid() ? i.row() : -1;
}

}  // namespace vcl
