#include "model/TapeStation.h"

#include "platform/registry/RegistryRecord.h"
#include "platform/registry/Store.h"
#include "platform/rtl/Strings.h"

bool CTapeStation::Save(bool withProduct)
{
    return StationNumber == 0 || Record().Save(withProduct);
}

// A count that only went up is the same count a moment later, read again from the soft PLC after
// a crash; a carry is not: the PLC's counter no longer holds what it took from it, and no other
// step flushes after it. So the carry alone is flushed here, and the main thread's count path
// never waits on the file for an ordinary count. A product change and a clear come inside a lot's
// start or the operator's own step, whose flushes carry them in the order of that step's records.
bool CTapeStation::SaveDurably(const char* step)
{
    if (!Save(false)) return false;
    return StationNumber == 0 || registry::Store::MakeDurable(step);
}

bool CTapeStation::Load() { return StationNumber == 0 || Record().Load(); }

bool CTapeStation::SetCounterCurrent(std::uint32_t value)
{
    const bool carried = value < CounterCurrent;
    if (carried) CounterAccumulated += CounterCurrent;
    CounterCurrent = value;
    return carried ? SaveDurably("tape station counter carried") : Save(false);
}

AnsiString CTapeStation::GetProductText() const
{
    if (ProductNumber.empty()) return {};
    return ProductGroup.empty() ? ProductNumber : ProductNumber + "/" + ProductGroup;
}

bool CTapeStation::SetProduct(const AnsiString& number, const AnsiString& group,
                              const AnsiString& serial)
{
    ProductNumber = number;
    ProductGroup = group;
    ProductSerial = serial;
    return Save(true);
}

bool CTapeStation::Clear()
{
    ProductNumber.clear();
    ProductGroup.clear();
    ProductSerial.clear();
    CounterAccumulated = 0;
    CounterCurrent = 0;
    EmptyPocketCounter = 0;
    return Save(true);
}
