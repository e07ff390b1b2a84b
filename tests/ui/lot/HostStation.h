#pragma once
// The station's main services as the host file link's windows reach them, without the main
// window: the settings object (login state, tester activation), the message table, the PLC
// link's machine-stopped flag, and what the windows ask of the main window (its status text and
// its close), recorded. StationMain() for the object's lifetime, the main window's again after.
#include "core/Base.h"
#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "dblink/BinSlip.h"
#include "dblink/SqlServerManager.h"
#include "lifespan/CounterLifeSpan.h"
#include "plc/ColletOrClamperActivation.h"
#include "plc/PCPLC.h"
#include "plc/PLCHYBDB.h"
#include "plc/PLCLinkSettings.h"
#include "plc/PLCReadDB53.h"
#include "plc/PLCTape.h"
#include "plc/PLCTimersDB.h"
#include "plc/PLCUnitIDCounter.h"
#include "plc/PLCUserSettings.h"
#include "plc/PLCUserTimers.h"
#include "plc/Retest.h"
#include "reports/ReportParser.h"
#include "sequence/CycleDisplay.h"
#include "sequence/ThreadMain.h"
#include "station/Station.h"
#include "ui/main/MainForm.h"

#include <string>

namespace kvtest {

class HostStation : public TMainServices {
public:
    HostStation()
    {
        StringTable = std::make_unique<CStringTable>();
        GlobalVar = std::make_unique<TGlobalVariable>(StringTable.get());
        PCPLC = std::make_unique<TPCPLC>();
        PCPLC->MachineStopped = true;
        current_ = this;
        // The program's source again once this object is gone: the main window, when there is one.
        StationMain.Provide([]() -> TMainServices* {
            return current_ ? current_ : static_cast<TMainServices*>(frmMainForm);
        });
    }
    ~HostStation() { current_ = nullptr; }
    HostStation(const HostStation&) = delete;
    HostStation& operator=(const HostStation&) = delete;

    void LogIn(int level)
    {
        GlobalVar->PasswordOk = level > 0;
        GlobalVar->AccessLevel = std::int16_t(level);
    }

    std::string CommandStatus;
    int Closes = 0;

    bool ReadMachineRegistry() override { return true; }
    bool WriteMachineRegistry() override { return true; }
    std::int16_t CheckNetworkAlive() override { return 0; }
    void WriteRtfLog(const AnsiString&, const AnsiString&) override {}
    void CancelPrerun() override {}
    void EnableBinSlipTimer(bool) override {}
    bool BinSlipTimerEnabled() const override { return false; }
    int GetProcessorCount() override { return 1; }
    void SetLoginState(bool, std::int16_t, const AnsiString&, const AnsiString&) override {}
    void SetCommandStatus(const AnsiString& text) override { CommandStatus = text; }
    void ShowLotIdentity() override {}
    void ApplyAccessLevel() override {}
    void ApplyMenuItemAccessLevels() override {}
    void mnuExitClick(vcl::TObject*) override {}
    AnsiString StaffIDText() const override { return ""; }
    AnsiString OperatorText() const override { return ""; }
    vcl::TMainMenu* MainMenu() const override { return nullptr; }
    vcl::TMenuItem* TesterOnlineItem() const override { return nullptr; }
    vcl::TMenuItem* SystemPasswordItem() const override { return nullptr; }
    void RearrangeChildren() override {}
    void CloseMainWindow() override { ++Closes; }
    vcl::TStaticText* TapeText(TTapeText, std::size_t) const override { return nullptr; }
    vcl::TPanel* TapePanel(std::size_t) const override { return nullptr; }
    vcl::TLabel* LifespanSlot(std::size_t) const override { return nullptr; }
    void LayoutPocketAndOrientation(int) override {}
    void LayoutOrientationOnly(int) override {}
    TCommHandheldScanner* HandheldScannerLink() const override { return nullptr; }
    void SetMachineIdentity(const AnsiString&, const AnsiString&) override {}

private:
    static inline HostStation* current_ = nullptr;
};

}  // namespace kvtest
