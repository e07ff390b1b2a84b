/*
 * Builds the tables that tie registry names to settings members, with what to do when a value is
 * missing. The row order is the order in which a group's values are treated. Where loading and
 * saving differ in order, a group has two tables over the same members, so a value added to one
 * belongs in the other too. Each table is a function-local static, built at the first call and
 * returned by reference from then on.
 */
#include "core/SettingsRows.h"

// The registry values of the settings groups that are this program's own, in the order each
// operation treats them; the groups both programs share are in GlobalVariableTables.cpp.

namespace settings {

// The registry value name is the member's name turned into text, so renaming a member makes the
// program look for a different value and leaves the stored one unread. V leaves the missing-value
// action at the Row's own default.
#define V(member) \
    Row { #member, &G::member }
// A missing value is created from what the member holds at that moment: DefaultLeader, which
// starts at 40, is written as 40 if nothing has changed it before the load.
#define C(member) \
    Row { #member, &G::member, Missing::WriteMember }
// A missing value is created from the given constant whatever the member holds:
// LotEndTriggerSLEndLot is created as 1.
#define W(member, value) \
    Row { #member, &G::member, Missing::WriteDefault, value }

// A const at namespace scope is private to its file unless declared extern, and
// GlobalVariableFeatures.cpp links to this name.
extern const char* const kKeyHiwinTape =
    "Software\\Velmarke\\Kavron\\MachineParameter\\Motor\\Hiwin\\Tape";

// The quantities, the eighteen tape-station values among them created from their members when
// missing, and three end-of-lot switches.
const Rows& DefaultLoadRows()
{
    static const Rows end = {
        W(LotEndClearFeedingOption, 0),
        W(AutomatedEndLotWithClearFeed, 0),
        W(LotEndTriggerSLEndLot, 1),
    };
    static const Rows rows = [] {
        // A copy, so the changes below stay out of the table that Quantities() supplies.
        Rows quantities = Quantities();
        for (Row& row : quantities) {
            // Picks rows by name: "Tape" at the front and "SizeSet", "LeaderSet" or "TrailerSet"
            // at the end. A tape-station member named otherwise would keep the missing-value
            // action it came with.
            const bool station = row.Name.starts_with("Tape") && (row.Name.ends_with("SizeSet") ||
                                                                  row.Name.ends_with("LeaderSet") ||
                                                                  row.Name.ends_with("TrailerSet"));
            if (station) row.IfMissing = Missing::WriteMember;
        }
        return Join({&quantities, &end});
    }();
    return rows;
}

const Rows& ActivationRows()
{
    // Testers 4 to 6 are created as 0, switched off, when the registry lacks them; the other rows
    // carry no action of their own.
    static const Rows rows = {
        V(ActivateTesterNo1),    V(ActivateTesterNo2),    V(ActivateTesterNo3),
        W(ActivateTesterNo4, 0), W(ActivateTesterNo5, 0), W(ActivateTesterNo6, 0),
        V(ActivateScanner1),     V(ActivateScanner2),     V(ActivateScanner3),
        V(ActivateScanner4),     V(ActivateScanner5),     V(ActivateScanner6),
        V(ActivateIXE),          V(TapeLengthLimitTS1),   V(TapeLengthLimitTS2),
        V(TapeLengthLimitTS3),   V(TapeLengthLimitTS4),   V(TapeLengthLimitTS5),
        V(TapeLengthLimitTS6),   V(CTapeLengthLimitTS1),  V(CTapeLengthLimitTS2),
        V(CTapeLengthLimitTS3),  V(CTapeLengthLimitTS4),  V(CTapeLengthLimitTS5),
        V(CTapeLengthLimitTS6),  V(CTConversion),
    };
    return rows;
}

const Rows& LastUseLoadRows()
{
    // OperatorID alone is created from its member, so a first start stores its initial "Operator".
    static const Rows stamps = {
        W(TimeStampNewLot, ""), W(TimeStampContinueLot, ""), W(TimeStampEndLot, ""), W(ShiftID, ""),
        C(OperatorID),          W(LotInputQuantity, ""),
    };
    static const Rows rows =
        Join({&LastUseHead(), &stamps, &LastUseStationsLoad(), &LastUseTapeLengths()});
    return rows;
}

// As the loader, but the start time stamp after the continue and end stamps, and per station the
// taped quantity before the required quantity.
const Rows& LastUseSaveRows()
{
    static const Rows stamps = {
        V(TimeStampContinueLot), V(TimeStampEndLot),  V(TimeStampNewLot), V(ShiftID),
        V(OperatorID),           V(LotInputQuantity),
    };
    static const Rows rows =
        Join({&LastUseHead(), &stamps, &LastUseStationsSave(), &LastUseTapeLengths()});
    return rows;
}

// In the order the group is loaded and saved; every value is created from its member when
// missing. The first-run records are the primary program's but for the scanners, which start on
// COM7 to COM12.
const std::vector<PortDevice>& PortDevices()
{
    constexpr Missing kCreate = Missing::WriteMember;
    // The last two columns are the tester's number and the member with its type. Ports that are
    // not testers have 0 and a null pointer there, so code walking the list must test the pointer
    // before using it.
    static const std::vector<PortDevice> devices = {
        {"PCPLC", &G::ComPortPCPLC, kCreate, {"COM1", 19200, 4, 0, 0}, 0, nullptr},
        {"TesterNo1",
         &G::ComPortTesterNo1,
         kCreate,
         {"COM2", 19200, 4, 0, 0},
         1,
         &G::TesterNo1Type},
        {"TesterNo2",
         &G::ComPortTesterNo2,
         kCreate,
         {"COM3", 19200, 4, 0, 0},
         2,
         &G::TesterNo2Type},
        {"TesterNo3",
         &G::ComPortTesterNo3,
         kCreate,
         {"COM4", 19200, 4, 0, 0},
         3,
         &G::TesterNo3Type},
        {"TesterNo4",
         &G::ComPortTesterNo4,
         kCreate,
         {"COM5", 19200, 4, 0, 0},
         4,
         &G::TesterNo4Type},
        {"TesterNo5",
         &G::ComPortTesterNo5,
         kCreate,
         {"COM6", 19200, 4, 0, 0},
         5,
         &G::TesterNo5Type},
        {"TesterNo6",
         &G::ComPortTesterNo6,
         kCreate,
         {"COM7", 19200, 4, 0, 0},
         6,
         &G::TesterNo6Type},
        {"ScannerNo1", &G::ComPortScannerNo1, kCreate, {"COM7", 9600, 3, 2, 0}, 0, nullptr},
        {"ScannerNo2", &G::ComPortScannerNo2, kCreate, {"COM8", 9600, 3, 2, 0}, 0, nullptr},
        {"ScannerNo3", &G::ComPortScannerNo3, kCreate, {"COM9", 9600, 3, 2, 0}, 0, nullptr},
        {"ScannerNo4", &G::ComPortScannerNo4, kCreate, {"COM10", 9600, 3, 2, 0}, 0, nullptr},
        {"ScannerNo5", &G::ComPortScannerNo5, kCreate, {"COM11", 9600, 3, 2, 0}, 0, nullptr},
        {"ScannerNo6", &G::ComPortScannerNo6, kCreate, {"COM12", 9600, 3, 2, 0}, 0, nullptr},
        {"IXE", &G::ComPortIXE, kCreate, {"COM14", 9600, 3, 2, 2}, 0, nullptr},
    };
    return devices;
}

const Rows& TapeSettingLoadRows()
{
    static const Rows rows = {
        C(DefaultLeader),   C(DefaultTrailer),          C(UseTapeConsecutiveEmptyPocket),
        C(TapeScannerType), C(EnableTimerScanInterval),
    };
    return rows;
}

// What a missing TapeSetting key is created with: the five values from their members.
const Rows& TapeSettingNewKey()
{
    static const Rows rows = {
        V(DefaultLeader),   V(DefaultTrailer),          V(UseTapeConsecutiveEmptyPocket),
        V(TapeScannerType), V(EnableTimerScanInterval),
    };
    return rows;
}

const Rows& VisionLoadRows()
{
    static const Rows rows = {
        C(VisionComPort),   C(VisionParity),     C(VisionBaudRate),  C(VisionDataBits),
        C(VisionStopBits),  C(ActivateVision),   C(VisionComPort2),  C(VisionParity2),
        C(VisionBaudRate2), C(VisionDataBits2),  C(VisionStopBits2), C(ActivateVision2),
        C(VisionProvider),  C(VisionUploadPath),
    };
    return rows;
}

const Rows& VisionSaveRows()
{
    // The same fourteen values as the load rows, with each baud rate ahead of its parity instead
    // of after it.
    static const Rows rows = {
        V(VisionComPort),  V(VisionBaudRate),   V(VisionParity),    V(VisionDataBits),
        V(VisionStopBits), V(ActivateVision),   V(VisionComPort2),  V(VisionBaudRate2),
        V(VisionParity2),  V(VisionDataBits2),  V(VisionStopBits2), V(ActivateVision2),
        V(VisionProvider), V(VisionUploadPath),
    };
    return rows;
}

const Rows& HiwinTapeMotorRows()
{
    // Serves both loading and saving. The members start as false, so a missing switch is created
    // as off unless its member was set before the load.
    static const Rows rows = {
        C(ActivateHiwinTape1Motor),
        C(ActivateHiwinTape2Motor),
        C(ActivateHiwinTape3Motor),
        C(ActivateHiwinTape4Motor),
        C(ActivateHiwinTape5Motor),
        C(ActivateHiwinTape6Motor),
        C(ActivateAutoLoadHiwinTapeMotorTorqueLimitUponNewLot),
    };
    return rows;
}

#undef V
#undef C
#undef W

}  // namespace settings
