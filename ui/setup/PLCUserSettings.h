#pragma once
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/Mask.h"
#include "platform/vcl/StdCtrls.h"
#include "ui/setup/SetupAudit.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CPLCDataBlock;
class CPLCHYBDB;
class CPLCReadDB53;
class CPLCUserSettings;

class CPLCUserSettings;
class CPLCReadDB53;
class CPLCHYBDB;

// What the window reaches of the main window; each program binds it (the primary's defaults
// come from its station services, ui/setup/PLCUserSettingsStation.cpp). An empty hook answers
// "none", level 0, "running".
struct TPLCUserSettingsLinks {
#define KV_HOOK(name, ...) __VA_ARGS__ name;
#include "ui/setup/PLCUserSettingsLinks.def"
#undef KV_HOOK
};
// The links a window starts with: the primary's from its station services, none in the variant.
TPLCUserSettingsLinks PLCUserSettingsDefaultLinks();

// The window onto DB52, the block the PC writes for the soft PLC, and, read only, onto DB53:
// the 24 labelled user words and bits, the handshake words and bits the program writes, the
// soft PLC's first acknowledge bits, the switches of the three parameter-block objects behind a
// configurator password, and the factory's special-feature table (access level 10 and F2).
// Created once at start-up and kept for the whole run; opened modally from the main window's
// "&User PLC Settings". Everything runs on the GUI thread; the objects' own locks guard DB52.
class TfrmPLCUserSettings : public vcl::TForm {
public:
    explicit TfrmPLCUserSettings(vcl::TComponent* owner);
    ~TfrmPLCUserSettings() override;

    static constexpr int UserRows = 24;
    static constexpr int HandshakeWordRows = 20;
    static constexpr int BitRows = 24;
    static constexpr int FeatureRows = 64;

    vcl::TPageControl* pgCtrlUserSettings;
    vcl::TTabSheet* tabWord;
    vcl::TTabSheet* tabBool;
    vcl::TTabSheet* tabKavronWord;
    vcl::TTabSheet* tabKavronBool;
    vcl::TTabSheet* tabReadDB53Bool;
    vcl::TTabSheet* tabConfigurator;
    vcl::TTabSheet* tabSpecialFeature;

    std::array<vcl::TLabel*, UserRows> lblWord;
    std::array<vcl::TEdit*, UserRows> edtLabelWord;
    std::array<vcl::TMaskEdit*, UserRows> meditDBWValue;
    std::array<vcl::TLabel*, UserRows> lblBool;
    std::array<vcl::TEdit*, UserRows> edtLabelBool;
    std::array<vcl::TCheckBox*, BitRows> chkDBX;  // bit n is chkDBX<n div 8>bit<n mod 8>
    std::array<vcl::TEdit*, HandshakeWordRows> edtKavronDBWAddress;
    std::array<vcl::TMaskEdit*, HandshakeWordRows> meditKavronDBWValue;
    std::array<vcl::TEdit*, BitRows> edtKavronDBXAddress;
    std::array<vcl::TCheckBox*, BitRows> chkKavronDBX;
    std::array<vcl::TEdit*, BitRows> edtDB53DBXAddress;
    std::array<vcl::TCheckBox*, BitRows> chkDB53DBX;

    vcl::TLabel* lblConfiguratorPasswordLevel;
    vcl::TMaskEdit* meditConfiguratorPasswordLevel;
    vcl::TCheckBox* chkAllowChangeDescriptionLabels;
    vcl::TCheckBox* chkActivatePLCUserSettings;
    vcl::TCheckBox* chkActivateReadPLCDB53;
    vcl::TCheckBox* chkActivatePLCHYBDB;
    vcl::TLabel* lblConfiguratorPassword;
    vcl::TEdit* edtConfiguratorPasswordEntered;
    vcl::TButton* btnPasswordEnter;

    vcl::TPageControl* pgCtrlSpecialFeature;
    vcl::TTabSheet* tabSpecialFeatureForBoolean;
    vcl::TTabSheet* tabSpecialFeatureForWord;
    vcl::TStringGrid* StringGridOfSpecialFeatureBool;
    vcl::TComboBox* cmbActivation;
    vcl::TStringGrid* StringGridOfSpecialFeatureWord;

    vcl::TPanel* pnlBottom;
    vcl::TLabel* lblSetLimitPasswordLevel;
    vcl::TMaskEdit* meditSetLimitPasswordLevel;
    vcl::TButton* btnCancel;
    vcl::TButton* btnChange;

    void FormCreate(vcl::TObject* Sender) override;
    void FormShow(vcl::TObject* Sender) override;
    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;
    void pgCtrlUserSettingsChange(vcl::TObject* Sender);
    void tabWordShow(vcl::TObject* Sender);
    void tabBoolShow(vcl::TObject* Sender);
    void tabKavronWordShow(vcl::TObject* Sender);
    void tabKavronBoolShow(vcl::TObject* Sender);
    void tabReadDB53BoolShow(vcl::TObject* Sender);
    void chkKavronDBX0bit0Click(vcl::TObject* Sender);
    void btnPasswordEnterClick(vcl::TObject* Sender);
    void edtConfiguratorPasswordEnteredKeyUp(vcl::TObject* Sender, unsigned short& Key,
                                             vcl::TShiftState Shift);
    void btnChangeClick(vcl::TObject* Sender);
    void btnCancelClick(vcl::TObject* Sender);

    // Makes a page the active one and runs its show handler, as picking its tab does.
    void ShowPage(vcl::TTabSheet* page);
    // The five configurator controls, locked at every opening until the password is entered.
    void SetConfiguratorControlsEnabled(bool enabled);

    // The change audit: one line per item whose stored and shown state differ, written before
    // anything of the change is applied. Every item is read first, so a stored value that is
    // missing or of the wrong type stops the change before the first line (the Change action
    // writes them with WriteAuditLines once all are read).
    std::vector<setupaudit::Item> AuditItems();

    // The special-feature page.
    void SetGridEditing(vcl::TStringGrid* grid, bool editable);
    void LockSpecialFeatureGrids();
    void FillSpecialFeatureBoolGrid();
    void FillSpecialFeatureWordGrid();
    void tabSpecialFeatureForBooleanShow(vcl::TObject* Sender);
    void tabSpecialFeatureForWordShow(vcl::TObject* Sender);
    void pgCtrlSpecialFeatureChange(vcl::TObject* Sender);
    void StringGridOfSpecialFeatureBoolSelectCell(vcl::TObject* Sender, int ACol, int ARow,
                                                  bool& CanSelect);
    void StringGridOfSpecialFeatureWordSelectCell(vcl::TObject* Sender, int ACol, int ARow,
                                                  bool& CanSelect);
    void StringGridOfSpecialFeatureBoolDblClick(vcl::TObject* Sender);
    void StringGridOfSpecialFeatureWordDblClick(vcl::TObject* Sender);
    void StringGridOfSpecialFeatureBoolKeyPress(vcl::TObject* Sender, char& Key);
    void StringGridOfSpecialFeatureWordKeyPress(vcl::TObject* Sender, char& Key);
    void cmbActivationChange(vcl::TObject* Sender);
    void StringGridMouseWheel(vcl::TObject* Sender, vcl::TShiftState Shift,
                              const vcl::TPoint& MousePos, bool& Handled);
    void LogSpecialFeatureText(const AnsiString& item, const AnsiString& before,
                               const AnsiString& after);
    void LogSpecialFeatureNumber(const AnsiString& item, long long before, long long after);

    TPLCUserSettingsLinks Links;

    // The cell last selected in either grid, and the row a refill selects again.
    int SelectedCol = 0;
    int SelectedRow = 1;
    int RowToReselect = 1;

private:
    CPLCUserSettings* UserSettings() const;
    CPLCReadDB53* ReadDB53() const;
    CPLCHYBDB* HYBDB() const;
    int AccessLevel() const;
    bool MachineStopped() const;
    void Fill(CPLCUserSettings& us, CPLCReadDB53& db53, CPLCHYBDB& hyb);
    void WriteAuditLines(const std::vector<setupaudit::Item>& items);
    // The whole of a Change once it is confirmed and its values checked.
    void ApplyChange(const std::array<int, UserRows>& words, int limitLevel, int configuratorLevel);
    bool CheckedValues(std::array<int, UserRows>& words, int& limitLevel, int& configuratorLevel);
    // Reads a block into the form's own copy for the read-only pages; false (with the block
    // object's box) when the soft PLC does not give it.
    bool ReadDisplayBlock(CPLCDataBlock& block, std::vector<std::uint8_t>& bytes, const char* text,
                          const char* caption);
    // A read-only bit page from the block as read, or from the object's copies when it is off
    // or the read fails; the boxes' click handlers stand aside meanwhile.
    void ShowBits(bool activated, CPLCDataBlock& block, int base, const char* text,
                  const char* caption, const std::function<bool(int, std::uint8_t)>& copy,
                  std::array<vcl::TCheckBox*, BitRows>& boxes);
    bool OpenSpecialFeatureCell(vcl::TStringGrid* grid);
    void Recommit(vcl::TStringGrid* grid, bool boolGrid);
    AnsiString FeatureItem(const vcl::TStringGrid* grid, int row, const char* tail,
                           bool activation) const;

    bool filling_ = false;      // the program sets boxes: their click handlers stand aside
    bool comboArming_ = false;  // the combo is being opened: its change is no choice
    std::unique_ptr<CPLCDataBlock> displayDB52_;
    std::unique_ptr<CPLCDataBlock> displayDB53_;
};

extern TfrmPLCUserSettings* frmPLCUserSettings;
