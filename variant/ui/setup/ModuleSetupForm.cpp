/*
 * Runs the module setup dialog: it shows which modules and features the machine has, and on OK it
 * audits, applies and stores the changes. Values live in two places, the registry's modules key,
 * driven by one table of rows, and the objects reached through Links, which FillFeatures reads and
 * ApplyFeatures writes. Activation reloads both into the controls, so an edit counts only once OK
 * has run StoreAll. StoreAll must audit before it applies anything, because the audit takes its
 * old values from those same places. After a stored OK the closing window ends the program; Cancel
 * just reloads and closes. The option flags for the soft PLC are copied from the boxes separately,
 * under the link's option lock.
 */
#include "ui/setup/ModuleSetupForm.h"

#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "links/scan/Detape.h"
#include "links/tester/TestTCPIP.h"
#include "model/BinSorter.h"
#include "model/FlexiBin.h"
#include "model/OtherRejectBinSorter.h"
#include "model/QuelmMaster.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PCPLC.h"
#include "plc/PLCSeqResetButton.h"
#include "plc/PLCTimersDB.h"
#include "ui/manual/ModuleTimer.h"
#include "ui/setup/ModuleSetupFlags.h"
#include "ui/setup/ModuleSetupPatterns.h"
#include "ui/setup/VisionDescriptions.h"
#include "ui/setup/ModuleSetupRules.h"
#include "ui/setup/SetupLinks.h"
#include "ui/setup/SetupWindows.h"

#include <cstring>
#include <exception>
#include <optional>
#include <span>
#include <string>

TfrmModuleSetupForm* frmModuleSetupForm = nullptr;

namespace {

using F = TfrmModuleSetupForm;
using setupaudit::Item;

constexpr const char* kCaption = "Module Setup";

void Box(const AnsiString& text, const AnsiString& caption, int flags = vcl::MB_OK)
{
    vcl::Dialogs::MessageBox(text, caption, flags);
}

// A hook's answer, or `otherwise` while it is unbound.
template <class Fn, class T>
T Ask(const Fn& fn, T otherwise)
{
    // The answer is converted to the fallback's type, so the type of `otherwise` decides what the
    // caller gets: Ask(Links.MachineType, 0) yields an int and Ask(l.DualLotActive, false) a bool.
    return fn ? T(fn()) : otherwise;
}

// The counterpart of Ask for hooks whose answer is not needed: an unbound hook makes the call do
// nothing, so buttons and OK work without it.
template <class Fn, class... Args>
void Call(const Fn& fn, Args&&... args)
{
    if (fn) fn(std::forward<Args>(args)...);
}

// ---- The modules key ----

enum class Kind { Box, Radio, Text };

// One value of the modules key: its control, its value, and the audit line it writes (none for
// the values the audit does not list).
struct KeyRow {
    // Must match the real class of the control, because Transfer and AuditItems pick an unchecked
    // static_cast by it.
    Kind kind;
    // The control is looked up on the form by this name and the result is used without a test, so
    // a control renamed in the layout must be renamed here too. The value is the name in the
    // registry; changing it would leave the stored setting behind under the old name.
    std::string control, value;
    const char* page;    // the audit's page label; nullptr: not audited
    // The blanks in it are part of the audit text. A Text row has no caption to follow, so there
    // the prefix is the whole item, as in " MultiBin MultiBin 1 Description".
    std::string prefix;  // put before the control's caption in the item
};

// The table that creating defaults, loading, saving and auditing all walk, so a new row takes part
// in each of them. The order matters to the audit: its lines follow the rows, and three rows,
// rgTapePlacementType, cbVisionOrientation and chkboxActivateContinueLot, also mark where lines of
// other controls are put in.
const std::vector<KeyRow>& KeyRows()
{
    // Built on the first call and kept from then on, so the returned reference stays valid and
    // callers may hold on to a row while they walk.
    static const std::vector<KeyRow> rows = [] {
        std::vector<KeyRow> r;
        auto series = [&](const char* control, const char* value, int count, const char* page,
                          const char* prefix) {
            for (int n = 1; n <= count; ++n) {
                std::string c = control, v = value;
                // Only the first '#' is replaced, and a name without one would make replace throw.
                // For n = 3, "cbTS#" and "TS#Module" become "cbTS3" and "TS3Module".
                c.replace(c.find('#'), 1, std::to_string(n));
                v.replace(v.find('#'), 1, std::to_string(n));
                r.push_back({Kind::Box, c, v, page, prefix});
            }
        };
        auto one = [&](Kind kind, const char* control, const char* value, const char* page,
                       const char* prefix = "") {
            r.push_back({kind, control, value, page, prefix});
        };
        series("cbTS#", "TS#Module", 6, "TapeStations", "Tape ");
        one(Kind::Box, "cbTapeMotoriseSealing", "MotoriseTapeSealing", "TapeStations");
        one(Kind::Radio, "rgTapePitchType", "TapePitchType", nullptr);
        one(Kind::Radio, "rgTapePlacementType", "TapePlacementType", nullptr);
        series("cbPreciser#", "Precisor#", 6, "Precisers", "Preciser ");
        series("cbTablePreciser#", "TablePreciser#", 4, "Precisers", "Table Preciser ");
        series("cbTurnerPreciser#", "TurnerPreciser#", 4, "Precisers", "Turner Preciser ");
        series("cbTurner#", "Turner#", 2, "Turners/Orientators", "Turner ");
        // Turners 3 and 4 stand outside the series above because their audit prefix begins with a
        // blank and that of turners 1 and 2 does not.
        for (int n = 3; n <= 4; ++n)
            r.push_back({Kind::Box, "cbTurner" + std::to_string(n), "Turner" + std::to_string(n),
                         "Turners/Orientators", " Turner "});
        series("cbTopTurner#", "TopTurner#", 4, "Turners/Orientators", " Top Turner ");
        series("cbMultiBin#", "MultiBin#", 4, "Multi Bin", " MultiBin ");
        for (int n = 1; n <= 4; ++n)
            r.push_back({Kind::Text, "edtMultiBin" + std::to_string(n),
                         "MultiBin" + std::to_string(n) + "Desc", "Multi Bin",
                         " MultiBin MultiBin " + std::to_string(n) + " Description"});
        // On its own for the same kind of reason: the prefix is " Test " here and "Test " for
        // stations 2 to 6.
        one(Kind::Box, "cbTest1", "Test1", "Test Stations", " Test ");
        for (int n = 2; n <= 6; ++n)
            r.push_back({Kind::Box, "cbTest" + std::to_string(n), "Test" + std::to_string(n),
                         "Test Stations", "Test "});
        for (const char* name :
             {"TestOS", "Calibration", "TestInputActiveHigh", "TestOutputActiveHigh",
              "TestEOTActiveHigh", "TestResultParallel", "TestParity", "TestResultMatching",
              "DualPolarity", "EnableRetest"})
            one(Kind::Box, (std::string("cb") + name).c_str(), name, "Test Stations");
        // Vision stations 7 and 8 are stored and audited like the others, so a change to them
        // is not dropped without a word.
        series("cbVision#", "Vision#", 8, "Vision", "Vision ");
        one(Kind::Box, "cbVisionOrientation", "VisionPolarity", "Vision Orientation");
        for (const char* name : {"TransferSt", "LinearMotor", "Laser", "BinSortA", "BinSortB"})
            one(Kind::Box, (std::string("cb") + name).c_str(), name, "Others");
        one(Kind::Box, "cbTableClearBin", "ClearBinMT1", "Others");
        one(Kind::Box, "chkboxActivateContinueLot", "ContinueLotCommand", "PLC");
        // The radio groups have no page label, so the row loop of the audit passes them over;
        // AuditItems writes their lines itself, comparing the item texts.
        one(Kind::Radio, "rgMCResult", "MCResult", nullptr);
        one(Kind::Radio, "grpMachineMode", "MachineMode", nullptr);
        one(Kind::Box, "cbDisableTurretA", "DisableTurretA", nullptr);
        one(Kind::Box, "cbDisableTurretB", "DisableTurretB", nullptr);
        return r;
    }();
    return rows;
}

// One value between the key and its control: loading reads it when present and otherwise writes
// it from the control; saving writes it.
void Transfer(TRegistry& reg, const KeyRow& row, vcl::TComponent& control, bool load)
{
    const AnsiString name = row.value.c_str();
    // False when saving, and also when loading a value the key lacks. Both cases take the write
    // branches below, which is how a missing value gets stored from its control.
    const bool read = load && reg.ValueExists(name);
    switch (row.kind) {
        case Kind::Box: {
            auto& box = static_cast<vcl::TCheckBox&>(control);
            if (read)
                box.setChecked(reg.ReadBool(name));
            else
                reg.WriteBool(name, box.Checked());
            break;
        }
        case Kind::Radio: {
            auto& group = static_cast<vcl::TRadioGroup&>(control);
            if (read) {
                const int i = reg.ReadInteger(name);
                // A stored index the group cannot show is brought into range: 7 in a group of
                // three items selects item 2, and any negative number clears the selection.
                group.setItemIndex(i < 0 ? -1 : std::min(i, group.Items()->Count() - 1));
            } else {
                // Filling in a missing value while loading stores "nothing selected" as 0, though
                // the group itself stays unselected. A save writes the index as it is, so -1 is
                // kept and loads as no selection again.
                reg.WriteInteger(name, load ? std::max(group.ItemIndex(), 0) : group.ItemIndex());
            }
            break;
        }
        case Kind::Text: {
            auto& edit = static_cast<vcl::TEdit&>(control);
            if (read)
                edit.setText(reg.ReadString(name));
            else
                reg.WriteString(name, edit.Text());
            break;
        }
    }
}

// The form values among the key's (the two tape switches).
constexpr const char* kPocketIndex = "ActivateTapePocketIndexSignal";
constexpr const char* kTapeLog = "ActivateTapeLogFeature";

// ---- The option flags of DB1 ----

using modulesetup::Flag;
using modulesetup::FlagRow;
using modulesetup::kPitchFlags;
using modulesetup::kPlacementFlags;
using modulesetup::kTestStationFlags;
using modulesetup::kVisionFlags;

// The variant's module flags after the vision stations': its added precisers and top turners,
// no reel changer.
const FlagRow kModuleFlags[] = {
    {"cbPreciser1", "Precisor1Fitted"},
    {"cbPreciser2", "Precisor2Fitted"},
    {"cbPreciser3", "Precisor3Fitted"},
    {"cbPreciser4", "Precisor4Fitted"},
    {"cbPreciser5", "Precisor5Fitted"},
    {"cbPreciser6", "Precisor6Fitted"},
    {"cbTablePreciser1", "TablePrecisor1Fitted"},
    {"cbTablePreciser2", "TablePrecisor2Fitted"},
    {"cbTablePreciser3", "TablePrecisor3Fitted"},
    {"cbTablePreciser4", "TablePrecisor4Fitted"},
    {"cbTurnerPreciser1", "TurnerPrecisor1Fitted"},
    {"cbTurnerPreciser2", "TurnerPrecisor2Fitted"},
    {"cbTurnerPreciser3", "TurnerPrecisor3Fitted"},
    {"cbTurnerPreciser4", "TurnerPrecisor4Fitted"},
    {"cbTurner1", "Turner1Fitted"},
    {"cbTurner2", "Turner2Fitted"},
    {"cbTurner3", "Turner3Fitted"},
    {"cbTurner4", "Turner4Fitted"},
    {"cbTopTurner1", "TopTurner1Fitted"},
    {"cbTopTurner2", "TopTurner2Fitted"},
    {"cbTopTurner3", "TopTurner3Fitted"},
    {"cbTopTurner4", "TopTurner4Fitted"},
    {"cbMultiBin1", "MultiBinStationFitted[0]"},
    {"cbMultiBin2", "MultiBinStationFitted[1]"},
    {"cbMultiBin3", "MultiBinStationFitted[2]"},
    {"cbMultiBin4", "MultiBinStationFitted[3]"},
    {"cbTransferSt", "TransferStation"},
    {"cbLinearMotor", "LinearMotor"},
    {"cbLaser", "LaserMarking"},
    {"cbBinSortA", "BinSorterA"},
    {"cbBinSortB", "BinSorterB"},
    {"cbTableClearBin", "ClearBinMT1"},
    {"cbTapeMotoriseSealing", "MotorisedSealing"},
    {"cbDisableTurretA", "TurretSideADisabled"},
    {"cbDisableTurretB", "TurretSideBDisabled"},
};
// Each row's flag from its box (the caller holds the link's option lock).
void SetFlags(TPCPLC& link, const F& form, std::span<const FlagRow> rows)
{
    // A row whose flag name the link does not know gives a null pointer and is skipped. The box
    // name has no such test: every control named in a flag table must exist on the form and be a
    // check box.
    for (const FlagRow& row : rows)
        if (auto* flag = Flag(link, row.flag))
            *flag = static_cast<vcl::TCheckBox*>(form.FindComponent(row.control))->Checked();
}

// Gives an empty text for "nothing selected" or an index past the items, so the audit can compare
// choices without testing the index first.
AnsiString ChoiceText(const vcl::TRadioGroup* g)
{
    const int i = g->ItemIndex();
    return i >= 0 && i < g->Items()->Count() ? g->Items()->Strings(i) : AnsiString();
}

using moduleSetupRows::MaskedInt;

}  // namespace

// ---- Construction ----

TfrmModuleSetupForm::TfrmModuleSetupForm(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    // The rows only describe the controls; Build makes them. Whatever touches a control, from
    // BindRules down to the loading, therefore has to come after Build.
    std::vector<design::Row<F>> rows;
    setuppages::AddOkCancelPanel(rows);
    rows.push_back(VCL_ROW(ctlPageCtrlModuleSetup).Align(alClient));
    // The position in this list is the sheet's index elsewhere: CheckNumberFields opens Sheets[10]
    // for "PLC" and Sheets[11] for "Timers", and the tag rule below counts from 0 as well. A sheet
    // put in the middle shifts all of these.
    static const char* const kSheets[] = {"Tape Stations",
                                          "Precisers",
                                          "Turners/Orientators",
                                          "MultiBin",
                                          "Test Stations",
                                          "Vision",
                                          "Others",
                                          "Machine Type",
                                          "Software",
                                          "Software 2",
                                          "PLC",
                                          "Timers",
                                          "User PLC Timers",
                                          "Maintenance",
                                          "Maintenance 2 (Optional)",
                                          "Maintenance 3 (Optional)",
                                          "Maintenance 4 (Optional)"};
    // The last three sheets get tag 10 and the others 8: "Maintenance" has index 13 and gets 8,
    // "Maintenance 2 (Optional)" has index 14 and gets 10.
    for (size_t i = 0; i < std::size(kSheets); ++i)
        rows.push_back(design::MakeSlotRow<TTabSheet>(&F::Sheets, i, "ctlTab" + IntToStr(int(i)))
                           .In("ctlPageCtrlModuleSetup")
                           .Caption(kSheets[i])
                           .Tag(i >= 14 ? 10 : 8));
    moduleSetupRows::AddRows(*this, rows);
    Build(*this, FormRow("frmModuleSetupForm").Caption(kCaption).Bounds(200, 100, 784, 612).Tag(8),
          rows);
    moduleSetupRows::BindRules(*this);
    // The primary's pages reach their blocks and the login through this window's links, which
    // the program binds after the window is made.
    modulesetup::TModulePageLinks pages;
    // These functions read Links when they are called, not now, so what is bound later is still
    // found. They capture this window, so they must not be called once it is gone.
    pages.UserTimers = [this] { return Links.UserTimers; };
    pages.Tape = [this] { return Links.Tape; };
    pages.ColletOrClamper = [this] { return Links.ColletOrClamper; };
    // Without a settings object nobody counts as logged in, and the level below is 0.
    pages.LoggedIn = [this] { return Links.Settings && Links.Settings->PasswordOk; };
    pages.AccessLevel = [this] { return Links.Settings ? int(Links.Settings->AccessLevel) : 0; };
    // Without the soft PLC link the request is answered as failed, and nothing is sent.
    pages.RequestColletOrClamperDeactivation = [this] {
        return Links.Plc &&
               Links.Plc->SendManualRequest(TManualRequestId::RequestColletOrClamperDeactivation);
    };
    CommonPages = std::make_unique<modulesetup::TModuleSetupCommonPages>(*this, pages);
    CommonPages->Tape->PlaceBesideModuleSwitches();

    // Starting values for a window without a reset button object. Once Links.ResetButton is bound,
    // FillFeatures replaces all three at each activation.
    chkboxErrorResetActivate->setChecked(false);
    edtErrorResetByte->setText("4");
    cbErrorResetBit->setItemIndex(3);
    // Has to come before the loading: LoadModuleSettings creates the key when it is absent, and
    // the defaults are written only while there is no key.
    CreateDefaultModuleSettings();
    LoadModuleSettings();
    LoadVisionDescriptions();
    ctlPageCtrlModuleSetup->setActivePage(Sheets[0]);
}

// Defined here, where the type made for CommonPages is complete, as its owning pointer needs in
// order to destroy it.
TfrmModuleSetupForm::~TfrmModuleSetupForm() = default;

// ---- The modules key ----

bool TfrmModuleSetupForm::CreateDefaultModuleSettings()
{
    try {
        TRegistry reg;
        // An existing key is left untouched, even if it lacks some values; LoadModuleSettings adds
        // those one by one.
        if (reg.KeyExists(kModulesKey)) return true;
        // The throw leads to the catch below, so a key that cannot be opened ends in the same box
        // and the same false as a failed write.
        if (!reg.OpenKey(kModulesKey, true)) throw ERegistryException("");
        for (const KeyRow& row : KeyRows()) {
            // Vision 7 and 8 get no default here. The load that follows finds them missing and
            // stores what their boxes show.
            if (row.control == "cbVision7" || row.control == "cbVision8") continue;
            switch (row.kind) {
                case Kind::Box:
                    reg.WriteBool(row.value.c_str(), false);
                    break;
                case Kind::Radio:
                    reg.WriteInteger(row.value.c_str(), 0);
                    break;
                case Kind::Text:
                    reg.WriteString(row.value.c_str(), "");
                    break;
            }
        }
        reg.WriteBool(kPocketIndex, false);
        reg.WriteBool(kTapeLog, false);
        return true;
    } catch (const std::exception&) {
        Box(CStringTable::LoadStr(141), "Module Setup - Registry Setup");
        return false;
    }
}

// Runs at construction, at each activation and on Cancel, and overwrites the controls each time,
// so edits that were not saved are dropped. It also writes: values the key lacks are added, and
// the key itself is created if need be.
bool TfrmModuleSetupForm::LoadModuleSettings()
{
    try {
        TRegistry reg;
        if (!reg.OpenKey(kModulesKey, true)) throw ERegistryException("");
        // Every value is read when present; a missing one is written from its control, which
        // keeps what it shows.
        for (const KeyRow& row : KeyRows())
            Transfer(reg, row, *FindComponent(row.control.c_str()), true);
        // These two have no row in KeyRows because they are held in fields of the form, not
        // directly in a box. FillFeatures copies the fields to the boxes, and StoreAll copies the
        // boxes back before saving.
        for (auto [name, value] : {std::pair{kPocketIndex, &ActivateTapePocketIndexSignal},
                                   std::pair{kTapeLog, &ActivateTapeLogFeature}}) {
            if (reg.ValueExists(name))
                *value = reg.ReadBool(name);
            else
                reg.WriteBool(name, *value);
        }
        // The texts as loaded are the "before" side of the audit for the radio groups. They have
        // to be taken after the rows are transferred and before the user can change a selection.
        PitchTypeShown = ChoiceText(rgTapePitchType);
        PlacementTypeShown = ChoiceText(rgTapePlacementType);
        MCResultShown = ChoiceText(rgMCResult);
        MachineModeShown = ChoiceText(grpMachineMode);
        return true;
    } catch (const std::exception&) {
        Box(CStringTable::LoadStr(704), "Module Setup - Get Registry");
        return false;
    }
}

bool TfrmModuleSetupForm::SaveModuleSettings()
{
    try {
        TRegistry reg;
        if (!reg.OpenKey(kModulesKey, true)) throw ERegistryException("");
        for (const KeyRow& row : KeyRows())
            Transfer(reg, row, *FindComponent(row.control.c_str()), false);
        // Written from the fields, not from the boxes, so the caller must have copied the boxes
        // into them first, as StoreAll does.
        reg.WriteBool(kPocketIndex, ActivateTapePocketIndexSignal);
        reg.WriteBool(kTapeLog, ActivateTapeLogFeature);
        return true;
    } catch (const std::exception&) {
        Box(CStringTable::LoadStr(1623), kCaption);
        return false;
    }
}

// The descriptions lie in the same modules key, as "VisionDesc1" to "VisionDesc8", but not in
// KeyRows, so loading and saving the module settings leaves them alone.
bool TfrmModuleSetupForm::LoadVisionDescriptions()
{
    return modulesetup::LoadVisionDescriptions(kModulesKey, edtVision);
}

bool TfrmModuleSetupForm::SaveVisionDescriptions()
{
    return modulesetup::SaveVisionDescriptions(kModulesKey, edtVision);
}

// ---- Show, activation ----

void TfrmModuleSetupForm::FormShow(vcl::TObject*)
{
    // The user PLC timers, the tape stations page by the tape settings' level, the tape settings
    // (the stored cutter option sent again), the collet pages from level 10.
    CommonPages->FormShow();
    // The drive options come from the settings object, not from the modules key, so
    // LoadModuleSettings does not cover them. The array order ties tape 1 to box 0 and tape 6 to
    // box 5; StoreAll uses the same order on the way back.
    if (const TGlobalVariable* g = Links.Settings) {
        const bool hiwin[] = {g->ActivateHiwinTape1Motor, g->ActivateHiwinTape2Motor,
                              g->ActivateHiwinTape3Motor, g->ActivateHiwinTape4Motor,
                              g->ActivateHiwinTape5Motor, g->ActivateHiwinTape6Motor};
        for (size_t i = 0; i < 6; ++i) cbActivateHiwinTapeMotor[i]->setChecked(hiwin[i]);
        cbActivateAutoLoadHiwinTapeMotorTorqueLimitUponNewLot->setChecked(
            g->ActivateAutoLoadHiwinTapeMotorTorqueLimitUponNewLot);
    }
}

void TfrmModuleSetupForm::FormActivate(vcl::TObject*)
{
    // Cleared so that only an OK of this activation can make FormClose end the program.
    SettingsSaved = false;
    // Comes before FillFeatures, which shows the two tape switches from the fields loaded here,
    // and before the pitch is corrected from the link.
    LoadModuleSettings();
    ctlPageCtrlModuleSetup->setActivePage(Sheets[0]);
    // The pitch the soft PLC was given last wins over the stored one.
    if (const TPCPLC* link = Links.Plc) {
        // The order is that of the items in the pitch group. If no flag is set the stored choice
        // stays; if several were set, the last one would win, as the loop does not stop at the
        // first.
        const std::atomic<bool>* const pitch[] = {&link->TapePitch1, &link->TapePitch2,
                                                  &link->TapePitch3, &link->TapePitchX};
        for (int i = 0; i < 4; ++i)
            if (pitch[i]->load()) rgTapePitchType->setItemIndex(i);
        // Taken again because the selection may just have changed. With the text from the loading,
        // the audit would report a pitch change nobody made.
        PitchTypeShown = ChoiceText(rgTapePitchType);
    }
    // A stored type the four items cannot show selects the last.
    const int type = Ask(Links.MachineType, 0);
    // With four items, a stored 7 shows item 3 and a stored -1 shows item 0. The audit compares
    // against the stored number, so an OK that turns 7 into 3 counts as a change.
    grpMachineType->setItemIndex(std::clamp(type, 0, grpMachineType->Items()->Count() - 1));
    MachineTypeShown = ChoiceText(grpMachineType);
    // The turret drive option is for the twin machine; its note stays.
    grpTurretMaintenance->setVisible(type == 1);
    // Last, because it needs the fields LoadModuleSettings has set; it also records the error
    // reset bit text that the audit uses as its old value.
    FillFeatures();
}

// ---- OK, Cancel, Close ----

bool TfrmModuleSetupForm::MachineRunning() const
{
    // Without the link the machine's state is unknown: nothing is applied either.
    return !Links.Plc || !Links.Plc->MachineStopped.load();
}

void TfrmModuleSetupForm::btnOKClick(vcl::TObject*)
{
    // The login may have changed while the window was open, so the right to store is tested again
    // at the press. On refusal the window closes with nothing stored and the program keeps
    // running.
    if (!setup::CheckStillAllowedBy(*this, Links.Settings)) {
        Close();
        return;
    }
    // A false from StoreAll, or from the hold around it, leaves the window open with the user's
    // entries and SettingsSaved still false.
    if (!setup::RunHeldSetupOk(kCaption, "module setup", [this] { return StoreAll(); })) return;
    // Saved only now, once the hold is lifted: a close pressed in its last box does not end the
    // program under the OK.
    SettingsSaved = true;
    // FormClose sees SettingsSaved and ends the program from there, so the flag has to be set
    // before this call.
    Close();
}

bool TfrmModuleSetupForm::StoreAll()
{
    // Applied while the machine runs, the live links would take part of a configuration that
    // only the restart completes.
    if (MachineRunning()) {
        Box("Not allow to click OK while machine is running !!", kCaption,
            vcl::MB_OK | vcl::MB_ICONWARNING);
        return false;
    }
    // The number fields are read before the audit: a refused OK stores nothing, so it must not
    // leave lines saying what changed, nor write them twice once the field is mended.
    if (!CheckNumberFields()) return false;
    // Must come before every apply step below. The old values are read from the registry, the
    // form's fields and the linked objects; once these hold the new values, before and after would
    // be equal.
    AuditChanges();
    ApplyErrorReset();
    ApplyTapeStations();
    // The fields take the boxes only after the audit has compared the two, and before
    // SaveModuleSettings, which stores the fields.
    ActivateTapePocketIndexSignal = cbActivateTapePocketIndexSignal->Checked();
    ActivateTapeLogFeature = cbActivateTapeLogFeature->Checked();
    SaveModuleSettings();
    // The index of the selected item is what is stored; FormActivate reads it back and shows the
    // turret drive group only for index 1.
    Call(Links.SaveMachineType, grpMachineType->ItemIndex());
    if (!ApplyFeatures()) return false;
    // Changed collet or clamper positions: their lines, the three blocks and "QV"; a failure
    // keeps the window open with the HIWIN settings not stored.
    if (!CommonPages->SaveColletOrClamperPages()) return false;
    // Pointers to the settings' own switches, in the order FormShow reads them, so that box i goes
    // back to the tape it was filled from. The new values are stored together by the one call
    // after the loop.
    if (TGlobalVariable* g = Links.Settings) {
        bool* const hiwin[] = {&g->ActivateHiwinTape1Motor, &g->ActivateHiwinTape2Motor,
                               &g->ActivateHiwinTape3Motor, &g->ActivateHiwinTape4Motor,
                               &g->ActivateHiwinTape5Motor, &g->ActivateHiwinTape6Motor};
        for (size_t i = 0; i < 6; ++i) *hiwin[i] = cbActivateHiwinTapeMotor[i]->Checked();
        g->ActivateAutoLoadHiwinTapeMotorTorqueLimitUponNewLot =
            cbActivateAutoLoadHiwinTapeMotorTorqueLimitUponNewLot->Checked();
        g->SaveHiwinTapeMotorSettings();
    }
    // Said saved, and the program closed for the restart that takes them, only once the values
    // are on disk: that restart would bring back the values before them.
    if (!setup::MakeValuesDurable("module setup", kCaption)) return false;
    Box("Note: Setting saved !\nKavron will be close for setting to be taken effect.\nAfter "
        "re-launch Kavron, please perform stepper and servo reference",
        kCaption, vcl::MB_OK | vcl::MB_ICONWARNING);
    return true;
}

// Returns false at the first bad field, with its page open, the field focused and a box shown.
// Nothing has been changed by then, so the user can correct the text and press OK again.
bool TfrmModuleSetupForm::CheckNumberFields()
{
    const AnsiString text = edtErrorResetByte->Text();
    int byte = 0;
    // An empty field passes and means "leave the button alone". Blanks around a number are
    // ignored, so " 5 " is read as 5; a field of blanks only is refused, because it is not empty
    // and holds no number once trimmed.
    if (!text.empty() && (!TryStrToInt(Trim(text), byte) || byte < 0 ||
                          byte > CPLCSeqResetButton::MaxErrorResetByte)) {
        // The page is opened first because a field on a hidden page cannot take the focus.
        ctlPageCtrlModuleSetup->setActivePage(Sheets[10]);
        edtErrorResetByte->SetFocus();
        Box("Error Reset byte must be number", "PLC");
        return false;
    }
    // Letters in the sealing time would send a sealing time of 0 to the soft PLC.
    int sealing = 0;
    if (!txtTimerSealing->Text().empty() &&
        (!TryStrToInt(Trim(txtTimerSealing->Text()), sealing) || sealing < 0)) {
        ctlPageCtrlModuleSetup->setActivePage(Sheets[11]);
        txtTimerSealing->SetFocus();
        Box("Sealing Time must be number", "Timers");
        return false;
    }
    return true;
}

void TfrmModuleSetupForm::ApplyErrorReset()
{
    // An empty byte leaves the push-button as it is; CheckNumberFields has refused any other
    // text that is no byte.
    const AnsiString text = edtErrorResetByte->Text();
    int byte = 0;
    CPLCSeqResetButton* button = Links.ResetButton;
    // With an empty byte the activation box and the bit are not applied either: the three settings
    // go to the button together or not at all.
    if (text.empty() || !button || !TryStrToInt(Trim(text), byte)) return;
    button->SetActivated(chkboxErrorResetActivate->Checked());
    button->SetErrorResetByte(byte);
    // No selection is -1, which as an unsigned number would become a huge bit number, so the
    // button keeps its bit in that case.
    if (cbErrorResetBit->ItemIndex() >= 0)
        button->SetErrorResetBit(unsigned(cbErrorResetBit->ItemIndex()));
}

void TfrmModuleSetupForm::ApplyTapeStations()
{
    // A station taken out of the machine is no longer active on the tape pages; ticking one
    // does not make it active.
    if (TGlobalVariable* g = Links.Settings) {
        // Pointers to the settings' own switches in the order of the cbTS boxes. The loop can only
        // clear them: with station 2 unticked, ActivatedTS2 becomes false, while a ticked station
        // keeps whatever it had.
        bool* const active[] = {&g->ActivatedTS1, &g->ActivatedTS2, &g->ActivatedTS3,
                                &g->ActivatedTS4, &g->ActivatedTS5, &g->ActivatedTS6};
        for (size_t i = 0; i < 6; ++i)
            if (!cbTS[i]->Checked()) *active[i] = false;
    }
    // Here the flag is only switched off. Switching it on is left to ApplyModuleFlags, whose table
    // sets it from the same box either way.
    if (!cbTapeMotoriseSealing->Checked())
        if (TPCPLC* link = Links.Plc) link->MotorisedSealing = false;
    if (TGlobalVariable* g = Links.Settings) g->SaveTapeStationActivation();
}

void TfrmModuleSetupForm::btnCancelClick(vcl::TObject*)
{
    // The window is hidden, not destroyed, so its boxes are put back to the stored values for
    // whoever reads them next. Those that mirror linked objects are restored in FormClose.
    LoadModuleSettings();
    Close();
}

// Runs for every way of closing, whether OK stored the values, Cancel was pressed or the level
// check refused.
void TfrmModuleSetupForm::FormClose(vcl::TObject*, vcl::TCloseAction&)
{
    CommonPages->FormClose();
    // The boxes whose stored values others read while the form is hidden.
    if (const CFlexiBin* fb = Links.FlexiBin) {
        cbFlexiBinActivated->setChecked(fb->Activated);
        cbRS232TestResultActivated->setChecked(fb->RS232TestResultActivated);
        cbFlexiBinSorterActivated->setChecked(fb->SorterActivated);
        cbPrintLocBin->setChecked(fb->PrintLocBin);
    }
    if (const CQuelmMaster* qm = Links.QuelmMaster) {
        cbPartialOrFullReelAbortFeature->setChecked(qm->PartialOrFullReelAbortFeature);
        cbPartialOrFullReelAbortFeatureWithUnitIDInTape->setChecked(
            qm->PartialOrFullReelAbortFeatureWithUnitIDInTape);
        cbForceNewTapeReelScan->setChecked(qm->ForceNewTapeReelScan);
    }
    // Only a completed OK sets the flag, so Cancel or the window's close button leaves the program
    // running.
    if (SettingsSaved) Call(Links.ExitProgram);
}

void TfrmModuleSetupForm::btnRegisterDBClick(vcl::TObject*) { Call(Links.ShowRegisterDB); }

// ---- Option flags ----

void TfrmModuleSetupForm::ApplyTestStationFlags()
{
    TPCPLC* link = Links.Plc;
    if (!link) return;
    // Held until the end of the function, so a reader that takes the same lock sees the test
    // station flags from before or after this call and no mixture.
    std::lock_guard lock(link->OptionsLock);
    SetFlags(*link, *this, kTestStationFlags);
}

void TfrmModuleSetupForm::ApplyModuleFlags()
{
    TPCPLC* link = Links.Plc;
    if (!link) return;
    // One set: the exchange never packs half of it.
    std::lock_guard lock(link->OptionsLock);
    SetFlags(*link, *this, kVisionFlags);
    SetFlags(*link, *this, kModuleFlags);
    // At most one pitch flag is true afterwards: item 2 gives false, false, true, false, and no
    // selection clears all four. The placement flags below follow the same rule with two items.
    for (int i = 0; i < 4; ++i)
        if (auto* flag = Flag(*link, kPitchFlags[i])) *flag = rgTapePitchType->ItemIndex() == i;
    for (int i = 0; i < 2; ++i)
        if (auto* flag = Flag(*link, kPlacementFlags[i]))
            *flag = rgTapePlacementType->ItemIndex() == i;
}

// ---- Audit ----

std::vector<Item> TfrmModuleSetupForm::AuditItems() const
{
    using modulesetup::PagePattern;
    std::vector<Item> items;
    // Numbers the items in the sequence they are added. AddFeatureItems gets it at the end and
    // carries on from there, so the feature lines follow these.
    int order = 0;
    TRegistry reg;
    // Without the key there are no stored values to compare with, so the list comes back empty,
    // the feature items included.
    if (!reg.OpenKey(kModulesKey, true)) return items;
    // A missing value gives no answer rather than 0, so a box whose value was never stored gets no
    // item instead of a made-up "before". Booleans are read as integers, with anything but 0 taken
    // as on.
    auto stored = [&](const std::string& value) -> std::optional<long long> {
        if (!reg.ValueExists(value.c_str())) return std::nullopt;
        return reg.ReadInteger(value.c_str());
    };
    auto choice = [&](const char* page, const char* item, const AnsiString& before,
                      const vcl::TRadioGroup* g) {
        items.push_back(
            setupaudit::Text(order++, PagePattern(page, true), item, before, ChoiceText(g)));
    };
    for (const KeyRow& row : KeyRows()) {
        // The pitch and placement lines are put in at this row, after the tape station boxes and
        // before the precisers. The row itself has no page, so the loop moves on right after.
        if (row.control == "rgTapePlacementType") {
            choice("TapeStations", "Pitch Type", PitchTypeShown, rgTapePitchType);
            choice("TapeStations", "Placement Type", PlacementTypeShown, rgTapePlacementType);
        }
        if (!row.page) continue;
        const vcl::TComponent* c = FindComponent(row.control.c_str());
        if (row.kind == Kind::Text) {
            // A description not yet in the key has no old text to show, so it gets no item.
            if (!reg.ValueExists(row.value.c_str())) continue;
            items.push_back(setupaudit::Text(order++, PagePattern(row.page, true),
                                             row.prefix.c_str(), reg.ReadString(row.value.c_str()),
                                             static_cast<const vcl::TEdit*>(c)->Text()));
            continue;
        }
        const auto* box = static_cast<const vcl::TCheckBox*>(c);
        if (auto before = stored(row.value))
            items.push_back(setupaudit::Switch(order++, PagePattern(row.page, true),
                                               row.prefix.c_str() + box->Caption(), *before != 0,
                                               box->Checked()));
        // The eight vision descriptions follow the orientation line. They are read from the key by
        // name, as they have no rows of their own.
        if (row.control == "cbVisionOrientation") {
            // The first description has no page in its line.
            for (size_t i = 0; i < 8; ++i) {
                const AnsiString n = IntToStr(int(i + 1));
                if (!reg.ValueExists("VisionDesc" + n)) continue;
                const char* pattern = i == 0 ? modulesetup::KeptPattern(
                                                   "%s, %s, %s, Module Setup: \"%s (Vision)\", "
                                                   "Before: \"%s\", After: \"%s\"")
                                             : PagePattern("Vision", true);
                items.push_back(setupaudit::Text(order++, pattern, "Vision" + n + " Description",
                                                 reg.ReadString("VisionDesc" + n),
                                                 edtVision[i]->Text()));
            }
        }
        // This row also places the two radio group lines, whose old texts were taken by
        // LoadModuleSettings.
        if (row.control == "chkboxActivateContinueLot") {
            choice("PLC", "MC Result", MCResultShown, rgMCResult);
            choice("Machine Mode", "Machine Capability", MachineModeShown, grpMachineMode);
        }
    }
    // The old value is the form's field and the new one its box. The two differ after an edit
    // until StoreAll copies the box into the field, which it does after the audit.
    items.push_back(setupaudit::Switch(
        order++, PagePattern("Software", true), " " + cbActivateTapePocketIndexSignal->Caption(),
        ActivateTapePocketIndexSignal, cbActivateTapePocketIndexSignal->Checked()));
    items.push_back(setupaudit::Switch(
        order++, PagePattern("Software", true), " " + cbActivateTapeLogFeature->Caption(),
        ActivateTapeLogFeature, cbActivateTapeLogFeature->Checked()));
    // The machine type compares the index; the line shows the texts.
    {
        Item type = setupaudit::Text(order++, PagePattern("Machine Type", true), "Machine Type",
                                     MachineTypeShown, ChoiceText(grpMachineType));
        // Compared by number, so two items with the same text would still count as a change, and
        // so does a stored type outside the list that the group shows as its nearest item.
        type.compare = setupaudit::Compare::Value;
        type.beforeValue = Ask(Links.MachineType, 0);
        type.afterValue = grpMachineType->ItemIndex();
        items.push_back(type);
    }
    if (const CPLCSeqResetButton* button = Links.ResetButton) {
        // The byte and bit lines put their blank after the old value.
        const char* kept = modulesetup::KeptPattern(
            "%s, %s, %s, Module Setup (PLC): \"%s\", Before: \"%s \", After: \"%s\"");
        items.push_back(setupaudit::Switch(order++, PagePattern("PLC", true),
                                           "Error Reset Activation", button->IsActivated(),
                                           chkboxErrorResetActivate->Checked()));
        int byte = 0;
        // Without a number in the field there is no item, which agrees with ApplyErrorReset
        // leaving the byte as it is.
        if (TryStrToInt(Trim(edtErrorResetByte->Text()), byte))
            items.push_back(setupaudit::Number(order++, kept, "Error Reset Byte",
                                               button->ErrorResetByte.load(), byte));
        Item bit = setupaudit::Text(order++, kept, "Error Reset Bit", ErrorResetBitShown,
                                    cbErrorResetBit->Text());
        // The numbers decide whether the bit changed; the texts are only for the line. The old
        // text is the one FillFeatures noted when the window was activated.
        bit.compare = setupaudit::Compare::Value;
        bit.beforeValue = button->GetErrorResetBit();
        bit.afterValue = cbErrorResetBit->ItemIndex();
        items.push_back(bit);
    }
    if (const CPLCTimersDB* t = Links.Timers) {
        int sealing = 0;
        if (!TryStrToInt(Trim(txtTimerSealing->Text()), sealing)) sealing = 0;
        items.push_back(setupaudit::Number(order++, PagePattern("Timers", true),
                                           "Sealing Time (For Old M/C)", t->SealingTime, sealing));
    }
    moduleSetupRows::AddFeatureItems(*this, items, order);
    return items;
}

// Works out the items afresh at the moment of the call, so its place among the steps of StoreAll
// decides what counts as the old value.
int TfrmModuleSetupForm::AuditChanges() { return setuppages::WriteAuditLines(AuditItems()); }

// ---- Features: fill and apply ----

void TfrmModuleSetupForm::FillFeatures()
{
    // Each object is optional: when its link is null, the boxes belonging to it keep what they
    // show. A missing hook differs, as its box is unticked through the fallback of Ask.
    const TModuleSetupFormLinks& l = Links;
    cbSoftwareOrvonet->setChecked(Ask(l.HostLinkActive, false));
    cbSoftwareOrvonetDebug->setChecked(Ask(l.HostLinkDebug, false));
    cbSoftwareDualLotMgmt->setChecked(Ask(l.DualLotActive, false));
    if (const CQuelmMaster* qm = l.QuelmMaster) {
        cbSoftwareQuelmMaster->setChecked(qm->Activated);
        cbPreRunEndHandlerClear->setChecked(qm->PreRunEndHandlerClear);
        cbPreRunEndWtZNStartLot->setChecked(qm->PreRunEndWtZNStartLot);
    }
    if (const CPLCSeqResetButton* button = l.ResetButton) {
        chkboxErrorResetActivate->setChecked(button->IsActivated());
        edtErrorResetByte->setText(IntToStr(button->ErrorResetByte.load()));
        cbErrorResetBit->setItemIndex(int(button->GetErrorResetBit()));
    }
    // Taken after the bit has been selected and outside the button's test, so it matches the
    // control even when no button object is bound.
    ErrorResetBitShown = cbErrorResetBit->Text();
    if (const CPLCTimersDB* t = l.Timers) txtTimerSealing->setText(IntToStr(int(t->SealingTime)));
    if (const CFlexiBin* fb = l.FlexiBin) {
        cbFlexiBinActivated->setChecked(fb->Activated);
        cbRS232TestResultActivated->setChecked(fb->RS232TestResultActivated);
        cbFlexiBinSorterActivated->setChecked(fb->SorterActivated);
        cbPrintLocBin->setChecked(fb->PrintLocBin);
    }
    // Read from a static member, so it is shown even without a tester object; ApplyFeatures needs
    // Links.TcpTester to change it.
    cbEOTOptions->setChecked(TTestTCPIP::IOEOT.load());
    if (const CQuelmMaster* qm = l.QuelmMaster)
        cbPartialOrFullReelAbortFeature->setChecked(qm->PartialOrFullReelAbortFeature);
    if (const CFlexiBin* fb = l.FlexiBin) {
        // Padded with leading zeros to the width of the entry field, so 42 is shown as "00042".
        // The shorter formats below work alike: 5 becomes "005" with "000" and "05" with "00".
        meditBinFullReachThreshold->setText(FormatFloat("00000", fb->BinFullReachThreshold));
        cbSmartBinActivated->setChecked(fb->SmartBinActivated);
    }
    if (const CDetape* d = l.Detape) {
        cbDetapeActivated->setChecked(d->DetapeActivated);
        meditMaxConsecutiveEmptyPocketBetweenSplice->setText(
            FormatFloat("000", d->MaxConsecutiveEmptyPocketBetweenSplice));
        meditMinConsecutiveEmptyPocketBetweenSplice->setText(
            FormatFloat("000", d->MinConsecutiveEmptyPocketBetweenSplice));
    }
    cbTrolleyExchange->setChecked(Ask(l.TrolleyExchange, false));
    if (const COtherRejectBinSorter* o = l.OtherReject)
        cbOtherRejectOrSpecialBinFeature->setChecked(o->Activated);
    cbActivateTesterFullTcpFeature->setChecked(TTestTCPIP::ActivateTesterFullTcpIpFeature.load());
    if (const CQuelmMaster* qm = l.QuelmMaster) {
        cbQMBinSummaryReportFeature->setChecked(qm->ActivateQMBinSummaryReport);
        cbActivateDunmirFormat->setChecked(qm->ActivateDunmirFormat);
        cbPartialOrFullReelAbortFeatureWithUnitIDInTape->setChecked(
            qm->PartialOrFullReelAbortFeatureWithUnitIDInTape);
        cbForceNewTapeReelScan->setChecked(qm->ForceNewTapeReelScan);
    }
    // Shown from the form's fields, which LoadModuleSettings must have read from the registry
    // beforehand.
    cbActivateTapePocketIndexSignal->setChecked(ActivateTapePocketIndexSignal);
    cbActivateTapeLogFeature->setChecked(ActivateTapeLogFeature);
    if (const COtherRejectBinSorter* o = l.OtherReject) {
        cbOtherRejectOrSpecialBinWtBinScanFeature->setChecked(o->ActivateBinScan);
        cbActivateVisionRejectBinRetest->setChecked(o->ActivateVisionRejectBinRetest);
        cbActivatePurgeBinRetest->setChecked(o->ActivatePurgeBinRetest);
    }
    if (const CBinSorter* s = l.BinSorter)
        cbActivateTestRejectBinRetest->setChecked(s->ActivateTestRejectBinRetest);
    if (const COtherRejectBinSorter* o = l.OtherReject) {
        meditVisionRejectBinRetestPercentageLimit->setText(
            FormatFloat("00", o->VisionRejectBinRetestPercentageLimit));
        meditVisionRejectBinRetestQtyLimit->setText(
            FormatFloat("00", o->VisionRejectBinRetestQtyLimit));
        meditPurgeBinRetestPercentageLimit->setText(
            FormatFloat("00", o->PurgeBinRetestPercentageLimit));
        meditPurgeBinRetestQtyLimit->setText(FormatFloat("00", o->PurgeBinRetestQtyLimit));
    }
    if (const CBinSorter* s = l.BinSorter) {
        meditTestRejectBinRetestPercentageLimit->setText(
            FormatFloat("00", s->TestRejectBinRetestPercentageLimit));
        meditTestRejectBinRetestQtyLimit->setText(
            FormatFloat("00", s->TestRejectBinRetestQtyLimit));
    }
    // The 120 collet or clamper positions of MT1 to MT3, from their block object.
    CommonPages->Collets->Fill();
    if (const CModuleTimer* t = l.ModuleTimer)
        cbActivateReadMcCycleOrTestTimeFromDB98->setChecked(t->ActivateReadMcCycleTestTime.load());
}

// The reverse of FillFeatures: a control shown from an object there is handed to that object's
// setter here, and objects that are not bound are skipped. A feature added to one of the two needs
// its counterpart in the other, and an audit item besides.
bool TfrmModuleSetupForm::ApplyFeatures()
{
    const TModuleSetupFormLinks& l = Links;
    Call(l.SetHostLink, cbSoftwareOrvonet->Checked(), cbSoftwareOrvonetDebug->Checked());
    if (l.SetDualLot) {
        l.SetDualLot(cbSoftwareDualLotMgmt->Checked());
        // The box is set from the state now in force, so it shows the true mode even if the switch
        // was not taken.
        cbSoftwareDualLotMgmt->setChecked(Ask(l.DualLotActive, false));
    }
    if (CQuelmMaster* qm = l.QuelmMaster) {
        qm->SetActivated(cbSoftwareQuelmMaster->Checked());
        qm->SetPreRunEndHandlerClear(cbPreRunEndHandlerClear->Checked());
        qm->SetPreRunEndWtZNStartLot(cbPreRunEndWtZNStartLot->Checked());
    }
    if (CPLCTimersDB* t = l.Timers) {
        int sealing = 0;
        if (TryStrToInt(Trim(txtTimerSealing->Text()), sealing) && sealing >= 0)
            t->SetSealingTime(uint32_t(sealing));
    }
    // The new texts go to the registry only now, because AuditItems has read the old ones from the
    // same values.
    SaveVisionDescriptions();
    if (CFlexiBin* fb = l.FlexiBin) {
        fb->SetActivated(cbFlexiBinActivated->Checked());
        fb->SetRS232TestResultActivated(cbRS232TestResultActivated->Checked());
        fb->SetSorterActivated(cbFlexiBinSorterActivated->Checked());
        fb->SetPrintLocBin(cbPrintLocBin->Checked());
    }
    if (TTestTCPIP* t = l.TcpTester) t->SetIOEOT(cbEOTOptions->Checked());
    if (CQuelmMaster* qm = l.QuelmMaster)
        qm->SetPartialOrFullReelAbortFeature(cbPartialOrFullReelAbortFeature->Checked());
    if (CFlexiBin* fb = l.FlexiBin) {
        fb->SetBinFullReachThreshold(MaskedInt(meditBinFullReachThreshold));
        fb->SetSmartBinActivated(cbSmartBinActivated->Checked());
    }
    if (CDetape* d = l.Detape) {
        d->SetDetapeActivated(cbDetapeActivated->Checked());
        // The setter takes 16 bits, so the number is narrowed first; a three-digit entry such as
        // 999 fits without loss.
        d->SetMaxConsecutiveEmptyPocketBetweenSplice(
            int16_t(MaskedInt(meditMaxConsecutiveEmptyPocketBetweenSplice)));
        d->SetMinConsecutiveEmptyPocketBetweenSplice(
            int16_t(MaskedInt(meditMinConsecutiveEmptyPocketBetweenSplice)));
    }
    Call(l.SetTrolleyExchange, cbTrolleyExchange->Checked());
    if (COtherRejectBinSorter* o = l.OtherReject)
        o->SetActivated(cbOtherRejectOrSpecialBinFeature->Checked());
    if (TTestTCPIP* t = l.TcpTester)
        t->SetActivateTesterFullTcpIpFeature(cbActivateTesterFullTcpFeature->Checked());
    if (CQuelmMaster* qm = l.QuelmMaster) {
        qm->SetActivateQMBinSummaryReport(cbQMBinSummaryReportFeature->Checked());
        qm->SetActivateDunmirFormat(cbActivateDunmirFormat->Checked());
        qm->SetPartialOrFullReelAbortFeatureWithUnitIDInTape(
            cbPartialOrFullReelAbortFeatureWithUnitIDInTape->Checked());
        qm->SetForceNewTapeReelScan(cbForceNewTapeReelScan->Checked());
    }
    if (COtherRejectBinSorter* o = l.OtherReject) {
        o->SetActivateBinScan(cbOtherRejectOrSpecialBinWtBinScanFeature->Checked());
        o->SetActivateVisionRejectBinRetest(cbActivateVisionRejectBinRetest->Checked());
        o->SetActivatePurgeBinRetest(cbActivatePurgeBinRetest->Checked());
    }
    if (CBinSorter* s = l.BinSorter)
        s->SetActivateTestRejectBinRetest(cbActivateTestRejectBinRetest->Checked());
    if (COtherRejectBinSorter* o = l.OtherReject) {
        o->SetVisionRejectBinRetestPercentageLimit(
            MaskedInt(meditVisionRejectBinRetestPercentageLimit));
        o->SetVisionRejectBinRetestQtyLimit(MaskedInt(meditVisionRejectBinRetestQtyLimit));
        o->SetPurgeBinRetestPercentageLimit(MaskedInt(meditPurgeBinRetestPercentageLimit));
        o->SetPurgeBinRetestQtyLimit(MaskedInt(meditPurgeBinRetestQtyLimit));
    }
    if (CBinSorter* s = l.BinSorter) {
        s->SetTestRejectBinRetestPercentageLimit(
            MaskedInt(meditTestRejectBinRetestPercentageLimit));
        s->SetTestRejectBinRetestQtyLimit(MaskedInt(meditTestRejectBinRetestQtyLimit));
    }
    if (CModuleTimer* t = l.ModuleTimer)
        t->SetActivateReadMcCycleTestTime(cbActivateReadMcCycleOrTestTimeFromDB98->Checked());
    return true;
}

void TfrmModuleSetupForm::RuleBoxClick(vcl::TObject* Sender)
{
    // A sender that is no check box gives null and is ignored, so the handler may be attached to
    // other controls without harm.
    if (auto* box = dynamic_cast<vcl::TCheckBox*>(Sender)) moduleSetupRows::RunRule(*this, *box);
}

void TfrmModuleSetupForm::btnBrowseQMShareTapeDatalogPathClick(vcl::TObject*)
{
    AnsiString folder;  // no preset folder
    if (vcl::Dialogs::SelectDirectory("Select a folder", folder))
        editQMShareTapeDatalogPath->setText(folder + "\\");
}

void TfrmModuleSetupForm::btnClearQMShareTapeDatalogPathClick(vcl::TObject*)
{
    // Empties the entry field only; nothing is stored by this press.
    editQMShareTapeDatalogPath->setText("");
}
