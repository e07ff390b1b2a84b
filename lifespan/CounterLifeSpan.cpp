#include "lifespan/CounterLifeSpan.h"

#include "platform/plc32/Plc32.h"
#include "platform/registry/Registry.h"
#include "platform/vcl/Dialogs.h"

CCounterLifeSpan::CCounterLifeSpan() : buffer_(Bytes, 0) {}

bool CCounterLifeSpan::ReadCounters()
{
    std::vector<uint16_t> words(Bytes / 2);
    int length = int(words.size());
    if (!ReadDB(DB, words.data(), &length, 0) || length <= 0) {
        vcl::Dialogs::MessageBox("Unable to read LifeSpan Counter DB18!!",
                                 "Lifespan Counter - ReadCounter", vcl::MB_OK);
        return false;
    }
    std::fill(buffer_.begin(), buffer_.end(), 0);
    for (int w = 0; w < length; ++w) {
        buffer_[size_t(2 * w)] = uint8_t(words[size_t(w)] >> 8);
        buffer_[size_t(2 * w + 1)] = uint8_t(words[size_t(w)]);
    }
    return true;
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
    if (n < 1 || n > 50) return -1;
    return n <= 12 ? int(4 * n + 92) : int(4 * n + 140);
}
int CCounterLifeSpan::ActualAddress(int n) { return n >= 1 && n <= 12 ? 4 * (n + 11) : -1; }
int CCounterLifeSpan::ActualOtherAddress(unsigned n)
{
    if (n < 1 || n > 50) return -1;
    return n <= 12 ? int(4 * n + 140) : int(4 * n + 1248);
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

void CCounterLifeSpan::Store(int address, uint32_t value)
{
    for (int i = 0; i < 4; ++i) buffer_[size_t(address + i)] = uint8_t(value >> (24 - 8 * i));
}

// The block is read first so the write carries the soft PLC's latest counts of every other tool.
void CCounterLifeSpan::Set(int address, int value)
{
    if (!Activated || address < 0 || !ReadCounters()) return;
    Store(address, uint32_t(value));
    WriteCounters();
}

void CCounterLifeSpan::SetTestProbeCounter(int n, int value) { Set(TestProbeAddress(n), value); }
void CCounterLifeSpan::SetSorterChuteCounter(int n, int value)
{
    Set(SorterChuteAddress(n), value);
}
void CCounterLifeSpan::SetOtherCounter(unsigned n, int value) { Set(OtherAddress(n), value); }

bool CCounterLifeSpan::WriteCounters()
{
    std::vector<uint16_t> words(Bytes / 2);
    for (size_t w = 0; w < words.size(); ++w)
        words[w] = uint16_t(buffer_[2 * w] << 8 | buffer_[2 * w + 1]);
    if (!WriteVals('D', 0, DB, int(words.size()), words.data())) {
        vcl::Dialogs::MessageBox("Unable to write LifeSpan Counter DB18!!",
                                 "Lifespan Counter - WriteCounter", vcl::MB_OK);
        return false;
    }
    return true;
}

bool CCounterLifeSpan::Activate()
{
    Activated = true;
    ReadCounters();
    LoadSettings();
    Activated = true;
    return WriteCounters();
}

namespace {
AnsiString N(const char* stem, size_t i) { return stem + std::to_string(i + 1); }
}  // namespace

// The registry copy of every current and accumulated counter, named after its tool, with the
// counter's place in DB18.
std::vector<std::pair<AnsiString, int>> CCounterLifeSpan::SavedCounters()
{
    std::vector<std::pair<AnsiString, int>> out;
    for (int n = 1; n <= 8; ++n)
        out.push_back({N("TestProbeCounter", size_t(n - 1)), TestProbeAddress(n)});
    for (int n = 1; n <= 4; ++n)
        out.push_back({N("SorterChuteCounter", size_t(n - 1)), SorterChuteAddress(n)});
    for (unsigned n = 1; n <= 50; ++n)
        out.push_back({N("OtherLifeSpanCounter", n - 1), OtherAddress(n)});
    for (int n = 1; n <= 12; ++n)
        out.push_back({N("ActualCounter", size_t(n - 1)), ActualAddress(n)});
    for (unsigned n = 1; n <= 50; ++n)
        out.push_back({N("ActualOtherCounter", n - 1), ActualOtherAddress(n)});
    return out;
}

bool CCounterLifeSpan::LoadSettings()
{
    try {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        if (!reg.OpenKey(RegistryKey, true)) return false;
        const auto flag = [&](const char* name, bool& v) {
            if (reg.ValueExists(name))
                v = reg.ReadBool(name);
            else
                reg.WriteBool(name, v);
        };
        const auto number = [&](const AnsiString& name, auto& v) {
            if (reg.ValueExists(name))
                v = decltype(v + 0)(uint32_t(reg.ReadInteger(name)));
            else
                reg.WriteInteger(name, int(v));
        };
        flag("Activated", Activated);
        number("SetLimitPasswordLevel", SetLimitPasswordLevel);
        number("ResetErrorPasswordLevel", ResetErrorPasswordLevel);
        number("ResetCounterPasswordLevel", ResetCounterPasswordLevel);
        for (size_t i = 0; i < TestProbeCounterLimit.size(); ++i)
            number(N("TestProbeCounterLimit", i), TestProbeCounterLimit[i]);
        for (size_t i = 0; i < SorterChuteCounterLimit.size(); ++i)
            number(N("SorterChuteCounterLimit", i), SorterChuteCounterLimit[i]);
        for (size_t i = 0; i < OtherLifeSpanCounterLimit.size(); ++i)
            number(N("OtherLifeSpanCounterLimit", i), OtherLifeSpanCounterLimit[i]);
        if (Activated) {
            for (const auto& [name, address] : SavedCounters()) {
                uint32_t v = Dword(address);
                number(name, v);
                Store(address, v);
            }
        }
        reg.CloseKey();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Limits are kept as the registry's 32-bit integers, so every unsigned limit survives the trip.
bool CCounterLifeSpan::SaveSettings()
{
    ReadCounters();
    try {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        if (!reg.OpenKey(RegistryKey, true)) return false;
        reg.WriteBool("Activated", Activated);
        reg.WriteInteger("SetLimitPasswordLevel", SetLimitPasswordLevel);
        reg.WriteInteger("ResetErrorPasswordLevel", ResetErrorPasswordLevel);
        reg.WriteInteger("ResetCounterPasswordLevel", ResetCounterPasswordLevel);
        for (size_t i = 0; i < TestProbeCounterLimit.size(); ++i)
            reg.WriteInteger(N("TestProbeCounterLimit", i), int(TestProbeCounterLimit[i]));
        for (size_t i = 0; i < SorterChuteCounterLimit.size(); ++i)
            reg.WriteInteger(N("SorterChuteCounterLimit", i), int(SorterChuteCounterLimit[i]));
        for (size_t i = 0; i < OtherLifeSpanCounterLimit.size(); ++i)
            reg.WriteInteger(N("OtherLifeSpanCounterLimit", i), int(OtherLifeSpanCounterLimit[i]));
        for (const auto& [name, address] : SavedCounters())
            reg.WriteInteger(name, int(Dword(address)));
        reg.CloseKey();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
