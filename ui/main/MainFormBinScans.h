#pragma once
#include "platform/rtl/Types.h"

#include <functional>

class CBinBarcode;
class CBinSorter;
class CFlexiBin;
class COtherRejectBinSorter;
class CVisionRejectBinSorter;
namespace vcl {
class TMemo;
}

// The bin display's last-scan panel.
struct TLastScan {
    AnsiString Time, BinNo, Group, Qty;
};

// What the main window's bin-container scans reach of other windows and objects. The program
// binds them to its windows (ProgramBinScanLinks); a missing one makes the scan skip what needs
// it (no bin-barcode object: no scan at all).
struct TBinScanLinks {
#define KV_FIELD(...) __VA_ARGS__;
#define KV_HOOK(name, ...) __VA_ARGS__ name;
#include "ui/main/BinScanLinks.def"
#undef KV_HOOK
#undef KV_FIELD
};

// The running program's windows, each looked up at the call.
TBinScanLinks ProgramBinScanLinks();
