#pragma once
#include "platform/rtl/Types.h"

#include <string>
#include <vector>

// The three grouping lists the bin slip reads from the server folders, their file formats and
// the merge of a fresh list over the current one. Row 0 of each list is the file's heading: kept
// and offered like every row, never matched, mapped or applied.
namespace binslip {

struct RejectBinGrouping {
    AnsiString BinNo, Grouping1, Grouping2, MappedBin;
};
struct OtherBinGrouping {
    AnsiString Grouping, Wording, MappedBin;
};
struct TestBinGrouping {
    AnsiString BinNo, Grouping, ThirdColumn, MappedBin;
};

// Blanks, tabs and other control characters off both ends.
AnsiString Trim(const std::string& text);

// "bin,grouping 1,grouping 2" per line (grouping 2 keeps further commas); blank lines skipped.
std::vector<RejectBinGrouping> ParseRejectGrouping(const std::string& text);
// "grouping,wording" per line (the wording keeps further commas).
std::vector<OtherBinGrouping> ParseOtherGrouping(const std::string& text);
// The tester's bin summary: the lines between "Bin Summary:" and "****** End of Listing ******"
// holding a tab, as bin, tab, grouping, tab, third column.
std::vector<TestBinGrouping> ParseTestGrouping(const std::string& text);

// The incoming list with the mapped bins of the current rows of the same bin number (grouping)
// carried over; each difference is added to `log` as one line.
std::vector<RejectBinGrouping> MergeRejectGrouping(const std::vector<RejectBinGrouping>& current,
                                                   std::vector<RejectBinGrouping> incoming,
                                                   std::vector<AnsiString>& log);
std::vector<OtherBinGrouping> MergeOtherGrouping(const std::vector<OtherBinGrouping>& current,
                                                 std::vector<OtherBinGrouping> incoming,
                                                 std::vector<AnsiString>& log);

// A bin number as a whole decimal number, -1 when it is not one.
int BinNumber(const AnsiString& text);

}  // namespace binslip
