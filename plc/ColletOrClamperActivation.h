#pragma once
#include "plc/PLCDataBlock.h"

#include <array>
#include <cstdint>
#include <memory>

// Which of the 40 collet or clamper positions of the modules MT1, MT2 and MT3 are disabled. Each
// module's flags are mirrored into its block (DB107, DB117, DB127; position p is the word
// DBW(322 + 2p), 1 disabled, 0 enabled; the rest of the block goes back as read) and kept in
// HKEY_LOCAL_MACHINE "\Software\Velmarke\Kavron\ColletOrClamper". The variant build also
// counts the uses of each position (build::kColletCounters): in the registry only, never sent to
// the soft PLC, saved with the flags and when the object goes. GUI thread only.
class CColletOrClamperActivation {
public:
    // Reads the three blocks, loads the registry's flags and sends them.
    CColletOrClamperActivation();
    ~CColletOrClamperActivation();
    CColletOrClamperActivation(const CColletOrClamperActivation&) = delete;
    CColletOrClamperActivation& operator=(const CColletOrClamperActivation&) = delete;

    // The flag of position 1 to 40 from memory (false for another position).
    bool GetMT1Deactivation(int position) const { return Get(MT1, position); }
    bool GetMT2Deactivation(int position) const { return Get(MT2, position); }
    bool GetMT3Deactivation(int position) const { return Get(MT3, position); }
    // Sets the flag and sends it to the module's block at once; true when the block was written.
    // The registry is not touched.
    bool SetMT1Deactivation(int position, bool disabled) { return Set(MT1, position, disabled); }
    bool SetMT2Deactivation(int position, bool disabled) { return Set(MT2, position, disabled); }
    bool SetMT3Deactivation(int position, bool disabled) { return Set(MT3, position, disabled); }
    bool SaveSettings();

    // The use counter of position 1 to 40 (0 for another position; nothing set there). A setter
    // stores a changed value in memory only; SaveSettings puts them in the registry.
    int GetMT1Counter(int position) const { return Counter(MT1, position); }
    int GetMT2Counter(int position) const { return Counter(MT2, position); }
    int GetMT3Counter(int position) const { return Counter(MT3, position); }
    void SetMT1Counter(int position, int value) { SetCounter(MT1, position, value); }
    void SetMT2Counter(int position, int value) { SetCounter(MT2, position, value); }
    void SetMT3Counter(int position, int value) { SetCounter(MT3, position, value); }
    // A SECS/GEM host's new lot starts them afresh: they are the lot's counts the host is told
    // with each collet or clamper error. In memory, as every setter.
    void ClearAllCounters();
    // Per position the three flags, then (variant) the three counters.
    bool WriteSettings();

    static constexpr int Positions = 40;
    // The flags of MT1, MT2 and MT3 by position 1 to 40 (entry 0 is not used).
    using TFlags = std::array<std::array<bool, Positions + 1>, 3>;
    TFlags Flags() const { return disabled_; }
    // Sets every flag of the three modules and sends each module's 40 words in one write, so a
    // soft PLC that is away costs one box, not one per position; the flags in memory change
    // either way. The registry is not touched. False when a block could not be written.
    bool SetAllDeactivations(const TFlags& flags);
    static constexpr int PositionAddress(int position) { return 322 + 2 * position; }
    static constexpr const char* RegistryKey = "\\Software\\Velmarke\\Kavron\\ColletOrClamper";

private:
    enum Module { MT1, MT2, MT3, Modules };

    bool LoadSettings();
    bool Get(Module m, int position) const;
    int Counter(Module m, int position) const;
    void SetCounter(Module m, int position, int value);
    bool Set(Module m, int position, bool disabled);
    // Writes DB107, DB117 or DB127 and reports a failure.
    bool Write(Module m);

    std::array<std::unique_ptr<CPLCDataBlock>, Modules> blocks_;
    std::array<bool, Modules> read_{};  // the block has been read from the soft PLC once
    std::array<std::array<bool, Positions + 1>, Modules> disabled_{};
    std::array<std::array<uint32_t, Positions + 1>, Modules> counters_{};
};
