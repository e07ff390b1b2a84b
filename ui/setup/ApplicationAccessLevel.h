#pragma once
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"

#include <array>
#include <memory>

// The access-level setup. Created once at start-up, after the main window and the four setup
// windows whose pages it governs; its construction loads the stored minimum levels into the tags
// of those pages and of the main menu's items (HKEY_LOCAL_MACHINE
// "\Software\Velmarke\Kavron\AccessLevel\"), writing each missing value from the design's tag,
// so the stored levels are in force from start-up. The dialog shows one target (a page control
// or a top menu) in a grid; a level chosen for a row is in force and stored at once.
//
// A setup window that does not have its page control yet is governed through a stand-in with
// its design's page captions and levels, owned here; once the window has its own, that one is
// found by its design name.
class TfrmApplicationAccessLevel : public vcl::TForm {
public:
    explicit TfrmApplicationAccessLevel(vcl::TComponent* owner);
    ~TfrmApplicationAccessLevel() override;

    vcl::TTreeView* tvMenuAccess;
    vcl::TStringGrid* StringGrid;
    vcl::TComboBox* cmbAccessLevel;

    // Node codes: 0 to 3 the page controls, 100 to 105 the top menus; the parents have none.
    static constexpr int kNoCode = -1;
    static constexpr int kMenuBase = 100;

    // The page control of code 0 to 3 (the window's own, else the stand-in); the top menu of
    // code 100 and above; nullptr when there is none.
    vcl::TPageControl* PageControlOf(int code) const;
    vcl::TMenuItem* TopMenuOf(int code) const;

    bool LoadLevels(int code, bool isMenu);
    bool SaveLevels(int code, bool isMenu);
    void LoadAllLevels();
    void FillGrid(int code, bool isMenu);
    void SelectTarget(int code);
    void ApplySelectedLevel(int code);

    void tvMenuAccessClick(vcl::TObject* Sender);
    void StringGridSelectCell(vcl::TObject* Sender, int ACol, int ARow, bool& CanSelect);
    void StringGridDblClick(vcl::TObject* Sender);
    void cmbAccessLevelChange(vcl::TObject* Sender);
    // The grid does not scroll by the wheel: the drop-down placed over a cell would stay behind.
    void StringGridMouseWheelDown(vcl::TObject* Sender, vcl::TShiftState Shift,
                                  const vcl::TPoint& MousePos, bool& Handled);
    void StringGridMouseWheelUp(vcl::TObject* Sender, vcl::TShiftState Shift,
                                const vcl::TPoint& MousePos, bool& Handled);

    // The level cell armed by a click (0 and 0 when none) and the target shown.
    int SelectedCol = 0, SelectedRow = 0;
    int TargetCode = kNoCode;

private:
    int SelectedCode() const;
    std::array<vcl::TPageControl*, 4> standIns_{};
    bool settingUp_ = false;
};

extern TfrmApplicationAccessLevel* frmApplicationAccessLevel;
