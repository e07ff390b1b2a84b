// The bin display's peers in the running program.
//
// Still answered by the defaults, because what they reach has no class yet: the bin-barcode
// object (scanner switches and status, manual-scan flags), the bin-slip object and the main
// window's bin-slip timer.
#include "ui/bins/BinDisplayPeers.h"

#include "links/tester/Tester.h"
#include "plc/PCPLC.h"
#include "ui/lot/LimitSetting.h"
#include "ui/main/ErrHistory.h"
#include "ui/main/ErrorMsg.h"
#include "ui/main/MainForm.h"

namespace {

// Holds no state of its own: each getter reads the window's global pointer at the call and hands
// out a plain pointer the window still owns, so a caller does better to fetch it anew than to keep
// it.
class ProgramPeers : public IBinDisplayPeers {
public:
    TPCPLC* PCPLC() const override { return frmMainForm ? frmMainForm->PCPLC.get() : nullptr; }
    TGlobalVariable* GlobalVar() const override
    {
        return frmMainForm ? frmMainForm->GlobalVar.get() : nullptr;
    }
    int MachineType() const override { return frmMainForm ? frmMainForm->MachineType : 0; }
    CBinSorter* BinSorter() const override { return frmTester ? frmTester->BinSorter : nullptr; }
    CHandlerBinSorter* HandlerBinSorter() const override
    {
        return frmTester ? frmTester->HandlerBinSorter : nullptr;
    }
    CPLCHYBDB* PLCHYBDB() const override
    {
        return frmMainForm ? frmMainForm->PLCHYBDB.get() : nullptr;
    }
    CPLCReadDB53* PLCReadDB53() const override
    {
        return frmMainForm ? frmMainForm->PLCReadDB53.get() : nullptr;
    }
    const TCycleDisplay* CycleDisplay() const override
    {
        return frmMainForm ? frmMainForm->CycleDisplay.get() : nullptr;
    }
    void AddHistoryLine(const AnsiString& line) override
    {
        if (frmErrHistory) frmErrHistory->AddLine(line);
    }
    bool CheckAlert(const TYieldAlertInput& input, AnsiString& alert) override
    {
        // Without the limit window or either count array there is nothing to compare, so the
        // answer is no alert and the text stays as it was passed in.
        if (!frmLimitSetting || !input.BinCounts || !input.TapeCounts) return false;
        // Stays six empty strings when there is no main window; the check still runs.
        std::array<AnsiString, 6> taped;
        if (frmMainForm)
            for (size_t t = 0; t < 6; ++t)
                if (vcl::TStaticText* l = frmMainForm->lblTapeQtyTaped[t]) taped[t] = l->Caption();
        // The pointer starts at entry 1, so the receiver's index 0 is bin 1, with 256 counts to
        // read.
        return frmLimitSetting->CheckAlert(&(*input.BinCounts)[1], input.Total,
                                           input.TapeCounts->data(), taped, alert);
    }
    void PostYieldAlert(const AnsiString& alert) override
    {
        // A link already asked to stop keeps its flags as they are, so a repeated alert does not
        // request the alarm again; the error window gets the text either way.
        if (TPCPLC* link = PCPLC(); link && !link->StopRequest) {
            link->StopRequest = true;
            link->AlarmRequest = true;
        }
        if (frmErrorMsg) frmErrorMsg->PostProgramError(alert);
    }
};

}  // namespace

std::unique_ptr<IBinDisplayPeers> ProgramBinDisplayPeers()
{
    return std::make_unique<ProgramPeers>();
}
