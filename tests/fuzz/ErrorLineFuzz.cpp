// Error lines as they come back from TEMP.RTF and the daily error files, read by the error
// window's selected-line display and the history's image review. Whatever a line holds, a
// reading that succeeds gives a number whose decimal text stood in the line, and a description
// or rest that is a tail of the line; a line without the marker is never read.
#include "tests/fuzz/support/FuzzHome.h"
#include "tests/fuzz/support/FuzzInput.h"
#include "ui/main/ErrorLine.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

bool IsTail(const std::string& part, const std::string& line)
{
    return part.size() <= line.size() &&
           line.compare(line.size() - part.size(), part.size(), part) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kvfuzz::Input in(data, size);
    const AnsiString line(in.Rest());

    AnsiString numberText, rest;
    int number = 0;
    if (ReadSelectedErrorLine(line, numberText, rest, number)) {
        kvfuzz::Check(line.find("@# : ") != std::string::npos, "read without its marker", line);
        kvfuzz::Check(line.find(numberText) != std::string::npos, "a number not in the line", line);
        kvfuzz::Check(IsTail(rest, line), "a rest that is not the line's tail", line);
    }
    AnsiString description;
    if (ReadReviewLine(line, number, description)) {
        kvfuzz::Check(line.find("@# :") != std::string::npos, "reviewed without its marker", line);
        kvfuzz::Check(IsTail(description, line), "a description that is not the line's tail", line);
    }
    return 0;
}
