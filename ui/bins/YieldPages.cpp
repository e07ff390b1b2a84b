#include "ui/bins/YieldPages.h"

#include "platform/rtl/Format.h"
#include "platform/vcl/StdCtrls.h"
#include "plc/PCPLC.h"

#include <string>

namespace {

// Written only when it changes: the cycle rewrites every label each pass.
void Put(vcl::TStaticText* label, const AnsiString& text)
{
    if (label && label->Caption() != text) label->setCaption(text);
}

vcl::TStaticText* At(std::span<vcl::TStaticText* const> labels, size_t i)
{
    return i < labels.size() ? labels[i] : nullptr;
}

}  // namespace

AnsiString YieldShareText(int64_t count, float total)
{
    const float share = float(double(count * 100) / double(total));
    return FormatFloat("##0.00", double(share));
}

bool WriteYieldPages(const TYieldPageLabels& labels, const TPCPLC& link, unsigned bins)
{
    const float total = float(link.TotalCount);
    const bool positive = total > 0;
    auto row = [&](vcl::TStaticText* count, vcl::TStaticText* share, int64_t value) {
        Put(count, std::to_string(value));
        Put(share, positive ? YieldShareText(value, total) : AnsiString("NA"));
    };
    for (unsigned b = 1; b <= bins && b < link.YieldCounts.size(); ++b)
        row(At(labels.Bins, b - 1), At(labels.BinShares, b - 1), link.YieldCounts[b]);
    row(labels.Others, labels.OthersShare, link.OthersCount);
    row(labels.AboveLastBin, labels.AboveLastBinShare, link.Bin129Count);
    Put(labels.Total, std::to_string(link.TotalCount));
    for (size_t t = 0; t < link.TapeCounts.size(); ++t)
        row(At(labels.Tapes, t), At(labels.TapeShares, t), link.TapeCounts[t]);
    if (positive) {
        Put(labels.Cycles0, std::to_string(uint32_t(link.MachineCycles[0])));
        Put(labels.Cycles1, std::to_string(uint32_t(link.MachineCycles[1])));
    }
    // The pair's sum in 32 bits, as the soft PLC's counters wrap.
    for (size_t n = 1; n <= 64; ++n) {
        const int32_t sum =
            int32_t(uint32_t(link.YieldCounts[n]) + uint32_t(link.YieldCounts[n + 64]));
        row(At(labels.Pairs, n - 1), At(labels.PairShares, n - 1), sum);
    }
    return positive;
}
