/*
 * Copies a decoded option set into the PLC link's flags while holding its options lock, looking up
 * the table's boxes by DB1 byte and bit.
 */
#include "model/ControlFile.h"
#include "plc/PCPLC.h"

#include <mutex>

namespace {

// Null when no option has this byte and bit; the caller then skips the box.
std::atomic<bool>* OptionAt(TPCPLC& plc, int byte, int bit)
{
    for (const TOptionBit& o : TPCPLC::OptionBits())
        if (o.Byte == byte && o.Bit == bit) return &o.Flag(plc);
    return nullptr;
}

}  // namespace

void PublishControlFileOptions(TPCPLC& plc, const controlfile::Options& o)
{
    using namespace controlfile;
    const std::lock_guard lock(plc.OptionsLock);
    for (const BoxRow& row : Boxes())
        if (row.db1Byte >= 0)
            if (auto* flag = OptionAt(plc, row.db1Byte, row.db1Bit)) *flag = o.box[row.box];
    plc.BarcodeScan = o.barcodeScanOption;
    plc.ControlFileVA = o.visionAlignment;
    plc.AllVisionStationsInspect = o.allVisionStations;
    for (size_t i = 0; i < 8; ++i) plc.VisionStationInspects[i] = o.visionStationInspects[i];
    // Pitch 0 leaves all four flags as they are; 1 to 4 sets exactly one.
    if (o.tapePitch > 0) {
        plc.TapePitch1 = o.tapePitch == 1;
        plc.TapePitch2 = o.tapePitch == 2;
        plc.TapePitch3 = o.tapePitch == 3;
        plc.TapePitchX = o.tapePitch == 4;
    }
    plc.PusherDown = o.pusherDown;
    plc.ControlFileExtended = o.eCode != 0;
    plc.ControlFileNA = o.optionNA;
    plc.ControlFileNB = o.optionNB;
}
