#pragma once
// The option flags of DB1 that the module setup window's boxes set, by the PLC link's member
// names (plc/OptionBits.def), as both programs' windows share them.
#include "plc/PCPLC.h"

#include <atomic>
#include <cstring>

namespace modulesetup {

// The option flag each box sets, by the PLC link's member name (plc/OptionBits.def).
struct FlagRow {
    const char* control;
    const char* flag;
};
inline constexpr FlagRow kTestStationFlags[] = {
    {"cbTest1", "TestStation1Fitted"},
    {"cbTest2", "TestStation2Fitted"},
    {"cbTest3", "TestStation3Fitted"},
    {"cbTest4", "TestStation4Fitted"},
    {"cbTest5", "TestStation5Fitted"},
    {"cbTest6", "TestStation6Fitted"},
    {"cbTestOS", "OpenShortStationFitted"},
    {"cbTestParity", "ParityCheckResult"},
    {"cbTestInputActiveHigh", "InputActiveHigh"},
    {"cbTestOutputActiveHigh", "OutputActiveHigh"},
    {"cbTestEOTActiveHigh", "EOTActiveHigh"},
    {"cbTestResultParallel", "ParallelResult"},
    {"cbTestResultMatching", "ResultMatching"},
    {"cbEnableRetest", "RetestEnabled"},
};
// The vision stations, first of the module flags.
inline constexpr FlagRow kVisionFlags[] = {
    {"cbVision1", "VisionStation1Fitted"},
    {"cbVision2", "VisionStation2Fitted"},
    {"cbVision3", "VisionStation3Fitted"},
    {"cbVision4", "VisionStation4Fitted"},
    {"cbVision5", "VisionStation5Fitted"},
    {"cbVision6", "VisionStation6Fitted"},
    {"cbVision7", "VisionStation7Fitted"},
    {"cbVision8", "VisionStation8Fitted"},
    {"cbVisionOrientation", "OrientationVisionFitted"},
};
// One-hot groups: the flag of each item of the radio group.
inline constexpr const char* kPitchFlags[] = {"TapePitch1", "TapePitch2", "TapePitch3",
                                              "TapePitchX"};
inline constexpr const char* kPlacementFlags[] = {"PlacementDownIndexUp", "PlacementDownUpIndex"};
// The PLC link's flag of that name; nullptr where this program's link has none.
inline std::atomic<bool>* Flag(TPCPLC& link, const char* name)
{
    for (const TOptionBit& bit : TPCPLC::OptionBits())
        if (std::strcmp(bit.Name, name) == 0) return &bit.Flag(link);
    return nullptr;
}

}  // namespace modulesetup
