#include "platform/db/SqlLines.h"

namespace db {

void TSqlLines::Clear()
{
    lines_.clear();
    Changed();
}

void TSqlLines::Add(const AnsiString& line)
{
    lines_.push_back(line);
    Changed();
}

AnsiString TSqlLines::Text() const
{
    AnsiString out;
    for (const auto& l : lines_) out += l + "\r\n";
    return out;
}

void TSqlLines::setText(const AnsiString& text)
{
    lines_.clear();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == AnsiString::npos) {
            lines_.push_back(text.substr(start));
            break;
        }
        lines_.push_back(text.substr(start, end - start));
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    Changed();
}

}  // namespace db
