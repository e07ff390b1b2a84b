#include "core/GlobalVariable.h"

#include "core/SettingsRows.h"
#include "core/StringTable.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"

using settings::Rows;

namespace {

using Message = AnsiString (CStringTable::*)() const;

// A failure box: the message table entry and the caption it is shown under.
struct Box {
    Message Text;
    const char* Caption;
};

constexpr const char* kGlobalVariables = "Global Variables";
constexpr const char* kGlobalVariablesRegistry = "Global Variables - Registry";
constexpr const char* kTestData = "Global Variables - Test Data";

void Show(const CStringTable& messages, const Box& box)
{
    vcl::Dialogs::MessageBox((messages.*box.Text)(), box.Caption, vcl::MB_OK);
}

void Open(TRegistry& reg, const AnsiString& key)
{
    if (!reg.OpenKey(key, true)) throw ERegistryException("Failed to open key " + key);
}

// The older form: a registry object with the class library's defaults; everything the body does
// (opening the key with creation allowed, then the values in order) is one guarded block, and
// the first registry failure ends it with the group's box and false. Members treated before the
// failure keep their new values, values written before it stay written.
template <class Body>
bool FirstForm(const CStringTable& messages, const Box& failure, Body body)
{
    TRegistry reg;
    try {
        body(reg);
        reg.CloseKey();
        return true;
    } catch (const ERegistryException&) {
        reg.CloseKey();
        Show(messages, failure);
        return false;
    }
}

// The newer form: full access, the root chosen, the key opened (creating it) before the guarded
// block without testing the result; every value of a load is read or created. A failure returns
// false, after the saver's box when saverCaption is given.
template <class Body>
bool SecondForm(const CStringTable& messages, HKEY root, const AnsiString& key,
                const char* saverCaption, Body body)
{
    TRegistry reg(KEY_ALL_ACCESS);
    reg.setRootKey(root);
    reg.OpenKey(key, true);
    try {
        body(reg);
    } catch (const ERegistryException&) {
        reg.CloseKey();
        if (saverCaption) {
            Show(messages, Box{&CStringTable::GetMsgRegistrySaveFailed, saverCaption});
        }
        return false;
    }
    reg.CloseKey();
    return true;
}

bool LoadFirst(TGlobalVariable& g, const CStringTable& messages, const AnsiString& key,
               const Rows& rows, const Box& failure)
{
    return FirstForm(messages, failure, [&](TRegistry& reg) {
        Open(reg, key);
        settings::LoadRows(reg, g, rows);
    });
}

bool SaveFirst(const TGlobalVariable& g, const CStringTable& messages, const AnsiString& key,
               const Rows& rows, const Box& failure)
{
    return FirstForm(messages, failure, [&](TRegistry& reg) {
        Open(reg, key);
        settings::SaveRows(reg, g, rows);
    });
}

bool LoadSecond(TGlobalVariable& g, const CStringTable& messages, HKEY root, const AnsiString& key,
                const Rows& rows)
{
    return SecondForm(messages, root, key, nullptr,
                      [&](TRegistry& reg) { settings::LoadRows(reg, g, rows); });
}

bool SaveSecond(const TGlobalVariable& g, const CStringTable& messages, HKEY root,
                const AnsiString& key, const Rows& rows, const char* caption)
{
    return SecondForm(messages, root, key, caption,
                      [&](TRegistry& reg) { settings::SaveRows(reg, g, rows); });
}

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

bool TGlobalVariable::LoadSettingsAtStartUp()
{
    struct Step {
        bool (TGlobalVariable::*Load)();
        Box Failure;
    };
    constexpr Message kRetrieve = &CStringTable::GetMsgRegistryRetrieveError;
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
        {&TGlobalVariable::LoadLotInformationSettings,
         {kRetrieve, "KAVRON Production Lot Information"}},
        {&TGlobalVariable::LoadTapeScannerTimeout, {kRetrieve, "KAVRON Tape Scanner Timeout"}},
        {&TGlobalVariable::LoadMachineIdentity,
         {kRetrieve, "KAVRON MachineID and Software Version"}},
        {&TGlobalVariable::LoadReelScanInfoFeature,
         {kRetrieve, "KAVRON Reel Scan Info Software Feature"}},
        {&TGlobalVariable::LoadTapeBplErrorLimit,
         {kRetrieve, "KAVRON Maximum Error Count Allowable Upon Tape BPL Error Software Feature"}},
        {&TGlobalVariable::LoadTapeScannerLogUpload,
         {kRetrieve, "KAVRON Tape Scanner Log Software Feature"}},
        {&TGlobalVariable::LoadUiAutoLogOff,
         {kRetrieve, "KAVRON Ui Auto LogOff For Higher Level Software Feature"}},
        {&TGlobalVariable::LoadNetworkCheckFeature,
         {kRetrieve, "KAVRON - Check Network Present At New Or EndLot Feature"}},
        {&TGlobalVariable::LoadSoftPlcCoreAssignment,
         {kRetrieve, "KAVRON - Processor Core Assignment For SoftPLC"}},
        {&TGlobalVariable::LoadAdvancedLifespanFeature,
         {kRetrieve, "KAVRON - Advanced Lifespan Counter"}},
    };
    CreateDefaultSettingsKey();
    bool all = true;
    for (const Step& step : steps) {
        if ((this->*step.Load)()) continue;
        Show(Messages(), step.Failure);
        all = false;
    }
    return all;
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

bool TGlobalVariable::LoadTapeScannerTimeout()
{
    return LoadSecond(*this, Messages(), HKEY_CURRENT_USER, KeySoftware,
                      settings::TapeScannerTimeoutRows());
}

bool TGlobalVariable::SaveTapeScannerTimeout()
{
    return SaveSecond(*this, Messages(), HKEY_CURRENT_USER, KeySoftware,
                      settings::TapeScannerTimeoutRows(), "Tape Scanner Timeout");
}

bool TGlobalVariable::LoadBucketDrawerSetting()
{
    return LoadSecond(*this, Messages(), HKEY_CURRENT_USER, KeySoftware,
                      settings::BucketDrawerRows());
}

bool TGlobalVariable::SaveBucketDrawerSetting()
{
    return SaveSecond(*this, Messages(), HKEY_CURRENT_USER, KeySoftware,
                      settings::BucketDrawerRows(), "Activate Bucket Drawer");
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

std::vector<std::pair<AnsiString, AnsiString>> TGlobalVariable::ComPortClashes() const
{
    std::vector<std::pair<AnsiString, AnsiString>> clashes;
    const auto& devices = settings::PortDevices();
    for (size_t i = 0; i < devices.size(); ++i) {
        const AnsiString& port = (this->*devices[i].Record).Port;
        if (Trim(port).empty()) continue;
        for (size_t j = i + 1; j < devices.size(); ++j) {
            if (SameText(Trim(port), Trim((this->*devices[j].Record).Port))) {
                clashes.emplace_back(devices[i].Name, devices[j].Name);
            }
        }
    }
    return clashes;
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

namespace {

// The older groups that lay out their own key: a missing key is created with its first values
// and closed again before the load opens it.
bool LoadWithNewKey(TGlobalVariable& g, const CStringTable& messages, const AnsiString& key,
                    const Rows& newKey, const Rows& rows, const Box& failure)
{
    return FirstForm(messages, failure, [&](TRegistry& reg) {
        if (!reg.KeyExists(key)) {
            reg.CreateKey(key);
            Open(reg, key);
            settings::WriteValues(reg, g, newKey);
            reg.CloseKey();
        }
        Open(reg, key);
        settings::LoadRows(reg, g, rows);
    });
}

}  // namespace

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

// ---- LotInformation, MachineID ----

bool TGlobalVariable::LoadLotInformationSettings()
{
    return LoadSecond(*this, Messages(), HKEY_CURRENT_USER, KeyLotInformation,
                      settings::LotInformationRows());
}

bool TGlobalVariable::SaveLotInformationSettings()
{
    return SaveSecond(*this, Messages(), HKEY_CURRENT_USER, KeyLotInformation,
                      settings::LotInformationRows(), "Lot Information");
}

bool TGlobalVariable::LoadMachineIdentity()
{
    return LoadSecond(*this, Messages(), HKEY_CURRENT_USER, KeyMachineID,
                      settings::MachineIdentityRows());
}

bool TGlobalVariable::SaveMachineIdentity()
{
    return SaveSecond(*this, Messages(), HKEY_CURRENT_USER, KeyMachineID,
                      settings::MachineIdentityRows(), "MachineID and Software Version");
}

// ---- machine-wide switches ----

bool TGlobalVariable::LoadReelScanInfoFeature()
{
    return LoadSecond(*this, Messages(), HKEY_LOCAL_MACHINE, settings::kKeyReelScanInfo,
                      settings::ReelScanInfoRows());
}

bool TGlobalVariable::SaveReelScanInfoFeature()
{
    return SaveSecond(*this, Messages(), HKEY_LOCAL_MACHINE, settings::kKeyReelScanInfo,
                      settings::ReelScanInfoRows(), "Reel Scan Info Software Feature");
}

bool TGlobalVariable::LoadTapeBplErrorLimit()
{
    return LoadSecond(*this, Messages(), HKEY_LOCAL_MACHINE, settings::kKeyTapeStationSettings,
                      settings::TapeBplErrorLimitRows());
}

bool TGlobalVariable::SaveTapeBplErrorLimit()
{
    return SaveSecond(*this, Messages(), HKEY_LOCAL_MACHINE, settings::kKeyTapeStationSettings,
                      settings::TapeBplErrorLimitRows(),
                      "Maximum Error Count Allowable Upon Tape Bpl Error");
}

bool TGlobalVariable::LoadTapeScannerLogUpload()
{
    return LoadSecond(*this, Messages(), HKEY_LOCAL_MACHINE, settings::kKeyTapeStation,
                      settings::TapeScannerLogUploadRows());
}

bool TGlobalVariable::SaveTapeScannerLogUpload()
{
    return SaveSecond(*this, Messages(), HKEY_LOCAL_MACHINE, settings::kKeyTapeStation,
                      settings::TapeScannerLogUploadRows(), "Tape Scanner Log Software Feature");
}

bool TGlobalVariable::LoadUiAutoLogOff()
{
    return LoadSecond(*this, Messages(), HKEY_LOCAL_MACHINE, settings::kKeyUiAutoLogOff,
                      settings::UiAutoLogOffRows());
}

bool TGlobalVariable::SaveUiAutoLogOff()
{
    return SaveSecond(*this, Messages(), HKEY_LOCAL_MACHINE, settings::kKeyUiAutoLogOff,
                      settings::UiAutoLogOffRows(),
                      "Ui Auto LogOff For Higher Level Software Feature");
}

bool TGlobalVariable::LoadNetworkCheckFeature()
{
    return LoadSecond(*this, Messages(), HKEY_LOCAL_MACHINE, settings::kKeyKavron,
                      settings::NetworkCheckRows());
}

bool TGlobalVariable::SaveNetworkCheckFeature()
{
    return SaveSecond(*this, Messages(), HKEY_LOCAL_MACHINE, settings::kKeyKavron,
                      settings::NetworkCheckRows(),
                      "Activate Check Network Present At New Or EndLot");
}

bool TGlobalVariable::LoadSoftPlcCoreAssignment()
{
    return LoadSecond(*this, Messages(), HKEY_LOCAL_MACHINE, settings::kKeyKavron,
                      settings::SoftPlcCoreAssignmentRows());
}

bool TGlobalVariable::SaveSoftPlcCoreAssignment()
{
    return SaveSecond(*this, Messages(), HKEY_LOCAL_MACHINE, settings::kKeyKavron,
                      settings::SoftPlcCoreAssignmentRows(),
                      "Activate Processor Core Assignment For SoftPLC");
}

bool TGlobalVariable::LoadAdvancedLifespanFeature()
{
    return LoadSecond(*this, Messages(), HKEY_LOCAL_MACHINE, settings::kKeyLifeSpanCounter,
                      settings::AdvancedLifespanRows());
}

bool TGlobalVariable::SaveAdvancedLifespanFeature()
{
    return SaveSecond(*this, Messages(), HKEY_LOCAL_MACHINE, settings::kKeyLifeSpanCounter,
                      settings::AdvancedLifespanRows(),
                      "Advanced Lifespan Counter Software Feature");
}
