// The bin display of the variant program bound to its neighbours, and the lot start's reset of
// the high-yield container map bound to the display.
//
// The handheld scanner's status and the bin-barcode object's switches, previous-lot list and
// manual-scan flags are the system setup's (app/SystemSetupTcpBinding.cpp).
#include "app/BinDisplayBinding.h"

#include "app/MainForm.h"
#include "app/MachineLogBinding.h"
#include "links/tester/Tester.h"
#include "model/QuelmMaster.h"
#include "platform/vcl/StdCtrls.h"
#include "plc/PCPLC.h"
#include "sequence/CycleDisplay.h"
#include "sequence/ThreadMain.h"
#include "station/Station.h"
#include "ui/bins/DisplayBinsQty.h"
#include "ui/lot/LimitSetting.h"
#include "ui/lot/StartLot.h"
#include "ui/main/ErrHistory.h"
#include "visiontcp/VisionTCPIP.h"

namespace {

// The worker's display copy; none before the worker starts at the main window's first show.
TThreadMain* Worker() { return frmMainForm ? frmMainForm->ThreadMain.get() : nullptr; }

}  // namespace

void PrepareBinDisplay() { TfrmDisplayBinsQty::CreationMachineType = ProgramMachineType; }

void BindBinDisplay()
{
    if (!frmDisplayBinsQty) return;
    TDisplayBinsQtyLinks& l = frmDisplayBinsQty->Links;
    if (frmMainForm) {
        l.Plc = frmMainForm->PCPLC.get();
        l.Settings = frmMainForm->GlobalVariable.get();
        l.HighYield = frmMainForm->PLCHYBDB.get();
        l.UserSettings = frmMainForm->PLCUserSettings.get();
        l.ReadDB53 = frmMainForm->PLCReadDB53.get();
    }
    l.BinSorter = frmTester ? frmTester->BinSorter : nullptr;
    l.MachineType = ProgramMachineType;
    l.SortBinText = [](unsigned bin) {
        const TCycleDisplay* d = frmMainForm ? frmMainForm->CycleDisplay.get() : nullptr;
        return d && bin >= 1 && bin <= 128 ? d->txtMEditSortBinQty[bin - 1] : AnsiString();
    };
    l.SortBinColour = [](unsigned bin) {
        const TThreadMain* w = Worker();
        return w && bin >= 1 && bin <= 128 ? w->VariantDisplay.SortBinEditColour[bin - 1]
                                           : vcl::clInfoBk;
    };
    l.ResetSortBinColour = [](unsigned bin) {
        if (TThreadMain* w = Worker(); w && bin >= 1 && bin <= 128)
            w->VariantDisplay.SortBinEditColour[bin - 1] = vcl::clInfoBk;
    };
    l.AddHistoryLine = [](const AnsiString& line) {
        if (StationErrorHistory()) StationErrorHistory()->AddLine(line);
    };
    l.VisionConnected = [] { return VisionLink() && VisionLink()->ConnectVision(); };
    l.SendVisionRetest = [](const AnsiString& id, int bin, unsigned quantity) {
        return VisionLink() && VisionLink()->SendRetest(id, bin, quantity);
    };
    l.DunmirFormat = [] {
        return frmTester && frmTester->QuelmMaster && frmTester->QuelmMaster->ActivateDunmirFormat;
    };
    // The alert limits' "Tape Reel" denominator sums what the tape panels say is taped.
    l.CheckAlert = [](const TPCPLC& link, AnsiString& alert) {
        if (!frmLimitSetting) return false;
        std::array<AnsiString, 6> taped;
        for (size_t t = 0; t < taped.size() && frmMainForm; ++t)
            if (const vcl::TStaticText* label = frmMainForm->lblTapeQtyTaped[t])
                taped[t] = label->Caption();
        return frmLimitSetting->CheckAlert(&link.YieldCounts[1], link.TotalCount,
                                           link.TapeCounts.data(), taped, alert);
    };
    if (frmStartLot)
        frmStartLot->Links.ResetHighYieldMap = [] {
            if (frmDisplayBinsQty) frmDisplayBinsQty->ResetHighYieldMap();
        };
}
