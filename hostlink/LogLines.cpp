#include "hostlink/LogLines.h"

namespace hostlog {

std::vector<AnsiString> NewestLines(std::string_view text, std::size_t keep, bool* trimmed)
{
    std::vector<AnsiString> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        lines.emplace_back(text.substr(start, end - start));
        if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++end;
        start = end + 1;
    }
    const bool over = lines.size() > keep + 1;
    if (over) lines.resize(keep);
    if (trimmed) *trimmed = over;
    return lines;
}

}  // namespace hostlog
