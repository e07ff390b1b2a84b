#include "model/TapeStation.h"

#include "platform/registry/RegistryRecord.h"
#include "platform/rtl/Strings.h"

bool CTapeStation::Save(bool withProduct)
{
    return StationNumber == 0 || Record().Save(withProduct);
}

bool CTapeStation::Load() { return StationNumber == 0 || Record().Load(); }

bool CTapeStation::SetCounterCurrent(std::uint32_t value)
{
    if (value < CounterCurrent) CounterAccumulated += CounterCurrent;
    CounterCurrent = value;
    return Save(false);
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
