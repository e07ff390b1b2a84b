/*
 * Turns one PLC input into a timed error-reset press. In each cycle Read fetches the input bytes
 * and Process follows the button's bit with a stopwatch, publishing the outcome in Pressed. The
 * setters change which bit is watched and save the choice to the registry. The lock covers the
 * input image, the stopwatch and the last input; the settings and Pressed are atomics and can be
 * read without it.
 */
#include "plc/PLCSeqResetButton.h"

#include "core/Exception.h"
#include "plc/RegistryValues.h"

CPLCSeqResetButton::CPLCSeqResetButton()
{
    // The settings come first because the image is sized by the loaded byte: byte 4 needs five
    // bytes, 0 to 4.
    LoadSettings();
    inputs_ = std::make_unique<CPLCMemoryBlock>('E', 0, ErrorResetByte + 1);
    watch_.Resolution = 1000;
}

CPLCSeqResetButton::~CPLCSeqResetButton() = default;

void CPLCSeqResetButton::SetActivated(bool activated)
{
    ErrorResetActivate = activated;
    if (!activated) {
        // A press held when the sequence goes off would otherwise stay pressed for good.
        std::lock_guard lock(lock_);
        watch_.Reset();
        Pressed = false;
    }
    SaveSettings();
}

bool CPLCSeqResetButton::Read()
{
    if (!ErrorResetActivate) return true;
    std::lock_guard lock(lock_);
    return inputs_->Read();
}

// With HoldTime 500 and a fall at 0 ms, Pressed turns true on the first pass at 500 ms or later.
// The pass that finds 1500 ms still reports a press and then resets the watch, so the next one
// reports false. An input back at 1 ends the press in the same pass. LastInput begins false, so an
// input already at 0 at the start is no falling edge.
bool CPLCSeqResetButton::Process()
{
    if (!ErrorResetActivate) return true;
    std::lock_guard lock(lock_);
    const bool input = inputs_->GetDataBit(ErrorResetByte, EnumPLCBit(uint8_t(ErrorResetBit)));
    if (input)
        watch_.Reset();
    else if (LastInput && !watch_.Running)
        watch_.Start();
    LastInput = input;
    const uint32_t elapsed = watch_.Running ? watch_.GetElapsed() : 0;
    Pressed = watch_.Running && elapsed >= uint32_t(HoldTime);
    if (watch_.Running && elapsed >= uint32_t(HoldTime) + 1000) watch_.Reset();
    return true;
}

// The image only grows; a lower byte keeps the larger one. Without the growth, GetDataBit would
// raise code 104 for a byte beyond the limit.
void CPLCSeqResetButton::FitInputs()
{
    if (ErrorResetByte > inputs_->MaxByteAddress)
        inputs_ = std::make_unique<CPLCMemoryBlock>('E', 0, ErrorResetByte + 1);
}

bool CPLCSeqResetButton::SetErrorResetByte(int byte)
{
    if (byte < 0 || byte > MaxErrorResetByte) return false;
    {
        // Byte and image change under one lock, so Process cannot meet a byte that the image does
        // not hold.
        std::lock_guard lock(lock_);
        ErrorResetByte = byte;
        FitInputs();
    }
    return SaveSettings();
}

bool CPLCSeqResetButton::SetErrorResetBit(unsigned bit)
{
    ErrorResetBit = IPLCDataExchange::ConvertUIntToEnumPLCBit(bit);
    return SaveSettings();
}

unsigned CPLCSeqResetButton::GetErrorResetBit() const
{
    return IPLCDataExchange::ConvertEnumPLCBitToUInt(ErrorResetBit);
}

bool CPLCSeqResetButton::IsMachineLocked()
{
    std::lock_guard lock(lock_);
    inputs_->Read();
    return !inputs_->GetDataBit(ErrorResetByte, EnumPLCBit(uint8_t(ErrorResetBit)));
}

bool CPLCSeqResetButton::LoadSettings()
{
    try {
        return plcreg::WithKey(HKEY_LOCAL_MACHINE, RegistryKey, [this](TRegistry& reg) {
            bool activate = ErrorResetActivate;
            plcreg::ReadOrCreate(reg, "ErrorResetActivate", activate);
            ErrorResetActivate = activate;
            int byte = ErrorResetByte;
            plcreg::ReadOrCreate(reg, "ErrorResetByte", byte);
            // The check stands before the store, so a refused number leaves the current byte and
            // bit as they were, while the switch read above stays loaded.
            if (byte < 0 || byte > MaxErrorResetByte)
                throw ERegistryException("ErrorResetByte outside 0 to 65535");
            ErrorResetByte = byte;
            int bit = int(GetErrorResetBit());
            plcreg::ReadOrCreate(reg, "ErrorResetBit", bit);
            ErrorResetBit = IPLCDataExchange::ConvertUIntToEnumPLCBit(unsigned(bit));
        });
    } catch (const EException&) {
        return false;  // a stored bit number outside 0 to 7
    }
}

bool CPLCSeqResetButton::SaveSettings()
{
    return plcreg::WithKey(HKEY_LOCAL_MACHINE, RegistryKey, [this](TRegistry& reg) {
        reg.WriteBool("ErrorResetActivate", ErrorResetActivate);
        reg.WriteInteger("ErrorResetByte", ErrorResetByte);
        reg.WriteInteger("ErrorResetBit", int(GetErrorResetBit()));
    });
}
