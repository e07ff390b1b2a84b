// How the lot's input quantities come back at a start: from the registry, and from there into
// the soft PLC's insertion counters.
#include "model/CounterRestore.h"
#include "model/LotInfo.h"

CLotInfo::CLotInfo()
{
    Load();
    WriteInputQtyToPLC();
}

bool CLotInfo::WriteInputQtyToPLC()
{
    return db12::RestoreCounters({{db12::kLotInputAddress[0], std::uint32_t(LotInputQtyA), true},
                                  {db12::kLotInputAddress[1], std::uint32_t(LotInputQtyB), true}},
                                 "Input Counter", "Insertion Counter");
}
