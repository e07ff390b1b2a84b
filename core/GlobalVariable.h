#pragma once
#include "platform/rtl/Types.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class CStringTable;

// One serial port as the COMPORT group keeps it.
struct ComPortSetting {
    AnsiString Port;   // "COM1" to "COM15"
    int BaudRate = 0;  // bits per second
    int DataBits = 0;  // number of data bits less four: 3 seven bits, 4 eight
    int Parity = 0;    // 0 none, 1 odd, 2 even, 3 mark, 4 space
    int StopBits = 0;  // 0 one, 1 one and a half, 2 two
};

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
    // messages is the main window's message table; without one the boxes read a table of their
    // own. Sets every member to its first value and touches no registry.
    explicit TGlobalVariable(const CStringTable* messages = nullptr);
    ~TGlobalVariable();
    TGlobalVariable(const TGlobalVariable&) = delete;
    TGlobalVariable& operator=(const TGlobalVariable&) = delete;

    // Lays out DEFAULT, SOFTWARE, SYSTEMDIR, App, LastUseData, COMPORT and Retest with their
    // first-run values, only when "Software\Orvo" does not exist yet.
    void CreateDefaultSettingsKey();

    // The start-up sequence: the default-key writer, then every start-up loader in turn, each
    // false result followed by its own box ("Error in retrieving registry" or, for Vision,
    // "Application's registry not properly set up ! (1)"). True when every loader succeeded.
    bool LoadSettingsAtStartUp();

    // HKEY_CURRENT_USER "Software\Orvo\DEFAULT"; both end with the activation group.
    bool LoadDefaultSettings();
    bool SaveDefaultSettings();
    bool LoadSystemDirSettings();
    bool SaveSystemDirSettings();
    bool LoadAppSettings();
    bool SaveAppSettings();
    bool LoadLastUseData();
    bool SaveLastUseData();
    bool LoadComPortSettings();
    bool SaveComPortSettings();
    bool LoadClampSettings();  // saved by SaveDefaultSettings
    void LoadActivationSettings();
    void SaveActivationSettings();
    bool LoadTapeStationActivation();
    bool SaveTapeStationActivation();
    bool LoadRetestSettings();
    bool SaveRetestSettings();
    bool LoadTapeSettings();
    bool SaveTapeSettings();
    bool LoadTestSettings();
    bool SaveTestSettings();
    bool LoadVisionSettings();
    bool SaveVisionSettings();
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

    // The tester type in force is held by the tester form's links; SaveComPortSettings writes
    // "TesterNo1Type" to "TesterNo6Type" from this (tester number 1 to 6) when it is set, and
    // from the members TesterNo1Type to TesterNo6Type until the tester form sets it.
    std::function<int(int testerNo)> TesterLinkType;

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

    bool ActivateBucketDrawer{};
    // Programs of the Run menu ("&MES", "&IPCOMM", "&Q Drive"), kept as stored; they are started
    // directly, never through a shell.
    AnsiString Application1, Application2, Application3;
    AnsiString TesterNo1TestDir, TesterNo2TestDir, TesterNo1CalDir, TesterNo2CalDir;
    AnsiString TesterFileMask;   // run-time: shown and changed by the system setup
    AnsiString TesterFileMask2;  // the second tester's, the same
    AnsiString StartLotNo = " ", TimeStamp = " ", StaffID = " ", TimeStampContinueLot = " ",
               TimeStampEndLot = " ", TimeStampStartLot = " ";
    AnsiString ShiftID, OperatorID, LotInputQuantity;
    AnsiString Tape1ScanLotNo = " ", Tape1ScanGroup = " ", Tape1ScanQty = " ",
               Tape1ScanSerialNo = " ", Tape1DisplayTapeQty = "0";
    AnsiString Tape2ScanLotNo = " ", Tape2ScanGroup = " ", Tape2ScanQty = " ",
               Tape2ScanSerialNo = " ", Tape2DisplayTapeQty = "0";
    AnsiString Tape3ScanLotNo = " ", Tape3ScanGroup = " ", Tape3ScanQty = " ",
               Tape3ScanSerialNo = " ", Tape3DisplayTapeQty = "0";
    AnsiString Tape4ScanLotNo = " ", Tape4ScanGroup = " ", Tape4ScanQty = " ",
               Tape4ScanSerialNo = " ", Tape4DisplayTapeQty = "0";
    AnsiString Tape5ScanLotNo = " ", Tape5ScanGroup = " ", Tape5ScanQty = " ",
               Tape5ScanSerialNo = " ", Tape5DisplayTapeQty = "0";
    AnsiString Tape6ScanLotNo = " ", Tape6ScanGroup = " ", Tape6ScanQty = " ",
               Tape6ScanSerialNo = " ", Tape6DisplayTapeQty = "0";
    AnsiString ProgramName, BasePart;
    AnsiString MachineID = "Velmarke001", SoftwareVersion = "5.4.1.01N10.21 ZN";
    bool ClampNo1{}, ClampNo2{}, ClampNo3{}, ClampNo4{}, ClampNo5{}, ClampNo6{}, ClampNo7{},
        ClampNo8{}, ClampNo9{}, ClampNo10{}, ClampNo11{}, ClampNo12{}, ClampNo13{}, ClampNo14{},
        ClampNo15{}, ClampNo16{}, ClampNo17{}, ClampNo18{}, ClampNo19{}, ClampNo20{};
    bool HolderNo1{}, HolderNo2{}, HolderNo3{}, HolderNo4{}, HolderNo5{}, HolderNo6{}, HolderNo7{},
        HolderNo8{}, HolderNo9{}, HolderNo10{}, HolderNo11{}, HolderNo12{}, HolderNo13{},
        HolderNo14{}, HolderNo15{}, HolderNo16{}, HolderNo17{}, HolderNo18{}, HolderNo19{},
        HolderNo20{};
    AnsiString ChipType = " ", ControlFile = " ", MC1TestFile = " ", MC2TestFile = " ",
               MC1CalFile = " ", MC2CalFile = " ";
    int OSQtySet{}, ClearMachineQtySet{};
    int SortBin1QtySet{}, SortBin2QtySet{}, SortBin3QtySet{}, SortBin4QtySet{}, SortBin5QtySet{},
        SortBin6QtySet{}, SortBin7QtySet{}, SortBin8QtySet{}, SortBin9QtySet{}, SortBin10QtySet{},
        SortBin11QtySet{}, SortBin12QtySet{}, SortBin13QtySet{}, SortBin14QtySet{},
        SortBin15QtySet{}, SortBin16QtySet{}, SortBin17QtySet{}, SortBin18QtySet{},
        SortBin19QtySet{}, SortBin20QtySet{}, SortBin21QtySet{}, SortBin22QtySet{},
        SortBin23QtySet{}, SortBin24QtySet{}, SortBin25QtySet{}, SortBin26QtySet{},
        SortBin27QtySet{}, SortBin28QtySet{}, SortBin29QtySet{}, SortBin30QtySet{},
        SortBin31QtySet{}, SortBin32QtySet{}, SortBin33QtySet{}, SortBin34QtySet{},
        SortBin35QtySet{}, SortBin36QtySet{}, SortBin37QtySet{}, SortBin38QtySet{},
        SortBin39QtySet{}, SortBin40QtySet{}, SortBin41QtySet{}, SortBin42QtySet{},
        SortBin43QtySet{}, SortBin44QtySet{}, SortBin45QtySet{}, SortBin46QtySet{},
        SortBin47QtySet{}, SortBin48QtySet{}, SortBin49QtySet{}, SortBin50QtySet{},
        SortBin51QtySet{}, SortBin52QtySet{}, SortBin53QtySet{}, SortBin54QtySet{},
        SortBin55QtySet{}, SortBin56QtySet{}, SortBin57QtySet{}, SortBin58QtySet{},
        SortBin59QtySet{}, SortBin60QtySet{}, SortBin61QtySet{}, SortBin62QtySet{},
        SortBin63QtySet{}, SortBin64QtySet{};
    int MCBinForTape1MCResult1{}, MCBinForTape1MCResult2{}, MCBinForTape1MCResult3{},
        MCBinForTape1MCResult4{}, MCBinForTape1MCResult5{}, MCBinForTape1MCResult6{},
        MCBinForTape1MCResult7{}, MCBinForTape1MCResult8{}, MCBinForTape1MCResult9{},
        MCBinForTape1MCResult10{}, Tape1SizeSet{}, Tape1LeaderSet{}, Tape1TrailerSet{};
    int MCBinForTape2MCResult1{}, MCBinForTape2MCResult2{}, MCBinForTape2MCResult3{},
        MCBinForTape2MCResult4{}, MCBinForTape2MCResult5{}, MCBinForTape2MCResult6{},
        MCBinForTape2MCResult7{}, MCBinForTape2MCResult8{}, MCBinForTape2MCResult9{},
        MCBinForTape2MCResult10{}, Tape2SizeSet{}, Tape2LeaderSet{}, Tape2TrailerSet{};
    int MCBinForTape3MCResult1{}, MCBinForTape3MCResult2{}, MCBinForTape3MCResult3{},
        MCBinForTape3MCResult4{}, MCBinForTape3MCResult5{}, MCBinForTape3MCResult6{},
        MCBinForTape3MCResult7{}, MCBinForTape3MCResult8{}, MCBinForTape3MCResult9{},
        MCBinForTape3MCResult10{}, Tape3SizeSet{}, Tape3LeaderSet{}, Tape3TrailerSet{};
    int MCBinForTape4MCResult1{}, MCBinForTape4MCResult2{}, MCBinForTape4MCResult3{},
        MCBinForTape4MCResult4{}, MCBinForTape4MCResult5{}, MCBinForTape4MCResult6{},
        MCBinForTape4MCResult7{}, MCBinForTape4MCResult8{}, MCBinForTape4MCResult9{},
        MCBinForTape4MCResult10{}, Tape4SizeSet{}, Tape4LeaderSet{}, Tape4TrailerSet{};
    int MCBinForTape5MCResult1{}, MCBinForTape5MCResult2{}, MCBinForTape5MCResult3{},
        MCBinForTape5MCResult4{}, MCBinForTape5MCResult5{}, MCBinForTape5MCResult6{},
        MCBinForTape5MCResult7{}, MCBinForTape5MCResult8{}, MCBinForTape5MCResult9{},
        MCBinForTape5MCResult10{}, Tape5SizeSet{}, Tape5LeaderSet{}, Tape5TrailerSet{};
    int MCBinForTape6MCResult1{}, MCBinForTape6MCResult2{}, MCBinForTape6MCResult3{},
        MCBinForTape6MCResult4{}, MCBinForTape6MCResult5{}, MCBinForTape6MCResult6{},
        MCBinForTape6MCResult7{}, MCBinForTape6MCResult8{}, MCBinForTape6MCResult9{},
        MCBinForTape6MCResult10{}, Tape6SizeSet{}, Tape6LeaderSet{}, Tape6TrailerSet{};

    // PC-PLC link, testers 1 to 6, tape scanners 1 to 6, tape-motor controller, reel changer.
    ComPortSetting ComPortPCPLC;
    ComPortSetting ComPortTesterNo1{"COM1", 19200, 4, 0, 0},
        ComPortTesterNo2{"COM2", 19200, 4, 0, 0}, ComPortTesterNo3{"COM3", 19200, 4, 0, 0},
        ComPortTesterNo4{"COM4", 19200, 4, 0, 0}, ComPortTesterNo5{"COM5", 19200, 4, 0, 0},
        ComPortTesterNo6{"COM6", 19200, 4, 0, 0};
    ComPortSetting ComPortScannerNo1, ComPortScannerNo2, ComPortScannerNo3, ComPortScannerNo4,
        ComPortScannerNo5, ComPortScannerNo6;
    ComPortSetting ComPortIXE, ComPortARC;

    // Vision 1 and 2: the port is an index (the link opens port index + 1).
    int VisionComPort = 0;
    AnsiString VisionBaudRate = "19200", VisionDataBits = "8";
    int VisionParity = 0;
    AnsiString VisionStopBits = "1";
    int VisionComPort2 = 1;
    AnsiString VisionBaudRate2 = "19200", VisionDataBits2 = "8";
    int VisionParity2 = 0;
    AnsiString VisionStopBits2 = "1";

    // Run-time values, never persisted.
    bool LotStartFlag{}, NewLotStarting{};
    bool PasswordOk{};
    std::int16_t AccessLevel{};   // of the logged-in user, 0 to 10
    std::int16_t AccountLevel{};  // of the default operator account
    bool MachineDataSent{};
    std::atomic<int> LastPlcErrorNo{0};  // written by the worker thread

    bool ActivateTesterNo1{}, ActivateTesterNo2{}, ActivateTesterNo3{}, ActivateTesterNo4{},
        ActivateTesterNo5{}, ActivateTesterNo6{}, ActivateScanner1{}, ActivateScanner2{},
        ActivateScanner3{}, ActivateScanner4{}, ActivateScanner5{}, ActivateScanner6{},
        ActivateARC{}, ActivateIXE{};
    int TapeLengthTS1{}, TapeLengthTS2{}, TapeLengthTS3{}, TapeLengthTS4{}, TapeLengthTS5{},
        TapeLengthTS6{};
    int TapeLengthLimitTS1{}, TapeLengthLimitTS2{}, TapeLengthLimitTS3{}, TapeLengthLimitTS4{},
        TapeLengthLimitTS5{}, TapeLengthLimitTS6{};
    int CTapeLengthTS1{}, CTapeLengthTS2{}, CTapeLengthTS3{}, CTapeLengthTS4{}, CTapeLengthTS5{},
        CTapeLengthTS6{};
    int CTapeLengthLimitTS1{}, CTapeLengthLimitTS2{}, CTapeLengthLimitTS3{}, CTapeLengthLimitTS4{},
        CTapeLengthLimitTS5{}, CTapeLengthLimitTS6{}, CTConversion{};
    bool ActivatedTS1{}, ActivatedTS2{}, ActivatedTS3{}, ActivatedTS4{}, ActivatedTS5{},
        ActivatedTS6{};
    int TesterNo1Type{}, TesterNo2Type{}, TesterNo3Type{}, TesterNo4Type{}, TesterNo5Type{},
        TesterNo6Type{};

    // Retest: the values "1stBinNo", "2ndBinNo", "1stBinNoCounter" and "2ndBinNoCounter".
    bool ActivatedRetest{};
    int FirstBinNo{}, SecondBinNo{}, FirstBinNoCounter{}, SecondBinNoCounter{}, TotalUnitTested{};
    float RetestRateLimit{};  // percent; an 8-byte double in the registry

    bool LotReady{};  // run-time: the last lot start has succeeded
    // Run-time: the test program was verified by a lot start or continue; cleared at start-up,
    // by the worker thread when the PLC link is lost and by some lot-start and manual paths.
    std::atomic<bool> TestProgramVerified{false};

    int DefaultLeader{}, DefaultTrailer{};
    bool UseTapeConsecutiveEmptyPocket{};
    bool TS1NewReel{}, TS2NewReel{}, TS3NewReel{}, TS4NewReel{}, TS5NewReel{}, TS6NewReel{};
    int ScanRate{};
    bool QASampleEveryReel{};
    int QASampleValue{};
    bool ActivateVision{}, ActivateBottomVision{}, ActivateVision2{};
    int VisionProvider{};  // 0 "Vis", 1 "Vit / TTV"
    AnsiString VisionUploadPath;
    bool ActivateToSendSortOrTapeModePrefixToVision{};
    bool LotEndClearFeedingOption{}, AutomatedEndLotWithClearFeed{}, LotEndTriggerSLEndLot = true;
    int AutoErrorHistorySaveSchA{};
    bool SchAActivate{};
    int AutoErrorHistorySaveSchB{};
    bool SchBActivate{};
    int AutoErrorHistorySaveSchC{};
    bool SchCActivate{};
    bool TestParallelDisable{}, AutoSaveErrorHistoryByDaily{};
    int TapeScannerType{};  // 0 "Microscan MS 860", 1 "Microscan QX 870", 2 "HoneyWell VuQuest
                            // 3310g"
    bool EnableTimerScanInterval{};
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
