// The QM host's bin table in the Dunmir format: which sort bins are good and what the host calls
// them.
#include "model/BinKind.h"
#include "model/BinSorter.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace {

// At most this many header columns are looked at; the host sends fewer.
constexpr size_t kMaxColumns = 31;

enum Column { kType, kProductNo, kBrightnessGroup, kBinning, kWendix, kSapHuman, kColumns };
constexpr std::array<const char*, kColumns> kColumnNames = {
    "TYPE", "PRODUCT NO", "BRIGHTNESS GROUP", "BINNING", "WENDIX-BINNAME", "SAP-HUMAN"};

// The lines of the text: ends at CR LF, a lone LF or a lone CR.
std::vector<AnsiString> Lines(const AnsiString& text)
{
    std::vector<AnsiString> lines;
    size_t i = 0;
    while (i < text.size()) {
        size_t end = text.find_first_of("\r\n", i);
        if (end == AnsiString::npos) end = text.size();
        lines.push_back(text.substr(i, end - i));
        i = end;
        if (i < text.size())
            i += text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    }
    return lines;
}

// A line cut at its TABs into `count` fields: the last takes the rest of the line, and a line of
// fewer fields repeats its last field in the columns it lacks.
std::vector<AnsiString> Fields(const AnsiString& line, size_t count)
{
    std::vector<AnsiString> fields;
    size_t i = 0;
    while (fields.size() + 1 < count) {
        const size_t tab = line.find('\t', i);
        if (tab == AnsiString::npos) break;
        fields.push_back(line.substr(i, tab - i));
        i = tab + 1;
    }
    fields.push_back(line.substr(i));
    while (fields.size() < count) fields.push_back(fields.back());
    return fields;
}

}  // namespace

int CBinSorter::ParseDunmirBinDefinition(AnsiString text, bool hostNamesRequired)
{
    const std::vector<AnsiString> lines = Lines(text);
    const AnsiString header = lines.empty() ? AnsiString() : UpperCase(lines[0]);
    if (header.find('\t') == AnsiString::npos) return 1;
    const std::vector<AnsiString> names =
        Fields(header, size_t(std::count(header.begin(), header.end(), '\t')) + 1);

    // The column of each name (from 0; the last occurrence counts), -1 when missing.
    std::array<int, kColumns> column;
    column.fill(-1);
    for (size_t c = 0; c < names.size() && c < kMaxColumns; ++c)
        for (size_t k = 0; k < kColumns; ++k)
            if (names[c] == kColumnNames[k]) column[k] = int(c);
    for (Column basic : {kType, kProductNo, kBrightnessGroup, kBinning})
        if (column[basic] < 0) return 2;
    if (hostNamesRequired && column[kWendix] < 0) return 3;
    if (hostNamesRequired && column[kSapHuman] < 0) return 4;

    for (size_t l = 1; l < lines.size(); ++l) {
        if (lines[l].empty()) continue;
        const std::vector<AnsiString> fields = Fields(lines[l], names.size());
        auto field = [&](Column k) {
            return column[k] < 0 ? AnsiString() : fields[size_t(column[k])];
        };
        const int number = StrToIntDef(field(kBinning), 0);
        if (number < 1 || unsigned(number) > GetBinCount()) continue;
        const std::uint8_t kind = field(kProductNo).empty() ? BinKind::Reject : BinKind::Good;
        GetBin(unsigned(number))
            ->SetBinDefinition(kind, field(kBrightnessGroup), field(kWendix), field(kSapHuman));
    }
    return 0;
}
