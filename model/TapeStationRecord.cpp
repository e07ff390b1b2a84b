// What the registry keeps of a tape station, and how a station comes back at a start.
#include "model/TapeStation.h"

#include "platform/registry/RegistryRecord.h"
#include "platform/rtl/Strings.h"

CTapeStation::CTapeStation(int number) : StationNumber(number) { Load(); }

CRegistryRecord CTapeStation::Record()
{
    using When = CRegistryRecord::When;
    CRegistryRecord r(AnsiString(RegistryKey) + "\\Tape" + IntToStr(unsigned(StationNumber)));
    r.String("ProductNumber", ProductNumber, When::WithName)
        .String("ProductGroup", ProductGroup, When::WithName)
        .String("ProductSerial", ProductSerial, When::WithName)
        .Integer("QATapeSampleQty", QATapeSampleQty, When::WithName)
        .Integer("CounterAccumulated", CounterAccumulated)
        .Integer("CounterCurrent", CounterCurrent);
    return r;
}
