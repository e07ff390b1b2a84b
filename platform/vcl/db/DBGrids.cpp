#include "platform/vcl/db/DBGrids.h"

#include "platform/db/DataSource.h"
#include "platform/vcl/Convert.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>

namespace vcl {
namespace {

using detail::Guarded;
using detail::IsEditing;

Qt::Alignment QtAlignmentOf(TAlignment a)
{
    switch (a) {
        case taRightJustify:
            return Qt::AlignRight | Qt::AlignVCenter;
        case taCenter:
            return Qt::AlignHCenter | Qt::AlignVCenter;
        case taLeftJustify:
            break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

}  // namespace

// --- link and model ---

class TDBGrid::Link : public db::TDataLink {
public:
    explicit Link(TDBGrid* grid) : grid_(grid) {}

protected:
    void ActiveChanged() override { grid_->ColumnsChanged(); }
    void LayoutChanged() override { grid_->ColumnsChanged(); }
    void DataSetChanged() override { grid_->DataChanged(); }
    void DataSetScrolled(int) override { grid_->RowChanged(); }
    void RecordChanged(db::TField*) override { grid_->RowChanged(); }
    void EditingChanged() override { grid_->RowChanged(); }

private:
    TDBGrid* grid_;
};

class TDBGrid::Model : public QAbstractTableModel {
public:
    explicit Model(TDBGrid* grid) : grid_(grid) {}

    void Reset()
    {
        beginResetModel();
        shown_ = grid_->Shown();
        endResetModel();
    }
    void RowShown(int row)
    {
        if (row < 0 || row >= rowCount()) return;
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
        Q_EMIT headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
    }
    const std::vector<TColumn*>& Shown() const { return shown_; }

    db::TDataSet* DataSet() const
    {
        return grid_->link_->Active() ? grid_->link_->DataSet() : nullptr;
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        db::TDataSet* ds = DataSet();
        return parent.isValid() || !ds ? 0 : ds->DisplayRowCount();
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(shown_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        TColumn* column = ColumnAt(index.column());
        if (!column) return {};
        if (role == Qt::TextAlignmentRole) return QVariant(QtAlignmentOf(column->Alignment()));
        if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
        db::TField* f = column->Field();
        db::TDataSet* ds = DataSet();
        return f && ds ? ToQ(ds->DisplayText(index.row(), f->Index())) : QString();
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole) return {};
        if (orientation == Qt::Horizontal) {
            TColumn* column = ColumnAt(section);
            return column ? ToQ(column->TitleCaption()) : QString();
        }
        // The indicator: the current row, marked by the dataset's state.
        db::TDataSet* ds = DataSet();
        if (!ds || section != ds->DisplayRow()) return QString();
        if (ds->State() == db::dsInsert) return QStringLiteral("*");
        if (ds->State() == db::dsEdit) return QStringLiteral("I");
        return QString(QChar(0x25B6));
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        TColumn* column = ColumnAt(index.column());
        db::TField* field = column ? column->Field() : nullptr;
        if (grid_->CanEdit() && field && !field->ReadOnly() && !column->ReadOnly()) {
            f |= Qt::ItemIsEditable;
        }
        return f;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::EditRole) return false;
        TColumn* column = ColumnAt(index.column());
        db::TField* field = column ? column->Field() : nullptr;
        db::TDataSet* ds = DataSet();
        if (!field || !ds || !grid_->CanEdit()) return false;
        const AnsiString text = FromQ(value.toString());
        bool written = false;
        Guarded([&] {
            if (index.row() != ds->DisplayRow()) ds->setDisplayRow(index.row());
            if (!IsEditing(ds) && !grid_->link_->Edit()) return;
            // The field may have gone with a re-opened dataset while the edit started.
            field = column->Field();
            if (!field) return;
            if (field->Text() != text) field->setText(text);
            written = true;
        });
        return written;
    }

private:
    TColumn* ColumnAt(int c) const
    {
        return c >= 0 && size_t(c) < shown_.size() ? shown_[size_t(c)] : nullptr;
    }

    TDBGrid* grid_;
    std::vector<TColumn*> shown_;
};

// --- TColumnTitle, TColumn ---

void TColumnTitle::setCaption(const AnsiString& caption)
{
    caption_ = caption;
    set_ = true;
    column_->Changed();
}

void TColumn::setFieldName(const AnsiString& name)
{
    fieldName_ = name;
    Changed();
}

db::TField* TColumn::Field() const
{
    db::TDataSet* ds = grid_->link_->Active() ? grid_->link_->DataSet() : nullptr;
    return ds && !fieldName_.empty() ? ds->FindField(fieldName_) : nullptr;
}

AnsiString TColumn::TitleCaption() const
{
    if (title_.set_) return title_.caption_;
    if (db::TField* f = Field()) return f->DisplayLabel();
    return fieldName_;
}

int TColumn::Width() const { return width_ >= 0 ? width_ : grid_->DefaultWidth(*this); }

void TColumn::setWidth(int width)
{
    width_ = width < 0 ? -1 : width;
    grid_->ApplyWidths();
}

void TColumn::setVisible(bool visible)
{
    visible_ = visible;
    Changed();
}

void TColumn::setAlignment(TAlignment alignment)
{
    alignment_ = alignment;
    Changed();
}

void TColumn::Changed() { grid_->ColumnsChanged(); }

// --- TDBGridColumns ---

TColumn* TDBGridColumns::MakeColumn(std::vector<std::unique_ptr<TColumn>>& into)
{
    into.push_back(std::unique_ptr<TColumn>(new TColumn(grid_, int(into.size()))));
    return into.back().get();
}

TColumn* TDBGridColumns::Add()
{
    TColumn* c = MakeColumn(custom_);
    fields_.clear();
    grid_->ColumnsChanged();
    return c;
}

int TDBGridColumns::Count() const { return int(Default() ? fields_.size() : custom_.size()); }

TColumn* TDBGridColumns::Items(int index) const
{
    const auto& v = Default() ? fields_ : custom_;
    if (index < 0 || size_t(index) >= v.size()) {
        throw EComponentError("List index out of bounds (" + std::to_string(index) + ")");
    }
    return v[size_t(index)].get();
}

void TDBGridColumns::Clear()
{
    custom_.clear();
    grid_->ColumnsChanged();
}

void TDBGridColumns::RebuildDefault()
{
    fields_.clear();
    if (!Default()) return;
    db::TDataSet* ds = grid_->link_->Active() ? grid_->link_->DataSet() : nullptr;
    if (!ds) return;
    for (int i = 0; i < ds->FieldCount(); ++i) {
        db::TField* f = ds->Fields(i);
        if (f->Visible()) MakeColumn(fields_)->fieldName_ = f->FieldName();
    }
}

// --- TDBGrid ---

TDBGrid::TDBGrid(TComponent* owner)
    : TWinControl(owner, new QTableView, clWindow),
      link_(std::make_unique<Link>(this)),
      model_(std::make_unique<Model>(this)),
      columns_(this)
{
    QTableView* view = View();
    view->setModel(model_.get());
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    WatchWidget(view->viewport());
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentChanged, view,
                     [this](const QModelIndex& current, const QModelIndex&) {
                         if (following_ || Destroying() || !current.isValid()) return;
                         selectedIndex_ = current.column();
                         SelectRow(current.row());
                     });
    QObject::connect(view, &QTableView::clicked, view, [this](const QModelIndex& index) {
        const std::vector<TColumn*>& shown = model_->Shown();
        if (OnCellClick && !Destroying() && index.isValid() &&
            size_t(index.column()) < shown.size())
            OnCellClick(shown[size_t(index.column())]);
    });
    Widget()->resize(320, 120);
    setOptions(options_);
    AutoParent();
}

TDBGrid::~TDBGrid()
{
    // The view must not reach the model or the link while they go.
    if (QTableView* view = View()) view->setModel(nullptr);
    link_->setDataSource(nullptr);
}

QTableView* TDBGrid::View() const { return static_cast<QTableView*>(Widget()); }

db::TDataSource* TDBGrid::DataSource() const { return link_->DataSource(); }

void TDBGrid::setDataSource(db::TDataSource* source)
{
    link_->setDataSource(source);
    ColumnsChanged();
}

void TDBGrid::setOptions(TDBGridOptions options)
{
    options_ = options;
    QTableView* view = View();
    if (!view) return;
    view->horizontalHeader()->setVisible(options & dgTitles);
    view->verticalHeader()->setVisible(options & dgIndicator);
    view->setShowGrid(options & (dgColLines | dgRowLines));
    view->setSelectionBehavior((options & dgRowSelect) ? QAbstractItemView::SelectRows
                                                       : QAbstractItemView::SelectItems);
    view->setSelectionMode((options & dgMultiSelect) ? QAbstractItemView::ExtendedSelection
                                                     : QAbstractItemView::SingleSelection);
    view->horizontalHeader()->setSectionResizeMode(
        (options & dgColumnResize) ? QHeaderView::Interactive : QHeaderView::Fixed);
    view->setEditTriggers(CanEdit() ? QAbstractItemView::DoubleClicked |
                                          QAbstractItemView::EditKeyPressed |
                                          QAbstractItemView::AnyKeyPressed
                                    : QAbstractItemView::NoEditTriggers);
}

void TDBGrid::setReadOnly(bool on)
{
    readOnly_ = on;
    setOptions(options_);
}

bool TDBGrid::CanEdit() const
{
    db::TDataSet* ds = link_->Active() ? link_->DataSet() : nullptr;
    return (options_ & dgEditing) && !readOnly_ && (!ds || ds->CanModify());
}

std::vector<TColumn*> TDBGrid::Shown() const
{
    std::vector<TColumn*> out;
    for (int i = 0; i < columns_.Count(); ++i) {
        if (columns_.Items(i)->Visible()) out.push_back(columns_.Items(i));
    }
    return out;
}

int TDBGrid::DefaultWidth(const TColumn& column) const
{
    const QFontMetrics fm(View() ? View()->font() : QFont());
    db::TField* f = column.Field();
    const int chars = f ? f->DisplayWidth() : 10;
    const int width = chars * fm.horizontalAdvance(QLatin1Char('0')) + 4;
    return std::max(width, fm.horizontalAdvance(ToQ(column.TitleCaption())) + 8);
}

void TDBGrid::ApplyWidths()
{
    QTableView* view = View();
    if (!view || Destroying()) return;
    const std::vector<TColumn*>& shown = model_->Shown();
    for (size_t c = 0; c < shown.size(); ++c) view->setColumnWidth(int(c), shown[c]->Width());
}

void TDBGrid::ApplyFont()
{
    TWinControl::ApplyFont();
    ApplyWidths();
}

void TDBGrid::ColumnsChanged()
{
    if (Destroying()) return;
    columns_.RebuildDefault();
    setOptions(options_);  // the dataset's CanModify decides the editing
    DataChanged();
    ApplyWidths();
}

void TDBGrid::DataChanged()
{
    if (Destroying()) return;
    following_ = true;
    model_->Reset();
    following_ = false;
    FollowDataSet();
}

void TDBGrid::RowChanged()
{
    if (Destroying()) return;
    db::TDataSet* ds = model_->DataSet();
    if (ds) model_->RowShown(ds->DisplayRow());
    FollowDataSet();
}

void TDBGrid::FollowDataSet()
{
    QTableView* view = View();
    db::TDataSet* ds = model_->DataSet();
    if (!view || !ds) return;
    const int row = ds->DisplayRow();
    if (row < 0 || model_->columnCount() == 0) return;
    const int column = std::clamp(selectedIndex_, 0, model_->columnCount() - 1);
    const QModelIndex target = model_->index(row, column);
    if (view->currentIndex() == target) return;
    following_ = true;
    view->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
    following_ = false;
    // Every row of the old position shows its plain indicator again.
    Q_EMIT model_->headerDataChanged(Qt::Vertical, 0, model_->rowCount() - 1);
}

int TDBGrid::SelectedIndex() const { return selectedIndex_; }

void TDBGrid::setSelectedIndex(int index)
{
    selectedIndex_ = std::max(index, 0);
    FollowDataSet();
}

db::TField* TDBGrid::SelectedField() const
{
    const std::vector<TColumn*>& shown = model_->Shown();
    return size_t(selectedIndex_) < shown.size() ? shown[size_t(selectedIndex_)]->Field() : nullptr;
}

int TDBGrid::RowCount() const { return model_->rowCount(); }

int TDBGrid::Row() const
{
    db::TDataSet* ds = model_->DataSet();
    return ds ? ds->DisplayRow() : -1;
}

AnsiString TDBGrid::CellText(int column, int row) const
{
    return FromQ(model_->data(model_->index(row, column), Qt::DisplayRole).toString());
}

void TDBGrid::SelectRow(int row)
{
    db::TDataSet* ds = model_->DataSet();
    if (!ds || row == ds->DisplayRow()) return;
    // A refused post keeps the row being edited current.
    Guarded([&] { ds->setDisplayRow(row); });
    FollowDataSet();
}

void TDBGrid::DeleteRow()
{
    db::TDataSet* ds = model_->DataSet();
    if (!ds || ds->IsEmpty()) return;
    if ((options_ & dgConfirmDelete) && !detail::ConfirmDelete()) return;
    Guarded([&] { ds->Delete(); });
}

bool TDBGrid::WidgetEvent(QObject* watched, QEvent* event)
{
    if (TWinControl::WidgetEvent(watched, event)) return true;
    if (Destroying() || watched != Widget()) return false;
    if (event->type() == QEvent::FocusOut) {
        // Focus going to a cell editor stays in the grid.
        QWidget* next = QApplication::focusWidget();
        db::TDataSet* ds = model_->DataSet();
        if ((options_ & dgCancelOnExit) && ds && ds->State() == db::dsInsert && !ds->Modified() &&
            !(next && View()->isAncestorOf(next))) {
            Guarded([&] { ds->Cancel(); });
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto* ke = static_cast<QKeyEvent*>(event);
    db::TDataSet* ds = model_->DataSet();
    // Keys typed into an open cell editor reach the editor, not the grid.
    if (!ds) return false;
    if (ke->key() == Qt::Key_Insert && ke->modifiers() == Qt::NoModifier && CanEdit()) {
        Guarded([&] { ds->Insert(); });
        return true;
    }
    if (ke->key() == Qt::Key_Delete && ke->modifiers() == Qt::ControlModifier && CanEdit()) {
        DeleteRow();
        return true;
    }
    // Down from the last row starts a new row at the end, as the class library's grid does.
    if (ke->key() == Qt::Key_Down && ke->modifiers() == Qt::NoModifier && CanEdit() &&
        ds->State() == db::dsBrowse && ds->DisplayRow() == ds->DisplayRowCount() - 1) {
        Guarded([&] { ds->Append(); });
        return true;
    }
    if (ke->key() == Qt::Key_Escape && IsEditing(ds)) {
        Guarded([&] { ds->Cancel(); });
        return true;
    }
    return false;
}

}  // namespace vcl
