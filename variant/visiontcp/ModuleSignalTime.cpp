/*
 * Holds two signal terms and a label for each timer in fixed tables and mirrors them to one
 * registry key. A single list of rows ties each value name to the address of its field, and both
 * load and save run over that list, so the names used for reading and writing cannot drift apart.
 * The numeric setters and getters share one range-checked pair of helpers. A changed value is
 * written out at once, together with all the others, and the destructor saves once more.
 */
#include "visiontcp/ModuleSignalTime.h"

#include "platform/registry/RegistryRecord.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/UITypes.h"

namespace {

// Has to pass before a table is indexed. The numbers count from 1, so row 0 and column 0 of the
// tables stay unused and timer 24 is the last valid column.
bool InRange(std::uint16_t input, std::uint16_t timer)
{
    return input >= 1 && input <= 2 && timer >= 1 && timer <= CModuleSignalTimeMeasurement::kTimers;
}

}  // namespace

// Writes what the fields hold at this moment over the key, so a value edited in the registry since
// the last load is replaced. A failure shows the message box even here.
CModuleSignalTimeMeasurement::~CModuleSignalTimeMeasurement() { SaveRegistry(); }

bool CModuleSignalTimeMeasurement::LoadRegistry() { return Walk(false); }

bool CModuleSignalTimeMeasurement::SaveRegistry() { return Walk(true); }

bool CModuleSignalTimeMeasurement::Walk(bool save)
{
    using registry::Missing;
    using registry::Row;
    // The rows hold pointers into this object and are rebuilt on each call. Input 2, timer 5 gives
    // "PNInput2Selection5" for edge_[2][5], for example.
    registry::Rows<> rows;
    for (int i = 1; i <= 2; ++i) {
        const AnsiString in = IntToStr(i);
        for (int j = 1; j <= kTimers; ++j) {
            const AnsiString t = IntToStr(j);
            rows.emplace_back("PNInput" + in + "Selection" + t, &edge_[i][j], Missing::WriteDefault,
                              0);
            rows.emplace_back("IMQInput" + in + "Selection" + t, &area_[i][j],
                              Missing::WriteDefault, 0);
            rows.emplace_back("IMQInput" + in + "Bytes" + t, &byte_[i][j], Missing::WriteDefault,
                              0);
            rows.emplace_back("IMQInput" + in + "Bits" + t, &bit_[i][j], Missing::WriteDefault, 0);
            rows.emplace_back("IMQDataValue" + in + "Selection" + t, &data_[i][j],
                              Missing::WriteDefault, 0);
            // The name carries no input number, so both passes over the inputs add the same label
            // row: 288 rows stand for 264 different values.
            const AnsiString label = "ModuleTimeSignalDescription" + t;
            rows.emplace_back(label, &labels_[j], Missing::WriteDefault, label);
        }
    }
    bool ok = registry::WithKey(HKEY_LOCAL_MACHINE, RegistryKey, [&](TRegistry& reg) {
        if (save)
            registry::SaveRows(reg, rows);
        else
            registry::LoadRows(reg, rows);
    });
    if (!ok)
        vcl::Dialogs::MessageBox("Application's registry not properly set up !",
                                 save ? "CModuleSignalTimeMeasurement - Save Registry"
                                      : "CModuleSignalTimeMeasurement - Load Registry",
                                 vcl::MB_OK);
    return ok;
}

void CModuleSignalTimeMeasurement::Set(Table& table, std::uint16_t input, std::uint16_t timer,
                                       std::uint16_t value)
{
    // The range test comes first because the comparison already indexes the table. The value
    // itself is not limited here, so a caller may store 65535 for "no selection". An unchanged
    // value returns before the registry is touched.
    if (!InRange(input, timer) || table[input][timer] == value) return;
    table[input][timer] = value;
    SaveRegistry();
}

std::uint16_t CModuleSignalTimeMeasurement::Get(const Table& table, std::uint16_t input,
                                                std::uint16_t timer)
{
    return InRange(input, timer) ? table[input][timer] : 0;
}

void CModuleSignalTimeMeasurement::SetPNInputSelection(std::uint16_t input, std::uint16_t timer,
                                                       std::uint16_t value)
{
    Set(edge_, input, timer, value);
}

void CModuleSignalTimeMeasurement::SetIMQInputSelection(std::uint16_t input, std::uint16_t timer,
                                                        std::uint16_t value)
{
    Set(area_, input, timer, value);
}

void CModuleSignalTimeMeasurement::SetIMQInputBytes(std::uint16_t input, std::uint16_t timer,
                                                    std::uint16_t value)
{
    Set(byte_, input, timer, value);
}

void CModuleSignalTimeMeasurement::SetIMQInputBits(std::uint16_t input, std::uint16_t timer,
                                                   std::uint16_t value)
{
    Set(bit_, input, timer, value);
}

void CModuleSignalTimeMeasurement::SetModuleTimeSignalDescription(std::uint16_t timer,
                                                                  const AnsiString& label)
{
    // Labels have one index only, so the timer is tested here rather than by InRange, again before
    // the array is read.
    if (timer < 1 || timer > kTimers || labels_[timer] == label) return;
    labels_[timer] = label;
    SaveRegistry();
}

std::uint16_t CModuleSignalTimeMeasurement::GetPNInputSelection(std::uint16_t input,
                                                                std::uint16_t timer) const
{
    return Get(edge_, input, timer);
}

std::uint16_t CModuleSignalTimeMeasurement::GetIMQInputSelection(std::uint16_t input,
                                                                 std::uint16_t timer) const
{
    return Get(area_, input, timer);
}

std::uint16_t CModuleSignalTimeMeasurement::GetIMQInputBytes(std::uint16_t input,
                                                             std::uint16_t timer) const
{
    return Get(byte_, input, timer);
}

std::uint16_t CModuleSignalTimeMeasurement::GetIMQInputBits(std::uint16_t input,
                                                            std::uint16_t timer) const
{
    return Get(bit_, input, timer);
}

AnsiString CModuleSignalTimeMeasurement::GetModuleTimeSignalDescription(std::uint16_t timer) const
{
    return timer >= 1 && timer <= kTimers ? labels_[timer] : AnsiString();
}
