/*
 * Shows the bin slip's reject and other grouping rows in two grids and lets the operator pick a
 * mapped bin for a row. FillGrid copies rows from the CBinSlip object into a grid and its
 * drop-down list, a mouse press lays the list over a cell, and BinListChange stores the choice in
 * the CBinSlip row and the bin model, then refills the grid. Both sides share this code, told
 * apart by a bool that SideOf turns into a Side. The CBinSlip object is fetched through a callback
 * and may be null. FormShow reloads the rows without writing their texts to the bins; FormCreate,
 * a list choice and Save do write them.
 */
#include "dblink/BinSlipBinMapping.h"

#include "core/GlobalVariable.h"
#include "dblink/BinSlip.h"
#include "model/BinSorter.h"
#include "model/OtherRejectBinSorter.h"
#include "model/VisionRejectBinSorter.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "station/Station.h"

#include <exception>

// The constructor does not set this pointer; it stays null until whoever creates the window
// assigns it.
TfrmBinSlipBinMapping* frmBinSlipBinMapping = nullptr;

namespace {

constexpr const char* kMapped = "Mapped Bin";
// The heading doubles as the key by which FillGrid picks the text of a cell.
struct Column {
    const char* name;
    int width;
};
// FillGrid compares these headings literally and fills one it does not recognise with the row's
// mapped bin, so a heading renamed or added here needs the same change there.
constexpr Column kRejectColumns[] = {
    {"No", 50}, {"Bin No", 75}, {"Grouping 1", 180}, {"Grouping 2", 180}, {kMapped, 180}};
constexpr Column kOtherColumns[] = {
    {"No", 50}, {"Grouping", 180}, {"Wording", 180}, {kMapped, 180}};

// Writes the headings and records in the map which column holds which one. N is deduced from the
// table, 5 for the reject grid and 4 for the other, and the map's Name and Column must have room
// for that many entries.
template <size_t N>
void SetUpGrid(vcl::TStringGrid& g, GridColumnMap& map, const Column (&columns)[N])
{
    g.setColCount(int(N));
    // One heading row and one blank row: the state of a grid without data, from which FillGrid
    // also starts.
    g.setRowCount(2);
    g.setFixedCols(1);
    g.setFixedRows(1);
    map.Count = int(N);
    for (size_t c = 0; c < N; ++c) {
        g.setColWidths(int(c), columns[c].width);
        g.setCells(int(c), 0, columns[c].name);
        map.Name[c] = columns[c].name;
        map.Column[c] = int(c);
    }
    g.setOptions(vcl::goFixedVertLine | vcl::goFixedHorzLine | vcl::goVertLine | vcl::goHorzLine |
                 vcl::goEditing);
}

// Finds the column by its heading because the index differs: 4 in the reject grid, 3 in the other
// one. -1 means the map holds no such heading, and BinListChange then gives up without storing.
int MappedColumn(const GridColumnMap& map)
{
    for (int i = 0; i < map.Count; ++i)
        if (map.Name[i] == kMapped) return map.Column[i];
    return -1;
}

// Serves both as the section of the audit entry and as the title of the duplicate message.
AnsiString Section(bool reject)
{
    return reject ? "Bin Slip Mapping - Reject Grouping" : "Bin Slip Mapping - Other Grouping";
}

}  // namespace

TfrmBinSlipBinMapping::TfrmBinSlipBinMapping(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    // The drop-down style allows no free typing, and the list stays hidden until GridMouseDown
    // puts it over a cell.
    const auto list = [](TComboBox& c) {
        c.setStyle(csDropDownList);
        c.setVisible(false);
    };
    // This has to come first, since the sides and handlers below use the controls it sets up. The
    // form's Tag of 7 is the access level FormShow asks for before it enables the grids.
    Build(*this,
          FormRow("frmBinSlipBinMapping")
              .Caption("Bin Slip Bin Mapping")
              .Position(poScreenCenter)
              .ClientSize(705, 505)
              .Tag(7),
          {
              VCL_ROW(pnlMultiBinSetup).Caption("").Align(alTop).Bounds(0, 0, 705, 39),
              VCL_ROW(lblBinSlipBinMapping)
                  .In("pnlMultiBinSetup")
                  .Caption("Bin Slip - Bin Mapping")
                  .Bounds(8, 10, 300, 20),
              VCL_ROW(btnSave)
                  .In("pnlMultiBinSetup")
                  .Caption("Save")
                  .Anchors(akTop | akRight)
                  .Bounds(610, 6, 85, 27)
                  .OnClick(&TfrmBinSlipBinMapping::btnSaveClick),
              VCL_ROW(cmbRejectGroupingBinList).In("pnlMultiBinSetup").Init(list),
              VCL_ROW(cmbOtherGroupingBinList).In("pnlMultiBinSetup").Init(list),
              VCL_ROW(cmbTestGroupingBinList).In("pnlMultiBinSetup").Init(list),
              VCL_ROW(pageCtrlBinSlipBinMapping).Align(alClient).Bounds(0, 39, 705, 466),
              VCL_ROW(tabSheetRejectGrouping)
                  .In("pageCtrlBinSlipBinMapping")
                  .Caption("Reject Grouping"),
              VCL_ROW(tabSheetOtherGrouping)
                  .In("pageCtrlBinSlipBinMapping")
                  .Caption("Other Grouping"),
              VCL_ROW(StringGridOfRejectGroupingBinMapping)
                  .In("tabSheetRejectGrouping")
                  .Align(alClient),
              VCL_ROW(StringGridOfOtherGroupingBinMapping)
                  .In("tabSheetOtherGrouping")
                  .Align(alClient),
          });
    reject_.grid = StringGridOfRejectGroupingBinMapping;
    reject_.list = cmbRejectGroupingBinList;
    other_.grid = StringGridOfOtherGroupingBinMapping;
    other_.list = cmbOtherGroupingBinList;
    SetUpGrid(*reject_.grid, reject_.map, kRejectColumns);
    SetUpGrid(*other_.grid, other_.map, kOtherColumns);
    for (bool reject : {true, false}) {
        Side& s = SideOf(reject);
        // Rows as high as the list, so that the list fits the cell it is laid over.
        s.grid->setDefaultRowHeight(s.list->Height());
        // Only a choice from the list is stored: no cell but a data row's "Mapped Bin" is
        // selected, and typed text never reaches the row.
        s.grid->OnSelectCell = [this, reject](TObject*, int col, int row, bool& can) {
            // The last grid row is blank and has no bin-slip row behind it: with 3 data rows the
            // grid has 5 rows, and rows 1 to 3 can be selected.
            Side& side = SideOf(reject);
            CBase().MapGridColumns(side.grid, side.map);
            can = col == MappedColumn(side.map) && row >= 1 && row < side.grid->RowCount() - 1;
        };
        // The flag is captured by value because the loop variable is gone by the time a handler
        // runs.
        s.grid->OnMouseDown = [this, reject](TObject*, TMouseButton, TShiftState, int x, int y) {
            GridMouseDown(reject, x, y);
        };
        s.list->OnChange = [this, reject](TObject*) { BinListChange(reject); };
    }
    OnShow = [this](TObject* s) { FormShow(s); };
}

// Gives 0 while there is no station. Callers keep the result in a local, so that resetting and
// naming the bins work on the same type even if the station's value changes in between.
int TfrmBinSlipBinMapping::MachineType() const
{
    return StationMain() ? StationMain()->MachineType.load() : 0;
}

// Rebuilds one side from the bin slip: first the captions in the list, then the grid. Grid row r
// shows list row r, which is what lets editRow serve as an index into the bin slip's rows. Without
// a bin slip the grid stays cleared and the list holds just its empty entry.
void TfrmBinSlipBinMapping::FillGrid(bool reject)
{
    Side& s = SideOf(reject);
    CBinSlip* slip = BinSlip ? BinSlip() : nullptr;
    CBase base;
    base.ClearGrid(s.grid);
    s.grid->setRowCount(2);
    // Keeps BinListChange from taking the rebuilding of the items for a choice. The flag has to be
    // dropped on both ways out, or later choices on either side would be ignored.
    listQuiet_ = true;
    s.list->Items()->Clear();
    // Index 0 is the entry ResetList selects; as a choice it stores an empty mapped bin.
    s.list->Items()->Add("");
    if (!slip) return void(listQuiet_ = false);
    const CBinSlip::TSorters& bins = slip->Sorters();
    if (reject) {
        // Both bounds are inclusive; a null sorter or a bin that is not there adds nothing.
        const CBinSlip::TRange r = slip->RejectRange();
        for (int n = r.First; bins.Sorter && n <= r.Last; ++n)
            if (const CBin* b = bins.Sorter->GetBin(unsigned(n)))
                s.list->Items()->Add(b->BinCaption);
    } else {
        // The other grouping can map to bins of two sorters, so the list offers the vision-reject
        // captions followed by the other-reject ones.
        const CBinSlip::TRange v = slip->VisionRejectRange(), o = slip->OtherRejectRange();
        for (int n = v.First; bins.VisionReject && n <= v.Last; ++n)
            if (const auto* b = bins.VisionReject->GetBin(unsigned(n)))
                s.list->Items()->Add(b->BinCaption);
        for (int n = o.First; bins.OtherReject && n <= o.Last; ++n)
            if (const auto* b = bins.OtherReject->GetBin(unsigned(n)))
                s.list->Items()->Add(b->BinCaption);
    }
    listQuiet_ = false;
    base.MapGridColumns(s.grid, s.map);
    const int count = reject ? slip->GetRejectGroupingCount() : slip->GetOtherGroupingCount();
    // Row 0 is the list's own heading, so it is left out. The count must not exceed the rows held,
    // which are indexed without a check. The grid starts with 2 rows and grows by one per data
    // row: a count of 4 fills rows 1 to 3 and leaves 5 rows, the last one blank.
    for (int r = 1; r < count; ++r) {
        for (int i = 0; i < s.map.Count; ++i) {
            const AnsiString& name = s.map.Name[i];
            AnsiString text;
            if (name == "No") {
                text = IntToStr(r);
            } else if (reject) {
                const auto& row = slip->RejectRows()[size_t(r)];
                text = name == "Bin No"       ? row.BinNo
                       : name == "Grouping 1" ? row.Grouping1
                       : name == "Grouping 2" ? row.Grouping2
                                              : row.MappedBin;
            } else {
                const auto& row = slip->OtherRows()[size_t(r)];
                text = name == "Grouping"  ? row.Grouping
                       : name == "Wording" ? row.Wording
                                           : row.MappedBin;
            }
            s.grid->setCells(s.map.Column[i], r, text);
        }
        s.grid->setRowCount(s.grid->RowCount() + 1);
    }
    s.list->setVisible(false);
}

void TfrmBinSlipBinMapping::ShowRejectGrouping() { FillGrid(true); }
void TfrmBinSlipBinMapping::ShowOtherGrouping() { FillGrid(false); }

// With either server file missing, the rows already held are shown and applied without a message.
// With both there but InitialiseGroupings failing, the method ends before the grids are filled or
// the bins touched.
void TfrmBinSlipBinMapping::FormCreate(vcl::TObject*)
{
    CBinSlip* slip = BinSlip ? BinSlip() : nullptr;
    if (!slip) return;
    // Without the bin slip the bins keep the names they have.
    if (!slip->ActivateBinSlip) return;
    CBase base;
    const bool files =
        FileExists(
            base.JoinPath(slip->RejectServerFilePath, CSqlServerManager::RejectGroupingFile)) &&
        FileExists(base.JoinPath(slip->OtherServerFilePath, CSqlServerManager::OtherGroupingFile));
    if (files && !slip->InitialiseGroupings()) return;
    const int type = MachineType();
    ShowRejectGrouping();
    // Resetting the whole range first takes the texts off bins that no row maps any more; applying
    // alone would leave them there.
    slip->ClearRejectGrouping(type);
    slip->ApplyRejectGrouping(type);
    ShowOtherGrouping();
    slip->ClearOtherGrouping();
    slip->ApplyOtherGrouping();
    // Comes after the other grouping is applied, so that the names shown are the new ones.
    if (ShowVisionRejectBinNames) ShowVisionRejectBinNames();
    slip->ApplyLoadedTestGrouping(type);
}

// Brings the lists up to date whenever the window is shown. Missing server files are reported and
// the rows already held are displayed; a failing InitialiseGroupings has shown its own message and
// ends the method.
void TfrmBinSlipBinMapping::FormShow(vcl::TObject*)
{
    cmbRejectGroupingBinList->setVisible(false);
    cmbOtherGroupingBinList->setVisible(false);
    cmbTestGroupingBinList->setVisible(false);
    CBinSlip* slip = BinSlip ? BinSlip() : nullptr;
    if (!slip) return;
    CBase base;
    const bool files =
        FileExists(
            base.JoinPath(slip->RejectServerFilePath, CSqlServerManager::RejectGroupingFile)) &&
        FileExists(base.JoinPath(slip->OtherServerFilePath, CSqlServerManager::OtherGroupingFile));
    if (files) {
        if (!slip->InitialiseGroupings()) return;
    } else {
        const AnsiString text =
            "Fail To Initialise Reject & Other Grouping Data !\r\nUse Previous Grouping Data.";
        vcl::Dialogs::MessageBox(text, "Bin Slip - Initialise Grouping Data", vcl::MB_OK);
        // The operator has already seen the message, so a log that cannot be written must not keep
        // the grids from being filled.
        try {
            ForceDirectories(slip->LogFolder);
            base.AppendDailyLog(slip->LogFolder, text);
        } catch (const std::exception&) {
        }
    }
    ShowRejectGrouping();
    ShowOtherGrouping();
    const TGlobalVariable* g = StationMain() ? StationMain()->GlobalVar.get() : nullptr;
    // Without a station, its global data or an accepted password the grids are disabled; a level
    // equal to Tag is enough.
    const bool editing = g && g->PasswordOk && g->AccessLevel >= Tag();
    reject_.grid->setEnabled(editing);
    other_.grid->setEnabled(editing);
}

void TfrmBinSlipBinMapping::GridMouseDown(bool reject, int x, int y)
{
    Side& s = SideOf(reject);
    int col = -1, row = -1;
    s.grid->MouseToCell(x, y, col, row);
    if (col < 0 || row < 0) return;
    // BinListChange is told the side but not the row, so the clicked row is kept here.
    s.editRow = row;
    CBase().MapGridColumns(s.grid, s.map);
    if (col != MappedColumn(s.map) || row < 1 || row >= s.grid->RowCount() - 1) return;
    const vcl::TRect cell = s.grid->CellRect(col, row);
    // The position is worked out in the coordinates of the tab sheet, so the list has to move
    // there from the top panel. The inset of 1 keeps the grid lines visible: with the grid at 0, a
    // cell 180 wide starting at 485 gets a list at 486, 178 wide.
    s.list->setParent(reject ? tabSheetRejectGrouping : tabSheetOtherGrouping);
    s.list->SetBounds(s.grid->Left() + cell.Left + 1, s.grid->Top() + cell.Top + 1,
                      cell.Width() - 2, cell.Height() - 2);
    // Back to the empty entry, so that an earlier row's choice is not shown over this cell.
    ResetList(s);
    s.list->setVisible(true);
    s.list->setDroppedDown(true);
}

void TfrmBinSlipBinMapping::ResetList(Side& s)
{
    // Setting the index is no choice of the operator's.
    listQuiet_ = true;
    s.list->setItemIndex(0);
    listQuiet_ = false;
}

// Takes a choice through in a fixed order: refuse a duplicate, reset the bin that loses the row,
// write the audit entry, store the choice, then write the row's texts to the new bin. Past the
// quiet check, every way out goes through done.
void TfrmBinSlipBinMapping::BinListChange(bool reject)
{
    if (listQuiet_) return;
    Side& s = SideOf(reject);
    CBinSlip* slip = BinSlip ? BinSlip() : nullptr;
    const int row = s.editRow;
    const int mappedCol = MappedColumn(s.map);
    const int index = s.list->ItemIndex();
    const AnsiString chosen = index >= 0 ? s.list->Items()->Strings(index) : AnsiString();
    // Refilling from the bin slip's rows shows what was really stored, so after a refused choice
    // the cell still holds the old mapped bin.
    const auto done = [&] {
        s.list->setDroppedDown(false);
        s.list->setVisible(false);
        ResetList(s);
        FillGrid(reject);
    };
    if (!slip || mappedCol < 0 || row < 1) return done();
    const auto mapped = [&](int r) {
        return reject ? slip->GetRejectMappedBin(r) : slip->GetOtherMappedBin(r);
    };
    // The last data row is RowCount() - 2, as the grid ends in a blank row. The stored rows are
    // compared, not the cells. The edited row and an empty choice are exempt, so several rows may
    // be unmapped at once.
    for (int r = 1; r <= s.grid->RowCount() - 2; ++r) {
        if (r == row || chosen.empty() || mapped(r) != chosen) continue;
        vcl::Dialogs::MessageBox("Duplicate Bin Map", Section(reject),
                                 vcl::MB_OK | vcl::MB_ICONERROR);
        return done();
    }
    const CBinSlip::TSorters& bins = slip->Sorters();
    const int type = MachineType();
    // Read before the cell is overwritten; both the reset and the audit entry need it.
    const AnsiString old = s.grid->Cells(mappedCol, row);
    // The first bin carrying the caption, in the ranges the grid maps.
    const auto eachBin = [&](const AnsiString& caption, const auto& sorterBin,
                             const auto& visionBin, const auto& otherBin) {
        if (reject) {
            const CBinSlip::TRange r = slip->RejectRange();
            for (int n = r.First; bins.Sorter && n <= r.Last; ++n)
                if (const CBin* b = bins.Sorter->GetBin(unsigned(n)); b && b->BinCaption == caption)
                    return sorterBin(n);
            return;
        }
        const CBinSlip::TRange v = slip->VisionRejectRange(), o = slip->OtherRejectRange();
        for (int n = v.First; bins.VisionReject && n <= v.Last; ++n)
            if (const auto* b = bins.VisionReject->GetBin(unsigned(n));
                b && b->BinCaption == caption) {
                visionBin(n);
                break;
            }
        for (int n = o.First; bins.OtherReject && n <= o.Last; ++n)
            if (const auto* b = bins.OtherReject->GetBin(unsigned(n));
                b && b->BinCaption == caption) {
                otherBin(n);
                break;
            }
    };
    // Choosing the same bin again skips the reset; its texts are simply written once more further
    // down.
    if (old != chosen)
        eachBin(
            old, [&](int n) { bins.Sorter->ResetBinNaming(n, type); },
            [&](int n) { bins.VisionReject->ResetBinNaming(n); },
            [&](int n) { bins.OtherReject->ResetBinNaming(n); });
    const TMainServices* main = StationMain();
    CBase().LogTextChange(
        DateToStr(Now()) + ", " + TimeToStr(Now()), main ? main->StaffIDText() : AnsiString(),
        main ? main->OperatorText() : AnsiString(), Section(reject), kMapped, old, chosen);
    s.grid->setCells(mappedCol, row, chosen);
    AnsiString t0, t1;
    if (reject) {
        // The setter also saves the rows to the registry when the value has changed, so a choice
        // does not wait for the Save button.
        slip->SetRejectMappedBin(row, chosen);
        t0 = slip->RejectRows()[size_t(row)].Grouping1;
        t1 = slip->RejectRows()[size_t(row)].Grouping2;
    } else {
        slip->SetOtherMappedBin(row, chosen);
        t0 = slip->OtherRows()[size_t(row)].Grouping;
        t1 = slip->OtherRows()[size_t(row)].Wording;
    }
    eachBin(
        chosen,
        [&](int n) {
            bins.Sorter->SetBinGrouping(n, type, 0, t0);
            bins.Sorter->SetBinGrouping(n, type, 1, t1);
        },
        [&](int n) {
            bins.VisionReject->SetBinGrouping(n, 0, t0);
            bins.VisionReject->SetBinGrouping(n, 1, t1);
        },
        [&](int n) {
            bins.OtherReject->SetBinGrouping(n, 0, t0);
            bins.OtherReject->SetBinGrouping(n, 1, t1);
        });
    if (!reject)
        if (ShowVisionRejectBinNames) ShowVisionRejectBinNames();
    done();
}

// Nothing is read back from the grids, since a choice is stored in the bin slip's rows when it is
// made. The rows are written to the registry and both lists are then applied afresh over reset
// bins.
void TfrmBinSlipBinMapping::btnSaveClick(vcl::TObject*)
{
    CBinSlip* slip = BinSlip ? BinSlip() : nullptr;
    if (!slip) return;
    const int type = MachineType();
    slip->SaveGroupingRows();
    slip->ClearRejectGrouping(type);
    slip->ApplyRejectGrouping(type);
    slip->ClearOtherGrouping();
    slip->ApplyOtherGrouping();
    if (ShowVisionRejectBinNames) ShowVisionRejectBinNames();
}
