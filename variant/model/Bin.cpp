/*
 * Ties a sort bin's members to its registry values and restores its counter to the soft PLC. Each
 * change here sets the members first and then saves them through the one table in Record.
 */
#include "model/Bin.h"

#include "model/BinKind.h"
#include "model/CounterRestore.h"

#include <string>

using When = CRegistryRecord::When;

CBin::CBin(int number) : CCountedBin(number, "", "")
{
    // Must come before the write below, which sends the CounterCurrent loaded here.
    Load();
    WriteCounterToPLC(unsigned(number));
}

CRegistryRecord CBin::Record(bool /*forLoad*/)
{
    // Bin 7 uses the subkey "Bin7". Rows marked WithName are left out of a save without names; the
    // counters go into both kinds.
    CRegistryRecord r(AnsiString(RegistryKey) + "\\Bin" + std::to_string(Number));
    r.String("BinName", BinName, When::WithName)
        .String("WendixBinName", WendixBinName, When::WithName)
        .String("SAPHumanBinName", SAPHumanBinName, When::WithName)
        .Integer("BinType", BinType, When::WithName)
        .Integer("CounterAccumulated", CounterAccumulated)
        .Integer("CounterCurrent", CounterCurrent)
        .Integer("RetestAccumulatedCounter", RetestAccumulatedCounter);
    return r;
}

bool CBin::SetKind(std::uint8_t kind, const AnsiString& name)
{
    BinType = kind;
    BinName = name;
    return Save(true);
}

bool CBin::SetBinDefinition(std::uint8_t kind, const AnsiString& binName,
                            const AnsiString& wendixBinName, const AnsiString& sapHumanBinName)
{
    BinType = kind;
    BinName = binName;
    WendixBinName = wendixBinName;
    SAPHumanBinName = sapHumanBinName;
    return Save(true);
}

bool CBin::Clear()
{
    BinType = BinKind::Undefined;
    BinName.clear();
    WendixBinName.clear();
    SAPHumanBinName.clear();
    ClearCountsAndGroupings();
    RetestAccumulatedCounter = 0;
    // A save without names would leave the old names and kind in the registry.
    return Save(true);
}

bool CBin::WriteCounterToPLC(unsigned number)
{
    return db12::RestoreBagCounter(
        ("S" + std::to_string(number)).c_str(), db12::SortBinAddress(int(number)), CounterCurrent,
        CounterAccumulated, "Sorter Bin Counter", "DB12 Bin Counter - Write Counter");
}
