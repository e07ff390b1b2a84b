#pragma once
#include "platform/rtl/PiMutex.h"
#include "platform/rtl/Types.h"
#include "plc/HandshakeBits.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class CBinSorter;
class CPLCDataBlock;
class CPLCUserSettings;
class CRegistryRecord;

// What the flexible bin assignment reaches of the objects around it. The tester form fills it
// from its own members and the main window; a test from its fixture. Every part may be empty:
// no sorter knows no program bin, no DB52 object writes no DB52 bit, no machine type is type 0,
// no pre-run source never reports a pre-run.
struct CFlexiBinLinks {
    CBinSorter* Sorter = nullptr;
    CPLCUserSettings* UserSettings = nullptr;  // DB52
    std::function<int()> MachineType;          // read at every use: the module setup changes it
    std::function<bool()> LotPrerunActive;     // side 1's host file link
    // The master host's "ActivateDunmirFormat": an undefined sort bin reports a reject.
    std::function<bool()> DunmirFormat;
};

// The flexible bin assignment: which location bin (physical sort bin) a tester's program bin
// goes to, and the soft PLC's blocks of the feature. It keeps the location map (entry b holds the
// program bin of location bin b; on dual-drawer machines drawer B's bin b is entry b + 64), its
// settings under HKEY_LOCAL_MACHINE RegistryKey, and the images of DB61, DB108, DB118, DB128 (test
// plate and turret bins), DB182 (the location map as the soft PLC gets it) and DB183/DB184 (the
// program-bin to location-bin maps the soft PLC fills). Exactly one exists, owned by the tester
// form.
//
// Threads: everything runs on the GUI thread except WriteLocationMapDB182, ClearPBtoLBMapDB183
// and ClearPBtoLBMapDB184, which the result hand-over thread calls in its full-bin-map exchange.
// The location map is an array of atomics (the GUI thread writes an entry, the hand-over thread
// copies them all), and the images of DB182, DB183 and DB184 with the read-back entries are
// guarded by one mutex that every operation on them holds for its transfer; a failure box is
// raised after that mutex is released and, from the hand-over thread, queued to the GUI thread.
// The result lookups touch neither: they read the settings fields and the sorter, GUI-only.
class CFlexiBin {
public:
    static constexpr const char* RegistryKey = "\\Software\\Velmarke\\Kavron\\FlexiBin";
    static constexpr int MapEntries = 256;
    static constexpr int FullReachFlags = 128;
    static constexpr int ReadBackEntries = 1000;
    static constexpr int DrawerBOffset = 64;
    static constexpr int TestPlateWords = 40;
    static constexpr int MaxPgmBin = 10000;

    // Loads the settings, sends the feature's DB52 bits, reads the seven blocks (a block that
    // cannot be read is reported and construction goes on) and starts with an empty map.
    CFlexiBin(int maximumBinCount, CFlexiBinLinks links);
    // Saves the settings.
    ~CFlexiBin();
    CFlexiBin(const CFlexiBin&) = delete;
    CFlexiBin& operator=(const CFlexiBin&) = delete;

    // A missing value is written from the field; a registry failure ends the walk and answers
    // false, without a message. SaveSettings writes every value but PrintLocBin.
    bool LoadSettings();
    bool SaveSettings();
    // The start-up transfers, which the constructor makes and a start beside a link that was
    // down makes again once it is up: the fields' DB52 bits sent, then the seven blocks read.
    // True when all were taken.
    bool SendStartUp();

    // Store a different value and save; then, on every call, send the field's DB52 bit.
    void SetActivated(bool on);
    void SetRS232TestResultActivated(bool on);
    // Store a different value and save; an equal value writes nothing. DB52 hears of
    // SorterActivated and SmartBinActivated only at construction.
    void SetSorterActivated(bool on);
    void SetSmartBinActivated(bool on);
    void SetActivateTester1ForTestResultOnly(bool on);
    void SetActivateTester3ForTestResultOnly(bool on);
    void SetActivateTester5ForTestResultOnly(bool on);
    void SetActivateTester6ForTestResultOnly(bool on);
    void SetFCBinNo(std::int16_t bin);
    void SetBinFullReachThreshold(int threshold);
    // A different value is stored and written alone; a failure shows its box.
    void SetPrintLocBin(bool on);

    // The result lookups: the bin to hand to the soft PLC for one tested unit; 0 during a lot
    // pre-run. Each leaves the program bin and the bin it derived in LatestPgmBin and
    // ExtractedLocBin for the viewer.
    // Plain: the program bin; sorter mode: its assigned location bin, 1 when it has none, 0 when
    // the sorter does not know it. An invalid checksum answers CheckSumErrorBin.
    int GetLocationBin(int pgmBin, bool checksumValid);
    // The sort bin itself with its kind; 0 and kind 0 when the sorter has no such bin; with the
    // Dunmir format an undefined bin is a reject (kind 2). Where the build lets the flexible
    // sort decide, a sorter-mode bin is a program bin looked up as GetLocationBin does, and kind
    // is left as it was.
    int GetSorterBin(int bin, int& kind);
    // The program bin itself: the soft PLC maps it with DB182.
    int GetLocationBinSmartBin(int pgmBin);

    // Location bin 1 to MaximumBinCount gets program bin 0 to 10000; anything else changes
    // nothing. A program bin the sorter knows takes the location bin and gives its kind and name
    // to the sort bin of the same number.
    void SetLocationBinPgmBin(int locBin, int pgmBin);
    // The same on drawer B's bin (entry locBin + 64), leaving the program bin's own location bin
    // (drawer A's) as it is.
    void SetLocationBinPgmBinDrawerB(int locBin, int pgmBin);
    int GetLocationBinPgmBin(int locBin) const;
    int GetLocationBinPgmBinDrawerB(int locBin) const;
    // Empties the map and clears every program bin of the sorter; answers their number.
    int ClearLocationMap();
    bool HasLocationMap() const;
    // On machine types 1 and 2: a location bin of drawer A is still unmapped. Else false.
    bool HasFreeLocationBinDualDrawer() const;

    // Every word 0 to 39 of DB108, DB118, then DB128 that names oldBin names newBin; a block
    // that cannot be read or written is reported and stops the walk (false).
    bool ReplaceTestPlateBin(int oldBin, int newBin);
    // DB182: word 0 = 0 and word b the program bin of location bin b, sent whole; or one word.
    // Neither reads the block first. Thread-safe.
    bool WriteLocationMapDB182();
    bool SetLocationMapWordDB182(int locBin, int pgmBin);
    // DB183 or DB184: words 0 to 999 zeroed and sent. Thread-safe.
    bool ClearPBtoLBMapDB183();
    bool ClearPBtoLBMapDB184();
    // DB183 or DB184 read into the read-back entries 1 to 999 (the block read last wins).
    bool ReadPBtoLBMapDB183();
    bool ReadPBtoLBMapDB184();
    // Read-back entry of program bin 1 to 999; 0 for any other number.
    int GetPBtoLBMapEntry(int pgmBin) const;

    // Flags of sort bins 1 to 128; other bins have none (ignored, false).
    void ClearSendBinFullReachCommands();
    // Only ever sets a flag (saving when it was clear); flags are cleared all together.
    void SetSendBinFullReachCommand(int bin, bool on);
    bool GetSendBinFullReachCommand(int bin) const;

    // "+FlexiTape", "+RS", "+FlexiSort", "+SmartBin" in this order, each while its switch
    // (Activated, RS232TestResultActivated, SorterActivated, SmartBinActivated) is on.
    AnsiString FeatureTags() const;

    // The settings; other parts read them directly and change them through the setters.
    int MaximumBinCount;
    bool Activated = false;
    bool SorterActivated = false;
    bool RS232TestResultActivated = false;
    bool ActivateTester1ForTestResultOnly = false;
    bool ActivateTester3ForTestResultOnly = false;
    bool ActivateTester5ForTestResultOnly = false;
    bool ActivateTester6ForTestResultOnly = false;
    bool PrintLocBin = false;
    int CheckSumErrorBin = 9999;
    std::int16_t FCBinNo = 0;
    bool SmartBinActivated = false;
    int BinFullReachThreshold = 0;

    // The viewer's "Latest Program Bin" and "Extracted Location Bin" ("0000"), as the last
    // result lookup left them. GUI thread.
    AnsiString LatestPgmBin;
    AnsiString ExtractedLocBin;

private:
    CRegistryRecord Record(bool forSave);
    template <class T>
    void ChangeSetting(T& field, T value);
    // Location bins 1 to this number are in use: MaximumBinCount within 0 to 256.
    int MapBins() const;
    bool LotPrerun() const;
    // The location bin of a program bin: its assigned one, 1 when it has none, 0 when unknown.
    int ProgramBinLocation(int pgmBin) const;
    void ShowLookup(int pgmBin, int derived);
    void SendBit(HandshakeBit bit, bool value);
    bool ClearPBtoLBMap(CPLCDataBlock& block, const char* caption);
    bool ReadPBtoLBMap(CPLCDataBlock& block, const char* caption);

    CFlexiBinLinks links_;
    std::unique_ptr<CPLCDataBlock> DB61, DB108, DB118, DB128, DB182, DB183, DB184;
    // The seven blocks in the order the start reads them, each with its failure's text.
    std::vector<std::pair<CPLCDataBlock*, const char*>> readMessages_;
    // Entry b for location bin b; entry 0 is never used.
    std::array<std::atomic<int>, MapEntries + 1> locationMap_{};
    std::array<bool, FullReachFlags + 1> SendBinFullReachCommand{};  // flag n for sort bin n
    std::array<int, ReadBackEntries> readBack_{};
    // DB182, DB183, DB184 and readBack_.
    friend struct rtl::RealTimeLockAudit;
    mutable rtl::PiMutex mapBlocksLock_;
};

// DB52 handshake word 6 := the count report's number of bins, then DB52 is sent. False when
// there is no DB52 object or the write fails (its box is shown).
bool WriteReportBinCountToPLC(CPLCUserSettings* userSettings, int reportBinCount);
