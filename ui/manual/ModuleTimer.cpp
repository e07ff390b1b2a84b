/*
 * Keeps the display names of the module timers, and one on/off switch for cycle time reading, in
 * step with values under a key in HKEY_LOCAL_MACHINE. The constructor fills the array with
 * numbered placeholders and then loads, so each entry has text even if the registry cannot be
 * read. Loading takes the values that exist and creates the ones that do not, while saving
 * overwrites them all from memory. Timers are numbered from 1 in the registry names and from 0 in
 * the array, and that number alone ties a name to its timer.
 */
#include "ui/manual/ModuleTimer.h"

#include "core/BuildTraits.h"
#include "platform/registry/Registry.h"

#include <vector>

namespace {

// Built once on first use and then shared. Position is meaning: entry n-1 is the default for timer
// n, so new names belong at the end, since one put in the middle would shift all later ones.
const std::vector<AnsiString>& Defaults()
{
    static const std::vector<AnsiString> labels = [] {
        std::vector<AnsiString> l = {"Insertion1 Up/Down", "Insertion1 Rotary Turn",
                                     "Insertion2 Up/Down", "Insertion2 Rotary Turn",
                                     "Open Short1",        "Open Short2",
                                     "Open Short3",        "Polarity Vision1",
                                     "Polarity Vision2",   "Polarity Vision3",
                                     "3D/5S Vision",       "Top Vision",
                                     "Lens Height Vision", "Transfer In1",
                                     "Transfer In2",       "Transfer Out1",
                                     "Transfer Out2"};
        // The 17 names above make "Test1" timer 18.
        for (int i = 1; i <= 6; ++i) l.push_back("Test" + std::to_string(i));
        // Turn and Home alternate per turner: turner 1 has timers 24 and 25, turner 2 has 26 and
        // 27.
        for (int i = 1; i <= 6; ++i) {
            l.push_back("Turner" + std::to_string(i) + " Turn");
            l.push_back("Turner" + std::to_string(i) + " Home");
        }
        for (int i = 1; i <= 6; ++i) l.push_back("Precisor" + std::to_string(i));
        for (int i = 1; i <= 6; ++i) {
            l.push_back("Tape" + std::to_string(i) + " DownIndexUp");
            l.push_back("Tape" + std::to_string(i) + " DownUpIndex");
        }
        for (const char* s : {"ClearBin MT1", "ClearBin MT2", "ClearBin MT3", "Laser Mark"})
            l.push_back(s);
        for (const char* s : {"A1", "A2", "B1", "B2"}) {
            l.push_back(std::string("BinSorter") + s + " Sort");
            l.push_back(std::string("BinSorter") + s + " Purge");
        }
        for (const char* s : {"Color Vision A", "Color Vision B", "TablePreciserA1",
                              "TablePreciserA2", "TablePreciserA3", "TablePreciserA4"})
            l.push_back(s);
        for (int i = 1; i <= 4; ++i) {
            l.push_back("TopTurnerA" + std::to_string(i) + " Turn");
            l.push_back("TopTurnerA" + std::to_string(i) + " Home");
        }
        for (int i = 1; i <= 3; ++i) {
            l.push_back("Detape" + std::to_string(i) + " Part1");
            l.push_back("Detape" + std::to_string(i) + " Part2");
        }
        l.push_back("Top Vision 2");
        // These start at timer 87; the whole list ends at 114.
        for (int i = 1; i <= 10; ++i) l.push_back("High Yield Bin " + std::to_string(i));
        for (int i = 1; i <= 10; ++i) l.push_back("MultiBin A" + std::to_string(i));
        for (const char* s : {"Vision A1", "Vision A2", "Vision A3", "Vision A4", "Vision A5/B1",
                              "Vision A6/B2", "Vision A7/B3", "Vision A8/B4"})
            l.push_back(s);
        return l;
    }();
    return labels;
}

// Takes the number counted from 1, without padding: 7 gives "ModuleTimerLabel7". Loading and
// saving both build the name here, so they cannot drift apart.
AnsiString ValueName(int n) { return "ModuleTimerLabel" + std::to_string(n); }

constexpr const char* kCycleSwitch = "ActivateReadMcCycleTestTime";

}  // namespace

CModuleTimer::CModuleTimer()
{
    // Must come before LoadLabels, which falls back on these texts for timers beyond the default
    // list. The load's result is not looked at.
    for (int n = 1; n <= Timers; ++n) TimerLabel[size_t(n - 1)] = "TimerLabel " + std::to_string(n);
    LoadLabels();
}

// The main window keeps the one object for the whole run; labels reach the registry through
// SaveLabels, never from here.
CModuleTimer::~CModuleTimer() = default;

// False means the key did not open or an exception ended the loop; labels read up to that point
// stay in the array.
bool CModuleTimer::LoadLabels()
{
    try {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        // The true argument asks for the key to be created if it is missing.
        if (!reg.OpenKey(RegistryKey, true)) return false;
        for (int n = 1; n <= Timers; ++n) {
            const AnsiString name = ValueName(n);
            // An existing value wins over the default, so edited names survive. The size test
            // keeps the index inside the default list when there are more timers than names.
            if (reg.ValueExists(name))
                TimerLabel[size_t(n - 1)] = reg.ReadString(name);
            else
                reg.WriteString(name, n <= int(Defaults().size()) ? Defaults()[size_t(n - 1)]
                                                                  : TimerLabel[size_t(n - 1)]);
        }
        // Builds without the switch neither read nor create its value. Where it is missing, the
        // member's current state is stored.
        if (build::kModuleTimerCycleSwitch) {
            if (reg.ValueExists(kCycleSwitch))
                ActivateReadMcCycleTestTime = reg.ReadBool(kCycleSwitch);
            else
                reg.WriteBool(kCycleSwitch, ActivateReadMcCycleTestTime);
        }
        reg.CloseKey();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Writes every label, changed or not. If a write throws, the values before it are already stored
// and the result is false.
bool CModuleTimer::SaveLabels()
{
    try {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        if (!reg.OpenKey(RegistryKey, true)) return false;
        for (int n = 1; n <= Timers; ++n) reg.WriteString(ValueName(n), TimerLabel[size_t(n - 1)]);
        if (build::kModuleTimerCycleSwitch)
            reg.WriteBool(kCycleSwitch, ActivateReadMcCycleTestTime);
        reg.CloseKey();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void CModuleTimer::SetActivateReadMcCycleTestTime(bool on)
{
    // An unchanged switch costs no registry access. A real change saves all labels along with it,
    // and the new state stays in memory even if that save fails.
    if (ActivateReadMcCycleTestTime == on) return;
    ActivateReadMcCycleTestTime = on;
    SaveLabels();
}
