#pragma once
#include "core/BuildTraits.h"
#include "plc/BlockMessage.h"
#include "plc/HandshakeBits.h"
#include "plc/PLCDataBlock.h"
#include "platform/rtl/PiMutex.h"
#include "platform/rtl/Types.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <shared_mutex>

// The PC's side of DB52, the block the PC writes and the soft PLC reads: 30 labelled user words
// and bools that the registry keeps and puts back at every start, the PC's handshake words and
// bits, and 64 labelled special-feature words and bits for factory use. One instance, made by the
// main window; the result hand-over thread sets handshake values and writes the block on every
// pass of its 1 ms loop, the forms on the GUI thread.
//
// Layout (S7 addresses): user word n at DBW(2n); user bool n at DBX(100 + n div 8).(n mod 8);
// PC word n at DBW(110 + 2n); PC bit group g at DBB(150 + g); special-feature bit group g at
// DBB(400 + g); special-feature word n at DBW(408 + 2n). The variant's DB52 (the build traits)
// has no fixed length: its first read takes the soft PLC's, at most 170 words, and it has no
// special features (their getters answer 0, false or the label, their setters keep nothing and
// no registry group is kept for them).
//
// While Activated is off the setters change only the cached values and a write sends the image
// as it was read. The image is guarded by a multi-reader lock: getters shared, setters, reads and
// writes exclusive. A set is kept over a read of the block until a write has sent it, so one
// thread's read between another's set and write drops nothing. Failure boxes are shown after the
// lock is released, and from a worker thread they are queued to the GUI thread.
class CPLCUserSettings {
public:
    CPLCUserSettings();
    ~CPLCUserSettings();
    CPLCUserSettings(const CPLCUserSettings&) = delete;
    CPLCUserSettings& operator=(const CPLCUserSettings&) = delete;

    // Refills the image from the soft PLC.
    bool ReadUserSettings();
    // Sends the whole image; the only way a value of this object reaches the soft PLC. Refused
    // (false, with its box) while the image has never been read, so zeros never go over DB52.
    bool WriteUserSettings();
    // Switches the block on: reads it, loads the registry group into it and writes it.
    bool Activate();
    bool SaveSettings();

    int GetLabelWord(int index);
    void SetLabelWord(int index, int value);
    bool GetLabelBool(int group, uint8_t mask);
    void SetLabelBool(int group, uint8_t mask, bool value);
    int GetHandshakeWord(int index);
    void SetHandshakeWord(int index, int value);
    bool GetHandshakeBit(int group, uint8_t mask);
    void SetHandshakeBit(int group, uint8_t mask, bool value);
    // A bit by its name (db52::..., plc/HandshakeBits.def).
    bool GetHandshakeBit(HandshakeBit bit) { return GetHandshakeBit(bit.Group, bit.Mask); }
    void SetHandshakeBit(HandshakeBit bit, bool value)
    {
        SetHandshakeBit(bit.Group, bit.Mask, value);
    }

    // While not Activated (and in a build without them) the getters answer 0 or false and the
    // setters do nothing. The bit
    // operations take the bit number 0 to 7, not a mask.
    int GetSpecialFeatureWord(int16_t index);
    void SetSpecialFeatureWord(int16_t index, int value);
    bool GetSpecialFeatureBit(int group, int bit);
    void SetSpecialFeatureBit(int group, int bit, bool value);
    AnsiString GetSpecialFeatureWordLabel(int16_t index) const;
    AnsiString GetSpecialFeatureBoolLabel(int16_t index) const;
    // A changed label is stored and the special-feature group saved; an equal one writes nothing.
    void SetSpecialFeatureWordLabel(int16_t index, const AnsiString& text);
    void SetSpecialFeatureBoolLabel(int16_t index, const AnsiString& text);
    bool SaveSpecialFeatures();

    // The configurator page's check: the typed text against the stored hash; false whatever
    // is typed while the installation has set no password.
    bool CheckConfiguratorPassword(const AnsiString& text) const;
    bool HasConfiguratorPassword() const { return !ConfiguratorPassword.empty(); }
    // A new configurator password, kept as its hash; false when the hash cannot be made.
    bool SetConfiguratorPassword(const AnsiString& text);

    static constexpr int BlockWords = build::kUserSettingsMaxWords;
    static constexpr int UserWordSlots = 50;
    static constexpr int UserBoolGroups = 7;
    static constexpr int PCWordSlots = 105;
    static constexpr int PCBitGroups = 20;
    static constexpr int SpecialFeatureWords = 64;
    static constexpr int SpecialFeatureBitGroups = 8;
    static constexpr int UserLabels = 30;

    static constexpr int UserWordAddress(int n) { return 2 * n; }
    static constexpr int UserBoolByte(int group) { return 100 + group; }
    static constexpr int PCWordAddress(int n) { return 110 + 2 * n; }
    static constexpr int PCBitByte(int group) { return 150 + group; }
    static constexpr int SpecialFeatureBitByte(int group) { return 400 + group; }
    static constexpr int SpecialFeatureWordAddress(int n) { return 408 + 2 * n; }

    static constexpr const char* RegistryKey = "\\Software\\Velmarke\\Kavron\\PLC\\UserSettings";
    static constexpr const char* SpecialFeatureKey =
        "\\Software\\Velmarke\\Kavron\\PLC\\UserSettings\\SpecialFeature";
    std::atomic<bool> Activated{false};
    int SetLimitPasswordLevel = 9;
    int ConfiguratorPasswordLevel = 9;
    // The salted hash of the configurator password, never the password itself; empty until the
    // installation has set one. A text assigned here that is no hash is hashed by SaveSettings
    // before it is stored.
    AnsiString ConfiguratorPassword;
    std::array<AnsiString, UserLabels> UserWordLabels;
    std::array<AnsiString, UserLabels> UserBoolLabels;

private:
    plcmsg::CFailureStreak readFailures_, writeFailures_;
    bool LoadSettings();
    bool SpecialFeaturesOn() const { return build::kUserSettingsSpecialFeatures && Activated; }
    bool KeyExists(const AnsiString& key) const;
    bool LoadSpecialFeatures();
    bool DefaultSpecialFeatures();

    // Under the lock taken shared or exclusive.
    int RefreshWord(std::atomic<int32_t>& slot, int address);
    bool RefreshBit(std::atomic<bool>& slot, int byte, uint8_t mask);
    // Under the lock taken exclusive: the image changes and is remembered until written.
    void PutWord(int address, int value);
    void PutBit(int byte, uint8_t mask, bool value);
    void ReapplyPending();
    void StoreWord(std::atomic<int32_t>& slot, int address, int value);
    void StoreBit(std::atomic<bool>& slot, int byte, uint8_t mask, bool value);

    std::unique_ptr<CPLCDataBlock> DB52;
    friend struct rtl::RealTimeLockAudit;
    mutable rtl::PiSharedMutex lock_;
    bool imageRead_ = false;  // a read has brought the soft PLC's block at least once
    std::array<uint8_t, 2 * BlockWords> pendingMask_{};  // bits set since the last write
    std::array<uint8_t, 2 * BlockWords> pendingBits_{};

    std::array<std::atomic<int32_t>, UserWordSlots> UserWords{};
    std::array<std::array<std::atomic<bool>, 8>, UserBoolGroups> UserBools{};
    std::array<std::atomic<int32_t>, PCWordSlots> PCWords{};
    std::array<std::array<std::atomic<bool>, 8>, PCBitGroups> PCBits{};
    std::array<std::atomic<int32_t>, SpecialFeatureWords + 1> SpecialFeatureWordValues{};
    std::array<std::array<std::atomic<bool>, 8>, SpecialFeatureBitGroups> SpecialFeatureBits{};
    std::array<AnsiString, SpecialFeatureWords + 1> SpecialFeatureWordLabels;
    std::array<AnsiString, SpecialFeatureWords + 1> SpecialFeatureBoolLabels;
};
