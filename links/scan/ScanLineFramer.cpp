/*
 * Gathers the readers' bytes into whole scans, then sorts, checks and splits their text. Take is
 * the one function here that keeps state between calls; the others work on their arguments alone.
 * The classifiers match prefixes from the first character, so a scan has to be trimmed before it
 * reaches them. SplitDetapeLabel checks nothing itself and leaves that to DetapeLabelAcceptable.
 */
#include "links/scan/ScanLineFramer.h"

#include "core/BuildTraits.h"

std::optional<std::string> CScanLineFramer::Take(const std::string& piece, bool found)
{
    // The rest of an overlong scan is discarded here, including the piece that carries its
    // terminator; collecting starts again with the piece after that.
    if (resync_) {
        if (found) resync_ = false;
        return std::nullopt;
    }
    if (buffer_.size() + piece.size() > kCap) {
        buffer_.clear();
        // If the overflowing piece already ended at a terminator, nothing of the broken scan is
        // left to skip, and skipping on would lose the next good one. Exactly 4096 bytes still
        // pass.
        resync_ = !found;
        return std::nullopt;
    }
    buffer_ += piece;
    if (!found) return std::nullopt;
    std::string scan;
    scan.swap(buffer_);
    return scan;
}

std::string CScanLineFramer::Trim(const std::string& text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= 32) ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= 32) --last;
    return text.substr(first, last - first);
}

namespace {

// Callers test the length first, because compare throws when the start lies beyond the end of the
// string.
bool At(const std::string& s, std::size_t position, const char* what)
{
    // position counts from 1, as the labels are described.
    return s.compare(position - 1, std::string(what).size(), what) == 0 &&
           s.size() >= position - 1 + std::string(what).size();
}

std::string From(const std::string& s, std::size_t position)
{
    return s.size() >= position ? s.substr(position - 1) : std::string();
}

}  // namespace

HandheldScan ClassifyHandheldScan(const std::string& s)
{
    using K = HandheldScanKind;
    if (s.size() >= 3 && (At(s, 1, "Bin") || At(s, 1, "BIN"))) {
        struct Pair {
            const char* code;
            K kind;
        };
        // The two-letter codes go first, since the single-letter switch has no case for R. The
        // fourth character is skipped whatever it is: "Bin RA12" gives BinRA with "12", but would
        // otherwise end as Bin with "RA12".
        for (const Pair p : {Pair{"RA", K::BinRA}, Pair{"RB", K::BinRB}, Pair{"RC", K::BinRC},
                             Pair{"RD", K::BinRD}})
            if (s.size() >= 6 && At(s, 5, p.code)) return {p.kind, From(s, 7)};
        if (s.size() >= 5) {
            switch (s[4]) {
                case 'A':
                    return {K::Bin, From(s, 6)};
                case 'B':
                    return {K::BinB, From(s, 6)};
                case 'C':
                    return {K::BinC, From(s, 6)};
                case 'D':
                    return {K::BinD, From(s, 6)};
                case 'V':
                    if (build::kHandheldContainerScans) return {K::BinV, From(s, 6)};
                    break;
                default:
                    break;
            }
        }
        // With no known letter the text starts one place earlier, so "Bin 17" and "Bin A17" both
        // give Bin with "17". A bare "Bin" gives an empty text.
        return {K::Bin, From(s, 5)};
    }
    if (s.size() >= 3 && At(s, 1, "Can")) {
        if (s.size() >= 5 && s[4] == 'H') return {K::BinH, From(s, 6)};
        return {K::Dropped, {}};
    }
    if (s.size() >= 4 && At(s, 1, "PBAG")) return {K::Plastic, From(s, 5)};
    if (s.size() >= 5 && At(s, 1, "TR064")) return {K::Trolley64, From(s, 6)};
    if (build::kHandheldContainerScans) {
        if (s.size() >= 5 && At(s, 1, "MBinA")) return {K::BinM, From(s, 6)};
        if (s.size() >= 6 && At(s, 1, "SBin A")) return {K::BinS, From(s, 7)};
    }
    return {K::Invalid, s};
}

DetapeReplyKind ClassifyDetapeReply(const std::string& trimmed)
{
    // Tested before the bar, so a reply holding both counts as NoRead.
    if (trimmed.find("NoRead") != std::string::npos) return DetapeReplyKind::NoRead;
    if (trimmed.find('|') != std::string::npos) return DetapeReplyKind::Label;
    return DetapeReplyKind::Invalid;
}

bool DetapeLabelAcceptable(const std::string& label)
{
    std::size_t bars = 0;
    for (const char c : label) {
        // Where char is signed, bytes from 128 up are negative and would be refused as control
        // codes without this cast.
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || u == 127) return false;
        if (c == '|') ++bars;
    }
    if (bars != 6) return false;
    std::size_t at = 0;
    for (int field = 1; field <= 6; ++field) {
        const std::size_t bar = label.find('|', at);
        const std::string f = label.substr(at, bar - at);
        at = bar + 1;
        if (f.find_first_of(";,") != std::string::npos) return false;
        if (field >= 5) {
            // Nine digits at most keep the quantity within a 32-bit integer; "A|B|C|D|120|3|"
            // passes, an empty fifth field does not.
            if (f.empty() || f.size() > 9) return false;
            for (const char c : f)
                if (c < '0' || c > '9') return false;
        }
    }
    return true;
}

unsigned ScannedBinNumber(const std::string& text)
{
    if (text.empty() || text.size() > 9) return 0;
    unsigned n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + unsigned(c - '0');
    }
    return n;
}

bool ParseMultiBinCode(const std::string& text, unsigned& multiBin, unsigned& bin)
{
    const std::size_t dash = text.find('-');
    if (dash == std::string::npos) return false;
    // Zero stands for unreadable text as well as for a real 0, and both are refused. "12-7" gives
    // 12 and 7; "12-7-1" fails because "7-1" is no plain number. The outputs are written only
    // after both halves pass.
    const unsigned m = ScannedBinNumber(text.substr(0, dash));
    const unsigned b = ScannedBinNumber(text.substr(dash + 1));
    if (m == 0 || b == 0 || m > 9998 || b > 9998) return false;
    multiBin = m;
    bin = b;
    return true;
}

std::array<std::string, 6> SplitDetapeLabel(const std::string& label)
{
    std::array<std::string, 6> fields;
    std::size_t at = 0;
    for (std::string& f : fields) {
        const std::size_t bar = label.find('|', at);
        // An unfinished last field is dropped, not returned: "a|b" yields "a" and five empty
        // fields.
        if (bar == std::string::npos) break;
        f = label.substr(at, bar - at);
        at = bar + 1;
    }
    return fields;
}
