/*
 * Numbers the handler's output bins, keeps their settings in the registry and copies single values
 * into two soft PLC data blocks. Construction derives the module position from the bin number,
 * sets defaults, loads the stored record and then fetches the PLC manager. The setters save the
 * whole record when a value really changes, but leave the PLC alone. PLC writes are separate calls
 * that work out a byte address and go through WriteWord, which turns an unusable block, a failed
 * write or an exception into a warning box and false.
 */
#include "model/HandlerBin.h"

#include "core/Exception.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PLCDataBlock.h"
#include "plc/PLCManager.h"

namespace {

// The 32 single bins plus five modules of ten.
constexpr unsigned kBins = 82;
constexpr unsigned kSingleBins = 32;
constexpr unsigned kModuleBins = 10;
constexpr unsigned kRecordBins = 6;  // bins of a module that have a merged-result record
constexpr int kRecordBase = 500;
// Fifteen results of one 2-byte word each; it has to change together with MultipleResults.
constexpr int kRecordBytes = 30;

constexpr const char* kWriteDB11 = "Unable to write counter to DB 11 !";

void ShowBox(const char* text, const char* caption, int icon)
{
    vcl::Dialogs::MessageBox(text, caption, vcl::MB_OK | icon);
}

}  // namespace

CHandlerBin::CHandlerBin(unsigned number)
    : CCountedBin(int(number), "", "Handler Bin " + std::to_string(number))
{
    if (number > kSingleBins) {
        // Bins past 32 are counted from zero and split by tens, then both parts go back to
        // starting at 1. Bin 45 gives 12, so m = 2, k = 3 and the name "Multi Bin A2-Bin 3".
        const unsigned m = (number - kSingleBins - 1) / kModuleBins + 1;
        const unsigned k = (number - kSingleBins - 1) % kModuleBins + 1;
        BinModuleType = 1;
        BinModuleIndex = std::uint16_t(m);
        BinNumberIndex = std::uint16_t(k);
        BinModuleName = "Multi Bin A" + std::to_string(m) + "-Bin " + std::to_string(k);
    } else {
        // A single bin counts as a module of its own with one position: bin 7 gets index 7 and
        // number 1, and BinModuleType stays 0.
        BinModuleIndex = std::uint16_t(number);
        BinNumberIndex = 1;
    }
    // The array has no initial values of its own, so it is filled before Load. BinResult still
    // holds NoResult here, which makes 1000 the default for all fifteen.
    multipleResults_.fill(BinResult);
    Load();

    try {
        // Neither block pointer is set here; while one is null, WriteWord reports a failure for
        // it.
        manager_ = CPLCManager::GetInstance();
    } catch (const EException&) {
        manager_ = nullptr;  // logged by the exception; both blocks then count as unreadable
    }
    // The blocks come with the soft PLC's words, the sorter's for all bins
    // (CHandlerBinSorter::SendPlcWords).
}

// Records are packed without gaps for bins 7 to 10 of a module, hence the factor 6 rather than 10.
// Bin 33 starts at 500 and bin 43 at 680 (record 6). The last one, bin 78, is record 29 at 1370
// and ends at byte 1399, exactly filling the 700 words of ResultBlockWords.
int CHandlerBin::MultipleResultsAddress(unsigned n)
{
    if (n <= kSingleBins || n > kBins) return -1;
    const unsigned m = (n - kSingleBins - 1) / kModuleBins + 1;
    const unsigned k = (n - kSingleBins - 1) % kModuleBins + 1;
    if (k > kRecordBins) return -1;
    return kRecordBase + kRecordBytes * int(kRecordBins * (m - 1) + (k - 1));
}

// Lists the registry values of one bin under a key ending in its number. The flag is ignored, so
// loading and saving share one list and a new field needs a single entry here. The value names
// identify the stored data; renaming one would cut it off from what is already stored.
CRegistryRecord CHandlerBin::Record(bool /*forLoad*/)
{
    CRegistryRecord r(AnsiString(RegistryKey) + "\\HandlerBin" + std::to_string(Number));
    r.Bool("IsActivated", IsActivated)
        .Bool("IsGoodBin", IsGoodBin)
        .Bool("UseSimiliarResultWithPreviousBin", UseSimiliarResultWithPreviousBin)
        .Bool("IsManualScan", IsManualScan)
        .Integer("BinType", BinType)
        .Integer("BinModuleType", BinModuleType)
        .Integer("CounterAccumulated", CounterAccumulated)
        .Integer("CounterCurrent", CounterCurrent)
        .Integer("RetestAccumulatedCounter", RetestAccumulatedCounter)
        .Integer("BinModuleIndex", BinModuleIndex)
        .Integer("BinNumberIndex", BinNumberIndex)
        .Integer("QMBinNumber", QMBinNumber)
        .String("BinName", BinName)
        .String("BinModuleName", BinModuleName)
        .String("WendixBinName", WendixBinName)
        .String("SAPHumanBinName", SAPHumanBinName)
        .String("QMBinNumberDescription", QMBinNumberDescription)
        .String("ProductNo", ProductNo)
        .Integer("BinResult", BinResult);
    for (unsigned i = 0; i < MultipleResults; ++i) {
        // Stored names count from 1 while the array counts from 0: index 0 is
        // "MultipleBinResult1".
        r.Integer("MultipleBinResult" + std::to_string(i + 1), multipleResults_[i]);
    }
    r.Series("BinGrouping", groupings_.Texts())
        .Integer("BagNo", BagNo)
        .String("BinCaption", BinCaption);
    return r;
}

namespace {

// Tells the setters whether anything changed, so that setting the same value again causes no
// registry write.
template <class T>
bool Change(T& field, const T& value)
{
    if (field == value) return false;
    field = value;
    return true;
}

}  // namespace

void CHandlerBin::SetBinResult(int result)
{
    if (Change(BinResult, result)) Save();
}

void CHandlerBin::SetIsActivated(bool on)
{
    if (Change(IsActivated, on)) Save();
}

void CHandlerBin::SetIsGoodBin(bool on)
{
    if (Change(IsGoodBin, on)) Save();
}

void CHandlerBin::SetUseSimiliarResultWithPreviousBin(bool on)
{
    if (Change(UseSimiliarResultWithPreviousBin, on)) Save();
}

void CHandlerBin::SetIsManualScan(bool on)
{
    if (Change(IsManualScan, on)) Save();
}

void CHandlerBin::SetBinModuleName(const AnsiString& name)
{
    if (Change(BinModuleName, name)) Save();
}

int CHandlerBin::GetMultipleBinResult(unsigned index) const
{
    return index < MultipleResults ? multipleResults_[index] : 0;
}

void CHandlerBin::SetMultipleBinResult(unsigned index, int result)
{
    // The index is tested first, so one of 15 or above never reaches the array. The cast gives
    // both arguments of Change the same type, which its single template parameter requires.
    if (index < MultipleResults && Change(multipleResults_[index], std::int32_t(result))) Save();
}

// Resets the fields first and saves once at the end, returning the result of that save.
bool CHandlerBin::Clear()
{
    BinType = 0;
    ClearCountsAndGroupings();
    RetestAccumulatedCounter = 0;
    return Save();
}

// Common path of the three PLC writes. The value is cut to its low 16 bits, so 70000 goes out as
// 4464.
bool CHandlerBin::WriteWord(CPLCDataBlock* block, int address, int value, const char* text,
                            const char* caption, bool wordOnly)
{
    bool written = false;
    // Both bytes of the word must lie inside the block: with 82 words, address 162 passes (163 <
    // 164) and 164 does not.
    if (block && address + 1 < 2 * block->LengthWords) {
        try {
            block->SetDataWord(address, std::uint16_t(value));
            written = wordOnly ? block->WriteRange(address, 2) : block->Write();
        } catch (const EException&) {
            written = false;  // logged by the exception itself
        }
    }
    if (!written) ShowBox(text, caption, vcl::MB_ICONWARNING);
    return written;
}

// The argument n selects the address, while the value comes from this object, so n has to be this
// bin's own number.
bool CHandlerBin::WriteCounterDB94(unsigned n)
{
    if (n < 1 || n > kBins) return false;
    // The soft PLC counts every bin in DB94: only this bin's word goes back.
    return WriteWord(counterBlock_, CountAddress(n), int(CounterCurrent),
                     "Unable to write counter to DB 94 !",
                     "DB94 Handler Bin Counter - Write Counter", true);
}

bool CHandlerBin::WriteResultDB11(unsigned n)
{
    if (n < 1 || n > kBins) return false;
    return WriteWord(resultBlock_, ResultAddress(n), BinResult, kWriteDB11,
                     "DB11 Handler Bin Counter - Write Counter");
}

// Writes the fifteen results one after another and stops at the first failure, which limits the
// user to one warning box. The words sent before that point stay written.
bool CHandlerBin::WriteMultipleResultsDB11(unsigned n)
{
    const int record = MultipleResultsAddress(n);
    if (record < 0) return false;
    for (unsigned i = 0; i < MultipleResults; ++i) {
        if (!WriteWord(resultBlock_, record + int(2 * i), multipleResults_[i], kWriteDB11,
                       "DB11 Handler Bin Counter - Write Multiple Results")) {
            return false;
        }
    }
    return true;
}
