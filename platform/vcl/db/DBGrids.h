#pragma once
#include "platform/db/DataLink.h"
#include "platform/db/DataSet.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/db/DB.h"

#include <functional>
#include <memory>
#include <vector>

class QTableView;

// The data-aware grid: one row per row of the dataset behind DataSource (the row being inserted
// at its place, the row being edited with its unposted values), one column per visible field
// unless Columns are set. The grid's current row is the dataset's current row, both ways:
// choosing a row moves the dataset (posting a changed row first, as moving does), and moving
// the dataset moves the grid's row. Rows posted, edited or deleted show as soon as the dataset
// changes.
//
// With dgEditing on and neither the grid nor the dataset read-only: typing into a cell edits the
// row, Insert starts a new row (Down on the last row one at the end), Ctrl+Delete deletes the row
// (asking "Delete record?" with dgConfirmDelete), Escape cancels the edit; with dgCancelOnExit a
// new row left unchanged is dropped when the grid loses the focus. OnCellClick fires on a click on
// a cell with its column; OnDblClick on a double click.
namespace vcl {

class TDBGrid;
class TColumn;

class TColumnTitle {
public:
    const AnsiString& Caption() const { return caption_; }
    void setCaption(const AnsiString& caption);

private:
    friend class TColumn;
    explicit TColumnTitle(TColumn* column) : column_(column) {}
    TColumn* column_;
    AnsiString caption_;
    bool set_ = false;
};

class TColumn {
public:
    TColumn(const TColumn&) = delete;
    TColumn& operator=(const TColumn&) = delete;

    const AnsiString& FieldName() const { return fieldName_; }
    void setFieldName(const AnsiString& name);
    // The field of the open dataset; nullptr when closed or absent.
    db::TField* Field() const;
    // The caption defaults to the field's DisplayLabel.
    TColumnTitle* Title() { return &title_; }
    AnsiString TitleCaption() const;
    // In pixels; defaults to the field's DisplayWidth in characters of the grid's font.
    int Width() const;
    void setWidth(int width);
    bool Visible() const { return visible_; }
    void setVisible(bool visible);
    bool ReadOnly() const { return readOnly_; }
    void setReadOnly(bool on) { readOnly_ = on; }
    TAlignment Alignment() const { return alignment_; }
    void setAlignment(TAlignment alignment);
    int Index() const { return index_; }
    TDBGrid* Grid() const { return grid_; }

private:
    friend class TDBGridColumns;
    friend class TColumnTitle;
    TColumn(TDBGrid* grid, int index) : title_(this), grid_(grid), index_(index) {}
    void Changed();

    TColumnTitle title_;
    TDBGrid* grid_;
    int index_;
    AnsiString fieldName_;
    int width_ = -1;
    bool visible_ = true;
    bool readOnly_ = false;
    TAlignment alignment_ = taLeftJustify;
};

// The grid's columns. Empty (the default), they follow the dataset's visible fields; once a
// column is added, the grid shows exactly the columns added.
class TDBGridColumns {
public:
    TColumn* Add();
    int Count() const;
    TColumn* Items(int index) const;  // raises EComponentError out of range
    TColumn* operator[](int index) const { return Items(index); }
    void Clear();
    // True while the columns are the fields' own.
    bool Default() const { return custom_.empty(); }

private:
    friend class TDBGrid;
    explicit TDBGridColumns(TDBGrid* grid) : grid_(grid) {}
    TColumn* MakeColumn(std::vector<std::unique_ptr<TColumn>>& into);
    void RebuildDefault();

    TDBGrid* grid_;
    std::vector<std::unique_ptr<TColumn>> custom_;
    std::vector<std::unique_ptr<TColumn>> fields_;  // the columns of the fields, while Default
};

using TDBGridOptions = unsigned;
constexpr TDBGridOptions dgEditing = 1u << 0;
constexpr TDBGridOptions dgAlwaysShowEditor = 1u << 1;
constexpr TDBGridOptions dgTitles = 1u << 2;
constexpr TDBGridOptions dgIndicator = 1u << 3;
constexpr TDBGridOptions dgColumnResize = 1u << 4;
constexpr TDBGridOptions dgColLines = 1u << 5;
constexpr TDBGridOptions dgRowLines = 1u << 6;
constexpr TDBGridOptions dgTabs = 1u << 7;
constexpr TDBGridOptions dgRowSelect = 1u << 8;
constexpr TDBGridOptions dgAlwaysShowSelection = 1u << 9;
constexpr TDBGridOptions dgConfirmDelete = 1u << 10;
constexpr TDBGridOptions dgCancelOnExit = 1u << 11;
constexpr TDBGridOptions dgMultiSelect = 1u << 12;
constexpr TDBGridOptions dgDefaultOptions = dgEditing | dgTitles | dgIndicator | dgColumnResize |
                                            dgColLines | dgRowLines | dgTabs | dgConfirmDelete |
                                            dgCancelOnExit;

using TDBGridClickEvent = std::function<void(TColumn* Column)>;

class TDBGrid : public TWinControl {
public:
    explicit TDBGrid(TComponent* owner);
    ~TDBGrid() override;

    db::TDataSource* DataSource() const;
    void setDataSource(db::TDataSource* source);
    TDBGridColumns* Columns() { return &columns_; }
    TDBGridOptions Options() const { return options_; }
    void setOptions(TDBGridOptions options);
    bool ReadOnly() const { return readOnly_; }
    void setReadOnly(bool on);
    // The column of the current cell (index among the visible columns) and its field.
    int SelectedIndex() const;
    void setSelectedIndex(int index);
    db::TField* SelectedField() const;

    // What the grid shows: its rows and a cell's text (the indicator column not counted).
    int RowCount() const;
    int Row() const;  // the current row; -1 without rows
    AnsiString CellText(int column, int row) const;
    // Makes a row current, as a click on it does.
    void SelectRow(int row);

    TDBGridClickEvent OnCellClick;

    QTableView* View() const;

protected:
    bool WidgetEvent(QObject* watched, QEvent* event) override;
    void ApplyFont() override;

private:
    friend class TColumn;
    friend class TColumnTitle;
    friend class TDBGridColumns;
    class Link;
    class Model;

    // The columns shown: the visible ones of Columns.
    std::vector<TColumn*> Shown() const;
    void ColumnsChanged();
    void DataChanged();
    void RowChanged();
    void FollowDataSet();
    void ApplyWidths();
    bool CanEdit() const;
    void DeleteRow();
    int DefaultWidth(const TColumn& column) const;

    std::unique_ptr<Link> link_;
    std::unique_ptr<Model> model_;
    TDBGridColumns columns_;
    TDBGridOptions options_ = dgDefaultOptions;
    bool readOnly_ = false;
    bool following_ = false;
    int selectedIndex_ = 0;
};

}  // namespace vcl
