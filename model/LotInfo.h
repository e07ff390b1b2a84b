#pragma once
#include "platform/rtl/Types.h"

#include <cstdint>

class CRegistryRecord;

// The lot's input quantity: the units inserted into the machine during the lot on input sides A
// (0) and B (1), as the soft PLC's insertion counters give them. Kept in HKEY_LOCAL_MACHINE
// "\Software\Velmarke\Kavron\LotInfo" so that a lot continued after a restart keeps it. One
// object, owned by the tester form; GUI thread only.
class CLotInfo {
public:
    static constexpr const char* RegistryKey = "\\Software\\Velmarke\\Kavron\\LotInfo";

    // Both quantities 0, then loads them (the variant build then restores them into DB12).
    CLotInfo();

    // Side 0 or 1; any other side reads 0.
    int GetLotInputQty(int side) const;
    // A different quantity of side 0 or 1 is stored and both are saved; an equal one, or another
    // side, writes nothing.
    void SetLotInputQty(int side, int quantity);

    bool Load();
    bool Save();
    // Variant build only, at construction: both quantities into the soft PLC's insertion
    // counters (DB12.DBD348 and DBD408); a setter does not write them. False, after its box,
    // when the write fails.
    bool WriteInputQtyToPLC();

    std::int32_t LotInputQtyA = 0;
    std::int32_t LotInputQtyB = 0;

private:
    CRegistryRecord Record();
};
