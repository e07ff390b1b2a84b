#pragma once
#include "platform/rtl/Types.h"

#include <functional>
#include <vector>

namespace db {

// The lines of a query's statement. The statement is the lines joined by line breaks, so
// each added fragment stands on its own line.
class TSqlLines {
public:
    void Clear();
    void Add(const AnsiString& line);
    int Count() const { return int(lines_.size()); }
    const AnsiString& Strings(int index) const { return lines_.at(size_t(index)); }
    const AnsiString& operator[](int index) const { return Strings(index); }
    // Every line followed by "\r\n".
    AnsiString Text() const;
    // Splits at line breaks.
    void setText(const AnsiString& text);

    std::function<void()> OnChange;

private:
    void Changed()
    {
        if (OnChange) OnChange();
    }
    std::vector<AnsiString> lines_;
};

}  // namespace db
