/*
 * Handles clears the soft PLC refused and counts it lost by restarting. After a refused clear the
 * old counts stay in the counters, so they are remembered as held, left out of what is noted as
 * seen, and subtracted by TakeOff once the link allows it. CarryOver works the other way and adds
 * lost counts back to a counter that fell below its total. LoadHeld and SaveHeld keep the held
 * counts in the registry. Spans of unequal length are handled up to the shortest.
 */
#include "plc/HeldCounters.h"

#include "core/Exception.h"
#include "platform/plc32/Plc32.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryRecord.h"

#include <algorithm>
#include <mutex>

namespace plcheld {

bool AnyHeld(std::span<const std::uint32_t> held)
{
    return std::any_of(held.begin(), held.end(), [](std::uint32_t h) { return h != 0; });
}

bool HoldAfterRefusedClear(CPLCDataBlock& block, std::span<const int> addresses,
                           std::span<std::uint32_t> held, std::span<const std::uint32_t> fallback)
{
    const std::size_t n = std::min(addresses.size(), held.size());
    try {
        if (block.Read()) {
            for (std::size_t i = 0; i < n; ++i) held[i] = block.GetDataDword(addresses[i]);
            return true;
        }
    } catch (const EException&) {
        // A counter outside the block: held as last counted.
    }
    // Added, not assigned, because what an earlier refused clear left is still in the counter:
    // with 5 held and a fallback of 3, 8 is held.
    for (std::size_t i = 0; i < n && i < fallback.size(); ++i) held[i] += fallback[i];
    return false;
}

// True only when something was held on entry and nothing is held any more; false also when there
// was nothing to do.
bool TakeOff(int db, std::span<const int> addresses, std::span<std::uint32_t> held,
             std::span<std::uint32_t> values)
{
    if (!AnyHeld(held)) return false;
    const std::size_t n = std::min({addresses.size(), held.size(), values.size()});
    for (std::size_t i = 0; i < n; ++i) {
        if (held[i] == 0) continue;
        // A counter below its held count has been emptied since, so the old counts are gone and
        // its value stands as read.
        if (values[i] < held[i]) {
            held[i] = 0;
            continue;
        }
        unsigned left = 0;
        // Adding 0 - held wraps round at 32 bits and so subtracts: with 5 held, a counter at 12
        // becomes 7.
        if (AddDword(db, addresses[i], 0u - held[i], &left)) {
            values[i] = left;
            held[i] = 0;
        } else {
            // The add failed, so held stays for the next call, while the caller still gets the
            // value without the old counts.
            values[i] -= held[i];
        }
    }
    return !AnyHeld(held);
}

void NoteSeen(const CPLCDataBlock& block, std::span<const int> addresses,
              std::span<const std::uint32_t> held, std::span<std::uint32_t> seen)
{
    const std::size_t n = std::min({addresses.size(), held.size(), seen.size()});
    try {
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t v = block.GetDataDword(addresses[i]);
            // A counter at 12 with 5 held is seen as 7. At 3 with 5 held it was emptied in
            // between, and all 3 are new.
            seen[i] = v >= held[i] ? v - held[i] : v;
        }
    } catch (const EException&) {
        // A block too short for the counters: its reader reports it.
    }
}

void NoteOrRefresh(CPLCDataBlock& block, unsigned long long lastGeneration,
                   std::span<const int> addresses, std::span<const std::uint32_t> held,
                   std::span<std::uint32_t> seen, const plccarry::TClears& clears,
                   rtl::PiMutex& lock, const std::function<void()>& noted,
                   const std::function<void()>& refresh)
{
    const unsigned long long generation = ImageGeneration();
    // After a restart the block's counts are not noted here, as they could replace the higher ones
    // seen before it; only refresh runs, without the lock.
    if (generation != lastGeneration) {
        if (refresh) refresh();
        return;
    }
    // Must be taken before the read, so that a clear begun while the read runs is noticed below.
    // The generation is compared again for the same reason: a restart during the read drops its
    // result.
    const plccarry::TClears::TRead read = clears.ReadBegins();
    if (!block.Read() || ImageGeneration() != generation) return;
    std::lock_guard<rtl::PiMutex> guard(lock);
    if (!clears.OfTheRunningLot(read)) return;
    NoteSeen(block, addresses, held, seen);
    // Runs with the lock still held, so it finds the seen counts just as they were noted.
    if (noted) noted();
}

void CarryOver(int db, std::span<const int> addresses, bool restarted,
               std::span<const std::uint32_t> totals, std::span<const std::uint32_t> seen,
               std::span<std::uint32_t> values, const std::function<void(const AnsiString&)>& log)
{
    const std::size_t n = std::min({addresses.size(), totals.size(), seen.size(), values.size()});
    for (std::size_t i = 0; i < n; ++i) {
        // A counter holding as much as is carried lost nothing: a soft PLC restarted with its
        // blocks kept, or one that took the carry before.
        const std::uint32_t carried =
            plccarry::Owed(values[i], restarted ? std::max(totals[i], seen[i]) : totals[i]);
        if (!carried) continue;
        // The whole carry is added, not the shortfall, so units counted since the restart are
        // kept: with a total of 40, 43 seen and 2 in the counter, a restarted soft PLC gets 43 and
        // holds 45. If the add fails, the value stays as read.
        unsigned reseeded = 0;
        if (!AddDword(db, addresses[i], carried, &reseeded)) continue;
        if (log)
            log("DB" + std::to_string(db) + ".DBD" + std::to_string(addresses[i]) + " fell to " +
                std::to_string(values[i]) + " below its total " + std::to_string(carried) +
                ": soft PLC restarted, counter re-seeded to " + std::to_string(reseeded));
        values[i] = reseeded;
    }
}

bool LoadHeld(const AnsiString& key, std::span<const char* const> names,
              std::span<std::uint32_t> held)
{
    return registry::WithKey(registry::HKEY_LOCAL_MACHINE, key, [&](registry::TRegistry& reg) {
        for (std::size_t i = 0; i < names.size() && i < held.size(); ++i)
            held[i] = reg.ValueExists(names[i]) ? std::uint32_t(reg.ReadInteger(names[i])) : 0;
    });
}

// Counts above 2147483647 are stored as negative numbers, and the cast in LoadHeld turns them
// back.
bool SaveHeld(const AnsiString& key, std::span<const char* const> names,
              std::span<const std::uint32_t> held)
{
    return registry::WithKey(registry::HKEY_LOCAL_MACHINE, key, [&](registry::TRegistry& reg) {
        for (std::size_t i = 0; i < names.size() && i < held.size(); ++i)
            reg.WriteInteger(names[i], int(held[i]));
    });
}

}  // namespace plcheld
