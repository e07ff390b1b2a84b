#include "links/scan/ScanLineFramer.h"

std::optional<std::string> CScanLineFramer::Take(const std::string& piece, bool found)
{
    if (resync_) {
        if (found) resync_ = false;
        return std::nullopt;
    }
    if (buffer_.size() + piece.size() > kCap) {
        buffer_.clear();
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
                    return {K::BinV, From(s, 6)};
                default:
                    break;
            }
        }
        return {K::Bin, From(s, 5)};
    }
    if (s.size() >= 3 && At(s, 1, "Can")) {
        if (s.size() >= 5 && s[4] == 'H') return {K::BinH, From(s, 6)};
        return {K::Dropped, {}};
    }
    if (s.size() >= 4 && At(s, 1, "PBAG")) return {K::Plastic, From(s, 5)};
    if (s.size() >= 5 && At(s, 1, "TR064")) return {K::Trolley64, From(s, 6)};
    if (s.size() >= 5 && At(s, 1, "MBinA")) return {K::BinM, From(s, 6)};
    if (s.size() >= 6 && At(s, 1, "SBin A")) return {K::BinS, From(s, 7)};
    return {K::Invalid, s};
}

DetapeReplyKind ClassifyDetapeReply(const std::string& trimmed)
{
    if (trimmed.find("NoRead") != std::string::npos) return DetapeReplyKind::NoRead;
    if (trimmed.find('|') != std::string::npos) return DetapeReplyKind::Label;
    return DetapeReplyKind::Invalid;
}
