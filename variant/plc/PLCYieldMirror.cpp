// The variant program mirrors its machine yield counter in the registry: every read of DB3 is
// saved, with the soft PLC image it was read from, and a new start puts the saved counts back
// into DB3 before the worker thread starts when the soft PLC restarted with empty blocks since,
// so that it goes on counting from the last good read.
#include "plc/PCPLC.h"

#include "platform/plc32/Plc32.h"
#include "platform/registry/Registry.h"
#include "platform/registry/Store.h"
#include "platform/rtl/Files.h"
#include "plc/PLCManager.h"
#include "plc/RegistryValues.h"
#include "platform/vcl/Dialogs.h"

#include <algorithm>
#include <mutex>
#include <span>
#include <sstream>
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

// The number of the last clear the copy holds: a clear's mark with a higher number came after
// the copy on disk was written, so the copy still holds what that clear emptied.
constexpr const char* kClearValue = "Yield_Clear";

// The copy's names of the counters at these DB3 addresses (the variant's "others" count is its
// gross total).
std::vector<std::string> CopyNames(std::span<const int> addresses)
{
    std::vector<std::string> names;
    for (int at : addresses) {
        if (at == 80) {
            names.insert(names.end(), {"GrossTotal_Yield", "Others_Yield"});
        } else if (at == 84) {
            names.push_back("Total_Yield");
        } else {
            const int bin = at < 80 ? at / 4 + 1 : (at - 36) / 4;
            if (bin >= 1 && bin <= 128 && (at < 80 || bin > 20))
                names.push_back("SorterBin" + std::to_string(bin) + "_Yield");
        }
    }
    return names;
}

// The clears the soft PLC took that the copy on disk may not hold yet. The copy is saved with
// the settings, and a lot start holds its settings back until the start is whole, so a power
// cut between the start's clear and its save would give a fresh soft PLC the last lot's counts
// back. Each clear is marked at once in a file of its own, a line "<number> <address>...", and
// the start after a power cut leaves out what a clear the copy does not hold emptied.
class ClearMarks {
public:
    static ClearMarks& Instance()
    {
        static ClearMarks marks;
        return marks;
    }
    // Marks a clear; the number the copy is to hold with its emptied counters, past the
    // number the copy holds now (`held`).
    long Mark(std::span<const int> addresses, long held)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Load();
        last_ = std::max(last_, held);
        std::ostringstream line;
        line << ++last_;
        for (int at : addresses) line << ' ' << at;
        lines_.push_back({last_, line.str()});
        // The copy is saved within moments of a clear unless a start holds it, and a start
        // makes a few clears: the last clears are all a restart can still need.
        constexpr size_t kKept = 64;
        if (lines_.size() > kKept) lines_.erase(lines_.begin(), lines_.end() - kKept);
        if (registry::Store::CurrentStatus().mode == registry::Store::Mode::ReadWrite) {
            std::string text;
            for (const auto& kept : lines_) text += kept.second + "\n";
            try {
                rtl::WriteFileAtomic(loaded_, text);
            } catch (...) {
                // Unmarked, a power cut before the copy is saved gives back what the clear
                // emptied, as before marks were kept; the clear itself stands.
            }
        }
        return last_;
    }
    // The DB3 addresses emptied by clears after the copy's own number `held`.
    std::vector<int> After(long held)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Load();
        std::vector<int> addresses;
        for (const auto& [number, line] : lines_) {
            if (number <= held) continue;
            // A line of an earlier program may name its bags' DB12 words after a "|": a bag's
            // record says what its label took (db12::RestoreBagCounter), so they are left out.
            std::istringstream in(line.substr(0, line.find('|')));
            long skip = 0;
            in >> skip;
            for (int at = 0; in >> at;) addresses.push_back(at);
        }
        return addresses;
    }

private:
    static std::string Path() { return registry::Store::FileName() + "-cleared"; }
    // The marks on disk, read at each use: a clear is rare, and a test's store moves to a fresh
    // home.
    void Load()
    {
        loaded_ = Path();
        last_ = 0;
        lines_.clear();
        std::string text;
        try {
            text = rtl::ReadWholeFile(loaded_);
        } catch (...) {
            return;  // no clear marked yet
        }
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            std::istringstream fields(line);
            long number = 0;
            if (!(fields >> number) || number <= 0) continue;  // a damaged line marks nothing
            lines_.push_back({number, line});
            last_ = std::max(last_, number);
        }
    }
    std::mutex mutex_;
    std::string loaded_;  // the marks' file
    long last_ = 0;
    std::vector<std::pair<long, std::string>> lines_;
};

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
    // What a clear emptied after the copy on disk was saved is no count to give back.
    plcreg::WithKey(HKEY_LOCAL_MACHINE, YieldRegistryKey, [&](TRegistry& reg) {
        const long held = reg.ValueExists(kClearValue) ? reg.ReadInteger(kClearValue) : 0;
        const std::vector<int> emptied = ClearMarks::Instance().After(held);
        for (const std::string& name : CopyNames(emptied)) reg.WriteInteger(AnsiString(name), 0);
    });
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

namespace {

long HeldClear()
{
    long held = 0;
    plcreg::WithKey(HKEY_LOCAL_MACHINE, TPCPLC::YieldRegistryKey, [&](TRegistry& reg) {
        if (reg.ValueExists(kClearValue)) held = reg.ReadInteger(kClearValue);
    });
    return held;
}

}  // namespace

void TPCPLC::YieldCountersCleared(std::span<const int> addresses)
{
    const long held = HeldClear();
    // Marked before the copy takes the zeros: the copy is saved when it will, the mark at once.
    const long number = ClearMarks::Instance().Mark(addresses, held);
    plcreg::WithKey(HKEY_LOCAL_MACHINE, YieldRegistryKey, [&](TRegistry& reg) {
        for (const std::string& name : CopyNames(addresses)) reg.WriteInteger(AnsiString(name), 0);
        reg.WriteInteger(kClearValue, int(number));
    });
}
