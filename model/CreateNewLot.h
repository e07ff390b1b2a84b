#pragma once
#include "model/DeviceRecipe.h"
#include "model/HostLotIdRules.h"
#include "model/LotID.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ModalConfirmation.h"
#include "platform/vcl/StdCtrls.h"

#include <functional>

namespace db {
class TDatabase;
}
class CLotManagement;
class TGlobalVariable;

// What the new-lot dialog reaches beyond itself; bound by the program once every form exists
// (BindCreateNewLotLinks), by a test with what it watches. Unbound: customer 0, no capability,
// no SPC lot due, no partial-reel removal, no host rules, no history, no chip-type filter.
struct TCreateNewLotLinks {
    // The recipe-management database link, as the device recipe calls it; unbound, no link.
    struct TRecipeDatabase {
#define KV_FIELD(...) __VA_ARGS__;
#define KV_HOOK(name, ...) __VA_ARGS__ name;
#include "model/RecipeDatabaseLinks.def"
#undef KV_HOOK
#undef KV_FIELD
    };
#define KV_FIELD(...) __VA_ARGS__;
#define KV_HOOK(name, ...) __VA_ARGS__ name;
#include "model/CreateNewLotLinks.def"
#undef KV_HOOK
#undef KV_FIELD
};

// The new-lot options form "Create New Lot Options": lot number, operator, shift, input quantity
// and the test-program choice; for customer 1 the device name, base part, program name, recipe
// mode, lot traveller and tape label, every scanned field from a scanner within the time-out.
// OK (ConfirmNewLot) checks, registers the lot number and sets the modal result the lot start
// reads: Cancel, Ignore (continue program), OK (new program), Yes (load from scanner). Created
// once at start-up and kept for the whole run; GUI thread only.
class TfrmCreateNewLot : public vcl::TForm {
public:
    explicit TfrmCreateNewLot(vcl::TComponent* owner);

    vcl::TEdit* txtEditLotStStaffID;
    vcl::TEdit* txtEditLotStTimeStamp;
    vcl::TRadioGroup* rgTestProgram;
    vcl::TLabel* Label1;
    vcl::TRadioGroup* rgRecipeMode;
    vcl::TLabel* lblRecipeMode;
    vcl::TEdit* editChiptypeFilter;
    vcl::TLabel* lblChipType;
    vcl::TEdit* txtShiftID;
    vcl::TEdit* txtLotInputQty;
    vcl::TLabel* lblLotInputQty;
    vcl::TEdit* txtOperatorID;
    vcl::TLabel* lblOperatorID;
    vcl::TEdit* txtEditLotStHeaderLotNo;
    vcl::TEdit* txtEditBasePart;
    vcl::TLabel* lblBasePart;
    vcl::TEdit* txtEditProgramName;
    vcl::TLabel* lblProgramName;
    vcl::TCheckBox* cbRetapeOption;
    vcl::TGroupBox* GrpLotTraveller;
    vcl::TEdit* txtedtLotTravellerGrouping;
    vcl::TGroupBox* GrpTapeLabel;
    vcl::TEdit* txtedtTapeLabelProductNoLine;
    vcl::TButton* btnOK;
    vcl::TButton* btnCancel;
    vcl::TTimer* CountDownTimer;

    TCreateNewLotLinks Links;

    // The device recipe file the database link writes, relative to the working folder.
    static constexpr const char* DeviceRecipeFile = "DB\\_DeviceRecipe.txt";

    // ---- Opening, choices, scanner count-down ----
    void FormShow(vcl::TObject* Sender) override;
    void btnOKClick(vcl::TObject* Sender);
    void btnCancelClick(vcl::TObject* Sender);
    void rgTestProgramClick(vcl::TObject* Sender);
    void rgRecipeModeClick(vcl::TObject* Sender);
    void cbRetapeOptionMouseDown(vcl::TObject* Sender, vcl::TMouseButton Button,
                                 vcl::TShiftState Shift, int X, int Y);
    void CountDownTimerTimer(vcl::TObject* Sender);
    // One key-down and one key-press handler for every input edit: the edit is the Sender.
    void EditKeyDown(vcl::TObject* Sender, unsigned short& Key, vcl::TShiftState Shift);
    void EditKeyPress(vcl::TObject* Sender, char& Key);
    // A scanned edit offers no context menu: its Paste would bring text that no scanner sent.
    void EditContextPopup(vcl::TObject* Sender, const vcl::TPoint& MousePos, bool& Handled);

    void EnableInputFields();
    void ClearInputFields();
    void PrepareScanCountdown(vcl::TEdit* edit, int milliseconds);
    void StartScanCountdown();
    void StopScanCountdown(bool keepText, bool warn);
    bool IsScanCountdownRunning() const { return ScanCountdownRunning; }
    bool IsScannedEdit(const vcl::TEdit* edit) const;

    // ---- OK ----
    void ConfirmNewLot(short customerID);
    bool HasOnlyValidLotIdChars(const AnsiString& text);
    bool CheckLotNoAgainstHostRules(const AnsiString& text);
    bool DownloadServerRecipeDatabase();
    // The device name of customer 1's lot management (recipe mode, capability, options).
    AnsiString ComposeDeviceName() const;

    // ---- Tape label and lot traveller ----
    bool CheckTapeLabelLength();
    bool CheckTapeLabelGrouping();
    bool CheckLotNoAgainstTapeLabel();
    bool LotInputQtyCoversTapeQty();
    bool LotInputQtyCoversTapeQtyWithFactor();
    // Both quantity checks with their boxes; false after the first that fails.
    bool CheckTapeLabelQuantities();

    // ---- Device recipe (CreateNewLotRecipe.cpp) ----
    // Replaces the chip types, sub-types and reel types of the master data with the recipe
    // file's rows, in one transaction: a refused row or header leaves the old master data as it
    // was. True when every row was imported.
    bool ImportDeviceRecipe();
    bool ParseRecipeHeader(const AnsiString& header);
    void SetRecipeColumn(const AnsiString& name, int index);
    // Deletes all rows of the three tables (inside the import's transaction when one runs).
    void ClearRecipeTables();

    recipe::RecipeColumns RecipeColumns;

    TDateTime CreationTime = 0;
    AnsiString CreationStamp;
    char InvalidLotIdChar = ' ';
    vcl::TEdit* ScanEdit = nullptr;
    bool ScanCountdownRunning = false;
    // Whole milliseconds: a 40000 ms time-out is 40 s, not a 16-bit wrap.
    int ScanTimeLeftMs = 0;
    AnsiString TravellerGrouping, TapeProductNo, LotRecord;
    // The recipe mode "SPC/CAL" is chosen.
    bool SpcCalMode = false;
    bool TravellerShown = false;
    CLotID LotIdRegister;
    bool LoadFromScanner = false, DeviceFilterApplied = false;

    // What the lot start takes over after a confirmed lot.
    AnsiString NewLotStaffID, NewLotTimeStamp, NewLotNo, NewLotBasePart, NewLotProgramName,
        NewLotRecord;

private:
    bool ImportRows(db::TDatabase& connection, const std::vector<AnsiString>& lines);
    int Customer() const;
    bool Usable(const vcl::TControl* c) const;
    void Warn(const AnsiString& text, const AnsiString& caption);
    void MoveFocusAfter(vcl::TEdit* edit);
    void AcceptScan(vcl::TEdit* edit);
    bool LotNumberSteps(const AnsiString& lot);
    bool CheckLotRecordFields();
    bool DeviceRecipe();
    void FinishConfirmation();
    void CloseCancelled();
    void Retape(bool tick);
    // The lot number this showing registered, released when the dialog ends cancelled.
    AnsiString registered_;
    vcl::ModalConfirmation confirmation_;
    // The choices OK's checks run with: an item picked inside their boxes is put back.
    int confirmedProgram_ = 1, confirmedRecipeMode_ = 0;
};

extern TfrmCreateNewLot* frmCreateNewLot;
