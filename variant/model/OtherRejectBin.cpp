/*
 * Keeps a reject bin's counts and its QM host assignment in the registry and gives the current
 * count back to the soft PLC at construction. Record ties the members to their registry values,
 * and loading and saving go through it. The QM setters store a changed value and save without the
 * name, while Clear saves with it. Default names come from a fixed table keyed by the place's
 * number on its side.
 */
#include "model/OtherRejectBin.h"

#include "model/BinKind.h"
#include "model/CounterRestore.h"

#include <map>
#include <string>

using When = CRegistryRecord::When;

namespace {

// Distance from a side-A bin to its side-B twin: bins 10 and 210 share one row of the name table.
constexpr unsigned kSideB = 200;

struct PlaceName {
    const char* sideA;
    const char* sideB;
};

// The places the machine names, by number on its side: the vision reject classes and the reject
// stations; the others have no name. Side A's 60 ends with a blank and side B's 40 lacks one:
// stored names and the host's reports carry them so.
const std::map<unsigned, PlaceName>& PlaceNames()
{
    // Built on the first call and kept until the program ends, so the returned reference and
    // iterators into the map stay valid; C++ makes that first initialisation thread-safe.
    static const std::map<unsigned, PlaceName> names = {
        {10, {"BottomVision A All Reject", "BottomVision B All Reject"}},
        {11, {"BottomVision A Orientation Reject", "BottomVision B Orientation Reject"}},
        {12, {"BottomVision A Mark Reject", "BottomVision B Mark Reject"}},
        {13, {"BottomVision A Package Reject", "BottomVision B Package Reject"}},
        {14, {"BottomVision A Lead Reject", "BottomVision B Lead Reject"}},
        {20, {"TopVision A All Reject", "TopVision B All Reject"}},
        {21, {"TopVision A Orientation Reject", "TopVision B Orientation Reject"}},
        {22, {"TopVision A Mark Reject", "TopVision B Mark Reject"}},
        {23, {"TopVision A Package Reject", "TopVision B Package Reject"}},
        {24, {"TopVision A Lead Reject", "TopVision B Lead Reject"}},
        {25, {"TopVision A Incoming Reject", "TopVision B Incoming Reject"}},
        {26, {"TopVision A DMC or Laser Mark Reject", "TopVision B DMC or Laser Mark Reject"}},
        {27, {"TopVision A Foreign Material", "TopVision B Foreign Material"}},
        {30, {"SideVision A All Reject", "SideVision B All Reject"}},
        {31, {"SideVision A Orientation Reject", "SideVision B Orientation Reject"}},
        {32, {"SideVision A Mark Reject", "SideVision B Mark Reject"}},
        {33, {"SideVision A Package Reject", "SideVision B Package Reject"}},
        {34, {"SideVision A Lead Reject", "SideVision B Lead Reject"}},
        {40, {"3DVision A All Reject", "3DVision B AllReject"}},
        {41, {"3DVision A Orientation Reject", "3DVision B Orientation Reject"}},
        {42, {"3DVision A Mark Reject", "3DVision B Mark Reject"}},
        {43, {"3DVision A Package Reject", "3DVision B Package Reject"}},
        {44, {"3DVision A Lead Reject", "3DVision B Lead Reject"}},
        {50, {"5SVision A All Reject", "5SVision B All Reject"}},
        {51, {"5SVision A Orientation Reject", "5SVision B Orientation Reject"}},
        {52, {"5SVision A Mark Reject", "5SVision B Mark Reject"}},
        {53, {"5SVision A Package Reject", "5SVision B Package Reject"}},
        {54, {"5SVision A Lead Reject", "5SVision B Lead Reject"}},
        {60, {"Orientation A All Reject ", "Orientation B All Reject"}},
        {99, {"Clear Bin Turret A", "Clear Bin Turret B"}},
        {100, {"Clear Bin Clamper A", "Clear Bin Clamper B"}},
        {101, {"Turret Bin Retest A", "Turret Bin Retest B"}},
        {102, {"Clamper Bin Retest A", "Clamper Bin Retest B"}},
        {103, {"O/S Reject A", "O/S Reject B"}},
        {104, {"QA Bin A", "QA Bin B"}},
        {190, {"Vision Variance A", "Vision Variance B"}},
        {191, {"Test Variance A", "Test Variance B"}},
        {192, {"Clear Bin Variance A", "Clear Bin Variance B"}},
    };
    return names;
}

}  // namespace

AnsiString COtherRejectBin::GetDefaultBinName(unsigned number)
{
    // Checked before the subtraction below. 200 itself is still side A, 201 is side B's place 1
    // and 400 the last number accepted.
    if (number < 1 || number > 2 * kSideB) return "";
    const bool sideB = number > kSideB;
    // 225 is side B, is looked up as 25 and gives "TopVision B Incoming Reject"; 15 is in range
    // but has no row and gives an empty name.
    const auto it = PlaceNames().find(sideB ? number - kSideB : number);
    if (it == PlaceNames().end()) return "";
    return sideB ? it->second.sideB : it->second.sideA;
}

COtherRejectBin::COtherRejectBin(int number) : CCountedBin(number, "", ""), BinType(BinKind::Reject)
{
    // The load must come first: the write takes the counters from the members, so in the other
    // order the PLC would get their values from before the load.
    Load();
    WriteCounterToPLC(unsigned(number));
}

// Load and save use the same rows, hence the unused argument. Rows marked WithName belong to a
// save with name, so Save(false) leaves the stored name and kind alone.
CRegistryRecord COtherRejectBin::Record(bool /*forLoad*/)
{
    CRegistryRecord r(AnsiString(RegistryKey) + "\\Bin R" + std::to_string(Number));
    r.NameOrDefault("BinName", BinName, GetDefaultBinName(unsigned(Number)), When::WithName)
        .Integer("BinType", BinType, When::WithName)
        .Integer("CounterAccumulated", CounterAccumulated)
        .Integer("CounterCurrent", CounterCurrent)
        .Integer("QMBinNumber", QMBinNumber)
        .String("QMBinNumberDescription", QMBinNumberDescription)
        .Integer("RetestAccumulatedCounter", RetestAccumulatedCounter);
    return r;
}

void COtherRejectBin::SetQMBinNumber(int number)
{
    if (number == QMBinNumber) return;
    QMBinNumber = number;
    Save(false);
}

void COtherRejectBin::SetQMBinNumberDescription(const AnsiString& text)
{
    if (text == QMBinNumberDescription) return;
    QMBinNumberDescription = text;
    Save(false);
}

bool COtherRejectBin::Clear()
{
    // The kind is a WithName row, so the save below has to be one with name to carry the reset
    // kind to the registry.
    BinType = BinKind::Reject;
    ClearCountsAndGroupings();
    RetestAccumulatedCounter = 0;
    return Save(true);
}

bool COtherRejectBin::WriteCounterToPLC(unsigned number)
{
    // The temporary "R<n>" string lives until the end of this full expression, so its pointer is
    // good for the length of the call and no longer.
    return db12::RestoreBagCounter(
        ("R" + std::to_string(number)).c_str(), db12::OtherRejectBinAddress(int(number)),
        CounterCurrent, CounterAccumulated, "Other Reject Bin Counter", "Other Reject Bin Counter");
}
