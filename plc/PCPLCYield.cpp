#include "plc/PCPLC.h"

#include "platform/registry/Registry.h"
#include "platform/vcl/Dialogs.h"
#include "plc/CounterRaise.h"
#include "plc/PLCManager.h"
#include "plc/RegistryValues.h"

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kYieldDB = 3;

// Every value of the yield counter with its image, in the registry's order.
void ForEachYieldValue(TPCPLC& link, const std::function<void(const AnsiString&, int32_t&)>& f)
{
    f("GrossTotal_Yield", link.GrossTotalCount);
    f("Others_Yield", link.OthersCount);
    f("Total_Yield", link.TotalCount);
    for (int n = 1; n <= 128; ++n)
        f("SorterBin" + std::to_string(n) + "_Yield", link.YieldCounts[n]);
    f("SorterBin129_Yield", link.Bin129Count);
    for (int n = 1; n <= 6; ++n) f("Tape" + std::to_string(n) + "_Yield", link.TapeCounts[n - 1]);
}

}  // namespace

bool TPCPLC::LoadYieldCounters()
{
    return plcreg::WithKey(HKEY_LOCAL_MACHINE, YieldRegistryKey, [this](TRegistry& reg) {
        ForEachYieldValue(*this, [&](const AnsiString& name, int32_t& value) {
            int v = value;
            plcreg::ReadOrCreate(reg, name, v);
            value = v;
        });
    });
}

bool TPCPLC::SaveYieldCounters()
{
    return plcreg::WithKey(HKEY_LOCAL_MACHINE, YieldRegistryKey, [this](TRegistry& reg) {
        ForEachYieldValue(
            *this, [&](const AnsiString& name, int32_t& value) { reg.WriteInteger(name, value); });
    });
}

void TPCPLC::ForEachYieldCounter(const std::function<void(int, int32_t&)>& f)
{
    for (int n = 1; n <= 20; ++n) f(4 * (n - 1), YieldCounts[n]);
    f(80, GrossTotalCount);
    f(84, TotalCount);
    for (int n = 1; n <= 6; ++n) f(84 + 4 * n, TapeCounts[n - 1]);
    for (int n = 21; n <= 128; ++n) f(4 * n + 36, YieldCounts[n]);
    f(4 * 129 + 36, Bin129Count);
}

std::vector<plcraise::TStoredCounter> TPCPLC::YieldCounterList()
{
    std::vector<plcraise::TStoredCounter> counters;
    ForEachYieldCounter([&](int address, int32_t& value) {
        counters.push_back({address, uint32_t(value)});
    });
    return counters;
}

bool TPCPLC::WriteYieldCountersToDB3()
{
    CPLCDataBlock* db3 = CPLCManager::GetInstance()->GetDataBlock(kYieldDB);
    // Only the counters go back (DBD112 and DBD116 stay the soft PLC's), and only those the live
    // block holds lower: after a crash the soft PLC counted on past the registry's copy.
    const std::vector<plcraise::TStoredCounter> counters = YieldCounterList();
    // A block shorter than DBD552 refuses the counters beyond it.
    const bool ok = db3 && db3->Read() && plcraise::RaiseCounters(*db3, counters);
    if (!ok)
        vcl::Dialogs::MessageBox("Unable to write counter to DB 3 !",
                                 "Machine Yield Counter - Write", vcl::MB_OK | vcl::MB_ICONWARNING);
    return ok;
}
