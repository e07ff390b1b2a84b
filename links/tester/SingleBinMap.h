#pragma once
#include "platform/rtl/Types.h"

#include <functional>

class CBinSorter;
class CFlexiBin;

// The QM host's bin maps applied to a tester window's bins, shared by both programs' tester
// windows. A single-bin map: a free location bin is mapped at once; one still mapped or holding
// units fills the re-assignment window of its drawer (frmReassignBin, frmReassignBinR61AB) and
// asks for it to be shown. A full map: taken whole or not at all. 0, or the host's error code.
struct TSingleBinMap {
    CFlexiBin* FlexiBin = nullptr;
    CBinSorter* BinSorter = nullptr;
    int SorterBinCount = 0;
    bool DiagnosticsMode = false;
    std::function<void(const AnsiString& source, const AnsiString& text)> LogLine;
    std::function<void(const AnsiString& line)> TopLine;
    // The hand-over thread's full bin map exchange with the soft PLC (SmartBin); false: refused.
    std::function<bool()> StartFullBinMapTransfer;

    // One sorter (machine types 0 and 3).
    unsigned short SingleMap(const AnsiString& mapText, bool& needsReassignment, bool smartBin);
    // Drawers A and B of machine types 1 and 2: the location bin on both drawers.
    unsigned short SingleMapDualDrawer(const AnsiString& mapText, bool& needsA, bool& needsB,
                                       bool smartBin);
    // A whole map on an empty location map (11 while one is set); on dual-drawer machines each
    // location bin on both drawers. With SmartBin the soft PLC is then given the map; a refused
    // exchange is logged (source "Tester2") and the map stays.
    unsigned short FullMap(const AnsiString& mapText, bool dualDrawer, bool smartBin);

private:
    unsigned BinQuantity(int bin) const;
    void AddLogLine(const AnsiString& source, const AnsiString& text) const
    {
        if (LogLine) LogLine(source, text);
    }
    void InsertTrimmedLogLine(const AnsiString& line) const
    {
        if (TopLine) TopLine(line);
    }
};
