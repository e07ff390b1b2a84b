#pragma once
#include "core/ComPortSetting.h"
#include "platform/rtl/Types.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class CStringTable;

// The machine's settings: one instance, owned by the main window and reached through it by every
// form and thread. Each registry value lives in a public member named after the value; each group
// of values has a loader and a saver. Nothing is written to the registry except by a saver, the
// default-key writer and the loaders that create a missing value.
//
// Two forms of group. The older per-user groups (DEFAULT to Test) stop at the first missing or
// mistyped value, show the group's box and return false; members read before the failure keep
// their new values, later ones their old values. The newer groups (Vision onwards, and the
// machine-wide switches under HKEY_LOCAL_MACHINE) create every missing value from the member and
// report a failed load only through their result; their savers show "Save data to registry fail !".
//
// The members are plain data for the GUI thread. The worker thread writes LastPlcErrorNo and
// TestProgramVerified, which are therefore atomic.
class TGlobalVariable {
public:
#include "core/GlobalVariableMembers.def"

    // The start-up sequence: the default-key writer, then every start-up loader in turn, each
    // false result followed by its own box ("Error in retrieving registry" or, for Vision,
    // "Application's registry not properly set up ! (1)"). True when every loader succeeded.
    bool LoadSettingsAtStartUp();

    // The groups only this program has: lot information, tape-scanner time-out, bucket drawer
    // and machine identity under HKEY_CURRENT_USER, then the machine-wide switches.
    bool LoadLotInformationSettings();
    bool SaveLotInformationSettings();
    bool LoadTapeScannerTimeout();
    bool SaveTapeScannerTimeout();
    bool LoadBucketDrawerSetting();
    bool SaveBucketDrawerSetting();
    bool LoadMachineIdentity();
    bool SaveMachineIdentity();
    // HKEY_LOCAL_MACHINE "\Software\Velmarke\Kavron\".
    bool LoadReelScanInfoFeature();
    bool SaveReelScanInfoFeature();
    bool LoadTapeBplErrorLimit();
    bool SaveTapeBplErrorLimit();
    bool LoadTapeScannerLogUpload();
    bool SaveTapeScannerLogUpload();
    bool LoadUiAutoLogOff();
    bool SaveUiAutoLogOff();
    bool LoadNetworkCheckFeature();
    bool SaveNetworkCheckFeature();
    bool LoadSoftPlcCoreAssignment();
    bool SaveSoftPlcCoreAssignment();
    bool LoadAdvancedLifespanFeature();
    bool SaveAdvancedLifespanFeature();

    // Group keys under HKEY_CURRENT_USER.
    AnsiString KeyOrvo = "Software\\Orvo";
    AnsiString KeyDefault = "Software\\Orvo\\DEFAULT";
    AnsiString KeySoftware = "Software\\Orvo\\SOFTWARE";
    AnsiString KeySystemDir = "Software\\Orvo\\SYSTEMDIR";
    AnsiString KeyApp = "Software\\Orvo\\App";
    AnsiString KeyComPort = "Software\\Orvo\\COMPORT";
    AnsiString KeyLastUseData = "Software\\Orvo\\LastUseData";
    AnsiString KeyRetest = "Software\\Orvo\\Retest";
    AnsiString KeyTapeSetting = "Software\\Orvo\\TapeSetting";
    AnsiString KeyTest = "Software\\Orvo\\Test";
    AnsiString KeyVision = "Software\\Orvo\\Vision";
    AnsiString KeyLotInformation = "Software\\Orvo\\LastUseData\\LotInformation";
    AnsiString KeyMachineID = "Software\\Orvo\\MachineID";

    // The members whose names or first values are this program's own.
    AnsiString TimeStampStartLot = " ";
    AnsiString ShiftID, OperatorID, LotInputQuantity;
    AnsiString ProgramName, BasePart;
    AnsiString MachineID = "Velmarke001", SoftwareVersion = "5.4.1.01N10.21 ZN";

    // The PC-PLC link, tape scanners 1 to 6, tape-motor controller and reel changer.
    ComPortSetting ComPortPCPLC;
    ComPortSetting ComPortScannerNo1, ComPortScannerNo2, ComPortScannerNo3, ComPortScannerNo4,
        ComPortScannerNo5, ComPortScannerNo6;
    ComPortSetting ComPortIXE, ComPortARC;

    int VisionComPort = 0;
    AnsiString VisionBaudRate = "19200", VisionBaudRate2 = "19200";

    bool ActivateARC{};
    int DefaultLeader{}, DefaultTrailer{};
    int ScanRate{};
    int QASampleValue{};
    bool ActivateBottomVision{};
    int VisionProvider{};  // 0 "Vis", 1 "Vit / TTV"
    bool ActivateToSendSortOrTapeModePrefixToVision{};
    int TapeScannerType{};  // 0 "Microscan MS 860", 1 "Microscan QX 870", 2 "HoneyWell VuQuest
                            // 3310g"
    bool ActivateBucketDrawer{};
    AnsiString LotTravellerGrouping, TapeLabelProductNoLine, TapeLabelProductNo;
    std::uint16_t TapeScannerReadTimeout = 30;  // seconds

    // Machine-wide switches.
    bool ReelScanInfoActivated{}, ActivateLogEndReelTime{};
    AnsiString ReelScanInfoServerPath, ReelScanInfoFileName;
    std::uint16_t MaxErrorCountAllowableUponTapeBplError = 3;
    bool ActivateTapeScannerLogUpload{};
    AnsiString TapeScannerLogServerPath;
    bool ActivateUiAutoLogOffForHigherLevel{};
    std::uint16_t UiAutoLogOffForHigherLevelTimeOut = 300;  // seconds
    bool ActivateCheckNetworkPresentAtNewOrEndLot{}, ActivateProcessorCoreAssignmentForSoftPLC{};
    int ProcessorCoreAssignmentForSoftPLC = 4;
    bool ActivateAdvancedLifespanCounter{};
    std::uint16_t LifespanPercent = 99;

private:
    const CStringTable& Messages() const;

    const CStringTable* messages_;
};
