// The variant program mirrors its machine yield counter in the registry: every read of DB3 is
// saved, with the soft PLC image it was read from, and a new start puts the saved counts back
// into DB3 before the worker thread starts when the soft PLC restarted with empty blocks since,
// so that it goes on counting from the last good read.
#include "plc/PCPLC.h"

#include "platform/plc32/Plc32.h"
#include "platform/registry/Registry.h"
#include "plc/PLCManager.h"
#include "plc/RegistryValues.h"
#include "platform/vcl/Dialogs.h"

#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace {

// The image the saved counts were read from, as its generation's decimal digits.
constexpr const char* kImageValue = "Yield_Image";

AnsiString SavedImage(const AnsiString& key)
{
    AnsiString image;
    plcreg::WithKey(HKEY_LOCAL_MACHINE, key, [&](TRegistry& reg) {
        if (reg.ValueExists(kImageValue)) image = reg.ReadString(kImageValue);
    });
    return image;
}

}  // namespace

bool TPCPLC::CountsSavedFromThisImage()
{
    // Decided once, at the link's start and before the worker's first read saves the image it
    // reads from; a soft PLC started since then has empty blocks, which the copies fill again.
    static std::once_flag decided;
    static unsigned long long startImage = 0;
    static bool savedFromStartImage = false;
    const unsigned long long now = ::ImageGeneration();
    std::call_once(decided, [&] {
        startImage = now;
        savedFromStartImage =
            now != 0 && SavedImage(YieldRegistryKey) == AnsiString(std::to_string(now));
    });
    return savedFromStartImage && now == startImage;
}

bool TPCPLC::MirrorYieldCountersAtStart()
{
    LoadYieldCounters();
    CPLCDataBlock* db3 = CPLCManager::GetInstance()->GetDataBlock(3);
    if (!db3) {
        vcl::Dialogs::MessageBox("Unable to read DB3. Size must > 552 DWORD !",
                                 "Machine Yield Counter", vcl::MB_OK | vcl::MB_ICONERROR);
        return false;
    }
    if (CountsSavedFromThisImage()) return true;
    return WriteYieldCountersToDB3();
}

void TPCPLC::YieldCountersRead()
{
    OthersCount = GrossTotalCount;
    SaveYieldCounters();
    const unsigned long long image = YieldGeneration;
    plcreg::WithKey(HKEY_LOCAL_MACHINE, YieldRegistryKey, [&](TRegistry& reg) {
        reg.WriteString(kImageValue, AnsiString(std::to_string(image)));
    });
}

void TPCPLC::YieldCountersCleared(std::span<const int> addresses)
{
    // The copy's values of the cleared counters, by their DB3 addresses (the variant's "others"
    // count is its gross total).
    std::vector<const char*> names;
    std::vector<std::string> bins;
    for (int at : addresses) {
        if (at == 80) {
            names.insert(names.end(), {"GrossTotal_Yield", "Others_Yield"});
        } else if (at == 84) {
            names.push_back("Total_Yield");
        } else {
            const int bin = at < 80 ? at / 4 + 1 : (at - 36) / 4;
            if (bin >= 1 && bin <= 128 && (at < 80 || bin > 20))
                bins.push_back("SorterBin" + std::to_string(bin) + "_Yield");
        }
    }
    plcreg::WithKey(HKEY_LOCAL_MACHINE, YieldRegistryKey, [&](TRegistry& reg) {
        for (const char* name : names) reg.WriteInteger(name, 0);
        for (const std::string& name : bins) reg.WriteInteger(AnsiString(name), 0);
    });
}
