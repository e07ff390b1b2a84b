#pragma once
#include "platform/rtl/Types.h"
#include "ui/main/MainFormBinScans.h"

#include <functional>

class CBinBarcode;
class CBinSorter;
class CFlexiBin;
class COtherRejectBinSorter;
class CPLCHYBDB;
class CStringTable;
class TCommHandheldScanner;
class TPCPLC;
namespace vcl {
class TMemo;
class TObject;
}  // namespace vcl

// What the handheld scans reach of other windows and objects; the program binds them
// (app/MainFormBinding.cpp). A missing one makes the scan skip what needs it (no bin barcode: no
// scan at all).
struct THandheldScanLinks {
#define KV_HOOK(name, ...) __VA_ARGS__ name;
#include "ui/main/HandheldScanLinks.def"
#undef KV_HOOK
};

// The variant main window's handheld bin scans, one handler per event of its scanner: the sorter
// bins of sides A to D (letters C and D are the second trolley of sides A and B), the trolley
// labels, the other-reject bins RA to RD and the high-yield containers. A scan prints its label
// on printer A or B, clears the count in the soft PLC and reports on the bin display's last-scan
// group; with trolley exchange, a label of the previous lot's trolley is printed from that lot's
// record and struck off its list. GUI thread only, inside the scanner's events.
class THandheldScans {
public:
    THandheldScanLinks Links;

    // The scanner's events to the handlers below.
    void Bind(TCommHandheldScanner& scanner);

    void HandheldScannerBinBarcodeRcv(vcl::TObject* Sender, AnsiString vString);
    void HandheldScannerBinBBarcodeRcv(vcl::TObject* Sender, AnsiString vString);
    void HandheldScannerBinCBarcodeRcv(vcl::TObject* Sender, AnsiString vString);
    void HandheldScannerBinDBarcodeRcv(vcl::TObject* Sender, AnsiString vString);
    void HandheldScanner64TrolleyBarcodeRcv(vcl::TObject* Sender, AnsiString vString);
    void HandheldScannerBinRABarcodeRcv(vcl::TObject* Sender, AnsiString vString);
    void HandheldScannerBinRBBarcodeRcv(vcl::TObject* Sender, AnsiString vString);
    void HandheldScannerBinRCBarcodeRcv(vcl::TObject* Sender, AnsiString vString);
    void HandheldScannerBinRDBarcodeRcv(vcl::TObject* Sender, AnsiString vString);
    void HandheldScannerBinHBarcodeRcv(vcl::TObject* Sender, AnsiString vString);

private:
    enum class Case { Ignored, CurrentLot, PreviousLot };
    Case Trolley(const CBinBarcode& bb, const char* letter, int side) const;
    void SortBin(const char* letter, bool sideB, const AnsiString& text);
    void PreviousLotBin(const char* letter, bool sideB, const AnsiString& text);
    void RejectBin(const char* prefix, const AnsiString& text);
};
