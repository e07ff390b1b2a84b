// The special-feature page of the PLC user settings form: two grids over the factory's bits
// DB52.DBX400.0 to DBX407.7 and words DBW408 to DBW534, each cell committed on its own.
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PLCUserSettings.h"
#include "ui/setup/PLCUserSettings.h"
#include "ui/setup/PLCUserSettingsValues.h"

namespace {

constexpr const char* kTextPattern = "%s, %s, %s, %s, Before: \"%s\", After: \"%s\"";
constexpr const char* kNumberPattern = "%s, %s, %s, %s, Before: \"%d\", After: \"%d\"";
constexpr const char* kRunningText = "Please stop machine before amend any value !";
constexpr const char* kRunningCaption = "Special Feature (Bool Setup)";

constexpr const char* kItemHead = "PLCUserSetting (Special Feature) ";

// Bool grid columns and word grid columns.
enum { colNo = 0, colByteNo = 1, colBitNo = 2, colBoolLabel = 3, colActivate = 4 };
enum { colWordLabel = 1, colWordValue = 2 };

AnsiString D(int n) { return std::to_string(n); }

}  // namespace

// ---- audit lines of one cell ----

void TfrmPLCUserSettings::LogSpecialFeatureText(const AnsiString& item, const AnsiString& before,
                                                const AnsiString& after)
{
    WriteAuditLines({setupaudit::Text(0, kTextPattern, item, before, after)});
}

void TfrmPLCUserSettings::LogSpecialFeatureNumber(const AnsiString& item, long long before,
                                                  long long after)
{
    WriteAuditLines({setupaudit::Number(0, kNumberPattern, item, before, after)});
}

// ---- grid modes and filling ----

void TfrmPLCUserSettings::SetGridEditing(vcl::TStringGrid* grid, bool editable)
{
    const vcl::TGridOptions kept = vcl::goFixedVertLine | vcl::goFixedHorzLine | vcl::goVertLine |
                                   vcl::goHorzLine | vcl::goColSizing | vcl::goRangeSelect;
    grid->setOptions(editable ? kept | vcl::goEditing : kept | vcl::goRowSelect);
}

void TfrmPLCUserSettings::LockSpecialFeatureGrids()
{
    SetGridEditing(StringGridOfSpecialFeatureBool, false);
    SetGridEditing(StringGridOfSpecialFeatureWord, false);
}

void TfrmPLCUserSettings::FillSpecialFeatureBoolGrid()
{
    vcl::TStringGrid* g = StringGridOfSpecialFeatureBool;
    const int widths[] = {50, 100, 100, 300, 200};
    const char* headers[] = {"No", "ByteNo", "BitNo", "Label", "Activate"};
    g->setOptions(g->Options() & ~vcl::goEditing);
    for (int c = 0; c < 5; ++c) {
        g->setColWidths(c, widths[c]);
        g->setCells(c, 0, headers[c]);
    }
    CPLCUserSettings* us = UserSettings();
    for (int r = 1; r <= FeatureRows; ++r) {
        const int byte = (r - 1) / 8, bit = (r - 1) % 8;
        g->setCells(colNo, r, D(r));
        g->setCells(colByteNo, r, D(byte));
        g->setCells(colBitNo, r, D(bit));
        g->setCells(colBoolLabel, r,
                    us ? us->GetSpecialFeatureBoolLabel(std::int16_t(r - 1)) : AnsiString());
        g->setCells(colActivate, r, us && us->GetSpecialFeatureBit(byte, bit) ? "Yes" : "No");
    }
}

void TfrmPLCUserSettings::FillSpecialFeatureWordGrid()
{
    vcl::TStringGrid* g = StringGridOfSpecialFeatureWord;
    const int widths[] = {50, 300, 200};
    const char* headers[] = {"No", "Label", "Value"};
    g->setOptions(g->Options() & ~vcl::goEditing);
    for (int c = 0; c < 3; ++c) {
        g->setColWidths(c, widths[c]);
        g->setCells(c, 0, headers[c]);
    }
    CPLCUserSettings* us = UserSettings();
    for (int r = 1; r <= FeatureRows; ++r) {
        g->setCells(colNo, r, D(r));
        g->setCells(colWordLabel, r,
                    us ? us->GetSpecialFeatureWordLabel(std::int16_t(r - 1)) : AnsiString());
        g->setCells(colWordValue, r,
                    D(us ? us->GetSpecialFeatureWord(std::int16_t(r - 1)) & 0xFFFF : 0));
    }
}

void TfrmPLCUserSettings::tabSpecialFeatureForBooleanShow(vcl::TObject*)
{
    FillSpecialFeatureBoolGrid();
}

void TfrmPLCUserSettings::tabSpecialFeatureForWordShow(vcl::TObject*)
{
    FillSpecialFeatureWordGrid();
}

void TfrmPLCUserSettings::pgCtrlSpecialFeatureChange(vcl::TObject*)
{
    if (pgCtrlSpecialFeature->ActivePage() == tabSpecialFeatureForWord)
        tabSpecialFeatureForWordShow(tabSpecialFeatureForWord);
    else
        tabSpecialFeatureForBooleanShow(tabSpecialFeatureForBoolean);
}

// ---- selecting and opening a cell ----

void TfrmPLCUserSettings::StringGridOfSpecialFeatureBoolSelectCell(vcl::TObject*, int ACol,
                                                                   int ARow, bool&)
{
    SelectedCol = ACol;
    SelectedRow = ARow;
}

void TfrmPLCUserSettings::StringGridOfSpecialFeatureWordSelectCell(vcl::TObject*, int ACol,
                                                                   int ARow, bool&)
{
    SelectedCol = ACol;
    SelectedRow = ARow;
}

bool TfrmPLCUserSettings::OpenSpecialFeatureCell(vcl::TStringGrid*)
{
    if (AccessLevel() < 10) return false;
    if (!MachineStopped()) {
        vcl::Dialogs::MessageBox(kRunningText, kRunningCaption, vcl::MB_OK | vcl::MB_ICONWARNING);
        return false;
    }
    return true;
}

void TfrmPLCUserSettings::StringGridOfSpecialFeatureBoolDblClick(vcl::TObject*)
{
    vcl::TStringGrid* g = StringGridOfSpecialFeatureBool;
    if (!OpenSpecialFeatureCell(g)) return;
    switch (SelectedCol) {
        case colByteNo:
        case colBitNo:
            SetGridEditing(g, false);
            break;
        case colBoolLabel:
            SetGridEditing(g, true);
            break;
        case colActivate: {
            SetGridEditing(g, true);
            const vcl::TRect cell = g->CellRect(SelectedCol, SelectedRow);
            cmbActivation->SetBounds(g->Left() + cell.Left + 1, g->Top() + cell.Top + 1,
                                     cell.Right - cell.Left + 1, cell.Bottom - cell.Top + 1);
            comboArming_ = true;  // no item selected, so that any choice counts
            cmbActivation->setItemIndex(-1);
            comboArming_ = false;
            cmbActivation->setVisible(true);
            cmbActivation->SetFocus();
            break;
        }
        default:
            break;
    }
}

void TfrmPLCUserSettings::StringGridOfSpecialFeatureWordDblClick(vcl::TObject*)
{
    vcl::TStringGrid* g = StringGridOfSpecialFeatureWord;
    if (!OpenSpecialFeatureCell(g)) return;
    if (SelectedCol == colWordLabel || SelectedCol == colWordValue) SetGridEditing(g, true);
}

// ---- committing ----

// The item names the row by the header of column "No" as the grid holds it; the activation
// item alone has a blank before the parenthesis and ends in the header of its column.
AnsiString TfrmPLCUserSettings::FeatureItem(const vcl::TStringGrid* grid, int row, const char* tail,
                                            bool activation) const
{
    AnsiString item =
        kItemHead + grid->Cells(colNo, 0) + (activation ? " (" : "(") + D(row) + ") " + tail;
    if (activation) item += grid->Cells(colActivate, 0);
    return item;
}

void TfrmPLCUserSettings::Recommit(vcl::TStringGrid* grid, bool boolGrid)
{
    RowToReselect = SelectedRow;
    if (boolGrid)
        FillSpecialFeatureBoolGrid();
    else
        FillSpecialFeatureWordGrid();
    if (RowToReselect >= 1 && RowToReselect <= FeatureRows) grid->setRow(RowToReselect);
    SetGridEditing(grid, false);
}

void TfrmPLCUserSettings::StringGridOfSpecialFeatureBoolKeyPress(vcl::TObject*, char& Key)
{
    if (Key != '\r' || AccessLevel() < 10) return;
    vcl::TStringGrid* g = StringGridOfSpecialFeatureBool;
    CPLCUserSettings* us = UserSettings();
    const int row = SelectedRow;
    if (us && SelectedCol == colBoolLabel && row >= 1 && row <= FeatureRows) {
        const AnsiString now = g->Cells(colBoolLabel, row);
        const std::int16_t index = std::int16_t(row - 1);
        LogSpecialFeatureText(FeatureItem(g, row, "Bool Label", false),
                              us->GetSpecialFeatureBoolLabel(index), now);
        us->SetSpecialFeatureBoolLabel(index, now);
        us->SaveSpecialFeatures();
    }
    Recommit(g, true);
}

void TfrmPLCUserSettings::StringGridOfSpecialFeatureWordKeyPress(vcl::TObject*, char& Key)
{
    if (Key != '\r' || AccessLevel() < 10) return;
    vcl::TStringGrid* g = StringGridOfSpecialFeatureWord;
    CPLCUserSettings* us = UserSettings();
    const int row = SelectedRow;
    if (us && row >= 1 && row <= FeatureRows) {
        const std::int16_t index = std::int16_t(row - 1);
        if (SelectedCol == colWordLabel) {
            const AnsiString now = g->Cells(colWordLabel, row);
            LogSpecialFeatureText(FeatureItem(g, row, "WORD Label", false),
                                  us->GetSpecialFeatureWordLabel(index), now);
            us->SetSpecialFeatureWordLabel(index, now);
            us->SaveSpecialFeatures();
        } else if (SelectedCol == colWordValue) {
            int value = 0;
            if (!plcuser::ParseWord(g->Cells(colWordValue, row), value)) {
                vcl::Dialogs::MessageBox(
                    "Special feature value \"" + Trim(g->Cells(colWordValue, row)) +
                        "\" is not valid ! Enter a number from 0 to 65535.",
                    "Special Feature (Word Setup)", vcl::MB_OK | vcl::MB_ICONWARNING);
            } else if (us->Activated) {
                // While the block is off a value is not taken, so it gets no line either.
                LogSpecialFeatureNumber(FeatureItem(g, row, "WORD Value", false),
                                        us->GetSpecialFeatureWord(index), value);
                us->SetSpecialFeatureWord(index, value);
                us->SaveSpecialFeatures();
            }
        }
    }
    Recommit(g, false);
}

void TfrmPLCUserSettings::cmbActivationChange(vcl::TObject*)
{
    if (comboArming_) return;
    CPLCUserSettings* us = UserSettings();
    const int choice = cmbActivation->ItemIndex();
    const int row = SelectedRow;
    if (us && choice >= 0 && row >= 1 && row <= FeatureRows &&
        pgCtrlSpecialFeature->ActivePage() == tabSpecialFeatureForBoolean) {
        vcl::TStringGrid* g = StringGridOfSpecialFeatureBool;
        const int byte = StrToIntDef(g->Cells(colByteNo, row), 0);
        const int bit = StrToIntDef(g->Cells(colBitNo, row), 0);
        if (us->Activated) {
            LogSpecialFeatureNumber(FeatureItem(g, row, "Bool ", true),
                                    us->GetSpecialFeatureBit(byte, bit) ? 1 : 0, choice);
            us->SetSpecialFeatureBit(byte, bit, choice != 0);
            us->SaveSpecialFeatures();
        }
        Recommit(g, true);
    }
    cmbActivation->setVisible(false);
}

void TfrmPLCUserSettings::StringGridMouseWheel(vcl::TObject*, vcl::TShiftState, const vcl::TPoint&,
                                               bool& Handled)
{
    Handled = true;
}
