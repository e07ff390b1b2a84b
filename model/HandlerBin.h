#pragma once
#include "model/CountedBin.h"
#include "platform/rtl/Types.h"

#include <array>
#include <cstdint>

class CPLCDataBlock;
class CPLCManager;

// One of the 82 output positions of the handler's own bin modules: bins 1 to 32 are single
// bins, bins 33 to 82 five multi-bin modules of ten. Kept in HKEY_LOCAL_MACHINE
// RegistryKey + "\HandlerBin<n>" (every change rewrites all of the bin's values at once), and
// mirrored in the soft PLC: the current count in DB94, the result assignments in DB11.
class CHandlerBin : public CCountedBin<CHandlerBin> {
public:
    static constexpr const char* RegistryKey = "\\Software\\Velmarke\\Kavron\\HandlerBin";
    static constexpr int CountBlock = 94;
    static constexpr int ResultBlock = 11;
    // The words the two blocks must hold for 82 bins.
    static constexpr int CountBlockWords = 82;
    static constexpr int ResultBlockWords = 700;
    static constexpr int NoResult = 1000;
    static constexpr unsigned MultipleResults = 15;

    // Sets the defaults and module indices and loads the bin. The soft PLC's words (the stored
    // count in DB94, the result assignments in DB11) come from the sorter for all its bins at
    // once (CHandlerBinSorter::SendPlcWords), one call for each run of neighbouring words.
    explicit CHandlerBin(unsigned number);

    // Where bin n's words stand, the byte addresses of both the bin's own writes and the sorter's:
    // its count in DB94, its result in DB11, and the first of its merged results in DB11 (-1 for
    // a bin without a record: single bins and bins 7 to 10 of each module).
    static int CountAddress(unsigned n) { return int(2 * (n - 1)); }
    static int ResultAddress(unsigned n) { return int(2 * n) + 210; }
    static int MultipleResultsAddress(unsigned n);

    // The counter rule while the soft PLC has this bin's stored count; ignored while the sorter
    // still owes it (a count read then would be taken for the PLC's reset, and the stored count
    // never go back).
    void SetCurrentCounter(std::uint32_t value)
    {
        if (!plcWordsOwed_) CCountedBin::SetCurrentCounter(value);
    }

    // Ignored while frozen; else adds to RetestAccumulatedCounter and saves.
    void AddRetestCount(int units) { AddRetest(RetestAccumulatedCounter, units); }

    // A different value is stored and the bin saved; none of them reaches the soft PLC.
    void SetBinResult(int result);
    void SetIsActivated(bool on);
    void SetIsGoodBin(bool on);
    void SetUseSimiliarResultWithPreviousBin(bool on);
    void SetIsManualScan(bool on);
    void SetBinName(const AnsiString& name) { Rename(name, true); }
    void SetBinModuleName(const AnsiString& name);

    // Merged result index 0 to 14; 0 above.
    int GetMultipleBinResult(unsigned index) const;
    // A different result at index 0 to 14 is stored and the bin saved; DB11 is not written.
    void SetMultipleBinResult(unsigned index, int result);

    // Kind, counts, retest count, groupings and bag number back to 0 or "", then a save. The
    // results, flags, names, the frozen flag and the soft PLC's words stay.
    bool Clear();

    // Writes every value of the bin.
    bool Save() { return CCountedBin::Save(true); }

    // The soft PLC's words of handler bin n (n is this bin's number): the low 16 bits of the
    // current count at DB94.DBW(2(n-1)), of BinResult at DB11.DBW(2n+210), of the merged results
    // at DB11.DBW(500 + 30r + 2(i-1)) for bins 1 to 6 of each module (record r = 6(m-1) +
    // (k-1)). Each sets its word(s) in the block image and writes the whole block; a failed write
    // shows its box. False for a bin with no such words, or when nothing could be written.
    bool WriteCounterDB94(unsigned n);
    bool WriteResultDB11(unsigned n);
    bool WriteMultipleResultsDB11(unsigned n);

    bool IsActivated = false;
    bool IsGoodBin = false;
    bool UseSimiliarResultWithPreviousBin = false;
    bool IsManualScan = false;
    std::int8_t BinType = 0;
    std::int8_t BinModuleType = 0;
    std::uint16_t BinModuleIndex = 0;
    std::uint16_t BinNumberIndex = 0;
    std::int32_t RetestAccumulatedCounter = 0;
    std::int32_t QMBinNumber = 0;
    std::int32_t BinResult = NoResult;
    AnsiString BinModuleName;
    AnsiString QMBinNumberDescription;
    AnsiString WendixBinName;
    AnsiString SAPHumanBinName;
    AnsiString ProductNo;

private:
    friend class CCountedBin<CHandlerBin>;
    friend class CHandlerBinSorter;
    CRegistryRecord Record(bool forLoad);
    // Sets the word and writes the block; on failure the box and false.
    // Sets the word in the image and writes the whole block, or with wordOnly only that word.
    bool WriteWord(CPLCDataBlock* block, int address, int value, const char* text,
                   const char* caption, bool wordOnly = false);

    bool plcWordsOwed_ = false;  // the sorter has yet to give the soft PLC this bin's words
    CPLCManager* manager_ = nullptr;
    CPLCDataBlock* counterBlock_ = nullptr;
    CPLCDataBlock* resultBlock_ = nullptr;
    std::array<std::int32_t, MultipleResults> multipleResults_;
};
