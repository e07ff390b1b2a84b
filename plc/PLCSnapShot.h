#pragma once
#include "platform/rtl/Types.h"
#include "plc/PLCMemoryBlock.h"

#include <array>
#include <memory>

// The soft PLC's whole process image (inputs, outputs, flags, each from byte 0) at one moment,
// and its file: "PS", the three lengths as little-endian 32-bit integers, then the input, output
// and flag bytes in S7 order. A range of length 0 has no block and is saved empty.
class CPLCSnapShot {
public:
    CPLCSnapShot(int inputBytes, int outputBytes, int flagBytes);
    ~CPLCSnapShot();
    CPLCSnapShot(const CPLCSnapShot&) = delete;
    CPLCSnapShot& operator=(const CPLCSnapShot&) = delete;

    // Reads inputs, outputs and flags in that order; the first failed read raises code 100 with
    // the range's index (0, 1, 2) and the later ranges are not read.
    void Capture();
    // Replaces the file as a whole (never a half-written one); false when it cannot be written.
    bool SaveToFile(const AnsiString& fileName) const;

    const int InputBytes;
    const int OutputBytes;
    const int FlagBytes;
    std::array<std::unique_ptr<CPLCMemoryBlock>, 3> Blocks;
};
