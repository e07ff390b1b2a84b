// What the variant's tester form reaches of the program, bound in one place.
//
// Bound: DB52 and DB53 (the main window's), the PLC link's stop request, the main window's
// settings object and machine type (which the module setup's OK stores there; the flexible bins
// ask it at every use), the hand-over thread's links (app/ExchangeBinding.cpp) and the QM host
// links' (app/QmHostBinding.cpp), which the form completes with its own log and flags; the error
// window's TCP/IP errors of the links (no PLC request: the form raises the stop itself) and the
// hand-over thread's failures (1676 or 1677 with the alarm and stop requests).
//
// The serial reel report's inputs are the tape stations' (app/TapeStationBinding.cpp). Still bound
// to nothing, because their owners do not exist in the variant program yet (listed in
// app/bindings/Unbound.def): the serial testers' ports and types (the system setup's tester
// pages), the status bar's feature tags (the main window). The host file link's online window and
// the program version its sides carry are bound here too (app/HostLinkBinding.cpp).
#include "app/TesterBinding.h"

#include "app/ErrorMsgBinding.h"
#include "app/ExchangeBinding.h"
#include "app/HostLinkBinding.h"
#include "app/MainForm.h"
#include "app/MainFormBinding.h"
#include "app/QmHostBinding.h"
#include "app/TapeStationBinding.h"
#include "links/scan/Scanner.h"
#include "links/tester/Tester.h"
#include "model/FlexiBinForm.h"
#include "plc/PCPLC.h"
#include "plc/PLCReadDB53.h"
#include "plc/PLCUserSettings.h"

namespace {

class TTesterLinksGuard : public vcl::TComponent {
public:
    using vcl::TComponent::TComponent;
    ~TTesterLinksGuard() override
    {
        // The worker thread's cycle fills the tester form's sorters.
        if (frmMainForm) frmMainForm->StopMainThread();
        if (!frmTester) return;
        frmTester->StopResultThread();
        if (frmTester->QMLink) frmTester->QMLink->Disconnect();
        if (frmTester->QMCombineDatalogLink) frmTester->QMCombineDatalogLink->Disconnect();
    }
};

}  // namespace

TTesterFormLinks TesterProgramLinks()
{
    TTesterFormLinks l;
    l.PostTcpIpError = [](const AnsiString& text, bool stopAndAlarm) {
        PostTcpIpErrorToWindow(text, "", stopAndAlarm, stopAndAlarm);
    };
    l.PostExchangeError = [](bool tcpIp, const AnsiString& text) {
        (tcpIp ? PostTcpIpErrorToWindow : PostProgramErrorToWindow)(text, "", true, true);
    };
    l.UserSettings = []() -> CPLCUserSettings* {
        return frmMainForm ? frmMainForm->PLCUserSettings.get() : nullptr;
    };
    l.ReadDB53 = []() -> CPLCReadDB53* {
        return frmMainForm ? frmMainForm->PLCReadDB53.get() : nullptr;
    };
    l.MachineType = MainWindowMachineType;
    l.StopRequest = [] {
        if (frmMainForm && frmMainForm->PCPLC) frmMainForm->PCPLC->StopRequest = true;
    };
    l.Globals = [] { return ProgramSettings(); };
    l.ExchangeLinks = []() {
        return frmMainForm ? ExchangeProgramLinks(*frmMainForm) : TExchangeLinks();
    };
    l.QMLinks = [] { return QmHostProgramLinks(); };
    l.ReelReportInputs = TapeStationReportInputs;
    l.TapedInQtyWithReelQty = [](int station) {
        return frmScanner ? frmScanner->GetTapedInQtyWithReelQty(short(station)) : AnsiString();
    };
    l.QMCombineLinks = [] { return QmCombineProgramLinks(); };
    l.AddOnlineLine = AddHostLinkOnlineLine;
    l.VersionText = [] { return AnsiString(TfrmMainForm::VersionText); };
    return l;
}

void BindTesterForm() { TfrmTester::ProgramLinks() = TesterProgramLinks(); }

void FinishTesterForm()
{
    if (frmFlexiBin) {
        frmFlexiBin->Sorter = []() -> CBinSorter* {
            return frmTester ? frmTester->BinSorter : nullptr;
        };
        frmFlexiBin->FlexiBin = []() -> CFlexiBin* {
            return frmTester ? frmTester->FlexiBin : nullptr;
        };
    }
    new TTesterLinksGuard(vcl::Application);
}

CQuelmMaster* ProgramQuelmMaster() { return frmTester ? frmTester->QuelmMaster : nullptr; }
