// The new-lot dialog's reach into the program, bound once every form exists. Each call looks its
// window up again. The module setup's machine capability and the host file link's lot-ID rules
// have no window yet: they stay unbound (no capability, rules not active).
#include "app/bindings/CreateNewLotBindings.h"
#include "core/GlobalVariable.h"
#include "core/MachineModeSelection.h"
#include "dblink/SqlServerManager.h"
#include "links/tester/Tester.h"
#include "model/CreateNewLot.h"
#include "hostlink/LotManager.h"
#include "platform/db/Table.h"
#include "plc/PLCUserSettings.h"
#include "reports/MachineData.h"
#include "model/DMChip.h"
#include "ui/lot/MasterEditing.h"
#include "ui/lot/StartLot.h"
#include "ui/main/ErrHistory.h"
#include "ui/main/MainForm.h"

#include <memory>

void BindCreateNewLotLinks(TfrmCreateNewLot& form)
{
    TCreateNewLotLinks& L = form.Links;
    if (frmMainForm) L.Settings = frmMainForm->GlobalVar.get();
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
        return m && m->IsDualLotActive() && (m->IsSideARunAllowed() || m->IsSideBRunAllowed());
    };
    L.HistoryLine = [](const AnsiString& line) {
        if (frmErrHistory) frmErrHistory->AddLine(line);
    };
    L.NewLotPending = [] { return frmStartLot && frmStartLot->NewLotPending; };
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
    const auto pattern = std::make_shared<AnsiString>();
    L.FilterChipTypes = [pattern](const AnsiString& text) {
        db::TTable* t = clsDMChip ? clsDMChip->dboTableTestCfg.get() : nullptr;
        if (!t) return;
        *pattern = text;
        t->OnFilterRecord = [pattern](db::TDataSet* ds, bool& accept) {
            accept = MatchesChipTypePattern(ds->FieldByName("ChipType")->AsString(), *pattern);
        };
        if (!t->Active()) t->Open();
        t->setFiltered(!text.empty());
        t->Refresh();
    };
}
