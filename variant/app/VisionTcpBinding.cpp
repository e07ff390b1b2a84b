// The vision PC link and the module signal-time window, bound to the variant program.
//
// The vision window TfrmVision, the link's owner by design, is still a shell, so the link is made
// here once the forms exist and kept by the main window until the vision window is built (issue
// 65, which takes it over with its two log writers). Still bound to nothing, because their owners
// do not exist in the variant program yet (each an empty hook: a line or error not shown, a
// question answered "no"):
// - AddErrorLine, AddLogLine: the vision window's log, issue 65;
// - PostTcpIpError (error 1677 with alarm and stop request): the error window, issue 67;
// - EndLotInProgress: the lot-start window's two end-of-lot flags, issue 67;
// - CombineDatalogActive: the QM combined-datalog link's "Activate", issue 59;
// - BinAssignment, HighlightRejectCount: the input/output count window, issue 66;
// - AutoPurgeAfterDays: the host file link's setting, whose window TfrmOrvonet is still a shell
//   (until then no datalog file is purged);
// - the status text in panel 3 of the main window's status bar, and Auto Run and Cycle Run's
//   reconnect: the variant main window, issue 69; the settings page and its Connect and
//   Disconnect buttons: the system setup form, issue 70.
// The result hand-over thread (issue 62) reaches the link through VisionLink().
//
// The vision bin map TfrmVisionBinMapSecsGemQM gives each result its handler bin. Its window's
// audit lines go to the audit trail while one provides itself (the variant's TfrmSystemLog is
// still a shell: no line is kept until it is built); the staff ID and operator name they quote
// are the variant main window's user panel, issue 69 (until then empty), as is the Edit menu item
// that opens the window.
#include "app/VisionTcpBinding.h"

#include "app/MainForm.h"
#include "core/GlobalVariable.h"
#include "machinelog/MachineDatalog.h"
#include "machinelog/MachineDatalogForm.h"
#include "plc/PCPLC.h"
#include "platform/vcl/Classes.h"
#include "station/Station.h"
#include "visiontcp/ModuleSignalTimeForm.h"
#include "visiontcp/VisionBinMapSecsGemQM.h"
#include "visiontcp/VisionTCPIP.h"

#include <memory>

namespace {

TGlobalVariable* Globals() { return frmMainForm ? frmMainForm->GlobalVariable.get() : nullptr; }

// The link's keeper: a component of the main window, so the link goes with the window, before
// the message loop's end takes the sockets away.
class TVisionLinkKeeper final : public vcl::TComponent {
public:
    explicit TVisionLinkKeeper(vcl::TComponent* owner, TVisionLinks links)
        : vcl::TComponent(owner), link_(std::make_unique<TVisionTCPIP>(std::move(links)))
    {
        SetVisionLink(link_.get());
    }
    ~TVisionLinkKeeper() override
    {
        SetVisionLink(nullptr);
        if (link_->Connected()) link_->Disconnect();
    }
    TVisionTCPIP& Link() { return *link_; }

private:
    std::unique_ptr<TVisionTCPIP> link_;
};

TVisionLinks ProgramLinks()
{
    TVisionLinks l;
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
    l.HandlerBinOfDefect = VisionHandlerBin;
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
}

void StartVisionTcp()
{
    if (!frmMainForm) return;
    auto* keeper = new TVisionLinkKeeper(frmMainForm, VisionProgramLinks());
    if (keeper->Link().ConnectVision()) keeper->Link().Connect();
}
