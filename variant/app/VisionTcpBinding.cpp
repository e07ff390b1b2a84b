// The vision window, the vision PC link it owns and the module signal-time window, bound to the
// variant program.
//
// The vision window TfrmVision makes the link when the forms are made, with the hooks below and
// its own two log writers (AddErrorLine, AddLogLine); its PostTcpIpError is the error window's
// error 1677 with the alarm and stop requests; a result goes into its station's machine datalog
// record while the QM combined-datalog link is activated. AutoPurgeAfterDays is the host file
// link's (app/HostLinkBinding.cpp). The link's status-bar panel and Auto Run and Cycle Run's
// reconnect are the main window's (MainFormMenus.cpp, MainFormRun.cpp), its settings page the
// system setup's (app/SystemSetupDeviceBinding.cpp).
// The vision window's own hooks: the settings, the machine type, the PLC link's stop request,
// the status text (the main window's "Program Message" panel), the error window's program
// message (the over-reject events raise the stop request themselves) and the host file link's
// machine ID (side 1's, "KAVRON" without a side). The end lot calls its end-lot sequences
// (app/EndLotBinding.cpp), and its link's EndLotInProgress is the lot start's two end-of-lot
// flags. The result hand-over thread reaches the link through VisionLink()
// (app/ExchangeBinding.cpp).
//
// The vision bin map TfrmVisionBinMapSecsGemQM gives each result its handler bin. Its window's
// audit lines go to the audit trail (TfrmSystemLog, which writes its file from its first
// showing) with the user panel's staff ID and name; the main window's Edit menu opens the window.
#include "app/HostLinkBinding.h"
#include "hostlink/HostFileLink.h"
#include "app/VisionTcpBinding.h"

#include "app/ErrorMsgBinding.h"
#include "app/EndLotBinding.h"
#include "app/MainForm.h"
#include "app/MachineLogBinding.h"
#include "app/QmHostBinding.h"
#include "app/VarianceCountBinding.h"
#include "core/GlobalVariable.h"
#include "links/vision/Vision.h"
#include "machinelog/MachineDatalog.h"
#include "machinelog/MachineDatalogForm.h"
#include "plc/PCPLC.h"
#include "qmhost/QMCombineDatalogTCPIP.h"
#include "platform/vcl/Classes.h"
#include "station/Station.h"
#include "visiontcp/ModuleSignalTimeForm.h"
#include "visiontcp/VisionBinMapSecsGemQM.h"
#include "visiontcp/VisionTCPIP.h"

#include <memory>

namespace {

TGlobalVariable* Globals() { return frmMainForm ? frmMainForm->GlobalVariable.get() : nullptr; }

TVisionLinks ProgramLinks()
{
    TVisionLinks l;
    l.AutoPurgeAfterDays = HostPurgeDays;
    l.PostTcpIpError = [](const AnsiString& text) { PostTcpIpErrorToWindow(text, "", true, true); };
    l.SetAlarm = [] {
        if (frmMainForm && frmMainForm->PCPLC) frmMainForm->PCPLC->AlarmRequest = true;
    };
    l.MachineDatalogOf = [](VisionStation station) -> CMachineDatalog* {
        if (!frmMachineDatalog) return nullptr;
        switch (station) {
            case VisionStation::TopVisionA:
                return frmMachineDatalog->TableDriveA1.get();
            case VisionStation::TopVisionB:
                return frmMachineDatalog->TableDriveB1.get();
            case VisionStation::Vision5S:
                return frmMachineDatalog->TurretA1.get();
        }
        return nullptr;
    };
    l.CombineDatalogActive = [] {
        const TQMCombineDatalogTCPIP* c = QmCombineDatalogLink();
        return c && c->Activate;
    };
    l.HandlerBinOfDefect = VisionHandlerBin;
    l.EndLotInProgress = EndLotOrAbortInProgress;
    BindVarianceCountVisionHooks(l);
    l.TimeStampNewLot = [] {
        TGlobalVariable* g = Globals();
        return g ? g->TimeStampNewLot : AnsiString();
    };
    l.StartLotNo = [] {
        TGlobalVariable* g = Globals();
        return g ? g->StartLotNo : AnsiString();
    };
    return l;
}

}  // namespace

TVisionLinks VisionProgramLinks() { return ProgramLinks(); }

void BindVisionTcp()
{
    TfrmVision::TcpLinkHooks() = VisionProgramLinks;
    auto& w = TfrmModuleSignalTimeMeasurement::Wiring();
    w.LoggedIn = [] {
        TGlobalVariable* g = Globals();
        return g && g->PasswordOk;
    };
    w.AccessLevel = [] {
        TGlobalVariable* g = Globals();
        return g ? int(g->AccessLevel) : 0;
    };
    auto& map = TfrmVisionBinMapSecsGemQM::Wiring();
    map.Messages = []() -> const CStringTable* {
        return frmMainForm ? frmMainForm->StringTable.get() : nullptr;
    };
    map.AddAuditLine = [](const AnsiString& line) {
        if (IAuditTrail* audit = StationAuditTrail()) audit->AddLogLine(line);
    };
    // An audit line says who changed the map: the user panel's staff ID and name.
    map.StaffID = [] { return StationStaffID(); };
    map.OperatorName = [] { return StationOperator(); };
}

void StartVisionTcp()
{
    if (!frmVision) return;
    TVisionFormLinks& l = frmVision->Links;
    // Every vision summary file is headed by side 1's machine ID.
    l.HostMachineID = [] {
        const COrvoNet* side = HostSide(1);
        return side ? side->MachineID : AnsiString("KAVRON");
    };
    // The over-reject events raise the stop request themselves.
    l.PostProgramError = ErrorWindowProgramMessage();
    l.Settings = Globals;
    l.MachineType = ProgramMachineType;
    l.SetStopRequest = [] {
        if (frmMainForm && frmMainForm->PCPLC) frmMainForm->PCPLC->StopRequest = true;
    };
    l.ShowStatusText = [](const AnsiString& text) {
        if (!frmMainForm || !frmMainForm->barMainStatusBar) return;
        if (vcl::TStatusPanel* message = frmMainForm->barMainStatusBar->Panels()->Items(1))
            message->setText(text);
    };
}
