#pragma once
#include "platform/rtl/Types.h"

#include <vector>

// The QM host's bin-map text: records of exactly 14 characters, ",PB" and four digits (the
// program bin) then ",LB" and four digits (the location bin), joined without separator. Each
// record is taken from the front of what is left: the first ",PB" and the four characters after
// it, then the first ",LB" after those and the four after it; the record count comes from the
// length alone. A field that is not four decimal digits counts as its marker missing, so a
// garbled record gets the code of its field.
namespace binmap {

constexpr int RecordLength = 14;
constexpr int DrawerBins = 64;

struct Entry {
    int pb = 0;
    int lb = 0;
};

// A full map for a sorter of sorterBins (dual drawer: every LB within one drawer of 64): 0 with
// every record in `entries`, or the host's code: 12 length not a multiple of 14, 13 more records
// than bins, 14 a record without ",PB", 15 without ",LB", 16 LB beyond the sorter or 0 (no
// sorter bin 0), 17 (dual drawer) LB beyond 64, 11 an LB that an earlier record of the map has
// mapped already. `entries` holds nothing of a refused map.
unsigned short CheckFullMap(const AnsiString& text, int sorterBins, bool dualDrawer,
                            std::vector<Entry>& entries);

// One mapping: 0 with the record in `entry`, or 11 length not a multiple of 14, 15 not exactly
// one record, 12 no ",PB", 13 no ",LB", 14 LB beyond the sorter or 0 (no sorter bin 0).
unsigned short CheckSingleMap(const AnsiString& text, int sorterBins, Entry& entry);

}  // namespace binmap
