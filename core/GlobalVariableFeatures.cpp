// The settings groups only the primary program has, and its start-up sequence of loaders. The
// groups both programs share are in GlobalVariable.cpp; the variant's own are in its copy of
// this file.
#include "core/GlobalVariable.h"

#include "core/SettingsForms.h"
#include "core/SettingsRows.h"
#include "core/StringTable.h"

using settings::Box;
using settings::LoadSecond;
using settings::Message;
using settings::SaveSecond;
using settings::Show;

// ---- start-up ----

bool TGlobalVariable::LoadSettingsAtStartUp()
{
    // A loader is held as a pointer to member, so the table names no object and the call is made
    // on this. Failure is the box for a false result.
    struct Step {
        bool (TGlobalVariable::*Load)();
        Box Failure;
    };
    // Kept as a pointer to the string table's getter rather than as finished text. The vision step
    // is the one entry with another message.
    constexpr Message kRetrieve = &CStringTable::GetMsgRegistryRetrieveError;
    // Table order is load order, and so also the order in which boxes appear. A new start-up group
    // needs an entry here as well as its loader. The array holds no object state, so one static
    // copy serves any number of calls.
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
    // Runs ahead of the table so that its work is done before LoadDefaultSettings, the first step,
    // starts. Its outcome is not looked at here and has no part in the returned value.
    CreateDefaultSettingsKey();
    // Starts true and is only ever cleared, so one failed step settles the result whatever
    // follows. If just the ComPort and Vision steps fail, two boxes appear, the other 17 of the 19
    // steps still run and the result is false.
    bool all = true;
    for (const Step& step : steps) {
        if ((this->*step.Load)()) continue;
        // There is no return here: the groups after a failed one must still be read, or their
        // members would keep what they held before start-up.
        Show(Messages(), step.Failure);
        all = false;
    }
    return all;
}

// ---- SOFTWARE ----

bool TGlobalVariable::LoadTapeScannerTimeout()
{
    // The loader and the saver below pass the same root, key and row list, so a value is read back
    // from where it was written. If one of the pair changes, the other must follow.
    return LoadSecond(*this, Messages(), HKEY_CURRENT_USER, KeySoftware,
                      settings::TapeScannerTimeoutRows());
}

bool TGlobalVariable::SaveTapeScannerTimeout()
{
    // The row list decides which values of the key are written. The bucket drawer group shares
    // KeySoftware, and its value is left to its own saver.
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

// ---- LotInformation, MachineID ----

bool TGlobalVariable::LoadLotInformationSettings()
{
    // The rows are of the kind that creates a missing value from its member, so this load can also
    // write. The members must therefore hold usable first values before the call.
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
    // From here on the groups lie under HKEY_LOCAL_MACHINE, common to the Windows users of the
    // machine, whereas those above are per user. As the rows create missing values, a load may
    // need write access, which Windows by default withholds from standard users for this part of
    // the registry.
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
    // The network check and the SoftPLC core assignment share this key and are told apart by value
    // names alone, so a name added to either list must not occur in the other.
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
    // This text is separate from the one in the start-up table's failure box; changing one does
    // not change the other.
    return SaveSecond(*this, Messages(), HKEY_LOCAL_MACHINE, settings::kKeyLifeSpanCounter,
                      settings::AdvancedLifespanRows(),
                      "Advanced Lifespan Counter Software Feature");
}
