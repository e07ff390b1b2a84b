/*
 * Keeps the user, PC and special-feature values of DB52 in three places: cached slots, the block's
 * image and, for user values and special features, the registry. Setters fill the slot and, while
 * Activated, the image and a pending overlay; nothing reaches the soft PLC before
 * WriteUserSettings. Getters refresh the slot from the image while Activated. ReadUserSettings
 * replaces the image and lays the pending changes over it again, and only a successful write
 * clears them. lock_ covers image and overlay: shared for getters, exclusive for setters and
 * transfers.
 */
#include "plc/PLCUserSettings.h"

#include "plc/BlockMessage.h"
#include "core/BuildTraits.h"
#include "core/PasswordHash.h"
#include "plc/RegistryValues.h"
#include "plc/StartUpOwed.h"

#include <algorithm>
#include <mutex>

namespace {

// The masks are turned into slot indexes, so just one bit may be set. 0x08 & 0x07 is 0 and passes;
// 0x0C & 0x0B is 0x08 and is refused, as is 0.
bool SingleBit(uint8_t mask) { return mask != 0 && (mask & (mask - 1)) == 0; }

AnsiString N(int n) { return std::to_string(n); }

// Names of registry values, used alike under both keys; renaming them would orphan what is stored.
AnsiString WordValueName(int n) { return "DBW[ref+" + N(n) + "]"; }
AnsiString BitValueName(int group, int bit) { return "DBX[ref+" + N(group) + "][" + N(bit) + "]"; }

}  // namespace

CPLCUserSettings::CPLCUserSettings()
{
    // Set before LoadSettings, so that a label missing from the registry has a text to start from.
    for (int n = 0; n < UserLabels; ++n) {
        UserWordLabels[n] = "Label Word" + N(n);
        UserBoolLabels[n] = "Label Bool" + N(n);
    }
    // A block of no fixed length takes the soft PLC's, up to BlockWords, at its first read.
    DB52 = std::make_unique<CPLCDataBlock>(52, BlockWords, build::kUserSettingsFixedWords);
    if (build::kUserSettingsSpecialFeatures) {
        bool read;
        {
            // The lock's scope ends before the message, so an open box does not keep other threads
            // from the image.
            std::unique_lock lock(lock_);
            read = DB52->Read();
            imageRead_ = read;
        }
        if (!read)
            plcmsg::ShowFailure("Unable to read DB52. Size must > 267 WORD !",
                                "PLC User Setting - DB52 Read");
    }
    ReadUserSettings();
    LoadSettings();
    if (build::kUserSettingsSpecialFeatures) {
        // Has to be asked before the load, which creates missing values under this key. Without
        // the key, the first contents are taken from what the getters give, then stored.
        if (!KeyExists(SpecialFeatureKey)) DefaultSpecialFeatures();
        LoadSpecialFeatures();
    }
    // Sends what the loads put into the image. While the registry has the block switched off, the
    // loads change the slots alone and the image goes out as it was read.
    WriteUserSettings();
}

CPLCUserSettings::~CPLCUserSettings() = default;

bool CPLCUserSettings::ReadUserSettings()
{
    const bool startWaits = plcstartup::AwaitingLink();
    bool ok;
    {
        std::unique_lock lock(lock_);
        ok = DB52->Read();
        if (ok) {
            // Stays true when a later read fails: one good read is enough for WriteUserSettings to
            // send the image.
            imageRead_ = true;
            // Under the same lock as the read, so no getter can see the soft PLC's old values
            // where a newer change is still unsent.
            ReapplyPending();
        }
    }
    // Reported after the lock is released, so the reporting never holds up access to the image.
    if (ok)
        readFailures_.Succeeded();
    else
        readFailures_.Failed("Unable to read user PLC settings DB52!!",
                             "CPLCUserSettings - ReadCounter", startWaits);
    return ok;
}

bool CPLCUserSettings::WriteUserSettings()
{
    const bool startWaits = plcstartup::AwaitingLink();
    bool ok;
    {
        std::unique_lock lock(lock_);
        // Before the first good read the image holds nothing taken from the soft PLC, so the write
        // fails without being tried rather than overwrite the block.
        ok = imageRead_ && DB52->Write();
        if (ok) {
            // Cleared only after success and within the write's lock. A failed write leaves the
            // changes owed, and a setter cannot slip one in between the write and the clearing,
            // where it would be lost.
            pendingMask_.fill(0);
            pendingBits_.fill(0);
        }
    }
    if (ok)
        writeFailures_.Succeeded();
    else
        writeFailures_.Failed("Unable to write user PLC settings DB52!!",
                              "CPLCUserSettings - WriteCounter", startWaits);
    return ok;
}

bool CPLCUserSettings::Activate()
{
    Activated = true;
    ReadUserSettings();
    LoadSettings();
    // LoadSettings has just taken the flag from the registry, where it may still be false. This
    // sets it in memory only; SaveSettings stores it.
    Activated = true;
    return WriteUserSettings();
}

// ---- image access ----

int CPLCUserSettings::RefreshWord(std::atomic<int32_t>& slot, int address)
{
    // Callers hold the lock at least shared. Several getters may therefore store into one slot at
    // once, which is why the slots are atomic. While switched off, or before the block has a
    // length, the slot's own value is the answer.
    if (Activated && DB52->LengthWords > 0) slot = DB52->GetDataWord(address);
    return slot;
}

bool CPLCUserSettings::RefreshBit(std::atomic<bool>& slot, int byte, uint8_t mask)
{
    if (Activated && DB52->LengthWords > 0) slot = DB52->GetDataBit(byte, EnumPLCBit(mask));
    return slot;
}

// A block whose length comes from the soft PLC has none before its first good read: a value set
// meanwhile (the stored user values at a start without the soft PLC) waits as pending and goes
// into the image at that read.
void CPLCUserSettings::PutWord(int address, int value)
{
    // High byte at the lower address, as the block holds a word: 300 becomes 1 and 44. Only the
    // low 16 bits go out, so 70000 would be sent as 4464.
    const uint8_t bytes[2] = {uint8_t(uint16_t(value) >> 8), uint8_t(value)};
    if (DB52->LengthWords > 0) DB52->SetDataWord(address, uint16_t(value));
    // Noted as pending even when the image took the value: a read before the next write replaces
    // the image, and the change would be gone without this copy. The caller holds lock_
    // exclusively.
    for (int i = 0; i < 2; ++i) {
        pendingMask_[address + i] = 0xFF;
        pendingBits_[address + i] = bytes[i];
    }
}

void CPLCUserSettings::PutBit(int byte, uint8_t mask, bool value)
{
    if (DB52->LengthWords > 0) DB52->SetDataBit(byte, EnumPLCBit(mask), value);
    // The mask tells which bits are owed and pendingBits_ their values, so a cleared bit is owed
    // too. The other bits of the byte are not marked and keep following the soft PLC.
    pendingMask_[byte] |= mask;
    if (value)
        pendingBits_[byte] |= mask;
    else
        pendingBits_[byte] &= uint8_t(~mask);
}

void CPLCUserSettings::ReapplyPending()
{
    // Limited to the length the block really has; pending bytes beyond it are passed over, and a
    // block without a length takes none.
    const int bytes = std::min(2 * BlockWords, 2 * DB52->LengthWords);
    for (int i = 0; i < bytes; ++i) {
        if (!pendingMask_[i]) continue;
        const uint8_t now = DB52->GetDataByte(i);
        // Owed bits come from the overlay, the rest from the soft PLC. With 0x21 just read, mask
        // 0x08 and bits 0x08 give 0x29; mask 0x01 with bits 0 gives 0x20.
        DB52->SetDataByte(i,
                          uint8_t((now & ~pendingMask_[i]) | (pendingBits_[i] & pendingMask_[i])));
    }
}

void CPLCUserSettings::StoreWord(std::atomic<int32_t>& slot, int address, int value)
{
    // The lock is taken here, so a caller must not hold it already; PutWord and PutBit, in
    // contrast, rely on the caller's.
    std::unique_lock lock(lock_);
    slot = value;
    // While switched off the value rests in the slot alone; it is neither put into the image nor
    // noted as pending.
    if (Activated) PutWord(address, value);
}

void CPLCUserSettings::StoreBit(std::atomic<bool>& slot, int byte, uint8_t mask, bool value)
{
    std::unique_lock lock(lock_);
    slot = value;
    if (Activated) PutBit(byte, mask, value);
}

// ---- user words and bools, PC words and bits ----

int CPLCUserSettings::GetLabelWord(int index)
{
    // An index out of range reads as 0 here and is ignored by the setter, so callers need no check
    // of their own.
    if (index < 0 || index >= UserWordSlots) return 0;
    std::shared_lock lock(lock_);
    return RefreshWord(UserWords[index], UserWordAddress(index));
}

void CPLCUserSettings::SetLabelWord(int index, int value)
{
    if (index < 0 || index >= UserWordSlots) return;
    StoreWord(UserWords[index], UserWordAddress(index), value);
}

bool CPLCUserSettings::GetLabelBool(int group, uint8_t mask)
{
    // The mask is checked before it is used as an index into the group's slots; a mask of none or
    // several bits reads as false.
    if (group < 0 || group >= UserBoolGroups || !SingleBit(mask)) return false;
    std::shared_lock lock(lock_);
    return RefreshBit(UserBools[group][IPLCDataExchange::ConvertEnumPLCBitToUInt(mask)],
                      UserBoolByte(group), mask);
}

void CPLCUserSettings::SetLabelBool(int group, uint8_t mask, bool value)
{
    if (group < 0 || group >= UserBoolGroups || !SingleBit(mask)) return;
    StoreBit(UserBools[group][IPLCDataExchange::ConvertEnumPLCBitToUInt(mask)], UserBoolByte(group),
             mask, value);
}

// The PC words and bits take the same way through slot, image and overlay as the user ones, but
// LoadSettings and SaveSettings leave them out, so they are not kept in the registry.
int CPLCUserSettings::GetHandshakeWord(int index)
{
    if (index < 0 || index >= PCWordSlots) return 0;
    std::shared_lock lock(lock_);
    return RefreshWord(PCWords[index], PCWordAddress(index));
}

void CPLCUserSettings::SetHandshakeWord(int index, int value)
{
    if (index < 0 || index >= PCWordSlots) return;
    StoreWord(PCWords[index], PCWordAddress(index), value);
}

bool CPLCUserSettings::GetHandshakeBit(int group, uint8_t mask)
{
    if (group < 0 || group >= PCBitGroups || !SingleBit(mask)) return false;
    std::shared_lock lock(lock_);
    return RefreshBit(PCBits[group][IPLCDataExchange::ConvertEnumPLCBitToUInt(mask)],
                      PCBitByte(group), mask);
}

void CPLCUserSettings::SetHandshakeBit(int group, uint8_t mask, bool value)
{
    if (group < 0 || group >= PCBitGroups || !SingleBit(mask)) return;
    StoreBit(PCBits[group][IPLCDataExchange::ConvertEnumPLCBitToUInt(mask)], PCBitByte(group), mask,
             value);
}

// ---- special features ----

int CPLCUserSettings::GetSpecialFeatureWord(int16_t index)
{
    // With the special features off the getters answer 0 or false and the setters do nothing,
    // without touching slot or image.
    if (!SpecialFeaturesOn() || index < 0 || index >= SpecialFeatureWords) return 0;
    std::shared_lock lock(lock_);
    return RefreshWord(SpecialFeatureWordValues[index], SpecialFeatureWordAddress(index));
}

void CPLCUserSettings::SetSpecialFeatureWord(int16_t index, int value)
{
    if (!SpecialFeaturesOn() || index < 0 || index >= SpecialFeatureWords) return;
    StoreWord(SpecialFeatureWordValues[index], SpecialFeatureWordAddress(index), value);
}

bool CPLCUserSettings::GetSpecialFeatureBit(int group, int bit)
{
    // Takes a bit number from 0 to 7, unlike the mask of the user and PC bits: bit 5 becomes mask
    // 32.
    if (!SpecialFeaturesOn() || group < 0 || group >= SpecialFeatureBitGroups || bit < 0 || bit > 7)
        return false;
    std::shared_lock lock(lock_);
    return RefreshBit(SpecialFeatureBits[group][bit], SpecialFeatureBitByte(group),
                      uint8_t(1u << bit));
}

void CPLCUserSettings::SetSpecialFeatureBit(int group, int bit, bool value)
{
    if (!SpecialFeaturesOn() || group < 0 || group >= SpecialFeatureBitGroups || bit < 0 || bit > 7)
        return;
    StoreBit(SpecialFeatureBits[group][bit], SpecialFeatureBitByte(group), uint8_t(1u << bit),
             value);
}

AnsiString CPLCUserSettings::GetSpecialFeatureWordLabel(int16_t index) const
{
    return index >= 0 && index < SpecialFeatureWords ? SpecialFeatureWordLabels[index] : "";
}

AnsiString CPLCUserSettings::GetSpecialFeatureBoolLabel(int16_t index) const
{
    // Bounded by the number of words: there is one bool label for each word index, not one for
    // each bit.
    return index >= 0 && index < SpecialFeatureWords ? SpecialFeatureBoolLabels[index] : "";
}

void CPLCUserSettings::SetSpecialFeatureWordLabel(int16_t index, const AnsiString& text)
{
    // An unchanged text returns early and spares the registry. A changed one saves the whole group
    // at once, values as well as labels.
    if (index < 0 || index >= SpecialFeatureWords || SpecialFeatureWordLabels[index] == text)
        return;
    SpecialFeatureWordLabels[index] = text;
    SaveSpecialFeatures();
}

void CPLCUserSettings::SetSpecialFeatureBoolLabel(int16_t index, const AnsiString& text)
{
    if (index < 0 || index >= SpecialFeatureWords || SpecialFeatureBoolLabels[index] == text)
        return;
    SpecialFeatureBoolLabels[index] = text;
    SaveSpecialFeatures();
}

// ---- configurator password ----

bool CPLCUserSettings::CheckConfiguratorPassword(const AnsiString& text) const
{
    // With no password set the check fails for every text, an empty one included.
    return HasConfiguratorPassword() && CPasswordHash::Verify(ConfiguratorPassword, text);
}

bool CPLCUserSettings::SetConfiguratorPassword(const AnsiString& text)
{
    // Hashed into a local first, so a failure leaves the present password in force. The new one is
    // in memory only until SaveSettings stores it.
    AnsiString hash;
    if (!CPasswordHash::Hash(text, hash)) return false;
    ConfiguratorPassword = hash;
    return true;
}

// ---- registry ----

bool CPLCUserSettings::KeyExists(const AnsiString& key) const
{
    try {
        TRegistry reg(KEY_ALL_ACCESS);
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        return reg.KeyExists(key);
    } catch (const ERegistryException&) {
        return false;
    }
}

bool CPLCUserSettings::LoadSettings()
{
    return plcreg::WithKey(HKEY_LOCAL_MACHINE, RegistryKey, [this](TRegistry& reg) {
        bool activated = Activated;
        plcreg::ReadOrCreate(reg, "Activated", activated);
        // Has to be settled before the loop over the labels: SetLabelWord and SetLabelBool pass
        // the stored values on to the image only while this is set.
        Activated = activated;
        plcreg::ReadOrCreate(reg, "SetLimitPasswordLevel", SetLimitPasswordLevel);
        plcreg::ReadOrCreate(reg, "ConfiguratorPasswordLevel", ConfiguratorPasswordLevel);
        // The installation sets the password; the program has none of its own, so a missing
        // or empty value leaves the configurator page locked instead of being filled in.
        if (reg.ValueExists("ConfiguratorPassword")) {
            const AnsiString stored = reg.ReadString("ConfiguratorPassword");
            AnsiString hash;
            if (stored.empty()) {
                ConfiguratorPassword.clear();
            } else if (CPasswordHash::IsHash(stored)) {
                ConfiguratorPassword = stored;
            } else if (CPasswordHash::Hash(stored, hash)) {
                // Left in the clear by an earlier installation: taken once, kept as its hash.
                ConfiguratorPassword = hash;
                reg.WriteString("ConfiguratorPassword", hash);
            } else {
                // Nothing unlocks until it is converted; the stored text stays for the
                // next start to convert.
                ConfiguratorPassword.clear();
            }
        }
        // Values found go through the setters and wait in the image for the next
        // WriteUserSettings. One not stored yet is created as 0 or false, and its slot stays as it
        // is.
        for (int n = 0; n < UserLabels; ++n) {
            plcreg::ReadOrCreate(reg, "LabelWord" + N(n), UserWordLabels[n]);
            if (reg.ValueExists(WordValueName(n)))
                SetLabelWord(n, reg.ReadInteger(WordValueName(n)));
            else
                reg.WriteInteger(WordValueName(n), 0);
            plcreg::ReadOrCreate(reg, "LabelBool" + N(n), UserBoolLabels[n]);
            // The running number is split into group and bit: 11 gives group 1, bit 3, so the name
            // is "DBX[ref+1][3]" and the mask 8.
            const AnsiString bit = BitValueName(n / 8, n % 8);
            if (reg.ValueExists(bit))
                SetLabelBool(n / 8, uint8_t(1u << (n % 8)), reg.ReadBool(bit));
            else
                reg.WriteBool(bit, false);
        }
    });
}

bool CPLCUserSettings::SaveSettings()
{
    // A password still in plain text is hashed in place first. If that fails, the function returns
    // before the registry is opened, so none of the settings are saved.
    if (!CPasswordHash::IsHash(ConfiguratorPassword) && !ConfiguratorPassword.empty() &&
        !SetConfiguratorPassword(ConfiguratorPassword))
        return false;  // never store a password in the clear
    return plcreg::WithKey(HKEY_LOCAL_MACHINE, RegistryKey, [this](TRegistry& reg) {
        reg.WriteBool("Activated", Activated);
        reg.WriteInteger("SetLimitPasswordLevel", SetLimitPasswordLevel);
        reg.WriteInteger("ConfiguratorPasswordLevel", ConfiguratorPasswordLevel);
        // Empty while none is set or a stored one could not be hashed: the stored value stays.
        if (!ConfiguratorPassword.empty())
            reg.WriteString("ConfiguratorPassword", ConfiguratorPassword);
        for (int n = 0; n < UserLabels; ++n) {
            const uint8_t mask = uint8_t(1u << (n % 8));
            reg.WriteString("LabelWord" + N(n), UserWordLabels[n]);
            // Read through the getter, so while Activated the image's value is saved, unsent
            // changes included, and not an older one left in the slot.
            reg.WriteInteger(WordValueName(n), GetLabelWord(n));
            reg.WriteString("LabelBool" + N(n), UserBoolLabels[n]);
            reg.WriteBool(BitValueName(n / 8, n % 8), GetLabelBool(n / 8, mask));
        }
    });
}

bool CPLCUserSettings::DefaultSpecialFeatures()
{
    for (int n = 0; n < SpecialFeatureWords; ++n) {
        SpecialFeatureWordLabels[n] = "LabelWord_" + N(n);
        SpecialFeatureBoolLabels[n] = "LabelBool_" + N(n);
        // While Activated the getter brings the value from the image just read, so the first
        // stored set matches what the soft PLC holds.
        SpecialFeatureWordValues[n] = GetSpecialFeatureWord(int16_t(n));
    }
    for (int g = 0; g < SpecialFeatureBitGroups; ++g)
        for (int b = 0; b < 8; ++b) SpecialFeatureBits[g][b] = GetSpecialFeatureBit(g, b);
    return SaveSpecialFeatures();
}

bool CPLCUserSettings::LoadSpecialFeatures()
{
    // The stored values go into the cached slots whatever Activated says, so that a save while
    // the block is off (a label change) writes them back instead of zeros; the image takes them
    // only while Activated.
    return plcreg::WithKey(HKEY_LOCAL_MACHINE, SpecialFeatureKey, [this](TRegistry& reg) {
        for (int n = 0; n < SpecialFeatureWords; ++n) {
            // The same string is the value's name and the text written when there is none yet.
            const AnsiString wordLabel = "LabelWord_" + N(n);
            const AnsiString boolLabel = "LabelBool_" + N(n);
            if (reg.ValueExists(wordLabel))
                SpecialFeatureWordLabels[n] = reg.ReadString(wordLabel);
            else
                reg.WriteString(wordLabel, wordLabel);
            if (reg.ValueExists(boolLabel))
                SpecialFeatureBoolLabels[n] = reg.ReadString(boolLabel);
            else
                reg.WriteString(boolLabel, boolLabel);
            // Zeroed first, so a value missing from the registry ends as 0 in both places.
            // StoreWord is called directly because SetSpecialFeatureWord would drop the value
            // while the special features are off.
            SpecialFeatureWordValues[n] = 0;
            if (reg.ValueExists(WordValueName(n)))
                StoreWord(SpecialFeatureWordValues[n], SpecialFeatureWordAddress(n),
                          reg.ReadInteger(WordValueName(n)));
            else
                reg.WriteInteger(WordValueName(n), 0);
            // The bit groups share the loop over the words, which works as long as there are no
            // more groups than words; surplus groups would never be loaded. SaveSpecialFeatures
            // depends on the same.
            if (n >= SpecialFeatureBitGroups) continue;
            for (int b = 0; b < 8; ++b) {
                const AnsiString name = BitValueName(n, b);
                SpecialFeatureBits[n][b] = false;
                if (reg.ValueExists(name))
                    StoreBit(SpecialFeatureBits[n][b], SpecialFeatureBitByte(n), uint8_t(1u << b),
                             reg.ReadBool(name));
                else
                    reg.WriteBool(name, false);
            }
        }
    });
}

bool CPLCUserSettings::SaveSpecialFeatures()
{
    // A build without the special features reports false and leaves the registry untouched.
    if (!build::kUserSettingsSpecialFeatures) return false;
    return plcreg::WithKey(HKEY_LOCAL_MACHINE, SpecialFeatureKey, [this](TRegistry& reg) {
        for (int n = 0; n < SpecialFeatureWords; ++n) {
            reg.WriteString("LabelWord_" + N(n), SpecialFeatureWordLabels[n]);
            reg.WriteString("LabelBool_" + N(n), SpecialFeatureBoolLabels[n]);
            // Taken from the slots as last set or refreshed, without asking the image, so a change
            // in DB52 that no getter has picked up is not in the save.
            reg.WriteInteger(WordValueName(n), SpecialFeatureWordValues[n]);
            if (n >= SpecialFeatureBitGroups) continue;
            for (int b = 0; b < 8; ++b) reg.WriteBool(BitValueName(n, b), SpecialFeatureBits[n][b]);
        }
    });
}
