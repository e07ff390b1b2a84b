/*
 * Lists a sort bin's stored fields once, in Record, and ends each change made here with one Save,
 * whose flag decides whether kind and name are written too.
 */
#include "model/Bin.h"

#include "model/BinKind.h"

using When = CRegistryRecord::When;

// Load comes after the base has set Number, because the registry key is built from it: bin 7 uses
// "\Bin7".
CBin::CBin(int number) : CCountedBin(number, "", "Sort Bin " + std::to_string(number)) { Load(); }

CRegistryRecord CBin::Record(bool /*forLoad*/)
{
    CRegistryRecord r(AnsiString(RegistryKey) + "\\Bin" + std::to_string(Number));
    r.String("BinName", BinName, When::WithName)
        .Integer("BinType", BinType, When::WithName)
        .Integer("CounterAccumulated", CounterAccumulated)
        .Integer("CounterCurrent", CounterCurrent)
        .Integer("RetestAccumulatedCounter", RetestAccumulatedCounter)
        .Bool("IsUseForHYBAssignment", IsUseForHYBAssignment)
        .Series("BinGrouping", groupings_.Texts())
        .Integer("BagNo", BagNo)
        .String("BinCaption", BinCaption);
    return r;
}

bool CBin::SetKind(std::uint8_t kind, const AnsiString& name)
{
    BinType = kind;
    BinName = name;
    return Save(true);
}

void CBin::SetUseForHYBAssignment(bool use)
{
    // An equal value returns early and costs no registry write.
    if (use == IsUseForHYBAssignment) return;
    IsUseForHYBAssignment = use;
    Save(false);
}

bool CBin::Clear()
{
    BinType = BinKind::Undefined;
    BinName.clear();
    ClearCountsAndGroupings();
    RetestAccumulatedCounter = 0;
    // Set directly, not through SetUseForHYBAssignment, so the whole clear needs one save.
    IsUseForHYBAssignment = false;
    return Save(true);
}
