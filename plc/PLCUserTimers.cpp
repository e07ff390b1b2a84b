/*
 * Moves the twenty user timers between the members, the registry group and the DB50 image
 * exchanged with the soft PLC. Values come from the registry or the setup page into the members,
 * FillImage encodes them into the image, and a write sends it. One successful read of the block
 * must come before a write, which imageRead_ records. Block failures show a box, while registry
 * failures only show in the returned bool.
 */
#include "plc/PLCUserTimers.h"

#include "plc/BlockMessage.h"
#include "plc/RegistryValues.h"

namespace {
AnsiString N(int n) { return std::to_string(n); }

// The four S5TIME bases: 10 ms, 100 ms, 1 s and 10 s. Anything else would be ORed into the BCD
// digits of the count and give the soft PLC another time than the one shown.
bool ValidTimeBase(int value)
{
    return value == 0 || value == 4096 || value == 8192 || value == 12288;
}
}  // namespace

CPLCUserTimers::CPLCUserTimers() : DB50(std::make_unique<CPLCDataBlock>(50, Timers, 0))
{
    for (int n = 1; n <= Timers; ++n) {
        TimerSet[n] = 10;
        TimerLabel[n] = "Timer Label" + N(n - 1);
    }
    // The read comes first because LoadSettings lays the stored timers over the image it brought.
    // If the registry fails, FillImage is skipped and the image goes back as it was read.
    ReadDB50();
    LoadSettings();
    // A block that was never read would go out as zeros over the soft PLC's timers.
    if (imageRead_) WriteDB50();
}

CPLCUserTimers::~CPLCUserTimers() = default;

bool CPLCUserTimers::ReadDB50()
{
    const bool ok = DB50->Read();
    imageRead_ = imageRead_ || ok;
    if (!ok)
        plcmsg::ShowFailure("Unable to read DB50. Size must be > 20!",
                            "CPLCUserTimers - ReadCounter");
    return ok;
}

bool CPLCUserTimers::WriteDB50()
{
    const bool ok = imageRead_ && DB50->Write();
    if (!ok)
        plcmsg::ShowFailure("Unable to write user timers DB50!!", "CPLCUserTimers - WriteCounter");
    return ok;
}

int CPLCUserTimers::GetTimerSet(int timer) const
{
    return timer >= 1 && timer <= Timers ? TimerSet[timer] : 0;
}

void CPLCUserTimers::FillImage()
{
    for (int n = 1; n <= Timers; ++n) {
        // Addresses rise with n, so the first one past the block ends the loop and a shorter block
        // gets only the timers it holds.
        if (TimerAddress(n) > DB50->MaxWordIndex) break;
        // A count of 250 with base 4096 becomes 0x1250, which is 250 x 100 ms = 25 s.
        DB50->SetDataWord(TimerAddress(n),
                          IPLCDataExchange::MakeS5Time(unsigned(TimerSet[n]), TimeBase[n]));
    }
}

bool CPLCUserTimers::LoadSettings()
{
    const bool ok = plcreg::WithKey(HKEY_LOCAL_MACHINE, RegistryKey, [this](TRegistry& reg) {
        // Activated stands for the whole group: without it the current members are stored as the
        // first values, and FillImage still runs on them.
        if (!reg.ValueExists("Activated")) {
            WriteValues(reg);
            return;
        }
        Activated = reg.ReadBool("Activated");
        SetLimitPasswordLevel = reg.ReadInteger("SetLimitPasswordLevel");
        for (int n = 1; n <= Timers; ++n) TimerLabel[n] = reg.ReadString("TimerLabel" + N(n));
        for (int n = 1; n <= Timers; ++n) {
            const int base = reg.ReadInteger("TimeBase" + N(n));
            if (ValidTimeBase(base)) TimeBase[n] = uint16_t(base);  // else the default stays
        }
        for (int n = 1; n <= Timers; ++n) TimerSet[n] = reg.ReadInteger("TimerSet" + N(n));
    });
    if (ok) FillImage();
    return ok;
}

bool CPLCUserTimers::SaveSettings()
{
    return plcreg::WithKey(HKEY_LOCAL_MACHINE, RegistryKey,
                           [this](TRegistry& reg) { WriteValues(reg); });
}

void CPLCUserTimers::WriteValues(TRegistry& reg) const
{
    reg.WriteBool("Activated", Activated);
    reg.WriteInteger("SetLimitPasswordLevel", SetLimitPasswordLevel);
    for (int n = 1; n <= Timers; ++n) reg.WriteString("TimerLabel" + N(n), TimerLabel[n]);
    for (int n = 1; n <= Timers; ++n) reg.WriteInteger("TimeBase" + N(n), TimeBase[n]);
    for (int n = 1; n <= Timers; ++n) reg.WriteInteger("TimerSet" + N(n), TimerSet[n]);
}

bool CPLCUserTimers::SendTimers()
{
    // Must precede FillImage, since a read afterwards would replace the timers just put in.
    if (!imageRead_) imageRead_ = DB50->Read();
    if (imageRead_) {
        FillImage();
        if (DB50->Write()) return true;
    }
    plcmsg::ShowFailure("Unable to write user timers DB50!!", "CPLCUserTimers - WriteCounter");
    return false;
}

bool CPLCUserTimers::ApplyPage(const TPage& page)
{
    // Tested before Activated is assigned, to catch the change from off to on. The reload can set
    // Activated from the registry, so the page's values have to follow it.
    if (!Activated && page.Activated) LoadSettings();
    Activated = page.Activated;
    SetLimitPasswordLevel = page.SetLimitPasswordLevel;
    for (int n = 1; n <= Timers; ++n) {
        TimeBase[n] = ValidTimeBase(page.TimeBase[n]) ? page.TimeBase[n] : uint16_t(0);
        TimerSet[n] = page.TimerSet[n];
        TimerLabel[n] = page.TimerLabel[n];
    }
    const bool sent = !Activated || SendTimers();
    SaveSettings();
    return sent;
}
