/*
 * Keeps a local image of DB53 and answers words, double words and handshake bits from it.
 * RefreshDB53 replaces the image under the exclusive lock, while the getters copy one value from
 * it into an atomic slot under the shared lock and return that slot. The Activated switch and the
 * label texts come from the registry.
 */
#include "plc/PLCReadDB53.h"

#include "plc/BlockMessage.h"
#include "plc/RegistryValues.h"
#include "plc/StartUpOwed.h"

#include <mutex>

CPLCReadDB53::CPLCReadDB53()
{
    // The default labels must stand before LoadSettings, which passes them to ReadOrCreate as the
    // starting values.
    for (int n = 0; n < UserLabels; ++n) {
        UserWordLabels[n] = "Label Word" + std::to_string(n);
        UserBoolLabels[n] = "Label Bool" + std::to_string(n);
    }
    DB53 = std::make_unique<CPLCDataBlock>(53, MaxWords, 0);
    RefreshDB53();
    LoadSettings();
}

CPLCReadDB53::~CPLCReadDB53() = default;

bool CPLCReadDB53::RefreshDB53()
{
    // Sampled before the read, so a failure is judged by the state in which the read began.
    const bool startWaits = plcstartup::AwaitingLink();
    bool ok;
    {
        std::unique_lock lock(lock_);
        ok = DB53->Read();
    }
    if (ok)
        readFailures_.Succeeded();
    else
        readFailures_.Failed("Unable to read user timers DB53!!", "CPLCReadDB53 - ReadCounter",
                             startWaits);
    return ok;
}

int CPLCReadDB53::GetWord(int index)
{
    if (index < 0 || index >= WordSlots) return 0;
    std::shared_lock lock(lock_);
    // In a full block of 320 bytes index 149 is the word at 318, the last one that fits.
    if (Activated && WordAddress(index) <= DB53->MaxWordIndex)
        DB53Words[index] = DB53->GetDataWord(WordAddress(index));
    return DB53Words[index];
}

int CPLCReadDB53::GetDword(int index)
{
    if (index < 0 || index >= WordSlots) return 0;
    std::shared_lock lock(lock_);
    // Double words run out sooner: index 74 lies at 316 and still fits, index 75 at 320 does not
    // and answers the slot, which GetWord(75) may have filled.
    if (Activated && DwordAddress(index) <= DB53->MaxDwordIndex)
        DB53Words[index] = int32_t(DB53->GetDataDword(DwordAddress(index)));
    return DB53Words[index];
}

bool CPLCReadDB53::GetHandshakeBit(int group, uint8_t mask)
{
    // Clearing the lowest set bit must leave nothing: 0x08 & 0x07 is 0 and passes, 0x0C & 0x0B is
    // 0x08 and is refused. Zero would pass that test, so it is checked separately.
    if (group < 0 || group >= BitGroups || mask == 0 || (mask & (mask - 1)) != 0) return false;
    std::atomic<bool>& slot = DB53Bits[group][IPLCDataExchange::ConvertEnumPLCBitToUInt(mask)];
    std::shared_lock lock(lock_);
    if (Activated && BitByte(group) <= DB53->MaxByteIndex)
        slot = DB53->GetDataBit(BitByte(group), EnumPLCBit(mask));
    return slot;
}

// The result tells of the registry load alone; a failed refresh goes only to the failure streak.
bool CPLCReadDB53::Activate()
{
    Activated = true;
    RefreshDB53();
    return LoadSettings();
}

bool CPLCReadDB53::LoadSettings()
{
    return plcreg::WithKey(HKEY_LOCAL_MACHINE, RegistryKey, [this](TRegistry& reg) {
        bool activated = Activated;
        plcreg::ReadOrCreate(reg, "Activated", activated);
        Activated = activated;
        for (int n = 0; n < UserLabels; ++n) {
            plcreg::ReadOrCreate(reg, "LabelWord" + std::to_string(n), UserWordLabels[n]);
            plcreg::ReadOrCreate(reg, "LabelBool" + std::to_string(n), UserBoolLabels[n]);
        }
    });
}

bool CPLCReadDB53::SaveSettings()
{
    return plcreg::WithKey(HKEY_LOCAL_MACHINE, RegistryKey, [this](TRegistry& reg) {
        reg.WriteBool("Activated", Activated);
        for (int n = 0; n < UserLabels; ++n) {
            reg.WriteString("LabelWord" + std::to_string(n), UserWordLabels[n]);
            reg.WriteString("LabelBool" + std::to_string(n), UserBoolLabels[n]);
        }
    });
}
