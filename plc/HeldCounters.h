#pragma once
#include "platform/rtl/PiMutex.h"
#include "plc/CarryRule.h"
#include "plc/PLCDataBlock.h"

#include <cstdint>
#include <functional>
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

// The counters of `block` as just read, less their held parts, into `seen`: what the soft PLC
// is seen holding of the running lot. `seen` is left as it was when the block does not hold them.
void NoteSeen(const CPLCDataBlock& block, std::span<const int> addresses,
              std::span<const std::uint32_t> held, std::span<std::uint32_t> seen);

// While the soft PLC is the one the counters were last read from (`lastGeneration`), `block` is
// read and its counters noted into `seen` (NoteSeen), then `noted` runs, both under `lock`, and
// only when the read is the running lot's by `clears` (a clear takes `lock` to begin); on another
// soft PLC, `refresh` (the full read, which carries the lot's counts over) runs instead.
void NoteOrRefresh(CPLCDataBlock& block, unsigned long long lastGeneration,
                   std::span<const int> addresses, std::span<const std::uint32_t> held,
                   std::span<std::uint32_t> seen, const plccarry::TClears& clears,
                   rtl::PiMutex& lock, const std::function<void()>& noted,
                   const std::function<void()>& refresh);

// `values` are the counters as just read of block `db`, less their held parts. On another soft
// PLC than the one last read (`restarted`), each counter it holds less of than the lot's count
// started from nothing and gets that count on top: its total, or what the soft PLC before was
// last seen holding if that is more (a soft PLC restarted with its blocks kept gets nothing).
// Without a restart, a counter below its total (an add that failed before) gets the total.
// The add runs under the soft PLC's own lock, so no unit counted meanwhile is lost; `values`
// take the results, and `log` hears each add.
void CarryOver(int db, std::span<const int> addresses, bool restarted,
               std::span<const std::uint32_t> totals, std::span<const std::uint32_t> seen,
               std::span<std::uint32_t> values, const std::function<void(const AnsiString&)>& log);

// The held parts survive a restart under their own key of HKEY_LOCAL_MACHINE, one value per
// counter named by `names`; a missing value is 0. False when the key cannot be reached.
bool LoadHeld(const AnsiString& key, std::span<const char* const> names,
              std::span<std::uint32_t> held);
bool SaveHeld(const AnsiString& key, std::span<const char* const> names,
              std::span<const std::uint32_t> held);

}  // namespace plcheld
