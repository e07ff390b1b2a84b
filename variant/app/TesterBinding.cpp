// What the variant's tester form reaches of the program, bound in one place.
//
// Bound: DB52 and DB53 (the main window's), the PLC link's stop request, the main window's
// settings object and machine type (which the module setup's OK stores there; the flexible bins
// ask it at every use), the hand-over thread's links (app/ExchangeBinding.cpp) and the QM host
// links' (app/QmHostBinding.cpp), which the form completes with its own log and flags; the error
// window's TCP/IP errors of the links (no PLC request: the form raises the stop itself) and the
// hand-over thread's failures (1676 or 1677 with the alarm and stop requests).
//
// The serial testers' ports and types are the settings object's, which the system setup's tester
// pages fill and save; once the form exists, the settings save the types its links hold, so a
// type changed by the setup's OK is the one written back. The lot start's record reissue is the
// form's (the host file link's testers). The serial reel report's inputs are the tape stations'
// (app/TapeStationBinding.cpp).
//
// The host file link's online window (app/HostLinkBinding.cpp) and the program version its sides
// carry are bound here too; the status bar's feature tags are the main window's
// (app/MainFormBinding.cpp).
#include "app/TesterBinding.h"

#include "app/ErrorMsgBinding.h"
#include "app/ExchangeBinding.h"
#include "app/HostLinkBinding.h"
#include "app/MainForm.h"
#include "app/MainFormBinding.h"
#include "app/QmHostBinding.h"
#include "app/TapeStationBinding.h"
#include "core/GlobalVariable.h"
#include "links/tester/MC300B.h"
#include "links/scan/Scanner.h"
#include "links/tester/Tester.h"
#include "machinelog/MachineDatalog.h"
#include "machinelog/MachineDatalogForm.h"
#include "model/FlexiBinForm.h"
#include "plc/PCPLC.h"
#include "plc/PLCReadDB53.h"
#include "plc/PLCUserSettings.h"
#include "platform/rtl/Strings.h"
#include "ui/lot/StartLot.h"

namespace {

using G = TGlobalVariable;
ComPortSetting G::*const kTesterPorts[6] = {&G::ComPortTesterNo1, &G::ComPortTesterNo2,
                                            &G::ComPortTesterNo3, &G::ComPortTesterNo4,
                                            &G::ComPortTesterNo5, &G::ComPortTesterNo6};
int G::*const kTesterTypes[6] = {&G::TesterNo1Type, &G::TesterNo2Type, &G::TesterNo3Type,
                                 &G::TesterNo4Type, &G::TesterNo5Type, &G::TesterNo6Type};

bool TesterNumber(int n) { return n >= 1 && n <= 6; }

TMC300B* SerialTesterLink(int n)
{
    if (!frmTester || !TesterNumber(n)) return nullptr;
    TMC300B* const t[6] = {frmTester->Tester1, frmTester->Tester2, frmTester->Tester3,
                           frmTester->Tester4, frmTester->Tester5, frmTester->Tester6};
    return t[n - 1];
}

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
    // Asked at every opening, so a port changed in the setup is the one the next opening takes.
    l.TesterPortSetting = [](int n) {
        const TGlobalVariable* g = ProgramSettings();
        if (g && TesterNumber(n)) return g->*kTesterPorts[n - 1];
        return ComPortSetting{"COM" + IntToStr(n), 19200, 4, 0, 0};
    };
    // Testers 1, 2 and 5 test side A's units, the table drive A1's records; 3, 4 and 6 side B's.
    // The tester's place in its side (1 and 3 first, 2 and 4 second, 5 and 6 third) is the test.
    l.StoreMachineDatalogResult = [](int tester, int position, const AnsiString& reply, int bin) {
        if (!frmMachineDatalog || !TesterNumber(tester)) return;
        static constexpr bool kSideA[6] = {true, true, false, false, true, false};
        static constexpr int kTest[6] = {0, 1, 0, 1, 2, 2};
        CMachineDatalog* log = kSideA[tester - 1] ? frmMachineDatalog->TableDriveA1.get()
                                                  : frmMachineDatalog->TableDriveB1.get();
        if (log) log->StoreTestResult(position, kTest[tester - 1], bin, reply);
    };
    // The form keeps the low byte, as the setup's OK gives it.
    l.TesterType = [](int n) {
        const TGlobalVariable* g = ProgramSettings();
        return g && TesterNumber(n) ? g->*kTesterTypes[n - 1] : 0;
    };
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
    // From now on the types in force are the links': the setup's OK changes those.
    if (TGlobalVariable* g = ProgramSettings())
        g->TesterLinkType = [g](int n) {
            const TMC300B* link = SerialTesterLink(n);
            if (link) return int(link->TesterType.load());
            return TesterNumber(n) ? g->*kTesterTypes[n - 1] : 0;
        };
    // The lot start's host-file-link lots switch the testers' records on again.
    if (frmStartLot)
        frmStartLot->Links.ReissueRecordOn = [] {
            if (frmTester) frmTester->ReissueRecordOn();
        };
    new TTesterLinksGuard(vcl::Application);
}

CQuelmMaster* ProgramQuelmMaster() { return frmTester ? frmTester->QuelmMaster : nullptr; }
