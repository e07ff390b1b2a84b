/*
 * Guards a fixed array of texts against bad indexes and reports real changes.
 */
#include "model/BinGroupings.h"

AnsiString CBinGroupings::Get(unsigned index) const
{
    return index < Count ? texts_[index] : AnsiString();
}

bool CBinGroupings::Set(unsigned index, const AnsiString& text)
{
    // The index test must run first: texts_[5] would be out of bounds.
    if (index >= Count || texts_[index] == text) return false;
    texts_[index] = text;
    return true;
}

void CBinGroupings::SetAll(const AnsiString& text) { texts_.fill(text); }
