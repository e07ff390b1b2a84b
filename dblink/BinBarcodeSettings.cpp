// What the registry keeps of the bin barcode, and how it starts.
#include "dblink/BinBarcode.h"

#include "platform/registry/RegistryRecord.h"

namespace {

// Load and Save both run through this one list, so a switch added here is read and written alike.
// Each name is tied to the member of b itself, so b must outlive the record.
CRegistryRecord Switches(CBinBarcode& b)
{
    CRegistryRecord r(CBinBarcode::RegistryKey);
    r.Bool("AllowMachineToRun", b.AllowMachineToRun)
        .Bool("ActivateScanner", b.ActivateScanner)
        .Bool("PrintAccumulatedQty", b.PrintAccumulatedQty)
        .Bool("LastScannedInfoVisible", b.LastScannedInfoVisible)
        .Bool("PrintHeaderWithQty", b.PrintHeaderWithQty)
        .Bool("EnableBinScanWhenMCRunning", b.EnableBinScanWhenMCRunning)
        .Bool("DisplayBinCategoryInfoAtEndLotBinScan", b.DisplayBinCategoryInfoAtEndLotBinScan);
    return r;
}

}  // namespace

CBinBarcode::CBinBarcode(const AnsiString& printerName, const AnsiString& printerName2)
    : PrinterName(printerName), PrinterName2(printerName2)
{
    PendingBinList.setSorted(true);
    LoadSettings();
}

// The record is a temporary that lives only for this call; what it loads stays in the members.
bool CBinBarcode::LoadSettings() { return Switches(*this).Load(); }

bool CBinBarcode::SaveSettings() { return Switches(*this).Save(); }
