/*
 * Keeps a station's position settings in the registry and a table of unit records, one per
 * position, in memory. ShiftRecords moves each record one position up and clears position 0, the
 * result methods fill in a record where the unit stands, and TransferIn brings a unit's results
 * over from another station's table. Settings are loaded on construction, written at each change
 * made through a setter and written again on destruction. Work on the records is done under Lock.
 */
#include "machinelog/MachineDatalog.h"

#include "platform/registry/RegistryRecord.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace {

// A value a record's 16-bit field cannot hold goes in as 0.
std::int16_t Short(int value)
{
    // 32767 is kept, while 40000 becomes 0 instead of wrapping to a negative number.
    return value >= INT16_MIN && value <= INT16_MAX ? std::int16_t(value) : std::int16_t(0);
}

// Tested on the signed value, before the cast to size_t would turn -1 into a huge index.
bool OnRecords(int position) { return position >= 0 && position < CMachineDatalog::kPositions; }

// The 19 settings in the order the registry holds them.
registry::Rows<> SettingRows(CMachineDatalog& d)
{
    // Each name is paired with a pointer into d, so one list serves both loading and saving, and d
    // must outlive the rows. The names are the stored format: under a changed one, the value saved
    // before is no longer found. Some differ from their member, such as "5SVisionPosition" for
    // Vision5SPosition, as a C++ name cannot start with a digit.
    const std::pair<const char*, std::uint16_t*> values[] = {
        {"TopVisionPosition", &d.TopVisionPosition},
        {"TopVisionRejectBinPosition", &d.TopVisionRejectBinPosition},
        {"TopVisionRejectBin2Position", &d.TopVisionRejectBin2Position},
        {"Vision2DOrOSPosition", &d.Vision2DOrOSPosition},
        {"Vision2DOrOSRejectBinPosition", &d.Vision2DOrOSRejectBinPosition},
        {"Tester1Position", &d.Tester1Position},
        {"Tester2Position", &d.Tester2Position},
        {"Tester3Position", &d.Tester3Position},
        {"TransferIn1Position", &d.TransferIn1Position},
        {"TransferIn2Position", &d.TransferIn2Position},
        {"TransferOutPosition", &d.TransferOutPosition},
        {"TransferOut2Position", &d.TransferOut2Position},
        {"SorterBinPosition", &d.SorterBinPosition},
        {"5SVisionPosition", &d.Vision5SPosition},
        {"5SVisionRejectPosition", &d.Vision5SRejectPosition},
        {"Tape1Position", &d.Tape1Position},
        {"Tape2Position", &d.Tape2Position},
        {"ClearBinPosition", &d.ClearBinPosition},
        {"LastPositionInDriveStation", &d.LastPositionInDriveStation},
    };
    registry::Rows<> rows;
    for (const auto& [name, member] : values)
        rows.push_back({name, member, registry::Missing::WriteMember});
    return rows;
}

}  // namespace

CMachineDatalog::Names& CMachineDatalog::StationNames()
{
    // One set of names is shared by all stations. A changed name reaches a record at its next
    // Clear or, for the tester names, TransferIn.
    static Names names;
    return names;
}

CMachineDatalog::CMachineDatalog(const AnsiString& stationName) : StationName(stationName)
{
    // StationName is already set by the initialiser list, which matters because it forms the
    // registry key. Two objects with the same name would share one key.
    LoadSettings();
}

CMachineDatalog::~CMachineDatalog() { SaveSettings(); }

bool CMachineDatalog::LoadSettings()
{
    return registry::WithKey(
        HKEY_LOCAL_MACHINE, RegistryKey + "\\" + StationName,
        [this](TRegistry& reg) { registry::LoadRows(reg, SettingRows(*this)); });
}

bool CMachineDatalog::SaveSettings()
{
    return registry::WithKey(
        HKEY_LOCAL_MACHINE, RegistryKey + "\\" + StationName,
        [this](TRegistry& reg) { registry::SaveRows(reg, SettingRows(*this)); });
}

void CMachineDatalog::Store(std::uint16_t& member, std::uint16_t v)
{
    // An unchanged value costs no registry access; a changed one writes all 19 settings, not just
    // its own.
    if (member == v) return;
    member = v;
    SaveSettings();
}

void CMachineDatalog::SetTopVisionPosition(std::uint16_t v) { Store(TopVisionPosition, v); }
void CMachineDatalog::SetTopVisionRejectBinPosition(std::uint16_t v)
{
    Store(TopVisionRejectBinPosition, v);
}
void CMachineDatalog::SetTopVisionRejectBin2Position(std::uint16_t v)
{
    Store(TopVisionRejectBin2Position, v);
}
void CMachineDatalog::SetVision2DOrOSPosition(std::uint16_t v) { Store(Vision2DOrOSPosition, v); }
void CMachineDatalog::SetVision2DOrOSRejectBinPosition(std::uint16_t v)
{
    Store(Vision2DOrOSRejectBinPosition, v);
}
void CMachineDatalog::SetTester1Position(std::uint16_t v) { Store(Tester1Position, v); }
void CMachineDatalog::SetTester2Position(std::uint16_t v) { Store(Tester2Position, v); }
void CMachineDatalog::SetTester3Position(std::uint16_t v) { Store(Tester3Position, v); }
void CMachineDatalog::SetTransferIn1Position(std::uint16_t v) { Store(TransferIn1Position, v); }
void CMachineDatalog::SetTransferIn2Position(std::uint16_t v) { Store(TransferIn2Position, v); }
void CMachineDatalog::SetTransferOutPosition(std::uint16_t v) { Store(TransferOutPosition, v); }
void CMachineDatalog::SetTransferOut2Position(std::uint16_t v) { Store(TransferOut2Position, v); }
void CMachineDatalog::SetSorterBinPosition(std::uint16_t v) { Store(SorterBinPosition, v); }
void CMachineDatalog::Set5SVisionPosition(std::uint16_t v) { Store(Vision5SPosition, v); }
void CMachineDatalog::Set5SVisionRejectPosition(std::uint16_t v)
{
    Store(Vision5SRejectPosition, v);
}
void CMachineDatalog::SetTape1Position(std::uint16_t v) { Store(Tape1Position, v); }
void CMachineDatalog::SetTape2Position(std::uint16_t v) { Store(Tape2Position, v); }
void CMachineDatalog::SetClearBinPosition(std::uint16_t v) { Store(ClearBinPosition, v); }

// This value is the loop bound of ClearRecords and ShiftRecords, so it is range-checked and
// changed under the Lock they hold. A refused value leaves the setting as it was.
bool CMachineDatalog::SetLastPositionInDriveStation(std::uint16_t v)
{
    if (v > kHighestPosition) return false;
    std::lock_guard<std::recursive_mutex> hold(Lock);
    Store(LastPositionInDriveStation, v);
    return true;
}

std::uint16_t CMachineDatalog::LastPosition() const
{
    // The member can also be filled from the registry, past the setter's check, so the bound is
    // capped again here before it is used as an index.
    return std::min(LastPositionInDriveStation, kHighestPosition);
}

// Gives a record its "no result yet" values. It takes no lock itself; both callers hold it. The
// tester names 0, 1 and 4 are the same three that TransferIn gives for side 0.
void CMachineDatalog::Clear(MCDatalog& record)
{
    const Names& names = StationNames();
    record.VisionStation = names.TopVisionA;
    record.DeviceDMC = "NA";
    record.VisionDefect = 99;
    record.VisionResult = "NA";
    record.TestStation = {names.TesterStations[0], names.TesterStations[1],
                          names.TesterStations[4]};
    record.TestBin = {0, 0, 0};
    record.TestData = {"", "", ""};
    record.Vision5SStation = names.Vision5S;
    record.Vision5SDefect = 99;
    record.Vision5SResult = "NA";
}

void CMachineDatalog::ClearRecords()
{
    std::lock_guard<std::recursive_mutex> hold(Lock);
    // The last position is included: a value of 5 clears six records, 0 to 5. Records above it
    // keep their contents.
    for (int p = 0; p <= LastPosition(); ++p) Clear(Records[std::size_t(p)]);
}

void CMachineDatalog::ShiftRecords()
{
    std::lock_guard<std::recursive_mutex> hold(Lock);
    // Runs from the far end down so that each record is copied on before it is overwritten: with
    // last position 3 the moves are 2 to 3, 1 to 2, 0 to 1. Going upwards would spread record 0
    // over the whole range. What stood at the last position is dropped.
    for (int p = LastPosition(); p >= 1; --p) Records[std::size_t(p)] = Records[std::size_t(p - 1)];
    Clear(Records[0]);
}

bool CMachineDatalog::StoreTestResult(int position, int test, int bin, const AnsiString& reply)
{
    // The position may be anywhere in the table, also above LastPosition. A bad position or test
    // number stores nothing.
    if (!OnRecords(position) || test < 0 || test > 2) return false;
    std::lock_guard<std::recursive_mutex> hold(Lock);
    MCDatalog& record = Records[std::size_t(position)];
    record.TestBin[std::size_t(test)] = Short(bin);
    record.TestData[std::size_t(test)] = reply;
    return true;
}

bool CMachineDatalog::StoreTopVisionResult(int position, const AnsiString& station,
                                           const AnsiString& unitID, int defect,
                                           const AnsiString& result)
{
    if (!OnRecords(position)) return false;
    // All four fields change under one hold of the Lock, so a shift cannot move the record while
    // it is half written.
    std::lock_guard<std::recursive_mutex> hold(Lock);
    MCDatalog& record = Records[std::size_t(position)];
    record.VisionStation = station;
    record.DeviceDMC = unitID;
    record.VisionDefect = Short(defect);
    record.VisionResult = result;
    return true;
}

bool CMachineDatalog::StoreVision5SResult(int position, const AnsiString& station, int defect,
                                          const AnsiString& result)
{
    if (!OnRecords(position)) return false;
    std::lock_guard<std::recursive_mutex> hold(Lock);
    MCDatalog& record = Records[std::size_t(position)];
    record.Vision5SStation = station;
    record.Vision5SDefect = Short(defect);
    record.Vision5SResult = result;
    return true;
}

// Copies into this station's table from the one passed in, which is left unchanged. Side 0 pairs
// TransferOutPosition with TransferIn1Position; any other side uses the second pair.
bool CMachineDatalog::TransferIn(const CMachineDatalog& table, int side)
{
    const bool a = side == 0;
    const std::uint16_t from = a ? table.TransferOutPosition : table.TransferOut2Position;
    const std::uint16_t to = a ? TransferIn1Position : TransferIn2Position;
    if (from > kHighestPosition || to > kHighestPosition) return false;
    // Takes both locks together without deadlock, even if two tables transfer to each other at the
    // same moment.
    std::scoped_lock hold(Lock, table.Lock);
    const MCDatalog& unit = table.Records[from];
    MCDatalog& here = Records[to];
    // Only the top vision and tester results travel with the unit; the 5S fields of the receiving
    // record stay as they are.
    here.VisionStation = unit.VisionStation;
    here.DeviceDMC = unit.DeviceDMC;
    here.VisionDefect = unit.VisionDefect;
    here.VisionResult = unit.VisionResult;
    here.TestBin = unit.TestBin;
    here.TestData = unit.TestData;
    const auto& names = StationNames().TesterStations;
    // The tester names are not copied from the source record but chosen by side: 0, 1 and 4, or 2,
    // 3 and 5.
    here.TestStation = a ? std::array<AnsiString, 3>{names[0], names[1], names[4]}
                         : std::array<AnsiString, 3>{names[2], names[3], names[5]};
    return true;
}
