#include "model/CounterRestore.h"

#include "core/Exception.h"
#include "platform/vcl/Dialogs.h"
#include "plc/CounterRaise.h"
#include "plc/PCPLC.h"
#include "plc/PLCDataBlock.h"
#include "plc/PLCManager.h"

#include <string>

namespace db12 {

namespace {

// GUI thread only, during start-up.
int oneBoxRounds = 0;
std::vector<std::string> toldInRound;

bool AlreadyTold(const char* caption)
{
    if (oneBoxRounds == 0) return false;
    for (const std::string& c : toldInRound)
        if (c == caption) return true;
    toldInRound.emplace_back(caption);
    return false;
}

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

bool RestoreCounters(const std::vector<TCounterWord>& words, const char* readCaption,
                     const char* writeCaption)
{
    if (words.empty()) return true;
    // The soft PLC the copies were saved from ran on while the program was down: what it holds
    // lower it cleared since (a bag's clear cut short by a kill), and stands.
    if (TPCPLC::CountsSavedFromThisImage()) return true;
    CPLCDataBlock* block = ReadBlock();
    if (!block) {
        if (!AlreadyTold(readCaption)) {
            vcl::Dialogs::MessageBox("Unable to read DB12. Size must > 900 Word !", readCaption,
                                     vcl::MB_OK | vcl::MB_ICONERROR);
        }
        return true;
    }
    // After a crash the registry's copy can be older than the soft PLC, which counted on while
    // the program was down; only a counter the soft PLC holds lower (emptied by a power cycle,
    // restarted) takes the stored value.
    std::vector<plcraise::TStoredCounter> counters;
    counters.reserve(words.size());
    for (const TCounterWord& w : words) counters.push_back({w.Address, w.Value, w.Double});
    if (plcraise::RaiseCounters(*block, counters)) return true;
    vcl::Dialogs::MessageBox("Unable to write counter to DB 12 !", writeCaption,
                             vcl::MB_OK | vcl::MB_ICONWARNING);
    return false;
}

COneBoxPerKind::COneBoxPerKind() { ++oneBoxRounds; }

COneBoxPerKind::~COneBoxPerKind()
{
    if (--oneBoxRounds == 0) toldInRound.clear();
}

}  // namespace db12
