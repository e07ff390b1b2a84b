#include "model/HandlerBinSorter.h"

#include "core/Exception.h"
#include "platform/plc32/Plc32.h"
#include "platform/vcl/Dialogs.h"
#include "plc/CounterRaise.h"
#include "plc/PLCDataBlock.h"
#include "plc/PLCManager.h"

#include <cstdint>
#include <vector>

namespace {

constexpr const char* kCaption = "Handler Bin Counter";

bool ReadWhole(CPLCDataBlock* block, int words)
{
    return block && block->Read() && block->LengthWords >= words;
}

// Whether the soft PLC answers at all: its handshake block read. A block read that failed on a
// link that answers is the block's own fault.
bool LinkAnswers()
{
    std::uint16_t word = 0;
    return ReadVals('D', 0, 1, 1, &word) != 0;
}

void Box(const char* text, const char* caption, int icon)
{
    vcl::Dialogs::MessageBox(text, caption, vcl::MB_OK | icon);
}

}  // namespace

CHandlerBinSorter::CHandlerBinSorter(int count)
{
    BuildBins<unsigned>(count > 0 ? unsigned(count) : 0);
    OweBins(true);
    SendPlcWords();
    LoadSettings();
}

void CHandlerBinSorter::OweBins(bool owed)
{
    plcWordsOwed_ = owed;
    for (unsigned n = 1; n <= GetBinCount(); ++n) GetBin(n)->plcWordsOwed_ = owed;
}

bool CHandlerBinSorter::SendPlcWords()
{
    if (!plcWordsOwed_) return true;
    const unsigned count = GetBinCount();
    CHandlerBin* first = GetBin(1);
    if (!first) {
        OweBins(false);
        return true;
    }
    // The manager's blocks as registered, kept by every bin for its later writes (the module
    // setup's) also when the link is down now; the manager's own lookup reads each block again.
    CPLCManager* manager = first->manager_;
    if (manager && registerMissing_) {
        // The main window could not register them while the link was down.
        manager->AddDataBlock(CHandlerBin::CountBlock);
        manager->AddDataBlock(CHandlerBin::ResultBlock);
    }
    CPLCDataBlock* counts = manager ? manager->RegisteredBlock(CHandlerBin::CountBlock) : nullptr;
    CPLCDataBlock* results = manager ? manager->RegisteredBlock(CHandlerBin::ResultBlock) : nullptr;
    for (unsigned n = 1; n <= count; ++n) {
        GetBin(n)->counterBlock_ = counts;
        GetBin(n)->resultBlock_ = results;
    }
    const bool countsRead = ReadWhole(counts, CHandlerBin::CountBlockWords);
    const bool resultsRead = ReadWhole(results, CHandlerBin::ResultBlockWords);
    // A block that could not be read (or registered) while the soft PLC answers nothing is owed,
    // not refused: the start beside a link that is down tells the operator once, elsewhere.
    if ((!countsRead || !resultsRead) && !LinkAnswers()) {
        registerMissing_ = true;
        return false;
    }
    OweBins(false);

    if (countsRead) {
        std::vector<plcraise::TStoredCounter> counters;
        std::vector<unsigned> lower;  // the bins whose count goes back
        for (unsigned n = 1; n <= count; ++n) {
            const int address = CHandlerBin::CountAddress(n);
            if (address + 1 >= 2 * counts->LengthWords) break;
            const std::uint32_t stored = GetBin(n)->CounterCurrent;
            counters.push_back({address, stored, false});
            if (counts->GetDataWord(address) < std::uint16_t(stored)) lower.push_back(n);
        }
        if (!plcraise::RaiseCounters(*counts, counters)) {
            for (std::size_t i = 0; i < lower.size(); ++i)
                Box("Unable to write counter to DB 94 !",
                    "DB94 Handler Bin Counter - Write Counter", vcl::MB_ICONWARNING);
        }
    } else {
        for (unsigned n = 1; n <= count; ++n)
            Box("Unable to read DB94. Size must > 81 Word !", kCaption, vcl::MB_ICONERROR);
    }

    if (!resultsRead) {
        for (unsigned n = 1; n <= count; ++n)
            Box("Unable to read DB11. Size must > 699 Word !", kCaption, vcl::MB_ICONERROR);
        return true;
    }
    // Each bin's result and merged results set in the image as just read, then the block written
    // whole once: what the bins' whole-block writes after each word would leave there.
    std::vector<bool> hasRecord(count + 1, false);
    try {
        for (unsigned n = 1; n <= count; ++n) {
            CHandlerBin& bin = *GetBin(n);
            results->SetDataWord(CHandlerBin::ResultAddress(n), std::uint16_t(bin.BinResult));
            const int record = CHandlerBin::MultipleResultsAddress(n);
            if (record < 0) continue;
            hasRecord[n] = true;
            for (unsigned i = 0; i < CHandlerBin::MultipleResults; ++i)
                results->SetDataWord(record + int(2 * i), std::uint16_t(bin.multipleResults_[i]));
        }
    } catch (const EException&) {
        // Past the block's end: only more than 82 bins get there; their words are not written.
    }
    if (!results->Write()) {
        for (unsigned n = 1; n <= count; ++n) {
            Box("Unable to write counter to DB 11 !", "DB11 Handler Bin Counter - Write Counter",
                vcl::MB_ICONWARNING);
            if (hasRecord[n])
                Box("Unable to write counter to DB 11 !",
                    "DB11 Handler Bin Counter - Write Multiple Results", vcl::MB_ICONWARNING);
        }
    }
    return true;
}

CRegistryRecord CHandlerBinSorter::SettingsRecord()
{
    CRegistryRecord r(AnsiString(CHandlerBin::RegistryKey) + "\\Settings");
    r.Integer("BinQtyLimit", BinQtyLimit)
        .Integer("ReAssignedBinQty", ReAssignedBinQty)
        .Integer("BinRetestQtyLimit", BinRetestQtyLimit)
        .Integer("BinRetestPercentageLimit", BinRetestPercentageLimit)
        .Bool("Activated", Activated)
        .Bool("ActivateBinScan", ActivateBinScan)
        .Bool("ActivateRetest", ActivateRetest)
        .Bool("ActivateMultiResult", ActivateMultiResult);
    return r;
}

void CHandlerBinSorter::ClearAll()
{
    CBinSet::ClearAll();
    SetReAssignedBinQty(0);
}
