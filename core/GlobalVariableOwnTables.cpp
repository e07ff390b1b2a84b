/*
 * Lists of Row records tie registry value names to members of G, so that a settings group is
 * loaded, saved or created by walking a table. The loaders and savers pass a list on with a root
 * and a key; no registry access happens here. Each list is a function-local static, built on the
 * first call and returned by reference, so lists can be joined from parts in another file without
 * depending on initialization order. The order within a list is the order of treatment, and some
 * groups have separate load and save lists.
 */
#include "core/SettingsRows.h"

// The registry values of the settings groups that are this program's own, in the order each
// operation treats them; the groups both programs share are in GlobalVariableTables.cpp.

namespace settings {

// The # operator turns the identifier into the registry value name, so renaming a member of G also
// renames the stored value, and existing keys no longer match.
#define V(member) \
    Row { #member, &G::member }
#define C(member) \
    Row { #member, &G::member, Missing::WriteMember }
// The value goes to the registry and not into the member. For W(LotEndTriggerSLEndLot, 1) on a key
// without it, 1 is stored, the member keeps what it held, and the 1 arrives with the next load.
#define W(member, value) \
    Row { #member, &G::member, Missing::WriteDefault, value }

// The paths carry no root; the loaders and savers pair them with HKEY_LOCAL_MACHINE. A const at
// namespace scope is local to its file unless declared extern beforehand, so their use from other
// files rests on such a declaration.
const char* const kKeyKavron = "\\Software\\Velmarke\\Kavron\\";
const char* const kKeyReelScanInfo = "\\Software\\Velmarke\\Kavron\\ReelScanInfo";
const char* const kKeyTapeStation = "\\Software\\Velmarke\\Kavron\\TapeStation";
const char* const kKeyTapeStationSettings = "\\Software\\Velmarke\\Kavron\\TapeStation\\Settings";
const char* const kKeyUiAutoLogOff = "\\Software\\Velmarke\\Kavron\\UiAutoLogOffForHigherLevel";
const char* const kKeyLifeSpanCounter = "\\Software\\Velmarke\\Kavron\\LifeSpanCounter";

const Rows& DefaultLoadRows()
{
    static const Rows end = {
        W(LotEndClearFeedingOption, 0),
        W(AutomatedEndLotWithClearFeed, 0),
        W(LotEndTriggerSLEndLot, 1),
    };
    // The clamp, station and retest values are not part of this list, although DefaultSaveRows
    // writes them together with these.
    static const Rows rows = Join({&Quantities(), &end});
    return rows;
}

const Rows& ActivationRows()
{
    // Testers 4 to 6 and ARC are W rows, so a key that lacks them gets 0 for each.
    // SoftwareFirstRun picks first values by the names in this list, and a name it does not test
    // for gets 0.
    static const Rows rows = {
        V(ActivateTesterNo1),    V(ActivateTesterNo2),    V(ActivateTesterNo3),
        W(ActivateTesterNo4, 0), W(ActivateTesterNo5, 0), W(ActivateTesterNo6, 0),
        V(ActivateScanner1),     V(ActivateScanner2),     V(ActivateScanner3),
        V(ActivateScanner4),     V(ActivateScanner5),     V(ActivateScanner6),
        V(ActivateIXE),          W(ActivateARC, 0),       V(TapeLengthLimitTS1),
        V(TapeLengthLimitTS2),   V(TapeLengthLimitTS3),   V(TapeLengthLimitTS4),
        V(TapeLengthLimitTS5),   V(TapeLengthLimitTS6),   V(CTapeLengthLimitTS1),
        V(CTapeLengthLimitTS2),  V(CTapeLengthLimitTS3),  V(CTapeLengthLimitTS4),
        V(CTapeLengthLimitTS5),  V(CTapeLengthLimitTS6),  V(CTConversion),
    };
    return rows;
}

const Rows& TapeScannerTimeoutRows()
{
    static const Rows rows = {
        C(TapeScannerReadTimeout),
    };
    return rows;
}

const Rows& BucketDrawerRows()
{
    static const Rows rows = {
        C(ActivateBucketDrawer),
    };
    return rows;
}

const Rows& LastUseLoadRows()
{
    // LastUseFirstRun leaves these six out, so on a new key their W rows create them during the
    // load.
    static const Rows stamps = {
        W(TimeStampStartLot, ""), W(TimeStampContinueLot, ""), W(TimeStampEndLot, ""),
        W(ShiftID, ""),           W(OperatorID, ""),           W(LotInputQuantity, ""),
    };
    static const Rows last = {C(ProgramName), C(BasePart)};
    static const Rows rows =
        Join({&LastUseHead(), &stamps, &LastUseStationsLoad(), &LastUseTapeLengths(), &last});
    return rows;
}

// As the loader, but the start time stamp after the continue and end stamps, and per station the
// taped quantity before the required quantity.
const Rows& LastUseSaveRows()
{
    // Plain rows suffice, since this list writes the members out. It must name the same values as
    // LastUseLoadRows, or a value would be saved and not read, or the reverse.
    static const Rows stamps = {
        V(TimeStampContinueLot), V(TimeStampEndLot),  V(TimeStampStartLot), V(ShiftID),
        V(OperatorID),           V(LotInputQuantity),
    };
    static const Rows last = {V(ProgramName), V(BasePart)};
    static const Rows rows =
        Join({&LastUseHead(), &stamps, &LastUseStationsSave(), &LastUseTapeLengths(), &last});
    return rows;
}

// In the order the group is loaded and saved. The first values of testers 1 to 3 are COM2 to
// COM4 while a tester created from its record starts on COM1 to COM6, so a key of an older
// version without testers 4 to 6 leaves testers 3 and 4 both on COM4, and the values are kept as
// stored.
const std::vector<PortDevice>& PortDevices()
{
    // Devices that are not testers end in 0 and nullptr; PortRows then adds no type row and
    // TesterTypeRow passes over them. ARC alone is marked TakeDefault, so the record given here
    // also stands in for its missing values at a load.
    static const std::vector<PortDevice> devices = {
        {"PCPLC", &G::ComPortPCPLC, Missing::Fails, {"COM1", 19200, 4, 0, 0}, 0, nullptr},
        {"TesterNo1",
         &G::ComPortTesterNo1,
         Missing::Fails,
         {"COM2", 19200, 4, 0, 0},
         1,
         &G::TesterNo1Type},
        {"TesterNo2",
         &G::ComPortTesterNo2,
         Missing::Fails,
         {"COM3", 19200, 4, 0, 0},
         2,
         &G::TesterNo2Type},
        {"TesterNo3",
         &G::ComPortTesterNo3,
         Missing::Fails,
         {"COM4", 19200, 4, 0, 0},
         3,
         &G::TesterNo3Type},
        {"TesterNo4",
         &G::ComPortTesterNo4,
         Missing::WriteMember,
         {"COM5", 19200, 4, 0, 0},
         4,
         &G::TesterNo4Type},
        {"TesterNo5",
         &G::ComPortTesterNo5,
         Missing::WriteMember,
         {"COM6", 19200, 4, 0, 0},
         5,
         &G::TesterNo5Type},
        {"TesterNo6",
         &G::ComPortTesterNo6,
         Missing::WriteMember,
         {"COM7", 19200, 4, 0, 0},
         6,
         &G::TesterNo6Type},
        {"ScannerNo1", &G::ComPortScannerNo1, Missing::Fails, {"COM8", 9600, 3, 2, 0}, 0, nullptr},
        {"ScannerNo2", &G::ComPortScannerNo2, Missing::Fails, {"COM9", 9600, 3, 2, 0}, 0, nullptr},
        {"ScannerNo3", &G::ComPortScannerNo3, Missing::Fails, {"COM10", 9600, 3, 2, 0}, 0, nullptr},
        {"ScannerNo4", &G::ComPortScannerNo4, Missing::Fails, {"COM11", 9600, 3, 2, 0}, 0, nullptr},
        {"ScannerNo5", &G::ComPortScannerNo5, Missing::Fails, {"COM12", 9600, 3, 2, 0}, 0, nullptr},
        {"ScannerNo6", &G::ComPortScannerNo6, Missing::Fails, {"COM13", 9600, 3, 2, 0}, 0, nullptr},
        {"ARC", &G::ComPortARC, Missing::TakeDefault, {"COM15", 9600, 3, 2, 0}, 0, nullptr},
        {"IXE", &G::ComPortIXE, Missing::Fails, {"COM14", 9600, 3, 2, 2}, 0, nullptr},
    };
    return devices;
}

const Rows& TapeSettingLoadRows()
{
    // TapeSettingSaveRows writes the same five values in another order. The two W rows let a key
    // without them load.
    static const Rows rows = {
        V(DefaultLeader),
        V(DefaultTrailer),
        V(UseTapeConsecutiveEmptyPocket),
        W(TapeScannerType, 0),
        W(EnableTimerScanInterval, 0),
    };
    return rows;
}

// What a missing TapeSetting key is created with.
const Rows& TapeSettingNewKey()
{
    // The empty braces give the row no member, so the literal 40 is what gets written.
    // TapeScannerType and EnableTimerScanInterval are left out, because the W rows of
    // TapeSettingLoadRows create them with 0.
    static const Rows rows = {
        Row{"DefaultLeader", {}, Missing::Fails, 40},
        Row{"DefaultTrailer", {}, Missing::Fails, 40},
        V(UseTapeConsecutiveEmptyPocket),
    };
    return rows;
}

const Rows& VisionLoadRows()
{
    // The same 16 values as VisionSaveRows, but with parity before baud rate. A new value must go
    // into both lists: in this one alone it would be read and not saved by the other.
    static const Rows rows = {
        C(VisionComPort),        C(VisionParity),
        C(VisionBaudRate),       C(VisionDataBits),
        C(VisionStopBits),       C(ActivateVision),
        C(ActivateBottomVision), C(VisionComPort2),
        C(VisionParity2),        C(VisionBaudRate2),
        C(VisionDataBits2),      C(VisionStopBits2),
        C(ActivateVision2),      C(VisionProvider),
        C(VisionUploadPath),     C(ActivateToSendSortOrTapeModePrefixToVision),
    };
    return rows;
}

const Rows& VisionSaveRows()
{
    static const Rows rows = {
        V(VisionComPort),        V(VisionBaudRate),
        V(VisionParity),         V(VisionDataBits),
        V(VisionStopBits),       V(ActivateVision),
        V(ActivateBottomVision), V(VisionComPort2),
        V(VisionBaudRate2),      V(VisionParity2),
        V(VisionDataBits2),      V(VisionStopBits2),
        V(ActivateVision2),      V(VisionProvider),
        V(VisionUploadPath),     V(ActivateToSendSortOrTapeModePrefixToVision),
    };
    return rows;
}

const Rows& LotInformationRows()
{
    static const Rows rows = {
        C(LotTravellerGrouping),
        C(TapeLabelProductNoLine),
        C(TapeLabelProductNo),
    };
    return rows;
}

const Rows& MachineIdentityRows()
{
    // A version already stored replaces the member's value on load; the member supplies it when
    // the key has none.
    static const Rows rows = {
        C(MachineID),
        C(SoftwareVersion),
    };
    return rows;
}

const Rows& ReelScanInfoRows()
{
    // The first row is written out because C would name the value after the member,
    // ReelScanInfoActivated, while the key holds it as Activated.
    static const Rows rows = {
        Row{"Activated", &G::ReelScanInfoActivated, Missing::WriteMember},
        C(ReelScanInfoServerPath),
        C(ReelScanInfoFileName),
        C(ActivateLogEndReelTime),
    };
    return rows;
}

const Rows& TapeBplErrorLimitRows()
{
    static const Rows rows = {
        C(MaxErrorCountAllowableUponTapeBplError),
    };
    return rows;
}

const Rows& TapeScannerLogUploadRows()
{
    static const Rows rows = {
        C(ActivateTapeScannerLogUpload),
        C(TapeScannerLogServerPath),
    };
    return rows;
}

const Rows& UiAutoLogOffRows()
{
    static const Rows rows = {
        C(ActivateUiAutoLogOffForHigherLevel),
        C(UiAutoLogOffForHigherLevelTimeOut),
    };
    return rows;
}

const Rows& NetworkCheckRows()
{
    static const Rows rows = {
        C(ActivateCheckNetworkPresentAtNewOrEndLot),
    };
    return rows;
}

const Rows& SoftPlcCoreAssignmentRows()
{
    // The switch and the assignment are separate rows, so a key holding just one of them gets the
    // other from its member.
    static const Rows rows = {
        C(ActivateProcessorCoreAssignmentForSoftPLC),
        C(ProcessorCoreAssignmentForSoftPLC),
    };
    return rows;
}

const Rows& AdvancedLifespanRows()
{
    static const Rows rows = {
        C(ActivateAdvancedLifespanCounter),
        C(LifespanPercent),
    };
    return rows;
}

#undef V
#undef C
#undef W

}  // namespace settings
