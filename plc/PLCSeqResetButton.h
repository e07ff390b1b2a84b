#pragma once
#include "plc/PLCMemoryBlock.h"
#include "plc/PLCSequence.h"
#include "plc/PreciseStopWatch.h"
#include "platform/rtl/PiMutex.h"
#include "platform/rtl/Types.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

// A push-button on one input of the soft PLC (E4.3 unless set otherwise) as an error-reset
// request. The input idles at 1; held at 0 for HoldTime (500 ms) after a falling edge the button
// counts as pressed until 1500 ms have passed, then not again until the input has been 1 and
// falls once more. While the input is 0 the machine counts as locked. The worker thread steps it
// through Execute once per cycle and reads Pressed; the GUI thread asks IsMachineLocked and sets
// the input and the switch. The input image and the press state are guarded by one lock.
// Settings: HKEY_LOCAL_MACHINE "\Software\Velmarke\Kavron\PLC\ErrorReset".
class CPLCSeqResetButton : public IPLCSequence {
public:
    CPLCSeqResetButton();
    ~CPLCSeqResetButton() override;
    CPLCSeqResetButton(const CPLCSeqResetButton&) = delete;
    CPLCSeqResetButton& operator=(const CPLCSeqResetButton&) = delete;

    AnsiString GetName() const override { return "PLCResetButton"; }
    AnsiString GetVersion() const override { return "1.0"; }
    bool IsActivated() const override { return ErrorResetActivate; }
    // Stores the switch and saves the group; switching off also ends a press.
    void SetActivated(bool activated) override;
    // Switched off: true without reading. Otherwise the input bytes from the soft PLC.
    bool Read() override;
    // The press detection; always true.
    bool Process() override;
    bool Write() override { return true; }

    // Byte 0 to 65535; another number is refused (false) and nothing is stored. A byte beyond
    // the input image read so far makes the image grow to it.
    bool SetErrorResetByte(int byte);
    // Bit 0 to 7; another number raises the bit conversion's exception before anything changes.
    bool SetErrorResetBit(unsigned bit);
    unsigned GetErrorResetBit() const;
    // Reads the input from the soft PLC and answers whether it is 0, whether or not the sequence
    // is switched on.
    bool IsMachineLocked();

    static constexpr int MaxErrorResetByte = 65535;
    static constexpr const char* RegistryKey = "\\Software\\Velmarke\\Kavron\\PLC\\ErrorReset";

    std::atomic<bool> ErrorResetActivate{false};
    std::atomic<bool> Pressed{false};
    // Set through SetErrorResetByte and SetErrorResetBit.
    std::atomic<int> ErrorResetByte{4};
    std::atomic<uint8_t> ErrorResetBit{PLCBit3};
    int HoldTime = 500;

private:
    bool LoadSettings();
    bool SaveSettings();
    // Under lock_: an input image that holds the button's byte.
    void FitInputs();

    friend struct rtl::RealTimeLockAudit;
    rtl::PiMutex lock_;
    std::unique_ptr<CPLCMemoryBlock> inputs_;
    CPreciseStopWatch watch_;
    bool LastInput = false;
};
