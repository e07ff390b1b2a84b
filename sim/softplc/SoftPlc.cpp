#include "sim/softplc/SoftPlc.h"

#include "platform/rtl/RealTimeThread.h"
#include "sim/softplc/LifespanCounters.h"
#include "sim/softplc/StatsCounters.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <pthread.h>
#include <sched.h>
#include <sstream>

namespace softplc {

namespace {

constexpr size_t kLogLimit = 10000;
constexpr int kErrorBlock = 2;
constexpr int kCommandBlock = 9;
constexpr int kCounterBlock = 12;
constexpr int kYieldBlock = 3;
constexpr int kHandlerBinBlock = 94;
constexpr int kHighYieldCountBlock = 84;
constexpr size_t kTotalCountByte = 84;  // DB3.DBD84
constexpr size_t kGrossTotalByte = 80;  // DB3.DBD80, the variant's gross total
constexpr int kUnitTimesBlock = 98;     // the variant's DB98.DBD900 cycle, DBD904 test time
constexpr size_t kUnitTimesByte = 900;
constexpr int kUserSettingsBlock = 52;  // the PC's hand-over bits and words
constexpr int kLocationMapBlock = 182;  // smart bin: the program bin of each location bin
constexpr int kHandshakeBlock = 53;     // the PLC's
constexpr int kDetapeBlock = 39;        // DBW44, DBW46, DBW48: detapers 1 to 3

std::string Ok(const std::string& text = "") { return text.empty() ? "OK" : "OK " + text; }
std::string Err(const std::string& text) { return "ERR " + text; }

std::string Upper(std::string s)
{
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Decimal with an optional sign, or 0x hexadecimal; the whole word must be the number.
bool ParseValue(const std::string& text, long long min, long long max, long long& value)
{
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    long long v =
        hex ? std::strtoll(text.c_str() + 2, &end, 16) : std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || (hex && text.size() == 2) || v < min || v > max) return false;
    value = v;
    return true;
}

// A letter of the mailbox as the log shows it: itself when printable, else \xHH.
std::string Shown(uint8_t c)
{
    if (c > 0x20 && c < 0x7f && c != '\\') return std::string(1, char(c));
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02X", c);
    return buf;
}

uint32_t GetBE(std::span<const uint8_t> bytes, size_t at, int width)
{
    uint32_t v = 0;
    for (int i = 0; i < width; ++i) v = (v << 8) | bytes[at + size_t(i)];
    return v;
}

// S7 byte of sort bin n's counter in DB12, and of its DINT in DB3.
size_t BinCounterByte(int n)
{
    if (n <= 20) return size_t(2 * (n - 1));
    if (n <= 64) return size_t(96 + 2 * (n - 21));
    if (n <= 128) return size_t(200 + 2 * (n - 65));
    return size_t(490 + 2 * (n - 129));
}

size_t BinYieldByte(int n)
{
    if (n <= 20) return size_t(4 * (n - 1));
    if (n <= 128) return size_t(4 * (n + 9));
    return size_t(4 * (n + 10));
}

// The mailbox commands the PLC program knows, and the values it takes with each.
enum class Takes {
    Zero,     // 0 only
    OnOff,    // the text "00" or "01"
    Profile,  // the text "01" or "02" (reel abort profile)
    Range,    // min to max
    SortBin,  // a sorter bin, every bin (bins + 1), or the text "A1" or "B1"
    RetestBin,
    MultiBin,  // multi-bin x 100 + bin, or 9999 for every one
};

struct MailboxCommand {
    char first, second;
    Takes takes;
    int min, max;
    bool moves;  // a manual movement: refused while the machine runs
};

constexpr uint16_t kText00 = 0x3030, kText01 = 0x3031, kText02 = 0x3032;
// "US" with the text "A1" or "B1": every bin of sorter A or of sorter B.
constexpr uint16_t kSorterA = 'A' << 8 | '1', kSorterB = 'B' << 8 | '1';

constexpr MailboxCommand kMailboxCommands[] = {
    {'A', 'C', Takes::Zero, 0, 0, false},      {'L', 'C', Takes::Zero, 0, 0, false},
    {'L', 'N', Takes::Zero, 0, 0, false},      {'L', 'A', Takes::Zero, 0, 0, false},
    {'U', 'B', Takes::Zero, 0, 0, false},      {'L', 'E', Takes::OnOff, 0, 0, false},
    {'R', 'T', Takes::OnOff, 0, 0, false},     {'L', 'S', Takes::OnOff, 0, 0, false},
    {'C', 'I', Takes::OnOff, 0, 0, false},     {'G', 'R', Takes::OnOff, 0, 0, false},
    {'T', 'R', Takes::OnOff, 0, 0, false},     {'D', '1', Takes::Range, 0, 65535, false},
    {'D', '2', Takes::Range, 0, 65535, false}, {'D', '3', Takes::Range, 0, 65535, false},
    {'D', '4', Takes::Range, 0, 65535, false}, {'D', '5', Takes::Range, 0, 65535, false},
    {'D', '6', Takes::Range, 0, 65535, false}, {'U', 'S', Takes::SortBin, 0, 0, false},
    {'U', 'H', Takes::Range, 1, 32, false},    {'U', 'R', Takes::Range, 1, 65535, false},
    {'U', 'V', Takes::Range, 1, 65535, false}, {'U', 'M', Takes::MultiBin, 0, 0, false},
    {'R', 'A', Takes::RetestBin, 0, 0, false}, {'R', 'B', Takes::RetestBin, 0, 0, false},
    {'S', 'C', Takes::Range, 1, 32, true},     {'C', 'P', Takes::Range, 1, 65535, true},
    {'B', 'L', Takes::Range, 1, 65535, false}, {'H', 'L', Takes::Range, 1, 32000, false},
    {'M', 'O', Takes::Profile, 0, 0, false},   {'M', 'P', Takes::Profile, 0, 0, false},
    {'M', 'Q', Takes::Profile, 0, 0, false},   {'M', 'R', Takes::Profile, 0, 0, false},
    {'M', 'S', Takes::Profile, 0, 0, false},   {'M', 'T', Takes::Profile, 0, 0, false},
};

// The reel aborts of tape stations 1 to 6 (DB9.DBX2.7 to 3.4): a failed label scan aborts the reel
// while the machine runs, so the interlock lets them through.
bool ReelAbort(size_t byte, int bit) { return (byte == 2 && bit == 7) || (byte == 3 && bit <= 4); }

uint16_t Bcd(int tensOfMs)
{
    int v = std::clamp(tensOfMs, 0, 9999);
    return uint16_t((v / 1000) << 12 | (v / 100 % 10) << 8 | (v / 10 % 10) << 4 | v % 10);
}

bool AnySet(std::span<const uint8_t> bytes)
{
    return std::any_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b != 0; });
}

}  // namespace

SoftPlc::SoftPlc(std::shared_ptr<plc32::Image> image, Config config)
    : image_(std::move(image)), config_(std::move(config))
{
    inputs_.assign(size_t(std::max(0, image_->Layout().inputBytes)), 0);
    if (inputs_.size() > 4) inputs_[4] |= 0x08;  // the reset button is not pressed
}

bool SoftPlc::OwnedByPlc(size_t b)
{
    return b == 0 || b == 1 || (b >= 8 && b <= 11) || (b >= 14 && b <= 17) || b == 24 || b == 25 ||
           b == 27 || b == 28 || b == 32;
}

void SoftPlc::Scan()
{
    {
        std::lock_guard<PiMutex> guard(mutex_);
        ScanLocked();
    }
    scanned_.notify_all();
}

void SoftPlc::ScanLocked()
{
    plc32::Image::Lock lock(*image_);
    if (!lock.ok()) return;

    auto in = image_->Bytes('E');
    std::copy_n(inputs_.begin(), std::min(in.size(), inputs_.size()), in.begin());

    auto db1 = image_->Bytes('D', 1);
    const uint8_t pc = db1.size() > 2 ? db1[2] : 0;
    const bool stopRequest = pc & 0x01;
    const bool acknowledge = pc & 0x02;
    const bool autoRun = pc & 0x10;
    const bool cycleRun = pc & 0x20;
    const bool alarm = pc & 0x40;
    const bool autoEdge = autoRun && !lastAutoRun_;
    const bool cycleEdge = cycleRun && !lastCycleRun_;
    if (autoEdge) Log("AUTORUN");
    if (cycleEdge) Log("CYCLERUN");
    if (alarm && !lastAlarm_) Log("ALARM");
    lastAutoRun_ = autoRun;
    lastCycleRun_ = cycleRun;
    lastAlarm_ = alarm;

    auto db9 = image_->Bytes('D', kCommandBlock);
    ServeMailbox(db9);
    ServeRequests(db9);
    ServeErrors(acknowledge);
    if (config_.variant)
        variantHandover_.Scan(image_->Bytes('D', kUserSettingsBlock),
                              image_->Bytes('D', kHandshakeBlock),
                              image_->Bytes('D', kDetapeBlock));
    else
        handover_.Scan(image_->Bytes('D', kUserSettingsBlock), image_->Bytes('D', kHandshakeBlock),
                       image_->Bytes('D', kLocationMapBlock));
    highYield_.Scan(HighYieldBlocks());
    ServePulses();
    counting_.Scan(*image_);

    if (stopRequest) {
        stopped_ = true;
        cycleLeft_ = 0;
    } else if (autoEdge || cycleEdge) {
        stopped_ = false;
        cycleLeft_ = autoEdge ? 0 : config_.cycleScans;
        cycleScan_ = 0;
    } else if (!stopped_ && cycleLeft_ > 0 && --cycleLeft_ == 0) {
        stopped_ = true;
    }
    if (!stopped_ && ++cycleScan_ >= config_.cycleScans) {
        cycleScan_ = 0;
        PostCycleTimes();
    }

    if (!frozen_) ++activity_;
    db1Truth_[0] = uint8_t((db1Truth_[0] & ~0x0B) | (stopped_ ? 0x01 : 0) |
                           (errorUpdated_ ? 0x02 : 0) | (manualLeft_ > 0 ? 0x08 : 0));
    db1Truth_[8] = uint8_t(activity_ >> 8);
    db1Truth_[9] = uint8_t(activity_);
    for (size_t b = 0; b < db1Truth_.size() && b < db1.size(); ++b) {
        if (OwnedByPlc(b)) db1[b] = db1Truth_[b];
    }
    if (manualLeft_ > 0) --manualLeft_;
    ++scans_;
}

void SoftPlc::ServeMailbox(std::span<uint8_t> db9)
{
    if (db9.size() < 16 || mailboxBusy_) return;
    const uint16_t value = uint16_t(db9[12] << 8 | db9[13]);
    if (value == 0 && db9[14] == 0 && db9[15] == 0) return;
    if (mailboxHold_.size() == 2 && db9[14] == uint8_t(mailboxHold_[0]) &&
        db9[15] == uint8_t(mailboxHold_[1]))
        return;
    const std::string command = Shown(db9[14]) + Shown(db9[15]) + " " + std::to_string(value);
    Log("MAILBOX " + command);
    // A refused command is taken all the same: left in the mailbox it would block every command
    // after it.
    const std::string refusal = Refusal(db9[14], db9[15], value);
    if (refusal.empty())
        Perform(db9[14], db9[15], value);
    else
        Log("REFUSED " + command + ": " + refusal);
    std::fill(db9.begin() + 12, db9.begin() + 16, uint8_t(0));
}

std::string SoftPlc::Refusal(uint8_t first, uint8_t second, uint16_t value) const
{
    const MailboxCommand* command = nullptr;
    for (const MailboxCommand& c : kMailboxCommands)
        if (uint8_t(c.first) == first && uint8_t(c.second) == second) command = &c;
    if (!command) return "unknown command";
    auto outside = [](long min, long max) {
        return "value outside " + std::to_string(min) + " to " + std::to_string(max);
    };
    switch (command->takes) {
        case Takes::Zero:
            if (value != 0) return "value must be 0";
            break;
        case Takes::OnOff:
            if (value != kText00 && value != kText01) return "value must be \"00\" or \"01\"";
            break;
        case Takes::Profile:
            if (value != kText01 && value != kText02) return "value must be \"01\" or \"02\"";
            break;
        case Takes::Range:
            if (value < command->min || value > command->max)
                return outside(command->min, command->max);
            break;
        case Takes::SortBin:
            if ((value < 1 || value > config_.bins + 1) && value != kSorterA && value != kSorterB)
                return outside(1, config_.bins + 1) + ", \"A1\" or \"B1\"";
            break;
        case Takes::RetestBin:
            if (value < 1 || value > config_.bins) return outside(1, config_.bins);
            break;
        case Takes::MultiBin:
            if (value != 9999 && (value / 100 < 1 || value / 100 > 99 || value % 100 == 0))
                return "value must be multi-bin x 100 + bin, or 9999";
            break;
    }
    if (command->moves && !stopped_) return "the machine runs";
    return "";
}

void SoftPlc::Perform(uint8_t first, uint8_t second, uint16_t value)
{
    if (first == 'A' && second == 'C') {
        // The operator's reset ends the announcement whether or not the PC acknowledged it.
        pendingErrors_.clear();
        auto db2 = image_->Bytes('D', kErrorBlock);
        std::fill(db2.begin(), db2.end(), uint8_t(0));
        errorUpdated_ = false;
        errorAcknowledged_ = false;
    } else if (first == 'U' && second == 'S') {
        if (value >= 1 && value <= config_.bins) {
            ClearBin(value);
        } else if (value == config_.bins + 1) {
            for (int n = 1; n <= config_.bins; ++n) ClearBin(n);
            ClearLotTotals();
        } else if (value == kSorterA || value == kSorterB) {
            // A twin machine's sorter A holds the first half of the bins, sorter B the second.
            // The machine's lot totals count both sides' units, so a side's clear leaves them.
            const int half = config_.bins / 2;
            const int first = value == kSorterA ? 1 : half + 1;
            for (int n = first; n < first + half; ++n) ClearBin(n);
        }
        PostCounterChange(kSortBinChange);
    } else if (first == 'U' && second == 'H') {
        HighYieldSim::ClearCan(value, image_->Bytes('D', kHighYieldCountBlock));
    } else if (first == 'U' && second == 'M') {
        ClearMultiBins(value);
    } else if (first == 'U' && second == 'R' && config_.variant) {
        ClearRejectClass(value);
    } else if (first == 'U' && second == 'R') {
        ClearOtherRejectBin(value);
    } else if (first == 'U' && second == 'V' && !config_.variant) {
        ClearVisionRejectBin(value);
    } else if (first == 'L' && (second == 'N' || second == 'C')) {
        ClearLotCounters();
    } else if (first == 'M' && second >= 'O' && second <= 'T') {
        ClearReelCount(second - 'O' + 1);
    }
}

HighYieldSim::Blocks SoftPlc::HighYieldBlocks()
{
    return {image_->Bytes('D', kHighYieldCountBlock),
            image_->Bytes('D', 86),
            image_->Bytes('D', 87),
            image_->Bytes('D', 88),
            image_->Bytes('D', kUserSettingsBlock),
            image_->Bytes('D', kHandshakeBlock)};
}

// "UM": module m's bin k (m x 100 + k) is handler bin 10m + k + 22, DB94 word 10m + k + 21;
// 9999 clears them all.
void SoftPlc::ClearMultiBins(uint16_t value)
{
    auto db94 = image_->Bytes('D', kHandlerBinBlock);
    auto clear = [&db94](size_t word) {
        if (2 * word + 2 > db94.size()) return;
        db94[2 * word] = 0;
        db94[2 * word + 1] = 0;
    };
    if (value == 9999) {
        for (size_t w = 0; 2 * w < db94.size(); ++w) clear(w);
        return;
    }
    clear(size_t(10 * (value / 100) + value % 100 + 21));
}

// From the scan: a cycle takes its scans at the scan period, and the test takes three fifths of
// it, the rest being the index and the handling around the test positions.
std::pair<int, int> SoftPlc::CycleTimesMs() const
{
    if (cycleTimeMs_) return {cycleTimeMs_, testTimeMs_};
    const int cycleMs = config_.cycleScans * config_.scanMs;
    return {cycleMs, cycleMs * 3 / 5};
}

void SoftPlc::PostCycleTimes()
{
    const auto [cycleMs, testMs] = CycleTimesMs();
    const uint16_t cycle = Bcd(cycleMs / 10);
    const uint16_t test = Bcd(testMs / 10);
    db1Truth_[10] = uint8_t(cycle >> 8);
    db1Truth_[11] = uint8_t(cycle);
    db1Truth_[14] = uint8_t(test >> 8);
    db1Truth_[15] = uint8_t(test);
}

void SoftPlc::ClearBin(int bin)
{
    auto db12 = image_->Bytes('D', kCounterBlock);
    auto db3 = image_->Bytes('D', kYieldBlock);
    size_t c = BinCounterByte(bin);
    size_t y = BinYieldByte(bin);
    if (c + 2 <= db12.size()) std::fill_n(db12.begin() + long(c), 2, uint8_t(0));
    if (y + 4 <= db3.size()) std::fill_n(db3.begin() + long(y), 4, uint8_t(0));
}

// The all-bins clear starts the lot's count again: the lot total DB3.DBD84 and the gross total
// DB3.DBD80 go with the bins. A single bin's clear (a container emptied) leaves them, since the
// units it held stay in the lot.
void SoftPlc::ClearLotTotals()
{
    auto db3 = image_->Bytes('D', kYieldBlock);
    for (size_t at : {kGrossTotalByte, kTotalCountByte})
        if (at + 4 <= db3.size()) std::fill_n(db3.begin() + long(at), 4, uint8_t(0));
}

// Side A's vision classes stand at DBW900 on (two bytes a class number), the "Other Output (UR)"
// classes at DBW1078 on; side B's classes have no counter in DB12.
void SoftPlc::ClearRejectClass(int code)
{
    auto in = [code](int first, int last) { return code >= first && code <= last; };
    int byte = -1;
    if (in(10, 14) || in(20, 27) || in(30, 34) || in(40, 44) || in(50, 54) || code == 60)
        byte = 900 + 2 * (code - 10);
    else if (in(90, 94))
        byte = 1078 + 2 * (code - 90);
    auto db12 = image_->Bytes('D', kCounterBlock);
    if (byte >= 0 && size_t(byte) + 2 <= db12.size())
        std::fill_n(db12.begin() + byte, 2, uint8_t(0));
}

// The primary's other-reject bins that the PLC counts: each reject place's DB12 word, by the
// bin the PC keeps its count in. Any other bin has no counter here.
void SoftPlc::ClearOtherRejectBin(int bin)
{
    static constexpr std::pair<int, int> kPlaces[] = {
        {99, 328}, {299, 330}, {100, 332}, {300, 334}, {103, 336}, {303, 338}, {104, 340},
        {20, 342}, {40, 344},  {10, 346},  {304, 368}, {220, 370}, {240, 372}, {210, 374},
    };
    auto db12 = image_->Bytes('D', kCounterBlock);
    for (const auto& [place, byte] : kPlaces)
        if (place == bin && size_t(byte) + 2 <= db12.size())
            std::fill_n(db12.begin() + byte, 2, uint8_t(0));
}

// The primary's vision-reject bins 1 to 40 (side A's 1 to 20, side B's as 21 to 40) count at
// DB12.DBW1700 on, two bytes a bin.
void SoftPlc::ClearVisionRejectBin(int bin)
{
    if (bin < 1 || bin > 40) return;
    auto db12 = image_->Bytes('D', kCounterBlock);
    const size_t byte = 1700 + 2 * size_t(bin - 1);
    if (byte + 2 <= db12.size()) std::fill_n(db12.begin() + long(byte), 2, uint8_t(0));
}

void SoftPlc::ServeRequests(std::span<uint8_t> db9)
{
    for (size_t b = 0; b < db9.size() && b < 48; ++b) {
        if ((b >= 12 && b < 20) || db9[b] == 0) continue;
        for (int bit = 0; bit < 8; ++bit) {
            if (!(db9[b] & (1 << bit))) continue;
            const std::string request =
                "REQUEST DBX" + std::to_string(b) + "." + std::to_string(bit);
            // A manual movement while the machine runs would crash into the running cycle: it
            // is taken and refused, never kept for later.
            if (!stopped_ && !ReelAbort(b, bit)) {
                Log("REFUSED " + request + ": the machine runs");
                continue;
            }
            Log(request);
            if (ReelAbort(b, bit)) ClearReelCount(int(8 * b + size_t(bit)) - 22);
            manualLeft_ = config_.manualScans;
        }
        db9[b] = 0;
    }
}

void SoftPlc::ServeErrors(bool acknowledged)
{
    auto db2 = image_->Bytes('D', kErrorBlock);
    if (!errorUpdated_) {
        // A new announcement waits until the PC has let go of its previous acknowledge.
        if (acknowledged) return;
        for (int n : pendingErrors_) {
            if (size_t(n - 1) / 8 < db2.size())
                db2[size_t(n - 1) / 8] |= uint8_t(1 << ((n - 1) % 8));
        }
        pendingErrors_.clear();
        if (AnySet(db2)) {
            errorUpdated_ = true;
            errorAcknowledged_ = false;
        }
        return;
    }
    if (acknowledged) errorAcknowledged_ = true;
    if (errorAcknowledged_ && !AnySet(db2)) {
        errorUpdated_ = false;
        errorAcknowledged_ = false;
    }
}

void SoftPlc::Log(const std::string& entry)
{
    log_.push_back(entry);
    if (log_.size() > kLogLimit) log_.pop_front();
    if (logObserver_) logObserver_(entry);
}

void SoftPlc::SetLogObserver(std::function<void(const std::string&)> observer)
{
    std::lock_guard<PiMutex> guard(mutex_);
    logObserver_ = std::move(observer);
}

std::vector<std::string> SoftPlc::CommandLog() const
{
    std::lock_guard<PiMutex> guard(mutex_);
    return {log_.begin(), log_.end()};
}

std::vector<HandOverSim::Result> SoftPlc::HandOverResults() const
{
    std::lock_guard<PiMutex> guard(mutex_);
    return handover_.Results();
}

std::vector<VariantHandOverSim::Result> SoftPlc::VariantResults() const
{
    std::lock_guard<PiMutex> guard(mutex_);
    return variantHandover_.Results();
}

std::array<int, 7> SoftPlc::VariantUnitsDone() const
{
    std::lock_guard<PiMutex> guard(mutex_);
    return variantHandover_.UnitsDone();
}

std::string SoftPlc::CmdHandOver(const Words& w)
{
    Words upper;
    for (const auto& word : w) upper.push_back(Upper(word));
    if (config_.variant && (upper[0] == "UNITS" || upper[0] == "SIGNAL" || upper[0] == "RESULTS")) {
        plc32::Image::Lock lock(*image_);
        if (!lock.ok()) return Err("image lock unusable");
        return variantHandover_.Command(upper);
    }
    // The variant's PLC program drops its requests as soon as it sees the PC's answers and takes
    // every result: there is no answer of its own to hold back.
    if (config_.variant && upper[0] == "ANSWER")
        return Err("ANSWER is the primary program's hand-over; the variant's PLC answers at once");
    if (upper[0] == "ANSWER") return handover_.Answer(upper);
    plc32::Image::Lock lock(*image_);
    if (!lock.ok()) return Err("image lock unusable");
    return handover_.Signal(upper, image_->Bytes('D', kHandshakeBlock));
}

// A bit set now and cleared after a number of scans: a trigger the PC only watches (the
// data-logger triggers), which nobody answers.
std::string SoftPlc::CmdPulse(const Words& w)
{
    Address a;
    long long scans = 0;
    if (w.size() != 3 || !Address::Parse(w[1], a) || a.width != 0 || a.area != 'D' ||
        !ParseValue(w[2], 1, 100000, scans))
        return Err("PULSE takes a data-block bit and a number of scans, 1 to 100000");
    plc32::Image::Lock lock(*image_);
    std::span<uint8_t> bytes;
    std::string error;
    if (!lock.ok() || !Locate(a, bytes, error))
        return Err(lock.ok() ? error : "image lock unusable");
    bytes[size_t(a.byte)] |= uint8_t(1 << a.bit);
    pulses_.push_back({a, int(scans)});
    return Ok();
}

void SoftPlc::ServePulses()
{
    for (auto it = pulses_.begin(); it != pulses_.end();) {
        if (--it->scansLeft > 0) {
            ++it;
            continue;
        }
        auto bytes = image_->Bytes('D', it->address.db);
        if (size_t(it->address.byte) < bytes.size())
            bytes[size_t(it->address.byte)] &= uint8_t(~(1 << it->address.bit));
        it = pulses_.erase(it);
    }
}

uint64_t SoftPlc::ScanCount() const
{
    std::lock_guard<PiMutex> guard(mutex_);
    return scans_;
}

void SoftPlc::RaiseScanThread()
{
    // A soft PLC's scan is a real-time task above every PC program's thread; where the system
    // permits it (root or CAP_SYS_NICE) the simulator's scan is one too, so a loaded test machine
    // cannot hold it back past a handshake window the program on the other side keeps. Refused,
    // it scans at normal priority.
    rtl::MarkThisThreadRealTime();
    sched_param param{};
    param.sched_priority = kScanRealTimePriority;
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
}

void SoftPlc::Run(const std::atomic<bool>& stop)
{
    RaiseScanThread();
    const int64_t period = int64_t(config_.scanMs) * 1'000'000;
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    auto ns = [](const timespec& t) { return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; };
    while (!stop.load() && !quit_.load()) {
        Scan();
        int64_t due = ns(next) + period;
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (ns(now) > due + period) {
            // More than a whole period late: count it and start afresh rather than racing to
            // catch up with scans nobody waited for.
            std::lock_guard<PiMutex> guard(mutex_);
            ++late_;
            due = ns(now);
        }
        next.tv_sec = time_t(due / 1'000'000'000);
        next.tv_nsec = long(due % 1'000'000'000);
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) {
            if (stop.load()) break;
        }
    }
    {
        std::lock_guard<PiMutex> guard(mutex_);
        halted_ = true;
    }
    scanned_.notify_all();
}

std::string SoftPlc::Execute(const std::string& line)
{
    Words words;
    std::istringstream in(line);
    for (std::string w; in >> w;) words.push_back(w);
    if (words.empty()) return Err("empty command");
    words[0] = Upper(words[0]);
    std::unique_lock<PiMutex> lock(mutex_);
    return Command(words, lock);
}

std::string SoftPlc::Command(const Words& w, std::unique_lock<PiMutex>& lock)
{
    const std::string& cmd = w[0];
    const std::string arg = w.size() > 1 ? Upper(w[1]) : "";
    auto onOff = [&](const char* on, const char* off, bool& target) {
        if (w.size() != 2 || (arg != on && arg != off))
            return Err(cmd + " takes " + on + " or " + off);
        target = arg == on;
        return Ok();
    };
    if (cmd == "PING") return w.size() == 1 ? Ok("plc416.exe") : Err("PING takes no arguments");
    if (cmd == "GET" || cmd == "SET") return CmdGetSet(w);
    if (cmd == "BUMP") return CmdBump(w);
    if (cmd == "ERROR") return CmdError(w);
    if (cmd == "BIN") return CmdBin(w);
    if (cmd == "HANDLERBIN") return CmdHandlerBin(w);
    if (IsCounterCommand(cmd)) return CmdCounter(w);
    if (cmd == "FAULT") return CmdFault(w);
    if (cmd == "SYNC") return CmdSync(w, lock);
    if (cmd == "TIMES") return CmdTimes(w);
    if (cmd == "SIGNAL" || cmd == "ANSWER" || cmd == "UNITS") return CmdHandOver(w);
    if (cmd == "RESULTS" && config_.variant) return CmdHandOver(w);
    if (cmd == "PULSE") return CmdPulse(w);
    if (cmd == "COUNT") return counting_.Command(w);
    if (cmd == "FREEZE") return onOff("ON", "OFF", frozen_);
    if (cmd == "MAILBOX") {
        // HOLD leaves one command untaken while the others are taken as they come.
        if (arg == "HOLD") {
            if (w.size() != 3 || w[2].size() != 2) return Err("MAILBOX HOLD takes two letters");
            mailboxHold_ = Upper(w[2]);
            return Ok();
        }
        if (arg == "FREE") mailboxHold_.clear();
        return onOff("BUSY", "FREE", mailboxBusy_);
    }
    if (cmd == "LINK") {
        bool up = true;
        std::string reply = onOff("UP", "DOWN", up);
        if (reply == "OK") image_->SetLinkDown(!up);
        return reply;
    }
    if (cmd == "SLOW") {
        long long us = 0;
        if (w.size() != 2 || !ParseValue(w[1], 0, 5'000'000, us))
            return Err("SLOW takes a delay of 0 to 5000000 microseconds");
        image_->SetSlowAnswer(std::chrono::microseconds(us));
        return Ok();
    }
    if (cmd == "CALLS") return CmdCalls(w);
    if (cmd == "LOG") {
        if (w.size() == 2 && arg == "CLEAR") {
            log_.clear();
            return Ok();
        }
        if (w.size() != 1) return Err("LOG takes nothing or CLEAR");
        std::string reply;
        for (const auto& entry : log_) reply += entry + "\n";
        return reply + Ok(std::to_string(log_.size()));
    }
    if (cmd == "STATUS") return w.size() == 1 ? Status() : Err("STATUS takes no arguments");
    if (cmd == "QUIT") {
        quit_.store(true);
        return Ok();
    }
    return Err("unknown command \"" + cmd + "\"");
}

std::string SoftPlc::Status() const
{
    std::ostringstream s;
    s << "OK scans=" << scans_ << " late=" << late_ << " activity=" << activity_
      << " stopped=" << stopped_ << " manual=" << (manualLeft_ > 0)
      << " errorUpdated=" << errorUpdated_ << " acknowledged=" << errorAcknowledged_
      << " pendingErrors=" << pendingErrors_.size()
      << " link=" << (image_->LinkDown() ? "down" : "up") << " frozen=" << frozen_
      << " mailbox=" << (mailboxBusy_ ? "busy" : "free") << " slow=" << image_->SlowAnswer().count()
      << " cycleMs=" << cycleTimeMs_ << " testMs=" << testTimeMs_;
    return s.str();
}

bool SoftPlc::Locate(const Address& a, std::span<uint8_t>& bytes, std::string& error)
{
    bytes = image_->Bytes(a.area, a.db);
    std::string name = a.area == 'D' ? "DB" + std::to_string(a.db) : std::string(1, a.area);
    if (bytes.empty()) {
        error = "no " + name + " in this soft PLC";
        return false;
    }
    if (size_t(a.byte) + size_t(std::max(a.width, 1)) > bytes.size()) {
        error = a.Text() + " lies beyond " + name + " (" + std::to_string(bytes.size()) + " bytes)";
        return false;
    }
    return true;
}

void SoftPlc::PutByte(char area, int db, std::span<uint8_t> bytes, size_t index, uint8_t value)
{
    bytes[index] = value;
    if (area == 'E' && index < inputs_.size()) inputs_[index] = value;
    if (area == 'D' && db == 1 && index < db1Truth_.size() && OwnedByPlc(index))
        db1Truth_[index] = value;
}

void SoftPlc::PutValue(const Address& a, std::span<uint8_t> bytes, uint64_t value)
{
    for (int i = 0; i < a.width; ++i)
        PutByte(a.area, a.db, bytes, size_t(a.byte + i), uint8_t(value >> (8 * (a.width - 1 - i))));
}

std::string SoftPlc::CmdGetSet(const Words& w)
{
    const bool set = w[0] == "SET";
    Address a;
    if (w.size() != (set ? 3u : 2u))
        return Err(set ? "SET takes an address and a value" : "GET takes an address");
    if (!Address::Parse(w[1], a)) return Err("bad address \"" + w[1] + "\"");
    long long value = 0;
    const long long max = a.width == 0   ? 1
                          : a.width == 4 ? 0xFFFFFFFFLL
                                         : (1LL << (8 * a.width)) - 1;
    if (set && !ParseValue(w[2], 0, max, value))
        return Err("value \"" + w[2] + "\" outside 0 to " + std::to_string(max));
    plc32::Image::Lock lock(*image_);
    std::span<uint8_t> bytes;
    std::string error;
    if (!lock.ok() || !Locate(a, bytes, error))
        return Err(lock.ok() ? error : "image lock unusable");
    const size_t at = size_t(a.byte);
    if (a.width == 0) {
        const uint8_t mask = uint8_t(1 << a.bit);
        if (!set) return Ok((bytes[at] & mask) ? "1" : "0");
        PutByte(a.area, a.db, bytes, at, uint8_t(value ? bytes[at] | mask : bytes[at] & ~mask));
        return Ok();
    }
    if (!set) return Ok(std::to_string(GetBE(bytes, at, a.width)));
    PutValue(a, bytes, uint64_t(value));
    return Ok();
}

std::string SoftPlc::CmdBump(const Words& w)
{
    Address a;
    long long delta = 1;
    if (w.size() < 2 || w.size() > 3) return Err("BUMP takes an address and an optional step");
    if (!Address::Parse(w[1], a) || a.width == 0)
        return Err("BUMP needs a byte, word or double-word address, not \"" + w[1] + "\"");
    if (w.size() == 3 && !ParseValue(w[2], -0xFFFFFFFFLL, 0xFFFFFFFFLL, delta))
        return Err("bad step \"" + w[2] + "\"");
    plc32::Image::Lock lock(*image_);
    std::span<uint8_t> bytes;
    std::string error;
    if (!lock.ok() || !Locate(a, bytes, error))
        return Err(lock.ok() ? error : "image lock unusable");
    const size_t at = size_t(a.byte);
    const uint64_t mask = a.width == 4 ? 0xFFFFFFFFull : (1ull << (8 * a.width)) - 1;
    const uint64_t value = (uint64_t(GetBE(bytes, at, a.width)) + uint64_t(delta)) & mask;
    PutValue(a, bytes, value);
    return Ok(std::to_string(value));
}

std::string SoftPlc::CmdError(const Words& w)
{
    if (w.size() < 2) return Err("ERROR takes one or more error numbers");
    size_t bytes = 0;
    {
        plc32::Image::Lock lock(*image_);
        bytes = image_->Bytes('D', kErrorBlock).size();
    }
    if (bytes == 0) return Err("no DB2 in this soft PLC");
    std::vector<int> numbers;
    for (size_t i = 1; i < w.size(); ++i) {
        long long n = 0;
        if (!ParseValue(w[i], 1, (long long)(bytes * 8), n))
            return Err("error number \"" + w[i] + "\" outside 1 to " + std::to_string(bytes * 8));
        numbers.push_back(int(n));
    }
    pendingErrors_.insert(numbers.begin(), numbers.end());
    return Ok();
}

std::string SoftPlc::CmdBin(const Words& w)
{
    long long bin = 0, count = 1;
    if (w.size() < 2 || w.size() > 3 || !ParseValue(w[1], 1, config_.bins, bin))
        return Err("BIN takes a bin of 1 to " + std::to_string(config_.bins) + " and a count");
    if (w.size() == 3 && !ParseValue(w[2], 1, 65535, count))
        return Err("BIN count \"" + w[2] + "\" outside 1 to 65535");
    plc32::Image::Lock lock(*image_);
    if (!lock.ok()) return Err("DB12 or DB3 too short for bin " + std::to_string(bin));
    const std::optional<uint32_t> counted = SortLocked(int(bin), uint32_t(count));
    if (!counted) return Err("DB12 or DB3 too short for bin " + std::to_string(bin));
    return Ok(std::to_string(*counted));
}

std::optional<uint32_t> SoftPlc::SortLocked(int bin, uint32_t count)
{
    auto db12 = image_->Bytes('D', kCounterBlock);
    auto db3 = image_->Bytes('D', kYieldBlock);
    if (bin < 1 || bin > config_.bins) return std::nullopt;
    const size_t c = BinCounterByte(bin);
    const size_t y = BinYieldByte(bin);
    if (c + 2 > db12.size() || y + 4 > db3.size() || kTotalCountByte + 4 > db3.size())
        return std::nullopt;
    auto add = [](std::span<uint8_t> b, size_t at, int width, uint32_t n) {
        uint64_t v = uint64_t(GetBE(b, at, width)) + n;
        for (int i = 0; i < width; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * (width - 1 - i)));
    };
    add(db12, c, 2, count);
    add(db3, y, 4, count);
    add(db3, kTotalCountByte, 4, count);
    CountStatistics(image_->Bytes('D', kStatsBlock), bin, count, CycleTimesMs().second);
    highYield_.Sorted(bin, count, HighYieldBlocks());
    CountLifespan(image_->Bytes('D', kLifespanBlock), bin, count);
    if (config_.variant) {
        // The variant's PLC program counts every unit in the gross total DB3.DBD80 as well, and
        // measures each unit's machine cycle and test time into DB98.DBD900 and DBD904.
        add(db3, kGrossTotalByte, 4, count);
        auto db98 = image_->Bytes('D', kUnitTimesBlock);
        const auto [cycleMs, testMs] = CycleTimesMs();
        if (db98.size() >= kUnitTimesByte + 8) {
            for (int i = 0; i < 2; ++i) {
                const uint32_t v = uint32_t(i == 0 ? cycleMs : testMs);
                for (int k = 0; k < 4; ++k)
                    db98[kUnitTimesByte + size_t(4 * i + k)] = uint8_t(v >> (8 * (3 - k)));
            }
        }
    }
    PostCounterChange(kSortBinChange);
    return GetBE(db12, c, 2);
}

std::string SoftPlc::CmdHandlerBin(const Words& w)
{
    long long bin = 0, count = 1;
    plc32::Image::Lock lock(*image_);
    auto db94 = image_->Bytes('D', kHandlerBinBlock);
    const long long bins = (long long)(db94.size() / 2);
    if (!lock.ok() || bins == 0) return Err("no DB94 in this soft PLC");
    if (w.size() < 2 || w.size() > 3 || !ParseValue(w[1], 1, bins, bin))
        return Err("HANDLERBIN takes a bin of 1 to " + std::to_string(bins) + " and a count");
    if (w.size() == 3 && !ParseValue(w[2], 1, 65535, count))
        return Err("HANDLERBIN count \"" + w[2] + "\" outside 1 to 65535");
    const size_t at = size_t(2 * (bin - 1));
    const uint32_t v = (GetBE(db94, at, 2) + uint32_t(count)) & 0xFFFF;
    db94[at] = uint8_t(v >> 8);
    db94[at + 1] = uint8_t(v);
    return Ok(std::to_string(v));
}

namespace {

// A mailbox command's two letters as the word that carries them ("LN": 'L' high, 'N' low).
bool TwoLetters(const std::string& text, long long& value)
{
    if (text.size() != 2 || !std::isupper(uint8_t(text[0])) || !std::isupper(uint8_t(text[1])))
        return false;
    value = (uint8_t(text[0]) << 8) | uint8_t(text[1]);
    return true;
}

}  // namespace

// The PC's data-exchange calls, counted by the image itself: a program's start or a flow is
// weighed by how many calls it makes, each of which costs a slow link one answer time.
std::string SoftPlc::CmdCalls(const Words& w)
{
    if (w.size() == 2 && Upper(w[1]) == "CLEAR") {
        image_->ClearCalls();
        return Ok();
    }
    if (w.size() == 1) return Ok(std::to_string(image_->Calls(0)));
    const std::string target = w.size() == 2 ? Upper(w[1]) : "";
    if (target == "E" || target == "A" || target == "M")
        return Ok(std::to_string(image_->Calls(target[0])));
    if (long long n = 0; target.rfind("DB", 0) == 0 && ParseValue(target.substr(2), 1, 65535, n)) {
        if (image_->Bytes('D', int(n)).empty()) return Err("no " + target + " in this soft PLC");
        return Ok(std::to_string(image_->Calls('D', int(n))));
    }
    return Err("CALLS takes nothing, CLEAR, or a block (DBn, E, A or M)");
}

std::string SoftPlc::CmdFault(const Words& w)
{
    if (w.size() == 2 && Upper(w[1]) == "CLEAR") {
        image_->ClearFaults();
        return Ok();
    }
    if (w.size() < 3)
        return Err("FAULT takes CLEAR, or a block and UNREADABLE, UNWRITABLE, SHORT n or CLEAR");
    const std::string target = Upper(w[1]);
    char area = 0;
    int db = 0;
    if (target == "E" || target == "A" || target == "M") {
        area = target[0];
    } else if (long long n = 0;
               target.rfind("DB", 0) == 0 && ParseValue(target.substr(2), 1, 65535, n)) {
        area = 'D';
        db = int(n);
    } else {
        return Err("bad block \"" + w[1] + "\" (DBn, E, A or M)");
    }
    plc32::BlockFault fault = image_->Fault(area, db);
    const std::string what = Upper(w[2]);
    long long length = 0;
    if (what == "UNREADABLE" && w.size() == 3)
        fault.unreadable = true;
    else if (what == "UNWRITABLE" && w.size() == 3)
        fault.unwritable = true;
    else if (what == "SHORT" && w.size() == 4 && ParseValue(w[3], 0, 65536, length))
        fault.shortLength = int(length);
    else if (long long from = 0; what == "READS" && w.size() == 6 && Upper(w[4]) == "FROM" &&
                                 ParseValue(w[3], 0, 1000000, length) &&
                                 ParseValue(w[5], 0, 65535, from)) {
        fault.failReads = int(length);
        fault.failReadsFrom = int(from);
    } else if (long long word = 0, value = 0;
               what == "REFUSES" && w.size() == 5 && area == 'D' &&
               ParseValue(w[3], 0, 65535, word) &&
               (ParseValue(w[4], 0, 65535, value) || TwoLetters(w[4], value))) {
        fault.refusedWord = int(word);
        fault.refusedValue = int(value);
    } else if (what == "CLEAR" && w.size() == 3)
        fault = plc32::BlockFault{};
    else
        return Err("bad fault \"" + w[2] +
                   "\" (UNREADABLE, UNWRITABLE, SHORT n, READS n FROM word, REFUSES word value "
                   "or CLEAR)");
    if (!image_->SetFault(area, db, fault)) return Err("no " + target + " in this soft PLC");
    return Ok();
}

std::string SoftPlc::CmdTimes(const Words& w)
{
    if (w.size() == 2 && Upper(w[1]) == "SCAN") {
        cycleTimeMs_ = 0;
        testTimeMs_ = 0;
        return Ok();
    }
    long long cycle = 0, test = 0;
    if (w.size() != 3 || !ParseValue(w[1], 10, 99990, cycle) || !ParseValue(w[2], 0, cycle, test))
        return Err(
            "TIMES takes SCAN, or a cycle time of 10 to 99990 ms and a test time of 0 ms "
            "to the cycle time");
    cycleTimeMs_ = int(cycle);
    testTimeMs_ = int(test);
    return Ok();
}

std::string SoftPlc::CmdSync(const Words& w, std::unique_lock<PiMutex>& lock)
{
    long long n = 1;
    if (w.size() > 2 || (w.size() == 2 && !ParseValue(w[1], 1, 1000, n)))
        return Err("SYNC takes a number of scans, 1 to 1000");
    const uint64_t target = scans_ + uint64_t(n);
    const auto timeout = std::chrono::milliseconds(n * config_.scanMs * 10 + 5000);
    if (!scanned_.wait_for(lock, timeout,
                           [&] { return scans_ >= target || quit_.load() || halted_; }))
        return Err("no scan within " + std::to_string(timeout.count()) + " ms");
    if (scans_ < target) return Err("the scan loop has stopped");
    return Ok(std::to_string(scans_));
}

// ---- The counter side: what the machine counts besides the sort bins, and its change bits ----

namespace {

// DB1 change bits (byte, bit) the PC reads to know which counter group moved.
constexpr std::pair<int, int> kTapeChange[6] = {{6, 5}, {6, 6}, {6, 7}, {7, 0}, {7, 1}, {7, 2}};
constexpr std::pair<int, int> kOSTestChange = {7, 5};
// DB12 bytes of the taped counts of tape stations 1 to 10.
constexpr size_t kTapeCountByte[10] = {46, 54, 62, 70, 78, 86, 376, 384, 392, 400};
// DB12 bytes of the fourteen reject places, in the order of the count screen.
constexpr size_t kRejectPlaceByte[14] = {328, 330, 332, 334, 336, 338, 340,
                                         342, 344, 346, 368, 370, 372, 374};
constexpr size_t kInsertionByte[2] = {348, 408};  // DBD348 side A, DBD408 side B
// The variant's reject-class counters, DBW900 to DBW1798.
constexpr size_t kRejectClassFirstByte = 900, kRejectClassBytes = 900;
constexpr size_t kOSTestByte = 42;
constexpr int kModuleTimerBlock = 98;  // DBD(4n): module timer n, 1 to 120
constexpr size_t kCounterAreaBytes = 760;

void PutBE(std::span<uint8_t> bytes, size_t at, int width, uint32_t v)
{
    for (int i = 0; i < width; ++i) bytes[at + size_t(i)] = uint8_t(v >> (8 * (width - 1 - i)));
}

}  // namespace

bool SoftPlc::IsCounterCommand(const std::string& cmd)
{
    return cmd == "TAPE" || cmd == "REJECT" || cmd == "INSERTION" || cmd == "OSTEST" ||
           cmd == "TIMER" || cmd == "DETAPE" || cmd == "COUNTERS";
}

void SoftPlc::PostCounterChange(std::pair<int, int> bit)
{
    auto db1 = image_->Bytes('D', 1);
    if (size_t(bit.first) < db1.size()) db1[size_t(bit.first)] |= uint8_t(1 << bit.second);
}

// Adds `count` to a counter of `width` bytes at `at` of block `db`, wrapping as the PLC's
// counters do; the new value, or none when the block does not reach that far.
std::optional<uint32_t> SoftPlc::AddCounter(int db, size_t at, int width, uint32_t count)
{
    auto bytes = image_->Bytes('D', db);
    if (at + size_t(width) > bytes.size()) return std::nullopt;
    const uint64_t mask = width == 4 ? 0xFFFFFFFFull : 0xFFFFull;
    const uint32_t v = uint32_t((uint64_t(GetBE(bytes, at, width)) + count) & mask);
    PutBE(bytes, at, width, v);
    return v;
}

// Both new-lot commands start the lot's own counts again: the insertions and the reject places
// (and the variant's reject classes) belong to the lot. The sort bins go with the all-bins clear,
// the reels' taped counts with each reel; a continued lot's reel keeps its count.
void SoftPlc::ClearLotCounters()
{
    auto db12 = image_->Bytes('D', kCounterBlock);
    auto zero = [&db12](size_t at, size_t width) {
        if (at + width <= db12.size()) std::fill_n(db12.begin() + long(at), width, uint8_t(0));
    };
    for (size_t at : kInsertionByte) zero(at, 4);
    for (size_t at : kRejectPlaceByte) zero(at, 2);
    if (config_.variant) zero(kRejectClassFirstByte, kRejectClassBytes);
}

void SoftPlc::ClearReelCount(int station)
{
    if (station < 1 || station > 6) return;
    auto db12 = image_->Bytes('D', kCounterBlock);
    const size_t at = kTapeCountByte[station - 1];
    if (at + 2 > db12.size()) return;
    std::fill_n(db12.begin() + long(at), 2, uint8_t(0));
    PostCounterChange(kTapeChange[station - 1]);
}

std::string SoftPlc::CmdCounter(const Words& w)
{
    const std::string& cmd = w[0];
    plc32::Image::Lock lock(*image_);
    if (!lock.ok()) return Err("the image is not reachable");
    if (cmd == "COUNTERS") {
        // The PLC's own counter restart (a new lot, a restart of the PLC program): every counter of
        // the sorter area goes back to 0 and every group reports the change.
        if (w.size() != 2 || Upper(w[1]) != "RESET") return Err("COUNTERS takes RESET");
        auto db12 = image_->Bytes('D', kCounterBlock);
        std::fill_n(db12.begin(), std::min(db12.size(), kCounterAreaBytes), uint8_t(0));
        for (auto bit : kTapeChange) PostCounterChange(bit);
        PostCounterChange(kSortBinChange);
        return Ok();
    }
    if (cmd == "OSTEST") {
        long long v = 0;
        if (w.size() != 2 || !ParseValue(w[1], 0, 65535, v)) return Err("OSTEST takes 0 to 65535");
        auto db12 = image_->Bytes('D', kCounterBlock);
        if (kOSTestByte + 2 > db12.size()) return Err("DB12 too short");
        PutBE(db12, kOSTestByte, 2, uint32_t(v));
        PostCounterChange(kOSTestChange);
        return Ok();
    }
    if (cmd == "TIMER") {
        long long n = 0, v = 0;
        if (w.size() != 3 || !ParseValue(w[1], 1, 120, n) ||
            !ParseValue(w[2], -2147483648LL, 4294967295LL, v))
            return Err("TIMER takes a timer of 1 to 120 and a value");
        auto db98 = image_->Bytes('D', kModuleTimerBlock);
        const size_t at = size_t(4 * n);
        if (at + 4 > db98.size()) return Err("DB98 too short for timer " + std::to_string(n));
        PutBE(db98, at, 4, uint32_t(v));
        return Ok();
    }
    // The rest add units: NAME which [count].
    struct Place {
        const char* name;
        long long first, last;  // the accepted numbers ("which"); sides A and B are 1 and 2
    };
    static const Place places[] = {
        {"TAPE", 1, 10}, {"REJECT", 1, 14}, {"INSERTION", 1, 2}, {"DETAPE", 1, 3}};
    const Place* place = nullptr;
    for (const Place& p : places)
        if (cmd == p.name) place = &p;
    long long which = 0, count = 1;
    std::string arg = w.size() > 1 ? Upper(w[1]) : "";
    if (cmd == "INSERTION" && (arg == "A" || arg == "B")) arg = arg == "A" ? "1" : "2";
    if (!place || w.size() < 2 || w.size() > 3 ||
        !ParseValue(arg, place->first, place->last, which))
        return Err(cmd + " takes " + std::to_string(place ? place->first : 0) + " to " +
                   std::to_string(place ? place->last : 0) + " and a count");
    if (w.size() == 3 && !ParseValue(w[2], 1, 65535, count))
        return Err(cmd + " count \"" + w[2] + "\" outside 1 to 65535");
    std::optional<uint32_t> v;
    if (cmd == "TAPE") {
        v = AddCounter(kCounterBlock, kTapeCountByte[which - 1], 2, uint32_t(count));
        if (v && which <= 6) PostCounterChange(kTapeChange[which - 1]);
    } else if (cmd == "REJECT") {
        v = AddCounter(kCounterBlock, kRejectPlaceByte[which - 1], 2, uint32_t(count));
    } else if (cmd == "INSERTION") {
        v = AddCounter(kCounterBlock, kInsertionByte[which - 1], 4, uint32_t(count));
    } else {
        v = AddCounter(kDetapeBlock, size_t(44 + 2 * (which - 1)), 2, uint32_t(count));
    }
    if (!v) return Err("the block is too short for " + cmd + " " + w[1]);
    return Ok(std::to_string(*v));
}

}  // namespace softplc
