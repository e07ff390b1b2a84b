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
    if (!Activated || address < 0 || address + 4 > Bytes) return 0;
    return uint32_t(buffer_[size_t(address)]) << 24 | uint32_t(buffer_[size_t(address + 1)]) << 16 |
           uint32_t(buffer_[size_t(address + 2)]) << 8 | buffer_[size_t(address + 3)];
}

uint32_t CCounterLifeSpan::GetTestProbeCounter(int n) const
{
    return n >= 1 && n <= 8 ? Dword(4 * (n - 1)) : 0;
}
uint32_t CCounterLifeSpan::GetSorterChuteCounter(int n) const
{
    return n >= 1 && n <= 4 ? Dword(4 * (n + 7)) : 0;
}
uint32_t CCounterLifeSpan::GetOtherCounter(unsigned n) const
{
    if (n < 1 || n > 50) return 0;
    return Dword(n <= 12 ? int(4 * n + 92) : int(4 * n + 140));
}

bool CCounterLifeSpan::Activate()
{
    Activated = true;
    ReadCounters();
    const bool loaded = LoadSettings();
    Activated = true;
    return loaded;
}

namespace {
AnsiString N(const char* stem, size_t i) { return stem + std::to_string(i + 1); }
}  // namespace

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
        reg.CloseKey();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Limits are kept as the registry's 32-bit integers, so every unsigned limit survives the trip.
bool CCounterLifeSpan::SaveSettings()
{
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
        reg.CloseKey();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
