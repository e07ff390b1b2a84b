// The module switches of the module setup window: their controls, their registry key
// ("Software\KAVRON\Modules" under HKEY_CURRENT_USER) and the DB1 option flags they give the
// PLC link. One table says, for each value, its control, what a fresh key holds and what the
// loader does when the value is missing; one more says which flag each control sets.
#include "core/GlobalVariable.h"
#include "links/tester/Tester.h"
#include "platform/registry/Registry.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PCPLC.h"
#include "station/Station.h"
#include "ui/setup/ModuleKey.h"
#include "ui/setup/ModuleSetupFlags.h"
#include "ui/setup/VisionDescriptions.h"
#include "ui/setup/ModuleSetupForm.h"

#include <cstring>
#include <exception>
#include <mutex>
#include <string>

namespace {

using F = TfrmModuleSetupForm;
using modulesetup::Flag;
using modulesetup::FlagRow;
using modulesetup::kPitchFlags;
using modulesetup::kPlacementFlags;
using modulesetup::kTestStationFlags;
using modulesetup::kVisionFlags;

// A control's index: a radio group's or a combo box's.
int IndexOf(vcl::TComponent* c)
{
    // A component of another type, or a null one, fails both casts and ends in -1, the value the
    // VCL also uses for "nothing selected". A caller can't tell the two cases apart.
    if (auto* rg = dynamic_cast<vcl::TRadioGroup*>(c)) return rg->ItemIndex();
    if (auto* cb = dynamic_cast<vcl::TComboBox*>(c)) return cb->ItemIndex();
    return -1;
}
// Counterpart of IndexOf for the same two control types. For another type or a null pointer both
// casts fail and nothing is changed or reported.
void SetIndex(vcl::TComponent* c, int index)
{
    if (auto* rg = dynamic_cast<vcl::TRadioGroup*>(c)) rg->setItemIndex(index);
    if (auto* cb = dynamic_cast<vcl::TComboBox*>(c)) cb->setItemIndex(index);
}
// Text of the current choice. The load uses it to note what a control shows.
AnsiString ItemText(vcl::TComponent* c)
{
    // The index is tested against both ends before Strings() is read, so a radio group without a
    // selection (-1) gives an empty string. With four items, 0 to 3 give their text.
    if (auto* rg = dynamic_cast<vcl::TRadioGroup*>(c))
        return rg->ItemIndex() >= 0 && rg->ItemIndex() < rg->Items()->Count()
                   ? rg->Items()->Strings(rg->ItemIndex())
                   : AnsiString();
    // A combo box gives its Text, not the item behind its index, so a typed text would come back
    // too.
    if (auto* cb = dynamic_cast<vcl::TComboBox*>(c)) return cb->Text();
    return {};
}

// The form's controls behind the key's values, found by their design names.
class FormControls : public modulekey::Controls {
public:
    // Keeps a reference, not a copy, so the form must outlive this object. Load and Save build it
    // for one call.
    explicit FormControls(const F& form) : form_(form) {}
    // The lookup is by design name, the string each row gets in AddModuleRows. Renaming a control
    // there means changing the registry table and the flag tables too, since the compiler can't
    // see the link. The returned pointer is not const, which lets the setters work through a const
    // form.
    vcl::TComponent* C(const std::string& control) const { return form_.FindComponent(control); }
    bool Checked(const std::string& control) const override
    {
        // The cast result is used directly, so the name must belong to a check box on this form.
        // The same rule holds for SetChecked, and for the text methods with an edit.
        return dynamic_cast<vcl::TCheckBox*>(C(control))->Checked();
    }
    void SetChecked(const std::string& control, bool on) override
    {
        dynamic_cast<vcl::TCheckBox*>(C(control))->setChecked(on);
    }
    // Goes through IndexOf, so a table row may name a radio group or a combo box without saying
    // which.
    int Index(const std::string& control) const override { return IndexOf(C(control)); }
    // The leading :: is needed: inside the class the member SetIndex hides the free function of
    // the same name, which takes a component instead of a name.
    void SetIndex(const std::string& control, int index) override { ::SetIndex(C(control), index); }
    AnsiString Text(const std::string& control) const override
    {
        return dynamic_cast<vcl::TEdit*>(C(control))->Text();
    }
    void SetText(const std::string& control, const AnsiString& text) override
    {
        dynamic_cast<vcl::TEdit*>(C(control))->setText(text);
    }

private:
    const F& form_;
};

// Each row pairs a check box's design name with the flag name that Flag() looks up in
// ApplyModuleFlags. Stations count from 1 in the control names but the multi-bin flags are indexed
// from 0, so cbMultiBin3 sets MultiBinStationFitted[2].
const FlagRow kModuleFlags[] = {
    {"cbArcModule", "ReelChangerModule"},
    {"cbPrecisor1", "Precisor1Fitted"},
    {"cbPrecisor2", "Precisor2Fitted"},
    {"cbPrecisor3", "Precisor3Fitted"},
    {"cbPrecisor4", "Precisor4Fitted"},
    {"cbPrecisor5", "Precisor5Fitted"},
    {"cbPrecisor6", "Precisor6Fitted"},
    {"cbTurner1", "Turner1Fitted"},
    {"cbTurner2", "Turner2Fitted"},
    {"cbTurner3", "Turner3Fitted"},
    {"cbTurner4", "Turner4Fitted"},
    {"cbMultiBin1", "MultiBinStationFitted[0]"},
    {"cbMultiBin2", "MultiBinStationFitted[1]"},
    {"cbMultiBin3", "MultiBinStationFitted[2]"},
    {"cbMultiBin4", "MultiBinStationFitted[3]"},
    {"cbTransferSt", "TransferStation"},
    {"cbLinearMotor", "LinearMotor"},
    {"cbLaser", "LaserMarking"},
    {"cbBinSortA", "BinSorterA"},
    {"cbBinSortB", "BinSorterB"},
    {"cbClearBinMT1", "ClearBinMT1"},
};
// Kept apart from kModuleFlags because ApplyModuleFlags sets these after the pitch and placement
// flags.
const FlagRow kLastModuleFlags[] = {
    {"cbTapeMotoriseSealing", "MotorisedSealing"},
    {"cbDisableTurretA", "TurretSideADisabled"},
    {"cbDisableTurretB", "TurretSideBDisabled"},
};

}  // namespace

// Appends the design rows of the switches to the caller's list. Each group box is appended before
// the rows that name it as parent; keep that order when adding controls. The design names given
// here are the keys that the registry and flag tables use.
void TfrmModuleSetupForm::AddModuleRows(std::vector<vcl::design::Row<F>>& rows)
{
    using namespace vcl;
    // A check box of fixed size, 300 by 22, tied to its form member. The row becomes the last one
    // in the list, which the later rows.back() calls rely on.
    auto box = [&](TCheckBox* F::*member, const char* name, const char* parent, const char* caption,
                   int x, int y) {
        rows.push_back(design::MakeMemberRow<TCheckBox>(member, name)
                           .In(parent)
                           .Caption(caption)
                           .Bounds(x, y, 300, 22));
    };
    // Takes no member pointer: these groups are needed here just as parents, by name.
    auto group = [&](const char* name, const char* parent, const char* caption, int x, int y, int w,
                     int h) {
        rows.push_back(
            design::MakeRow<TGroupBox, F>(name).In(parent).Caption(caption).Bounds(x, y, w, h));
    };
    auto radio = [&](TRadioGroup* F::*member, const char* name, const char* parent,
                     const char* caption, std::vector<const char*> items, int x, int y, int w,
                     int h) {
        // The Init callback captures the item list by value, because the parameter ends with this
        // call while the callback is stored in the row. The pointers inside the copy stay valid,
        // since the callers pass string literals.
        rows.push_back(design::MakeMemberRow<TRadioGroup>(member, name)
                           .In(parent)
                           .Caption(caption)
                           .Bounds(x, y, w, h)
                           .Init([items](TRadioGroup& g) {
                               for (const char* item : items) g.Items()->Add(item);
                           }));
    };
    // Fills a combo box with "0" to "7", so the item index is the bit number itself: index 5 is
    // bit 5. The drop-down list style rules out typed text.
    auto bits = [](TComboBox& c) {
        c.setStyle(csDropDownList);
        for (int b = 0; b < 8; ++b) c.Items()->Add(std::to_string(b));
    };

    // Tape Stations.
    group("grpTapeStationsModule", "ctlTabTapeStations", "Tape Stations Module in Use", 8, 8, 200,
          190);
    // One row per station, with n counting from 1: box 1 sits at 4 + 26 = 30 and box 6 at 4 + 156
    // = 160, whose lower edge, 182, still fits the group's height of 190.
    rows.push_back(VCL_ROWS(cbTS, "cbTS#", 1, 6)
                       .In("grpTapeStationsModule")
                       .Caption("Station No #")
                       .Init([](TCheckBox& c, int n) { c.SetBounds(12, 4 + 26 * n, 150, 22); }));
    group("grpMotoriseTapeSealing", "ctlTabTapeStations", "Motorise TapeSealing", 8, 206, 200, 56);
    box(&F::cbTapeMotoriseSealing, "cbTapeMotoriseSealing", "grpMotoriseTapeSealing",
        "Activate Motorise Sealing", 12, 24);
    // The order of the items matters. ApplyModuleFlags compares the item index with the position
    // in kPitchFlags, so a new or moved item needs the same change there.
    radio(&F::rgTapePitchType, "rgTapePitchType", "ctlTabTapeStations", "Pitch Type",
          {"1 (4mm)", "2 (8mm)", "3 (12mm)", "X (X mm)"}, 220, 8, 160, 130);
    // The same rule as for the pitch types, here with kPlacementFlags.
    radio(&F::rgTapePlacementType, "rgTapePlacementType", "ctlTabTapeStations", "Placement Type",
          {"Down-Index-Up", "Down-Up-Index"}, 220, 146, 160, 80);
    rows.push_back(VCL_ROW(cbDebugMode)
                       .In("ctlTabTapeStations")
                       .Caption("Debug Mode")
                       .Visible(false)
                       .Bounds(8, 270, 150, 22));

    // Precisors, turners, multi-bin.
    rows.push_back(VCL_ROWS(cbPrecisor, "cbPrecisor#", 1, 6)
                       .In("ctlTabPrecisors")
                       .Caption("Station No #")
                       .Init([](TCheckBox& c, int n) { c.SetBounds(12, 26 * n, 150, 22); }));
    // The numbered names, cbTurner1 to cbTurner4, must match the rows of kModuleFlags, as must
    // those of the precisors and the multi-bin boxes.
    rows.push_back(VCL_ROWS(cbTurner, "cbTurner#", 1, 4)
                       .In("ctlTabTurners")
                       .Caption("Station No #")
                       .Init([](TCheckBox& c, int n) { c.SetBounds(12, 26 * n, 150, 22); }));
    rows.push_back(VCL_ROWS(cbMultiBin, "cbMultiBin#", 1, 4)
                       .In("ctlTabMultiBin")
                       .Caption("Station No #")
                       .Init([](TCheckBox& c, int n) { c.SetBounds(12, 26 * n, 150, 22); }));
    rows.push_back(
        VCL_ROWS(edtMultiBin, "edtMultiBin#", 1, 4).In("ctlTabMultiBin").Init([](TEdit& e, int n) {
            // Uses the same top, 26 * n, as the check box of station n, so each text stands beside
            // its own box, which ends at 12 + 150 = 162.
            e.SetBounds(170, 26 * n, 200, 22);
        }));

    // Test stations and their interface.
    rows.push_back(VCL_ROWS(cbTest, "cbTest#", 1, 6)
                       .In("ctlTabTestStations")
                       .Caption("Station No #")
                       .Init([](TCheckBox& c, int n) { c.SetBounds(12, 26 * n, 150, 22); }));
    // Placed below the six station boxes, the last of which ends at 26 * 6 + 22 = 178.
    box(&F::cbTestOS, "cbTestOS", "ctlTabTestStations", "Open/ Short Station", 12, 190);
    box(&F::cbCalibration, "cbCalibration", "ctlTabTestStations", "Calibration", 12, 216);
    group("grpTestersInterfaceSetup", "ctlTabTestStations", "Testers Interface Setup", 330, 8, 260,
          250);
    // Member pointers and captions; the design names are in interfaceNames below. The two arrays
    // are joined by position, so a box must be added or moved in both at the same place.
    const std::pair<TCheckBox * F::*, const char*> interfaceBoxes[] = {
        {&F::cbTestInputActiveHigh, "Input Active High"},
        {&F::cbTestOutputActiveHigh, "Output Active High"},
        {&F::cbTestEOTActiveHigh, "EOT Active High"},
        {&F::cbTestResultParallel, "Parallel Result"},
        {&F::cbTestParity, "Parity Check Result"},
        {&F::cbTestResultMatching, "Result Matching"},
        {&F::cbDualPolarity, "Dual Polarity Test Program"},
        {&F::cbEnableRetest, "Enable Retest"},
    };
    const char* const interfaceNames[] = {
        "cbTestInputActiveHigh", "cbTestOutputActiveHigh", "cbTestEOTActiveHigh",
        "cbTestResultParallel",  "cbTestParity",           "cbTestResultMatching",
        "cbDualPolarity",        "cbEnableRetest",
    };
    // The loop runs over the size of the first array and indexes the second with the same i, so
    // both need the same length. Box 0 sits at 24 and box 7 at 24 + 189 = 213.
    for (size_t i = 0; i < std::size(interfaceBoxes); ++i)
        box(interfaceBoxes[i].first, interfaceNames[i], "grpTestersInterfaceSetup",
            interfaceBoxes[i].second, 12, 24 + 27 * int(i));

    // Vision.
    group("grpVisionInUse", "ctlTabVision", "Vision in Use", 8, 8, 420, 270);
    // Vision station n sits at 26 * n - 4, from 22 for the first to 204 for the eighth, and its
    // description below uses the same formula to stay level with it.
    rows.push_back(VCL_ROWS(cbVision, "cbVision#", 1, 8)
                       .In("grpVisionInUse")
                       .Caption("Station No #")
                       .Init([](TCheckBox& c, int n) { c.SetBounds(12, 26 * n - 4, 130, 22); }));
    // These eight edits form the edtVision array, which is loaded and saved apart from the other
    // switches by LoadVisionDescriptions and SaveVisionDescriptions.
    rows.push_back(
        VCL_ROWS(edtVision, "edtVision#", 1, 8).In("grpVisionInUse").Init([](TEdit& e, int n) {
            e.SetBounds(150, 26 * n - 4, 250, 22);
        }));
    box(&F::cbVisionOrientation, "cbVisionOrientation", "ctlTabVision", "Orientation", 12, 290);

    // Others.
    box(&F::cbTransferSt, "cbTransferSt", "ctlTabOthers", "Transfer Station", 12, 16);
    box(&F::cbLinearMotor, "cbLinearMotor", "ctlTabOthers", "Linear Motor", 12, 42);
    box(&F::cbLaser, "cbLaser", "ctlTabOthers", "Laser Marking", 12, 68);
    box(&F::cbBinSortA, "cbBinSortA", "ctlTabOthers", "Bin Sorter A", 12, 94);
    box(&F::cbBinSortB, "cbBinSortB", "ctlTabOthers", "Bin Sorter B", 12, 120);
    box(&F::cbClearBinMT1, "cbClearBinMT1", "ctlTabOthers", "Clear Bin MT1", 12, 146);

    // Machine Type.
    radio(&F::grpMachineType, "grpMachineType", "ctlTabMachineType", "Machine Type",
          {"R61 / RV61 (A1-A64, A1-A128)", "Twin RV (A1-A64, B1-B64)",
           "R61 - Duplicate drawer A to B (A1-A64, B1-B64)", "RV71 (A1-A20 or A1 - A32)",
           "RP85 (A1-A256)", "RP85 Duplicate Drawer A to B (A1-A128, B1-B128)"},
          8, 8, 380, 190);
    // rows.back() is the radio group appended just above. A row put between the two statements
    // would take the click handler instead.
    rows.back().OnClick(&F::grpMachineTypeClick);
    radio(&F::grpMachineMode, "grpMachineMode", "ctlTabMachineType", "Machine Capability",
          {"FT (Sorter Only)", "FC (Taper Only)", "FTFC (Sort And Tape)"}, 400, 8, 250, 110);
    rows.back().OnClick(&F::grpMachineModeClick);
    radio(&F::grpCustomerID, "grpCustomerID", "ctlTabMachineType", " Customer ID Selection ",
          {"0 (Default: Factory)", "1"}, 400, 126, 250, 80);
    rows.back().OnClick(&F::grpCustomerIDClick);

    // Module-ARC.
    box(&F::cbArcModule, "cbArcModule", "ctlTabModuleARC", "Activate ARC Module", 12, 16);
    group("grpARCInfoAvailableSignal", "ctlTabModuleARC", "Info Available Signal", 8, 48, 250, 60);
    rows.push_back(VCL_ROW_OF(TLabel, "lblARCInfoAvailableQ")
                       .In("grpARCInfoAvailableSignal")
                       .Caption("Q")
                       .Bounds(12, 28, 14, 18));
    rows.push_back(
        VCL_ROW(edtARCInfoAvailableByte).In("grpARCInfoAvailableSignal").Bounds(30, 24, 60, 22));
    rows.push_back(VCL_ROW(cbARCInfoAvailableBit)
                       .In("grpARCInfoAvailableSignal")
                       .Bounds(110, 24, 60, 22)
                       .Init(bits));

    // PLC.
    group("grpContinueLotCommand", "ctlTabPLC", "Continue Lot Command", 8, 8, 250, 56);
    rows.push_back(VCL_ROW(chkboxActivateContinueLot)
                       .In("grpContinueLotCommand")
                       .Caption("Activate")
                       .Hint("If activated, send \"LA\" to PLC")
                       .Bounds(12, 24, 150, 22));
    // The text of the chosen item, "99" or "9999", is what LoadModuleRegistry keeps in
    // MCResultShown, so the captions here are data as well as display.
    radio(&F::rgMCResult, "rgMCResult", "ctlTabPLC", "MC Result", {"99", "9999"}, 8, 72, 250, 70);
    group("grpErrorReset", "ctlTabPLC", "Error Reset", 270, 8, 280, 90);
    rows.push_back(VCL_ROW_OF(TLabel, "lblErrorResetI")
                       .In("grpErrorReset")
                       .Caption("I")
                       .Bounds(12, 28, 14, 18));
    rows.push_back(VCL_ROW(edtErrorResetByte).In("grpErrorReset").Bounds(30, 24, 60, 22));
    rows.push_back(VCL_ROW(cbErrorResetBit).In("grpErrorReset").Bounds(110, 24, 60, 22).Init(bits));
    rows.push_back(VCL_ROW(chkboxErrorResetActivate)
                       .In("grpErrorReset")
                       .Caption("Activate")
                       .Bounds(12, 56, 150, 22));
    rows.push_back(VCL_ROW(btnRegisterDB)
                       .In("ctlTabPLC")
                       .Caption("Register DB")
                       .Bounds(270, 110, 120, 30)
                       .OnClick(&F::btnRegisterDBClick));

    // Timers.
    rows.push_back(VCL_ROW_OF(TLabel, "lblTimerSealing")
                       .In("ctlTabTimers")
                       .Caption("Sealing Time (ms)")
                       .Bounds(12, 20, 120, 18));
    rows.push_back(VCL_ROW(txtTimerSealing)
                       .In("ctlTabTimers")
                       .Hint("Old version, use new version for latest PLC prog")
                       .ShowHint(true)
                       .Bounds(140, 16, 80, 22));

    // Maintenance 1.
    rows.push_back(VCL_ROW(grpTurretMaintenance)
                       .In("ctlTabMaintenance1")
                       .Caption("Turret Maintenance")
                       .Bounds(8, 8, 300, 90));
    box(&F::cbDisableTurretA, "cbDisableTurretA", "grpTurretMaintenance", "Disable Turret Side A",
        12, 24);
    // Both turret boxes share FeatureBoxClick, so the handler has to work for either side.
    rows.back().OnClick(&F::FeatureBoxClick);
    box(&F::cbDisableTurretB, "cbDisableTurretB", "grpTurretMaintenance", "Disable Turret Side B",
        12, 54);
    rows.back().OnClick(&F::FeatureBoxClick);
    rows.push_back(VCL_ROW(lblTurretNote1)
                       .In("ctlTabMaintenance1")
                       .Caption("Only one turret side can be disabled at a time.")
                       .Bounds(8, 110, 400, 18));
    rows.push_back(VCL_ROW(lblTurretNote2)
                       .In("ctlTabMaintenance1")
                       .Caption("The setting takes effect after KAVRON is launched again.")
                       .Bounds(8, 132, 400, 18));
}

// ---- Registry ----

bool TfrmModuleSetupForm::CreateDefaultModuleRegistry()
{
    try {
        TRegistry reg;
        // An existing key is left alone, so stored settings are not overwritten by defaults.
        // Single values missing from such a key are dealt with by the load.
        if (reg.KeyExists(kModulesKey)) return true;
        // The second argument lets OpenKey create the key. A refusal is turned into an exception
        // so that it ends in the same message as a failed write.
        if (!reg.OpenKey(kModulesKey, true)) throw ERegistryException("cannot create the key");
        modulekey::WriteDefaults(reg);
        return true;
    } catch (const std::exception&) {
        vcl::Dialogs::MessageBox("Application's registry not properly set up !",
                                 "Module Setup - Registry Setup", vcl::MB_OK | vcl::MB_ICONERROR);
        return false;
    }
}

// Fills the controls from the registry and then notes the texts they show. It returns false, after
// a message, if the key can't be opened or a read throws.
bool TfrmModuleSetupForm::LoadModuleRegistry()
{
    bool loaded = true;
    try {
        TRegistry reg;
        // Opens with create, so a missing key is not an error here: it is made empty, and each
        // value then follows its rule for a missing value.
        if (!reg.OpenKey(kModulesKey, true)) throw ERegistryException("cannot open the key");
        FormControls controls(*this);
        modulekey::Load(reg, controls);
    } catch (const std::exception&) {
        vcl::Dialogs::MessageBox("Get data from registry fail !", "Module Setup - Get Registry",
                                 vcl::MB_OK | vcl::MB_ICONERROR);
        loaded = false;
    }
    // These run after a failed load too, so the noted texts match what the controls show at that
    // point, whether or not it came from the registry. A group with no selection gives an empty
    // text.
    PitchTypeShown = ItemText(rgTapePitchType);
    PlacementTypeShown = ItemText(rgTapePlacementType);
    MCResultShown = ItemText(rgMCResult);
    MachineModeShown = ItemText(grpMachineMode);
    ARCBitShown = ItemText(cbARCInfoAvailableBit);
    return loaded;
}

// Writes the state of the controls to the key, the reverse of LoadModuleRegistry. The texts noted
// by the load are not updated here.
bool TfrmModuleSetupForm::SaveModuleRegistry()
{
    try {
        TRegistry reg;
        if (!reg.OpenKey(kModulesKey, true)) throw ERegistryException("cannot open the key");
        // The temporary FormControls lives until the end of this statement, which covers the whole
        // call.
        modulekey::Save(reg, FormControls(*this));
        return true;
    } catch (const std::exception&) {
        vcl::Dialogs::MessageBox("Save data to registry fail !", "Module Setup",
                                 vcl::MB_OK | vcl::MB_ICONERROR);
        return false;
    }
}

bool TfrmModuleSetupForm::LoadVisionDescriptions()
{
    // Uses the same key as the switches but a path of its own, so a caller that wants the whole
    // page must call both loads. Saving is split the same way.
    return modulesetup::LoadVisionDescriptions(kModulesKey, edtVision);
}

bool TfrmModuleSetupForm::SaveVisionDescriptions()
{
    return modulesetup::SaveVisionDescriptions(kModulesKey, edtVision);
}

// ---- Option flags ----

void TfrmModuleSetupForm::ApplyTestStationFlags()
{
    // Without a link the flags are skipped, but the testers further down are still served.
    TPCPLC* link = Link();
    if (link) {
        // Held for the flags alone. The block ends before the testers are touched, so the link's
        // exchange does not wait for that part.
        std::lock_guard lock(link->OptionsLock);
        // A flag name that Flag() does not resolve is skipped, and the rest of the table is still
        // applied.
        for (const FlagRow& row : kTestStationFlags)
            if (auto* flag = Flag(*link, row.flag))
                *flag = dynamic_cast<vcl::TCheckBox*>(FindComponent(row.control))->Checked();
    }
    // The serial testers in use take the dual-polarity program; the others keep theirs.
    TGlobalVariable* g = StationMain() ? StationMain()->GlobalVar.get() : nullptr;
    if (!frmTester || !g) return;
    // Testers and their in-use switches are joined by position. With ActivateTesterNo2 off, index
    // 1 is passed over and Tester2 keeps its present setting.
    TMC300B* const links[] = {frmTester->Tester1, frmTester->Tester2, frmTester->Tester3};
    const bool inUse[] = {g->ActivateTesterNo1, g->ActivateTesterNo2, g->ActivateTesterNo3};
    for (int i = 0; i < 3; ++i)
        if (links[i] && inUse[i]) links[i]->DualPolarityTestProgram = cbDualPolarity->Checked();
}

// Copies the vision, module, pitch, placement and turret switches from the controls into the
// link's options. It reads the controls, not the registry, so unsaved changes on the form count as
// well.
void TfrmModuleSetupForm::ApplyModuleFlags()
{
    TPCPLC* link = Link();
    if (!link) return;
    // One set: the exchange never packs half of it.
    std::lock_guard lock(link->OptionsLock);
    // Writes one table row. It expects the lock to be held already, and must not take it again,
    // because std::mutex is not recursive.
    auto set = [&](const FlagRow& row) {
        if (auto* flag = Flag(*link, row.flag))
            *flag = dynamic_cast<vcl::TCheckBox*>(FindComponent(row.control))->Checked();
    };
    for (const FlagRow& row : kVisionFlags) set(row);
    for (const FlagRow& row : kModuleFlags) set(row);
    // Turns one choice into a set of flags of which at most one is on. Index 1 sets the second
    // flag and clears the others; with no selection (-1) all are cleared.
    for (int i = 0; i < int(std::size(kPitchFlags)); ++i)
        if (auto* flag = Flag(*link, kPitchFlags[i])) *flag = rgTapePitchType->ItemIndex() == i;
    for (int i = 0; i < int(std::size(kPlacementFlags)); ++i)
        if (auto* flag = Flag(*link, kPlacementFlags[i]))
            *flag = rgTapePlacementType->ItemIndex() == i;
    for (const FlagRow& row : kLastModuleFlags) set(row);
}
