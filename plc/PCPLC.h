#pragma once
#include "plc/CarryRule.h"
#include "plc/CounterRaise.h"
#include "plc/CountsCopy.h"
#include "core/BuildTraits.h"
#include "platform/rtl/PiMutex.h"
#include "platform/rtl/Types.h"
#include "plc/HSOBuffer.h"
#include "plc/ManualRequestTable.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <memory>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

class CStringTable;
class IPLCLinkHost;
class TPCPLC;

// One option bit of DB1 (a row of plc/OptionBits.def): the link's flag and where it goes.
struct TOptionBit {
    const char* Name;                     // the member, "ReversePolarity" or "ControlBits[3]"
    std::atomic<bool>& (*Flag)(TPCPLC&);  // that member of a link
    uint8_t Byte;                         // DB1 byte
    uint8_t Bit;                          // 0 (least significant) to 7
};

// The PC side of the link to the soft PLC. One instance lives as long as the main window: it
// exchanges the handshake block DB1 once per worker cycle, turns the error bits of DB2 into error
// numbers, sends manual requests and two-letter commands through DB9, reads the counter blocks
// and writes a few parameter words.
//
// Threads: the handshake exchange and the error scan run on the worker thread, the counter reads
// there too; commands, requests, parameter writes and yield reads on the GUI thread (one
// exception: the tape stations' automatic reel abort sends from the scanners' notification
// thread, so DB9 is guarded by CommandBlockLock). Flags written by one thread and read by another
// are atomic; the exchange reads each flag once while it composes the block. No operation shows
// a box while it holds a lock.
class TPCPLC {
public:
    TPCPLC();
    ~TPCPLC();
    TPCPLC(const TPCPLC&) = delete;
    TPCPLC& operator=(const TPCPLC&) = delete;

    // The program around the link (settings, main window, lifespan counters). Not owned; must
    // outlive its use. nullptr: the values the settings object has before anything is loaded.
    void SetHost(IPLCLinkHost* host);

    // ---- State exchanged in DB1 ----
    uint8_t LastIOByte = 0;                   // the byte the last ReadIOByte read
    std::atomic<bool> MachineStopped{false};  // DBX0.0; the worker also sets it on a lost link
    std::atomic<bool> ErrorUpdated{false};    // DBX0.1: error bits waiting in DB2
    std::atomic<bool> StatusBit2{false};      // DBX0.2
    std::atomic<bool> ManualExecute{false};   // DBX0.3: a manual action is running
    std::atomic<bool> StatusBit4{false};      // DBX0.4
    std::atomic<bool> IXEReferencePending{false};
    // DBB4 to DBB7 as taken from the soft PLC and not yet handled by the cycle (every exchange adds
    // the bits it takes; the cycle clears them once it has read the counters).
    std::array<std::atomic<uint32_t>, 4> PlcEvents{};
    // What the soft PLC itself said, apart from the stop the worker assumes on a lost link: the
    // number of exchanges read and written whole, DBX0.0 as the last of them read it, and whether
    // the latest exchange failed. Each exchange ends with NoteExchange.
    std::atomic<uint64_t> GoodExchanges{0};
    std::atomic<bool> ReportedStopped{false};
    std::atomic<bool> ExchangeFailing{false};
    // The first exchange whose report of a standing machine can follow the last run request
    // the link sent: a report read before the soft PLC took the request says nothing of a
    // machine it has started since.
    std::atomic<uint64_t> StandingReportFrom{0};
    // The first whole exchange of the unbroken run that has carried the stop request to the
    // soft PLC, 0 while the last one composed went without it; and whether an exchange composed
    // without it is under way. A report of a standing machine holds it only from the exchange
    // that wrote the request on: before, the machine may have been started at the machine
    // itself, or by the program's own run request, and nothing keeps it standing.
    std::atomic<uint64_t> StopCarriedFrom{0};
    std::atomic<bool> UnstoppedExchangeUnderWay{false};
    // When the last whole exchange ended, on the link's clock (nanoseconds of its monotonic
    // time).
    std::atomic<int64_t> LastGoodExchangeAt{0};
    // Set on the GUI thread while it runs a call of the worker's cycle that the cycle waits for
    // (the cycle run on the GUI thread itself), so no exchange can come before the call returns. A
    // posted call's cycle goes on meanwhile.
    std::atomic<int> WorkerCallsRunning{0};
    void NoteExchange(bool whole, bool stopped, bool stopSent);
    // An exchange that carried the stop request as it stands now.
    void NoteExchange(bool whole, bool stopped);
    // The soft PLC's start (ImageGeneration) the yield counts were last read from: a read from
    // another one first writes them back to it.
    std::atomic<unsigned long long> YieldGeneration{0};
    // Run after each good read of the yield counts, on the thread that read them (the GUI
    // thread): the machine statistics note their counters with them, so a soft PLC restarted
    // before the statistics' next read gets both back as they stood at the same moment.
    std::function<void()> OnYieldCountersRead;

    // DBB2 and DBB3.
    std::atomic<bool> StopRequest{false};
    std::atomic<bool> AutoRunRequest{false};   // one-shot: sent in one exchange, then cleared
    std::atomic<bool> CycleRunRequest{false};  // one-shot
    std::atomic<bool> FeedingStop{false};
    std::atomic<bool> AlarmRequest{false};  // one-shot unless AlarmHold is set
    std::atomic<bool> AlarmHold{false};
    std::atomic<bool> ErrorAcknowledge{false};
    std::atomic<bool> PcReady{false};
    std::atomic<bool> ReferenceStop{false};
    std::atomic<bool> SlowMotionIndex{false};

    // Option flags, one per out bit of DB1 (the DB1 bit after each name; the rows of
    // plc/OptionBits.def place them). Set by the module setup, the lot start's control-file
    // parser and a few other windows.
    std::atomic<bool> ReversePolarity{false};                  // 12.0 "#RP"
    std::atomic<bool> EnableTest1{false};                      // 12.1 "#T1"
    std::atomic<bool> EnableTest2{false};                      // 12.2 "#T2"
    std::atomic<bool> EnableTest3{false};                      // 12.3 "#T3"
    std::atomic<bool> TestStation1Fitted{false};               // 12.4
    std::atomic<bool> TestStation2Fitted{false};               // 12.5
    std::atomic<bool> TestStation3Fitted{false};               // 12.6
    std::atomic<bool> VisionStation1Fitted{false};             // 12.7
    std::atomic<bool> VisionStation2Fitted{false};             // 13.0
    std::atomic<bool> VisionStation3Fitted{false};             // 13.1
    std::atomic<bool> OrientationVisionFitted{false};          // 13.2
    std::atomic<bool> Precisor1Fitted{false};                  // 13.3
    std::atomic<bool> Precisor2Fitted{false};                  // 13.4
    std::atomic<bool> Precisor3Fitted{false};                  // 13.5
    std::atomic<bool> Turner1Fitted{false};                    // 13.6
    std::atomic<bool> Turner2Fitted{false};                    // 13.7
    std::atomic<bool> ParallelResult{false};                   // 18.0
    std::atomic<bool> TapePitch1{false};                       // 18.1 "1 (4mm)", "#P1"
    std::atomic<bool> TapePitch2{false};                       // 18.2 "2 (8mm)", "#P2"
    std::atomic<bool> TapePitch3{false};                       // 18.3 "3 (12mm)", "#P3"
    std::atomic<bool> TapePitchX{false};                       // 18.4 "X (X mm)", "#P4"
    std::atomic<bool> PlacementDownIndexUp{false};             // 18.5
    std::atomic<bool> PlacementDownUpIndex{false};             // 18.6
    std::atomic<bool> ResultMatching{false};                   // 18.7
    std::atomic<bool> Turner3Fitted{false};                    // 19.0
    std::atomic<bool> LaserMarking{false};                     // 19.1
    std::atomic<bool> LinearMotor{false};                      // 19.2
    std::atomic<bool> TransferStation{false};                  // 19.3
    std::atomic<bool> ParityCheckResult{false};                // 19.4
    std::atomic<bool> InputActiveHigh{false};                  // 19.5
    std::atomic<bool> OutputActiveHigh{false};                 // 19.6
    std::atomic<bool> EOTActiveHigh{false};                    // 19.7
    std::atomic<bool> BinSorterA{false};                       // 20.0
    std::atomic<bool> BinSorterB{false};                       // 20.1
    std::atomic<bool> OpenShortStationFitted{false};           // 20.2
    std::atomic<bool> ClearBinMT1{false};                      // 20.3
    std::atomic<bool> EnableTest4{false};                      // 20.4 "#T4"
    std::atomic<bool> TestStation4Fitted{false};               // 20.5
    std::atomic<bool> TestModeParallel{false};                 // 20.6 "#PA"
    std::atomic<bool> TestModeSerialSync{false};               // 20.7 "#SS"
    std::atomic<bool> TestModeSerialAsync{false};              // 21.0 "#SA"
    std::atomic<bool> Orientation2Position2{false};            // 21.1 "#OE"
    std::atomic<bool> Orientation1Position3{false};            // 21.2 "#OC"
    std::atomic<bool> Precisor4Fitted{false};                  // 21.3
    std::atomic<bool> Turner4Fitted{false};                    // 21.4
    std::atomic<bool> OpenShortTest{false};                    // 21.5 "#OS"
    std::atomic<bool> TransferOff{false};                      // 21.6 "#XO"
    std::atomic<bool> RetestEnabled{false};                    // 21.7
    std::array<std::atomic<bool>, 8> ControlBits{};            // 22.0 to 22.7 "#B0" to "#B7"
    std::atomic<bool> Precisor5Fitted{false};                  // 23.0
    std::atomic<bool> Precisor6Fitted{false};                  // 23.1
    std::atomic<bool> MotorisedSealing{false};                 // 23.3 (23.2: the host's setting)
    std::atomic<bool> ControlFileVA{false};                    // 23.4 "#VA"
    std::atomic<bool> SplitTestFT{false};                      // 23.5 "#ST"
    std::atomic<bool> SplitTestFC{false};                      // 23.6 "#SC"
    std::atomic<bool> BlackResin{false};                       // 23.7 "#BR"
    std::atomic<bool> TestStation5Fitted{false};               // 26.0
    std::atomic<bool> TestStation6Fitted{false};               // 26.1
    std::atomic<bool> EnableTest5{false};                      // 26.4 "#T5"
    std::atomic<bool> EnableTest6{false};                      // 26.5 "#T6"
    std::atomic<bool> VisionStation7Fitted{false};             // 29.4
    std::atomic<bool> VisionStation8Fitted{false};             // 29.5
    std::atomic<bool> BarcodeScan{false};                      // 29.6 "#BS"
    std::atomic<bool> ReelChangerModule{false};                // 29.7
    std::atomic<bool> TurretSideADisabled{false};              // 30.3
    std::atomic<bool> TurretSideBDisabled{false};              // 30.4
    std::atomic<bool> PusherDown{false};                       // 30.5 "#PD"
    std::atomic<bool> VisionStation4Fitted{false};             // 30.7
    std::atomic<bool> VisionStation5Fitted{false};             // 31.0
    std::atomic<bool> VisionStation6Fitted{false};             // 31.1
    std::array<std::atomic<bool>, 4> MultiBinStationFitted{};  // 31.2 to 31.5, stations 1 to 4
    std::atomic<bool> LCTDisabled{false};                      // 33.0 "#NOLCT"
    std::atomic<bool> DualLotMarker{false};                    // 33.1
    std::atomic<bool> AllVisionStationsInspect{false};         // 34.0 "#VSALL"
    std::array<std::atomic<bool>, 8> VisionStationInspects{};  // 34.1 to 35.0 "#VIS01" to "#VIS08"
    std::atomic<bool> BarcodeInspectionActivated{false};       // 35.1
    // The variant program's own bits of DBB28 to DBB31 (its plc/OptionBitsHigh.def); the primary
    // program sends DBB28 back as read and has none of them.
    std::atomic<bool> TablePrecisor1Fitted{false}, TablePrecisor2Fitted{false},  // 31.6, 31.7
        TablePrecisor3Fitted{false}, TablePrecisor4Fitted{false};                // 28.0, 28.1
    std::atomic<bool> TurnerPrecisor1Fitted{false}, TurnerPrecisor2Fitted{false},
        TurnerPrecisor3Fitted{false}, TurnerPrecisor4Fitted{false};  // 28.2 to 28.5
    std::atomic<bool> TopTurner1Fitted{false}, TopTurner2Fitted{false}, TopTurner3Fitted{false},
        TopTurner4Fitted{false};                   // 28.6 to 29.1
    std::atomic<bool> ControlFileNA{false};        // 29.2 "#NA"
    std::atomic<bool> ControlFileNB{false};        // 29.3 "#NB"
    std::atomic<bool> ControlFileExtended{false};  // 30.6 one of "#E1" to "#EA"

    std::atomic<int32_t> ActivityWord{0};       // DBW8 as last read
    std::atomic<uint32_t> LastActivityWord{0};  // ActivityWord at its previous change
    std::atomic<bool> ActivityChanged{false};   // DBW8 moved at the last exchange

    // Every option flag with its DB1 bit, in the order of the bits.
    static std::span<const TOptionBit> OptionBits();
    // Held by a writer that changes several options as one set (the lot start's control codes)
    // and by the exchange while it composes the option bytes, so DB1 never carries half a set.
    friend struct rtl::RealTimeLockAudit;
    mutable rtl::PiMutex OptionsLock;

    // "2460MS", units per hour and the test time, derived from DBW10 and DBW14 at each exchange,
    // unless the host takes them from the module timers (ReadCycleTimesFromModuleTimers), whose
    // refresh then sets them with SetCycleValues.
    AnsiString CycleTimeText() const;
    AnsiString UphText() const;
    AnsiString TestTimeText() const;
    // The machine cycle time in milliseconds, from whichever source set the texts.
    std::atomic<uint32_t> MachineCycleTimeMs{0};
    void SetCycleValues(const AnsiString& cycleText, uint32_t cycleMs, const AnsiString& uphText,
                        const AnsiString& testText);
    // Units per hour of a machine cycle of `milliseconds`, in floating point and truncated
    // toward zero ("0" for 0): 3600000 / ms, so 480 ms gives 7500 and 3 ms 1200000.
    static AnsiString UnitsPerHourText(double milliseconds);

    // ---- Errors (DB2) ----
    std::unique_ptr<HSOBuffer> ErrorQueue;
    // DB2's length in words (at most build::kErrorBlockMaxWords); 0 while it is not known yet.
    std::atomic<uint32_t> ErrorBlockWords{build::kErrorBlockMaxWords};

    // ---- Requests and mailbox (DB9) ----
    // One byte per DB9 byte 0 to 11 and 20 to 47; a set bit is a pending request. Guarded by
    // CommandBlockLock.
    std::array<uint8_t, 40> ManualImage{};
    rtl::PiMutex CommandBlockLock;

    // ---- DB3 images (GUI thread) ----
    std::array<int32_t, 257> YieldCounts{};  // entry b: sorter bin b; entry 0 unused
    int32_t OthersCount = 0;
    int32_t TotalCount = 0;
    std::array<int32_t, 6> TapeCounts{};
    std::array<int32_t, 2> MachineCycles{};
    int32_t Bin129Count = 0;
    // DB3.DBD80, the gross total; the primary program calls the same DINT its others count.
    int32_t GrossTotalCount = 0;
    // DBD112 and DBD116 as the variant program names them (read only).
    std::array<int32_t, 2> LotCounters{};

    // ---- Machine yield counter (DB3 and HKLM "\Software\Velmarke\Kavron\PCPLC") ----
    // Each value read when it exists, else written from the image; false on a registry error.
    bool LoadYieldCounters();
    bool SaveYieldCounters();
    // The images into DB3 through the PLC manager's block, each only where the block as read now
    // holds it lower; a box and false when the read or a write fails.
    bool WriteYieldCountersToDB3();
    static inline const AnsiString YieldRegistryKey = "\\Software\\Velmarke\\Kavron\\PCPLC";

    // ---- The counts kept for a new process ----
    // From now on the carry's counts (DB3's counters and the bags' and reels' words as last read,
    // with the soft PLC's start they were read from) are kept in a file beside the settings
    // ("<settings file>-counts"), written whole as a read or a clear changes them; and the copy a
    // process before this one left is taken up: a soft PLC found started since it was written
    // (a power cut took its image with the program) gets the counts back at the first reads, as a
    // restart under the running program does, only where it holds less than the copy. The primary
    // program keeps it from its start; the variant keeps its own copy of DB3 and DB12 in its
    // settings, and this one of the blocks it names alone (`blocks`; none named, every block).
    void KeepCountsCopy(std::vector<int> blocks = {});
    static std::string CountsCopyPath();
    // Another reader's counters kept in the same copy (the machine statistics' DB59, which a
    // power cut takes with the image as it takes DB3): `counts` at `addresses` as last read from
    // the soft PLC's start `generation`, all 0 once cleared. Written before this returns, off a
    // real-time thread; a real-time thread hands the write on as its own reads do.
    void KeepCopiedCounts(int db, unsigned long long generation, std::span<const int> addresses,
                          std::span<const std::uint32_t> counts);

    std::atomic<bool> ThreadRunning{false};  // written by the worker thread only

    // ---- Life cycle and handshake ----
    // The main window's FormShow, after the worker thread is started.
    void Reset();
    // One DB1 exchange: 0 when the block was read and written, 1 when either call failed. Only
    // the PC's bytes are written, and of the event bytes only the bits taken are cleared.
    int ExchangeHandshake();
    // Four BCD digits as they stand (nibbles above 9 count at their value).
    static double DecodeBCDTime(uint16_t word);

    // ---- Error scan ----
    // Queues the number of every set DB2 bit (8 x byte + bit + 1, ascending) and clears the bits
    // in the soft PLC. 0 on success (ErrorAcknowledge falls), 1 when a call failed.
    int ScanErrorBlock();

    // ---- Mailbox and requests ----
    // Places two letters and a value in the mailbox; false when it is busy, the letters are not
    // two characters, or a call failed. Waits 50 ms first, which spaces consecutive commands.
    bool SendPlcCommand(const AnsiString& letters, int value);
    // "US" with two characters as the value ("A1": every bin of sorter A).
    bool SendClearSorterQty(const AnsiString& chars);
    // Marks a request bit (DB9 byte 0 to 11 or 20 to 47, bit 0 to 7) pending in ManualImage under
    // CommandBlockLock; false for an address that holds no request bits.
    bool SetManualRequestBit(int db9Byte, int bit);
    // Sets the pending request bits in DB9 in one call under the soft PLC's lock (requests it has
    // not performed yet stay set, one it performs meanwhile is not set again) and empties the
    // image, also when DB9 cannot be read or written (a request reported as failed is never
    // carried out later). Bytes 44 to 47 are sent too; the mailbox words are never written.
    bool WriteManualRequestBits();
    // The precondition of every start of the machine; clears StopRequest when it allows one.
    bool CheckManualModeAllowed();
    // Raises the stop request and waits until the soft PLC reports the machine standing, at most
    // `limit`. The handshake that brings the report runs on the worker thread, whose cycle's
    // calls the GUI thread takes: called there, the wait serves the GUI's events meanwhile. Only
    // the soft PLC's own report counts, read in an exchange made after one that carried the
    // request: the stop assumed on a lost link says nothing of a machine that may run on. False
    // when the machine still ran at the end, and at once while the link is lost (LinkLost tells the
    // two apart).
    bool HoldUntilStopped(std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Waits, serving the GUI's events as above, until the worker has made two whole exchanges
    // after the call, so the counters it read after the call have been handed over; on the GUI
    // thread, also until the calls that handed them have run, so the models hold them when it
    // returns. At most `limit`. False at once while the link is lost, and when the limit passed
    // first.
    bool AwaitFreshCounters(std::chrono::milliseconds limit = std::chrono::seconds(2));
    // Changes a setting the exchange composes DB1's option bytes from (the settings' "Consecutive
    // EmptyPkt"), on the GUI thread, under the lock the worker composes them under: the worker
    // reads the setting itself at every exchange, and never half a change.
    void ChangeOptionSetting(const std::function<void()>& change) const
    {
        const std::lock_guard lock(OptionsLock);
        change();
    }
    bool LinkLost() const { return ExchangeFailing.load(); }

    // The lot start's clear of the last lot's sorter counts: every bin ("US" with allBins, the
    // bin count + 1) or, for one side of a twin machine's dual lot ("A" or "B"), that side's
    // sorter ("US" "A1" or "B1"), then "UB". False when the PLC did not take a command (the
    // bin clear and "UB" show their own box): the lot must not start on the last lot's units.
    bool ClearCountsForLotStart(const AnsiString& side, int allBins);
    // What a lot start refused for its clear tells the operator and the host's log.
    static AnsiString LotClearRefusedText(const AnsiString& lot)
    {
        return "The PLC did not take the clear of the last lot's bin counts: lot " + lot +
               " is not started. Start it again once the PLC link answers.";
    }

    // What a lot start refused for its new-lot command ("LN", "LC" or "LA") tells the operator:
    // without it the PLC's own per-lot counts (insertions, reject places) run on from the last lot.
    static AnsiString LotCommandRefusedText(const AnsiString& lot)
    {
        return "The PLC did not take the new lot's command: lot " + lot +
               " is not started. Start it again once the PLC link answers.";
    }
    // What a lot start refused for a tape station's settings or reel abort tells the operator:
    // without them the station tapes the new lot with the last lot's reel size, leader, trailer
    // and bin, or counts on from the last reel's taped units.
    static AnsiString TapeStationRefusedText(const AnsiString& lot, int station, bool reelAbort)
    {
        return AnsiString("The PLC did not take the ") +
               (reelAbort ? "reel abort" : "tape settings") + " of tape station " +
               std::to_string(station) + ": lot " + lot +
               " is not started. Start it again once the PLC link answers.";
    }

    // Commands of the mailbox; each shows its failure message in a box captioned "Manual Mode".
    bool SendClearErrorCommand();                       // "AC"
    bool SendTapeStationBinNo(int station, int value);  // "D1" to "D6"
    bool SendNewLotClearCommand();                      // "LC"
    bool SendEndLotCommand(bool clearFeeding);          // "LE" "01"/"00"
    bool SendNewLotCommand();                           // "LN"
    bool SendContinueLotCommand();                      // "LA"
    bool SendUpdateBinNoCommand();                      // "UB"
    bool SendClearSortBinQty(int bin);                  // "US"; bin count + 1 clears all
    bool SendClearHYBBinQty(int container);             // "UH"
    bool SendClearOtherRejectBinQty(int bin);           // "UR"
    bool SendClearVisionRejectBinQty(int bin);          // "UV"
    void SendRetestFirstBinNo();                        // "RA" "1stBinNo"
    void SendRetestSecondBinNo();                       // "RB" "2ndBinNo"
    void SendRetestActivation(bool activated);          // "RT" "01"/"00"
    void SendBinSorterMoveToBin(int position);          // "SC" 1 to 32
    void SendClampInitialisePosition(int clamp);        // "CP"
    bool SendLaserOnOff(bool on);                       // "LS" "01"/"00"
    // A bag's clear after its label (or its scan's read) counted `labelled` units of the bag:
    // the clear zeroes the bag's word, so the units the soft PLC put into it since the label's
    // count (it moves units while the machine stands) go back to it once a read sees the clear
    // done. The same for each kind of bag: a sort bin, a high-yield container, an other-reject
    // bin (the primary's reject place, the variant's reject class), a vision-reject bin and a
    // multi-bin (SendClearMultiBinQty's code).
    bool SendClearSortBinQty(int bin, std::uint32_t labelled);
    bool SendClearHYBBinQty(int container, std::uint32_t labelled);
    bool SendClearOtherRejectBinQty(int bin, std::uint32_t labelled);
    bool SendClearVisionRejectBinQty(int bin, std::uint32_t labelled);
    bool SendClearMultiBinQty(int code, std::uint32_t labelled);
    // A bag's label is out (its clear "U<second>" `value` not yet taken): the `labelled` units
    // it counted of its word are marked in the counts copy, on disk before the call returns, so
    // a process after a power cut gives a fresh soft PLC none of them. The bag's clear, or its
    // take, removes the mark; `labelled` 0 removes it too.
    void MarkBagLabelled(char second, int value, std::uint32_t labelled);
    // A bag of `counted` units the program empties itself from the counted word at S7 byte
    // `address` of block `db` (the variant's high-yield container): the word is lowered by them
    // under the soft PLC's own lock, so the units it counted since stay for the next bag; `left`
    // gets what stays. False when the soft PLC does not take it or the word was never read.
    bool TakeBag(int db, int address, std::uint32_t counted, std::uint32_t& left);

    // ---- Manual requests (DB9 request bits) ----
    // The request of one row of plc/ManualRequests.def (TManualRequestId names the operation,
    // RequestServoReference ..): marks its bit pending and sends the pending requests in one step
    // under CommandBlockLock; when they cannot be sent it shows "Fail to send <code> code! Exit
    // program and check softPLC setting." captioned with its row's caption, after the lock is
    // released. The cursor is the hourglass meanwhile and the default cursor afterwards. True
    // when the request was sent.
    bool SendManualRequest(TManualRequestId id);

    // Aborts the reel of tape station 1 to 6. Option 0: the station's request (DBX2.7 to 3.4);
    // 1 and 2: the station's command "MO" to "MT" with the profile "01" (AB1) or "02" (AB2), a
    // box captioned "TPCPLC" when it is refused; any other option does nothing.
    void AbortTape1Reel(int option);
    void AbortTape2Reel(int option);
    void AbortTape3Reel(int option);
    void AbortTape4Reel(int option);
    void AbortTape5Reel(int option);
    void AbortTape6Reel(int option);
    // The same for the station given by number; a number outside 1 to 6 does nothing. False
    // when the soft PLC did not take the abort (its box shown): the station's taped count
    // stays the last reel's.
    bool AbortTapeReel(int station, int option);

    // "UM" with multi-bin x 100 + bin, or 9999 for every handler multi-bin; a box captioned
    // "Manual Mode - MultiBin Bin Qty Reset" and false when the mailbox refuses it.
    bool SendClearMultiBinQty(int code);
    // The sign-off exchange when the operator exits: DBB2 and DBB3 of DB1 with PcReady cleared,
    // StopRequest and AlarmRequest set; no other byte is written. 0 when sent, 1 otherwise.
    int SendExitHandshake();

    // ---- Counters and parameters ----
    static constexpr int BinCounterWords = 380;          // DB12 words 0 to 379
    static constexpr int VarianceCounterWords = 246;     // DB12 words 164 to 409
    static constexpr int VisionRetestCounterWords = 40;  // DB12 words 850 to 889
    static constexpr int HandlerBinCounterWords = 82;    // DB94 words 0 to 81
    static constexpr int RejectCounterWords = 450;       // DB12 words 450 to 899

    // Fill the caller's buffer (the word count above, PLC32 word order).
    bool ReadBinCounters(void* buffer);
    // The start of the soft PLC (its image's generation) that the last good ReadBinCounters
    // came from: a soft PLC started again posts no change bit for the words it starts at 0 or
    // is given back, so a reader that hands words on change bits hands them all once it moves.
    unsigned long long BinCountersFrom() const { return binCountersFrom_; }
    bool ReadVarianceCounters(void* buffer);
    bool ReadVisionRetestCounters(void* buffer);
    bool ReadHandlerBinCounters(void* buffer);
    // The per-class reject counters of the variant's DB12 (900 bytes).
    bool ReadRejectCounters(void* buffer);
    // DB84 words 0 to `words` - 1 (the high-yield block as long as it is): the containers' counts
    // of words 1 to 32 carried over a soft PLC restarted under them, as the other bags' are.
    bool ReadHighYieldCounts(void* buffer, int words);
    // Container n's count written to 0 by the program (its bag labelled): what was seen of it
    // before is no longer the container's to give back.
    void ForgetHighYieldCount(int container);
    // Zero one retest counter of DB12 (kind 0 to 3, 3 the QA bin; side 0 A, 1 B), handing back
    // what the word held: it is read and zeroed in one step under the soft PLC's lock, so a unit
    // the soft PLC counts meanwhile is either in `taken` or still in the word, never lost. False,
    // with nothing changed, when the block cannot be reached or the kind, side or bin is out of
    // range.
    bool TakeRetestCounter(uint8_t kind, unsigned side, uint16_t& taken);
    bool TakeVisionStationRetestCounter(uint8_t kind, unsigned side, uint16_t& taken);
    bool TakeTurretRetestCounter(uint8_t kind, unsigned side, uint16_t& taken);
    bool TakeVisionRetestCounter(uint32_t bin, uint32_t side, uint16_t& taken);
    // DB14: tape stations 1 to 6 and the tape-motor controller in use.
    bool SendStationActivation();
    // DB11: size, leader, trailer and machine-result bin of tape station 1 to 6.
    bool SendTapeSettings(int station);
    // DB11: bin number of tube 1 to build::kTubes from values[0], or of all of them (tube 99)
    // from values[0..kTubes-1]; any other tube writes the range back unchanged.
    bool SendTubeBinNo(int tube, const int32_t* values);
    // DB11.DBW126; 1 or 0, with a box on failure. Text that is no integer raises EConvertError.
    int SetQASamplingQty(const AnsiString& quantity);
    // DB3 into the yield images; 1 or 0 with a box, or the quiet bool forms.
    int ReadYieldData();
    int ReadYieldData256();
    bool ReadYieldDataQuiet();
    bool ReadYieldData256Quiet();
    // One process-image byte: area code 1 'E', 2 'A', 3 'M'.
    bool ReadIOByte(int areaCode, int address);
    bool WriteIOByte(int areaCode, int address, uint8_t value);

private:
    const IPLCLinkHost& Host() const;
    void ComposeOptionBytes(uint16_t* db1) const;
    // DBB2 and DBB3 from the request flags; the one-shot requests are cleared as they are taken.
    // True when they carry a run request.
    // DBB2 and DBB3, the stop bit as given (the request read once by the caller).
    bool ComposeCommandBytes(uint16_t* db1, bool stop);
    // SetManualRequestBit and WriteManualRequestBits for a caller that holds CommandBlockLock.
    bool MarkRequestBit(int db9Byte, int bit);
    bool WritePendingRequests();
    // `justBefore` runs once the mailbox is seen free, under CommandBlockLock, right before the
    // command goes in.
    bool PostMailbox(char first, char second, uint8_t high, uint8_t low,
                     const std::function<void()>& justBefore = {});
    // The failure's box is captioned `caption`, "Manual Mode" when empty.
    bool CommandWithBox(const char* letters, int value, const AnsiString& failure,
                        const std::function<void()>& justBefore = {},
                        const AnsiString& caption = {});
    // The bag clears' give-back (SendClearSortBinQty with a count), for the clear `letters`.
    bool ClearBag(const char* letters, int value, std::uint32_t labelled,
                  const AnsiString& caption = {});
    // The counter the bag clear "U<second>" `value` empties, as the carry rule keeps it: its
    // block and S7 byte, what a restart still owes the soft PLC of it, its mark and what goes back
    // after the clear; `Unit` is one unit as the rule counts it (a reject place's word is the
    // high half of its double word).
    struct TCarriedWords;
    struct TBagCounter {
        int Db = 0, Address = 0;
        std::uint32_t Owed = 0, Unit = 1;
        std::uint64_t* Clearing = nullptr;
        std::uint32_t* Kept = nullptr;
        std::uint32_t* KeptMark = nullptr;
        TCarriedWords* Block = nullptr;  // none: a lot counter
    };
    // Under carryLock_: false for a clear of no single counted bag, or one not read yet.
    bool BagCounterLocked(char second, int value, TBagCounter& counter);
    // The S7 byte of the word a bag clear "U<second>" `value` empties, its block in `db`; -1
    // for none.
    static int BagWord(char second, int value, int& db);
    bool TakeBagLocked(int db, int address, std::uint32_t counted, std::uint32_t& left);
    bool TakeCounterWord(int db, int word, uint16_t& taken);
    bool ReadYield(int words, bool allBins);
    // ReadYield with the failure's box: 1 when read.
    int ReadYieldTold(int words, bool allBins);
    // A yield read refused while the start's copy is owed has been told: the pages' refreshes,
    // each a read, tell it once, not once each, until a read is taken again.
    std::atomic<bool> yieldMirrorOwedTold_{false};
    // DB3's counters as last read, by S7 byte address.
    std::vector<plcraise::TStoredCounter> YieldCounterList();
    // Each of those counters' address with its image, for a reader or a writer of the list.
    void ForEachYieldCounter(const std::function<void(int address, int32_t& image)>& f);
    // The soft PLC restarted under the program: the counts read from the one before are added
    // to what the new one counted since its start (each once, however many tries it takes); the
    // operator told once it is done, and once when it cannot be done yet.
    bool CarryYieldOver(unsigned long long generation);
    unsigned long long yieldCarryFor_ = 0;
    std::vector<plcraise::TStoredCounter> yieldCarry_;
    bool yieldCarryRefusalTold_ = false;
    // The DB3 counters (S7 byte addresses) a clear posted since the last read emptied: what was
    // read of them is an ended lot's or an emptied bag's, no longer the soft PLC's to be given
    // back, whether the restart is met before the next read or the clear before the restart.
    // Under carryLock_, with the image the clear was posted to; the marks go with a read that
    // began once the soft PLC was seen taking every clear posted before it (mailboxClears_): a
    // read after the post but before the soft PLC's scan still holds the cleared counts.
    std::vector<int> yieldForgotten_;
    unsigned long long yieldForgottenOn_ = 0;
    // Every clear posted to the soft PLC, one count for them all: the mailbox's ("US", "UM",
    // "UH", "UR", "UV", "LN"/"LC", the reel ends "MO" to "MT") and the reel aborts' requests. DB3's
    // marks and every carried word's and lot counter's mark go by it. Begun under carryLock_ as
    // the clear's counters are forgotten, so a read under that lock sees no clear begin while it
    // runs; done once the command block is seen to have taken them.
    plccarry::TClears mailboxClears_;
    // True when the mailbox is found empty and no reel abort's request is left in DB9: every
    // clear posted before is taken.
    bool ClearsSeenTaken();
    // The clears as a read of counters begins; `marked`: a counter it reads waits for a clear,
    // the one case the command block is looked at. A read under carryLock_ sees no clear begin
    // while it runs (ForgetCarriedLocked begins them under it).
    plccarry::TClears::TRead ClearsAsReadBegins(bool marked);
    // Those counters (yieldForgotten_) of a clear as it is posted.
    void ForgetYieldCounts(std::span<const int> addresses);
    // The soft PLC's start the count engine's counters of DB12 were last read from (on the
    // worker thread), and the lot's counts it then held: a read from another one first gives
    // them back to it. Under carryLock_: a retest counter's take forgets its part.
    unsigned long long varianceGeneration_ = 0;
    std::vector<std::uint32_t> seenLotCounts_;
    // The marks of clears posted but not yet seen done, as TCarriedWords::Clearing.
    std::vector<std::uint64_t> lotClearing_;
    // A reject place's units counted after its bag's label, as TCarriedWords::Kept and KeptMark.
    std::vector<std::uint32_t> lotKept_, lotKeptMark_;
    // The reject places' kept counts of the process before: looked for once the copy is kept,
    // and taken up until the next read decides them (as TCarriedWords::KeepsTakenUp).
    bool lotKeepsLooked_ = false, lotKeepsTakenUp_ = false;
    // The words a reject place's bag label took, its clear not yet posted or taken, as
    // TCarriedWords::Labelled; and whether they are as the process before left them.
    std::vector<std::uint32_t> lotLabelled_;
    bool lotLabelsTakenUp_ = false;
    bool ReadVarianceCountersLocked(void* buffer);
    // Under carryLock_: the reject places' kept counts into the copy's kept lines.
    void NoteLotKeepsCopied();
    // A new or continued lot's "LN"/"LC", handed over: what was seen of the ended lot's counters
    // is no longer the lot's to give back.
    void ForgetLotCounts();
    // The primary's "UR", handed over: the other-reject bin's reject place counts from 0.
    void ForgetRejectPlaceCleared(int bin);
    // The words of one counter block's read that count a bag (a sort bin, a multi-bin, a reject
    // class, a high-yield container) or a mounted reel (a tape station's taped count). A soft PLC
    // restarted under them starts them at 0 with the bag or reel still there: what the one before
    // was last seen holding goes on top of the new one's count before any read of it is handed on,
    // so the soft PLC fills the bag to its limit, the label counts it whole and no reel looks new.
    // Only a clear the program asked for (or a reel abort) puts a bag's or reel's count back to 0.
    struct TCarriedWords {
        int Db = 0;
        int FirstWord = 0;  // the range read
        int Words = 0;
        std::vector<int> Addresses;       // S7 byte addresses of the counting words
        std::vector<bool> Reel;           // the word is a reel's taped count
        std::vector<std::uint32_t> Seen;  // each as last read from Generation's soft PLC
        std::vector<std::uint32_t> Owed;  // what a restart left to add to the new one
        // A clear posted but not yet seen done: its number in mailboxClears_, or 0. Until a read
        // begun after the soft PLC was seen taking it, what is read is the cleared bag's and not
        // the program's to give back to a restarted soft PLC.
        std::vector<std::uint64_t> Clearing;
        // Counted into a bag after its label and before its clear: given back to the word once
        // the clear is seen done.
        std::vector<std::uint32_t> Kept;
        // The count the word held as that clear went in, for the copy: a process after a kill
        // that reads the word below it knows the clear done, and at or above it never sent.
        std::vector<std::uint32_t> KeptMark;
        // Kept and KeptMark are the process before's, for the next read to decide.
        bool KeepsTakenUp = false;
        // The count a bag's label took of the word, its clear not yet posted or taken: kept in
        // the copy, so a process after a power cut gives a fresh soft PLC none of the bag.
        std::vector<std::uint32_t> Labelled;
        // Labelled as the process before left it, not yet met with a soft PLC of known start.
        bool LabelsTakenUp = false;
        unsigned long long Generation = 0;
    };
    // The soft PLC's start whose bags and reels were last given back, and how many of each.
    struct TCarrySummary {
        unsigned long long For = 0;
        int Bags = 0;
        int Reels = 0;
    };
    // Reads `c`'s range into buffer, the counts of a soft PLC restarted since the last read
    // added to its words first (each once). A count the new soft PLC does not take yet is added
    // to the words handed on meanwhile and tried again at the next read.
    // `from`, when given, gets the soft PLC start the words came from.
    bool ReadCarried(TCarriedWords& c, void* buffer, unsigned long long* from = nullptr);
    // Under carryLock_: `c` brought to the soft PLC of `generation`.
    // False when a restart's blocks cannot be read yet to tell what they kept.
    bool CarryWordsOver(TCarriedWords& c, unsigned long long generation);
    // Adds `count` to word i of `c` in the soft PLC under its own lock; false when it fails.
    static bool AddToWord(const TCarriedWords& c, size_t i, std::uint32_t count);
    // Under carryLock_: every block's bags and reels brought to the soft PLC now reached.
    void CarryAllWordsOver();
    // After a clear the soft PLC took: the words of block `db` at `addresses` count from 0. A
    // clear posted (`posted`) is done by the soft PLC later; one done already (a take) is not
    // (plccarry::Forget).
    void ForgetCarried(int db, std::span<const int> addresses, bool posted = true);
    void ForgetCarriedLocked(int db, std::span<const int> addresses, bool posted);
    // The words the sort-bin read carries for the machine type's bins.
    void PrepareSortBinCarry();
    // The clears a mailbox command makes, posted and so taken by the soft PLC.
    void ForgetClearedBy(char first, char second, uint8_t high, uint8_t low);
    // A tape station's reel abort, sent: its taped count starts again with the next reel.
    void ForgetReelAborted(int station);
    rtl::PiMutex carryLock_;
    TCarriedWords sortBinCarry_, handlerBinCarry_, rejectClassCarry_, visionRejectCarry_,
        highYieldCarry_;
    std::array<TCarriedWords*, 5> CarriedBlocks()
    {
        return {&sortBinCarry_, &handlerBinCarry_, &rejectClassCarry_, &visionRejectCarry_,
                &highYieldCarry_};
    }
    int sortBinCarryBins_ = 0;
    std::atomic<unsigned long long> binCountersFrom_{0};
    TCarrySummary carried_;
    // The copy kept for a new process (KeepCountsCopy), under carryLock_, and what the process
    // before left of it, taken up once per block at its first read.
    bool countsCopyKept_ = false;
    std::vector<int> countsCopyBlocks_;  // the blocks the copy keeps; empty, every block
    bool CopiesBlock(int db) const
    {
        return countsCopyBlocks_.empty() ||
               std::find(countsCopyBlocks_.begin(), countsCopyBlocks_.end(), db) !=
                   countsCopyBlocks_.end();
    }
    plccopy::TCopy countsCopy_, countsCopyLeft_;
    // The bags' kept counts (TCarriedWords::Kept) on disk, and those the process before left.
    plccopy::TKeeps countsKept_, countsKeptLeft_;
    // The bag ClearBag has put on disk ahead of its post, (block, address): a read or the post's
    // own forgetting meanwhile does not take its line away before its keep stands in memory.
    std::pair<int, int> bagBeingCleared_{-1, -1};
    unsigned long long countsCopyVersion_ = 0;
    // The version last written, under countsCopyFileLock_.
    unsigned long long countsCopyWritten_ = 0;
    rtl::PiMutex countsCopyFileLock_;
    // Under carryLock_: a block's counts as the carry now holds them.
    void NoteCopied(int db, int firstWord, unsigned long long generation,
                    std::span<const int> addresses, std::span<const std::uint32_t> counts,
                    std::span<const std::uint32_t> labelled = {}, bool lotCounters = false);
    void NoteCopied(const TCarriedWords& c);
    // Under carryLock_: the lot's counters as last seen, and the marks of the reject places'
    // labels, in the copy.
    void NoteCopiedLotCounts();
    // Under carryLock_: the lot's counters as the process before last saw them, taken once.
    void TakeUpCopiedLotCounts();
    // Under carryLock_: kept counts into the copy's kept lines (the block's own go with
    // NoteCopied).
    void NoteKeepsCopied(int db, std::span<const int> addresses,
                         std::span<const std::uint32_t> marks, std::span<const std::uint32_t> kept);
    // Under carryLock_: what the process before left of `c`'s block, taken once.
    void TakeUpCopied(TCarriedWords& c);
    // Under carryLock_: the same for DB3, into its images; true when it was taken up.
    bool TakeUpCopiedYield();
    // Under carryLock_: a clear of block `db`'s counters at `addresses` leaves them out.
    void ForgetCopied(int db, std::span<const int> addresses);
    // Not under carryLock_: the copy on disk once it changed (a read or a clear). On a real-time
    // thread it is handed to a writer of normal priority (the disk's fsync is no part of a cycle);
    // elsewhere it is written before the call returns.
    void WriteCountsCopy();
    void WriteCountsCopyNow();
    // The writer owes this link nothing more and is not writing it.
    void ForgetCountsCopyWriter();
    friend class plccopy::Writer;
    // ReadCarried under carryLock_.
    bool ReadCarriedLocked(TCarriedWords& c, void* buffer, unsigned long long* from);
    bool LearnErrorBlockLength();
    // What each program does with its yield counter after each read of DB3
    // (plc/PLCYieldMirror.cpp and the variant's copy): the primary nothing, the variant mirrors
    // it in the registry.
    void YieldCountersRead();
    // ... and with the DB3 counters (S7 byte addresses) a clear posted to the soft PLC empties:
    // the variant's copy counts them from 0 too, so that the start that cleared them makes it
    // durable with its own record and a fresh image is never given them back.
    void YieldCountersCleared(std::span<const int> addresses);

public:
    // What each program does with its yield counter at the link's start: the primary nothing,
    // the variant puts the registry's copy back into DB3 where the soft PLC restarted since.
    // Its boxes tell a failure; true when DB3 took it.
    bool MirrorYieldCountersAtStart();
    // Set while a start beside a link that answered nothing still owes that: DB3 is not read
    // until then, or its first read would save a restarted soft PLC's empty counts over the copy.
    std::atomic<bool> YieldMirrorOwed{false};

    // Whether the counts kept in the registry were last saved from the soft PLC that runs now,
    // the one the program started on: it ran on while the program was down and its counts stand,
    // and one it holds lower was cleared there (a lot start or a bag's clear cut short by a kill),
    // so a copy raised into it would give the units back. The variant's (its copy of
    // plc/PLCYieldMirror.cpp); the primary keeps no copy and never asks.
    static bool CountsSavedFromThisImage();

private:
    // The operator messages; the table is read-only, so any thread may use it.
    static const CStringTable& Messages();
    static void ShowFailure(const AnsiString& caption, const AnsiString& text);

    IPLCLinkHost* host_ = nullptr;
    mutable rtl::PiMutex textLock_;
    AnsiString cycleTimeText_;
    AnsiString uphText_;
    AnsiString testTimeText_;
};
