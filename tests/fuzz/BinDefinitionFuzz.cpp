// The tester's bin-definition summary (one record a line: kind letter, bin number, kind mark,
// name), read by the six parsers of the sorter. Input: a byte choosing the parser and the sorter
// size, then the text.
#include "model/BinSorter.h"
#include "tests/fuzz/support/FuzzHome.h"
#include "tests/fuzz/support/FuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// The parsers write kinds and names and read only the program bins' location bins, which every
// input sets afresh: building a sorter (128 bins and 10000 program bins, all from the registry)
// for each input would cost more than the parse, so one of each size serves every input.
CBinSorter* Sorter(unsigned bins)
{
    static CBinSorter* small = nullptr;
    static CBinSorter* large = nullptr;
    CBinSorter*& s = bins == 256 ? large : small;
    if (!s) s = new CBinSorter(bins);  // lives as long as the process
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvfuzz::EnterHome();
    Sorter(128);
    Sorter(256);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kvfuzz::Input in(data, size);
    const std::uint8_t choice = in.Byte();
    const std::string text(in.Rest());
    CBinSorter& sorter = *Sorter(choice & 0x80 ? 256 : 128);
    // Program bins pointing nowhere, into drawer A, into drawer B and beyond the sorter.
    for (unsigned n = 1; n <= CBinSorter::PgmBinCount; ++n)
        sorter.GetPgmBin(n)->AssignedLocationBin = int(n % 300);
    int result = 0;
    switch (choice % 6) {
        case 0:
            sorter.ParseBinDefinition(text);
            break;
        case 1:
            sorter.ParseBinDefinitionDualDrawer(text);
            break;
        case 2:
            sorter.ParseBinDefinitionToPgmBins(text);
            break;
        case 3:
            sorter.ParseBinDefinitionToPgmBinsSmartBin(text);
            break;
        case 4:
            result = sorter.ParseBinDefinitionToPgmBinsDualDrawer(text);
            break;
        default:
            result = sorter.ParseBinDefinitionToPgmBinsDualDrawerSmartBin(text);
            break;
    }
    kvfuzz::Check(result >= 0 && result <= 2, "a dual-drawer parse gave no line kind",
                  std::to_string(result));
    return 0;
}
