#include "ui/setup/ApplicationAccessLevel.h"

#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Menus.h"
#include "station/Station.h"
#include "ui/setup/SetupLinks.h"
#include "ui/manual/ManualMode.h"
#include "ui/setup/MachineDataSetup.h"
#include "ui/setup/ModuleSetupForm.h"
#include "ui/setup/SystemSetupForm.h"

#include <utility>
#include <vector>

TfrmApplicationAccessLevel* frmApplicationAccessLevel = nullptr;

namespace {

constexpr const char* kCaption = "Application Access Level Setup";
constexpr const char* kBase = "\\Software\\Velmarke\\Kavron\\AccessLevel\\";

using PageList = std::vector<std::pair<const char*, int>>;

// The page controls the levels govern: the window, the control's design name, the key under
// the base, and the design's pages (caption and level) for a window still without its own.
struct TargetSpec {
    vcl::TForm* (*form)();
    const char* control;
    const char* key;
    PageList pages;
};

const TargetSpec& Spec(int code)
{
    static const TargetSpec specs[4] = {
        {[]() -> vcl::TForm* { return frmSystemSetupForm; },
         "ctlTabSystemSetup",
         "PageControlAccessLevel\\SystemSetup",
         {}},
        {[]() -> vcl::TForm* { return frmModuleSetupForm; },
         "ctlPageCtrlModuleSetup",
         "PageControlAccessLevel\\ModuleSetup",
         {{"Tape Stations", 8},
          {"Precisors", 8},
          {"Turners/Orientators", 8},
          {"MultiBin", 8},
          {"Test Stations", 8},
          {"Vision", 8},
          {"Others", 8},
          {"Machine Type", 8},
          {"Module-ARC", 8},
          {"Software", 8},
          {"Software 2", 8},
          {"Software - Lot Management", 8},
          {"Software - Bin Slip", 8},
          {"PLC", 8},
          {"Timers", 8},
          {"User PLC Timers", 8},
          {"Maintenance 1 (Optional)", 10},
          {"Maintenance 2 (Optional)", 10},
          {"Maintenance 3 (Optional)", 10},
          {"Maintenance 4 (Optional)", 10}}},
        {[]() -> vcl::TForm* { return frmManualMode; },
         "ctlPageCtlManualMode",
         "PageControlAccessLevel\\ManualMode",
         {{"Reference", 0},
          {"Test Stations", 0},
          {"Insertion", 0},
          {"Turntable", 0},
          {"Tape Stations (1-3)", 0},
          {"Tape Stations (4-6)", 0},
          {"Bin Sorter", 0},
          {"Command", 0},
          {"Diagnostic", 0},
          {"Precisor(s)", 0},
          {"Turner(s)", 0},
          {"Transfer Station", 0},
          {"Others", 0},
          {"LifeSpan Counter", 0},
          {"LifeSpan Counter 2", 0},
          {"LifeSpan Counter Limit", 8},
          {"Tube Station", 0},
          {"Detape", 0},
          {"UnitID Counter", 0},
          {"HYB", 0},
          {"MultiBin", 0},
          {"Vision", 0},
          {"Knocker", 0}}},
        {[]() -> vcl::TForm* { return frmMachineDataSetup; },
         "ctlMachineSetup",
         "PageControlAccessLevel\\MachineDataSetup",
         {{"Clamps", 0},
          {"Tape No. 1", 0},
          {"Tape No. 2", 0},
          {"Tape No.3", 0},
          {"Tape No.4", 0},
          {"Tape No.5", 0},
          {"Tape No.6", 0},
          {"Tape No.8", 0},
          {"Bin Sorter", 0},
          {"Tube/Bin", 8}}},
    };
    return specs[code];
}

bool IsSeparator(const vcl::TMenuItem* item) { return item->Caption() == "-"; }

// The grid's name of a menu item: its design name after the first "mnu".
AnsiString MenuItemName(const vcl::TMenuItem* item)
{
    if (IsSeparator(item)) return "-";
    const AnsiString name = item->Name();
    const size_t at = name.find("mnu");
    return at == AnsiString::npos ? name : name.substr(0, at) + name.substr(at + 3);
}

// Either a page control's pages or a top menu's direct sub items, separators kept.
struct Rows {
    vcl::TPageControl* pages = nullptr;
    vcl::TMenuItem* menu = nullptr;
    int Count() const { return pages ? pages->PageCount() : menu ? menu->Count() : 0; }
    bool Separator(int i) const { return menu && IsSeparator(menu->Items(i)); }
    // The registry value's name.
    AnsiString ValueName(int i) const
    {
        return pages ? pages->Pages(i)->Caption() : menu->Items(i)->Name();
    }
    AnsiString Shown(int i) const
    {
        return pages ? pages->Pages(i)->Caption() : MenuItemName(menu->Items(i));
    }
    int Tag(int i) const { return pages ? pages->Pages(i)->Tag() : menu->Items(i)->Tag(); }
    void SetTag(int i, int tag) const
    {
        if (pages)
            pages->Pages(i)->setTag(tag);
        else
            menu->Items(i)->setTag(tag);
    }
};

}  // namespace

TfrmApplicationAccessLevel::TfrmApplicationAccessLevel(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    using F = TfrmApplicationAccessLevel;
    Build(*this,
          FormRow("frmApplicationAccessLevel")
              .Caption(kCaption)
              .Position(poScreenCenter)
              .ClientSize(760, 480)
              .Font("MS Sans Serif", -11),
          {
              VCL_ROW(tvMenuAccess)
                  .Align(alLeft)
                  .Bounds(0, 0, 180, 480)
                  .OnClick(&F::tvMenuAccessClick),
              VCL_ROW(StringGrid)
                  .Bounds(184, 0, 570, 480)
                  .Visible(false)
                  .Init([](TStringGrid& g) {
                      g.setColCount(3);
                      g.setRowCount(2);
                      g.setFixedCols(0);
                      g.setFixedRows(1);
                      g.setColWidths(0, 100);
                      g.setColWidths(1, 300);
                      g.setColWidths(2, 150);
                  })
                  .OnDblClick(&F::StringGridDblClick),
              VCL_ROW(cmbAccessLevel)
                  .Bounds(0, 0, 150, 21)
                  .Visible(false)
                  .Init([](TComboBox& c) {
                      c.setStyle(csDropDownList);
                      for (int level = 0; level <= 10; ++level)
                          c.Items()->Add(std::to_string(level));
                      // Two blank levels, 11 and 12, that no user reaches.
                      c.Items()->Add("");
                      c.Items()->Add("");
                  })
                  .On(&TComboBox::OnChange, &F::cmbAccessLevelChange),
          });
    StringGrid->OnSelectCell = [this](TObject* s, int c, int r, bool& can) {
        StringGridSelectCell(s, c, r, can);
    };
    StringGrid->OnMouseWheelDown = [this](TObject* s, TShiftState k, const TPoint& p, bool& h) {
        StringGridMouseWheelDown(s, k, p, h);
    };
    StringGrid->OnMouseWheelUp = [this](TObject* s, TShiftState k, const TPoint& p, bool& h) {
        StringGridMouseWheelUp(s, k, p, h);
    };
    TTreeNode* setup = tvMenuAccess->AddChild(nullptr, "Setup");
    setup->setData(kNoCode);
    const char* pages[] = {"System Setup", "Module Setup", "Manual Mode", "Machine Data Setup"};
    for (int code = 0; code < 4; ++code) tvMenuAccess->AddChild(setup, pages[code])->setData(code);
    TTreeNode* menu = tvMenuAccess->AddChild(nullptr, "Main Menu");
    menu->setData(kNoCode);
    const char* menus[] = {"File", "Edit", "Run", "Special", "Window", "Help"};
    for (int i = 0; i < 6; ++i) tvMenuAccess->AddChild(menu, menus[i])->setData(kMenuBase + i);
    tvMenuAccess->FullExpand();

    // Stand-ins for the windows that do not have their page control yet.
    for (int code = 0; code < 4; ++code) {
        const TargetSpec& spec = Spec(code);
        vcl::TForm* form = spec.form();
        if (form && dynamic_cast<TPageControl*>(form->FindComponent(spec.control))) continue;
        auto* control = new TPageControl(this);
        control->setVisible(false);
        for (const auto& [caption, level] : spec.pages) {
            auto* page = new TTabSheet(this);
            page->setPageControl(control);
            page->setCaption(caption);
            page->setTag(level);
        }
        standIns_[size_t(code)] = control;
    }

    LoadAllLevels();
    StringGrid->setDefaultRowHeight(cmbAccessLevel->Height());
    cmbAccessLevel->setVisible(false);
    // The main window enables its menu items from the stored levels now and after every log in
    // and out (it does nothing unless its customer rule is on).
    if (StationMain()) {
        StationMain()->MenuLinks.ApplyMenuLevels = [] {
            if (StationMain()) StationMain()->ApplyMenuItemAccessLevels();
        };
        StationMain()->ApplyMenuItemAccessLevels();
    }
}

TfrmApplicationAccessLevel::~TfrmApplicationAccessLevel()
{
    if (StationMain()) StationMain()->MenuLinks.ApplyMenuLevels = nullptr;
}

vcl::TPageControl* TfrmApplicationAccessLevel::PageControlOf(int code) const
{
    if (code < 0 || code > 3) return nullptr;
    const TargetSpec& spec = Spec(code);
    if (vcl::TForm* form = spec.form())
        if (auto* own = dynamic_cast<vcl::TPageControl*>(form->FindComponent(spec.control)))
            return own;
    return standIns_[size_t(code)];
}

vcl::TMenuItem* TfrmApplicationAccessLevel::TopMenuOf(int code) const
{
    if (code < kMenuBase || !StationMain() || !StationMain()->MainMenu()) return nullptr;
    vcl::TMenuItem* bar = StationMain()->MainMenu()->Items();
    return code - kMenuBase < bar->Count() ? bar->Items(code - kMenuBase) : nullptr;
}

namespace {

bool TargetRows(const TfrmApplicationAccessLevel& f, int code, bool isMenu, Rows& rows,
                AnsiString& key)
{
    if (isMenu) {
        rows.menu = f.TopMenuOf(code);
        if (!rows.menu) return false;
        key = AnsiString(kBase) + "MainMenu\\" + rows.menu->Name();
    } else {
        rows.pages = f.PageControlOf(code);
        if (!rows.pages) return false;
        key = AnsiString(kBase) + Spec(code).key;
    }
    return true;
}

}  // namespace

bool TfrmApplicationAccessLevel::LoadLevels(int code, bool isMenu)
{
    Rows rows;
    AnsiString key;
    if (!TargetRows(*this, code, isMenu, rows, key)) return false;
    try {
        TRegistry reg(KEY_ALL_ACCESS);
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        if (!reg.OpenKey(key, true)) return false;
        for (int i = 0; i < rows.Count(); ++i) {
            if (rows.Separator(i)) continue;
            const AnsiString name = rows.ValueName(i);
            if (reg.ValueExists(name))
                rows.SetTag(i, reg.ReadInteger(name));
            else
                reg.WriteInteger(name, rows.Tag(i));
        }
    } catch (const ERegistryException&) {
        return false;
    }
    return true;
}

bool TfrmApplicationAccessLevel::SaveLevels(int code, bool isMenu)
{
    Rows rows;
    AnsiString key;
    if (!TargetRows(*this, code, isMenu, rows, key)) return false;
    try {
        TRegistry reg(KEY_ALL_ACCESS);
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        if (!reg.OpenKey(key, true)) return false;
        for (int i = 0; i < rows.Count(); ++i)
            if (!rows.Separator(i)) reg.WriteInteger(rows.ValueName(i), rows.Tag(i));
    } catch (const ERegistryException&) {
        return false;
    }
    return true;
}

void TfrmApplicationAccessLevel::LoadAllLevels()
{
    for (int code = 0; code < 4; ++code) LoadLevels(code, false);
    for (int code = kMenuBase; code < kMenuBase + 6; ++code) LoadLevels(code, true);
}

void TfrmApplicationAccessLevel::FillGrid(int code, bool isMenu)
{
    StringGrid->setRowCount(2);
    for (int col = 0; col < 3; ++col) StringGrid->setCells(col, 1, "");
    StringGrid->setCells(0, 0, "Item No.");
    StringGrid->setCells(1, 0, "Name");
    StringGrid->setCells(2, 0, "Min. Access Level");
    SelectedCol = SelectedRow = 0;
    Rows rows;
    AnsiString key;
    if (!TargetRows(*this, code, isMenu, rows, key) || rows.Count() == 0) {
        StringGrid->setVisible(false);
        cmbAccessLevel->setVisible(false);
        return;
    }
    StringGrid->setVisible(true);
    StringGrid->setRowCount(rows.Count() + 1);
    for (int i = 0; i < rows.Count(); ++i) {
        StringGrid->setCells(0, i + 1, IntToStr(i + 1));
        StringGrid->setCells(1, i + 1, rows.Shown(i));
        StringGrid->setCells(2, i + 1, IntToStr(rows.Tag(i)));
    }
    cmbAccessLevel->setVisible(false);
    StringGrid->SetFocus();
}

void TfrmApplicationAccessLevel::SelectTarget(int code)
{
    const bool isMenu = code >= kMenuBase;
    if (!isMenu && (code < 0 || code > 3)) {
        vcl::Dialogs::MessageBox("Index Value Out Of Range !", "String Grid -> Load Value",
                                 vcl::MB_OK | vcl::MB_ICONWARNING);
        return;
    }
    TargetCode = code;
    LoadLevels(code, isMenu);  // the registry is read again at every choice
    FillGrid(code, isMenu);
}

int TfrmApplicationAccessLevel::SelectedCode() const
{
    const vcl::TTreeNode* node = tvMenuAccess->Selected();
    return node ? int(node->Data()) : kNoCode;
}

void TfrmApplicationAccessLevel::tvMenuAccessClick(vcl::TObject*)
{
    const vcl::TTreeNode* node = tvMenuAccess->Selected();
    if (!node) return;
    if (node->Data() == kNoCode) {
        // A parent shows nothing, so no level can be chosen for a list it does not stand for.
        TargetCode = kNoCode;
        SelectedCol = SelectedRow = 0;
        StringGrid->setVisible(false);
        cmbAccessLevel->setVisible(false);
        return;
    }
    SelectTarget(int(node->Data()));
}

void TfrmApplicationAccessLevel::StringGridSelectCell(vcl::TObject*, int ACol, int ARow, bool&)
{
    SelectedCol = SelectedRow = 0;
    if (ACol != 2 || ARow < 1 || TargetCode == kNoCode) return;
    // A separator has no level to set.
    if (TargetCode >= kMenuBase) {
        const vcl::TMenuItem* menu = TopMenuOf(TargetCode);
        if (!menu || ARow - 1 >= menu->Count() || IsSeparator(menu->Items(ARow - 1))) return;
    }
    vcl::TRect r = StringGrid->CellRect(ACol, ARow);
    r.Left += StringGrid->Left();
    r.Right += StringGrid->Left();
    r.Top += StringGrid->Top();
    r.Bottom += StringGrid->Top();
    cmbAccessLevel->SetBounds(r.Left + 1, r.Top + 1, r.Right - r.Left + 1, r.Bottom - r.Top + 1);
    SelectedCol = ACol;
    SelectedRow = ARow;
}

void TfrmApplicationAccessLevel::StringGridDblClick(vcl::TObject*)
{
    if (SelectedCol == 0 && SelectedRow == 0) return;
    const int level = StrToIntDef(StringGrid->Cells(SelectedCol, SelectedRow), -1);
    settingUp_ = true;
    cmbAccessLevel->setItemIndex(level >= 0 && level < cmbAccessLevel->Items()->Count() ? level
                                                                                        : -1);
    settingUp_ = false;
    cmbAccessLevel->setVisible(true);
    cmbAccessLevel->SetFocus();
}

void TfrmApplicationAccessLevel::cmbAccessLevelChange(vcl::TObject*)
{
    // Only a level the operator chose in an open list counts, not the list being set up.
    if (settingUp_ || !cmbAccessLevel->Visible()) return;
    ApplySelectedLevel(SelectedCode());
}

void TfrmApplicationAccessLevel::ApplySelectedLevel(int code)
{
    if (code < 0 || code != TargetCode || SelectedRow < 1) return;
    const int level = cmbAccessLevel->ItemIndex();
    if (level < 0) return;
    // The level is stored at once: the one choosing it must still hold the dialog's level.
    if (!setup::CheckStillAllowed(*this)) {
        cmbAccessLevel->setVisible(false);
        return;
    }
    const bool isMenu = code >= kMenuBase;
    Rows rows;
    AnsiString key;
    if (!TargetRows(*this, code, isMenu, rows, key) || SelectedRow - 1 >= rows.Count()) return;
    const int index = SelectedRow - 1;
    if (rows.Separator(index)) return;
    // Nobody may lock themselves (and everybody of their level) out of this dialog.
    const TGlobalVariable* g = setup::Settings();
    if (isMenu && rows.menu->Items(index)->Name() == "mnuSystemAccessLevelSetup" &&
        (!g || level > g->AccessLevel)) {
        vcl::Dialogs::MessageBox(
            "The access level setup cannot be given a level above your own access level !",
            kCaption, vcl::MB_OK | vcl::MB_ICONWARNING);
        FillGrid(code, isMenu);
        return;
    }
    const int before = rows.Tag(index);
    rows.SetTag(index, level);
    if (!SaveLevels(code, isMenu)) {
        // What is in force must be what is stored: the levels are read back.
        vcl::Dialogs::MessageBox(setup::Messages().GetMsgRegistrySaveFailed(), kCaption,
                                 vcl::MB_OK | vcl::MB_ICONWARNING);
        rows.SetTag(index, before);
        LoadLevels(code, isMenu);
    }
    FillGrid(code, isMenu);
}

void TfrmApplicationAccessLevel::StringGridMouseWheelDown(vcl::TObject*, vcl::TShiftState,
                                                          const vcl::TPoint&, bool& Handled)
{
    Handled = true;
}

void TfrmApplicationAccessLevel::StringGridMouseWheelUp(vcl::TObject*, vcl::TShiftState,
                                                        const vcl::TPoint&, bool& Handled)
{
    Handled = true;
}
