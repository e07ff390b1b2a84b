#include "core/GlobalVariable.h"

#include "core/SettingsForms.h"
#include "core/SettingsRows.h"
#include "core/StringTable.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"

using settings::Rows;

using settings::Box;
using settings::FirstForm;
using settings::LoadFirst;
using settings::LoadSecond;
using settings::Message;
using settings::Open;
using settings::SaveFirst;
using settings::SaveSecond;
using settings::SecondForm;
using settings::Show;

namespace {

constexpr const char* kGlobalVariables = "Global Variables";
constexpr const char* kGlobalVariablesRegistry = "Global Variables - Registry";
constexpr const char* kTestData = "Global Variables - Test Data";

}  // namespace

TGlobalVariable::TGlobalVariable(const CStringTable* messages) : messages_(messages) {}

TGlobalVariable::~TGlobalVariable() = default;

const CStringTable& TGlobalVariable::Messages() const
{
    if (messages_) return *messages_;
    static const CStringTable own;
    return own;
}

// ---- default-key writer and start-up ----

void TGlobalVariable::CreateDefaultSettingsKey()
{
    struct Layout {
        const AnsiString& Key;
        const Rows& Values;
    };
    const Layout layout[] = {
        {KeyDefault, settings::DefaultFirstRun()},     {KeySoftware, settings::SoftwareFirstRun()},
        {KeySystemDir, settings::SystemDirFirstRun()}, {KeyApp, settings::AppFirstRun()},
        {KeyLastUseData, settings::LastUseFirstRun()}, {KeyComPort, settings::ComPortFirstRun()},
        {KeyRetest, settings::RetestFirstRun()},
    };
    FirstForm(Messages(), {&CStringTable::GetMsgRegistryNotSetUp1, kGlobalVariables},
              [&](TRegistry& reg) {
                  if (reg.KeyExists(KeyOrvo)) return;
                  reg.CreateKey(KeyOrvo);
                  for (const Layout& group : layout) {
                      Open(reg, group.Key);
                      settings::WriteValues(reg, *this, group.Values);
                      reg.CloseKey();
                  }
              });
}

// ---- DEFAULT ----

bool TGlobalVariable::LoadDefaultSettings()
{
    if (!LoadFirst(*this, Messages(), KeyDefault, settings::DefaultLoadRows(),
                   {&CStringTable::GetMsgRegistryNotSetUp2, kGlobalVariables})) {
        return false;
    }
    LoadActivationSettings();
    return true;
}

bool TGlobalVariable::SaveDefaultSettings()
{
    if (!SaveFirst(*this, Messages(), KeyDefault, settings::DefaultSaveRows(),
                   {&CStringTable::GetMsgRegistryNotSetUp2, kGlobalVariables})) {
        return false;
    }
    SaveActivationSettings();
    return true;
}

bool TGlobalVariable::LoadClampSettings()
{
    return LoadFirst(*this, Messages(), KeyDefault, settings::ClampRows(),
                     {&CStringTable::GetMsgGetClamperStatusProblem, kGlobalVariables});
}

bool TGlobalVariable::LoadTapeStationActivation()
{
    return LoadFirst(*this, Messages(), KeyDefault, settings::TapeStationActivationRows(),
                     {&CStringTable::GetMsgGetTapeStationStatusProblem, kGlobalVariables});
}

bool TGlobalVariable::SaveTapeStationActivation()
{
    return SaveFirst(*this, Messages(), KeyDefault, settings::TapeStationActivationRows(),
                     {&CStringTable::GetMsgSaveTapeStationStatusProblem, kGlobalVariables});
}

// ---- SOFTWARE ----

void TGlobalVariable::LoadActivationSettings()
{
    LoadFirst(*this, Messages(), KeySoftware, settings::ActivationRows(),
              {&CStringTable::GetMsgGetScannerAndTapeLimitsProblem, kGlobalVariablesRegistry});
}

void TGlobalVariable::SaveActivationSettings()
{
    SaveFirst(*this, Messages(), KeySoftware, settings::ActivationRows(),
              {&CStringTable::GetMsgSaveScannerAndTapeLimitsProblem, kGlobalVariablesRegistry});
}

// ---- SYSTEMDIR, App, LastUseData ----

bool TGlobalVariable::LoadSystemDirSettings()
{
    return LoadFirst(*this, Messages(), KeySystemDir, settings::SystemDirRows(),
                     {&CStringTable::GetMsgGetSystemDirProblem, kGlobalVariables});
}

bool TGlobalVariable::SaveSystemDirSettings()
{
    return SaveFirst(*this, Messages(), KeySystemDir, settings::SystemDirRows(),
                     {&CStringTable::GetMsgSaveSystemDirProblem, kGlobalVariables});
}

bool TGlobalVariable::LoadAppSettings()
{
    return LoadFirst(*this, Messages(), KeyApp, settings::AppRows(),
                     {&CStringTable::GetMsgGetAppPathProblem, kGlobalVariables});
}

bool TGlobalVariable::SaveAppSettings()
{
    return SaveFirst(*this, Messages(), KeyApp, settings::AppRows(),
                     {&CStringTable::GetMsgSaveAppPathProblem, kGlobalVariables});
}

bool TGlobalVariable::LoadLastUseData()
{
    return LoadFirst(*this, Messages(), KeyLastUseData, settings::LastUseLoadRows(),
                     {&CStringTable::GetMsgGetLastUsedDataProblem, kGlobalVariables});
}

bool TGlobalVariable::SaveLastUseData()
{
    return SaveFirst(*this, Messages(), KeyLastUseData, settings::LastUseSaveRows(),
                     {&CStringTable::GetMsgSaveLastUsedDataProblem, kGlobalVariables});
}

// ---- COMPORT ----

bool TGlobalVariable::LoadComPortSettings()
{
    return LoadFirst(*this, Messages(), KeyComPort, settings::ComPortRows(),
                     {&CStringTable::GetMsgGetComPortsProblem, kGlobalVariables});
}

bool TGlobalVariable::SaveComPortSettings()
{
    // The tester types in force are the tester links'; the members keep what was loaded.
    auto testerType = [this](TRegistry& reg, const settings::Row& row) {
        int tester = settings::TesterTypeRow(*this, row);
        if (!tester || !TesterLinkType) return false;
        reg.WriteInteger(row.Name, TesterLinkType(tester));
        return true;
    };
    return FirstForm(Messages(), {&CStringTable::GetMsgSaveComPortsProblem, kGlobalVariables},
                     [&](TRegistry& reg) {
                         Open(reg, KeyComPort);
                         settings::SaveRows(reg, *this, settings::ComPortRows(), testerType);
                     });
}

// ---- Retest, TapeSetting, Test, Vision ----

bool TGlobalVariable::LoadRetestSettings()
{
    return LoadFirst(*this, Messages(), KeyRetest, settings::RetestRows(),
                     {&CStringTable::GetMsgGetRetestDataProblem, kGlobalVariables});
}

bool TGlobalVariable::SaveRetestSettings()
{
    return SaveFirst(*this, Messages(), KeyRetest, settings::RetestRows(),
                     {&CStringTable::GetMsgSaveRetestDataProblem, kGlobalVariables});
}

using settings::LoadWithNewKey;

bool TGlobalVariable::LoadTapeSettings()
{
    return LoadWithNewKey(*this, Messages(), KeyTapeSetting, settings::TapeSettingNewKey(),
                          settings::TapeSettingLoadRows(),
                          {&CStringTable::GetMsgGetTapeSettingProblem, kGlobalVariables});
}

bool TGlobalVariable::SaveTapeSettings()
{
    return SaveFirst(*this, Messages(), KeyTapeSetting, settings::TapeSettingSaveRows(),
                     {&CStringTable::GetMsgSaveTapeSettingProblem, kGlobalVariables});
}

bool TGlobalVariable::LoadTestSettings()
{
    return LoadWithNewKey(*this, Messages(), KeyTest, settings::TestNewKey(), settings::TestRows(),
                          {&CStringTable::GetMsgGetTestDataProblem, kTestData});
}

bool TGlobalVariable::SaveTestSettings()
{
    return SaveFirst(*this, Messages(), KeyTest, settings::TestRows(),
                     {&CStringTable::GetMsgSaveTestDataProblem, kTestData});
}

bool TGlobalVariable::LoadVisionSettings()
{
    return LoadSecond(*this, Messages(), HKEY_CURRENT_USER, KeyVision, settings::VisionLoadRows());
}

bool TGlobalVariable::SaveVisionSettings()
{
    return SaveSecond(*this, Messages(), HKEY_CURRENT_USER, KeyVision, settings::VisionSaveRows(),
                      "PC - Vision");
}
