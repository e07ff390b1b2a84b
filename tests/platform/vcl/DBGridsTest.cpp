#include "platform/vcl/db/DBGrids.h"
#include "tests/platform/vcl/DataControlsFixture.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTableView>

namespace {

using namespace vcl;
using vcltest::DataControls;

class DBGridTest : public DataControls {
protected:
    void SetUp() override
    {
        DataControls::SetUp();
        grid = new TDBGrid(&form);
        grid->setName("grdBins");
        grid->setDataSource(&binSource);
    }
    // The grid's rows as "BinNo Tag", top to bottom.
    std::vector<std::string> GridRows() const
    {
        std::vector<std::string> out;
        for (int r = 0; r < grid->RowCount(); ++r) {
            out.push_back(grid->CellText(0, r) + " " + grid->CellText(1, r));
        }
        return out;
    }
    QModelIndex Cell(int column, int row) const
    {
        return grid->View()->model()->index(row, column);
    }
    TDBGrid* grid = nullptr;
};

using Rows = std::vector<std::string>;

TEST_F(DBGridTest, ShowsRowsInsertedEditedAndDeletedAsTheDataSetChanges)
{
    AddBin(1, "A");
    AddBin(3, "C");
    EXPECT_EQ(GridRows(), (Rows{"1 A", "3 C"}));
    ASSERT_EQ(grid->Columns()->Count(), 3);
    EXPECT_TRUE(grid->Columns()->Default());
    EXPECT_EQ(grid->Columns()->Items(1)->TitleCaption(), "Tag");

    // A row being inserted shows at its place with its unposted values, then in key order.
    bins.First();
    bins.Next();
    bins.Insert();
    EXPECT_EQ(GridRows(), (Rows{"1 A", " ", "3 C"}));
    EXPECT_EQ(grid->Row(), 1);
    bins.FieldByName("BinNo")->setAsInteger(2);
    bins.FieldByName("Tag")->setAsString("B");
    EXPECT_EQ(GridRows(), (Rows{"1 A", "2 B", "3 C"}));
    bins.Post();
    bins.Last();
    AddBin(0, "Z");
    EXPECT_EQ(GridRows(), (Rows{"0 Z", "1 A", "2 B", "3 C"}));

    bins.Locate("BinNo", 2);
    bins.Edit();
    bins.FieldByName("Tag")->setAsString("BB");
    EXPECT_EQ(grid->CellText(1, 2), "BB");
    bins.Cancel();
    EXPECT_EQ(grid->CellText(1, 2), "B");
    bins.Edit();
    bins.FieldByName("Tag")->setAsString("Q");
    bins.Post();
    EXPECT_EQ(GridRows(), (Rows{"0 Z", "1 A", "2 Q", "3 C"}));

    bins.Delete();
    EXPECT_EQ(GridRows(), (Rows{"0 Z", "1 A", "3 C"}));
    EXPECT_EQ(grid->Row(), 2);

    bins.Close();
    EXPECT_EQ(grid->RowCount(), 0);
    bins.Open();
    EXPECT_EQ(grid->RowCount(), 3);
}

TEST_F(DBGridTest, CurrentRowFollowsTheDataSetAndTheDataSetFollowsTheGrid)
{
    for (int i = 1; i <= 4; ++i) AddBin(i, std::string(1, char('A' + i - 1)));
    bins.First();
    EXPECT_EQ(grid->View()->currentIndex().row(), 0);
    bins.MoveBy(2);
    EXPECT_EQ(grid->View()->currentIndex().row(), 2);

    grid->View()->setCurrentIndex(Cell(1, 0));  // the operator clicks the first row
    EXPECT_EQ(bins.RecNo(), 1);
    EXPECT_EQ(grid->SelectedIndex(), 1);
    EXPECT_EQ(grid->SelectedField()->FieldName(), "Tag");

    // Leaving a changed row posts it; leaving an unchanged new one drops it.
    bins.Edit();
    bins.FieldByName("Tag")->setAsString("X");
    grid->View()->setCurrentIndex(Cell(0, 3));
    EXPECT_EQ(bins.State(), db::dsBrowse);
    EXPECT_EQ(bins.RecNo(), 4);
    EXPECT_EQ(GridRows(), (Rows{"1 X", "2 B", "3 C", "4 D"}));
    bins.Insert();
    EXPECT_EQ(grid->RowCount(), 5);
    grid->SelectRow(0);
    EXPECT_EQ(grid->RowCount(), 4);
    EXPECT_EQ(bins.FieldByName("BinNo")->AsInteger(), 1);
}

TEST_F(DBGridTest, RefusedPostKeepsTheRowBeingEditedAndSaysWhy)
{
    AddBin(1, "A");
    AddBin(2, "B");
    bins.First();
    bins.Edit();
    bins.FieldByName("BinNo")->setAsInteger(2);  // the key of the other row
    grid->View()->setCurrentIndex(Cell(0, 1));
    EXPECT_EQ(bins.State(), db::dsEdit);
    EXPECT_EQ(grid->View()->currentIndex().row(), 0);
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().icon, mtError);
    bins.Cancel();
    EXPECT_EQ(GridRows(), (Rows{"1 A", "2 B"}));
}

TEST_F(DBGridTest, CellEditsGoThroughTheDataSetUnlessReadOnly)
{
    AddBin(1, "A");
    AddBin(2, "B");
    bins.First();
    QAbstractItemModel* model = grid->View()->model();
    EXPECT_TRUE(model->flags(Cell(1, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model->setData(Cell(1, 0), QStringLiteral("New"), Qt::EditRole));
    EXPECT_EQ(bins.State(), db::dsEdit);
    EXPECT_EQ(grid->View()->model()->headerData(0, Qt::Vertical).toString(), "I");
    bins.Post();
    EXPECT_EQ(bins.FieldByName("Tag")->AsString(), "New");

    // A text that is no number is refused with the engine's message; the row keeps its value.
    EXPECT_FALSE(model->setData(Cell(0, 0), QStringLiteral("x1"), Qt::EditRole));
    EXPECT_EQ(dialogs.last().icon, mtError);
    EXPECT_EQ(bins.FieldByName("BinNo")->AsInteger(), 1);
    bins.Cancel();

    grid->setReadOnly(true);
    EXPECT_FALSE(model->flags(Cell(1, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->setData(Cell(1, 0), QStringLiteral("No"), Qt::EditRole));
    EXPECT_EQ(bins.State(), db::dsBrowse);
    grid->setReadOnly(false);
    grid->setOptions(grid->Options() & ~dgEditing);
    EXPECT_FALSE(model->flags(Cell(1, 0)) & Qt::ItemIsEditable);
    grid->setOptions(dgDefaultOptions);
    bins.Close();
    bins.setReadOnly(true);  // a read-only table: no editing either
    bins.Open();
    EXPECT_FALSE(model->flags(Cell(1, 0)) & Qt::ItemIsEditable);
    Press(grid->View(), Qt::Key_Insert);
    EXPECT_EQ(bins.State(), db::dsBrowse);
}

TEST_F(DBGridTest, ColumnsWithTitlesAndWidthsReplaceTheFieldColumns)
{
    AddBin(7, "G", 3);
    TColumn* tag = grid->Columns()->Add();
    tag->setFieldName("Tag");
    tag->Title()->setCaption("Bin tag");
    tag->setWidth(90);
    TColumn* no = grid->Columns()->Add();
    no->setFieldName("BinNo");
    TColumn* missing = grid->Columns()->Add();
    missing->setFieldName("NoSuchField");

    EXPECT_FALSE(grid->Columns()->Default());
    ASSERT_EQ(grid->Columns()->Count(), 3);
    QAbstractItemModel* model = grid->View()->model();
    ASSERT_EQ(model->columnCount(), 3);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), "Bin tag");
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "BinNo");
    EXPECT_EQ(grid->CellText(0, 0), "G");
    EXPECT_EQ(grid->CellText(1, 0), "7");
    EXPECT_EQ(grid->CellText(2, 0), "");  // a column without its field stays empty
    EXPECT_EQ(grid->View()->columnWidth(0), 90);
    EXPECT_GT(no->Width(), 0);

    missing->setVisible(false);
    EXPECT_EQ(model->columnCount(), 2);
    EXPECT_THROW(grid->Columns()->Items(3), EComponentError);
    grid->Columns()->Clear();
    EXPECT_TRUE(grid->Columns()->Default());
    EXPECT_EQ(model->columnCount(), 3);
}

TEST_F(DBGridTest, OptionsShowTitlesIndicatorAndRowSelection)
{
    grid->setOptions(dgDefaultOptions & ~dgTitles & ~dgIndicator);
    EXPECT_TRUE(grid->View()->horizontalHeader()->isHidden());
    EXPECT_TRUE(grid->View()->verticalHeader()->isHidden());
    grid->setOptions(dgDefaultOptions | dgRowSelect);
    EXPECT_FALSE(grid->View()->horizontalHeader()->isHidden());
    EXPECT_EQ(grid->View()->selectionBehavior(), QAbstractItemView::SelectRows);
}

TEST_F(DBGridTest, KeysInsertDeleteWithConfirmationAndCancel)
{
    AddBin(1, "A");
    AddBin(2, "B");
    bins.First();
    Press(grid->View(), Qt::Key_Insert);
    EXPECT_EQ(bins.State(), db::dsInsert);
    EXPECT_EQ(grid->View()->model()->headerData(0, Qt::Vertical).toString(), "*");
    Press(grid->View(), Qt::Key_Escape);
    EXPECT_EQ(bins.State(), db::dsBrowse);
    EXPECT_EQ(grid->RowCount(), 2);

    // Down from the last row appends; moving up again drops the untouched new row.
    bins.Last();
    Press(grid->View(), Qt::Key_Down);
    EXPECT_EQ(bins.State(), db::dsInsert);
    EXPECT_EQ(grid->Row(), 2);
    Press(grid->View(), Qt::Key_Up);
    EXPECT_EQ(bins.State(), db::dsBrowse);
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->Row(), 1);
    bins.First();

    dialogs.answer(mrCancel);
    Press(grid->View(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(bins.RecordCount(), 2);
    EXPECT_EQ(dialogs.last().text, "Delete record?");
    Press(grid->View(), Qt::Key_Delete, Qt::ControlModifier);  // the default answer is OK
    EXPECT_EQ(GridRows(), (Rows{"2 B"}));
}

TEST_F(DBGridTest, LeavingTheGridDropsAnUnchangedNewRowOnlyWithCancelOnExit)
{
    AddBin(1, "A");
    auto leave = [&] {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(grid->View(), &out);
    };
    bins.Insert();
    leave();
    EXPECT_EQ(bins.State(), db::dsBrowse);
    bins.Insert();
    bins.FieldByName("Tag")->setAsString("N");
    leave();
    EXPECT_EQ(bins.State(), db::dsInsert);  // a changed row stays for the operator
    bins.Cancel();
    grid->setOptions(dgDefaultOptions & ~dgCancelOnExit);
    bins.Insert();
    leave();
    EXPECT_EQ(bins.State(), db::dsInsert);
}

TEST_F(DBGridTest, CellClickNamesTheColumnAndTheGridOutlivesItsSource)
{
    AddBin(1, "A");
    std::vector<AnsiString> clicked;
    grid->OnCellClick = [&](TColumn* column) { clicked.push_back(column->FieldName()); };
    Q_EMIT grid->View()->clicked(Cell(1, 0));
    EXPECT_EQ(clicked, (std::vector<AnsiString>{"Tag"}));
    int doubleClicks = 0;
    grid->OnDblClick = [&](TObject*) { ++doubleClicks; };
    QWidget* cells = grid->View()->viewport();
    const QPointF at = grid->View()->visualRect(Cell(0, 0)).center();
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, cells->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(cells, &dbl);
    EXPECT_EQ(doubleClicks, 1);
    {
        db::TDataSource gone;
        gone.setDataSet(&bins);
        grid->setDataSource(&gone);
        EXPECT_EQ(grid->RowCount(), 1);
    }
    EXPECT_EQ(grid->DataSource(), nullptr);
    EXPECT_EQ(grid->RowCount(), 0);
}

}  // namespace
