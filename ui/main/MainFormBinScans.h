#pragma once
#include "platform/rtl/Types.h"

#include <functional>

class CBinBarcode;
class CBinSorter;
class CFlexiBin;
class CHighYieldBinSorter;
class COtherRejectBinSorter;
class CVisionRejectBinSorter;
namespace vcl {
class TLabel;
class TMemo;
}  // namespace vcl

// The bin display's last-scan panel.
struct TLastScan {
    AnsiString Time, BinNo, Group, Qty;
};

// What the main window's bin-container scans reach of other windows and objects. The program
// binds them to its windows (ProgramBinScanLinks); a missing one makes the scan skip what needs
// it (no bin-barcode object: no scan at all).
struct TBinScanLinks {
    std::function<CBinBarcode*()> BinBarcode;  // the system setup window's
    std::function<bool()> BinSlipActivated;    // "ActivateBinSlip": the bin-slip scans instead
    // The tester form's bin model and the host file link's sides (1 or 2).
    std::function<CBinSorter*()> BinSorter;
    std::function<COtherRejectBinSorter*()> OtherRejectBinSorter;
    std::function<CVisionRejectBinSorter*()> VisionRejectBinSorter;
    std::function<CHighYieldBinSorter*()> HighYieldBinSorter;
    std::function<CFlexiBin*()> FlexiBin;
    std::function<AnsiString()> MachineID;
    std::function<AnsiString(int side)> HostLotID;
    std::function<void(const AnsiString& source)> IssueDadudoCommand;
    std::function<int()> NoOfBinPerTwinRVSorter;  // the count engine's; 64 when unbound
    // The re-assignment window waiting for this physical bin is closed.
    std::function<void(int bin)> CloseReassignment;
    // The bin display.
    std::function<void(const AnsiString& text)> SetCondition;
    std::function<void(const TLastScan& scan)> ShowLastScan;
    std::function<void()> BringBinDisplayForward;
    std::function<void(int bin)> ShowSortBinPage;
    std::function<void()> ShowHighYieldPage;
    std::function<vcl::TLabel*()> BinSlipCountdown;  // the seconds the bin-slip wait has left
    // The print-bin dialog.
    std::function<vcl::TMemo*()> PendingMemo;
    std::function<void()> ClosePrintBinDialog;
};

// The running program's windows, each looked up at the call.
TBinScanLinks ProgramBinScanLinks();
