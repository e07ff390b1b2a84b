#pragma once
#include "platform/rtl/Types.h"

class CBinBarcode;
class CBinSorter;
class CFlexiBin;
class COtherRejectBinSorter;

namespace endlotscan {

// What the end of a lot lists for the bin scans: the bins with units of the sorter and of the
// other-reject sorter, the flexible bins' program bins, the machine's layout and the ending lot.
struct Inputs {
    CBinBarcode* barcode = nullptr;
    const CBinSorter* sorter = nullptr;
    const COtherRejectBinSorter* otherReject = nullptr;
    const CFlexiBin* flexiBin = nullptr;
    int machineType = 0;
    int twinBinsPerSide = 64;
    AnsiString lotNo, chipType;
};

enum class Form { None, Normal, Trolley };

// Lists every bin of the lot that holds units in the bin barcode object's scan list and ends the
// lot there. The normal form sets the end-lot state (the caller then shows the scan dialog while
// the list holds bins); a trolley form keeps the list as the previous lot's
// ("TrolleyInfo\<lot>.txt"). Without the scanner, or with a trolley ID of side A other than "A" or
// "C", nothing is listed.
Form ListBinScans(const Inputs& in);

}  // namespace endlotscan
