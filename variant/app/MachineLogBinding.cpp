#include "app/MachineLogBinding.h"

#include "app/ExchangeBinding.h"
#include "app/MainForm.h"
#include "app/SystemSetupBinding.h"
#include "core/GlobalVariable.h"
#include "dblink/BinBarcode.h"
#include "links/tester/ExchangeLinks.h"
#include "links/tester/TestTCPIP.h"
#include "machinelog/MachineDatalog.h"
#include "machinelog/MachineDatalogForm.h"
#include "machinelog/TrolleyExchangeForm.h"
#include "platform/registry/Registry.h"
#include "ui/setup/SystemSetupForm.h"

namespace {

// "MachineType" of the program's own key (1 and 2 have a side A and a side B), written 0 when
// missing; read once, as the main window's settings loader reads it.
int LoadMachineType()
{
    try {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        if (!reg.OpenKey("\\Software\\Velmarke\\Kavron", true)) return 0;
        if (!reg.ValueExists("MachineType")) reg.WriteInteger("MachineType", 0);
        return reg.ReadInteger("MachineType");
    } catch (const std::exception&) {
        return 0;
    }
}

// The trolley exchange's values as the system setup's bin barcode object keeps them, so the
// dialog's registration and the bin barcode's end of lot work on one set of values (each with a
// copy of its own would save over the other's). Handed out only with the object set.
class TBinBarcodeTrolleyView : public CBinBarcodeTrolleys {
public:
    TBinBarcodeTrolleyView() : CBinBarcodeTrolleys(NoLoad{}) {}
    CBinBarcode* Barcode = nullptr;

    bool SaveSettings() override { return Barcode->SaveSettings(); }
    AnsiString GetTrolleyID(int side) const override { return Barcode->GetTrolleyID(side); }
    void SetTrolleyID(int side, const AnsiString& id) override { Barcode->SetTrolleyID(side, id); }
    AnsiString GetPrevLotTrolleyID(int side) const override
    {
        return Barcode->GetPrevLotTrolleyID(side);
    }
    void SetSuccessfulRegisterTrolleyID(bool on) override
    {
        Barcode->SetSuccessfulRegisterTrolleyID(on);
    }
    bool TrolleyScanWanted() const override
    {
        return Barcode->ActivateTrolleyExchange && !Barcode->SuccessfulRegisterTrolleyID &&
               Barcode->ActivateScanner;
    }
};

CMachineDatalog* DriveLog(int drive)
{
    return frmMachineDatalog ? frmMachineDatalog->Drive(drive) : nullptr;
}

}  // namespace

int ProgramMachineType()
{
    static const int type = LoadMachineType();
    return type;
}

void BindMachineLogs()
{
    TfrmMachineDatalog::Wiring().LoggedIn = [] {
        return frmMainForm && frmMainForm->GlobalVariable &&
               frmMainForm->GlobalVariable->PasswordOk;
    };
    TfrmTrolleyExchange::Wiring().MachineType = ProgramMachineType;
    TfrmTrolleyExchange::Wiring().Trolleys = []() -> CBinBarcodeTrolleys* {
        static TBinBarcodeTrolleyView view;
        view.Barcode = SystemSetupBinBarcode();
        return view.Barcode ? &view : nullptr;
    };
}

void BindMachineLogExchange(TExchangeLinks& l)
{
    l.ShiftUnitRecords = [](int drive) {
        if (CMachineDatalog* log = DriveLog(drive)) log->ShiftRecords();
    };
    // The turret's record names the stations that tested the unit as their links name them.
    l.CopyTransferInRecord = [](int side) {
        CMachineDatalog* turret = DriveLog(2);
        const CMachineDatalog* table = DriveLog(side == 0 ? 0 : 1);
        if (!turret || !table) return;
        auto& names = CMachineDatalog::StationNames().TesterStations;
        for (int n = 1; n <= 6; ++n) {
            const TTestTCPIP* link = ExchangeTester(n);
            if (link && !link->DeviceName.empty()) names[size_t(n - 1)] = link->DeviceName;
        }
        turret->TransferIn(*table, side);
    };
}
