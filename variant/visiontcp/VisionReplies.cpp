/*
 * Recognises the vision PC's text frames and cuts values out of them, keeping no state between
 * calls. Each frame reader first strips the framing through Unframed, so callers hand over the raw
 * frame. ClassifyFrame decides the kind and the station, and that decides which of BinSummaryText,
 * ResultFields or RetestBin fits the frame.
 */
#include "visiontcp/VisionReplies.h"

#include <climits>

const char* StationText(VisionStation station)
{
    switch (station) {
        case VisionStation::TopVisionA:
            return "TopVisionA";
        case VisionStation::TopVisionB:
            return "TopVisionB";
        case VisionStation::Vision5S:
            return "5SVision";
    }
    return "";
}

namespace visiontcp {

namespace {

constexpr char kSTX = '\x02', kETX = '\x03', kTAB = '\t';

// The text up to the first TAB, and what follows it.
AnsiString Item(const AnsiString& text, size_t index)
{
    // For "NEWLOT", TAB, "OK" and index 1, the TAB at 6 puts the start at 7 and the item runs to
    // the end. Too few TABs give the same empty text as an empty item.
    size_t start = 0;
    for (size_t i = 0; i < index; ++i) {
        const size_t tab = text.find(kTAB, start);
        if (tab == std::string::npos) return "";
        start = tab + 1;
    }
    const size_t end = text.find(kTAB, start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

AnsiString Unframed(const AnsiString& frame, bool quotes)
{
    AnsiString out;
    out.reserve(frame.size());
    for (char c : frame)
        if (c != kSTX && c != kETX && !(quotes && c == '"')) out += c;
    return out;
}

Reply ClassifyFrame(const AnsiString& frame)
{
    const AnsiString body = Unframed(frame);
    // Tested as a prefix, since the summary text may follow the question mark with no TAB between.
    if (body.rfind("BinSummary?", 0) == 0) return {ReplyKind::BinSummary};
    const AnsiString first = Item(body, 0);
    if (first == "NEWLOT" || first == "ENDLOT") {
        const AnsiString verdict = Item(body, 1);
        const bool newLot = first == "NEWLOT";
        if (verdict == "OK") return {newLot ? ReplyKind::NewLotOK : ReplyKind::EndLotOK};
        if (verdict == "NAK") return {newLot ? ReplyKind::NewLotNAK : ReplyKind::EndLotNAK};
        return {};
    }
    for (VisionStation s :
         {VisionStation::TopVisionA, VisionStation::TopVisionB, VisionStation::Vision5S}) {
        const AnsiString name = StationText(s);
        if (first == name + "Retest") return {ReplyKind::Retest, s};
        const size_t eq = first.find('=');
        // The quotes are part of the comparison, so the body must keep them: VisionID="5SVision"
        // matches from position 9 on, and an unquoted value does not.
        if (eq != std::string::npos && first.substr(eq + 1) == "\"" + name + "\"")
            return {ReplyKind::Result, s};
    }
    return {};
}

AnsiString BinSummaryText(const AnsiString& frame)
{
    const AnsiString body = Unframed(frame);
    const size_t at = body.find("BinSummary?");
    return at == std::string::npos ? AnsiString() : body.substr(at + 11);
}

std::vector<AnsiString> ResultFields(const AnsiString& frame, int count)
{
    std::vector<AnsiString> fields;
    AnsiString rest = Unframed(frame, true);
    for (int i = 0; i + 1 < count; ++i) {
        const size_t eq = rest.find('=');
        const size_t tab = rest.find(kTAB);
        // A missing item yields an empty field and leaves the rest for the last one: "A=1", TAB,
        // "B=2" with count 3 gives "1", "", "2". A positive count thus returns exactly that many
        // fields.
        if (tab == std::string::npos) {
            fields.emplace_back();
            continue;
        }
        const size_t from = eq == std::string::npos ? 0 : eq + 1;
        fields.push_back(eq != std::string::npos && tab < eq ? AnsiString()
                                                             : rest.substr(from, tab - from));
        rest = rest.substr(tab + 1);
    }
    if (count > 0) {
        const size_t eq = rest.find('=');
        fields.push_back(eq == std::string::npos ? rest : rest.substr(eq + 1));
    }
    return fields;
}

int RetestBin(const AnsiString& frame)
{
    const AnsiString body = Unframed(frame);
    const size_t tab = body.find(kTAB);
    if (tab == std::string::npos) return 0;
    const size_t open = body.find('"', tab + 1);
    if (open == std::string::npos) return 0;
    const size_t close = body.find('"', open + 1);
    if (close == std::string::npos) return 0;
    return DecimalNumber(body.substr(open + 1, close - open - 1)).value_or(0);
}

std::optional<int> DecimalNumber(const AnsiString& text)
{
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) i = 1;
    if (i >= text.size()) return std::nullopt;
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
        // Checked at each digit so the long long cannot overflow. One above INT_MAX passes here
        // because "-2147483648" needs it; the same digits without the sign fail the final range
        // test.
        if (value > static_cast<long long>(INT_MAX) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > INT_MAX || value < INT_MIN) return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace visiontcp
