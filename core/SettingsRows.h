#pragma once
#include "core/GlobalVariable.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryRecord.h"

#include <cstdint>
#include <functional>
#include <vector>

// The settings groups as data: each group is a list of rows (platform/registry/RegistryRecord.h),
// one registry value each, bound to the settings object's members and walked in order by one
// loader and one saver. The registry type follows the member; the one fractional value is an
// 8-byte REG_BINARY double.
namespace settings {

using G = TGlobalVariable;
using Row = registry::Row<G>;
using Rows = registry::Rows<G>;
using Fixed = registry::Fixed;
using registry::Missing;

// Reads the rows in order into g. A registry failure raises ERegistryException at that row, so
// the rows before it keep their new values and the rows after it are not touched.
inline void LoadRows(TRegistry& reg, G& g, const Rows& rows) { registry::LoadRows(reg, g, rows); }

// Writes every row from its member, in order. own, when set, may write a row itself and return
// true (the tester types come from the tester links, not from the members).
inline void SaveRows(TRegistry& reg, const G& g, const Rows& rows,
                     const std::function<bool(TRegistry&, const Row&)>& own = {})
{
    registry::SaveRows(reg, g, rows, true, own);
}

// Writes every row's fixed value (its member where it has none): a key's first values.
inline void WriteValues(TRegistry& reg, const G& g, const Rows& rows)
{
    registry::WriteDefaults(reg, g, rows);
}

// A + B + ... in order.
inline Rows Join(std::initializer_list<const Rows*> parts) { return registry::Join<G>(parts); }

// Rows of the same values that write fixed values instead of members: a key's first values.
template <class ValueOf>
Rows FirstValues(const Rows& of, ValueOf valueOf)
{
    Rows out;
    for (const Row& row : of) out.push_back(Row{row.Name, {}, Missing::Fails, valueOf(row)});
    return out;
}

// ---- the groups (GlobalVariableTables.cpp: both programs'; GlobalVariableOwnTables.cpp: each
// program's own) ----

// Parts of groups that each program joins in its own way.
const Rows& Quantities();  // the 144 quantity set-points and station values of DEFAULT
const Rows& LastUseHead();
const Rows& LastUseStationsLoad();
const Rows& LastUseStationsSave();
const Rows& LastUseTapeLengths();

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
    Missing Kind;
    ComPortSetting FirstRun;
    int Tester;    // 1 to 6 for the testers, else 0
    int G::*Type;  // the tester's type member
};
const std::vector<PortDevice>& PortDevices();

// The tester (1 to 6) whose type a row of the COMPORT group is (the row bound to that member of
// g), or 0.
int TesterTypeRow(const G& g, const Row& row);

}  // namespace settings
