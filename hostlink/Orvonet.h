#pragma once
#include "platform/rtl/Types.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <array>
#include <functional>

class COrvoNet;
class IHostTesterCommands;
class TGlobalVariable;
class TPCPLC;
struct THostLotIdRules;

// What the window reaches above its folder: the tester window's two host-link sides, the
// dual-lot manager's current side, its tester links and its diagnostics switch. Bound by the
// program (app/bindings) before the window is made; unbound, the window has no side and does
// nothing with one.
struct TOrvonetLinks {
#define KV_FIELD(...) __VA_ARGS__;
#define KV_HOOK(name, ...) __VA_ARGS__ name;
#include "hostlink/OrvonetLinks.def"
#undef KV_HOOK
#undef KV_FIELD
};

// The host file link's window "OrvoNet Module": the settings of side 1 (shown for the side the
// "Active OrvoNet" page picks), direct commands to the first two testers, the lot-number rules
// the new-lot dialog enforces, and the operations with which the lot start and the tester window
// drive the host link's uploads and program checks, each outcome a dated line in the online log.
// Made once at start-up, after the tester window and the online log; kept for the whole run.
// Closing it minimises it. GUI thread only.
class TfrmOrvonet : public vcl::TForm {
public:
    explicit TfrmOrvonet(vcl::TComponent* owner);

    // The program's links, set by the composition root before the window is made.
    static std::function<TOrvonetLinks()> ProgramLinks;
    TOrvonetLinks Links;

    // ---- pages ----
    vcl::TPageControl* pgctrlOrvonet;
    vcl::TTabSheet *tsOrvonetSetting, *tsLotIDSetting, *tsActiveOrvoNet;
    vcl::TPanel* pnlBottom;
    vcl::TButton *btnOK, *btnCancel;

    // ---- "Orvonet Setting" ----
    vcl::TEdit *editMachineID, *editLotID, *editDatalog, *editProtocol, *editDunmir,
        *editTestprograms, *editSampleInterval, *editSampleSize, *editAutoPurge,
        *editHistoryMaxLines;
    vcl::TButton *btnBrowseDatalog, *btnBrowseProtocol, *btnBrowseDunmir, *btnBrowseTestprograms;
    vcl::TButton *btnClearDatalog, *btnClearProtocol, *btnClearDunmir, *btnClearTestprograms;
    vcl::TCheckBox *chkFullDatalog, *cbActivatedZU300B1, *cbActivatedZU300B2, *chkDiagnosticMode;
    vcl::TPanel* panelCommands;
    vcl::TButton *btnUploadDataFiles, *btnEmptyTempFolder;
    // The two tester panels, twelve buttons each: index 0 is panel 1 (tester 1), 1 panel 2.
    std::array<vcl::TPanel*, 2> panelTester;
    std::array<vcl::TButton*, 2> btnUpdateScr, btnLockKey, btnUnlockKey, btnViewBinQty,
        btnPrintBinSum, btnStartDatalog, btnCaptureDatalog, btnPrintDatalog, btnStopDatalog,
        btnViewHeader, btnPrintHeader, btnUpdateBinDef;

    // ---- "Lot ID Setting" ----
    vcl::TCheckBox* cbActivateLotSetting;
    vcl::TGroupBox* grpLotSetting;
    vcl::TEdit *edtLotNoMaxLength, *edtLotHeader;
    vcl::TRadioGroup *grpAllowDot, *grpAllowDash;

    // ---- "Active OrvoNet" ----
    vcl::TRadioGroup* rgActiveOrvoNet;

    // Side 1, target of the settings and of the uploads; the side whose values are shown.
    COrvoNet* orvoNet = nullptr;
    COrvoNet* shownOrvoNet = nullptr;

    // ---- operations of the lot start and the tester window ----
    // Moves the pending data files up; a line per file and a count. False when a file could not
    // be moved (it stays for the next upload), with a line saying which.
    bool UploadDataFiles();
    // The online log's line of each file the side's last upload left in the lot folder: those
    // it could not delete, and those it may have sent before the program stopped.
    void LogNotDeleted(const COrvoNet& side) const;
    // The box of a file the last upload may have sent (the operator may ask the host first).
    static void TellMaybeSent(const AnsiString& name);
    void CheckLocalTestPrograms();
    void CheckLocalTestProgramsQuiet();
    void UploadAndCheckPrograms();
    void UploadAndCheckProgramsQuiet();
    // The restart marker, else the newer test programs found and taken down.
    void CheckForUpdates();
    void UpdateTestPrograms();
    // Acts on the restart marker: closes the program while no lot runs and the machine stands,
    // else logs it once and keeps it for the end of the lot. True when the program closes.
    bool ActOnRestartMarker();
    // The end of a lot: the pending restart, if any, is acted on now.
    void LotEnded();

    // ---- the lot flows of the lot start and the tester window (OrvonetLot.cpp) ----
    // Each runs on the current lot side and writes its outcome into the online log; true when
    // the side's flow succeeded (a refusal's text is the side's LastFlowError).
    // The lot start with the lot number and the dual lot's side suffix; with resetBins the PLC's
    // bin counters are cleared too, before the side saves the lot as started, and a clear the
    // PLC refuses starts no lot. A lot the side refused changes nothing.
    bool RunLotStart(bool resetBins);
    bool RunChipTypeReRegistration(bool resetBins);
    bool StartNewLot();
    bool StartNewLotSameProgram();
    bool ReRegisterChipType();
    // The lot held in the side's settings taken up again.
    bool ContinueLot();
    // The tape stations' scanned lot numbers and groups as side 1's products.
    void UpdateTapeStationInfo();
    bool EndLot();
    // A lot end the last stop cut short after the host side closed the lot: its history line,
    // once.
    void TellLotEndedOnce();
    // The master host's end-of-lot summary of the lot side; false when it did not go out.
    bool EndLotForMasterHost();
    // Variant build only: the SECS/GEM end lot's host-file-link part, on the first side, told in
    // the online window.
    void EndSecsGemLot();
    // The side the lot flows run on: the dual-lot manager's current side.
    COrvoNet* LotSide() const;
    // The settings object and the PLC link of the lot flows: the station's unless a test set
    // them.
    TGlobalVariable* Settings = nullptr;
    TPCPLC* Plc = nullptr;

    // The lot-number rules as the controls show them, which is what the new-lot dialog enforces.
    THostLotIdRules LotIdRules() const;
    void LoadLotRules();
    bool ValidateLotRules();
    void SaveLotRules();

    // Side 1's values given to side 2 (twin machine only).
    void CopySide1ToSide2();
    // Fills the settings page from shownOrvoNet.
    void FillSettings();
    void ApplyAccessBanding();

    // ---- handlers ----
    void btnOKClick(vcl::TObject* Sender);
    void btnCancelClick(vcl::TObject* Sender);
    void btnBrowseClick(vcl::TObject* Sender);
    void btnClearClick(vcl::TObject* Sender);
    void chkDiagnosticModeClick(vcl::TObject* Sender);
    void btnUploadDataFilesClick(vcl::TObject* Sender);
    void btnEmptyTempFolderClick(vcl::TObject* Sender);
    void cbActivateLotSettingClick(vcl::TObject* Sender);
    void rgActiveOrvoNetClick(vcl::TObject* Sender);
    void btnTesterClick(vcl::TObject* Sender);
    void FormActivate(vcl::TObject* Sender) override;
    void FormResize(vcl::TObject* Sender) override;
    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;

private:
    // The construction steps that need the sides: pending uploads, the temp purge, the restart
    // marker report, the choice of the master-data folder.
    void StartUp();
    void ChooseDbFolder();
    void Log(const AnsiString& message) const;
    bool twin() const;
    TGlobalVariable* LotSettings() const;
    TPCPLC* LotPlc() const;
    // The lot start's clear of the PLC's counts by the chosen side; false when the PLC refused.
    bool ResetPlcBinCounters();
    // The clear LotStart and ChipTypeReRegistration run before they save the lot (none without
    // resetBins): its refusal's text for lot, empty when the PLC took it.
    std::function<AnsiString()> ClearForLotStart(bool resetBins, const AnsiString& lot);
    bool restartPending_ = false;
};

extern TfrmOrvonet* frmOrvonet;
