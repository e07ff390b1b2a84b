#pragma once
#include "plc/PLCDataBlock.h"

#include <cstdint>
#include <span>

// Counts of an ended lot that the soft PLC still holds because it refused their clear. They are
// no lot's units: every read takes them off the live counts, and each read tries the clear again
// by taking them off the soft PLC's counters under its own lock, so a unit counted meanwhile is
// kept. A counter below its held part means the soft PLC started afresh, which cleared it.
// `addresses` are the S7 byte addresses of the double-word counters, `held` their held parts.
namespace plcheld {

// After a refused clear: each counter's live value, read again, is held (the block's image may
// hold the zeros the refused write carried). False when the block cannot be read: then each
// counter holds `fallback` more (the counts last taken from it, in the counters' order).
bool HoldAfterRefusedClear(CPLCDataBlock& block, std::span<const int> addresses,
                           std::span<std::uint32_t> held, std::span<const std::uint32_t> fallback);

// `values` are the counters as just read of block `db`; each loses its held part, which is
// cleared in the soft PLC where it can be. True when something was held before and nothing is
// now.
bool TakeOff(int db, std::span<const int> addresses, std::span<std::uint32_t> held,
             std::span<std::uint32_t> values);

bool AnyHeld(std::span<const std::uint32_t> held);

// The held parts survive a restart under their own key of HKEY_LOCAL_MACHINE, one value per
// counter named by `names`; a missing value is 0. False when the key cannot be reached.
bool LoadHeld(const AnsiString& key, std::span<const char* const> names,
              std::span<std::uint32_t> held);
bool SaveHeld(const AnsiString& key, std::span<const char* const> names,
              std::span<const std::uint32_t> held);

}  // namespace plcheld
