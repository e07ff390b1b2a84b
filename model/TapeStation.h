#pragma once
#include "platform/rtl/Types.h"

#include <cstdint>

class CRegistryRecord;

// One tape station: the product taped there, the units taped and the QA tape sample quantity.
// Kept in HKEY_LOCAL_MACHINE RegistryKey + "\Tape<n>"; every change is in the registry when the
// call returns, so product and counts survive a restart. A carry, a product and a clear are on
// disk too (announced as durable writes): a crash after them cannot bring the old record back.
// Twelve exist, owned by the tester form; GUI thread only. Station number 0 lives in memory only.
class CTapeStation {
public:
    static constexpr const char* RegistryKey = "\\Software\\Velmarke\\Kavron\\TapeStation";

    // Empty product, counters 0, QA sample 60; then loads the station.
    explicit CTapeStation(int number);

    // CounterAccumulated + CounterCurrent, wrapping at 32 bits.
    std::uint32_t GetTotal() const { return CounterAccumulated + CounterCurrent; }
    // The soft PLC restarted the station's counter when the value is below CounterCurrent: the
    // old count is kept in CounterAccumulated. Saves the counters on every call; a carry is
    // flushed to disk as well (false when it could not be).
    bool SetCounterCurrent(std::uint32_t value);
    // "" without a product number; else the number, then "/" and the group when there is one.
    AnsiString GetProductText() const;
    // Stores the three texts and saves everything.
    bool SetProduct(const AnsiString& number, const AnsiString& group, const AnsiString& serial);
    // No product, counters and empty pockets 0 (the current count is not carried over); the QA
    // sample quantity stays. Saves everything.
    bool Clear();

    // withProduct adds the product texts and the QA sample quantity to the counters.
    bool Save(bool withProduct);
    bool Load();

    const int StationNumber;
    AnsiString ProductNumber;
    AnsiString ProductGroup;
    AnsiString ProductSerial;
    std::uint32_t CounterAccumulated = 0;
    std::uint32_t CounterCurrent = 0;
    std::int32_t QATapeSampleQty = 60;
    // Variant build only: the station's empty pockets, kept and cleared with the counters.
    std::int32_t EmptyPocketCounter = 0;

    // Variant build only, at construction: the current counter and the empty pockets into the
    // station's words of DB12 (stations 1 to 10 and 1 to 6; none for the others). False, after
    // its box, when the write fails.
    bool WriteCountersToPLC(unsigned number);

private:
    CRegistryRecord Record();
    // Save, then the settings flushed to disk, announced as `step`.
    bool SaveDurably(const char* step);
};
