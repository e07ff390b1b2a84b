#include "model/CounterRestore.h"

#include "core/Exception.h"
#include "platform/vcl/Dialogs.h"
#include "platform/registry/RegistryRecord.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Strings.h"
#include "plc/CounterRaise.h"
#include "plc/CountsCopy.h"
#include "plc/PCPLC.h"
#include "plc/PLCDataBlock.h"
#include "plc/PLCManager.h"
#include "plc/StartUpOwed.h"

#include <algorithm>
#include <memory>
#include <string>

namespace db12 {

namespace {

// The counters of one kind a round has queued, with the captions of its boxes.
struct TKind {
    const char* ReadCaption;
    const char* WriteCaption;
    std::vector<plcraise::TStoredCounter> Counters;
};

// GUI thread only, during start-up.
int oneBoxRounds = 0;
std::vector<TKind> queued;

CPLCDataBlock* ReadBlock()
{
    CPLCManager* manager = nullptr;
    try {
        manager = CPLCManager::GetInstance();
    } catch (const EException&) {
        return nullptr;  // logged by the exception; the block counts as unreadable
    }
    CPLCDataBlock* block = manager->GetDataBlock(kBlock);
    if (!block || !block->Read() || block->LengthWords < kWords) return nullptr;
    return block;
}

// One read of the block for every kind given, then each kind's counters the block holds lower
// written, one write for each run of neighbouring words. A missing block is told once per kind;
// the first kind whose write fails tells it and the others are still written. read tells
// whether the block was read.
bool Give(std::vector<TKind>& kinds, bool& read)
{
    CPLCDataBlock* block = ReadBlock();
    read = block != nullptr;
    if (!block) {
        for (const TKind& k : kinds)
            vcl::Dialogs::MessageBox("Unable to read DB12. Size must > 900 Word !", k.ReadCaption,
                                     vcl::MB_OK | vcl::MB_ICONERROR);
        return true;
    }
    bool ok = true;
    for (TKind& k : kinds) {
        std::stable_sort(k.Counters.begin(), k.Counters.end(),
                         [](const plcraise::TStoredCounter& a, const plcraise::TStoredCounter& b) {
                             return a.Address < b.Address;
                         });
        if (plcraise::RaiseCounters(*block, k.Counters)) continue;
        vcl::Dialogs::MessageBox("Unable to write counter to DB 12 !", k.WriteCaption,
                                 vcl::MB_OK | vcl::MB_ICONWARNING);
        ok = false;
    }
    return ok;
}

}  // namespace

std::vector<int> SortBinAddress(int n)
{
    if (n >= 1 && n <= 20) return {2 * (n - 1)};
    if (n >= 21 && n <= 64) return {2 * (n - 1) + 56};
    if (n >= 65 && n <= 128) return {2 * (n - 1) + 72};
    return {};
}

std::vector<int> OtherRejectBinAddress(int n)
{
    if ((n >= 10 && n <= 104) || (n >= 210 && n <= 304)) return {2 * n + 880};
    if (n >= 190 && n <= 192) return {2 * n + 1408};
    if (n >= 390 && n <= 392) return {2 * n + 1014};
    return {};
}

std::vector<int> TapeCounterAddress(int station)
{
    if (station >= 1 && station <= 6) return {8 * station + 38};
    // Stations 7 to 10 count where the worker thread reads them; 8n+38 would be the words of
    // sorter bins 24 to 40 there.
    if (station >= 7 && station <= 10) return {376 + 8 * (station - 7)};
    return {};
}

std::vector<int> EmptyPocketAddress(int station)
{
    if (station >= 1 && station <= 4) return {2 * station + 182};
    if (station == 5 || station == 6) return {4 * station + 732};
    return {};
}

namespace {

// The count the label of the bag took, its record (dblink/BinBarcodeBags.cpp:
// "<step>;<current>;<accumulated>") saying the label is out or the clear went out, for the bag
// the copy counts; 0 for any other bag.
std::uint32_t LabelledInCopy(const char* bag, std::uint32_t current, int accumulated)
{
    if (current == 0) return 0;
    AnsiString record;
    registry::WithKey(registry::HKEY_LOCAL_MACHINE,
                      "\\Software\\Velmarke\\Kavron\\BinBarcode\\Bags",
                      [&](registry::TRegistry& r) {
                          if (r.ValueExists(bag)) record = r.ReadString(bag);
                      });
    const auto second = record.find(';', 2);
    if (record.size() < 4 || record[1] != ';' || second == AnsiString::npos) return 0;
    const int held = StrToIntDef(record.substr(2, second - 2), -1);
    // The copy counts another bag: one emptied since, whose drop the copy has seen.
    if (held <= 0 || current < std::uint32_t(held) ||
        StrToIntDef(record.substr(second + 1), -1) != accumulated)
        return 0;
    // Labelled, the units are the label's whether or not its clear went out before the cut: the
    // record is stored before the clear is posted, and a fresh soft PLC holds none of them, as
    // the clear would have left it.
    return record[0] == 'C' || record[0] == 'L' ? std::uint32_t(held) : 0;
}

// Whether the process before kept units over a clear of the word at `at`: its PLC link gives them
// back at its first read of the block.
bool KeptOverAClear(const std::vector<int>& at)
{
    std::string text;
    try {
        text = rtl::ReadWholeFile(TPCPLC::CountsCopyPath());
    } catch (...) {
        return false;  // no copy kept: nothing kept over a clear
    }
    const plccopy::TKeeps keeps = plccopy::ParseKeeps(text);
    return std::any_of(at.begin(), at.end(), [&](int a) { return keeps.count({kBlock, a}) > 0; });
}

std::uint32_t OwedOfCopy(const char* bag, const std::vector<int>& at, std::uint32_t current,
                         int accumulated)
{
    const std::uint32_t labelled = LabelledInCopy(bag, current, accumulated);
    if (labelled == 0) return current;
    return KeptOverAClear(at) ? 0 : current - labelled;
}

}  // namespace

bool RestoreBagCounter(const char* bag, const std::vector<int>& at, std::uint32_t current,
                       int accumulated, const char* readCaption, const char* writeCaption)
{
    // A bag emptied since the copy was saved gets back only what came into it after its label.
    const std::uint32_t owed = OwedOfCopy(bag, at, current, accumulated);
    if (owed == 0 && current != 0) return true;
    std::vector<TCounterWord> words;
    for (int a : at) words.push_back({a, owed});
    return RestoreCounters(words, readCaption, writeCaption);
}

bool RestoreCounters(const std::vector<TCounterWord>& words, const char* readCaption,
                     const char* writeCaption)
{
    if (words.empty()) return true;
    // The soft PLC the copies were saved from ran on while the program was down: what it holds
    // lower it cleared since (a bag's clear cut short by a kill), and stands.
    if (TPCPLC::CountsSavedFromThisImage()) return true;
    // After a crash the registry's copy can be older than the soft PLC, which counted on while
    // the program was down; only a counter the soft PLC holds lower (emptied by a power cycle,
    // restarted) takes the stored value.
    std::vector<plcraise::TStoredCounter> counters;
    counters.reserve(words.size());
    for (const TCounterWord& w : words) counters.push_back({w.Address, w.Value, w.Double});
    if (oneBoxRounds > 0) {
        auto kind = std::find_if(queued.begin(), queued.end(), [&](const TKind& k) {
            return std::string(k.ReadCaption) == readCaption &&
                   std::string(k.WriteCaption) == writeCaption;
        });
        if (kind == queued.end())
            kind = queued.insert(queued.end(), TKind{readCaption, writeCaption, {}});
        kind->Counters.insert(kind->Counters.end(), counters.begin(), counters.end());
        return true;
    }
    std::vector<TKind> one{TKind{readCaption, writeCaption, std::move(counters)}};
    bool read = false;
    return Give(one, read);
}

COneBoxPerKind::COneBoxPerKind(const void* owner) : owner_(owner) { ++oneBoxRounds; }

COneBoxPerKind::~COneBoxPerKind()
{
    if (--oneBoxRounds > 0) return;
    auto kinds = std::make_shared<std::vector<TKind>>();
    kinds->swap(queued);
    if (kinds->empty()) return;
    // Taken once the block was read and every kind written. Made again, the restore writes the
    // same stored values over what is still lower, and nothing over a count that rose.
    plcstartup::Run(owner_, [kinds] {
        bool read = false;
        return Give(*kinds, read) && read;
    });
}

}  // namespace db12
