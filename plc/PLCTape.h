#pragma once
#include "plc/PLCDataBlock.h"
#include "platform/registry/Registry.h"

#include <array>
#include <cstdint>
#include <memory>

// The tape stations' reel-abort settings and the soft PLC's tape block DB51: the two abort
// profiles AB1 and AB2 (profile n: leader DBW(6n - 6), trailer DBW(6n - 4), pre-leader
// DBW(6n - 2)), the QA-sample requests of tape stations 1 to 4 (DBX12.0 to 12.3) and 5 and 6
// (DBX16.0, 16.1), the cutter option DBX12.5 and the QA-sample quantity DBW14. Every change of
// the block is a read of the whole block, the change and a write. The settings share
// HKEY_CURRENT_USER "\Software\Orvo\TapeSetting" with the settings object's tape group.
// GUI thread only (the worker thread comes through synchronised callbacks).
class CPLCTape {
public:
    CPLCTape();
    ~CPLCTape();
    CPLCTape(const CPLCTape&) = delete;
    CPLCTape& operator=(const CPLCTape&) = delete;

    bool ReadDB51();
    bool WriteDB51();
    // The start-up transfers again (a start beside a link that was down owes them): the
    // constructor's read and write of the block. True when taken.
    bool SendStartUp();
    bool SaveSettings();

    // Profile 1 (AB1) or 2 (AB2); another profile answers 0 and sets nothing.
    uint16_t GetAbortLeaderQty(int profile) const;
    uint16_t GetAbortTrailerQty(int profile) const;
    uint16_t GetAbortPreLeaderQty(int profile) const;
    // One bit of DB51, whether or not Activated is set; false when the block could not be read
    // or does not hold that byte.
    bool SetTapeFlag(int byte, uint8_t mask);
    bool ClearTapeFlag(int byte, uint8_t mask);
    bool SetQASampleQty(uint16_t quantity);
    // The variant's lot start: the control codes' E-code (0 none, 1 to 10) into DBW16.
    bool SetECode(int value);
    // Saves the group, then sends DBX12.5.
    bool SetCutterActivateOption(bool on);

    // What the module setup page holds: the switches, the six trigger options in the order of
    // the Options table below and the quantities by profile 1 and 2 (entry 0 is not used).
    struct TPage {
        bool Activated = false;
        int SetLimitPasswordLevel = 9;
        std::array<int, 6> Triggers{};
        bool TapeAbortQASampleAutoCut = false;
        bool CutterActivateOption = false;
        std::array<uint16_t, 3> LeaderQty{}, TrailerQty{}, PreLeaderQty{};
    };
    // Takes the whole page, the module setup's "Change" (it stands for the block's switch-on and
    // the six quantity stores, which would read and write the block seven times): switching the
    // block on first reloads the stored group; the cutter bit goes out whatever the switch, the
    // quantities while Activated, in one write of their words. A failure is told in one box; the
    // group is saved whatever the writes did. False when a write failed.
    bool ApplyPage(const TPage& page);
    // The six trigger options, in the page's order (manual, QA sample, save and send, new lot,
    // change reel, scan fail).
    std::array<int*, 6> TriggerOptions();

    static constexpr int LeaderAddress(int profile) { return 6 * profile - 6; }
    static constexpr int TrailerAddress(int profile) { return 6 * profile - 4; }
    static constexpr int PreLeaderAddress(int profile) { return 6 * profile - 2; }
    static constexpr int QASampleQtyAddress = 14;
    static constexpr int ECodeAddress = 16;
    static constexpr int CutterByte = 12;
    static constexpr uint8_t CutterMask = 32;
    static constexpr const char* RegistryKey = "\\Software\\Orvo\\TapeSetting";

    // Abort options: 0 normal ("XX00"), 1 profile AB1 ("XX01"), 2 profile AB2 ("XX02").
    bool Activated = false;
    // Indexed by profile 1 and 2; entry 0 is not used.
    std::array<uint16_t, 3> TapeAbortLeaderQty{};
    std::array<uint16_t, 3> TapeAbortTrailerQty{};
    std::array<uint16_t, 3> TapeAbortPreLeaderQty{};
    int SetLimitPasswordLevel = 9;
    int TapeAbortManual = 0;
    int TapeAbortQASample = 0;
    int TapeAbortSaveNSend = 0;
    int TapeAbortNewLot = 0;
    int TapeAbortChangeReel = 0;
    int TapeAbortScanFail = 0;
    bool TapeAbortQASampleAutoCut = false;
    bool CutterActivateOption = false;

private:
    bool LoadSettings();
    // Reads the block and changes it: false when the read fails or the block is too short.
    bool ReadHolding(int lastByte);
    bool ChangeBit(int byte, uint8_t mask, bool value);
    enum class BitResult { Done, Unreadable, Short, Unwritable };
    // Sets or clears one bit through the soft PLC's own read-modify-write, so what it or the QA
    // requests change in the same byte meanwhile is kept; no box.
    BitResult PutBit(int byte, uint8_t mask, bool value);
    // The six quantities into the image, when it holds them; nothing is sent.
    void FillImage();

    std::unique_ptr<CPLCDataBlock> DB51;
};
