#include "plc/PCPLC.h"

#include "plc/CarryRule.h"

#include "core/BuildTraits.h"
#include "core/StringTable.h"
#include "platform/plc32/Plc32.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DurableWrite.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Threads.h"
#include "plc/PLCLinkHost.h"
#include "plc/PLCWords.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <span>
#include <vector>

namespace {

constexpr int kCommandDB = 9;
constexpr int kMailboxWord = 6;    // DBW12 value, DBW14 letters
constexpr int kRequestWords = 24;  // DBB0 to DBB47
constexpr int kFirstMailboxByte = 12;
constexpr int kLastMailboxByte = 19;
// DBW2 holds the reel aborts' request bits, DBX2.7 and DBX3.0 to 3.4: with the mailbox, the
// clears the soft PLC is handed, read in one call from DBW0 to DBW14. The call starts at DBW0,
// not at the aborts' word, so that it is never taken for a request's own look at its words.
constexpr int kClearsFirstWord = 0;
constexpr int kReelAbortWord = 1;
constexpr uint16_t kReelAbortBits = 0x801F;
constexpr int kClearWords = kMailboxWord + 2 - kClearsFirstWord;
bool MailboxEmpty(const uint16_t* words)
{
    return words[kMailboxWord - kClearsFirstWord] == 0 &&
           words[kMailboxWord - kClearsFirstWord + 1] == 0;
}
bool ClearsTaken(const uint16_t* words)
{
    return MailboxEmpty(words) && (words[kReelAbortWord - kClearsFirstWord] & kReelAbortBits) == 0;
}
constexpr uint16_t kText00 = 0x3030;
constexpr uint16_t kText01 = 0x3031;
constexpr char kCaption[] = "Manual Mode";
// The taped counts of tape stations 1 to 6 in DB12.
constexpr int kTapeCountAddress[6] = {46, 54, 62, 70, 78, 86};

// DB3: the sorted bins' yield counters the program reads (1 to 128), and the lot's gross and
// total counts.
constexpr int kYieldBins = 128;
constexpr int kLotTotalAddress[] = {80, 84};
constexpr int YieldCountAddress(int bin) { return bin <= 20 ? 4 * (bin - 1) : 4 * bin + 36; }

// ManualImage holds DB9 bytes 0 to 11 and 20 to 47; -1 for the mailbox bytes and beyond.
int ImageIndex(int db9Byte)
{
    if (db9Byte >= 0 && db9Byte < kFirstMailboxByte) return db9Byte;
    if (db9Byte > kLastMailboxByte && db9Byte < 2 * kRequestWords) return db9Byte - 8;
    return -1;
}

}  // namespace

bool TPCPLC::PostMailbox(char first, char second, uint8_t high, uint8_t low,
                         const std::function<void()>& justBefore)
{
    using namespace std::chrono_literals;
    rtl::CurrentClock().SleepFor(50ms);

    // Only the mailbox's two words are read and written: the request bytes around them belong
    // to the request writer and to the soft PLC, which clears them as it performs them, so
    // writing them back as read could set a performed request again.
    {
        std::lock_guard<rtl::PiMutex> lock(CommandBlockLock);
        uint16_t words[kClearWords] = {};
        const std::uint64_t posted = mailboxClears_.Begun();
        if (!ReadVals('D', kClearsFirstWord, kCommandDB, kClearWords, words)) return false;
        if (!MailboxEmpty(words)) return false;
        // Free, and no reel abort waiting: every clear posted before is done.
        if (ClearsTaken(words)) mailboxClears_.Done(posted);
        if (justBefore) justBefore();
        uint16_t box[2] = {};
        box[0] = uint16_t(high << 8 | low);
        box[1] = uint16_t(uint8_t(first) << 8 | uint8_t(second));
        if (!WriteVals('D', kMailboxWord, kCommandDB, 2, box)) return false;
    }
    ForgetClearedBy(first, second, high, low);
    rtl::durable::Written(std::string("mailbox ") + first + second + " " +
                          std::to_string(unsigned(high) << 8 | low));
    return true;
}

bool TPCPLC::ClearsSeenTaken()
{
    uint16_t words[kClearWords] = {};
    return ReadVals('D', kClearsFirstWord, kCommandDB, kClearWords, words) && ClearsTaken(words);
}

plccarry::TClears::TRead TPCPLC::ClearsAsReadBegins(bool marked)
{
    // A clear's number is taken before the command block is looked at: one seen taken there
    // was posted before the look.
    plccarry::TClears::TRead clears = mailboxClears_.ReadBegins();
    if (!clears.Clean && marked && ClearsSeenTaken()) {
        mailboxClears_.Done(clears.Begun);
        clears = mailboxClears_.ReadBegins();
    }
    return clears;
}

void TPCPLC::ForgetClearedBy(char first, char second, uint8_t high, uint8_t low)
{
    const int value = high << 8 | low;
    std::vector<int> words;
    int db = 12;
    if (first == 'U' && second == 'S') {
        int bins = 0;
        {
            std::lock_guard<rtl::PiMutex> lock(carryLock_);
            // Set up here too: a clear before the first read of the bins still names them.
            PrepareSortBinCarry();
            bins = sortBinCarryBins_;
        }
        // A twin machine's sorter A is the first half of the bins, B the second.
        int from = value, to = value;
        if (high == 'A' || high == 'B') {
            from = high == 'A' ? 1 : bins / 2 + 1;
            to = high == 'A' ? bins / 2 : bins;
        } else if (value > bins) {
            from = 1, to = bins;
        }
        std::vector<int> yields;
        {
            std::lock_guard<rtl::PiMutex> lock(carryLock_);
            for (int bin = std::max(from, 1); bin <= to && bin <= bins; ++bin) {
                words.push_back(sortBinCarry_.Addresses[size_t(bin - 1)]);
                if (bin <= kYieldBins) yields.push_back(YieldCountAddress(bin));
            }
        }
        // The all-bins clear starts the lot's count again: its totals go with the bins.
        if (high != 'A' && high != 'B' && value > bins)
            yields.insert(yields.end(), std::begin(kLotTotalAddress), std::end(kLotTotalAddress));
        ForgetYieldCounts(yields);
    } else if (first == 'U' && second == 'M') {
        for (int m = 1; m <= 9; ++m)
            for (int k = 1; k <= 9; ++k)
                if (value == 9999 || value == 100 * m + k)
                    words.push_back(BagWord('M', 100 * m + k, db));
    } else if (first == 'U' && second == 'H') {
        ForgetHighYieldCount(value);  // a high-yield container's count
    } else if (first == 'U' && second == 'R' && !build::kRejectClearNamesClass) {
        ForgetRejectPlaceCleared(value);
    } else if (first == 'U' && (second == 'R' || second == 'V')) {
        // The variant's reject class, or a vision-reject bin.
        if (const int word = BagWord(second, value, db); word >= 0) words.push_back(word);
    } else if (first == 'L' && (second == 'N' || second == 'C')) {
        ForgetLotCounts();  // the lot's insertions and rejects
        for (int word = 450; word < 900; ++word) words.push_back(2 * word);  // a new lot's classes
    } else if (first == 'M' && second >= 'O' && second <= 'T') {
        words.push_back(kTapeCountAddress[second - 'O']);  // the station's reel ends
    }
    if (!words.empty()) ForgetCarried(db, words);
}

void TPCPLC::ForgetReelAborted(int station)
{
    if (station < 1 || station > 6) return;
    const int word = kTapeCountAddress[station - 1];
    ForgetCarried(12, std::span<const int>(&word, 1));
}

bool TPCPLC::SendPlcCommand(const AnsiString& letters, int value)
{
    if (letters.size() != 2) return false;
    return PostMailbox(letters[0], letters[1], uint8_t(value >> 8 & 0xFF), uint8_t(value & 0xFF));
}

bool TPCPLC::SendClearSorterQty(const AnsiString& chars)
{
    if (chars.size() != 2) return false;
    return PostMailbox('U', 'S', uint8_t(chars[0]), uint8_t(chars[1]));
}

bool TPCPLC::SetManualRequestBit(int db9Byte, int bit)
{
    std::lock_guard<rtl::PiMutex> lock(CommandBlockLock);
    return MarkRequestBit(db9Byte, bit);
}

bool TPCPLC::MarkRequestBit(int db9Byte, int bit)
{
    const int index = ImageIndex(db9Byte);
    if (index < 0 || bit < 0 || bit > 7) return false;
    ManualImage[index] |= uint8_t(1 << bit);
    return true;
}

// The pending bits are set in DB9 by one call under the soft PLC's lock: requests it has not
// performed yet stay set, one it performs and clears meanwhile is not set again, and the mailbox
// words are never touched. The bits leave the image whether or not they reached DB9: a request
// that could not be sent is reported as failed and repeated by the operator if still wanted, and
// a motion kept for the next request would be made unasked, after the operator was told it failed.
bool TPCPLC::WriteManualRequestBits()
{
    std::lock_guard<rtl::PiMutex> lock(CommandBlockLock);
    return WritePendingRequests();
}

bool TPCPLC::WritePendingRequests()
{
    uint16_t pending[kRequestWords] = {};
    int first = kRequestWords, last = -1;  // the words that carry pending bits
    for (int byte = 0; byte < 2 * kRequestWords; ++byte) {
        const int index = ImageIndex(byte);
        if (index < 0 || ManualImage[index] == 0) continue;
        plcwords::SetByte(pending, byte, ManualImage[index]);
        first = std::min(first, byte / 2);
        last = byte / 2;
    }
    if (last < 0) return true;
    // Only the span of pending words crosses, so a DB9 shorter than the whole request range
    // still takes the requests it has room for.
    const int words = last - first + 1;
    uint16_t probe[kRequestWords];
    ManualImage.fill(0);
    if (!ReadVals('D', first, kCommandDB, words, probe)) return false;
    return SetBits('D', first, kCommandDB, words, pending + first) != 0;
}

namespace {
// A few of the worker's exchange periods: a report no older than this is as new as the next.
constexpr std::chrono::milliseconds kCurrentReportAge{250};
}  // namespace

bool TPCPLC::HoldUntilStopped(std::chrono::milliseconds limit)
{
    StopRequest = true;
    // A report of a standing machine holds it only once the request itself has reached the
    // soft PLC: a whole exchange written with it, in an unbroken run of such exchanges up to
    // the report. A machine merely reported standing (stopped at the machine, or not started
    // yet) may start again under a lot taken for ended.
    const auto held = [this](uint64_t report) {
        const uint64_t carried = StopCarriedFrom.load();
        return !UnstoppedExchangeUnderWay.load() && carried > 0 && report >= carried &&
               ReportedStopped;
    };
    // A held machine stands when the report is the latest there can be: called inside the
    // worker's synchronised call (the watcher's end of lot) no exchange can come meanwhile, and
    // elsewhere one just read is as new as the next would be. An older one may predate a start
    // at the machine itself (a worker held up behind the GUI thread reads nothing meanwhile),
    // and a run request not sent yet, or sent after the report, may have started it: then the
    // wait below takes a later one.
    rtl::Clock& clock = rtl::CurrentClock();
    const uint64_t good = GoodExchanges.load();
    const auto reportAge =
        clock.Monotonic().time_since_epoch() - std::chrono::nanoseconds(LastGoodExchangeAt.load());
    const bool insideWorkerCall = WorkerCallsRunning.load() > 0;
    const bool current = insideWorkerCall || reportAge <= kCurrentReportAge;
    // Inside the worker's call no exchange can carry the request before the call returns: the
    // report the worker read in the cycle that called is the latest, and the request goes out
    // with its next exchange.
    if (current && !ExchangeFailing && good > 0 && good >= StandingReportFrom.load() &&
        (insideWorkerCall ? bool(ReportedStopped) : held(good)) && !AutoRunRequest &&
        !CycleRunRequest)
        return true;
    // The exchange running now may have composed its bytes before the request; the next whole
    // one carries it, and the one after that reads what the soft PLC made of it.
    const uint64_t reportFrom = GoodExchanges.load() + 3;
    const auto deadline = clock.Monotonic() + limit;
    for (;;) {
        if (ExchangeFailing) return false;
        const uint64_t report = GoodExchanges.load();
        if (report >= reportFrom && held(report)) return true;
        if (clock.Monotonic() >= deadline) return false;
        if (vcl::IsGuiThread() && vcl::Application) vcl::Application->ProcessMessages();
        clock.SleepFor(std::chrono::milliseconds(5));
    }
}

bool TPCPLC::AwaitFreshCounters(std::chrono::milliseconds limit)
{
    // The exchange running now may belong to a cycle whose counters were read before the call;
    // the cycle after the next one starts only once the next one has handed its counters over.
    const uint64_t from = GoodExchanges.load() + 2;
    rtl::Clock& clock = rtl::CurrentClock();
    const auto deadline = clock.Monotonic() + limit;
    const bool gui = vcl::IsGuiThread() && vcl::Application;
    for (;;) {
        if (ExchangeFailing) return false;
        if (GoodExchanges.load() >= from) break;
        if (clock.Monotonic() >= deadline) return false;
        if (gui) vcl::Application->ProcessMessages();
        clock.SleepFor(std::chrono::milliseconds(5));
    }
    if (!gui) return true;
    // Handed over is posted, not yet taken: the worker goes on without waiting for the GUI
    // thread, so the counters it read may still wait in the queue behind this very wait. What
    // the caller keeps next (an ended lot's counts) must hold them: a call posted now runs after
    // every one posted before it. The queue is served without a pause, as the event loop
    // would: the worker posts on meanwhile, faster than a paused loop takes them.
    const auto reached = std::make_shared<std::atomic<bool>>(false);
    if (!vcl::Queue([reached] { *reached = true; })) return false;
    while (!*reached) {
        if (clock.Monotonic() >= deadline) return false;
        vcl::Application->ProcessMessages();
    }
    return true;
}

void TPCPLC::NoteExchange(bool whole, bool stopped) { NoteExchange(whole, stopped, StopRequest); }

void TPCPLC::NoteExchange(bool whole, bool stopped, bool stopSent)
{
    // A failed write may or may not have left the request in the soft PLC: a run of carried
    // stops goes on only with whole exchanges, and one without the request ends it.
    if (!stopSent) StopCarriedFrom = 0;
    if (!whole) {
        ExchangeFailing = true;
        return;
    }
    ReportedStopped = stopped;
    ExchangeFailing = false;
    LastGoodExchangeAt = std::chrono::duration_cast<std::chrono::nanoseconds>(
                             rtl::CurrentClock().Monotonic().time_since_epoch())
                             .count();
    const uint64_t number = ++GoodExchanges;
    if (stopSent && StopCarriedFrom.load() == 0) StopCarriedFrom = number;
}

bool TPCPLC::CheckManualModeAllowed()
{
    const IPLCLinkHost& host = Host();
    if (!host.TestProgramVerified()) {
        ShowFailure(kCaption, Messages().GetMsgVerifyTestProgram());
        return false;
    }
    if (IXEReferencePending) {
        ShowFailure("Manual Mode - IXE Reference", Messages().GetMsgReferenceIXEStepperFirst());
        return false;
    }
    if (host.AnyTapeStationPanelRed()) {
        ShowFailure("Manual Mode - Tape Scanner", Messages().GetMsgTapeScannerNotTriggered());
        return false;
    }
    if (!host.ActivateAdvancedLifespanCounter() || !host.AnyLifespanLimitReached())
        StopRequest = false;
    return true;
}

bool TPCPLC::CommandWithBox(const char* letters, int value, const AnsiString& failure,
                            const std::function<void()>& justBefore, const AnsiString& caption)
{
    vcl::Screen->setCursor(vcl::crHourGlass);
    // CommandBlockLock is released again.
    const bool sent = PostMailbox(letters[0], letters[1], uint8_t(value >> 8 & 0xFF),
                                  uint8_t(value & 0xFF), justBefore);
    if (!sent) ShowFailure(caption.empty() ? AnsiString(kCaption) : caption, failure);
    vcl::Screen->setCursor(vcl::crDefault);
    return sent;
}

bool TPCPLC::SendClearErrorCommand()
{
    return CommandWithBox("AC", 0, Messages().GetMsgSendClearTapeAbortFailed());
}

bool TPCPLC::SendTapeStationBinNo(int station, int value)
{
    if (station < 1 || station > 6) return false;
    const char letters[] = {'D', char('0' + station), '\0'};
    return CommandWithBox(letters, value, Messages().GetMsgSendTapeStationBinNoFailed());
}

bool TPCPLC::SendNewLotClearCommand()
{
    return CommandWithBox("LC", 0, Messages().GetMsgSendNewLotFailed());
}

bool TPCPLC::SendEndLotCommand(bool clearFeeding)
{
    return CommandWithBox("LE", clearFeeding ? kText01 : kText00,
                          Messages().GetMsgSendCommandFailed());
}

bool TPCPLC::SendNewLotCommand()
{
    return CommandWithBox("LN", 0, Messages().GetMsgSendNewLotFailed());
}

bool TPCPLC::SendContinueLotCommand()
{
    return CommandWithBox("LA", 0, Messages().GetMsgSendContinueLotFailed());
}

bool TPCPLC::SendUpdateBinNoCommand()
{
    return CommandWithBox("UB", 0, Messages().GetMsgSendCommandFailed());
}

bool TPCPLC::ClearCountsForLotStart(const AnsiString& side, int allBins)
{
    const bool cleared =
        side == "A" || side == "B" ? SendClearSorterQty(side + "1") : SendClearSortBinQty(allBins);
    return cleared && SendUpdateBinNoCommand();
}

bool TPCPLC::SendClearSortBinQty(int bin)
{
    return CommandWithBox("US", bin, Messages().GetMsgSendCommandFailed());
}

bool TPCPLC::ClearBag(const char* letters, int value, std::uint32_t labelled,
                      const AnsiString& caption)
{
    // The bag's count as a read would hand it on, taken as the clear goes in: what the soft PLC
    // holds and what a restart still owes it.
    bool counted = false;
    std::uint32_t count = 0;
    const auto take = [&] {
        std::lock_guard<rtl::PiMutex> lock(carryLock_);
        TBagCounter b;
        if (!BagCounterLocked(letters[1], value, b)) return;
        uint16_t word = 0;
        counted = ReadVals('D', b.Address / 2, b.Db, 1, &word) != 0;
        count = word + b.Owed;
    };
    // What is kept is on disk before the clear goes in: a process killed before the read that
    // gives it back leaves it to the next one. Taken as the count stands now; the take's count
    // replaces it once the clear is posted.
    std::pair<int, int> keptKey{-1, -1};
    take();
    if (counted && count > labelled) {
        {
            std::lock_guard<rtl::PiMutex> lock(carryLock_);
            TBagCounter b;
            if (countsCopyKept_ && BagCounterLocked(letters[1], value, b)) {
                keptKey = bagBeingCleared_ = {b.Db, b.Address};
                countsKept_[keptKey] = {count * b.Unit, (count - labelled) * b.Unit};
                ++countsCopyVersion_;
            }
        }
        WriteCountsCopy();
    }
    counted = false;
    const bool sent =
        CommandWithBox(letters, value, Messages().GetMsgSendCommandFailed(), take, caption);
    TBagCounter b;
    {
        // After the clear's own forgetting: until a read begun after the soft PLC took it, the
        // clear is not done.
        std::lock_guard<rtl::PiMutex> lock(carryLock_);
        bagBeingCleared_ = {-1, -1};
        const bool bag = BagCounterLocked(letters[1], value, b);
        if (sent && bag && counted && count > labelled) {
            plccarry::Keep(count * b.Unit, labelled * b.Unit, mailboxClears_.Begun(), *b.Clearing,
                           *b.Kept);
            *b.KeptMark = count * b.Unit;
        }
        if (bag && b.Block) {
            NoteKeepsCopied(b.Block->Db, b.Block->Addresses, b.Block->KeptMark, b.Block->Kept);
        } else if (bag) {
            NoteLotKeepsCopied();
        } else if (countsKept_.erase(keptKey)) {
            ++countsCopyVersion_;
        }
    }
    WriteCountsCopy();
    if (!sent) return false;
    if (!counted || count <= labelled || !b.Clearing) return true;
    // Not every clear makes the soft PLC report a change of its counters, so the block may not
    // be read again for long: once the soft PLC has taken the command (a scan or two), the read
    // that gives the units back is made here. A soft PLC slower than that leaves it to the next
    // read of the block.
    using namespace std::chrono_literals;
    for (int look = 0; look < 25; ++look) {
        uint16_t box[2] = {};
        if (!ReadVals('D', kMailboxWord, kCommandDB, 2, box)) return true;
        if (box[0] == 0 && box[1] == 0) break;
        rtl::CurrentClock().SleepFor(10ms);
    }
    std::vector<uint16_t> words(b.Block ? size_t(b.Block->Words) : size_t(VarianceCounterWords));
    if (b.Block)
        ReadCarried(*b.Block, words.data());
    else
        ReadVarianceCounters(words.data());
    return true;
}

bool TPCPLC::SendClearSortBinQty(int bin, std::uint32_t labelled)
{
    return ClearBag("US", bin, labelled);
}

bool TPCPLC::SendClearHYBBinQty(int container)
{
    return CommandWithBox("UH", container, Messages().GetMsgSendCommandFailed());
}

bool TPCPLC::SendClearHYBBinQty(int container, std::uint32_t labelled)
{
    return ClearBag("UH", container, labelled);
}

bool TPCPLC::SendClearOtherRejectBinQty(int bin)
{
    return CommandWithBox("UR", bin, Messages().GetMsgSendCommandFailed());
}

bool TPCPLC::SendClearOtherRejectBinQty(int bin, std::uint32_t labelled)
{
    return ClearBag("UR", bin, labelled);
}

bool TPCPLC::SendClearVisionRejectBinQty(int bin)
{
    return CommandWithBox("UV", bin, Messages().GetMsgSendCommandFailed());
}

bool TPCPLC::SendClearVisionRejectBinQty(int bin, std::uint32_t labelled)
{
    return ClearBag("UV", bin, labelled);
}

void TPCPLC::SendRetestFirstBinNo()
{
    CommandWithBox("RA", Host().FirstRetestBinNo(), Messages().GetMsgSendCommandFailed());
}

void TPCPLC::SendRetestSecondBinNo()
{
    CommandWithBox("RB", Host().SecondRetestBinNo(), Messages().GetMsgSendCommandFailed());
}

void TPCPLC::SendRetestActivation(bool activated)
{
    CommandWithBox("RT", activated ? kText01 : kText00, Messages().GetMsgSendCommandFailed());
}

void TPCPLC::SendBinSorterMoveToBin(int position)
{
    CommandWithBox("SC", position, Messages().GetMsgSendCommandFailed());
}

void TPCPLC::SendClampInitialisePosition(int clamp)
{
    CommandWithBox("CP", clamp, Messages().GetMsgSendCommandFailed());
}

// Answers whether "LS" went out: the manual-mode switch keeps the laser's state in its caption.
bool TPCPLC::SendLaserOnOff(bool on)
{
    return CommandWithBox("LS", on ? kText01 : kText00, Messages().GetMsgSendCommandFailed());
}
