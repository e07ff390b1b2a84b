// The bin display's peers in the running program.
//
// The bin-slip wait is the main window's bin-slip object and timer. The bin-barcode object is the
// system setup window's; the scanner counts as connected while the main window's handheld scanner
// port is open.
#include "app/bindings/ProgramWiring.h"
#include "ui/bins/BinDisplayPeers.h"

#include "dblink/BinBarcode.h"
#include "dblink/BinSlip.h"
#include "links/tester/Tester.h"
#include "plc/PCPLC.h"
#include "reports/MachineData.h"
#include "ui/lot/LimitSetting.h"
#include "links/scan/CommHandheldScanner.h"
#include "station/Station.h"
#include "ui/setup/SystemSetupForm.h"

namespace {

// Holds no state of its own: each answer goes through the global window pointers or the station
// functions at the moment of the call. Where a window or object is absent, the pointer questions
// answer null, the yes/no questions answer false and the commands do nothing. The pointers handed
// out are borrowed from their owners, so a caller must not delete them.
class ProgramPeers : public IBinDisplayPeers {
public:
    TPCPLC* PCPLC() const override { return StationMain() ? StationMain()->PCPLC.get() : nullptr; }
    TGlobalVariable* GlobalVar() const override
    {
        return StationMain() ? StationMain()->GlobalVar.get() : nullptr;
    }
    int MachineType() const override
    {
        // 0 also stands for a missing main window, so a caller cannot tell that case from a
        // machine type of 0.
        return StationMain() ? StationMain()->MachineType.load() : 0;
    }
    CBinSorter* BinSorter() const override { return frmTester ? frmTester->BinSorter : nullptr; }
    CHandlerBinSorter* HandlerBinSorter() const override
    {
        return frmTester ? frmTester->HandlerBinSorter : nullptr;
    }
    CPLCHYBDB* PLCHYBDB() const override
    {
        return StationMain() ? StationMain()->PLCHYBDB.get() : nullptr;
    }
    CPLCReadDB53* PLCReadDB53() const override
    {
        return StationMain() ? StationMain()->PLCReadDB53.get() : nullptr;
    }
    const TCycleDisplay* CycleDisplay() const override
    {
        return StationMain() ? StationMain()->CycleDisplay.get() : nullptr;
    }
    bool BinScannerActivated() const override
    {
        const CBinBarcode* b = Barcode();
        return b && b->ActivateScanner;
    }
    bool BinScanWhenMachineRunning() const override
    {
        const CBinBarcode* b = Barcode();
        return b && b->EnableBinScanWhenMCRunning;
    }
    AnsiString BinScannerStatusText() const override
    {
        const bool open = StationMain() && StationMain()->HandheldScannerLink() &&
                          StationMain()->HandheldScannerLink()->Connected();
        return open ? "Status:Connected" : "Status:Not Connected";
    }
    void SetManualScanBin(unsigned bin, bool on) override
    {
        if (CBinBarcode* b = Barcode()) b->SetManualScanBin(bin, on);
    }
    void AddHistoryLine(const AnsiString& line) override
    {
        if (StationErrorHistory()) StationErrorHistory()->AddLine(line);
    }
    bool CheckAlert(const TYieldAlertInput& input, AnsiString& alert) override
    {
        // Without the limit window or either set of counts there is no verdict: the answer is
        // false and alert stays as the caller passed it.
        if (!frmLimitSetting || !input.BinCounts || !input.TapeCounts) return false;
        // The captions start empty, and a label that is not found leaves its entry empty, so index
        // t keeps pointing at the same tape.
        std::array<AnsiString, 6> taped;
        if (StationMain())
            for (size_t t = 0; t < 6; ++t)
                if (vcl::TStaticText* l =
                        StationMain()->TapeText(TMainServices::TTapeText::QtyTaped, t))
                    taped[t] = l->Caption();
        // The bin counts are passed from element 1 on, so the first value the check sees is
        // BinCounts[1] and element 0 is left out. The tape counts are passed from their first
        // element.
        return frmLimitSetting->CheckAlert(&(*input.BinCounts)[1], input.Total,
                                           input.TapeCounts->data(), taped, alert);
    }
    void PostYieldAlert(const AnsiString& alert) override
    {
        // Stop and alarm are raised together, and only while no stop is pending. A second alert
        // that finds StopRequest still set leaves both flags alone, but its text is still posted
        // below.
        if (TPCPLC* link = PCPLC(); link && !link->StopRequest) {
            link->StopRequest = true;
            link->AlarmRequest = true;
        }
        if (StationErrors()) StationErrors()->PostProgramError(alert);
    }

    CHighYieldBinSorter* HighYieldBinSorter() const override
    {
        return frmTester ? frmTester->HighYieldBinSorter : nullptr;
    }
    CPLCUserSettings* PLCUserSettings() const override
    {
        return StationMain() ? StationMain()->PLCUserSettings.get() : nullptr;
    }
    uint16_t GoodBinRangeFrom() const override
    {
        const CMachineData* md = CMachineData::Existing();
        // With no machine data object the good bins are taken to start at 5.
        return md ? md->GoodBinRangeFrom : uint16_t(5);
    }
    void WriteHYBMappingLog(const AnsiString& text) override
    {
        if (StationMain()) StationMain()->WriteRtfLog(StationMain()->HybMappingLogFolder, text);
    }
    void PostProgramError(const AnsiString& text) override
    {
        if (StationErrors()) StationErrors()->PostProgramError(text);
    }
    void PostErrorByNumber(short errorNo, bool stopRequest) override
    {
        if (StationErrors()) StationErrors()->PostErrorByNumber(errorNo, stopRequest);
    }
    TBinSlipWait BinSlipWait() const override
    {
        TMainServices* main = StationMain();
        const CBinSlip* slip = main ? main->BinSlipFeature.get() : nullptr;
        if (!slip) return {};
        // The braces fill TBinSlipWait by position, so the order here has to follow the order of
        // its members.
        return {slip->ActivateBinSlip, slip->TimerOnOff, uint32_t(slip->UnitCount),
                main->BinSlipTimerEnabled()};
    }
    void EnableBinSlipTimer() override
    {
        if (StationMain()) StationMain()->EnableBinSlipTimer(true);
    }

private:
    static CBinBarcode* Barcode()
    {
        return frmSystemSetupForm ? frmSystemSetupForm->BinBarcode.get() : nullptr;
    }
};

}  // namespace

std::unique_ptr<IBinDisplayPeers> ProgramBinDisplayPeers()
{
    return std::make_unique<ProgramPeers>();
}

bool IsProgramPeers(const IBinDisplayPeers& peers)
{
    return dynamic_cast<const ProgramPeers*>(&peers) != nullptr;
}
