// What the registry keeps of a tape station (the variant adds its empty pockets), and how a
// station comes back at a start: from the registry, and from there into the soft PLC's counters.
#include "model/CounterRestore.h"
#include "model/TapeStation.h"

#include "platform/registry/RegistryRecord.h"
#include "platform/rtl/Strings.h"

CTapeStation::CTapeStation(int number) : StationNumber(number)
{
    Load();
    WriteCountersToPLC(unsigned(number));
}

CRegistryRecord CTapeStation::Record()
{
    using When = CRegistryRecord::When;
    CRegistryRecord r(AnsiString(RegistryKey) + "\\Tape" + IntToStr(unsigned(StationNumber)));
    r.String("ProductNumber", ProductNumber, When::WithName)
        .String("ProductGroup", ProductGroup, When::WithName)
        .String("ProductSerial", ProductSerial, When::WithName)
        .Integer("QATapeSampleQty", QATapeSampleQty, When::WithName)
        .Integer("CounterAccumulated", CounterAccumulated)
        .Integer("CounterCurrent", CounterCurrent)
        .Integer("EmptyPocketCounter", EmptyPocketCounter);
    return r;
}

bool CTapeStation::WriteCountersToPLC(unsigned number)
{
    std::vector<db12::TCounterWord> words;
    for (int a : db12::TapeCounterAddress(int(number))) words.push_back({a, CounterCurrent});
    for (int a : db12::EmptyPocketAddress(int(number)))
        words.push_back({a, std::uint32_t(EmptyPocketCounter)});
    return db12::RestoreCounters(words, "Tape Counter", "Tape Counter");
}
