// The variant machine data setup window: its making, its peers through the links, activation,
// the tape-station boxes, OK, Cancel and Save & Send. The pages, the registry group, the transfers
// to the soft PLC, the field checks with the change audit and the retest and QA pages are the
// primary's (ui/setup/MachineDataShared.cpp, MachineDataSetupTransfers.cpp,
// MachineDataSetupAudit.cpp, MachineDataSetupRetest.cpp).
#include "ui/setup/MachineDataSetup.h"

#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PCPLC.h"
#include "plc/PLCTape.h"
#include "plc/Retest.h"
#include "plc/StartUpOwed.h"
#include "ui/setup/MachineDataFields.h"
#include "ui/setup/MachineDataSettings.h"
#include "ui/setup/SetupLinks.h"

#include <vector>

TfrmMachineDataSetup* frmMachineDataSetup = nullptr;

namespace {

constexpr const char* kCaption = "Machine Data Setup";

using mdsettings::Messages;

template <class R, class... A>
R Ask(const std::function<R(A...)>& hook, R fallback, A... args)
{
    return hook ? hook(args...) : fallback;
}

}  // namespace

TMachineDataSetupLinks& TfrmMachineDataSetup::Wiring()
{
    static TMachineDataSetupLinks links;
    return links;
}

TfrmMachineDataSetup::TfrmMachineDataSetup(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    std::vector<design::Row<TfrmMachineDataSetup>> rows;
    AddSharedRows(rows);
    BuildWindow(rows);
}

// ---- Peers ----

TGlobalVariable* TfrmMachineDataSetup::Settings() const
{
    return Ask<TGlobalVariable*>(Wiring().Settings, nullptr);
}

TPCPLC* TfrmMachineDataSetup::Plc() const { return Ask<TPCPLC*>(Wiring().Plc, nullptr); }

CPLCTape* TfrmMachineDataSetup::Tape() const { return Ask<CPLCTape*>(Wiring().Tape, nullptr); }

CRetest* TfrmMachineDataSetup::RetestFeature() const
{
    return Ask<CRetest*>(Wiring().Retest, nullptr);
}

void TfrmMachineDataSetup::Box(const AnsiString& text, const AnsiString& caption)
{
    vcl::Dialogs::MessageBox(text, caption, vcl::MB_OK);
}

// No high-yield container limit here: nothing of it is shown, checked or sent.
bool TfrmMachineDataSetup::CheckOwnFields() { return true; }

// The start-up transfers still owed die with the window.
TfrmMachineDataSetup::~TfrmMachineDataSetup() { plcstartup::Forget(this); }

// ---- Making ----

// The form's making: the settings shown (the tape-station activation reloaded), then the
// registry group with its defaults and the first hand-over to the soft PLC.
void TfrmMachineDataSetup::FormCreate(vcl::TObject*)
{
    ShowSettingsAtMaking();
    LoadAndSendMachineData();
}

void TfrmMachineDataSetup::ShowMachineData()
{
    meBinLimit->setText(mdfields::Pad(BinLimit, 5));
    meTubeLimit->setText(mdfields::Pad(TubeLimit, 4));
    for (int t = 0; t < kTubes; ++t)
        meTubeBinNo[size_t(t)]->setText(mdfields::Pad(TubeBinNo[size_t(t)], 4));
}

// ---- Activation, pages and boxes ----

void TfrmMachineDataSetup::FormActivate(vcl::TObject*) { ShowTapeSettings(); }

void TfrmMachineDataSetup::ctlMachineSetupChange(vcl::TObject* sender)
{
    if (ctlMachineSetup->ActivePage() == ctlTabActivate) ctlTabActivateShow(sender);
}

void TfrmMachineDataSetup::ctlTabActivateShow(vcl::TObject*)
{
    for (int s = 1; s <= kStations; ++s) {
        const bool present = Ask<bool>(Wiring().TapeModulePresent, true, s);
        vcl::TCheckBox* box = chkTS[size_t(s - 1)];
        box->setEnabled(present);
        if (!present && box->Checked()) box->setChecked(false);
    }
}

void TfrmMachineDataSetup::chkTSClick(int station)
{
    if (station < 1 || station > kStations) return;
    if (Wiring().ShowTapePanel)
        Wiring().ShowTapePanel(station, chkTS[size_t(station - 1)]->Checked());
}

void TfrmMachineDataSetup::btnOKClick(vcl::TObject*) { setWindowState(vcl::wsMinimized); }

void TfrmMachineDataSetup::btnCancelClick(vcl::TObject*) { setWindowState(vcl::wsMinimized); }

// ---- Applying the pages ----

// The stations' activation into the settings object and the soft PLC, and the default leader
// and trailer stored with the tape group. The activation itself is saved with the default
// group by Save & Send (or by the module setup), not here.
bool TfrmMachineDataSetup::ApplyTapeStationActivation()
{
    TGlobalVariable* g = Settings();
    if (g)
        for (size_t s = 0; s < kStations; ++s) g->*mdsettings::kActivated[s] = chkTS[s]->Checked();
    if (TPCPLC* plc = Plc()) plc->SendStationActivation();
    if (g) {
        // A text that is no number keeps the value in force rather than storing a guess.
        if (const auto n = mdfields::ReadNumber(txtMEDefaultLeader->Text())) g->DefaultLeader = *n;
        if (const auto n = mdfields::ReadNumber(txtMEDefaultTrailer->Text()))
            g->DefaultTrailer = *n;
        g->SaveTapeSettings();
    }
    return true;
}

// A limit the soft PLC refused goes back to the one in force: left in the object, the next Save
// & Send of another page would store it through SaveMachineData, unsent and unaudited.
bool TfrmMachineDataSetup::SaveBinSorterPage(bool& limitStored)
{
    const int limitBefore = BinLimit;
    BinLimit = *mdfields::ReadNumber(meBinLimit->EditText());
    if (!SendBinLimit()) {
        BinLimit = limitBefore;
        return false;
    }
    limitStored = SaveMachineData();
    if (Wiring().SetSorterBinLimit) Wiring().SetSorterBinLimit(BinLimit);
    return true;
}

void TfrmMachineDataSetup::btnSaveAndSendClick(vcl::TObject*)
{
    // The window stays open (or minimised) across log-outs: the one pressing now must still
    // hold its level.
    if (!setup::CheckStillAllowedBy(*this, Settings())) {
        setWindowState(vcl::wsMinimized);
        return;
    }
    // Every field is checked first: a refusal shows its box and leaves the audit trail, the soft
    // PLC and the stored values as they were.
    if (!CheckFields()) return;
    const vcl::TTabSheet* shown = ctlMachineSetup->ActivePage();
    // The stored values before this press; the lines of the groups this press stores are written
    // once they are stored, so a value a failed send leaves unstored leaves no line either.
    const std::vector<AuditEntry> audit = AuditItems();
    bool result = true;
    bool binLimitStored = false, tubeLimitStored = false, tubeBinsStored = false;
    if (shown == ctlTabTube) {
        result = SaveTubeBinPage(tubeLimitStored, tubeBinsStored);
    } else if (shown == ctlTabBinSorter) {
        result = SaveBinSorterPage(binLimitStored);
    } else if (shown == ctlTabActivate) {
        result = ApplyTapeStationActivation();
    } else {
        for (int s = 0; s < kStations; ++s)
            if (shown == ctlTabTapeNo[size_t(s)]) {
                const CPLCTape* tape = Tape();
                result = SendTapeSettings(s + 1, tape ? tape->TapeAbortSaveNSend : 0);
            }
    }
    // "Consecutive EmptyPkt" is stored with the pages, so the audit line it gave stays true.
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
