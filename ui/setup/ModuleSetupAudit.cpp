// The module setup window's OK: the fields it checks before anything is written, the change
// audit of the station, machine, PLC and timer pages, and the steps that apply and save.
#include "core/GlobalVariable.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Exceptions.h"
#include "plc/PCPLC.h"
#include "plc/PLCSeqResetButton.h"
#include "plc/PLCTimersDB.h"
#include "station/Station.h"
#include "ui/manual/PLCIOCtrl.h"
#include "ui/setup/ModuleSetupForm.h"
#include "ui/setup/ModuleSetupPatterns.h"

#include <string>

namespace {

using F = TfrmModuleSetupForm;
using setupaudit::Item;

using modulesetup::KeptPattern;

const char* Pattern(const char* page) { return modulesetup::PagePattern(page); }

// The item pattern ("Tape %s ") around the label.
AnsiString ItemText(const char* itemPattern, const AnsiString& label)
{
    return setupaudit::Fill(itemPattern, {label});
}

CPLCSeqResetButton* ResetButton() { return frmPLCIOCtrl ? frmPLCIOCtrl->FResetButton : nullptr; }

AnsiString ChoiceText(vcl::TRadioGroup* g)
{
    const int i = g->ItemIndex();
    return i >= 0 && i < g->Items()->Count() ? g->Items()->Strings(i) : AnsiString();
}

// A whole number as the OK handler reads it: decimal with an optional sign.
bool ReadInt(const AnsiString& text, int& value) { return TryStrToInt(Trim(text), value); }

}  // namespace

bool TfrmModuleSetupForm::CheckFields(AnsiString& box, vcl::TTabSheet*& page,
                                      vcl::TWinControl*& focus) const
{
    int value = 0;
    if (!edtErrorResetByte->Text().empty() &&
        (!ReadInt(edtErrorResetByte->Text(), value) || value < 0 ||
         value > CPLCSeqResetButton::MaxErrorResetByte)) {
        box = "Error Reset byte must be number";
        page = ctlTabPLC;
        focus = edtErrorResetByte;
        return false;
    }
    if (!ReadInt(edtARCInfoAvailableByte->Text(), value)) {
        box = "ARC Info Available Signal byte must be number";
        page = ctlTabModuleARC;
        focus = edtARCInfoAvailableByte;
        return false;
    }
    // Letters taken here would send a sealing time of 0 to the soft PLC.
    if (!txtTimerSealing->Text().empty() &&
        (!ReadInt(txtTimerSealing->Text(), value) || value < 0)) {
        box = "Sealing Time must be number";
        page = ctlTabTimers;
        focus = txtTimerSealing;
        return false;
    }
    return CheckSoftwareFields(box, page, focus);
}

std::vector<Item> TfrmModuleSetupForm::AuditItems() const
{
    std::vector<Item> items;
    int order = 0;
    TRegistry reg;
    if (!reg.OpenKey(kModulesKey, true)) throw ERegistryException("Get data from registry fail !");
    // A flag read from the key; a missing value raises before any line is written.
    auto flag = [&](const char* page, const char* itemPattern, const AnsiString& label,
                    const AnsiString& value, bool after) {
        items.push_back(setupaudit::Switch(++order, Pattern(page), ItemText(itemPattern, label),
                                           reg.ReadBool(value), after));
    };
    auto box = [&](const char* page, const char* itemPattern, vcl::TCheckBox* c,
                   const AnsiString& value) {
        flag(page, itemPattern, c->Caption(), value, c->Checked());
    };
    auto choice = [&](const char* page, int before, const AnsiString& beforeText,
                      vcl::TRadioGroup* g) {
        Item i = setupaudit::Text(++order, Pattern(page), ItemText("%s ", g->Caption()), beforeText,
                                  ChoiceText(g));
        i.compare = setupaudit::Compare::Value;
        i.beforeValue = before;
        i.afterValue = g->ItemIndex();
        items.push_back(i);
    };
    auto text = [&](const char* pattern, const char* itemPattern, const AnsiString& label,
                    const AnsiString& value, const AnsiString& after) {
        items.push_back(setupaudit::Text(++order, KeptPattern(pattern),
                                         ItemText(itemPattern, label), reg.ReadString(value),
                                         after));
    };
    const std::string n[] = {"1", "2", "3", "4", "5", "6", "7", "8"};

    for (int i = 0; i < 6; ++i)
        box("TapeStations", "Tape %s ", cbTS[size_t(i)], "TS" + n[i] + "Module");
    box("TapeStations", "%s ", cbTapeMotoriseSealing, "MotoriseTapeSealing");
    choice("TapeStations", reg.ReadInteger("TapePitchType"), PitchTypeShown, rgTapePitchType);
    choice("TapeStations", reg.ReadInteger("TapePlacementType"), PlacementTypeShown,
           rgTapePlacementType);
    for (int i = 0; i < 6; ++i)
        box("Precisors", "Precisor %s ", cbPrecisor[size_t(i)], "Precisor" + n[i]);
    for (int i = 0; i < 4; ++i)
        box("Turners/Orientators", i < 2 ? "Turner %s " : " Turner %s ", cbTurner[size_t(i)],
            "Turner" + n[i]);
    for (int i = 0; i < 4; ++i)
        box("Multi Bin", " MultiBin %s ", cbMultiBin[size_t(i)], "MultiBin" + n[i]);
    for (int i = 0; i < 4; ++i)
        text(Pattern("Multi Bin"), " MultiBin %s ", "MultiBin " + n[i] + " Description",
             "MultiBin" + n[i] + "Desc", edtMultiBin[size_t(i)]->Text());
    for (int i = 0; i < 6; ++i)
        box("Test Stations", i == 0 ? " Test %s " : "Test %s ", cbTest[size_t(i)], "Test" + n[i]);
    const std::pair<vcl::TCheckBox*, const char*> testOptions[] = {
        {cbTestOS, "TestOS"},
        {cbCalibration, "Calibration"},
        {cbTestInputActiveHigh, "TestInputActiveHigh"},
        {cbTestOutputActiveHigh, "TestOutputActiveHigh"},
        {cbTestEOTActiveHigh, "TestEOTActiveHigh"},
        {cbTestResultParallel, "TestResultParallel"},
        {cbTestParity, "TestParity"},
        {cbTestResultMatching, "TestResultMatching"},
        {cbDualPolarity, "DualPolarity"},
        {cbEnableRetest, "EnableRetest"},
    };
    for (const auto& [c, value] : testOptions) box("Test Stations", "%s ", c, value);
    for (int i = 0; i < 8; ++i) box("Vision", "Vision %s ", cbVision[size_t(i)], "Vision" + n[i]);
    box("Vision", "%s ", cbVisionOrientation, "VisionPolarity");
    // The first description has no page in its line.
    text("%s, %s, %s, Module Setup: \"%s\", Before: \"%s\", After: \"%s\"", "%s (Vision)",
         "Vision1 Description", "VisionDesc1", edtVision[0]->Text());
    for (int i = 1; i < 8; ++i)
        text(Pattern("Vision"), "%s ", "Vision" + n[i] + " Description", "VisionDesc" + n[i],
             edtVision[size_t(i)]->Text());
    box("ARC", "%s ", cbArcModule, "ARC");
    text(Pattern("ARC"), "%s ", "ARC Info Available Signal Byte", "ARCInfoAvailableSignalByte",
         edtARCInfoAvailableByte->Text());
    {
        Item i = setupaudit::Text(++order, Pattern("ARC"),
                                  ItemText("%s ", "ARC Info Available Signal Bit"), ARCBitShown,
                                  cbARCInfoAvailableBit->Text());
        i.compare = setupaudit::Compare::Value;
        i.beforeValue = reg.ReadInteger("ARCInfoAvailableSignalBit");
        i.afterValue = cbARCInfoAvailableBit->ItemIndex();
        items.push_back(i);
    }
    const std::pair<vcl::TCheckBox*, const char*> others[] = {
        {cbTransferSt, "TransferSt"}, {cbLinearMotor, "LinearMotor"},
        {cbLaser, "Laser"},           {cbBinSortA, "BinSortA"},
        {cbBinSortB, "BinSortB"},     {cbClearBinMT1, "ClearBinMT1"},
    };
    for (const auto& [c, value] : others) box("Others", "%s ", c, value);
    box("PLC", "%s ", chkboxActivateContinueLot, "ContinueLotCommand");
    choice("PLC", reg.ReadInteger("MCResult"), MCResultShown, rgMCResult);
    choice("Machine Mode", reg.ReadInteger("MachineMode"), MachineModeShown, grpMachineMode);
    reg.CloseKey();

    // From memory on.
    choice("Machine Type", StationMain() ? StationMain()->MachineType.load() : 0, MachineTypeShown,
           grpMachineType);
    const CPLCSeqResetButton* button = ResetButton();
    items.push_back(
        setupaudit::Switch(++order, Pattern("PLC"), ItemText("%s ", "Error Reset Activation"),
                           button && button->IsActivated(), chkboxErrorResetActivate->Checked()));
    int typed = 0;
    ++order;
    if (button && ReadInt(edtErrorResetByte->Text(), typed)) {
        Item i = setupaudit::Number(order, Pattern("PLC"), "Error Reset Byte",
                                    button->ErrorResetByte.load(), typed);
        i.before += ' ';
        items.push_back(i);
    }
    {
        const int bit = button ? int(button->GetErrorResetBit()) : 0;
        Item i = setupaudit::Text(++order, Pattern("PLC"), "Error Reset Bit",
                                  ErrorResetBitShown + " ", cbErrorResetBit->Text());
        i.compare = setupaudit::Compare::Value;
        i.beforeValue = bit;
        i.afterValue = cbErrorResetBit->ItemIndex();
        items.push_back(i);
    }
    int sealing = 0;
    if (!ReadInt(txtTimerSealing->Text(), sealing)) sealing = 0;
    const CPLCTimersDB* timers = StationMain() ? StationMain()->PLCTimersDB.get() : nullptr;
    items.push_back(setupaudit::Number(++order, Pattern("Timers"),
                                       ItemText("%s ", "Sealing Time (For Old M/C)"),
                                       timers ? timers->SealingTime : 0, sealing));
    AddSoftwareAuditItems(items, order);
    return items;
}

// ---- Apply ----

bool TfrmModuleSetupForm::ApplyAll()
{
    TGlobalVariable* g = StationMain() ? StationMain()->GlobalVar.get() : nullptr;
    // Error reset: an empty byte leaves the button as it is.
    CPLCSeqResetButton* button = ResetButton();
    int byte = 0;
    if (button && ReadInt(edtErrorResetByte->Text(), byte)) {
        button->SetErrorResetByte(byte);
        if (cbErrorResetBit->ItemIndex() >= 0)
            button->SetErrorResetBit(unsigned(cbErrorResetBit->ItemIndex()));
        button->SetActivated(chkboxErrorResetActivate->Checked());
    }
    // A station taken out of the machine is no longer active on the tape pages.
    if (g) {
        bool* const active[] = {&g->ActivatedTS1, &g->ActivatedTS2, &g->ActivatedTS3,
                                &g->ActivatedTS4, &g->ActivatedTS5, &g->ActivatedTS6};
        for (int i = 0; i < 6; ++i)
            if (!cbTS[size_t(i)]->Checked()) *active[i] = false;
    }
    if (!cbTapeMotoriseSealing->Checked())
        if (TPCPLC* link = Link()) link->MotorisedSealing = false;
    if (g && !g->SaveTapeStationActivation()) return false;
    if (!SaveModuleRegistry()) return false;
    if (StationMain()) {
        if (grpMachineType->ItemIndex() >= 0)
            StationMain()->MachineType = grpMachineType->ItemIndex();
        if (!StationMain()->WriteMachineRegistry()) return false;
    }
    int sealing = 0;
    if (!ReadInt(txtTimerSealing->Text(), sealing)) sealing = 0;
    if (StationMain() && StationMain()->PLCTimersDB)
        StationMain()->PLCTimersDB->SetSealingTime(uint32_t(sealing));
    if (!SaveVisionDescriptions()) {
        vcl::Dialogs::MessageBox("Save data to registry fail !", "Module Setup",
                                 vcl::MB_OK | vcl::MB_ICONERROR);
        return false;
    }
    if (StationMain() && grpCustomerID->ItemIndex() >= 0) {
        StationMain()->CustomerID = grpCustomerID->ItemIndex();
        if (!StationMain()->WriteMachineRegistry()) return false;
    }
    return ApplySoftware();
}
