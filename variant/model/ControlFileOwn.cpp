// The variant program's own control codes: the twin stations of machine types 1 and 3 reading
// "#T1" to "#T3", the split-test tag of "#ST", "#XTE01", "#PD" as a PLC flag, the E-codes, "#NA"
// and "#NB", and the thirteen-row table over six TCP testers.
#include "model/ControlFileRules.h"

namespace controlfile {

namespace {

constexpr unsigned L(std::initializer_list<int> links)
{
    unsigned mask = 0;
    for (int n : links) mask |= 1u << (n - 1);
    return mask;
}
constexpr unsigned kAll = L({1, 2, 3, 4, 5, 6}), kFour = L({1, 2, 3, 4});
constexpr unsigned kA = L({1, 2}), kB = L({3, 4});

// Columns: type 0, 1, 2, 3 with "#NA", 3 with "#NB", 3 with neither.
constexpr TcpRow kTcpRows[] = {
    {BS | T1, 4, 0, L({1}), L({1, 3}), 0, L({1}), L({3}), L({1, 3})},
    {BS | T2, 5, 1, L({2}), L({2, 4}), 0, L({2}), L({4}), L({2, 4})},
    {BS | T1 | T2, 0, 2, kA, kFour, 0, kA, kB, kFour},
    {BS | T1 | T2 | SC, 2, 2, kA, kFour, 0, kA, kB, kFour},
    {BS | T1 | T2 | ST, 1, 2, kA, kFour, 0, kA, kB, kFour},
    {BS | T1 | T2 | PA, 6, 3, kA, kFour, 0, kA, kB, kFour},
    {BS | T1 | T2 | T3 | X, 3, 4, L({1, 2, 5}), kAll, 0, L({1, 2, 5}), L({3, 4, 6}), kAll},
    {BS | T2 | T3, 7, 5, L({2, 5}), L({2, 4, 5, 6}), 0, L({2, 5}), L({4, 6}), L({2, 4, 5, 6})},
    {T1, 8, 0, L({1}), L({1, 3}), L({1, 3}), L({1}), L({3}), L({1, 3})},
    {T2, 8, 1, L({2}), L({2, 4}), 0, L({2}), L({4}), L({2, 4})},
    {T1 | T2 | ST, 1, 2, kA, kFour, 0, kA, kB, kFour},
    {T1 | T2 | PA, 8, 3, kA, kFour, 0, kA, kB, kFour},
    {T1 | T2 | T3 | PA, 8, 5, L({1, 2, 3}), kAll, 0, L({1, 2, 5}), L({3, 4, 6}), kAll},
};

}  // namespace

std::span<const TcpRow> TcpRows() { return kTcpRows; }

void DecodeTestCodes(const AnsiString& codes, const Machine& m, const Options&, Options& o)
{
    // Machine types 1 and 3 have a twin station n + 3 that tests for station n.
    const bool twinStations = m.machineType == 1 || m.machineType == 3;
    const char* siteCodes[] = {"#T1", "#T2", "#T3"};
    bool* flags[] = {&o.parsedTest1, &o.parsedTest2, &o.parsedTest3};
    for (size_t i = 0; i < 3; ++i) {
        const bool fitted = m.testStation[i] || (twinStations && m.testStation[i + 3]);
        *flags[i] = o.box[EnableTest1 + i] = Has(codes, siteCodes[i]) && fitted;
    }
}

void DecodeOwnCodes(const AnsiString& codes, const Machine&, Options& o)
{
    auto has = [&codes](const char* code) { return Has(codes, code); };
    // "#SC" gave its tag already; "#ST" names the split test only without it.
    if (o.box[SplitTestFT] && !o.box[SplitTestFC]) o.splitMarker = "+#ST";
    o.box[SplitTestFT1FT2FC3] = o.parsedSplitFT1FT2FC3 = has("#XTE01");
    o.xteMarker = o.parsedSplitFT1FT2FC3 ? "+#XTE01" : "";
    o.pusherDown = has("#PD");
    const char* eCodes[] = {"#E1", "#E2", "#E3", "#E4", "#E5", "#E6", "#E7", "#E8", "#E9", "#EA"};
    o.eCode = 0;
    for (int i = 0; i < 10; ++i)
        if (has(eCodes[i])) o.eCode = i + 1;
    o.optionNA = has("#NA");
    o.optionNB = has("#NB");
}

}  // namespace controlfile
