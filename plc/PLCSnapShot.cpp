/*
 * Copies the inputs, outputs and flags of the PLC into three memory blocks and writes them to one
 * file. Capture fills the blocks and SaveToFile stores whatever they hold, so a capture must come
 * first for the file to show the PLC's state.
 */
#include "plc/PLCSnapShot.h"

#include "core/Exception.h"
#include "platform/rtl/Files.h"

#include <algorithm>
#include <string>

namespace {

constexpr int kCaptureCode = 100;

// Lowest byte first, whatever the byte order of the machine: 300 becomes 2C 01 00 00.
void PutLength(std::string& out, int length)
{
    const uint32_t v = uint32_t(length);
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

}  // namespace

CPLCSnapShot::CPLCSnapShot(int inputBytes, int outputBytes, int flagBytes)
    : InputBytes(std::max(inputBytes, 0)),
      OutputBytes(std::max(outputBytes, 0)),
      FlagBytes(std::max(flagBytes, 0))
{
    // This order is also the order of the ranges in the file and of the index in Capture's
    // exception.
    const char areas[3] = {'E', 'A', 'M'};
    const int lengths[3] = {InputBytes, OutputBytes, FlagBytes};
    for (int i = 0; i < 3; ++i)
        if (lengths[i] > 0) Blocks[i] = std::make_unique<CPLCMemoryBlock>(areas[i], 0, lengths[i]);
}

CPLCSnapShot::~CPLCSnapShot() = default;

void CPLCSnapShot::Capture()
{
    for (int i = 0; i < 3; ++i)
        if (Blocks[i] && !Blocks[i]->Read())
            KV_THROW_EEXCEPTION(kCaptureCode, i, "CPLCDataBlock.Capture.ReadFailed",
                                "CPLCSnapShot::Capture");
}

bool CPLCSnapShot::SaveToFile(const AnsiString& fileName) const
{
    std::string bytes = "PS";
    // A missing block still writes its length 0, so the header always has 14 bytes.
    for (const auto& block : Blocks) PutLength(bytes, block ? block->LengthBytes : 0);
    for (const auto& block : Blocks) {
        if (!block) continue;
        const uint8_t* image = nullptr;
        int length = 0;
        block->GetBuffer(image, length);
        bytes.append(reinterpret_cast<const char*>(image), size_t(length));
    }
    try {
        rtl::WriteFileAtomic(fileName, bytes);
        return true;
    } catch (const Exception&) {
        return false;
    }
}
