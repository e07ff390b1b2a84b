/*
 * Keeps one can's state in step with its registry key: Record lists the stored fields, while
 * SetAssignedTestBinNumber and Clear change the members first and then save them.
 */
#include "model/HighYieldBin.h"

using When = CRegistryRecord::When;

namespace {
constexpr int kCans = 40;
}

AnsiString CHighYieldBin::GetDefaultName(int n)
{
    return n >= 1 && n <= kCans ? "HighYieldBin" + std::to_string(n) : AnsiString();
}

CHighYieldBin::CHighYieldBin(int number)
    : CCountedBin(number, "", "High Yield Bin " + std::to_string(number))
{
    // Load comes last because Record builds the key from Number, which the base must have set by
    // then.
    Load();
}

CRegistryRecord CHighYieldBin::Record(bool /*forLoad*/)
{
    CRegistryRecord r(AnsiString(RegistryKey) + "\\Can H" + std::to_string(Number));
    r.NameOrDefault("BinName", BinName, GetDefaultName(Number), When::WithName)
        .Integer("BinType", BinType, When::WithName)
        .Integer("CounterAccumulated", CounterAccumulated)
        .Integer("CounterCurrent", CounterCurrent)
        .Integer("AssignedTestBinNumber", AssignedTestBinNumber)
        .Series("BinGrouping", groupings_.Texts())
        .Integer("BagNo", BagNo)
        .String("BinCaption", BinCaption);
    return r;
}

void CHighYieldBin::SetAssignedTestBinNumber(int bin)
{
    if (bin == AssignedTestBinNumber) return;
    AssignedTestBinNumber = bin;
    Save(false);
}

bool CHighYieldBin::Clear()
{
    ClearCountsAndGroupings();
    // Set directly, because SetAssignedTestBinNumber would save on its own before BinType is
    // reset.
    AssignedTestBinNumber = 0;
    BinType = 0;
    return Save(true);
}
