#pragma once
#include "platform/rtl/Types.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

// One detape reel's label, split into its six fields.
struct RunningIDRecord {
    AnsiString Label;
    AnsiString LotID;
    AnsiString DeviceNo;
    AnsiString ProductNo;
    AnsiString Grouping;
    AnsiString TotalReelQty;
    AnsiString TotalPartialReelQty;
};

// The state of one detaper: the detape switch and the splice limits (detaper 1's are the
// machine's), the running ID of the last accepted reel, the lot start time, the detaped-unit
// counters (HKEY_LOCAL_MACHINE "\Software\Velmarke\Kavron\Detape\<n>"), the running-ID tables of
// the lot's reels and the detaper's input records and input log under "Detape\". Owned by the
// detape window; GUI thread only (the worker and the hand-over thread come through synchronised
// calls).
class CDetape {
public:
    static constexpr const char* RegistryKey = "\\Software\\Velmarke\\Kavron\\Detape";
    static constexpr int TableSize = 201;  // running IDs 0 to 200

    explicit CDetape(int number);
    ~CDetape();  // saves

    bool LoadFromRegistry();
    bool SaveToRegistry();

    void SetLotStartTime(const AnsiString& text);
    void SetMinConsecutiveEmptyPocketBetweenSplice(int16_t value);
    void SetMaxConsecutiveEmptyPocketBetweenSplice(int16_t value);
    void SetDetapeActivated(bool on);
    void SetDetapeRunningID(uint16_t value);
    int GetTotal() const { return DetapeAccumulatedCounter + DetapeCurrentCounter; }
    // A value below the current count means the soft PLC restarted its counter. Saves always.
    void SetCurrentCounter(uint32_t value);
    // Counters and running ID to 0, without saving.
    void Clear();

    // Each appends one line; false when the file could not be written (what is there stays).
    bool WriteDetapeInputRecord(int16_t detaper, const AnsiString& lotID,
                                const AnsiString& grouping, const AnsiString& detapedQty,
                                const AnsiString& totalReelQty);
    bool AppendDetapeInputLog(int16_t detaper, uint16_t runningID, const AnsiString& label);
    void RestoreRunningIDTable(int16_t detaper);
    void StoreRunningIDRecord(int16_t detaper, int runningID, const AnsiString& label);

    // The detaper's table (1 to 3); null for another number.
    std::array<RunningIDRecord, TableSize>* Table(int detaper);
    const RunningIDRecord& Current() const { return table_[DetapeRunningID]; }

    // The six fields of a label, each ended by "|"; what follows the sixth stays in Label only.
    static std::array<AnsiString, 6> SplitLabel(const AnsiString& label);
    // "Detape\<lot>_Detape<n>.txt" and "..._Log.txt"; the lot number passes rtl::SafeFileName.
    static AnsiString InputRecordFile(const AnsiString& lot, int detaper);
    static AnsiString InputLogFile(const AnsiString& lot, int detaper);

    // What the detaper reaches outside itself: the current lot number, the window's log, and
    // DB38's splice words when a limit changes (the window writes the whole image).
    std::function<AnsiString()> LotNumber;
    std::function<void(const AnsiString& tag, const AnsiString& text)> AddLogLine;
    std::function<void(int word, int16_t value)> WriteSpliceWord;

    const int Number;
    AnsiString LotStartTime;
    bool DetapeActivated = false;
    int16_t MaxConsecutiveEmptyPocketBetweenSplice = 300;
    int16_t MinConsecutiveEmptyPocketBetweenSplice = 10;
    uint16_t DetapeRunningID = 0;
    int32_t DetapeAccumulatedCounter = 0;
    int32_t DetapeCurrentCounter = 0;

private:
    bool AppendLine(const AnsiString& file, const AnsiString& line, const char* tag);
    std::array<RunningIDRecord, TableSize> table_{};
};
