// The QM host's bin-map text against the map checks. Whatever the host sends, a full map is
// either refused with one of its codes and nothing in its entries, or accepted with one entry per
// 14 characters, each within the sorter (and within a drawer of 64 on dual-drawer machines), no
// location bin twice; a single mapping likewise names a sorter bin 1 to the sorter's size. Input:
// one byte choosing the sorter (bit 0: 256 bins, bit 1: dual drawer), then the text.
#include "links/tester/BinMapText.h"
#include "tests/fuzz/support/FuzzHome.h"
#include "tests/fuzz/support/FuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kvfuzz::Input in(data, size);
    const std::uint8_t mode = in.Byte();
    const int sorterBins = (mode & 1) ? 256 : 128;
    const bool dual = (mode & 2) != 0;
    const AnsiString text(in.Rest());

    std::vector<binmap::Entry> entries;
    const unsigned short rc = binmap::CheckFullMap(text, sorterBins, dual, entries);
    if (rc != 0) {
        kvfuzz::Check(rc >= 11 && rc <= 17, "a full map refused with an unknown code", text);
        kvfuzz::Check(entries.empty(), "a refused full map left entries", text);
    } else {
        kvfuzz::Check(entries.size() * binmap::RecordLength == text.size(),
                      "an accepted full map has another number of records", text);
        std::vector<bool> taken(std::size_t(sorterBins) + 1, false);
        for (const binmap::Entry& e : entries) {
            kvfuzz::Check(e.pb >= 0 && e.pb <= 9999, "a program bin outside its four digits", text);
            kvfuzz::Check(e.lb >= 1 && e.lb <= (dual ? binmap::DrawerBins : sorterBins),
                          "a location bin outside the sorter", text);
            kvfuzz::Check(!taken[std::size_t(e.lb)], "a location bin mapped twice", text);
            taken[std::size_t(e.lb)] = true;
        }
    }
    binmap::Entry one;
    const unsigned short single = binmap::CheckSingleMap(text, sorterBins, one);
    if (single != 0)
        kvfuzz::Check(single >= 11 && single <= 15, "a mapping refused with an unknown code", text);
    else
        kvfuzz::Check(one.lb >= 1 && one.lb <= sorterBins && text.size() == 14,
                      "an accepted mapping outside the sorter", text);
    return 0;
}
