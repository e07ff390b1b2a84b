#pragma once
#include "platform/rtl/Types.h"

#include <cstdint>
#include <span>

class TPCPLC;
namespace vcl {
class TStaticText;
}

// The yield pages' labels as both programs' bin displays lay them out: per sorter bin a count and
// a share (index bin - 1), the A+B pairs of the twin machine (index n - 1, bin n with bin n + 64),
// the others, the lot total, the six tape stations and the two machine-cycle words. A null label
// is not written (the primary's "> Bin128 Qty" row, which its refresh leaves alone).
struct TYieldPageLabels {
    std::span<vcl::TStaticText*const> Bins, BinShares;
    std::span<vcl::TStaticText*const> Pairs, PairShares;
    vcl::TStaticText *Others = nullptr, *OthersShare = nullptr;
    vcl::TStaticText *AboveLastBin = nullptr, *AboveLastBinShare = nullptr;
    vcl::TStaticText* Total = nullptr;
    std::span<vcl::TStaticText*const> Tapes, TapeShares;
    vcl::TStaticText *Cycles0 = nullptr, *Cycles1 = nullptr;
};

// A count's share of the lot total as the yield pages show it: count x 100 / total in single
// precision, "##0.00". The product is taken in 64 bits, so a bin above 21 474 836 units still
// shows its true share.
AnsiString YieldShareText(int64_t count, float total);

// The PLC link's yield table (just read) into the labels, in the pages' order: bins 1 to `bins`,
// the others, the units above the last bin, the total, the tape stations, the machine cycles
// (positive total only: they keep their text otherwise) and the A+B pairs. Every share reads
// "NA" while the total is not positive. True when the total is positive: the alert check's turn.
bool WriteYieldPages(const TYieldPageLabels& labels, const TPCPLC& link, unsigned bins);
