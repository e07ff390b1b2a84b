/*
 * Turns the text of the three grouping files into rows and merges fresh rows over current ones,
 * without touching files, registry or bins. The parsers split the text with Lines, trim it and cut
 * the fields with Cut. The two public merge functions hand their key and field comparison to the
 * shared Merge, which looks up the old row with Match and collects log lines for the caller to
 * write. Row 0 is carried through as the heading, so the loops that match rows start at 1.
 */
#include "dblink/BinSlipGrouping.h"

#include <charconv>
#include <sstream>

namespace binslip {

namespace {

// The cast matters for bytes from 0x80 up: where char is signed they are negative and would count
// as blanks.
bool Blank(char c) { return static_cast<unsigned char>(c) <= ' ' || c == '\x7f'; }

// The file's lines without their line ends (CR LF, LF or CR).
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            // Skips the LF of a CR LF pair, which would otherwise yield an extra empty line.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    // A last line without a line end still counts, while a text that ends in one adds no empty
    // line.
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// The trimmed text before the first `mark` into `head` and the rest into `rest`; false (all in
// `head`) when there is none.
bool Cut(const std::string& text, char mark, AnsiString& head, std::string& rest)
{
    const std::size_t at = text.find(mark);
    if (at == std::string::npos) {
        head = Trim(text);
        rest.clear();
        return false;
    }
    // The rest is handed back untrimmed for the caller to cut again: "5,A,B" gives "5" and "A,B".
    head = Trim(text.substr(0, at));
    rest = text.substr(at + 1);
    return true;
}

AnsiString Label(const RejectBinGrouping& row) { return "BIN " + row.BinNo; }
AnsiString Label(const OtherBinGrouping& row) { return "GROUP " + row.Grouping; }

// The first current row from row 1 whose key equals the incoming row's.
template <class Row, class Key>
const Row* Match(const std::vector<Row>& current, const Row& incoming, Key key)
{
    // When current rows share a key, the later ones are never reached and their mapped bins are
    // not carried over.
    for (std::size_t i = 1; i < current.size(); ++i)
        if (key(current[i]) == key(incoming)) return &current[i];
    return nullptr;
}

// The merge rule shared by both lists: differences logged (the field lines only for lists of
// equal size), mapped bins carried over.
template <class Row, class Key, class Fields>
std::vector<Row> Merge(const std::vector<Row>& current, std::vector<Row> incoming,
                       std::vector<AnsiString>& log, const AnsiString& what, Key key, Fields fields)
{
    const bool sameSize = current.size() == incoming.size();
    if (!sameSize)
        log.push_back(what + " Size - Before (" + std::to_string(current.size()) + ")  After (" +
                      std::to_string(incoming.size()) + ")");
    // The incoming list decides which rows exist: a new row keeps the mapped bin it came with, and
    // a current row missing from it drops out together with its mapping.
    for (std::size_t k = 1; k < incoming.size(); ++k) {
        Row& row = incoming[k];
        const Row* was = Match(current, row, key);
        if (!was) continue;
        if (sameSize) fields(*was, row);
        // Before is the incoming row's value, and parsed rows have none: a current row mapped to X
        // logs "Before ()  After (X)" and hands X on.
        if (was->MappedBin != row.MappedBin) {
            log.push_back(what + " (" + Label(row) + ") Mapped Bin - Before (" + row.MappedBin +
                          ")  After (" + was->MappedBin + ")");
            row.MappedBin = was->MappedBin;
        }
    }
    return incoming;
}

}  // namespace

AnsiString Trim(const std::string& text)
{
    // The two ends stop at each other, so a text of nothing but blanks gives an empty string.
    std::size_t first = 0, last = text.size();
    while (first < last && Blank(text[first])) ++first;
    while (last > first && Blank(text[last - 1])) --last;
    return text.substr(first, last - first);
}

std::vector<RejectBinGrouping> ParseRejectGrouping(const std::string& text)
{
    std::vector<RejectBinGrouping> rows;
    for (const std::string& raw : Lines(text)) {
        const AnsiString line = Trim(raw);
        if (line.empty()) continue;
        RejectBinGrouping row;
        std::string rest, tail;
        // Missing commas leave the later fields empty: "5,Open" fills BinNo and Grouping1, "5"
        // only BinNo. The file has no mapped bin; that comes from the merge or the stored rows.
        if (Cut(line, ',', row.BinNo, rest)) {
            if (Cut(rest, ',', row.Grouping1, tail)) row.Grouping2 = Trim(tail);
        }
        rows.push_back(row);
    }
    return rows;
}

std::vector<OtherBinGrouping> ParseOtherGrouping(const std::string& text)
{
    std::vector<OtherBinGrouping> rows;
    for (const std::string& raw : Lines(text)) {
        const AnsiString line = Trim(raw);
        if (line.empty()) continue;
        OtherBinGrouping row;
        std::string rest;
        // Without a comma the whole line becomes the grouping and the wording stays empty.
        if (Cut(line, ',', row.Grouping, rest)) row.Wording = Trim(rest);
        rows.push_back(row);
    }
    return rows;
}

std::vector<TestBinGrouping> ParseTestGrouping(const std::string& text)
{
    std::vector<TestBinGrouping> rows;
    bool inside = false;
    for (const std::string& raw : Lines(text)) {
        const AnsiString line = Trim(raw);
        if (!inside) {
            // The opening marker makes no row itself. If the closing marker never comes, reading
            // goes on to the end of the text.
            inside = line == "Bin Summary:";
            continue;
        }
        if (line == "****** End of Listing ******") break;
        TestBinGrouping row;
        std::string rest, third;
        // Lines without a tab, blank ones included, make no row; the first line with one becomes
        // row 0.
        if (!Cut(line, '\t', row.BinNo, rest)) continue;
        // Trimming also drops further tabs after the bin number. For a bin 7 followed by two tabs
        // and 120, the tail is "120" with no tab left: Cut puts it in Grouping, and the else
        // branch moves it to ThirdColumn, leaving the grouping empty.
        const AnsiString tail = Trim(rest);
        if (Cut(tail, '\t', row.Grouping, third))
            row.ThirdColumn = Trim(third);
        else {
            row.ThirdColumn = row.Grouping;
            row.Grouping.clear();
        }
        rows.push_back(row);
    }
    return rows;
}

std::vector<RejectBinGrouping> MergeRejectGrouping(const std::vector<RejectBinGrouping>& current,
                                                   std::vector<RejectBinGrouping> incoming,
                                                   std::vector<AnsiString>& log)
{
    // The field comparison appends to the same log as Merge, so a row's field lines come before
    // its mapped-bin line.
    return Merge(
        current, std::move(incoming), log, "Reject Grouping",
        [](const RejectBinGrouping& r) { return r.BinNo; },
        [&log](const RejectBinGrouping& was, const RejectBinGrouping& now) {
            const std::pair<const char*, AnsiString RejectBinGrouping::*> fields[] = {
                {"Grouping1", &RejectBinGrouping::Grouping1},
                {"Grouping2", &RejectBinGrouping::Grouping2}};
            for (const auto& [name, field] : fields)
                if (was.*field != now.*field)
                    log.push_back("Reject Grouping (BIN " + now.BinNo + ") " + name +
                                  " - Before (" + was.*field + ")  After (" + now.*field + ")");
        });
}

std::vector<OtherBinGrouping> MergeOtherGrouping(const std::vector<OtherBinGrouping>& current,
                                                 std::vector<OtherBinGrouping> incoming,
                                                 std::vector<AnsiString>& log)
{
    return Merge(
        current, std::move(incoming), log, "Other Grouping",
        [](const OtherBinGrouping& r) { return r.Grouping; },
        [&log](const OtherBinGrouping& was, const OtherBinGrouping& now) {
            if (was.Wording != now.Wording)
                log.push_back("Other Grouping (GROUP " + now.Grouping + ") Wording - Before (" +
                              was.Wording + ")  After (" + now.Wording + ")");
        });
}

int BinNumber(const AnsiString& text)
{
    int n = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, n);
    // The number has to use up the whole text: "12" gives 12 and "007" gives 7, while an empty
    // text, "12A", " 12", "-3" or a value too large for int gives -1.
    if (text.empty() || ec != std::errc() || ptr != end || n < 0) return -1;
    return n;
}

}  // namespace binslip
