#pragma once
#include "core/BuildTraits.h"
#include "platform/rtl/Types.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// The three kinds of lifespan counter: test probes 1 to 8, sorter chutes 1 to 4 (A1, A2, B1, B2)
// and other counters 1 to build::kLifespanOtherCounters (50; the variant's 48).
namespace plcmsg {
class CFailureStreak;
}

enum class TLifespanKind { TestProbe, SorterChute, Other };

// The tooling lifespan counters the soft PLC keeps in DB18, and their settings (HKEY_LOCAL_MACHINE
// "\Software\Velmarke\Kavron\LifeSpanCounter"): the feature's switch, the password levels, one
// limit per counter (0 meaning none) and a saved copy of every counter. The main window owns the
// one store; the lifespan window, the manual-mode pages and the master timer's checks use it.
// GUI thread only. Where the build has them (build::kLifespanImqValues), the store also keeps
// the IMQ data values of DB19 (value n the double word at DBD 4(n-1)), opaque to it, with their
// registry copy "IMQData<n>Value", restored to DB19 at every start whether or not activated.
//
// The soft PLC counts in DB18 at any moment, so the store never writes the block back whole: a
// reset writes its one double word, and the restore of saved counters raises a counter under the
// soft PLC's lock only where DB18 holds less than the copy, so neither loses a count the soft PLC
// made after the store's read.
class CCounterLifeSpan {
public:
    static constexpr int DB = 18;
    static constexpr int Bytes = build::kLifespanBytes;
    static constexpr int OtherCounters = build::kLifespanOtherCounters;
    static constexpr int ImqDB = 19;
    static constexpr int ImqValues = build::kLifespanImqValues;

    // Reads DB18 twice (a failure of the first shows the build's short-block box, of the second
    // the read box), and DB19 likewise where the build has it; then loads the settings group,
    // which restores the saved counters while the group says activated and the IMQ values always,
    // and sends the IMQ values to DB19.
    CCounterLifeSpan();
    ~CCounterLifeSpan();
    CCounterLifeSpan(const CCounterLifeSpan&) = delete;
    CCounterLifeSpan& operator=(const CCounterLifeSpan&) = delete;

    bool Activated = false;
    int SetLimitPasswordLevel = 9;
    int ResetErrorPasswordLevel = build::kLifespanResetErrorLevel;
    // Kept in the settings group only where build::kLifespanResetCounterLevel says so.
    int ResetCounterPasswordLevel = 8;
    std::array<uint32_t, 8> TestProbeCounterLimit{};    // probes 1 to 8
    std::array<uint32_t, 4> SorterChuteCounterLimit{};  // chutes A1, A2, B1, B2
    std::array<uint32_t, OtherCounters> OtherLifeSpanCounterLimit{};

    // DB18 into the image; a failure shows "Unable to read LifeSpan Counter DB18!!", once per
    // streak of failures (the master timer reads once a second while the soft PLC is away).
    bool ReadCounters();
    // The same read for an operator's refresh: every failure shows its box, since each was asked.
    bool ReadCountersAsked();
    // The counters as last read; 0 while not Activated. Each getter reads DB18 again when asked
    // for the number of its own previous call, so a page filled in rising order reads once and a
    // caller polling one counter sees it move; a failed read gives 0.
    uint32_t GetTestProbeCounter(int n);         // probes 1 to 8
    uint32_t GetSorterChuteCounter(int n);       // chutes 1 to 4: A1, A2, B1, B2
    uint32_t GetOtherCounter(unsigned n);        // 1 to OtherCounters
    uint32_t GetActualCounter(int n);            // accumulated: probes 1-8, chutes 9-12
    uint32_t GetActualOtherCounter(unsigned n);  // accumulated other counters 1 to OtherCounters
    // While Activated and DB18 reads: the current counter takes the value in the soft PLC, its
    // double word alone; a failed write shows "Unable to write LifeSpan Counter DB18!!". True
    // when the soft PLC took it.
    bool SetTestProbeCounter(int n, int value);
    bool SetSorterChuteCounter(int n, int value);
    bool SetOtherCounter(unsigned n, int value);

    // The current counter over its limit (never for a limit of 0), and over percent of it
    // (floor(limit × percent / 100), without overflow).
    bool IsTestProbeLimitReached(int n);
    bool IsSorterChuteLimitReached(int n);
    bool IsOtherLimitReached(int n);
    bool IsTestProbePercentReached(int n, unsigned percent);
    bool IsSorterChutePercentReached(int n, unsigned percent);
    bool IsOtherPercentReached(int n, unsigned percent);

    // One counter by kind and number: its current value (through the kind's getter), its reset,
    // its limit (null outside the kind's range) and the two predicates.
    uint32_t GetCounter(TLifespanKind kind, int n);
    uint32_t GetAccumulated(TLifespanKind kind, int n);
    // True when the soft PLC took the reset (read and written while Activated).
    bool ResetCounter(TLifespanKind kind, int n);
    uint32_t* Limit(TLifespanKind kind, int n);
    bool IsLimitReached(TLifespanKind kind, int n);
    bool IsPercentReached(TLifespanKind kind, int n, unsigned percent);

    // DB19's IMQ values (1 to ImqValues) into the image; a failure shows "Unable to read
    // LifeSpan Counter DB19!!". False where the build has no DB19.
    bool ReadIMQData();
    // The IMQ values of the image to DB19, their double words alone (the rest of the block is the
    // soft PLC's); a failure shows "Unable to write LifeSpan Counter DB19!!".
    bool WriteIMQData();
    // While Activated and DB19 reads: value n takes `value` in the image and in the soft PLC,
    // its double word alone; n outside 1 to ImqValues changes nothing.
    void SetIMQData(int n, int value);
    // Value n as last read, loaded or set; 0 outside 1 to ImqValues.
    uint32_t GetIMQData(int n) const;

    // Switches the feature on: reads DB18 and the settings, the saved counters being restored;
    // false when DB18 could not be read or a restore could not be written.
    bool Activate();
    // The settings group: missing values are written (the head values from the object, the rest
    // as 0); limits and saved counters are taken only while the group says activated. False on a
    // registry failure (the values after it untouched) or a saved counter that could not go back
    // to DB18 (shown once with the write box).
    bool LoadSettings();
    // Reads DB18, then writes the whole group; the saved counters only after a good read.
    bool SaveSettings();

    // A limit as typed: decimal digits (blanks around them allowed) of 0 to 4294967295; false for
    // anything else, `value` untouched.
    static bool ParseLimit(const AnsiString& text, uint32_t& value);

    const AnsiString RegistryKey = "\\Software\\Velmarke\\Kavron\\LifeSpanCounter";

    // Addresses in DB18 of each counter (S7 double words); -1 outside the counter's range.
    static int TestProbeAddress(int n);
    static int SorterChuteAddress(int n);
    static int OtherAddress(unsigned n);
    static int ActualAddress(int n);
    static int ActualOtherAddress(unsigned n);
    static int CurrentAddress(TLifespanKind kind, int n);

private:
    uint32_t Dword(int address) const;
    uint32_t Get(int address, int n, int& last);
    bool Set(int address, int value);
    void Store(int address, uint32_t value);
    bool Over(uint32_t limit, TLifespanKind kind, int n, uint64_t percent);
    bool Reached(TLifespanKind kind, int n, uint64_t percent);
    // DB18's counter raised to `saved` where it holds less, under the soft PLC's lock.
    bool Restore(int address, uint32_t saved);
    int lastProbe_ = 0, lastChute_ = 0, lastOther_ = 0, lastActual_ = 0, lastActualOther_ = 0;
    bool ReadBlock(int db, std::vector<uint8_t>& image, const char* failure, bool everyFailure);
    std::vector<uint8_t> buffer_;  // DB18 in S7 byte order
    std::vector<uint8_t> imq_;     // DB19's IMQ values in S7 byte order
    std::unique_ptr<plcmsg::CFailureStreak> readFailures_;
};
