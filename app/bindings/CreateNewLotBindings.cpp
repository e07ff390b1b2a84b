// The new-lot dialog's reach into the program, bound once every form exists. Each call looks its
// window up again. The host file link's lot-ID rules have no window yet: they stay unbound (rules
// not active). The module setup's choices the lot windows read as they are shown.
#include "app/bindings/CreateNewLotBindings.h"

#include "hostlink/Orvonet.h"
#include "core/GlobalVariable.h"
#include "core/MachineModeSelection.h"
#include "dblink/SqlServerManager.h"
#include "links/tester/Tester.h"
#include "model/CreateNewLot.h"
#include "hostlink/LotManager.h"
#include "platform/db/Table.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PLCUserSettings.h"
#include "reports/MachineData.h"
#include "model/DMChip.h"
#include "ui/lot/MasterEditing.h"
#include "ui/lot/StartLot.h"
#include "ui/main/ErrHistory.h"
#include "ui/lot/ViewBinSetting.h"
#include "ui/main/MainForm.h"
#include "ui/setup/ModuleSetupForm.h"

#include <exception>
#include <memory>

void BindCreateNewLotLinks(TfrmCreateNewLot& form)
{
    TCreateNewLotLinks& L = form.Links;
    if (frmMainForm) L.Settings = frmMainForm->GlobalVar.get();
    // The rules the module window's "Lot ID Setting" page shows, saved or not.
    L.HostLotIdRules = [] { return frmOrvonet ? frmOrvonet->LotIdRules() : THostLotIdRules{}; };
    if (frmTester) L.LotManagement = frmTester->LotManagement;
    L.CustomerID = [] { return frmMainForm ? int(frmMainForm->CustomerID) : 0; };
    L.ScannerTimeOutMs = [] {
        return frmMainForm ? int(frmMainForm->LotTravelerScannerTimeOut) : 2000;
    };
    L.MachineModeAnswer = [] {
        return frmMachineModeSelection ? int(frmMachineModeSelection->ModalResult()) : 0;
    };
    L.SpcLotDue = [] {
        const CMachineData* d = CMachineData::Existing();
        if (!d || !d->ActivateShiftSPCFeature) return false;
        const std::uint16_t shift = d->GetCurrentSPCShift();
        return d->IsSPCRequired(shift) && !d->IsSPCLotStarted(shift);
    };
    L.PartialReelRemoval = [] {
        const CMachineData* d = CMachineData::Existing();
        return d && d->ActivatePartialReelRemovalFeature;
    };
    L.UserFactorPercent = [] {
        const CMachineData* d = CMachineData::Existing();
        return d ? unsigned(d->UserFactorInYieldLossPercentage) : 0u;
    };
    L.LabelWord1 = []() -> unsigned {
        CPLCUserSettings* db52 = frmMainForm ? frmMainForm->PLCUserSettings.get() : nullptr;
        return db52 ? unsigned(db52->GetLabelWord(1)) & 0xFFFFu : 0u;
    };
    L.DualLotRunning = [] {
        const CLotManager* m = frmTester ? frmTester->LotManager : nullptr;
        return m && m->IsLotOpenOnASide();
    };
    L.HistoryLine = [](const AnsiString& line) {
        if (frmErrHistory) frmErrHistory->AddLine(line);
    };
    L.NewLotPending = [] { return frmStartLot && frmStartLot->NewLotPending; };
    // The module setup's "Machine Capability" as its item index: 0 FT, 1 FC, 2 FTFC.
    L.MachineCapability = [] {
        return frmModuleSetupForm && frmModuleSetupForm->grpMachineMode
                   ? frmModuleSetupForm->grpMachineMode->ItemIndex()
                   : -1;
    };
    // A copied or imported recipe database is read when the master tables open again.
    // A table that cannot be read is told; the lot start then lists what the tables hold.
    L.ReopenMasterTables = [] {
        if (!clsDMChip) return;
        try {
            clsDMChip->ReopenMasterTables();
        } catch (const std::exception& e) {
            vcl::Dialogs::MessageBox(e.what(), "Lot Management", vcl::MB_OK | vcl::MB_ICONERROR);
        }
    };
    // The main window's recipe-management link, looked up at each call: it lives as long as
    // the main window.
    const auto link = []() -> CSqlServerManager* {
        return frmMainForm ? frmMainForm->SqlServerManager.get() : nullptr;
    };
    TCreateNewLotLinks::TRecipeDatabase& db = L.RecipeDatabase;
    db.Activated = [link] { return link() && link()->ActivateSqlServerRecipeManagement; };
    db.PriorityByMachineId = [link] {
        return link() && link()->ActivatePrioritySelectionAccordingToMachineID;
    };
    db.Connect = [link] { return link() ? link()->ConnectDatabase() : CSqlServerManager::NoLogin; };
    db.Disconnect = [link] {
        if (link()) link()->DisconnectDatabase();
    };
    db.WriteRecipeFileHeader = [link] { return link() && link()->WriteRecipeFileHeader(); };
    db.RetrieveDevice = [link](int kind, const AnsiString& device, const AnsiString& id) {
        return link() ? link()->RetrieveDevice(kind, device, id) : CSqlServerManager::NoLogin;
    };
    db.StatusText = [link] { return link() ? link()->GetStatusText() : AnsiString(); };
    // The chip-type table of the lot start is filtered by a pattern matched in code: what the
    // operator or the device name brings is never written into a filter text.
    L.FilterChipTypes = [](const AnsiString& text) {
        db::TTable* t = clsDMChip ? clsDMChip->dboTableTestCfg.get() : nullptr;
        if (!t) return;
        if (!t->Active()) t->Open();
        FilterChipTypeTable(*t, text);
    };
}

void BindMCResultChoice()
{
    // The module setup's "MC Result": its second item ("9999") is the unused slots' value.
    const auto choice = [] {
        return frmModuleSetupForm && frmModuleSetupForm->rgMCResult &&
               frmModuleSetupForm->rgMCResult->ItemIndex() == 1;
    };
    if (frmStartLot) frmStartLot->MCResult9999 = choice;
    if (frmViewBinSetting) frmViewBinSetting->MCResult9999 = choice;
}
