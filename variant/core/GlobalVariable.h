#pragma once
#include "core/ComPortSetting.h"
#include "platform/rtl/Types.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class CStringTable;

// The variant program's settings: the same kind of object as the primary program's, with its
// own keys, defaults and groups (the HIWIN tape motors added; the reel changer, lot information,
// machine identity and the machine-wide switches absent). One instance, owned by the main window
// and reached through it by every form and thread. Each registry value lives in a public member
// named after the value; each group of values has a loader and a saver. Nothing is written to the
// registry except by a saver, the default-key writer and the loaders that create a missing value.
//
// Two forms of group. The older per-user groups (DEFAULT to Test) stop at the first failing value,
// show the group's box and return false; members read before the failure keep their new values,
// later ones their old values. Unlike the primary program, DEFAULT's tape-station values, the
// COM-port and the tape-setting groups create a missing value from its member. The newer groups
// (Vision, the HIWIN tape motors under HKEY_LOCAL_MACHINE) create every missing value from the
// member and report a failed load only through their result.
//
// The members are plain data for the GUI thread. The worker thread writes LastPlcErrorNo and
// TestProgramVerified, which are therefore atomic.
class TGlobalVariable {
public:
#include "core/GlobalVariableMembers.def"

    // The start-up sequence: the default-key writer, then the loaders of DEFAULT, SYSTEMDIR, App,
    // LastUseData, COMPORT, Retest, TapeSetting, Test, Vision and the HIWIN tape motors, each
    // false result followed by its own box ("Error in retrieving registry" or, for Vision and the
    // tape motors, "Application's registry not properly set up ! (1)"). True when every loader
    // succeeded.
    bool LoadSettingsAtStartUp();

    // HKEY_LOCAL_MACHINE "Software\Velmarke\Kavron\MachineParameter\Motor\Hiwin\Tape".
    bool LoadHiwinTapeMotorSettings();
    bool SaveHiwinTapeMotorSettings();

    // Group keys under HKEY_CURRENT_USER.
    AnsiString KeyOrvo = "Software\\ORVO";
    AnsiString KeyDefault = "Software\\ORVO\\DEFAULT";
    AnsiString KeySoftware = "Software\\ORVO\\SOFTWARE";
    AnsiString KeySystemDir = "Software\\ORVO\\SYSTEMDIR";
    AnsiString KeyApp = "Software\\ORVO\\App";
    AnsiString KeyComPort = "Software\\ORVO\\COMPORT";
    AnsiString KeyLastUseData = "Software\\ORVO\\LastUseData";
    AnsiString KeyRetest = "Software\\ORVO\\Retest";
    AnsiString KeyTapeSetting = "Software\\ORVO\\TapeSetting";
    AnsiString KeyTest = "Software\\ORVO\\Test";
    AnsiString KeyVision = "Software\\ORVO\\Vision";

    // The members whose names or first values are this program's own.
    AnsiString TimeStampNewLot = " ";  // the last new lot's time stamp
    AnsiString ShiftID = " ", OperatorID = "Operator", LotInputQuantity = " ";

    // The PC-PLC link, tape scanners 1 to 6 and tape-motor controller.
    ComPortSetting ComPortPCPLC{"COM1", 19200, 4, 0, 0};
    ComPortSetting ComPortScannerNo1{"COM7", 9600, 3, 2, 0},
        ComPortScannerNo2{"COM8", 9600, 3, 2, 0}, ComPortScannerNo3{"COM9", 9600, 3, 2, 0},
        ComPortScannerNo4{"COM10", 9600, 3, 2, 0}, ComPortScannerNo5{"COM11", 9600, 3, 2, 0},
        ComPortScannerNo6{"COM12", 9600, 3, 2, 0};
    ComPortSetting ComPortIXE{"COM14", 9600, 4, 0, 0};

    int VisionComPort = 4;
    AnsiString VisionBaudRate = "9600", VisionBaudRate2 = "9600";

    int DefaultLeader = 40, DefaultTrailer = 40;
    int ScanRate = 300;
    int QASampleValue = 25;
    int VisionProvider = 1;   // 0 "Vis", 1 "Vit / TTV"
    int TapeScannerType = 1;  // 0 "Microscan MS 860", 1 "Microscan QX 870", 2 "HoneyWell VuQuest
                              // 3310g"

    // HIWIN tape motors: tape station n runs its reel on a HIWIN drive; the drive's torque limit
    // is loaded when a new reel is confirmed.
    bool ActivateHiwinTape1Motor{}, ActivateHiwinTape2Motor{}, ActivateHiwinTape3Motor{},
        ActivateHiwinTape4Motor{}, ActivateHiwinTape5Motor{}, ActivateHiwinTape6Motor{};
    bool ActivateAutoLoadHiwinTapeMotorTorqueLimitUponNewLot{};

private:
    const CStringTable& Messages() const;

    const CStringTable* messages_;
};
