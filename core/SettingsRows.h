#pragma once
#include "core/GlobalVariable.h"
#include "platform/registry/Registry.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <variant>
#include <vector>

// The settings groups as data: each group is a list of rows, one registry value each, walked in
// order by one loader and one saver. The registry type follows the member: texts are REG_SZ,
// integers and switches REG_DWORD (a switch is written 0 or 1 and read as true when non-zero),
// the one fractional value an 8-byte REG_BINARY double. A 16-bit member keeps the low 16 bits of
// the REG_DWORD it reads.
namespace settings {

using G = TGlobalVariable;

// Where a row's value lives in the settings object; monostate for a value no member holds.
using Field = std::variant<std::monostate, AnsiString G::*, int G::*, bool G::*, std::uint16_t G::*,
                           float G::*, std::pair<ComPortSetting G::*, AnsiString ComPortSetting::*>,
                           std::pair<ComPortSetting G::*, int ComPortSetting::*>>;

// A value a row writes instead of its member: monostate writes the member; an int a REG_DWORD,
// a text a REG_SZ, a double an 8-byte REG_BINARY.
using Fixed = std::variant<std::monostate, int, AnsiString, double>;

enum class Read : std::uint8_t {
    Plain,            // must be there with its type (a missing text reads as "")
    OrCreate,         // missing: written from the member
    OrCreateWith,     // missing: written as the row's fixed value, the member unchanged
    OrCreateAndTake,  // missing: written as the row's fixed value, which the member takes too
};

struct Row {
    Row(AnsiString name, Field member, Read kind = Read::Plain, Fixed value = {})
        : Name(std::move(name)), Member(member), Kind(kind), Value(std::move(value))
    {
    }
    AnsiString Name;
    Field Member;
    Read Kind;
    Fixed Value;  // for the OrCreate kinds, and for rows that lay out a key's first values
};

using Rows = std::vector<Row>;

// Reads the rows in order into g. A registry failure raises ERegistryException at that row, so
// the rows before it keep their new values and the rows after it are not touched.
void LoadRows(TRegistry& reg, G& g, const Rows& rows);

// Writes every row from its member, in order. own, when set, may write a row itself and return
// true (the tester types come from the tester links, not from the members).
void SaveRows(TRegistry& reg, const G& g, const Rows& rows,
              const std::function<bool(TRegistry&, const Row&)>& own = {});

// Writes every row's fixed value (its member where it has none): a key's first values.
void WriteValues(TRegistry& reg, const G& g, const Rows& rows);

// A + B + ... in order.
Rows Join(std::initializer_list<const Rows*> parts);

// ---- the groups (GlobalVariableTables.cpp) ----

// HKEY_LOCAL_MACHINE keys of the machine-wide switches.
extern const char* const kKeyKavron;
extern const char* const kKeyReelScanInfo;
extern const char* const kKeyTapeStation;
extern const char* const kKeyTapeStationSettings;
extern const char* const kKeyUiAutoLogOff;
extern const char* const kKeyLifeSpanCounter;

const Rows& DefaultLoadRows();  // 144 quantities and station values, three end-of-lot switches
const Rows& DefaultSaveRows();  // the same with clampers, holders, stations and retest copy
const Rows& DefaultFirstRun();
const Rows& ClampRows();
const Rows& ActivationRows();
const Rows& SoftwareFirstRun();
const Rows& TapeStationActivationRows();
const Rows& SystemDirRows();
const Rows& SystemDirFirstRun();
const Rows& AppRows();
const Rows& AppFirstRun();
const Rows& LastUseLoadRows();
const Rows& LastUseSaveRows();
const Rows& LastUseFirstRun();
const Rows& ComPortRows();
const Rows& ComPortFirstRun();
const Rows& RetestRows();
const Rows& RetestFirstRun();
const Rows& TapeSettingLoadRows();
const Rows& TapeSettingSaveRows();
const Rows& TapeSettingNewKey();
const Rows& TestRows();
const Rows& TestNewKey();
const Rows& VisionLoadRows();
const Rows& VisionSaveRows();
const Rows& LotInformationRows();
const Rows& TapeScannerTimeoutRows();
const Rows& BucketDrawerRows();
const Rows& MachineIdentityRows();
const Rows& ReelScanInfoRows();
const Rows& TapeBplErrorLimitRows();
const Rows& TapeScannerLogUploadRows();
const Rows& UiAutoLogOffRows();
const Rows& NetworkCheckRows();
const Rows& SoftPlcCoreAssignmentRows();
const Rows& AdvancedLifespanRows();

// The COMPORT devices in the order the group treats them, with the part of the value names that
// names them ("TesterNo3"), how the loader reads them and their first-run record.
struct PortDevice {
    const char* Name;
    ComPortSetting G::*Record;
    Read Kind;
    ComPortSetting FirstRun;
    int Tester;    // 1 to 6 for the testers, else 0
    int G::*Type;  // the tester's type member
};
const std::vector<PortDevice>& PortDevices();

// The tester (1 to 6) whose type a row of the COMPORT group is, or 0.
int TesterTypeRow(const Row& row);

}  // namespace settings
