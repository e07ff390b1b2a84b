#pragma once
#include <cstddef>
#include <array>
#include <optional>
#include <string>

// Scans from the handheld and detape readers: runs of bytes each ended by one terminator (CR for
// the handheld reader, LF for the detape readers). A scan that grows past the cap without its
// terminator is dropped, and the bytes up to the next terminator with it, so one broken scan
// costs one scan and the link finds its footing again.
class CScanLineFramer {
public:
    static constexpr std::size_t kCap = 4096;

    // A piece read up to the terminator (found: the terminator ended it, cut off); the scan once
    // complete, untrimmed.
    std::optional<std::string> Take(const std::string& piece, bool found);
    const std::string& Buffer() const { return buffer_; }
    void Clear()
    {
        buffer_.clear();
        resync_ = false;
    }

    // Without the leading and trailing bytes of code 32 and below.
    static std::string Trim(const std::string& text);

private:
    std::string buffer_;
    bool resync_ = false;
};

// The handheld reader's scan kinds, one event each, in the link's order.
enum class HandheldScanKind {
    Bin,
    BinB,
    BinC,
    BinD,
    BinH,
    BinRA,
    BinRB,
    BinRC,
    BinRD,
    Plastic,
    Invalid,
    Trolley64,
    BinM,
    BinS,
    BinV,
    Dropped,  // "Can" without "H": no event at all
};

struct HandheldScan {
    HandheldScanKind kind = HandheldScanKind::Invalid;
    std::string text;  // the rest after the kind's prefix; the whole scan when invalid
};

// Sorts one trimmed scan by its prefix (exact, case counts).
HandheldScan ClassifyHandheldScan(const std::string& scan);

// The detape readers' replies.
enum class DetapeReplyKind { Label, NoRead, Invalid };
DetapeReplyKind ClassifyDetapeReply(const std::string& trimmed);

// A detape reel label the window may take: six fields each ended by "|" (what follows the sixth
// stays in the label), no control byte anywhere, no ";" or "," in a field (they separate the
// detape files' fields) and decimal quantities in fields 5 and 6.
bool DetapeLabelAcceptable(const std::string& label);
// The first six fields of a label, each ended by "|"; a field without its bar is empty, and what
// follows the sixth bar is not split.
std::array<std::string, 6> SplitDetapeLabel(const std::string& label);

// The multi-bin barcode's text after "MBinA" is "<m>-<b>": the multi-bin and its bin, each a
// decimal number of 1 to 9998; false (and nothing read) for any other text.
bool ParseMultiBinCode(const std::string& text, unsigned& multiBin, unsigned& bin);
// A plain decimal number of up to nine digits; 0 for anything else.
unsigned ScannedBinNumber(const std::string& text);
