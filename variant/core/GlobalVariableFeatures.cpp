// The variant program's own settings group (the HIWIN tape motors) and its start-up sequence of
// loaders. The groups both programs share are in core/GlobalVariable.cpp.
#include "core/GlobalVariable.h"

#include "core/SettingsForms.h"
#include "core/SettingsRows.h"
#include "core/StringTable.h"

using settings::Box;
using settings::LoadSecond;
using settings::Message;
using settings::SaveSecond;
using settings::Show;

namespace settings {
// GlobalVariableTables.cpp
extern const char* const kKeyHiwinTape;
const Rows& HiwinTapeMotorRows();
}  // namespace settings

namespace {

constexpr const char* kHiwinCaption = "Hiwin Motor - Tape";

}  // namespace

// ---- start-up ----

bool TGlobalVariable::LoadSettingsAtStartUp()
{
    // Pairs a loader with the box shown when it returns false, so a new group joins the start-up
    // with one table entry.
    struct Step {
        bool (TGlobalVariable::*Load)();
        Box Failure;
    };
    constexpr Message kRetrieve = &CStringTable::GetMsgRegistryRetrieveError;
    // Table order is both load order and box order. The entries point at string-table functions
    // rather than hold text, so the table can be static while the wording is fetched through
    // Messages() at each failure.
    static const Step steps[] = {
        {&TGlobalVariable::LoadDefaultSettings, {kRetrieve, "KAVRON_SPCTester"}},
        {&TGlobalVariable::LoadSystemDirSettings, {kRetrieve, "KAVRON_SystemDir"}},
        {&TGlobalVariable::LoadAppSettings, {kRetrieve, "KAVRON_App"}},
        {&TGlobalVariable::LoadLastUseData, {kRetrieve, "KAVRON_LastUse"}},
        {&TGlobalVariable::LoadComPortSettings, {kRetrieve, "KAVRON_ComPort"}},
        {&TGlobalVariable::LoadRetestSettings, {kRetrieve, "KAVRON_Retest"}},
        {&TGlobalVariable::LoadTapeSettings, {kRetrieve, "KAVRON_TapeSetting"}},
        {&TGlobalVariable::LoadTestSettings, {kRetrieve, "KAVRON_Test"}},
        {&TGlobalVariable::LoadVisionSettings,
         {&CStringTable::GetMsgRegistryNotSetUp1, "PC - Vision"}},
        {&TGlobalVariable::LoadHiwinTapeMotorSettings,
         {&CStringTable::GetMsgRegistryNotSetUp1, kHiwinCaption}},
    };
    // Comes first so that the loaders find the values it writes.
    CreateDefaultSettingsKey();
    bool all = true;
    // A failed loader does not end the sequence. If Retest and Vision both fail, the other eight
    // groups are still loaded, this loop shows two boxes, and the result is false.
    for (const Step& step : steps) {
        if ((this->*step.Load)()) continue;
        Show(Messages(), step.Failure);
        all = false;
    }
    return all;
}

// ---- HIWIN tape motors ----

bool TGlobalVariable::LoadHiwinTapeMotorSettings()
{
    // No caption goes in here, unlike in the saver: the start-up loop tells a failed load from the
    // result.
    return LoadSecond(*this, Messages(), HKEY_LOCAL_MACHINE, settings::kKeyHiwinTape,
                      settings::HiwinTapeMotorRows());
}

bool TGlobalVariable::SaveHiwinTapeMotorSettings()
{
    return SaveSecond(*this, Messages(), HKEY_LOCAL_MACHINE, settings::kKeyHiwinTape,
                      settings::HiwinTapeMotorRows(), kHiwinCaption);
}
