#include "platform/vcl/Forms.h"
#include "platform/vcl/Grids.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QItemSelectionModel>
#include <QTableView>
#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>

#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace vcl;

// The operator moving to a cell (a click or a key lands here).
void OperatorMovesTo(TStringGrid* g, int col, int row)
{
    QTableView* v = g->View();
    v->selectionModel()->setCurrentIndex(v->model()->index(row, col),
                                         QItemSelectionModel::ClearAndSelect);
}

TEST(StringGrid, ShapeAndCellsReadBack)
{
    TForm form(nullptr);
    auto* grd = new TStringGrid(&form);
    EXPECT_EQ(grd->ColCount(), 5);
    EXPECT_EQ(grd->RowCount(), 5);
    EXPECT_EQ(grd->FixedCols(), 1);
    EXPECT_EQ(grd->FixedRows(), 1);
    EXPECT_EQ(grd->Col(), 1);
    EXPECT_EQ(grd->Row(), 1);

    grd->setColCount(3);
    grd->setRowCount(8);
    grd->setCells(0, 0, "Bin");
    grd->setCells(2, 7, "Count \xE9");
    grd->setCells(6, 9, "later");  // outside the grid: kept
    EXPECT_EQ(grd->Cells(0, 0), "Bin");
    EXPECT_EQ(grd->Cells(2, 7), "Count \xE9");
    EXPECT_EQ(grd->Cells(1, 1), "");
    EXPECT_EQ(grd->Cells(-1, 0), "");
    EXPECT_EQ(grd->View()->model()->data(grd->View()->model()->index(7, 2)).toString(),
              QString::fromUtf8("Count \xC3\xA9"));
    grd->setColCount(7);
    grd->setRowCount(10);
    EXPECT_EQ(grd->View()->model()->data(grd->View()->model()->index(9, 6)).toString(), "later");
    EXPECT_THROW(grd->setCells(-1, 0, "x"), EInvalidGridOperation);

    grd->setDefaultColWidth(50);
    grd->setColWidths(2, 120);
    grd->setDefaultRowHeight(18);
    grd->setRowHeights(0, 30);
    EXPECT_EQ(grd->ColWidths(0), 50);
    EXPECT_EQ(grd->ColWidths(2), 120);
    EXPECT_EQ(grd->View()->columnWidth(2), 120);
    EXPECT_EQ(grd->RowHeights(0), 30);
    EXPECT_EQ(grd->RowHeights(1), 18);
    EXPECT_EQ(grd->View()->rowHeight(1), 18);
    EXPECT_THROW(grd->ColWidths(7), EInvalidGridOperation);
    grd->setDefaultColWidth(40);  // every column takes the new default
    EXPECT_EQ(grd->ColWidths(2), 40);

    grd->setFixedRows(2);
    EXPECT_EQ(grd->FixedRows(), 2);
    EXPECT_EQ(grd->Row(), 2);  // the current cell leaves the fixed rows
    EXPECT_THROW(grd->setFixedRows(10), EInvalidGridOperation);
    EXPECT_THROW(grd->setFixedCols(7), EInvalidGridOperation);
    grd->setRowCount(2);  // the fixed rows shrink to stay below
    EXPECT_EQ(grd->FixedRows(), 1);
    EXPECT_EQ(grd->Row(), 1);
    EXPECT_EQ(grd->Cells(2, 7), "Count \xE9");  // still kept

    grd->setOptions(goEditing | goRowSelect);
    EXPECT_EQ(grd->Options(), goEditing | goRowSelect);
    EXPECT_EQ(grd->View()->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_FALSE(grd->View()->showGrid());
    const QAbstractItemModel* m = grd->View()->model();
    EXPECT_TRUE(m->flags(m->index(1, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m->flags(m->index(0, 1)) & Qt::ItemIsSelectable);  // fixed
    grd->setFixedColor(clYellow);
    EXPECT_EQ(grd->FixedColor(), clYellow);
}

TEST(StringGrid, SelectCellAsksAndClickFollows)
{
    TForm form(nullptr);
    auto* grd = new TStringGrid(&form);
    std::vector<std::tuple<int, int>> asked;
    int clicks = 0;
    bool refuse = false;
    grd->OnSelectCell = [&](TObject*, int c, int r, bool& can) {
        asked.emplace_back(c, r);
        can = !refuse;
    };
    grd->OnClick = [&](TObject*) { ++clicks; };
    grd->setCells(3, 3, "text");  // cells fire nothing
    struct Step {
        const char* what;
        std::function<void()> act;
        int col, row;
        size_t asked;
        int clicks;
    };
    const Step steps[] = {
        {"Row from code asks, then clicks", [&] { grd->setRow(3); }, 1, 3, 1, 1},
        {"same Row: nothing", [&] { grd->setRow(3); }, 1, 3, 1, 1},
        {"Col from code", [&] { grd->setCol(4); }, 4, 3, 2, 2},
        {"refused from code: stays",
         [&] {
             refuse = true;
             grd->setCol(2);
             refuse = false;
         },
         4, 3, 3, 2},
        {"the operator moves", [&] { OperatorMovesTo(grd, 2, 2); }, 2, 2, 4, 3},
        {"the operator refused: back",
         [&] {
             refuse = true;
             OperatorMovesTo(grd, 3, 4);
             refuse = false;
         },
         2, 2, 5, 3},
        {"a fixed cell is never current", [&] { OperatorMovesTo(grd, 0, 2); }, 2, 2, 5, 3},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(grd->Col(), s.col);
        EXPECT_EQ(grd->Row(), s.row);
        EXPECT_EQ(grd->View()->currentIndex().column(), s.col);
        EXPECT_EQ(grd->View()->currentIndex().row(), s.row);
        EXPECT_EQ(asked.size(), s.asked);
        EXPECT_EQ(clicks, s.clicks);
    }
    EXPECT_EQ(asked[0], std::make_tuple(1, 3));
    EXPECT_THROW(grd->setRow(5), EInvalidGridOperation);
    EXPECT_THROW(grd->setCol(-1), EInvalidGridOperation);
}

TEST(StringGrid, EditedCellsReachCellsAndOnSetEditText)
{
    TForm form(nullptr);
    auto* grd = new TStringGrid(&form);
    grd->setOptions(grd->Options() | goEditing);
    std::vector<std::string> edits;
    grd->OnSetEditText = [&](TObject*, int c, int r, const AnsiString& v) {
        edits.push_back(std::to_string(c) + "," + std::to_string(r) + "=" + v);
    };
    QAbstractItemModel* m = grd->View()->model();
    ASSERT_TRUE(m->setData(m->index(2, 1), "12.5", Qt::EditRole));  // as the editor commits
    EXPECT_EQ(grd->Cells(1, 2), "12.5");
    EXPECT_EQ(edits, std::vector<std::string>{"1,2=12.5"});
    grd->setCells(1, 2, "13");  // from code: no event
    EXPECT_EQ(edits.size(), 1u);
}

// The operator typing into the in-cell editor: each key reaches OnKeyPress first, with the
// grid as Sender; one Enter stores the text in the cell before the handler sees it and closes
// the editor. A key the handler clears or changes reaches the editor so.
TEST(StringGrid, EditorKeysReachOnKeyPressAndOneEnterCommits)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 400, 200);
    auto* grd = new TStringGrid(&form);
    grd->setOptions(grd->Options() | goEditing);
    grd->setCells(1, 1, "7");
    form.Show();
    QTableView* view = grd->View();
    const QModelIndex cell = view->model()->index(1, 1);
    std::vector<std::string> heard;
    std::vector<std::string> edits;
    grd->OnSetEditText = [&](TObject*, int, int, const AnsiString& v) { edits.push_back(v); };
    bool keepOpen = false;
    grd->OnKeyPress = [&](TObject* sender, char& key) {
        EXPECT_EQ(sender, grd);
        heard.push_back(key == '\r' ? "Enter(" + grd->Cells(1, 1) + ")" : std::string(1, key));
        if (key == 'x') key = '\0';
        if (key == 'a') key = 'A';
        if (key == '\r' && keepOpen) key = '\0';
    };
    const auto editor = [&] { return qobject_cast<QLineEdit*>(view->indexWidget(cell)); };
    const auto type = [&](int code, const char* text) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, QString::fromLatin1(text));
        QApplication::sendEvent(editor(), &press);
    };

    view->edit(cell);
    ASSERT_NE(editor(), nullptr);
    editor()->clear();
    type(Qt::Key_4, "4");
    type(Qt::Key_X, "x");
    type(Qt::Key_A, "a");
    EXPECT_EQ(editor()->text(), "4A");
    type(Qt::Key_Return, "\r");
    EXPECT_EQ(heard, (std::vector<std::string>{"4", "x", "a", "Enter(4A)"}));
    EXPECT_EQ(edits, std::vector<std::string>{"4A"});
    EXPECT_EQ(grd->Cells(1, 1), "4A");
    QApplication::processEvents();
    EXPECT_EQ(editor(), nullptr) << "one Enter closes the editor";

    keepOpen = true;
    view->edit(cell);
    ASSERT_NE(editor(), nullptr);
    editor()->setText("5");
    type(Qt::Key_Return, "\r");
    EXPECT_EQ(grd->Cells(1, 1), "5");
    EXPECT_NE(editor(), nullptr) << "a cleared Enter leaves the editor open";
}

TEST(StringGrid, DrawCellPaintsOverTheDefaultDrawing)
{
    TForm form(nullptr);
    auto* grd = new TStringGrid(&form);
    grd->SetBounds(0, 0, 400, 200);
    grd->setColCount(3);
    grd->setRowCount(3);
    grd->setCells(1, 1, "bad");
    std::set<std::tuple<int, int, TGridDrawState>> drawn;
    grd->OnDrawCell = [&](TObject* sender, int c, int r, const TRect& rect, TGridDrawState s) {
        EXPECT_EQ(sender, grd);
        drawn.emplace(c, r, s & gdFixed);
        if (grd->Cells(c, r) == "bad") {
            grd->Canvas()->Brush()->setColor(clRed);
            grd->Canvas()->FillRect(rect);
        }
    };
    form.Show();
    const QImage img = grd->View()->viewport()->grab().toImage();
    EXPECT_TRUE(drawn.count({0, 0, gdFixed}));
    EXPECT_TRUE(drawn.count({2, 0, gdFixed}));
    EXPECT_TRUE(drawn.count({0, 2, gdFixed}));
    EXPECT_TRUE(drawn.count({2, 2, 0}));
    const TRect r = grd->CellRect(1, 1);
    const QPoint inside =
        grd->View()->viewport()->mapFrom(grd->View(), QPoint(r.Left + 5, r.Top + 5));
    EXPECT_EQ(QColor(img.pixel(inside)), QColor(Qt::red));
    int c = -1, row = -1;
    grd->MouseToCell(r.Left + 5, r.Top + 5, c, row);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(row, 1);
    grd->MouseToCell(399, 199, c, row);  // below the last row
    EXPECT_EQ(c, -1);
    // Outside a paint the canvas draws nothing and does not fail.
    grd->Canvas()->FillRect(Rect(0, 0, 10, 10));
    grd->Canvas()->TextOut(0, 0, "x");
}

}  // namespace

namespace {

TEST(StringGridWheel, AHandledTurnDoesNotScrollTheGrid)
{
    vcl::TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    auto* grid = new vcl::TStringGrid(&form);
    grid->SetBounds(0, 0, 200, 100);
    grid->setRowCount(100);
    form.Show();
    auto* view = static_cast<QTableView*>(grid->Widget());
    std::vector<std::string> heard;
    bool handle = true;
    grid->OnMouseWheelDown = [&](vcl::TObject*, vcl::TShiftState, const vcl::TPoint&, bool& h) {
        heard.push_back("down");
        h = handle;
    };
    grid->OnMouseWheelUp = [&](vcl::TObject*, vcl::TShiftState, const vcl::TPoint&, bool& h) {
        heard.push_back("up");
        h = handle;
    };
    const auto turn = [&](int delta) {
        QWheelEvent wheel(QPointF(20, 20), view->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &wheel);
    };
    turn(-120);
    turn(120);
    EXPECT_EQ(heard, (std::vector<std::string>{"down", "up"}));
    EXPECT_EQ(view->verticalScrollBar()->value(), 0);
    handle = false;
    turn(-120);
    EXPECT_GT(view->verticalScrollBar()->value(), 0) << "an unhandled turn scrolls";
}

// Columns move with their cells and widths: a drag of a column's fixed cell released over
// another column (goColMoving only), or MoveColumn from code; OnColumnMoved follows either.
TEST(StringGrid, ColumnsMoveByTheirFixedCells)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 500, 200);
    auto* grd = new TStringGrid(&form);
    grd->SetBounds(0, 0, 480, 180);
    grd->setColCount(4);
    grd->setRowCount(3);
    grd->setFixedCols(0);
    for (int c = 0; c < 4; ++c) {
        grd->setCells(c, 0, "H" + std::to_string(c));
        grd->setCells(c, 1, "v" + std::to_string(c));
        grd->setColWidths(c, 50 + 10 * c);
    }
    form.Show();
    std::vector<std::pair<int, int>> moves;
    grd->OnColumnMoved = [&](TObject*, int from, int to) { moves.emplace_back(from, to); };
    QTableView* view = grd->View();
    const auto drag = [&](int fromCol, int fromRow, int toCol) {
        const QPoint a = view->visualRect(view->model()->index(fromRow, fromCol)).center();
        const QPoint b = view->visualRect(view->model()->index(0, toCol)).center();
        QMouseEvent press(QEvent::MouseButtonPress, a, view->viewport()->mapToGlobal(a),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, b, view->viewport()->mapToGlobal(b),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &release);
    };
    const auto headers = [&] {
        std::vector<std::string> h;
        for (int c = 0; c < 4; ++c) h.push_back(grd->Cells(c, 0));
        return h;
    };

    drag(1, 0, 3);
    EXPECT_TRUE(moves.empty()) << "without goColMoving nothing moves";
    grd->setOptions(grd->Options() | goColMoving);
    drag(1, 1, 3);
    EXPECT_TRUE(moves.empty()) << "a drag from a data cell moves nothing";
    drag(1, 0, 3);
    EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{1, 3}}));
    EXPECT_EQ(headers(), (std::vector<std::string>{"H0", "H2", "H3", "H1"}));
    EXPECT_EQ(grd->Cells(3, 1), "v1");
    EXPECT_EQ(grd->ColWidths(3), 60);
    grd->MoveColumn(3, 0);
    EXPECT_EQ(headers(), (std::vector<std::string>{"H1", "H0", "H2", "H3"}));
    EXPECT_EQ(moves.back(), std::make_pair(3, 0));
    EXPECT_THROW(grd->MoveColumn(0, 4), EInvalidGridOperation);
}

// Keys typed into the in-cell editor reach OnKeyDown first: Enter with the edited text already
// in the cell; a cell the handler rewrites shows in the editor; a key it clears goes no further.
TEST(StringGrid, EditorKeysReachOnKeyDown)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 400, 200);
    auto* grd = new TStringGrid(&form);
    grd->setOptions(grd->Options() | goEditing);
    grd->setCells(1, 1, "old");
    form.Show();
    QTableView* view = grd->View();
    const QModelIndex cell = view->model()->index(1, 1);
    std::vector<std::string> heard;
    grd->OnKeyDown = [&](TObject* sender, unsigned short& key, TShiftState) {
        EXPECT_EQ(sender, grd);
        heard.push_back(std::to_string(key) + ":" + grd->Cells(1, 1));
        if (key == VK_RETURN && grd->Cells(1, 1) == "bad") grd->setCells(1, 1, "old");
        if (key == 'Q') key = 0;
    };
    const auto editor = [&] { return qobject_cast<QLineEdit*>(view->indexWidget(cell)); };
    const auto type = [&](int code, const char* text) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, QString::fromLatin1(text));
        QApplication::sendEvent(editor(), &press);
    };
    view->edit(cell);
    ASSERT_NE(editor(), nullptr);
    editor()->setText("ba");
    type(Qt::Key_Q, "q");
    EXPECT_EQ(editor()->text(), "ba") << "a cleared key is not typed";
    type(Qt::Key_D, "d");
    type(Qt::Key_Return, "\r");
    EXPECT_EQ(heard, (std::vector<std::string>{"81:old", "68:old", "13:bad"}));
    EXPECT_EQ(grd->Cells(1, 1), "old") << "the handler's text stays";
}

}  // namespace
