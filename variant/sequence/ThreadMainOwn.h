// Included inside the class body of TThreadMain (sequence/ThreadMain.h): the variant program's
// refreshes. Its cycle (variant/sequence/ThreadMainCycle.cpp) hands every counter word of its
// tables (variant/sequence/RefreshTables.h) to one of these; the shared targets (run state, tape
// stations, insertion and empty-pocket counts, the yield check) are the primary's. No include
// guard on purpose.

// What the variant's refreshes show besides the shared display state, touched by the GUI
// thread only: the windows read it on their timers.
struct TVariantDisplay {
    // Bin display: the colour of sorter bin n's edit at n - 1 (yellow on a retest alarm).
    std::array<vcl::TColor, 128> SortBinEditColour = Filled<128>(vcl::clInfoBk);
    // Count form: the plain counters' and the per-class counters' edits, in their tables'
    // order, and the three variance counters of side A (vision, test, clear bin).
    std::array<AnsiString, 18> PlainCounterEdit;
    std::array<AnsiString, 35> ClassCounterEdit;
    std::array<vcl::TColor, 35> ClassCounterColour = Filled<35>(vcl::clWindow);
    std::array<AnsiString, 3> VarianceCounterEdit;

    template <size_t N>
    static std::array<vcl::TColor, N> Filled(vcl::TColor colour)
    {
        std::array<vcl::TColor, N> a;
        a.fill(colour);
        return a;
    }
};
TVariantDisplay VariantDisplay;

// ---- The variant's targets (GUI thread, inside a call of the worker's) ----
// Sorter bin 1 to 128: counter, edit, full-bin report, count label, retest-limit alarm.
void RefreshSortBin(int bin);
void ReportBinFullReach(unsigned binNo, unsigned count);
bool IsSortBinRetestLimitReached(unsigned binNo, unsigned count);
// A row of the plain counters (0 to 17) and of the per-class counters (0 to 34).
void RefreshPlainCounter(int row);
void RefreshClassCounter(int row);
// The bin number is passed by every caller and not used.
bool IsVisionRejectRetestLimitReached(unsigned binNo, unsigned count);
bool IsPurgeBinRetestLimitReached(unsigned binNo, unsigned count);
// 0 vision, 1 test, 2 clear bin: other-reject bins 190 to 192.
void UpdateVarianceCounterA(int which);
// The machine state to the SECS/GEM host: 0 stopped, 1 stopped with a lot, 2 running.
void ReportMachineState(short state);
void CheckLifespanLimits();
void RefreshLifespanCounters();
// The module-timer window from DB98, and the link's cycle values while DB98 is their source.
void RefreshModuleTimerWindow();
void HighlightModuleTimers();
void PrerunWatcherStep();

// Whole seconds with "S" (none under a second), a blank, the rest with "MS": "2S 500MS",
// " 480MS", "3S 0MS".
static AnsiString FormatMilliseconds(uint32_t ms);
// The lifespan check has run for the run under way.
bool LifespanRunChecked() const { return lifespanRunChecked_; }

private:
// The count and reject words of the cycle's first table, in order.
void HandCountWords();
// The sorter pass; false when the sorter words could not be read (nothing was handed on).
bool HandSorterWords();
// A retest-limit alarm: stop and alarm requested, the message posted.
void RaiseRetestAlarm(const AnsiString& message);
// The other-reject bin a count word feeds, or null.
class COtherRejectBin* OtherRejectBin(int bin) const;

CCounterBlock rejects_{900};  // DB12 words 450 to 899
CCounterBlock db98_{908};
std::array<uint16_t, 454> db98Image_{};  // the last good read of DB98 (GUI thread)
bool lifespanRunChecked_ = false;        // worker thread
// With the other-reject sorter not "Activated", bins 10, 20, 40 and 99 to 104 are fed by a
// plain word and a per-class word in one cycle; the plain word waits here for the other. Either
// word alone (the other's read failed) reaches no bin: it can be lower than the bin's count,
// which the counter rule would take for the soft PLC restarting the bin and count it again.
std::array<std::optional<uint32_t>, 401> sharedBinWord_{};  // GUI thread
// The plain words were read in this cycle.
bool plainWordsRead_ = false;     // GUI thread
bool countReadBoxShown_ = false;  // worker thread
