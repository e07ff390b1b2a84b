#pragma once
#include "platform/rtl/Types.h"

#include <optional>
#include <vector>

// The vision stations as the vision PC names them in its frames.
enum class VisionStation : int { TopVisionA = 0, TopVisionB = 1, Vision5S = 2 };
constexpr int kVisionStations = 3;

// "TopVisionA", "TopVisionB", "5SVision".
const char* StationText(VisionStation station);

// Reading the vision PC's frames (STX body ETX) by their fields: TAB separates the items, an
// item is a bare word or name=value with the value between double quotes.
namespace visiontcp {

enum class ReplyKind {
    BinSummary,
    NewLotOK,
    NewLotNAK,
    EndLotOK,
    EndLotNAK,
    Result,
    Retest,
    Unknown
};

struct Reply {
    ReplyKind Kind = ReplyKind::Unknown;
    VisionStation Station = VisionStation::TopVisionA;  // Result and Retest
};

// What a frame is by its first item (and, for the lot verdicts, its second): "BinSummary?"
// heading the frame, "NEWLOT"/"ENDLOT" then "OK"/"NAK", an item whose value is a station's name
// (VisionID="TopVisionA"), or "<station>Retest". Every STX and ETX of the frame is ignored.
Reply ClassifyFrame(const AnsiString& frame);

// The frame without its STX and ETX bytes (and, with quotes, without its double quotes).
AnsiString Unframed(const AnsiString& frame, bool quotes = false);

// The text after "BinSummary?" of a bin-summary frame (may be empty).
AnsiString BinSummaryText(const AnsiString& frame);

// The values of a result frame's first `count` items, in order, whatever their names: each but
// the last the text after its "=" up to the next TAB (empty when there is no TAB or the TAB comes
// first), the last everything after the "=" of what remains.
std::vector<AnsiString> ResultFields(const AnsiString& frame, int count);

// The bin of a retest request "<station>Retest" TAB Bin="<n>": the text between the first two
// double quotes after the first TAB as a decimal number; 0 when there is no TAB or no number.
int RetestBin(const AnsiString& frame);

// A decimal number (an optional "-" and digits, within int); none otherwise.
std::optional<int> DecimalNumber(const AnsiString& text);

}  // namespace visiontcp
