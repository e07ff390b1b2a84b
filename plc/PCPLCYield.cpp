#include "plc/PCPLC.h"

#include "core/Exception.h"
#include "platform/registry/Registry.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PLCManager.h"
#include "plc/RegistryValues.h"

#include <functional>
#include <string>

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

bool TPCPLC::WriteYieldCountersToDB3()
{
    CPLCDataBlock* db3 = CPLCManager::GetInstance()->GetDataBlock(kYieldDB);
    bool ok = db3 != nullptr;
    if (ok) {
        try {
            db3->SetDataDword(80, uint32_t(GrossTotalCount));
            db3->SetDataDword(84, uint32_t(TotalCount));
            for (int n = 1; n <= 6; ++n) db3->SetDataDword(84 + 4 * n, uint32_t(TapeCounts[n - 1]));
            for (int n = 1; n <= 20; ++n) db3->SetDataDword(4 * (n - 1), uint32_t(YieldCounts[n]));
            for (int n = 21; n <= 128; ++n) db3->SetDataDword(4 * n + 36, uint32_t(YieldCounts[n]));
            db3->SetDataDword(4 * 129 + 36, uint32_t(Bin129Count));
            // Only the counters go back: DBD112 and DBD116 stay the soft PLC's.
            ok = db3->WriteRange(0, 112) && db3->WriteRange(120, 4 * 129 + 40 - 120);
        } catch (const EException&) {
            ok = false;  // a block shorter than DBD552 refuses the first counter beyond it
        }
    }
    if (!ok)
        vcl::Dialogs::MessageBox("Unable to write counter to DB 3 !",
                                 "Machine Yield Counter - Write", vcl::MB_OK | vcl::MB_ICONWARNING);
    return ok;
}
