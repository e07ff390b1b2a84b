#pragma once
// Pages of the module setup window that build themselves on the page (tab sheet) the window
// gives: the user PLC timers, the tape abort settings, the collet and clamper deactivation of the
// three main turners (both programs' windows host these three) and the bin slip. Each page fills
// itself when the window is shown (Fill), converts every field before anything is written (Check:
// the refusal's box text, empty when all convert), gives its audit lines and stores itself (Apply).
// The timers and the tape abort settings have a "Change" button of their own; the collet pages and
// the bin slip are stored by the window's OK. GUI thread only.
#include "platform/rtl/Types.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Mask.h"
#include "platform/vcl/StdCtrls.h"
#include "ui/setup/SetupAudit.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class CBinSlip;
class CColletOrClamperActivation;
class CPLCTape;
class CPLCUserTimers;

namespace modulesetup {

// What the pages reach beyond their controls. An empty member falls back to the program's own:
// the main window's objects, user panel and status bar, the audit trail, the login state.
struct TModulePageLinks {
    std::function<CPLCUserTimers*()> UserTimers;
    std::function<CPLCTape*()> Tape;
    std::function<CColletOrClamperActivation*()> ColletOrClamper;
    std::function<CBinSlip*()> BinSlip;
    std::function<AnsiString()> StaffID, OperatorName;
    std::function<void(const AnsiString& line)> AddLogLine;
    std::function<void(const AnsiString& text)> StatusText;  // panel 1 of the main status bar
    std::function<bool()> LoggedIn;
    std::function<int()> AccessLevel;
    // The manual request "QV"; true when sent (the PLC link shows its own box otherwise).
    std::function<bool()> RequestColletOrClamperDeactivation;
    // A folder choice; true with the folder in its stored form.
    std::function<bool(const AnsiString& title, AnsiString& folder)> BrowseForDirectory;
    // The bin-slip windows, shown modally; their access tag (7 for the bin mapping).
    std::function<void()> ShowBinMapping, ShowReprint;
    std::function<int()> BinMappingTag;

    CPLCUserTimers* Timers() const;
    CPLCTape* TapeSettings() const;
    CColletOrClamperActivation* Collets() const;
    CBinSlip* Slip() const;
    AnsiString Staff() const;
    AnsiString Operator() const;
    void Log(const AnsiString& line) const;
    void Status(const AnsiString& text) const;
    bool UserLoggedIn() const;
    int Level() const;
    bool SendQV() const;
    bool Browse(const AnsiString& title, AnsiString& folder) const;
    // Shown from `within` (the module setup), held while it is.
    void OpenBinMapping(const vcl::TForm* within) const;
    void OpenReprint(const vcl::TForm* within) const;
    int BinMappingLevel() const;
};

// Builds controls: a row helper shared by the pages.
template <class T>
T* MakeControl(vcl::TComponent* owner, vcl::TWinControl* parent, const char* name,
               const AnsiString& caption, int left, int top, int width, int height)
{
    T* c = new T(owner);
    c->setName(name);
    c->setParent(parent);
    c->SetBounds(left, top, width, height);
    if (!caption.empty()) c->setCaption(caption);
    return c;
}

// "User PLC Timers": twenty timers of DB50 with their labels and time bases.
class TUserPLCTimersPage {
public:
    static constexpr int Rows = 20;
    static constexpr const char* Caption = "frmModuleSetup->User PLC Timers";

    TUserPLCTimersPage(vcl::TComponent* owner, vcl::TWinControl* page, TModulePageLinks links = {});

    void Fill();
    AnsiString Check() const;
    std::vector<AnsiString> AuditLines(const AnsiString& stamp) const;
    bool Apply();
    // The window's close unticks "Change timer labels"; the label edits keep their state.
    void FormClose();
    void btnChangeUserPLCTimersClick(vcl::TObject* Sender);

    std::array<vcl::TLabel*, Rows> lblRow{};
    std::array<vcl::TEdit*, Rows> edtTimerLabel{};
    std::array<vcl::TMaskEdit*, Rows> meditTimerSet{};
    std::array<vcl::TComboBox*, Rows> cmbTimeBase{};
    vcl::TCheckBox* chkActivateUserPLCTimers;
    vcl::TLabel* lblSetLimitPasswordLevel;
    vcl::TMaskEdit* meditSetLimitPasswordLevel;
    vcl::TCheckBox* chkAllowChangeTimerLabels;
    vcl::TButton* btnChangeUserPLCTimers;
    // The time-base texts as Fill left them: the audit's Before.
    std::array<AnsiString, Rows> TimeBaseTextBefore;
    TModulePageLinks Links;
};

// The "Abort Settings" group of the "Tape Stations" page: the AB1 and AB2 profiles of DB51, the
// six trigger options, the cutter and the QA-sample auto cut.
class TTapeAbortPage {
public:
    static constexpr int Triggers = 6;

    TTapeAbortPage(vcl::TComponent* owner, vcl::TWinControl* page, TModulePageLinks links = {});

    // Also sends the stored cutter option to DB51.DBX12.5, as every showing does.
    void Fill();
    // Whether the "Tape Stations" page is shown to the logged-in user.
    bool PageAllowed() const;
    AnsiString Check() const;
    std::vector<setupaudit::Item> AuditItems() const;
    bool Apply();
    void btnChangePLCTapeClick(vcl::TObject* Sender);
    // On a "Tape Stations" page that also holds the module switches: the group to their right,
    // the trigger options under the cutter switches.
    void PlaceBesideModuleSwitches();

    vcl::TGroupBox* grpAbortSettings;
    vcl::TGroupBox* grpTriggerOptions;
    // By profile: [0] AB1 ("XX01"), [1] AB2 ("XX02").
    std::array<vcl::TMaskEdit*, 2> meditTapeAbortLeaderQty{}, meditTapeAbortTrailerQty{},
        meditTapeAbortPreLeaderQty{};
    vcl::TCheckBox* chkActivatePLCTape;
    vcl::TMaskEdit* meditPLCTapeSetLimitPasswordLevel;
    vcl::TCheckBox* chkCutterActivateOption;
    vcl::TButton* btnChangePLCTape;
    // Manual, QA sample, save and send, new lot, change reel, scan fail.
    std::array<vcl::TLabel*, Triggers> lblTrigger{};
    std::array<vcl::TComboBox*, Triggers> cmbTrigger{};
    vcl::TCheckBox* chkTapeAbortQASampleAutoCut;
    std::array<AnsiString, Triggers> TriggerTextBefore;
    TModulePageLinks Links;
};

// "Maintenance 2 (Optional)" to "Maintenance 4 (Optional)": the 40 positions of MT1, MT2, MT3.
class TColletOrClamperPages {
public:
    static constexpr int Turners = 3;
    static constexpr int Positions = 40;

    // pages: the three tab sheets, MT1 first.
    TColletOrClamperPages(vcl::TComponent* owner, const std::array<vcl::TWinControl*, 3>& pages,
                          TModulePageLinks links = {});

    void Fill();
    // Turner 0 to 2: a box differs from its stored flag.
    bool IsChanged(int turner) const;
    // One line per changed position of the turner, stamped once per turner.
    std::vector<AnsiString> AuditLines(int turner, const AnsiString& stamp) const;
    // Stores all 120 boxes and saves them; false when a block could not be written.
    bool Apply();
    // The window's OK step: nothing changed and nothing pending, true at once; else the audit
    // (MT1, MT2, MT3), the flags stored and sent, and the request "QV". A request that could not
    // be sent stays pending and goes with the next OK. False stops the OK.
    bool SaveColletOrClamperPages();

    std::array<std::array<vcl::TCheckBox*, Positions + 1>, Turners> ChkBox{};  // [t][1..40]
    std::array<vcl::TPanel*, Turners> pnlColletOrClamper{};
    bool RequestPending = false;
    TModulePageLinks Links;
};

// "Software - Bin Slip": the bin-slip switches and their interlocks, the grouping folders, the
// printer, the bin slip's SQL Server login and the Bin Mapping, Test Print and Reprint buttons.
class TBinSlipPage {
public:
    TBinSlipPage(vcl::TComponent* owner, vcl::TWinControl* page, TModulePageLinks links = {});

    void Fill();
    AnsiString Check() const;
    // Items 160 to 165 of the module setup audit: the SQL switch and the login, the password
    // written as the fixed mask.
    std::vector<setupaudit::Item> AuditItems() const;
    // Customer 1 stores the page; any other customer switches the feature, end-lot printing and
    // both servers off.
    void Apply(int customerId);

    void cbActivatePrintBinSlipClick(vcl::TObject* Sender);
    void cbActivateEndLotAutoPrintAllClick(vcl::TObject* Sender);
    void cbActivateBinSlipSAMBAServerClick(vcl::TObject* Sender);
    void cbActivateBinSlipSqlServerClick(vcl::TObject* Sender);
    void btnBinMappingClick(vcl::TObject* Sender);
    void btnTestPrintClick(vcl::TObject* Sender);
    void btnReprintClick(vcl::TObject* Sender);

    vcl::TCheckBox *cbActivatePrintBinSlip, *cbActivateBinSlipSAMBAServer,
        *cbActivateBinSlipSqlServer, *cbActivateEndLotAutoPrintAll;
    // Reject, other and test grouping folders.
    std::array<vcl::TEdit*, 3> editGroupingPath{};
    std::array<vcl::TButton*, 3> btnBrowse{}, btnClear{};
    vcl::TEdit* editBinSlipBarcodePrinterName;
    vcl::TLabel *lblBinSlipSqlServerName, *lblBinSlipSqlServerUsername,
        *lblBinSlipSqlServerPassword, *lblBinSlipSqlServerDatabaseName,
        *lblBinSlipSqlServerConnectionString;
    vcl::TEdit *editBinSlipSqlServerName, *editBinSlipSqlServerUsername,
        *editBinSlipSqlServerPassword, *editBinSlipSqlServerDatabaseName,
        *editBinSlipSqlServerConnectionString;
    vcl::TMaskEdit *meditBinSlipUnitCount, *meditBinSlipWaitTime, *meditBinSlipRecordAutoPurge;
    vcl::TButton *btnBinMapping, *btnTestPrint, *btnReprint;
    TModulePageLinks Links;

private:
    void ServerInterlock(vcl::TCheckBox* server, const char* caption, const char* required);
    bool filling_ = false;  // Fill sets the boxes: no interlock runs meanwhile
};

// The pages both programs' module setup windows host, each on its page of the window's page
// control "ctlPageCtrlModuleSetup", found by design name or caption, made when the window has
// none yet: the user PLC timers, the tape abort settings, the collet and clamper pages.
class TModuleSetupCommonPages {
public:
    explicit TModuleSetupCommonPages(vcl::TForm& form, TModulePageLinks links = {});

    // The window's showing: shows the tape stations page by the tape settings' level and the
    // collet pages from their tag (10), each to a logged-in user only, and fills the pages.
    void FormShow();
    void FormClose();
    // The window's OK, after its own checks: the collet and clamper step (false stops the OK).
    bool SaveColletOrClamperPages() { return Collets->SaveColletOrClamperPages(); }

    vcl::TPageControl* PageControl;
    vcl::TTabSheet *TimersSheet, *TapeSheet;
    std::array<vcl::TTabSheet*, 3> ColletSheets{};
    std::unique_ptr<TUserPLCTimersPage> Timers;
    std::unique_ptr<TTapeAbortPage> Tape;
    std::unique_ptr<TColletOrClamperPages> Collets;

protected:
    // The window's page of that design name, or the first of that caption, else a new one.
    static vcl::TTabSheet* Sheet(vcl::TForm& form, vcl::TPageControl* pages, const char* name,
                                 const char* caption, int tag);
};

// The primary window's pages: the common ones and the bin slip.
class TModuleSetupPages : public TModuleSetupCommonPages {
public:
    explicit TModuleSetupPages(vcl::TForm& form, TModulePageLinks links = {});

    void FormShow();

    vcl::TTabSheet* BinSlipSheet;
    std::unique_ptr<TBinSlipPage> BinSlip;
};

}  // namespace modulesetup
