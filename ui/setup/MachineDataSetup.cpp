// The machine data setup window: its design, creation, registry group, access rules, OK, Cancel
// and Save & Send. The transfers to the soft PLC are MachineDataSetupTransfers.cpp, the change
// audit and the field checks MachineDataSetupAudit.cpp, the retest and QA pages
// MachineDataSetupRetest.cpp.
#include "ui/setup/MachineDataSetup.h"

#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "links/tester/Tester.h"
#include "model/BinSorter.h"
#include "model/HandlerBinSorter.h"
#include "model/HighYieldBinSorter.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PCPLC.h"
#include "plc/PLCTape.h"
#include "plc/Retest.h"
#include "plc/StartUpOwed.h"
#include "station/Station.h"
#include "ui/setup/MachineDataFields.h"
#include "ui/setup/MachineDataSettings.h"
#include "ui/setup/ModuleSetupForm.h"
#include "ui/setup/SetupLinks.h"

#include <cstdio>
#include <vector>

TfrmMachineDataSetup* frmMachineDataSetup = nullptr;

namespace {

constexpr const char* kCaption = "Machine Data Setup";

using mdsettings::Messages;

// The module setup form's tape-station module box of station n. A module form without the box
// (not built yet) counts as having the module, so the stations stay usable.
bool TapeModulePresent(int station)
{
    if (!frmModuleSetupForm) return true;
    auto* box = frmModuleSetupForm->find<vcl::TCheckBox>("cbTS" + IntToStr(station));
    return !box || box->Checked();
}

}  // namespace

TfrmMachineDataSetup::TfrmMachineDataSetup(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    using F = TfrmMachineDataSetup;
    std::vector<design::Row<F>> rows;
    AddSharedRows(rows);
    // "Bin Sorter": the high-yield container limit, this program's only.
    rows.push_back(VCL_ROW(grpHighYieldBinLimit).In("ctlTabBinSorter").Bounds(8, 100, 300, 60));
    rows.push_back(VCL_ROW_OF(TLabel, "lblHighYieldBinLimit")
                       .In("grpHighYieldBinLimit")
                       .Caption("High Yield Bin Sorter Limit")
                       .Bounds(8, 24, 150, 18));
    rows.push_back(VCL_ROW(meHighYieldBinLimit)
                       .In("grpHighYieldBinLimit")
                       .Bounds(160, 20, 70, 22)
                       .Hint("Set High Yield Bin Container Limit (1 to 32000)")
                       .ShowHint(true)
                       .Init([](TMaskEdit& e) { e.setEditMask("99999;1;0"); }));

    BuildWindow(rows);
}

// ---- Peers ----

TGlobalVariable* TfrmMachineDataSetup::Settings() const
{
    return StationMain() ? StationMain()->GlobalVar.get() : nullptr;
}

TPCPLC* TfrmMachineDataSetup::Plc() const
{
    return StationMain() ? StationMain()->PCPLC.get() : nullptr;
}

CPLCTape* TfrmMachineDataSetup::Tape() const
{
    return StationMain() ? StationMain()->PLCTape.get() : nullptr;
}

CRetest* TfrmMachineDataSetup::RetestFeature() const
{
    return StationMain() ? StationMain()->Retest.get() : nullptr;
}

bool TfrmMachineDataSetup::CheckOwnFields()
{
    return !HighYieldActivated() ||
           CheckField(meHighYieldBinLimit->EditText(), 1, 32000,
                      "Machine Data Setup - High Yield Bin  Sorter Limit", meHighYieldBinLimit);
}

bool TfrmMachineDataSetup::SendHighYieldBinLimit()
{
    constexpr const char* caption = "Machine Data - High Yield Bin Setup";
    // An empty or unreadable edit is refused: the soft PLC would take "HL" 0 as no limit.
    const auto limit = CheckField(meHighYieldBinLimit->EditText(), 1, 32000, caption);
    if (!limit) return false;
    TPCPLC* plc = Plc();
    if (plc && plc->SendPlcCommand("HL", *limit)) return true;
    Box("Fail to send High Yield Bin Limit to PLC", caption);
    return false;
}

void TfrmMachineDataSetup::Box(const AnsiString& text, const AnsiString& caption)
{
    vcl::Dialogs::MessageBox(text, caption, vcl::MB_OK);
}

bool TfrmMachineDataSetup::HighYieldActivated() const
{
    return frmTester && frmTester->HighYieldBinSorter && frmTester->HighYieldBinSorter->Activated;
}

bool TfrmMachineDataSetup::LoggedInAtLeast(int level) const
{
    const TGlobalVariable* g = Settings();
    return g && g->PasswordOk && int(g->AccessLevel) >= level;
}

// The start-up transfers still owed die with the window.
TfrmMachineDataSetup::~TfrmMachineDataSetup() { plcstartup::Forget(this); }

// ---- Creation ----

void TfrmMachineDataSetup::FormCreate(vcl::TObject*)
{
    ShowSettingsAtMaking();
    grpHighYieldBinLimit->setVisible(HighYieldActivated());
    LoadAndSendMachineData();
    if (HighYieldActivated())
        plcstartup::Run(
            this, [this] { return SendHighYieldBinLimit(); }, nullptr,
            plcstartup::TOnNewImage::Again);
}

void TfrmMachineDataSetup::ShowMachineData()
{
    meBinLimit->setText(mdfields::Pad(BinLimit, 5));
    const int hy =
        frmTester && frmTester->HighYieldBinSorter ? frmTester->HighYieldBinSorter->BinQtyLimit : 0;
    meHighYieldBinLimit->setText(mdfields::Pad(hy, 5));
    meTubeLimit->setText(mdfields::Pad(TubeLimit, 4));
    for (int t = 0; t < kTubes; ++t)
        meTubeBinNo[size_t(t)]->setText(mdfields::Pad(TubeBinNo[size_t(t)], 4));
}

// ---- Registry group ----

// ---- Opening, access and closing ----

void TfrmMachineDataSetup::FormResize(vcl::TObject*)
{
    if (!LoggedInAtLeast(Tag()) && WindowState() != vcl::wsMinimized)
        setWindowState(vcl::wsMinimized);
    SetTubeBinEditsReadOnly(!LoggedInAtLeast(ctlTabTube->Tag()));
    ShowFeederOptions();
}

void TfrmMachineDataSetup::ctlMachineSetupChange(vcl::TObject* sender)
{
    vcl::TTabSheet* shown = ctlMachineSetup->ActivePage();
    if (shown == ctlTabTube && !LoggedInAtLeast(kWindowLevel)) {
        Box(Messages().GetMsgMasterPasswordNotValid(), kCaption);
        ctlMachineSetup->setActivePage(ctlTabClampsActive);
        return;
    }
    if (shown == ctlTabActivate) ctlTabActivateShow(sender);
}

void TfrmMachineDataSetup::ctlTabActivateShow(vcl::TObject*)
{
    for (int s = 1; s <= kStations; ++s) {
        const bool present = TapeModulePresent(s);
        vcl::TCheckBox* box = chkTS[size_t(s - 1)];
        box->setEnabled(present);
        if (!present && box->Checked()) box->setChecked(false);
    }
}

void TfrmMachineDataSetup::FormActivate(vcl::TObject*)
{
    ShowTapeSettings();
    const TGlobalVariable* g = Settings();
    for (int s = 1; s <= kStations; ++s) {
        vcl::TCheckBox* box = chkTS[size_t(s - 1)];
        box->setEnabled(TapeModulePresent(s));
        const bool active = g && g->*mdsettings::kActivated[size_t(s - 1)];
        box->setChecked(active);
        ctlTabTapeNo[size_t(s - 1)]->setTabVisible(active);
    }
}

void TfrmMachineDataSetup::FormClose(vcl::TObject*, vcl::TCloseAction& action)
{
    ctlMachineSetup->setActivePage(ctlTabClampsActive);
    action = vcl::caMinimize;
}

void TfrmMachineDataSetup::btnCancelClick(vcl::TObject*)
{
    // A station box unchecked here has already hidden its panel on the main window; nothing is
    // stored, so the panels go back to the activation in force.
    if (const TGlobalVariable* g = Settings())
        for (int s = 0; s < kStations; ++s)
            chkTS[size_t(s)]->setChecked(g->*mdsettings::kActivated[size_t(s)]);
    Close();
}

// ---- Tape-station boxes and feeder options ----

void TfrmMachineDataSetup::chkTSClick(int station)
{
    if (!StationMain() || station < 1 || station > kStations) return;
    const TGlobalVariable* g = Settings();
    const bool checked = chkTS[size_t(station - 1)]->Checked();
    if (checked && g) {
        if (g->ActivateVision && g->ActivateBottomVision)
            StationMain()->LayoutPocketAndOrientation(station);
        else if (g->ActivateBottomVision)
            StationMain()->LayoutOrientationOnly(station);
    }
    if (vcl::TPanel* panel = StationMain()->TapePanel(size_t(station - 1)))
        panel->setVisible(checked);
}

// ---- Applying the pages ----

bool TfrmMachineDataSetup::ApplyTapeStationActivation()
{
    TGlobalVariable* g = Settings();
    if (g) {
        for (size_t s = 0; s < kStations; ++s) g->*mdsettings::kActivated[s] = chkTS[s]->Checked();
    }
    if (TPCPLC* plc = Plc()) plc->SendStationActivation();
    if (g) {
        if (const auto n = mdfields::ReadNumber(txtMEDefaultLeader->Text())) g->DefaultLeader = *n;
        if (const auto n = mdfields::ReadNumber(txtMEDefaultTrailer->Text()))
            g->DefaultTrailer = *n;
        g->SaveTapeSettings();
    }
    for (size_t s = 0; s < kStations; ++s) ctlTabTapeNo[s]->setTabVisible(chkTS[s]->Checked());
    return true;
}

// ---- OK and Save & Send ----

void TfrmMachineDataSetup::btnOKClick(vcl::TObject*)
{
    if (!setup::CheckStillAllowed(*this)) {
        Close();
        return;
    }
    if (!CheckFields()) return;
    if (TGlobalVariable* g = Settings()) {
        SetConsecutiveEmptyPocket(*g);
        g->SaveTapeSettings();
    }
    ApplyPagesToSettings();
    SaveRetestFeature();
    // Closed once the values are on disk; else the box, and the window stays for another OK.
    if (!setup::MakeValuesDurable("machine data setup", kCaption)) return;
    Close();
}

bool TfrmMachineDataSetup::SaveBinSorterPage(bool& stopped, bool& limitStored)
{
    const int limitBefore = BinLimit;
    BinLimit = *mdfields::ReadNumber(meBinLimit->EditText());
    bool result = SendBinLimit();
    if (!result) BinLimit = limitBefore;
    if (result) {
        limitStored = SaveMachineData();
        if (frmTester && frmTester->BinSorter) frmTester->BinSorter->SetBinQtyLimit(BinLimit);
        if (frmTester && frmTester->HandlerBinSorter)
            frmTester->HandlerBinSorter->SetBinQtyLimit(BinLimit);
    }
    if (!HighYieldActivated()) return result;
    // The sorter stores its limit in the registry at once, and the next start sends what is
    // stored: a limit the soft PLC refused stays unstored, as the bin limit above does.
    const int limit = *mdfields::ReadNumber(meHighYieldBinLimit->EditText());
    result = SendHighYieldBinLimit();
    if (!result) {
        Box("Unable to send HL command to PLC for High Yield Bin Limit",
            "Machine Data Setup - High Yield Bin Limit");
        stopped = true;
        return result;
    }
    frmTester->HighYieldBinSorter->SetBinQtyLimit(limit);
    return result;
}

void TfrmMachineDataSetup::btnSaveAndSendClick(vcl::TObject*)
{
    // The window stays open (or minimised) across log-outs: the one pressing now must still
    // hold its level.
    if (!setup::CheckStillAllowed(*this)) {
        Close();
        return;
    }
    // Every field is checked first: a refusal shows its box and leaves the audit trail, the soft
    // PLC and the stored values as they were.
    if (!CheckFields()) return;
    const vcl::TTabSheet* shown = ctlMachineSetup->ActivePage();
    const bool tubePage = shown == ctlTabTube, binPage = shown == ctlTabBinSorter;
    // The bin edits were opened for the level of their page when the window last showed or
    // resized; after a lower login they may still hold what that user typed.
    if (tubePage && !LoggedInAtLeast(ctlTabTube->Tag())) {
        bool edited = false;
        for (int t = 0; t < kTubes; ++t)
            edited |= mdfields::ReadNumber(meTubeBinNo[size_t(t)]->EditText()) !=
                      std::optional<int>(TubeBinNo[size_t(t)]);
        if (edited) {
            SetTubeBinEditsReadOnly(true);
            for (int t = 0; t < kTubes; ++t)
                meTubeBinNo[size_t(t)]->setText(mdfields::Pad(TubeBinNo[size_t(t)], 4));
            Box(Messages().GetMsgLevel8PasswordRequired(), "Machine Data Setup - TubeBin");
            return;
        }
    }
    // Stored values before this press, compared with what the window shows; the lines of the
    // groups this press stores are written once they are stored, so a value that a failed send
    // leaves unstored leaves no line either.
    const std::vector<AuditEntry> audit = AuditItems();

    bool result = true, stopped = false;
    bool binLimitStored = false, tubeLimitStored = false, tubeBinsStored = false;
    if (shown == ctlTabClampsActive) {
        result = SendClampSettings();
    } else if (tubePage) {
        result = SaveTubeBinPage(tubeLimitStored, tubeBinsStored);
    } else if (binPage) {
        result = SaveBinSorterPage(stopped, binLimitStored);
    } else if (shown == ctlTabActivate) {
        result = ApplyTapeStationActivation();
    } else {
        for (int s = 0; s < kStations; ++s)
            if (shown == ctlTabTapeNo[size_t(s)]) {
                const int mode = StationMain() && StationMain()->PLCTape
                                     ? StationMain()->PLCTape->TapeAbortSaveNSend
                                     : 0;
                result = SendTapeSettings(s + 1, mode);
            }
    }
    if (stopped) {
        WriteAuditLines(audit, false, binLimitStored, false, false);
        // The bin limit is stored; the pages wait for a Save & Send the soft PLC takes whole.
        return;
    }
    // "Consecutive EmptyPkt" is stored as OK stores it, so the audit line it gave stays true.
    if (TGlobalVariable* g = Settings()) SetConsecutiveEmptyPocket(*g);
    ApplyPagesToSettings();
    SaveRetestFeature();
    // The soft PLC holds what was sent and the trail says so; "Sending Done" only once a restart
    // would send the same values, else the box that they are not stored.
    const bool durable = setup::MakeValuesDurable("machine data setup", kCaption);
    WriteAuditLines(audit, true, binLimitStored, tubeLimitStored, tubeBinsStored);
    if (!result)
        Box(Messages().GetMsgSendFailed(), kCaption);
    else if (durable)
        Box(Messages().GetMsgSendingDone(), kCaption);
}
