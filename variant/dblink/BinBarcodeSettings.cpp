// What the registry keeps of the variant's bin barcode (its trolley values among them), and how
// it starts: the trolley folder made when missing, the settings and the previous lot's trolley
// file loaded.
#include "dblink/BinBarcode.h"

#include "platform/registry/RegistryRecord.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/Dialogs.h"

namespace {

// Binds each registry value name to its member once, so loading and saving use the same list.
// Loading the record writes into b, hence the non-const reference, and the record must not outlive
// b.
CRegistryRecord Switches(CBinBarcode& b)
{
    CRegistryRecord r(CBinBarcode::RegistryKey);
    r.Bool("AllowMachineToRun", b.AllowMachineToRun)
        .Bool("ActivateScanner", b.ActivateScanner)
        .Bool("PrintAccumulatedQty", b.PrintAccumulatedQty)
        .Bool("LastScannedInfoVisible", b.LastScannedInfoVisible)
        .Bool("PrintHeaderWithQty", b.PrintHeaderWithQty)
        .Bool("ActivateTrolleyExchange", b.ActivateTrolleyExchange)
        .Bool("SuccessfulRegisterTrolleyID", b.SuccessfulRegisterTrolleyID)
        .String("TrolleyA", b.TrolleyA)
        .String("TrolleyB", b.TrolleyB)
        .String("PrevLotTrolleyA", b.PrevLotTrolleyA)
        .String("PrevLotTrolleyB", b.PrevLotTrolleyB)
        .String("PrevLotNo", b.PrevLotNo)
        .String("PrevChipType", b.PrevChipType)
        .Bool("DisplayBinCategoryInfoAtEndLotBinScan", b.DisplayBinCategoryInfoAtEndLotBinScan);
    return r;
}

}  // namespace

CBinBarcode::CBinBarcode(const AnsiString& printerName, const AnsiString& printerName2)
    : PrinterName(printerName), PrinterName2(printerName2)
{
    PendingBinList.setSorted(true);
    TrolleyScanList.setSorted(true);
    // Needed before LoadTrolleyScanList, which creates an empty lot file in this folder when there
    // is none. A failure here is only told; construction goes on, and a lot file that cannot be
    // made leaves the scan list empty.
    if (!DirectoryExists(TrolleyFolder) && !ForceDirectories(TrolleyFolder)) {
        vcl::Dialogs::MessageBox("Fail to create TrolleyInfo directory!!", "Trolley Information",
                                 vcl::MB_OK);
    }
    // Must come before LoadTrolleyScanList, which names its file by the PrevLotNo restored here.
    LoadSettings();
    LoadTrolleyScanList();
}

bool CBinBarcode::LoadSettings() { return Switches(*this).Load(); }

// Writes every value of the record, even when a setter calls it for one changed switch.
bool CBinBarcode::SaveSettings() { return Switches(*this).Save(); }
