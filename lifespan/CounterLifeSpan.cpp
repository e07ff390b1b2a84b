#include "lifespan/CounterLifeSpan.h"

#include "platform/plc32/Plc32.h"
#include "plc/BlockMessage.h"
#include "plc/StartUpOwed.h"
#include "platform/registry/Registry.h"
#include "platform/vcl/Dialogs.h"

#include <cctype>
#include <functional>

CCounterLifeSpan::~CCounterLifeSpan() = default;

namespace {

// A block read whole is at least `bytes` long.
bool BlockHolds(int db, int bytes)
{
    std::vector<uint16_t> words(size_t(bytes) / 2);
    int length = int(words.size());
    return ReadDB(db, words.data(), &length, 0) && length >= bytes / 2;
}

constexpr int ImqBytes = 4 * CCounterLifeSpan::ImqValues;

void PutDword(std::vector<uint8_t>& image, int address, uint32_t value)
{
    for (int i = 0; i < 4; ++i) image[size_t(address + i)] = uint8_t(value >> (24 - 8 * i));
}

}  // namespace

CCounterLifeSpan::CCounterLifeSpan()
    : buffer_(Bytes, 0),
      imq_(size_t(ImqBytes), 0),
      readFailures_(std::make_unique<plcmsg::CFailureStreak>(
          plcmsg::CFailureStreak::TOnGuiThread::OncePerStreak))
{
    if (!BlockHolds(DB, Bytes))
        vcl::Dialogs::MessageBox(build::kLifespanShortBlock, build::kLifespanShortBlockCaption,
                                 vcl::MB_OK);
    if (ImqValues > 0 && !BlockHolds(ImqDB, build::kLifespanImqBytes))
        vcl::Dialogs::MessageBox("Unable to read DB19. Size must > 1200 Double Word!",
                                 "Counter Life Span - DB19 Read", vcl::MB_OK);
    ReadCounters();
    if (ImqValues > 0) ReadIMQData();
    LoadSettings();
    if (ImqValues > 0) WriteIMQData();
}

// The block's first image.size() bytes into the image; the image stays as it was when the read
// fails. A block shorter than the image is a failed read: the counters past its end are not in
// it, and zeros in their place would be saved over the registry's copy at the next save and
// lower the counters shown. DB18's failures are told once per streak (the master timer reads it
// every second), DB19's each time (only the start and the manual mode read it).
bool CCounterLifeSpan::ReadBlock(int db, std::vector<uint8_t>& image, const char* failure,
                                 bool everyFailure)
{
    const bool startWaits = plcstartup::AwaitingLink();
    std::vector<uint16_t> words(image.size() / 2);
    int length = int(words.size());
    if (!ReadDB(db, words.data(), &length, 0) || length < int(words.size())) {
        if (db == DB && !everyFailure)
            readFailures_->Failed(failure, "Lifespan Counter - ReadCounter", startWaits);
        else
            vcl::Dialogs::MessageBox(failure, "Lifespan Counter - ReadCounter", vcl::MB_OK);
        return false;
    }
    if (db == DB) readFailures_->Succeeded();
    for (int w = 0; w < length; ++w) {
        image[size_t(2 * w)] = uint8_t(words[size_t(w)] >> 8);
        image[size_t(2 * w + 1)] = uint8_t(words[size_t(w)]);
    }
    return true;
}

bool CCounterLifeSpan::ReadCounters()
{
    return ReadBlock(DB, buffer_, "Unable to read LifeSpan Counter DB18!!", false);
}

bool CCounterLifeSpan::ReadCountersAsked()
{
    return ReadBlock(DB, buffer_, "Unable to read LifeSpan Counter DB18!!", true);
}

bool CCounterLifeSpan::ReadIMQData()
{
    if (ImqValues == 0) return false;
    return ReadBlock(ImqDB, imq_, "Unable to read LifeSpan Counter DB19!!", false);
}

// The IMQ values' words alone: the rest of DB19 is the soft PLC's.
bool CCounterLifeSpan::WriteIMQData()
{
    if (ImqValues == 0) return false;
    std::vector<uint16_t> words(size_t(ImqBytes) / 2);
    for (size_t w = 0; w < words.size(); ++w)
        words[w] = uint16_t(imq_[2 * w] << 8 | imq_[2 * w + 1]);
    if (WriteVals('D', 0, ImqDB, int(words.size()), words.data())) return true;
    vcl::Dialogs::MessageBox("Unable to write LifeSpan Counter DB19!!",
                             "Lifespan Counter - WriteCounter", vcl::MB_OK);
    return false;
}

uint32_t CCounterLifeSpan::GetIMQData(int n) const
{
    if (n < 1 || n > ImqValues) return 0;
    const size_t a = size_t(4 * (n - 1));
    return uint32_t(imq_[a]) << 24 | uint32_t(imq_[a + 1]) << 16 | uint32_t(imq_[a + 2]) << 8 |
           imq_[a + 3];
}

// Only the value's own double word goes to the soft PLC, in one locked call.
void CCounterLifeSpan::SetIMQData(int n, int value)
{
    if (!Activated || n < 1 || n > ImqValues || !ReadIMQData()) return;
    const int address = 4 * (n - 1);
    PutDword(imq_, address, uint32_t(value));
    const uint16_t words[2] = {uint16_t(uint32_t(value) >> 16), uint16_t(value)};
    const uint16_t mask[2] = {0xFFFF, 0xFFFF};
    if (!WriteMasked('D', address / 2, ImqDB, 2, words, mask))
        vcl::Dialogs::MessageBox("Unable to write LifeSpan Counter DB19!!",
                                 "Lifespan Counter - WriteCounter", vcl::MB_OK);
}

uint32_t CCounterLifeSpan::Dword(int address) const
{
    if (address < 0 || address + 4 > Bytes) return 0;
    return uint32_t(buffer_[size_t(address)]) << 24 | uint32_t(buffer_[size_t(address + 1)]) << 16 |
           uint32_t(buffer_[size_t(address + 2)]) << 8 | buffer_[size_t(address + 3)];
}

int CCounterLifeSpan::TestProbeAddress(int n) { return n >= 1 && n <= 8 ? 4 * (n - 1) : -1; }
int CCounterLifeSpan::SorterChuteAddress(int n) { return n >= 1 && n <= 4 ? 4 * (n + 7) : -1; }
int CCounterLifeSpan::OtherAddress(unsigned n)
{
    if (n < 1 || n > unsigned(OtherCounters)) return -1;
    return n <= 12 ? int(4 * n + 92) : int(4 * n + 140);
}
int CCounterLifeSpan::ActualAddress(int n) { return n >= 1 && n <= 12 ? 4 * (n + 11) : -1; }
int CCounterLifeSpan::ActualOtherAddress(unsigned n)
{
    if (n < 1 || n > unsigned(OtherCounters)) return -1;
    return n <= 12 ? int(4 * n + 140) : int(4 * n + 1248);
}
int CCounterLifeSpan::CurrentAddress(TLifespanKind kind, int n)
{
    switch (kind) {
        case TLifespanKind::TestProbe:
            return TestProbeAddress(n);
        case TLifespanKind::SorterChute:
            return SorterChuteAddress(n);
        case TLifespanKind::Other:
            return n < 1 ? -1 : OtherAddress(unsigned(n));
    }
    return -1;
}

uint32_t CCounterLifeSpan::Get(int address, int n, int& last)
{
    if (!Activated || address < 0) return 0;
    const bool again = n == last;
    last = n;
    if (again && !ReadCounters()) return 0;
    return Dword(address);
}

uint32_t CCounterLifeSpan::GetTestProbeCounter(int n)
{
    return Get(TestProbeAddress(n), n, lastProbe_);
}
uint32_t CCounterLifeSpan::GetSorterChuteCounter(int n)
{
    return Get(SorterChuteAddress(n), n, lastChute_);
}
uint32_t CCounterLifeSpan::GetOtherCounter(unsigned n)
{
    return Get(OtherAddress(n), int(n), lastOther_);
}
uint32_t CCounterLifeSpan::GetActualCounter(int n) { return Get(ActualAddress(n), n, lastActual_); }
uint32_t CCounterLifeSpan::GetActualOtherCounter(unsigned n)
{
    return Get(ActualOtherAddress(n), int(n), lastActualOther_);
}

void CCounterLifeSpan::Store(int address, uint32_t value) { PutDword(buffer_, address, value); }

// Only the counter's own double word goes to the soft PLC, in one locked call: whatever it counts
// on the other tools meanwhile stays counted.
bool CCounterLifeSpan::Set(int address, int value)
{
    if (!Activated || address < 0 || !ReadCounters()) return false;
    Store(address, uint32_t(value));
    const uint16_t words[2] = {uint16_t(uint32_t(value) >> 16), uint16_t(value)};
    const uint16_t mask[2] = {0xFFFF, 0xFFFF};
    if (WriteMasked('D', address / 2, DB, 2, words, mask)) return true;
    vcl::Dialogs::MessageBox("Unable to write LifeSpan Counter DB18!!",
                             "Lifespan Counter - WriteCounter", vcl::MB_OK);
    return false;
}

bool CCounterLifeSpan::SetTestProbeCounter(int n, int value)
{
    return Set(CurrentAddress(TLifespanKind::TestProbe, n), value);
}
bool CCounterLifeSpan::SetSorterChuteCounter(int n, int value)
{
    return Set(CurrentAddress(TLifespanKind::SorterChute, n), value);
}
bool CCounterLifeSpan::SetOtherCounter(unsigned n, int value)
{
    return Set(OtherAddress(n), value);
}

uint32_t CCounterLifeSpan::GetCounter(TLifespanKind kind, int n)
{
    switch (kind) {
        case TLifespanKind::TestProbe:
            return GetTestProbeCounter(n);
        case TLifespanKind::SorterChute:
            return GetSorterChuteCounter(n);
        case TLifespanKind::Other:
            return n < 1 ? 0 : GetOtherCounter(unsigned(n));
    }
    return 0;
}

uint32_t CCounterLifeSpan::GetAccumulated(TLifespanKind kind, int n)
{
    switch (kind) {
        case TLifespanKind::TestProbe:
            return GetActualCounter(n);
        case TLifespanKind::SorterChute:
            return n < 1 || n > 4 ? 0 : GetActualCounter(n + 8);
        case TLifespanKind::Other:
            return n < 1 ? 0 : GetActualOtherCounter(unsigned(n));
    }
    return 0;
}

// Through the kind's own setter, so every write of a current counter takes one road.
bool CCounterLifeSpan::ResetCounter(TLifespanKind kind, int n)
{
    switch (kind) {
        case TLifespanKind::TestProbe:
            return SetTestProbeCounter(n, 0);
        case TLifespanKind::SorterChute:
            return SetSorterChuteCounter(n, 0);
        case TLifespanKind::Other:
            return SetOtherCounter(n < 1 ? 0u : unsigned(n), 0);
    }
    return false;
}

uint32_t* CCounterLifeSpan::Limit(TLifespanKind kind, int n)
{
    switch (kind) {
        case TLifespanKind::TestProbe:
            return n >= 1 && n <= 8 ? &TestProbeCounterLimit[size_t(n - 1)] : nullptr;
        case TLifespanKind::SorterChute:
            return n >= 1 && n <= 4 ? &SorterChuteCounterLimit[size_t(n - 1)] : nullptr;
        case TLifespanKind::Other:
            return n >= 1 && n <= OtherCounters ? &OtherLifeSpanCounterLimit[size_t(n - 1)]
                                                : nullptr;
    }
    return nullptr;
}

// A limit of 0 is no limit, and its counter is not even read. `percent` 100 is the limit itself.
bool CCounterLifeSpan::Over(uint32_t limit, TLifespanKind kind, int n, uint64_t percent)
{
    if (limit == 0) return false;
    const uint64_t threshold = uint64_t(limit) * percent / 100;
    return uint64_t(GetCounter(kind, n)) > threshold;
}

bool CCounterLifeSpan::Reached(TLifespanKind kind, int n, uint64_t percent)
{
    const uint32_t* limit = Limit(kind, n);
    return limit && Over(*limit, kind, n, percent);
}

// The catalogue's walks ask by kind; each kind has its own pair of predicates.
bool CCounterLifeSpan::IsLimitReached(TLifespanKind kind, int n)
{
    switch (kind) {
        case TLifespanKind::TestProbe:
            return IsTestProbeLimitReached(n);
        case TLifespanKind::SorterChute:
            return IsSorterChuteLimitReached(n);
        case TLifespanKind::Other:
            return IsOtherLimitReached(n);
    }
    return false;
}
bool CCounterLifeSpan::IsPercentReached(TLifespanKind kind, int n, unsigned percent)
{
    switch (kind) {
        case TLifespanKind::TestProbe:
            return IsTestProbePercentReached(n, percent);
        case TLifespanKind::SorterChute:
            return IsSorterChutePercentReached(n, percent);
        case TLifespanKind::Other:
            return IsOtherPercentReached(n, percent);
    }
    return false;
}
bool CCounterLifeSpan::IsTestProbeLimitReached(int n)
{
    return Reached(TLifespanKind::TestProbe, n, 100);
}
bool CCounterLifeSpan::IsSorterChuteLimitReached(int n)
{
    return Reached(TLifespanKind::SorterChute, n, 100);
}
bool CCounterLifeSpan::IsOtherLimitReached(int n) { return Reached(TLifespanKind::Other, n, 100); }
bool CCounterLifeSpan::IsTestProbePercentReached(int n, unsigned percent)
{
    return Reached(TLifespanKind::TestProbe, n, percent);
}
bool CCounterLifeSpan::IsSorterChutePercentReached(int n, unsigned percent)
{
    return Reached(TLifespanKind::SorterChute, n, percent);
}
bool CCounterLifeSpan::IsOtherPercentReached(int n, unsigned percent)
{
    return Reached(TLifespanKind::Other, n, percent);
}

bool CCounterLifeSpan::ParseLimit(const AnsiString& text, uint32_t& value)
{
    size_t first = text.find_first_not_of(' ');
    if (first == AnsiString::npos) return false;
    const size_t last = text.find_last_not_of(' ');
    uint64_t v = 0;
    for (size_t i = first; i <= last; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!std::isdigit(c)) return false;
        v = v * 10 + (c - '0');
        if (v > 0xFFFFFFFFull) return false;
    }
    value = uint32_t(v);
    return true;
}

// The soft PLC may have counted on while the program was down, and counts on while the copy goes
// back: the saved value only lifts a counter that holds less, by the difference, so both the
// count made before the read and one made after it are kept.
bool CCounterLifeSpan::Restore(int address, uint32_t saved)
{
    uint16_t words[2] = {};
    // An unreadable block writes nothing; its read box has been shown.
    if (!ReadVals('D', address / 2, DB, 2, words)) return true;
    const uint32_t now = uint32_t(words[0]) << 16 | words[1];
    if (now >= saved) {
        Store(address, now);
        return true;
    }
    unsigned result = 0;
    if (!AddDword(DB, address, saved - now, &result)) return false;
    Store(address, result);
    return true;
}

bool CCounterLifeSpan::Activate()
{
    Activated = true;
    const bool read = ReadCounters();
    const bool loaded = LoadSettings();
    Activated = true;
    return read && loaded;
}

namespace {

AnsiString N(const char* stem, int n) { return stem + std::to_string(n); }

// One value of the settings group: a head value (the switch or a level), a limit, a saved
// counter at its DB18 address or an IMQ value (1 to ImqValues) of DB19.
struct TSetting {
    AnsiString name;
    bool* flag = nullptr;
    int* level = nullptr;
    uint32_t* limit = nullptr;
    int address = -1;
    int imq = 0;
};

}  // namespace

// The group's values in the order they are read and written (190 in the primary, 243 in the
// variant).
static std::vector<TSetting> Settings(CCounterLifeSpan& s)
{
    std::vector<TSetting> out;
    out.push_back({"Activated", &s.Activated});
    out.push_back({"SetLimitPasswordLevel", nullptr, &s.SetLimitPasswordLevel});
    out.push_back({"ResetErrorPasswordLevel", nullptr, &s.ResetErrorPasswordLevel});
    if (build::kLifespanResetCounterLevel)
        out.push_back({"ResetCounterPasswordLevel", nullptr, &s.ResetCounterPasswordLevel});
    const auto limits = [&](const char* stem, TLifespanKind kind, int count) {
        for (int n = 1; n <= count; ++n)
            out.push_back({N(stem, n), nullptr, nullptr, s.Limit(kind, n)});
    };
    const auto saved = [&](const char* stem, int count, const std::function<int(int)>& address) {
        for (int n = 1; n <= count; ++n)
            out.push_back({N(stem, n), nullptr, nullptr, nullptr, address(n)});
    };
    limits("TestProbeCounterLimit", TLifespanKind::TestProbe, 8);
    limits("SorterChuteCounterLimit", TLifespanKind::SorterChute, 4);
    saved("TestProbeCounterSave", 8, CCounterLifeSpan::TestProbeAddress);
    saved("SorterChuteCounterSave", 4, CCounterLifeSpan::SorterChuteAddress);
    saved("ActualCounterSave", 12, CCounterLifeSpan::ActualAddress);
    const int others = CCounterLifeSpan::OtherCounters;
    limits("OtherLifeSpanCounterLimit", TLifespanKind::Other, others);
    saved("OtherCounterSave", others,
          [](int n) { return CCounterLifeSpan::OtherAddress(unsigned(n)); });
    saved("ActualOtherCounterSave", others,
          [](int n) { return CCounterLifeSpan::ActualOtherAddress(unsigned(n)); });
    for (int n = 1; n <= CCounterLifeSpan::ImqValues; ++n)
        out.push_back({N("IMQData", n) + "Value", nullptr, nullptr, nullptr, -1, n});
    return out;
}

// Limits and counters are kept as the registry's 32-bit integers, so every unsigned value
// survives the trip (one above 2147483647 stands there as a negative integer).
bool CCounterLifeSpan::LoadSettings()
{
    bool ok = true;
    try {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        if (!reg.OpenKey(RegistryKey, true)) return false;
        for (const TSetting& v : Settings(*this)) {
            const bool exists = reg.ValueExists(v.name);
            if (v.flag) {
                if (exists)
                    *v.flag = reg.ReadBool(v.name);
                else
                    reg.WriteBool(v.name, *v.flag);
            } else if (v.level) {
                if (exists)
                    *v.level = reg.ReadInteger(v.name);
                else
                    reg.WriteInteger(v.name, *v.level);
            } else if (!exists) {
                reg.WriteInteger(v.name, 0);
            } else if (v.imq) {
                // The IMQ values are the machine's set-up, not counts: kept whatever the switch.
                PutDword(imq_, 4 * (v.imq - 1), uint32_t(reg.ReadInteger(v.name)));
            } else if (Activated) {
                const uint32_t value = uint32_t(reg.ReadInteger(v.name));
                if (v.limit)
                    *v.limit = value;
                else
                    ok = Restore(v.address, value) && ok;
            }
        }
        reg.CloseKey();
        if (!ok)
            vcl::Dialogs::MessageBox("Unable to write LifeSpan Counter DB18!!",
                                     "Lifespan Counter - WriteCounter", vcl::MB_OK);
        return ok;
    } catch (const std::exception&) {
        return false;
    }
}

bool CCounterLifeSpan::SaveSettings()
{
    const bool read = ReadCounters();
    try {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        if (!reg.OpenKey(RegistryKey, true)) return false;
        for (const TSetting& v : Settings(*this)) {
            if (v.flag)
                reg.WriteBool(v.name, *v.flag);
            else if (v.level)
                reg.WriteInteger(v.name, *v.level);
            else if (v.limit)
                reg.WriteInteger(v.name, int(*v.limit));
            else if (v.imq)
                reg.WriteInteger(v.name, int(GetIMQData(v.imq)));
            else if (read)
                reg.WriteInteger(v.name, int(Dword(v.address)));
        }
        reg.CloseKey();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
