/*
 * Both loading and saving go through one freshly built record that ties each registry value name
 * to its field.
 */
#include "model/LotInfo.h"

#include "platform/registry/RegistryRecord.h"

CRegistryRecord CLotInfo::Record()
{
    CRegistryRecord r(RegistryKey);
    r.Integer("LotInputQtyA", LotInputQtyA).Integer("LotInputQtyB", LotInputQtyB);
    return r;
}

bool CLotInfo::Load() { return Record().Load(); }

bool CLotInfo::Save() { return Record().Save(); }

int CLotInfo::GetLotInputQty(int side) const
{
    if (side == 0) return LotInputQtyA;
    if (side == 1) return LotInputQtyB;
    return 0;
}

void CLotInfo::SetLotInputQty(int side, int quantity)
{
    // Null stands for any other side, such as 2, so it must be tested before *qty is read.
    std::int32_t* qty = side == 0 ? &LotInputQtyA : side == 1 ? &LotInputQtyB : nullptr;
    if (!qty || *qty == quantity) return;
    *qty = quantity;
    Save();
}
