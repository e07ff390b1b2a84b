#pragma once
#include "platform/rtl/Types.h"

#include <array>

// The five grouping texts of a bin (index 0 to 4, stored as "BinGrouping1" to "BinGrouping5"):
// the texts by which bin slips and bin labels group the bins.
class CBinGroupings {
public:
    static constexpr unsigned Count = 5;

    // The text at the index; "" for an index above 4.
    AnsiString Get(unsigned index) const;
    // Stores the text; false (nothing to save) for an index above 4 or an equal text.
    bool Set(unsigned index, const AnsiString& text);
    // All five become the text.
    void SetAll(const AnsiString& text);
    void Clear() { SetAll(""); }

    std::array<AnsiString, Count>& Texts() { return texts_; }

private:
    std::array<AnsiString, Count> texts_;
};
