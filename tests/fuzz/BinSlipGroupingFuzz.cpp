// The bin slip's three grouping files from the server folders. Whatever a file holds, every row
// text of the three lists is trimmed and holds no line break, no list has more rows than the file
// has bytes, and a merge of the rows over themselves changes no row.
#include "dblink/BinSlipGrouping.h"
#include "tests/fuzz/support/FuzzHome.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

void CheckText(const AnsiString& text, const std::string& input)
{
    kvfuzz::Check(text.find_first_of("\r\n") == std::string::npos, "a text holds a line break",
                  input);
    kvfuzz::Check(binslip::Trim(text) == text, "a text is not trimmed", input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<binslip::RejectBinGrouping> reject = binslip::ParseRejectGrouping(text);
    kvfuzz::Check(reject.size() <= size, "more reject rows than bytes", text);
    for (const auto& row : reject) {
        CheckText(row.BinNo, text);
        CheckText(row.Grouping1, text);
        CheckText(row.Grouping2, text);
    }
    const std::vector<binslip::OtherBinGrouping> other = binslip::ParseOtherGrouping(text);
    for (const auto& row : other) {
        CheckText(row.Grouping, text);
        CheckText(row.Wording, text);
    }
    for (const auto& row : binslip::ParseTestGrouping(text)) {
        CheckText(row.BinNo, text);
        CheckText(row.Grouping, text);
        CheckText(row.ThirdColumn, text);
        (void)binslip::BinNumber(row.BinNo);
    }
    // Rows of a file carry no mapped bins, so a merge over the same rows changes none of them.
    std::vector<AnsiString> log;
    const auto merged = binslip::MergeRejectGrouping(reject, reject, log);
    kvfuzz::Check(merged.size() == reject.size(), "the merge changed the row count", text);
    for (std::size_t i = 0; i < merged.size(); ++i)
        kvfuzz::Check(merged[i].BinNo == reject[i].BinNo && merged[i].MappedBin.empty(),
                      "the merge changed a row", text);
    const auto mergedOther = binslip::MergeOtherGrouping(other, other, log);
    kvfuzz::Check(mergedOther.size() == other.size(), "the merge changed the row count", text);
    for (std::size_t i = 0; i < mergedOther.size(); ++i)
        kvfuzz::Check(
            mergedOther[i].Grouping == other[i].Grouping && mergedOther[i].MappedBin.empty(),
            "the merge changed a row", text);
    return 0;
}
