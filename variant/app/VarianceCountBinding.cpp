// The input/output count window TTfrmVarianceCount, bound to the variant program. It is made at
// the start (its place in FormList.def) and owns the count engine the worker cycle counts into.
// What it reaches is found at each call through the windows' global pointers: the main window's
// PLC link and settings, the tester window's counter model and tape stations, the worker cycle's
// display state, the vision window's vision PC link. It prints through its own print dialog, not
// the lot-start window's (made only at that window's first print). Its reject-bin scan,
// RetestRejectBinByScan, is called by the main window's handheld-scanner handlers
// (app/HandheldScanBinding.cpp).
#include "app/VarianceCountBinding.h"

#include "app/MachineLogBinding.h"
#include "app/MainForm.h"
#include "core/GlobalVariable.h"
#include "links/tester/Tester.h"
#include "links/vision/Vision.h"
#include "model/CFTVarianceCount.h"
#include "plc/PCPLC.h"
#include "reports/VarianceCount.h"
#include "sequence/ThreadMain.h"
#include "visiontcp/VisionTCPIP.h"

namespace {

TVisionTCPIP* VisionLink() { return frmVision ? frmVision->VisionTCPIP() : nullptr; }

class VariantPeers : public IVarianceCountPeers {
public:
    int MachineType() const override { return ProgramMachineType(); }
    bool LoggedIn() const override
    {
        return frmMainForm && frmMainForm->GlobalVariable &&
               frmMainForm->GlobalVariable->PasswordOk;
    }
    TPCPLC* PCPLC() const override { return frmMainForm ? frmMainForm->PCPLC.get() : nullptr; }
    CBinSorter* BinSorter() const override { return frmTester ? frmTester->BinSorter : nullptr; }
    COtherRejectBinSorter* OtherRejectBinSorter() const override
    {
        return frmTester ? frmTester->OtherRejectBinSorter : nullptr;
    }
    CVisionRejectBinSorter* VisionRejectBinSorter() const override { return nullptr; }
    CTapeStation* TapeStation(int n) const override
    {
        return frmTester && n >= 1 && n <= 12 ? frmTester->TapeStations[n - 1] : nullptr;
    }
    vcl::TPrintDialog* PrintDialog() const override { return nullptr; }
    const TCycleDisplay* CycleDisplay() const override
    {
        return frmMainForm ? frmMainForm->CycleDisplay.get() : nullptr;
    }
    RejectClassDisplay RejectClasses() const override
    {
        TThreadMain* cycle = frmMainForm ? frmMainForm->ThreadMain.get() : nullptr;
        if (!cycle) return {};
        auto& d = cycle->VariantDisplay;
        return {d.ClassCounterEdit.data(), d.ClassCounterColour.data(), d.ClassCounterEdit.size(),
                d.VarianceCounterEdit.data()};
    }
    bool ConnectVision() const override
    {
        const TVisionTCPIP* link = VisionLink();
        return link && link->ConnectVision();
    }
    bool SendVisionRetest(const AnsiString& visionId, int bin, int quantity) const override
    {
        TVisionTCPIP* link = VisionLink();
        return link && link->SendRetest(visionId, bin, unsigned(quantity));
    }
};

}  // namespace

std::unique_ptr<IVarianceCountPeers> MakeVariantVarianceCountPeers()
{
    return std::make_unique<VariantPeers>();
}

bool IsVariantVarianceCountPeers(const IVarianceCountPeers& peers)
{
    return dynamic_cast<const VariantPeers*>(&peers) != nullptr;
}

void BindVarianceCount() { TTfrmVarianceCount::ProgramPeers = MakeVariantVarianceCountPeers; }

std::optional<std::array<AnsiString, 2>> VarianceCountInsertionTexts()
{
    const TTfrmVarianceCount* f = TfrmVarianceCount;
    if (!f || !f->VarianceCount || !f->VarianceCount->ActivateCFT) return std::nullopt;
    return std::array<AnsiString, 2>{f->edtInsertionA->Text(), f->edtInsertionB->Text()};
}

void BindVarianceCountVisionHooks(TVisionLinks& l)
{
    auto sideOf = [](VisionStation station) {
        return station == VisionStation::TopVisionB ? 1u : 0u;
    };
    l.BinAssignment = [sideOf](VisionStation station, int field) -> std::optional<int> {
        if (!TfrmVarianceCount || station == VisionStation::Vision5S) return std::nullopt;
        return TfrmVarianceCount->TopVisionBinAssignmentField(sideOf(station), field);
    };
    l.HighlightRejectCount = [sideOf](VisionStation station, int field) {
        if (!TfrmVarianceCount) return;
        TfrmVarianceCount->HighlightRejectCount(
            station == VisionStation::Vision5S ? 2u : sideOf(station), field);
    };
}
