#include "plc/PCPLC.h"

#include "core/StringTable.h"
#include "platform/plc32/Plc32.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PLCLinkHost.h"
#include "plc/PLCWords.h"
#include "core/BuildTraits.h"

#include <cmath>
#include <string>

namespace {

constexpr int kHandshakeDB = 1;
constexpr int kHandshakeWords = build::kHandshakeWords;
constexpr int kErrorDB = 2;
constexpr uint32_t kErrorBlockMaxWords = build::kErrorBlockMaxWords;

// DBB2 and DBB3: the PC's requests and state.
constexpr int kCommandBytes[] = {2, 3};

// The out bytes of DB1 that carry option bits; every bit of them not in the table is sent as 0.
constexpr auto kOptionBytes = build::kHandshakeOptionBytes;

constexpr TOptionBit kOptionTable[] = {
#define KV_OPTION_BIT(member, byte, bit) \
    {#member, [](TPCPLC& link) -> std::atomic<bool>& { return link.member; }, byte, bit},
#include "plc/OptionBits.def"
#include "plc/OptionBitsHigh.def"
#undef KV_OPTION_BIT
};

constexpr int kEmptyPocketByte = 23;  // 23.2, from the settings at every exchange
constexpr int kEmptyPocketBit = 2;

void OrBit(uint16_t* words, int s7Byte, int bit, bool on)
{
    if (on) plcwords::SetByte(words, s7Byte, uint8_t(plcwords::GetByte(words, s7Byte) | 1 << bit));
}

AnsiString MilliText(double tensOfMs)
{
    return std::to_string(static_cast<long long>(tensOfMs * 10)) + "MS";
}

const IPLCLinkHost& DefaultHost()
{
    static const IPLCLinkHost host;
    return host;
}

}  // namespace

TPCPLC::TPCPLC() : ErrorQueue(std::make_unique<HSOBuffer>())
{
    // DB2's length, so the error scan reads no more than the block has. When the soft PLC is not
    // reachable yet, the scan learns it later instead of reading nothing for the whole run.
    LearnErrorBlockLength();
    AlarmHold = false;
    ThreadRunning = false;
    MirrorYieldCountersAtStart();
}

TPCPLC::~TPCPLC()
{
    bool kept = false;
    {
        std::lock_guard<rtl::PiMutex> lock(carryLock_);
        kept = countsCopyKept_;
    }
    if (!kept) return;
    // A write handed to the copy's writer by the worker would find this link gone.
    ForgetCountsCopyWriter();
    WriteCountsCopyNow();
}

void TPCPLC::SetHost(IPLCLinkHost* host) { host_ = host; }

const IPLCLinkHost& TPCPLC::Host() const { return host_ ? *host_ : DefaultHost(); }

bool TPCPLC::LearnErrorBlockLength()
{
    uint16_t words[kErrorBlockMaxWords];
    int length = int(kErrorBlockMaxWords);
    const bool ok = ReadDB(kErrorDB, words, &length, 0) != 0 && length > 0;
    ErrorBlockWords = ok ? uint32_t(length) : 0;
    return ok;
}

void TPCPLC::Reset()
{
    MachineStopped = false;
    ErrorUpdated = true;
    StatusBit2 = true;
    for (auto& e : PlcEvents) e = 0;
    StopRequest = true;
    ActivityChanged = true;
    AutoRunRequest = false;
    CycleRunRequest = false;
    FeedingStop = false;
    AlarmRequest = false;
    for (const TOptionBit& o : kOptionTable) o.Flag(*this) = false;
    ErrorAcknowledge = false;
    PcReady = false;
    ReferenceStop = false;
    SlowMotionIndex = false;
    {
        std::lock_guard<rtl::PiMutex> lock(CommandBlockLock);
        ManualImage.fill(0);
    }
    YieldCounts.fill(0);
    OthersCount = 0;
    TotalCount = 0;
    TapeCounts.fill(0);
    MachineCycles.fill(0);
    Bin129Count = 0;
    // A new link has carried nothing to the soft PLC yet.
    StopCarriedFrom = 0;
}

double TPCPLC::DecodeBCDTime(uint16_t word)
{
    return 1000.0 * ((word >> 12) & 0xF) + 100.0 * ((word >> 8) & 0xF) +
           10.0 * ((word >> 4) & 0xF) + (word & 0xF);
}

void TPCPLC::ComposeOptionBytes(uint16_t* db1) const
{
    const std::lock_guard lock(OptionsLock);
    for (int b : kOptionBytes) plcwords::SetByte(db1, b, 0);
    // Reading a flag changes nothing, so the table's accessors serve a const link too.
    TPCPLC& self = const_cast<TPCPLC&>(*this);
    for (const TOptionBit& o : kOptionTable) OrBit(db1, o.Byte, o.Bit, o.Flag(self).load());
    OrBit(db1, kEmptyPocketByte, kEmptyPocketBit, Host().UseTapeConsecutiveEmptyPocket());
}

bool TPCPLC::ComposeCommandBytes(uint16_t* db1, bool stop)
{
    plcwords::SetByte(db1, 3, uint8_t((PcReady ? 0x01 : 0) | (ReferenceStop ? 0x08 : 0)));

    // The one-shot requests are taken and cleared in one step, so a press between the read and
    // the clear is never lost.
    const bool autoRun = AutoRunRequest.exchange(false);
    const bool cycleRun = CycleRunRequest.exchange(false);
    const bool alarm = AlarmHold ? AlarmRequest.load() : AlarmRequest.exchange(false);
    plcwords::SetByte(
        db1, 2,
        uint8_t((stop ? 0x01 : 0) | (ErrorAcknowledge ? 0x02 : 0) | 0x04 |
                (FeedingStop ? 0x08 : 0) | (autoRun ? 0x10 : 0) | (cycleRun ? 0x20 : 0) |
                (alarm ? 0x40 : 0) | (SlowMotionIndex ? 0x80 : 0)));
    return autoRun || cycleRun;
}

int TPCPLC::ExchangeHandshake()
{
    uint16_t db1[kHandshakeWords] = {};
    if (!ReadVals('D', 0, kHandshakeDB, kHandshakeWords, db1)) {
        NoteExchange(false, true);
        return 1;
    }

    const uint8_t status = plcwords::GetByte(db1, 0);
    MachineStopped = status & 0x01;
    ErrorUpdated = status & 0x02;
    StatusBit2 = status & 0x04;
    ManualExecute = status & 0x08;
    StatusBit4 = status & 0x10;

    // Only the bytes the PC owns go back, and of the event bytes only the bits taken now are
    // cleared: the soft PLC goes on scanning between the read and the write, and whatever it
    // posts or changes meanwhile must survive.
    uint16_t out[kHandshakeWords] = {};
    uint16_t mask[kHandshakeWords] = {};
    // Marked before the request is read: a stop raised after this read finds the mark and does
    // not take an older carried stop for its own.
    UnstoppedExchangeUnderWay = true;
    const bool stopSent = StopRequest.load();
    if (stopSent) UnstoppedExchangeUnderWay = false;
    const bool runSent = ComposeCommandBytes(out, stopSent);
    for (int b : kCommandBytes) plcwords::SetByte(mask, b, 0xFF);

    // The bits taken are added to those the cycle still holds: the soft PLC no longer has them,
    // so they stay here until the cycle has read the counters they announce.
    for (int i = 0; i < 4; ++i) {
        const uint8_t events = plcwords::GetByte(db1, 4 + i);
        PlcEvents[i].fetch_or(events);
        plcwords::SetByte(mask, 4 + i, events);
    }

    const uint16_t activity = db1[4];
    ActivityWord = activity;
    if (activity == LastActivityWord) {
        ActivityChanged = false;
    } else {
        LastActivityWord = activity;
        ActivityChanged = true;
    }

    // With the module timers as the source their refresh sets these values; the exchange leaves
    // them alone.
    if (!Host().ReadCycleTimesFromModuleTimers()) {
        const double cycle = DecodeBCDTime(db1[5] & build::kCycleTimeDigits);
        const double test = DecodeBCDTime(db1[7] & build::kCycleTimeDigits);
        SetCycleValues(MilliText(cycle), uint32_t(cycle * 10), UnitsPerHourText(cycle * 10),
                       MilliText(test));
    }

    ComposeOptionBytes(out);
    for (int b : kOptionBytes) plcwords::SetByte(mask, b, 0xFF);

    const bool written = WriteMasked('D', 0, kHandshakeDB, kHandshakeWords, out, mask);
    NoteExchange(written, status & 0x01, stopSent);
    UnstoppedExchangeUnderWay = false;
    // This exchange read the machine before the soft PLC had the run request; the next may
    // still come before its scan took it.
    if (written && runSent) StandingReportFrom = GoodExchanges.load() + 2;
    return written ? 0 : 1;
}

std::span<const TOptionBit> TPCPLC::OptionBits() { return kOptionTable; }

const CStringTable& TPCPLC::Messages()
{
    static const CStringTable table;
    return table;
}

// Callers show their box only after every lock of theirs is released: the box waits for the
// operator, and the worker thread must not wait for the box.
void TPCPLC::ShowFailure(const AnsiString& caption, const AnsiString& text)
{
    vcl::Dialogs::MessageBox(text, caption, vcl::MB_OK);
}

void TPCPLC::SetCycleValues(const AnsiString& cycleText, uint32_t cycleMs,
                            const AnsiString& uphText, const AnsiString& testText)
{
    MachineCycleTimeMs = cycleMs;
    std::lock_guard<rtl::PiMutex> lock(textLock_);
    cycleTimeText_ = cycleText;
    uphText_ = uphText;
    testTimeText_ = testText;
}

// One division in floating point: 100 / c x 3600 in integers would drop the fraction before the
// product and show 3600 units per hour for a cycle of 1.5 s.
AnsiString TPCPLC::UnitsPerHourText(double milliseconds)
{
    if (milliseconds <= 0) return "0";
    return std::to_string(static_cast<unsigned long long>(std::trunc(3600000.0 / milliseconds)));
}

AnsiString TPCPLC::CycleTimeText() const
{
    std::lock_guard<rtl::PiMutex> lock(textLock_);
    return cycleTimeText_;
}

AnsiString TPCPLC::UphText() const
{
    std::lock_guard<rtl::PiMutex> lock(textLock_);
    return uphText_;
}

AnsiString TPCPLC::TestTimeText() const
{
    std::lock_guard<rtl::PiMutex> lock(textLock_);
    return testTimeText_;
}
