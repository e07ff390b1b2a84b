#include "ui/setup/ModuleSetupForm.h"
#include "ui/setup/ModuleSetupFeatureRows.h"

#include "core/GlobalVariable.h"
#include "platform/plc32/Plc32.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PCPLC.h"
#include "station/Station.h"
#include "ui/manual/PLCDBList.h"
#include "ui/setup/SetupWindows.h"
#include "ui/setup/SetupLinks.h"

#include <exception>
#include <utility>

TfrmModuleSetupForm* frmModuleSetupForm = nullptr;
std::function<void()> TfrmModuleSetupForm::ExitHook;

namespace {

constexpr const char* kCaption = "Module Setup";
constexpr const char* kLevelKey =
    "\\Software\\Velmarke\\Kavron\\AccessLevel\\PageControlAccessLevel\\ModuleSetup";

TGlobalVariable* Settings() { return StationMain() ? StationMain()->GlobalVar.get() : nullptr; }

}  // namespace

TPCPLC* TfrmModuleSetupForm::Link() { return StationMain() ? StationMain()->PCPLC.get() : nullptr; }

TfrmModuleSetupForm::TfrmModuleSetupForm(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    using F = TfrmModuleSetupForm;
    CreatePages();
    std::vector<design::Row<F>> rows;
    setuppages::AddOkCancelPanel(rows);
    rows.push_back(VCL_ROW(ctlPageCtrlModuleSetup).Align(alClient));
    // The sheets in tab order; the maintenance sheets are for level 10.
    auto sheet = [&](TTabSheet* F::*member, const char* name, const char* caption, int tag) {
        rows.push_back(design::MakeMemberRow<TTabSheet>(member, name)
                           .In("ctlPageCtrlModuleSetup")
                           .Caption(caption)
                           .Tag(tag));
    };
    sheet(&F::ctlTabTapeStations, "ctlTabTapeStations", "Tape Stations", 8);
    sheet(&F::ctlTabPrecisors, "ctlTabPrecisors", "Precisors", 8);
    sheet(&F::ctlTabTurners, "ctlTabTurners", "Turners/Orientators", 8);
    sheet(&F::ctlTabMultiBin, "ctlTabMultiBin", "MultiBin", 8);
    sheet(&F::ctlTabTestStations, "ctlTabTestStations", "Test Stations", 8);
    sheet(&F::ctlTabVision, "ctlTabVision", "Vision", 8);
    sheet(&F::ctlTabOthers, "ctlTabOthers", "Others", 8);
    sheet(&F::ctlTabMachineType, "ctlTabMachineType", "Machine Type", 8);
    sheet(&F::ctlTabModuleARC, "ctlTabModuleARC", "Module-ARC", 8);
    sheet(&F::ctlTabSoftware, "ctlTabSoftware", "Software", 8);
    sheet(&F::ctlTabSoftware2, "ctlTabSoftware2", "Software 2", 8);
    sheet(&F::ctlTabLotManagement, "ctlTabLotManagement", "Software - Lot Management", 8);
    sheet(&F::ctlTabBinSlip, "ctlTabBinSlip", "Software - Bin Slip", 8);
    sheet(&F::ctlTabPLC, "ctlTabPLC", "PLC", 8);
    sheet(&F::ctlTabTimers, "ctlTabTimers", "Timers", 8);
    sheet(&F::ctlTabUserPLCTimers, "ctlTabUserPLCTimers", "User PLC Timers", 8);
    sheet(&F::ctlTabMaintenance1, "ctlTabMaintenance1", "Maintenance 1 (Optional)", 10);
    sheet(&F::ctlTabMaintenance2, "ctlTabMaintenance2", "Maintenance 2 (Optional)", 10);
    sheet(&F::ctlTabMaintenance3, "ctlTabMaintenance3", "Maintenance 3 (Optional)", 10);
    sheet(&F::ctlTabMaintenance4, "ctlTabMaintenance4", "Maintenance 4 (Optional)", 10);
    AddModuleRows(rows);
    AddSoftwareRows(rows);
    for (const auto& page : pages_) page->AddRows(rows);
    Build(*this, FormRow("frmModuleSetupForm").Caption(kCaption).Bounds(200, 100, 784, 612).Tag(8),
          rows);
    building_ = false;
    for (const auto& page : pages_) page->Created();

    chkboxErrorResetActivate->setChecked(false);
    edtErrorResetByte->setText("4");
    cbErrorResetBit->setItemIndex(3);
    edtARCInfoAvailableByte->setText("11");
    cbARCInfoAvailableBit->setItemIndex(7);
    CreateDefaultModuleRegistry();
    LoadModuleRegistry();
    if (TGlobalVariable* g = Settings()) g->LoadBucketDrawerSetting();
    LoadVisionDescriptions();
    const bool twin = StationMain() && StationMain()->MachineType == 1;
    grpTurretMaintenance->setVisible(twin);
    lblTurretNote1->setVisible(twin);
    lblTurretNote2->setVisible(twin);
}

TfrmModuleSetupForm::~TfrmModuleSetupForm() = default;

// The pages built in files of their own, in the order they are driven.
void TfrmModuleSetupForm::RegisterPage(std::unique_ptr<TModuleSetupPage> page)
{
    if (!building_) throw Exception("Module setup pages are registered while the form is made");
    if (page) pages_.push_back(std::move(page));
}

// ---- Show ----

void TfrmModuleSetupForm::FormShow(vcl::TObject*)
{
    SettingsSaved = false;
    LoadModuleRegistry();
    // The pitch the soft PLC was given last wins over the stored one (the audit then reports the
    // difference).
    if (const TPCPLC* link = Link()) {
        const std::atomic<bool>* const pitch[] = {&link->TapePitch1, &link->TapePitch2,
                                                  &link->TapePitch3, &link->TapePitchX};
        for (int i = 0; i < 4; ++i)
            if (pitch[i]->load()) rgTapePitchType->setItemIndex(i);
    }
    const TGlobalVariable* g = Settings();
    const int level = g ? g->AccessLevel : 0;  // 0 while nobody is logged in
    for (vcl::TTabSheet* sheet : {ctlTabMaintenance2, ctlTabMaintenance3, ctlTabMaintenance4})
        sheet->setTabVisible(level >= ctlTabMaintenance2->Tag());
    if (StationMain()) {
        StationMain()->ReadMachineRegistry();
        grpMachineType->setItemIndex(StationMain()->MachineType);
    }
    MachineTypeShown = grpMachineType->ItemIndex() >= 0
                           ? grpMachineType->Items()->Strings(grpMachineType->ItemIndex())
                           : AnsiString();
    FillSoftware();
    ShowCustomerOptions(grpCustomerID->ItemIndex());
    ApplyPageAccessLevels();
    // Last: a page may show or hide its own sheet by a level of its own.
    for (const auto& page : pages_) page->Fill();
}

// ---- OK, Cancel, Close ----

bool TfrmModuleSetupForm::RefusedWhileRunning() const
{
    const TPCPLC* link = Link();
    const bool running = !link || !link->MachineStopped.load();
    if (running)
        vcl::Dialogs::MessageBox("Not allow to click OK while machine is running !!", kCaption,
                                 vcl::MB_OK | vcl::MB_ICONWARNING);
    if (running) return true;
    // Without the soft PLC every block the owners write would fail with a box of its own, while
    // their registry groups took the values: refused once here instead, with nothing written.
    std::uint16_t word = 0;
    if (ReadVals('D', 0, 1, 1, &word) != 0) return false;
    vcl::Dialogs::MessageBox(
        "Soft PLC link is down !\nSetting not saved, please check softPLC and try again.", kCaption,
        vcl::MB_OK | vcl::MB_ICONWARNING);
    return true;
}

int TfrmModuleSetupForm::WriteAuditLines(const std::vector<setupaudit::Item>& items)
{
    return setuppages::WriteAuditLines(items);
}

void TfrmModuleSetupForm::btnOKClick(vcl::TObject*)
{
    if (!setup::CheckStillAllowed(*this)) {
        btnCancelClick(nullptr);
        return;
    }
    if (!setup::RunHeldSetupOk(kCaption, "module setup", [this] { return StoreAll(); })) return;
    // Saved only now, once the hold is lifted: a close pressed in its last box does not end the
    // program under the OK.
    SettingsSaved = true;
    Close();
}

bool TfrmModuleSetupForm::StoreAll()
{
    if (RefusedWhileRunning()) return false;
    std::vector<setupaudit::Item> items;
    AnsiString box;
    vcl::TTabSheet* page = nullptr;
    vcl::TWinControl* focus = nullptr;
    try {
        // Every field is checked and every item read before the first line or value is written.
        if (!CheckFields(box, page, focus)) {
            if (page && page->TabVisible()) ctlPageCtrlModuleSetup->setActivePage(page);
            if (focus) focus->SetFocus();
            vcl::Dialogs::MessageBox(box, page == ctlTabModuleARC ? "Module (ARC)" : "PLC",
                                     vcl::MB_OK | vcl::MB_ICONWARNING);
            return false;
        }
        for (const auto& p : pages_)
            if (!p->Check(box)) {
                vcl::Dialogs::MessageBox(box, kCaption, vcl::MB_OK | vcl::MB_ICONWARNING);
                return false;
            }
        items = AuditItems();
        for (const auto& p : pages_) p->Audit(items);
    } catch (const std::exception& e) {
        vcl::Dialogs::MessageBox(e.what(), kCaption, vcl::MB_OK | vcl::MB_ICONERROR);
        return false;
    }
    if (!setup::CheckStoreWritable(kCaption)) return false;
    if (!ApplyAll()) return false;
    for (const auto& p : pages_)
        if (!p->Apply()) return false;
    // The lines are written once everything is stored: an apply that fails leaves no line for a
    // value it did not store.
    WriteAuditLines(items);
    // The flags are applied and stored; without the soft PLC's take-over the form stays open, and
    // the next OK (or start) asks again.
    if (!SendPendingColletUpdate()) return false;
    // Said saved, and the program closed for the restart that takes them, only once the values
    // are on disk: that restart would bring back the values before them.
    if (!setup::MakeValuesDurable("module setup", kCaption)) return false;
    vcl::Dialogs::MessageBox(
        "Note : Setting Saved!!\nKAVRON will be close for setting to be taken "
        "effect.\nAfter re-launch KAVRON, please perform stepper and servo "
        "reference",
        kCaption, vcl::MB_OK | vcl::MB_ICONWARNING);
    return true;
}

void TfrmModuleSetupForm::btnCancelClick(vcl::TObject*)
{
    LoadModuleRegistry();
    for (const auto& page : pages_) page->Cancel();
    Close();
}

void TfrmModuleSetupForm::FormClose(vcl::TObject*, vcl::TCloseAction&)
{
    ResetFromOwners();
    for (const auto& page : pages_) page->Closed();
    if (!SettingsSaved) return;
    if (ExitHook)
        ExitHook();
    else if (StationMain())
        StationMain()->mnuExitClick(nullptr);
}

void TfrmModuleSetupForm::btnRegisterDBClick(vcl::TObject*)
{
    if (!frmPLCDBList) return;
    const setup::ModalOpening held(frmPLCDBList, *this);
    frmPLCDBList->ShowModal();
}

// ---- Collet and clamper take-over ----

namespace {
constexpr const char* kColletPending = "ColletOrClamperUpdatePending";
}

void TfrmModuleSetupForm::MarkColletUpdatePending()
{
    try {
        TRegistry reg;
        if (reg.OpenKey(kModulesKey, true)) reg.WriteBool(kColletPending, true);
    } catch (const std::exception&) {
        // Still sent by this OK; only a restart before it would forget it.
    }
    colletPending_ = true;
}

bool TfrmModuleSetupForm::ColletUpdatePending() const
{
    if (colletPending_) return true;
    try {
        TRegistry reg;
        return reg.OpenKey(kModulesKey, false) && reg.ValueExists(kColletPending) &&
               reg.ReadBool(kColletPending);
    } catch (const std::exception&) {
        return false;
    }
}

bool TfrmModuleSetupForm::SendPendingColletUpdate()
{
    if (!ColletUpdatePending()) return true;
    TPCPLC* link = Link();
    // The link names the request in its own box when it cannot send it.
    if (!link || !link->SendManualRequest(TManualRequestId::RequestColletOrClamperDeactivation))
        return false;
    colletPending_ = false;
    try {
        TRegistry reg;
        if (reg.OpenKey(kModulesKey, false) && reg.ValueExists(kColletPending))
            reg.DeleteValue(kColletPending);
    } catch (const std::exception&) {
        // Sent; a stale mark only sends it once more.
    }
    return true;
}

// ---- Visibility ----

void TfrmModuleSetupForm::ShowCustomerOptions(int customer)
{
    const bool shown = customer == 1;
    ctlTabLotManagement->setTabVisible(shown);
    for (const modulesetup::SwitchRow& row : modulesetup::SwitchRows())
        if (row.customerOne) (this->*row.box)->setVisible(shown);
    // The numbers, paths and buttons beside those boxes.
    vcl::TControl* const controls[] = {
        lblReelScanReportServerPath,
        editReelScanInfoUploadPath,
        btnBrowseReelScanInfoUploadPath,
        btnClearReelScanInfoUploadPath,
        lblYieldLossFactor,
        meditYieldLossFactorInPercentage,
        lblLogSampleSize,
        meditTestBinDataLogSampleSize,
        rgMCTestBitsDisplay,
        lblTapeScannerLogUploadPath,
        editTapeScannerLogUploadPath,
        btnBrowseTapeScannerLogUploadPath,
        btnClearTapeScannerLogUploadPath,
        lblTimeOut,
        meditAutoLogOffTimeOutInSecond,
        lblVisionLogSampleSize,
        meditVisionBinDataLogSampleSize,
        lblProcessorCoreAssignment,
        meditProcessorCoreAssignment,
        lblTotalProcessorCore,
    };
    for (vcl::TControl* c : controls) c->setVisible(shown);
    // Never shown by any code; hidden once more with the others.
    if (!shown) cbActivateCheckOnMcRunMode->setVisible(false);
}

void TfrmModuleSetupForm::ApplyPageAccessLevels()
{
    setuppages::ApplyPageLevels(*ctlPageCtrlModuleSetup, kLevelKey);
}
