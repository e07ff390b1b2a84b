#include "model/TapeStation.h"

#include "platform/registry/RegistryRecord.h"
#include "platform/registry/Store.h"
#include "platform/rtl/Strings.h"

bool CTapeStation::Save(bool withProduct)
{
    return StationNumber == 0 || Record().Save(withProduct);
}

// A count that only went up is the same count a moment later, read again from the soft PLC after
// a crash; the carry, the product and the clear are not: the PLC's counter no longer holds what
// they took from it. Only those are flushed, so the main thread's count path never waits on the
// file for an ordinary count.
bool CTapeStation::SaveDurably(bool withProduct, const char* step)
{
    if (!Save(withProduct)) return false;
    return StationNumber == 0 || registry::Store::MakeDurable(step);
}

bool CTapeStation::Load() { return StationNumber == 0 || Record().Load(); }

bool CTapeStation::SetCounterCurrent(std::uint32_t value)
{
    const bool carried = value < CounterCurrent;
    if (carried) CounterAccumulated += CounterCurrent;
    CounterCurrent = value;
    return carried ? SaveDurably(false, "tape station counter carried") : Save(false);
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
    return SaveDurably(true, "tape station product");
}

bool CTapeStation::Clear()
{
    ProductNumber.clear();
    ProductGroup.clear();
    ProductSerial.clear();
    CounterAccumulated = 0;
    CounterCurrent = 0;
    EmptyPocketCounter = 0;
    return SaveDurably(true, "tape station cleared");
}
