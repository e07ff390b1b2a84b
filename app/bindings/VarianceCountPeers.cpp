// The count form's peers in the program: the main window, the tester form and the lot-start
// form, each found through its global pointer at the call.
#include "app/bindings/ProgramWiring.h"
#include "core/GlobalVariable.h"
#include "links/tester/Tester.h"
#include "plc/PCPLC.h"
#include "reports/VarianceCount.h"
#include "station/Station.h"

namespace {

class ProgramPeers : public IVarianceCountPeers {
public:
    int MachineType() const override
    {
        return StationMain() ? StationMain()->MachineType.load() : 0;
    }
    bool LoggedIn() const override
    {
        return StationMain() && StationMain()->GlobalVar && StationMain()->GlobalVar->PasswordOk;
    }
    TPCPLC* PCPLC() const override { return StationMain() ? StationMain()->PCPLC.get() : nullptr; }
    CBinSorter* BinSorter() const override { return frmTester ? frmTester->BinSorter : nullptr; }
    COtherRejectBinSorter* OtherRejectBinSorter() const override
    {
        return frmTester ? frmTester->OtherRejectBinSorter : nullptr;
    }
    CVisionRejectBinSorter* VisionRejectBinSorter() const override
    {
        return frmTester ? frmTester->VisionRejectBinSorter : nullptr;
    }
    CTapeStation* TapeStation(int n) const override
    {
        return frmTester && n >= 1 && n <= 12 ? frmTester->TapeStations[n - 1] : nullptr;
    }
    const TCycleDisplay* CycleDisplay() const override
    {
        return StationMain() ? StationMain()->CycleDisplay.get() : nullptr;
    }
    // The lot-start form has no print dialog yet.
    vcl::TPrintDialog* PrintDialog() const override { return nullptr; }
};

}  // namespace

std::unique_ptr<IVarianceCountPeers> MakeProgramVarianceCountPeers()
{
    return std::make_unique<ProgramPeers>();
}

bool IsProgramPeers(const IVarianceCountPeers& peers)
{
    return dynamic_cast<const ProgramPeers*>(&peers) != nullptr;
}
