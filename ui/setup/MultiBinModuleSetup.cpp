/*
 * Lets an operator edit the handler bins from number 33 on in a grid, one cell at a time, with no
 * common save step. FillSetupGrid copies the sorter's bins into the rows; a drop-down list or the
 * Enter key then commits one cell, which is checked, audited and set on the bin, and for results
 * also written through the bin's DB11 calls. Columns can be dragged, so cells are reached through
 * the mapping that ReadColumnMapping rebuilds from the header texts, and it must be current before
 * a cell is read or written. The last cell touched, the cell to reselect and the index of the
 * trailing empty row are shared between the handlers.
 */
#include "ui/setup/MultiBinModuleSetup.h"

#include "core/GlobalVariable.h"
#include "links/tester/Tester.h"
#include "model/HandlerBinSorter.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Menus.h"
#include "reports/MachineData.h"
#include "station/Station.h"
#include "ui/setup/SetupLinks.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

TfrmMultiBinModuleSetup* frmMultiBinModuleSetup = nullptr;
// Callbacks shared by all instances of the form. Each one may be unset and is tested before it is
// called.
TfrmMultiBinModuleSetup::TBinDisplayLinks TfrmMultiBinModuleSetup::BinDisplay;

namespace {

using F = TfrmMultiBinModuleSetup;
using Row = vcl::design::Row<F>;

// Indexed by Column, like kWidths and the cells array in FillSetupGrid, so the three must keep the
// same order. The texts must also stay distinct, because ReadColumnMapping finds a moved column by
// its header.
const char* const kHeaders[F::kColumns] = {"No",
                                           "Activated",
                                           "ModuleNo",
                                           "BinNo",
                                           "BinName",
                                           "BinResult",
                                           "IsGoodBin",
                                           "UseSimiliarResultWithPrevBin",
                                           "MultipleBinResult"};
const int kWidths[F::kColumns] = {50, 90, 90, 70, 250, 90, 95, 230, 630};

constexpr const char* kNameCaption = "Bin Module Config - BinModuleName";
constexpr const char* kResultCaption = "Bin Module Config - BinResult";
constexpr const char* kMultipleCaption = "Bin Module Config - MultipleBinResult";

AnsiString N(int64_t n) { return std::to_string(n); }
AnsiString YesNo(bool on) { return on ? "Yes" : "No"; }
AnsiString Quoted(const AnsiString& v) { return "\"" + v + "\""; }

// An audit line's part from an operator: one line whatever was typed.
AnsiString OneLine(AnsiString text)
{
    // Each character is replaced by one space, so the length stays the same: a CR LF pair becomes
    // two spaces.
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

bool AllDigits(const AnsiString& s)
{
    // An empty text is no number, and neither is one with a sign, so values parsed after this test
    // can't be negative.
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Up to fifteen whole numbers of a "1, 2" text; items that are none are left out.
std::vector<int> SplitBinResults(const AnsiString& text)
{
    std::vector<int> values;
    size_t start = 0;
    // The bound is "<=" so that a text ending in a comma still yields its last, empty item, which
    // is then dropped: "1, x, 3," gives 1 and 3. Unlike ParseMultipleBinResults, this refuses
    // nothing; it serves to count results over all rows.
    while (start <= text.size() && values.size() < size_t(F::kResults)) {
        const size_t comma = text.find(',', start);
        const AnsiString item = Trim(
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        // Fewer than ten digits keeps std::stoi in range, as 999999999 is below the int limit.
        if (AllDigits(item) && item.size() < 10) values.push_back(std::stoi(item));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return values;
}

}  // namespace

TfrmMultiBinModuleSetup::TfrmMultiBinModuleSetup(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    auto list = [](TComboBox& c) {
        c.setStyle(csDropDownList);
        c.Items()->Assign({"No", "Yes"});
    };
    std::vector<Row> rows = {
        VCL_ROW(pnlMultiBinSetup).Align(alTop).Bounds(0, 0, 1209, 39).Caption(""),
        VCL_ROW(lblMultiBinType)
            .In("pnlMultiBinSetup")
            .Caption("MultiBin Setup")
            .Bounds(8, 12, 100, 16),
        VCL_ROW(cmbMultiBinTypeActivation)
            .In("pnlMultiBinSetup")
            .Bounds(120, 8, 90, 24)
            .Init(list)
            .On(&TComboBox::OnChange, &F::cmbMultiBinTypeActivationChange),
        VCL_ROW(cmbMultiBinTypeIsGoodBin)
            .In("pnlMultiBinSetup")
            .Bounds(220, 8, 90, 24)
            .Init(list)
            .On(&TComboBox::OnChange, &F::cmbMultiBinTypeIsGoodBinChange),
        VCL_ROW(cmbMultiBinTypeUseSimiliarResultWithPreviousBin)
            .In("pnlMultiBinSetup")
            .Bounds(320, 8, 90, 24)
            .Init(list)
            .On(&TComboBox::OnChange, &F::cmbMultiBinTypeUseSimiliarResultWithPreviousBinChange),
        VCL_ROW(StringGridOfMultiBinTypeModuleSetup)
            .Align(alClient)
            .Bounds(0, 39, 1209, 631)
            .Init([](TStringGrid& g) {
                g.setColCount(F::kColumns);
                g.setFixedCols(0);
                g.setFixedRows(1);
            })
            .On(&TStringGrid::OnSelectCell, &F::StringGridOfMultiBinTypeModuleSetupSelectCell)
            .OnDblClick(&F::StringGridOfMultiBinTypeModuleSetupDblClick)
            .On(&TControl::OnKeyDown, &F::StringGridOfMultiBinTypeModuleSetupKeyDown)
            .On(&TStringGrid::OnColumnMoved, &F::StringGridOfMultiBinTypeModuleSetupColumnMoved)
            .On(&TControl::OnMouseWheelDown, &F::StringGridOfMultiBinTypeModuleSetupMouseWheelDown)
            .On(&TControl::OnMouseWheelUp, &F::StringGridOfMultiBinTypeModuleSetupMouseWheelUp),
    };
    Build(*this,
          FormRow("frmMultiBinModuleSetup")
              .Caption("Multi Bin Module Setup")
              .Position(poScreenCenter)
              .Bounds(0, 0, 1209, 670),
          rows);
    // Folders are made before the create step, so they are there when later code writes the
    // changes log or names.
    CreateBinModuleFolders();
    for (int c = 0; c < kColumns; ++c) {
        // Until the grid is read, no column has a place. The headers must be set before DoCreate,
        // because FormCreate reaches ReadColumnMapping, which searches for these texts.
        Columns.Position[size_t(c)] = -1;
        Columns.Header[size_t(c)] = kHeaders[c];
    }
    DoCreate();
}

// A sorter set on the form wins over the tester's. The result is null when there is neither, and
// each caller has to allow for that.
CHandlerBinSorter* TfrmMultiBinModuleSetup::Bins() const
{
    if (Sorter) return Sorter;
    return frmTester ? frmTester->HandlerBinSorter : nullptr;
}

void TfrmMultiBinModuleSetup::CreateBinModuleFolders()
{
    // Parents stand before their children because CreateDir makes only one level at a time. The
    // paths are relative to the current directory. A failure is reported and the loop goes on with
    // the next folder.
    const std::pair<const char*, const char*> folders[] = {
        {"MachineParameter\\", "Bin Module Config - Machine Parameter Directory"},
        {"MachineParameter\\BinModule\\",
         "Bin Module Config - Machine Parameter - BinModule Directory"},
        {"MachineParameter\\BinModule\\Datalog\\",
         "Bin Module Config - Machine Parameter - BinModule Datalog Directory"},
    };
    for (const auto& [folder, caption] : folders)
        if (!DirectoryExists(folder) && !CreateDir(folder))
            ErrorBox("Fail to create (" + AnsiString(folder) + ") directory !", caption);
}

// The headers must be written before FillSetupGrid, which maps the columns by them. At this point
// the columns stand in their declared order, so the index c is both column and position.
void TfrmMultiBinModuleSetup::FormCreate(vcl::TObject*)
{
    vcl::TStringGrid& g = *StringGridOfMultiBinTypeModuleSetup;
    HideLists();
    g.setDefaultRowHeight(cmbMultiBinTypeActivation->Height());
    for (int c = 0; c < kColumns; ++c) {
        g.setColWidths(c, kWidths[c]);
        g.setCells(c, 0, kHeaders[c]);
    }
    g.setOptions(vcl::goFixedVertLine | vcl::goFixedHorzLine | vcl::goVertLine | vcl::goHorzLine |
                 vcl::goColMoving | vcl::goEditing);
    PublishModuleNames();
    lastCol_ = lastRow_ = 0;
    ClearSetupGrid();
    FillSetupGrid();
    if (BinDisplay.SaveActualNaming) BinDisplay.SaveActualNaming();
    const CHandlerBinSorter* bins = Bins();
    const int col = Col(bins && bins->ActivateMultiResult ? colMultipleBinResult : colBinResult);
    // The grid has a header and one empty row even with no bins, so only more than two rows means
    // that row 1 holds a bin.
    if (col >= 0 && g.RowCount() > 2) {
        g.setCol(col);
        g.setRow(1);
    }
}

// Copies the names of bins 1 to 82 at most, including those below 33 that the grid doesn't show.
// CommitBinName keeps a later rename in step.
void TfrmMultiBinModuleSetup::PublishModuleNames()
{
    const CHandlerBinSorter* bins = Bins();
    if (!bins) return;
    for (unsigned n = 1; n <= bins->GetBinCount() && n <= 82; ++n)
        if (const CHandlerBin* b = bins->GetBin(n))
            CMachineData::GetInstance()->SetHandlerBinModuleName(short(n), b->BinModuleName);
}

// ---- The grid ----

void TfrmMultiBinModuleSetup::ReadColumnMapping()
{
    // A header that isn't found leaves -1, which callers test before using the column. After
    // "BinName" is dragged to the front, its position is 0 and the columns it passed each move up
    // by one.
    const vcl::TStringGrid& g = *StringGridOfMultiBinTypeModuleSetup;
    for (int c = 0; c < kColumns; ++c) {
        Columns.Position[size_t(c)] = -1;
        for (int at = 0; at < g.ColCount(); ++at)
            if (g.Cells(at, 0) == Columns.Header[size_t(c)]) Columns.Position[size_t(c)] = at;
    }
}

void TfrmMultiBinModuleSetup::ClearSetupGrid()
{
    vcl::TStringGrid& g = *StringGridOfMultiBinTypeModuleSetup;
    for (int r = 1; r < g.RowCount(); ++r)
        for (int c = 0; c < g.ColCount(); ++c) g.setCells(c, r, "");
    // Two rows is the least the grid keeps: the fixed header and one row below it.
    g.setRowCount(2);
}

// Rebuilds all rows from the bins, so text typed into a cell but not committed is replaced by the
// stored value. It also ends each list change and each commit of multiple results, hiding the
// lists and reselecting the saved cell.
void TfrmMultiBinModuleSetup::FillSetupGrid()
{
    vcl::TStringGrid& g = *StringGridOfMultiBinTypeModuleSetup;
    g.setRowCount(2);
    ReadColumnMapping();
    const CHandlerBinSorter* bins = Bins();
    int row = 0;
    // 33 is the number HandlerBinNoOfRow gives for module 1, bin 1. Bins with a number index above
    // 4 get no row, so a row number can't be turned into a bin number by adding an offset.
    for (unsigned n = 33; bins && n <= bins->GetBinCount(); ++n) {
        const CHandlerBin* b = bins->GetBin(n);
        if (!b || b->BinNumberIndex > 4) continue;
        ++row;
        // Room for the header, the rows so far and one empty row. With 4 bins shown the grid has 6
        // rows and emptyRow_ is 5.
        g.setRowCount(row + 2);
        const AnsiString cells[kColumns] = {N(row),
                                            YesNo(b->IsActivated),
                                            N(b->BinModuleIndex),
                                            N(b->BinNumberIndex),
                                            b->BinModuleName,
                                            N(b->BinResult),
                                            YesNo(b->IsGoodBin),
                                            YesNo(b->UseSimiliarResultWithPreviousBin),
                                            MultipleBinResultText(int(n))};
        for (int c = 0; c < kColumns; ++c)
            if (Col(Column(c)) >= 0) g.setCells(Col(Column(c)), row, cells[c]);
    }
    emptyRow_ = row + 1;
    // This row may still hold text from an earlier filling, so it is blanked. AllowedCell refuses
    // it, and the loops over bin rows stop before it.
    for (int c = 0; c < g.ColCount(); ++c) g.setCells(c, emptyRow_, "");
    HideLists();
    // The grid may have fewer rows than when the cell was saved, so the cell is reselected only if
    // it still lies on a bin row.
    if (savedCol_ >= 0 && savedRow_ > 0 && savedCol_ < g.ColCount() && savedRow_ < emptyRow_) {
        g.setCol(savedCol_);
        g.setRow(savedRow_);
    }
    auto width = [&g](int col, int w) {
        if (col >= 0) g.setColWidths(col, w);
    };
    // Width 0 hides a column but keeps its cells and its place in the mapping, so lookups by
    // column still work.
    width(Col(colIsGoodBin), 0);
    width(Col(colUseSimiliar), 0);
    const bool multi = bins && bins->ActivateMultiResult;
    // Just one of the two result columns is visible, chosen by the sorter's multiple-result
    // setting.
    width(Col(colBinResult), multi ? 0 : 90);
    width(Col(colMultipleBinResult), multi ? 630 : 0);
}

// Turns a row back into a bin number through its ModuleNo and BinNo cells: module 2, bin 3 gives 3
// + 20 + 22 = 45. Returns 0, which the commits treat as no bin, when either cell is blank. Both
// columns are refused by AllowedCell, since an edit there would redirect a commit to another bin.
int TfrmMultiBinModuleSetup::HandlerBinNoOfRow(int row) const
{
    const vcl::TStringGrid& g = *StringGridOfMultiBinTypeModuleSetup;
    const AnsiString bin = g.Cells(Col(colBinNo), row);
    const AnsiString module = g.Cells(Col(colModuleNo), row);
    if (bin.empty() || module.empty()) return 0;
    return StrToIntDef(bin, 0) + 10 * StrToIntDef(module, 0) + 22;
}

// Joins the results in use with commas and skips the kNoResult slots: 5 and 7 build "5, 7, ", Trim
// leaves "5, 7," and the last comma is removed. A missing bin or one with no results gives the
// text of kNoResult, so the cell isn't blank.
AnsiString TfrmMultiBinModuleSetup::MultipleBinResultText(int bin) const
{
    const CHandlerBinSorter* bins = Bins();
    const CHandlerBin* b = bins ? bins->GetBin(unsigned(bin)) : nullptr;
    if (!b) return N(kNoResult);
    AnsiString text;
    for (unsigned i = 0; i < unsigned(kResults); ++i) {
        const int v = b->GetMultipleBinResult(i);
        if (v != kNoResult) text += N(v) + ", ";
    }
    text = Trim(text);
    if (!text.empty() && text.back() == ',') text.pop_back();
    return text.empty() ? N(kNoResult) : text;
}

// Falls back to 7 when the main window, its menu or the item can't be found.
int TfrmMultiBinModuleSetup::MenuLevel() const
{
    // The Edit menu item's tag: the lowest level allowed to open this form.
    const TMainServices* main = StationMain();
    vcl::TMainMenu* menu = main ? main->MainMenu() : nullptr;
    const vcl::TComponent* owner = menu ? menu->Owner() : nullptr;
    const auto* item = owner ? owner->find<vcl::TMenuItem>("mnuMultiBinSetup") : nullptr;
    return item ? item->Tag() : 7;
}

// Decides whether a cell may be selected for editing. With the menu item at 5, a user logged in at
// level 5 can change results but not activation or names. The numbering columns are closed at
// every level, as are the header and the trailing empty row.
bool TfrmMultiBinModuleSetup::AllowedCell(int col, int row) const
{
    const TGlobalVariable* g = setup::Settings();
    const int level = g && g->PasswordOk ? g->AccessLevel : -1;
    if (level == MenuLevel() && (col == Col(colActivated) || col == Col(colBinName))) return false;
    if (col == Col(colNo) || col == Col(colModuleNo) || col == Col(colBinNo)) return false;
    return row != 0 && row != emptyRow_;
}

void TfrmMultiBinModuleSetup::PlaceList(vcl::TComboBox& list, int col, int row)
{
    const vcl::TStringGrid& g = *StringGridOfMultiBinTypeModuleSetup;
    const vcl::TRect r = g.CellRect(col, row);
    // The lists are built inside the top panel, so they are moved to the form first. CellRect
    // counts from the grid's corner, and adding the grid's own Left and Top turns that into form
    // coordinates.
    list.setParent(this);
    list.SetBounds(r.Left + g.Left() + 1, r.Top + g.Top() + 1, r.Right - r.Left + 1,
                   r.Bottom - r.Top + 1);
}

void TfrmMultiBinModuleSetup::HideLists()
{
    for (vcl::TComboBox* c : {cmbMultiBinTypeActivation, cmbMultiBinTypeIsGoodBin,
                              cmbMultiBinTypeUseSimiliarResultWithPreviousBin})
        c->setVisible(false);
}

namespace {

// Pairs a drop-down list with its column. The list is a pointer to member, so the table can be
// static while the control is taken from the form at hand.
struct ListColumn {
    vcl::TComboBox* F::*list;
    F::Column column;
};
const ListColumn kLists[] = {
    {&F::cmbMultiBinTypeActivation, F::colActivated},
    {&F::cmbMultiBinTypeIsGoodBin, F::colIsGoodBin},
    {&F::cmbMultiBinTypeUseSimiliarResultWithPreviousBin, F::colUseSimiliar},
};

}  // namespace

void TfrmMultiBinModuleSetup::StringGridOfMultiBinTypeModuleSetupSelectCell(vcl::TObject*, int ACol,
                                                                            int ARow,
                                                                            bool& CanSelect)
{
    // The cell is noted even when it is refused below, so lastRow_ follows the last attempt and
    // not the grid's selection.
    lastCol_ = ACol;
    lastRow_ = ARow;
    if (!AllowedCell(ACol, ARow)) {
        CanSelect = false;
        return;
    }
    // Only places the list over the cell. Making it visible is left to the double click.
    for (const ListColumn& l : kLists)
        if (ACol == Col(l.column)) PlaceList(*(this->*l.list), ACol, ARow);
}

void TfrmMultiBinModuleSetup::StringGridOfMultiBinTypeModuleSetupDblClick(vcl::TObject*)
{
    HideLists();
    vcl::TStringGrid& g = *StringGridOfMultiBinTypeModuleSetup;
    // The cell is found from the cursor and not from the selection. MouseToCell gives a negative
    // index outside the cells, in which case nothing opens.
    const vcl::TPoint at = g.ScreenToClient(vcl::Screen->CursorPos());
    int col = -1, row = -1;
    g.MouseToCell(at.X, at.Y, col, row);
    if (col < 0 || row < 0) return;
    lastCol_ = col;
    lastRow_ = row;
    if (!AllowedCell(col, row)) return;
    for (const ListColumn& l : kLists) {
        if (col != Col(l.column)) continue;
        vcl::TComboBox& list = *(this->*l.list);
        PlaceList(list, col, row);
        list.setVisible(true);
        list.setDroppedDown(true);
        // The cell holds "Yes" or "No", no number: no item, and no change applied by it.
        auto change = list.OnChange;
        list.OnChange = nullptr;
        list.setItemIndex(StrToIntDef(g.Cells(col, row), -1));
        list.OnChange = change;
    }
}

void TfrmMultiBinModuleSetup::ListChanged(vcl::TComboBox& list, Column column)
{
    // No item chosen means there is nothing to store. This is the state in which a list is opened.
    if (list.ItemIndex() < 0) return;
    // Each cell is stored at once: the one changing it must still hold the window's level.
    if (!setup::CheckStillAllowed(*this)) {
        HideLists();
        return;
    }
    // Saved for FillSetupGrid, which selects this cell again after rebuilding the rows.
    savedCol_ = lastCol_;
    savedRow_ = lastRow_;
    // The row comes from the last click or selection, so the list must belong to lastRow_ when its
    // change arrives.
    const int n = HandlerBinNoOfRow(lastRow_);
    CHandlerBinSorter* bins = Bins();
    CHandlerBin* b = bins && n > 0 ? bins->GetBin(unsigned(n)) : nullptr;
    if (!b) return;
    const bool on = list.ItemIndex() != 0;
    const AnsiString item = "BinModule" + N(n);
    if (column == colActivated) {
        // The audit must come before the setter, because the "Before" value is read from the bin.
        // The items are "No" at 0 and "Yes" at 1, so the index compares directly with the stored
        // flag, and choosing the same value again gives no line.
        AuditIntChange(item + " Config - Activation", b->IsActivated, list.ItemIndex());
        b->SetIsActivated(on);
        // Rebuilt after the flag is set, so that the callback finds the new activation.
        if (BinDisplay.RebuildHandlerMultiBinPages) BinDisplay.RebuildHandlerMultiBinPages();
    } else if (column == colIsGoodBin) {
        AuditIntChange(item + " Config - IsGoodBinActivation", b->IsGoodBin, list.ItemIndex());
        b->SetIsGoodBin(on);
    } else {
        AuditIntChange(item + " Config - UseSimiliarResultWithPreviousBin",
                       b->UseSimiliarResultWithPreviousBin, list.ItemIndex());
        b->SetUseSimiliarResultWithPreviousBin(on);
    }
    FillSetupGrid();
}

void TfrmMultiBinModuleSetup::cmbMultiBinTypeActivationChange(vcl::TObject*)
{
    ListChanged(*cmbMultiBinTypeActivation, colActivated);
}
void TfrmMultiBinModuleSetup::cmbMultiBinTypeIsGoodBinChange(vcl::TObject*)
{
    ListChanged(*cmbMultiBinTypeIsGoodBin, colIsGoodBin);
}
void TfrmMultiBinModuleSetup::cmbMultiBinTypeUseSimiliarResultWithPreviousBinChange(vcl::TObject*)
{
    ListChanged(*cmbMultiBinTypeUseSimiliarResultWithPreviousBin, colUseSimiliar);
}

// Enter commits the current cell of the name and result columns. Activation is left to its list,
// and other keys only update the last cell. The level is tested on Enter, before a commit reads
// the cell.
void TfrmMultiBinModuleSetup::StringGridOfMultiBinTypeModuleSetupKeyDown(vcl::TObject*,
                                                                         unsigned short& Key,
                                                                         vcl::TShiftState)
{
    const vcl::TStringGrid& g = *StringGridOfMultiBinTypeModuleSetup;
    lastCol_ = g.Col();
    lastRow_ = g.Row();
    if (Key != vcl::VK_RETURN || lastCol_ == Col(colActivated)) return;
    if (!setup::CheckStillAllowed(*this)) return;
    if (lastCol_ == Col(colBinName))
        CommitBinName(lastRow_);
    else if (lastCol_ == Col(colBinResult))
        CommitBinResult(lastRow_);
    else if (lastCol_ == Col(colMultipleBinResult))
        CommitMultipleBinResult(lastRow_);
}

void TfrmMultiBinModuleSetup::StringGridOfMultiBinTypeModuleSetupColumnMoved(vcl::TObject*, int,
                                                                             int)
{
    // The mapping must be read again first, since every Col lookup after the move depends on it.
    // The selection then goes to the visible result column of row 1.
    ReadColumnMapping();
    const CHandlerBinSorter* bins = Bins();
    vcl::TStringGrid& g = *StringGridOfMultiBinTypeModuleSetup;
    const int col = Col(bins && bins->ActivateMultiResult ? colMultipleBinResult : colBinResult);
    if (col >= 0 && g.RowCount() > 2) {
        g.setCol(col);
        g.setRow(1);
    }
}

void TfrmMultiBinModuleSetup::StringGridOfMultiBinTypeModuleSetupMouseWheelDown(vcl::TObject*,
                                                                                vcl::TShiftState,
                                                                                const vcl::TPoint&,
                                                                                bool& Handled)
{
    // Marks the wheel as handled, so the grid doesn't scroll. An open list sits at fixed
    // coordinates and wouldn't follow its cell; the same holds for the wheel-up handler.
    Handled = true;
}

void TfrmMultiBinModuleSetup::StringGridOfMultiBinTypeModuleSetupMouseWheelUp(vcl::TObject*,
                                                                              vcl::TShiftState,
                                                                              const vcl::TPoint&,
                                                                              bool& Handled)
{
    Handled = true;
}

// ---- Commits ----

bool TfrmMultiBinModuleSetup::IsDuplicateBinName(int row, const AnsiString& name) const
{
    const CHandlerBinSorter* bins = Bins();
    for (int r = 1; bins && r < emptyRow_; ++r) {
        if (r == row) continue;
        const CHandlerBin* b = bins->GetBin(unsigned(HandlerBinNoOfRow(r)));
        if (b && b->BinModuleName == name) return true;
    }
    return false;
}

void TfrmMultiBinModuleSetup::CommitBinName(int row)
{
    vcl::TStringGrid& g = *StringGridOfMultiBinTypeModuleSetup;
    const int n = HandlerBinNoOfRow(row);
    CHandlerBinSorter* bins = Bins();
    CHandlerBin* b = bins && n > 0 ? bins->GetBin(unsigned(n)) : nullptr;
    if (!b) return;
    const AnsiString typed = g.Cells(Col(colBinName), row);
    if (IsDuplicateBinName(row, typed)) {
        // A refused name is replaced in the cell by the stored one, so the grid doesn't show a
        // name the bin doesn't have.
        g.setCells(Col(colBinName), row, b->BinModuleName);
        return ErrorBox("Duplicate multi bin name. Please enter a unique name.", kNameCaption);
    }
    if (Trim(typed).empty()) {
        g.setCells(Col(colBinName), row, b->BinModuleName);
        return ErrorBox("Multi bin name can't be empty. Please enter a unique name.", kNameCaption);
    }
    // The old name is read here, before the setter replaces it. Machine data, the pages and the
    // saved naming follow only after the bin holds the new name.
    AuditTextChange("BinModule" + N(n) + " Config - BinModuleName", b->BinModuleName, typed);
    b->SetBinModuleName(typed);
    CMachineData::GetInstance()->SetHandlerBinModuleName(short(n), b->BinModuleName);
    if (BinDisplay.RebuildHandlerMultiBinPages) BinDisplay.RebuildHandlerMultiBinPages();
    if (BinDisplay.SaveActualNaming) BinDisplay.SaveActualNaming();
}

void TfrmMultiBinModuleSetup::CommitBinResult(int row)
{
    vcl::TStringGrid& g = *StringGridOfMultiBinTypeModuleSetup;
    const int n = HandlerBinNoOfRow(row);
    CHandlerBinSorter* bins = Bins();
    CHandlerBin* b = bins && n > 0 ? bins->GetBin(unsigned(n)) : nullptr;
    if (!b) return;
    // -1 stands for text that is no number, so a typed -1 is refused too and the cell goes back to
    // the stored result.
    const int value = StrToIntDef(Trim(g.Cells(Col(colBinResult), row)), -1);
    if (value == -1) {
        g.setCells(Col(colBinResult), row, N(b->BinResult));
        return ErrorBox("Invalid input. Please enter a valid number.", kResultCaption);
    }
    AuditIntChange("BinModule" + N(n) + " Config - BinResult", b->BinResult, value);
    // The bin must hold the value before the DB11 write, which is given only the bin's number.
    b->SetBinResult(value);
    b->WriteResultDB11(unsigned(n));
}

void TfrmMultiBinModuleSetup::CommitMultipleBinResult(int row)
{
    vcl::TStringGrid& g = *StringGridOfMultiBinTypeModuleSetup;
    savedCol_ = lastCol_;
    savedRow_ = lastRow_;
    const int n = HandlerBinNoOfRow(row);
    CHandlerBinSorter* bins = Bins();
    CHandlerBin* b = bins && n > 0 ? bins->GetBin(unsigned(n)) : nullptr;
    // Cleared first, because the parser's message is put in front of the general one in the error
    // box.
    errorText_.clear();
    // Without a bin there is nothing to store, so the rows are rebuilt and the typed text
    // disappears.
    if (!b) return FillSetupGrid();
    const AnsiString typed = g.Cells(Col(colMultipleBinResult), row);
    std::array<int, kResults> values{};
    // Counts commas and not items: 15 commas mean a sixteenth place and are refused, while 14
    // commas, or 15 results, pass.
    if (std::count(typed.begin(), typed.end(), ',') >= kResults) {
        g.setCells(Col(colMultipleBinResult), row, MultipleBinResultText(n));
        errorText_ =
            "Maximum Of 15 Bin Results Is Allowed.\nPlease Enter A Value Within The Range Of 1 "
            "to 15.";
        ErrorBox(errorText_, kMultipleCaption);
    } else if (ParseMultipleBinResults(typed, row, values) < 0) {
        g.setCells(Col(colMultipleBinResult), row, MultipleBinResultText(n));
        ErrorBox(errorText_ + "Please Enter Valid Integer Bin Results. Example: 1, 2",
                 kMultipleCaption);
    } else {
        AuditTextChange("BinModule" + N(n) + " Config - MultipleBinResult",
                        MultipleBinResultText(n), typed);
        // All slots are written, so results dropped from the text are cleared as well. "5, 7"
        // fills slots 0 and 1 and sets the others to kNoResult. The audit above has to run first,
        // as it reads the old results from these slots.
        for (unsigned i = 0; i < unsigned(kResults); ++i)
            b->SetMultipleBinResult(i, values[i] >= 0 ? values[i] : kNoResult);
        b->WriteMultipleResultsDB11(unsigned(n));
    }
    FillSetupGrid();
}

// Returns how many results were read into the front of values, or -1 with the reason in
// errorText_. Nothing is stored here, so a refusal leaves the bin untouched. The unused places
// stay at -1, which the caller turns into kNoResult.
int TfrmMultiBinModuleSetup::ParseMultipleBinResults(const AnsiString& text, int editedRow,
                                                     std::array<int, kResults>& values)
{
    values.fill(-1);
    const AnsiString trimmed = Trim(text);
    if (trimmed.empty()) {
        errorText_ = "This Field Cannot Be Blank.\n";
        return -1;
    }
    std::vector<AnsiString> items;
    size_t start = 0;
    for (;;) {
        const size_t comma = trimmed.find(',', start);
        if (comma == std::string::npos) {
            // A single comma at the end is accepted, so "1, 2," gives two items. A gap elsewhere,
            // as in "1,,2" or ",1", gives an empty item and is refused below.
            if (start < trimmed.size()) items.push_back(trimmed.substr(start));
            break;
        }
        items.push_back(trimmed.substr(start, comma - start));
        start = comma + 1;
    }
    int held = 0;
    for (const AnsiString& raw : items) {
        // Keeps the index within values, whatever the number of items.
        if (held >= kResults) break;
        const AnsiString item = Trim(raw);
        if (item.empty()) {
            errorText_ = "Invalid Integer Bin Result : Space\n";
            return -1;
        }
        // Nine digits at most, so std::stoi can't overflow. Signs are refused as well.
        if (!AllDigits(item) || item.size() > 9) {
            errorText_ = "Invalid Integer Bin Result : " + item + "\n";
            return -1;
        }
        const int v = std::stoi(item);
        // Searches only the places filled so far. Numbers are compared, not texts, so "5, 05" is a
        // duplicate.
        if (std::find(values.begin(), values.begin() + held, v) != values.begin() + held) {
            errorText_ =
                "Please Enter Unique Integer Bin Result.\nDuplicates Result : " + item + "\n";
            return -1;
        }
        values[size_t(held++)] = v;
    }
    // Results other bin rows already take.
    const vcl::TStringGrid& g = *StringGridOfMultiBinTypeModuleSetup;
    std::map<int, int> seen;
    for (int r = 1; r < emptyRow_; ++r)
        for (int v : SplitBinResults(r == editedRow ? text : g.Cells(Col(colMultipleBinResult), r)))
            ++seen[v];
    for (int i = 0; i < held; ++i) {
        // kNoResult may stand in many rows, since a bin without results shows it, so it isn't held
        // to be a duplicate.
        if (values[size_t(i)] == kNoResult || seen[values[size_t(i)]] < 2) continue;
        errorText_ =
            "Please Enter Unique Integer Bin Result.\nDuplicates With Other Bin Result : " +
            N(values[size_t(i)]) + "\n";
        return -1;
    }
    return held;
}

// ---- Audit ----

void TfrmMultiBinModuleSetup::AuditIntChange(const AnsiString& item, int before, int after)
{
    AuditTextChange(item, N(before), N(after));
}

// Writes nothing when the value hasn't changed, so callers needn't compare first. The line goes to
// the audit trail if there is one, and to the changes log either way.
void TfrmMultiBinModuleSetup::AuditTextChange(const AnsiString& item, const AnsiString& before,
                                              const AnsiString& after)
{
    if (before == after) return;
    // Date and time come from one reading of the clock, so they can't fall on either side of
    // midnight.
    const TDateTime now = Now();
    const TMainServices* main = StationMain();
    const AnsiString line = DateToStr(now) + ", " + TimeToStr(now) + ", " +
                            OneLine(main ? main->StaffIDText() : AnsiString()) + ", " +
                            OneLine(main ? main->OperatorText() : AnsiString()) +
                            ", Bin Module Config (Parameter Setting) : " + Quoted(item) +
                            ", Before: " + Quoted(OneLine(before)) +
                            ", After: " + Quoted(OneLine(after));
    if (IAuditTrail* audit = StationAuditTrail()) audit->AddLogLine(line);
    AppendChangesLog(line);
}

// New lines go on top, so the whole file is loaded and written back for each change. File errors
// are caught here and don't interrupt the commit that made the line.
void TfrmMultiBinModuleSetup::AppendChangesLog(const AnsiString& line)
{
    TStringList lines;
    try {
        if (FileExists(kChangesLog)) lines.LoadFromFile(kChangesLog);
        lines.Insert(0, line);
    } catch (const std::exception&) {
        // The lines held are saved all the same.
    }
    try {
        lines.SaveToFile(kChangesLog);
    } catch (const std::exception&) {
        // A folder that could not be made was reported when the form was made.
    }
}

void TfrmMultiBinModuleSetup::ErrorBox(const AnsiString& text, const AnsiString& caption)
{
    vcl::Dialogs::MessageBox(text, caption, vcl::MB_OK | vcl::MB_ICONERROR);
}
