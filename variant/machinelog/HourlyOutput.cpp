/*
 * Keeps 24 hourly samples of a PLC output counter and stores them in the registry. The constructor
 * loads the slots and the destructor saves them. Both getters read the data block first, which
 * also overwrites the current hour's slot, and then answer from the table.
 */
#include "machinelog/HourlyOutput.h"

#include "core/Exception.h"
#include "platform/registry/RegistryRecord.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "plc/PLCDataBlock.h"

namespace {

registry::Rows<> SlotRows(std::array<std::uint32_t, 24>& slots)
{
    registry::Rows<> rows;
    for (std::size_t h = 0; h < slots.size(); ++h)
        rows.push_back(
            {"TotalOutputHourly" + std::to_string(h), &slots[h], registry::Missing::WriteMember});
    return rows;
}

}  // namespace

CHourlyOutput::CHourlyOutput()
{
    registry::WithKey(HKEY_LOCAL_MACHINE, RegistryKey,
                      [this](TRegistry& reg) { registry::LoadRows(reg, SlotRows(Slots)); });
}

CHourlyOutput::~CHourlyOutput() { Save(); }

bool CHourlyOutput::Save() const
{
    // The rows carry writable pointers, so this const method hands them a local copy of the table.
    auto slots = Slots;
    return registry::WithKey(HKEY_LOCAL_MACHINE, RegistryKey, [&slots](TRegistry& reg) {
        registry::SaveRows(reg, SlotRows(slots));
    });
}

bool CHourlyOutput::ReadPLCCounters()
{
    if (!FDB59) FDB59 = std::make_unique<CPLCDataBlock>(kStatsBlock, 64, 0);
    if (!FDB59->Read()) return false;
    try {
        TestTime = FDB59->GetDataWord(4);
        Counter6 = FDB59->GetDataDword(6);
        TotalOutput = FDB59->GetDataDword(10);
        Counter14 = FDB59->GetDataDword(14);
    } catch (const EException&) {
        // A throw midway could leave new and old figures mixed, so all four go to 0; the slots are
        // not touched.
        TestTime = 0;
        Counter6 = TotalOutput = Counter14 = 0;
        return false;
    }
    Word hour, minute, second, ms;
    DecodeTime(Now(), hour, minute, second, ms);
    Slots[hour % 24] = TotalOutput;
    return true;
}

unsigned CHourlyOutput::GetHourlyTotalOutput(unsigned hour)
{
    if (!ReadPLCCounters() || hour > 23) return 0;
    return Slots[hour];
}

unsigned CHourlyOutput::GetHourlyOutput(unsigned hour)
{
    if (!ReadPLCCounters() || hour > 23) return 0;
    // With 500 in slot 9 and 620 in slot 10, hour 10 gives 120.
    const std::uint32_t before = Slots[hour == 0 ? 23 : hour - 1];
    return Slots[hour] > before ? Slots[hour] - before : 0;
}
