// What the QM host's two links reach of the variant program, bound in one place.
//
// Bound: the error window's TCP/IP errors (1677 with the flags the link gives); the PLC link's
// alarm, stop request and host alarm (RAL01 holds the alarm and the stop request and shows the QM
// alert window, RAL00 releases them and closes it) and its machine-stopped bit; the SECS/GEM link's
// activation and chip type; the vision link's bin summary and its station and variable names; the
// vision bin map's QM bins (999 while there is no map); DB12's pocket numbers; the machine data
// logs of the machine-datalog window and its position flags; the settings object (lot start time
// and number, chip type); the tape stations' reel report inputs (app/TapeStationBinding.cpp).
//
// The tester window's bin maps, full and single (its flexible bins, the re-assignment windows and
// the machine type: app/ReassignBinding); the lot start's pre-run lot, the master-host options,
// the main sequence's QM reference and DB52's pre-run bits.
//
// The host file link's product directory, purge days, pre-run flag and lot data are bound in
// app/HostLinkBinding.cpp. The reply waits show in the vision link's wait window, the same message
// line with OK and Cancel.
//
// The callers reach the links through QmHostLink and QmCombineDatalogLink: the setup's QM pages,
// the main window's Auto Run and Cycle Run gate (MainFormRun.cpp) and status-bar panels
// (MainFormMenus.cpp), the lot start and end (app/StartLotBinding.cpp, app/EndLotBinding.cpp), the
// result hand-over thread's reel reports and station records (app/ExchangeBinding.cpp).
#include "app/QmHostBinding.h"

#include "app/DetapeBinding.h"
#include "app/ErrorMsgBinding.h"
#include "app/ExchangeBinding.h"
#include "app/HostLinkBinding.h"
#include "app/MainForm.h"
#include "app/ReassignBinding.h"
#include "app/RemoteLotBinding.h"
#include "app/ScannerBinding.h"
#include "app/TapeStationBinding.h"
#include "core/GlobalVariable.h"
#include "links/tester/QMAlert.h"
#include "links/tester/Tester.h"
#include "machinelog/MachineDatalogForm.h"
#include "model/BinSorter.h"
#include "model/FlexiBin.h"
#include "model/QuelmMaster.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/UITypes.h"
#include "plc/PCPLC.h"
#include "plc/PLCDataBlock.h"
#include "plc/PLCManager.h"
#include "qmhost/QMCombineDatalogTCPIP.h"
#include "qmhost/QMTCPIP.h"
#include "secsgem/SecsGemForm.h"
#include "ui/lot/StartLot.h"
#include "visiontcp/VisionBinMapSecsGemQM.h"
#include "visiontcp/VisionTCPIP.h"
#include "visiontcp/VisionWaitBox.h"

#include <exception>
#include <memory>
#include <optional>

namespace {

TPCPLC* Plc() { return frmMainForm ? frmMainForm->PCPLC.get() : nullptr; }

TGlobalVariable* Globals() { return frmMainForm ? frmMainForm->GlobalVariable.get() : nullptr; }

TSecsGemTHDataClientTCPIP* SecsGem() { return frmSECSGEM ? frmSECSGEM->Client() : nullptr; }

void SetAlarm()
{
    if (TPCPLC* p = Plc()) p->AlarmRequest = true;
}

// The reply wait shown modally: the box follows the link's wait state and closes itself on the
// host's acceptance; after a refusal or the time-out the operator closes it with Cancel.
bool ShowReplyWait(TQMReplyWaitBox& box)
{
    TVisionWaitBox window;
    window.Prepare();
    auto follow = [&window, &box] {
        window.SetCaption(box.Caption);
        window.SetMessage(box.Message, box.MessageColour == TQMReplyWaitBox::Green ? vcl::clGreen
                                       : box.MessageColour == TQMReplyWaitBox::Red ? vcl::clRed
                                                                                   : vcl::clBlack);
        if (box.OKVisible) window.ShowOKButton();
        if (box.CancelVisible) window.ShowCancelButton();
        if (box.Result == TQMReplyWaitBox::OK) window.PressOK();
    };
    box.OnChanged = follow;
    follow();
    const bool ok = window.ShowModal();
    box.OnChanged = nullptr;
    if (!ok && box.Result == TQMReplyWaitBox::Open) box.Result = TQMReplyWaitBox::Cancel;
    return ok;
}

CQuelmMaster* Master() { return frmTester ? frmTester->QuelmMaster : nullptr; }

// The host's pre-runs: the lot start's pre-run lot, the master-host options that choose the
// pre-run end, the main sequence's QM reference and DB52's pre-run bits.
void BindQmPreRun(TQMLinks& l)
{
    l.RemotePreRunBeginLot = [](const AnsiString& chipType) {
        return frmStartLot ? frmStartLot->RemotePreRunBeginLot(chipType)
                           : TfrmStartLot::kRemoteLotFailed;
    };
    l.PreRunEndHandlerClear = [] { return Master() && Master()->PreRunEndHandlerClear; };
    l.PreRunEndWtZNStartLot = [] { return Master() && Master()->PreRunEndWtZNStartLot; };
    l.RequestQmReference = [] {
        if (frmMainForm) frmMainForm->RequestQmReference();
    };
    l.WritePreRunBits = WritePreRunBits;
}

TQMLinks QmLinks()
{
    TQMLinks l;
    BindQmRemoteLot(l);
    BindDetapeQM(l);
    l.PostTcpIpError = PostTcpIpErrorToWindow;
    l.TapeReportInputs = TapeStationReportInputs;
    l.LotStartTime = [] { return Globals() ? Globals()->TimeStampNewLot : AnsiString(); };
    l.LotNo = [] { return Globals() ? Globals()->StartLotNo : AnsiString(); };
    l.SetAlarm = SetAlarm;
    l.StopRequest = [] {
        if (TPCPLC* p = Plc()) p->StopRequest = true;
    };
    l.HostAlarm = [](bool on) {
        TPCPLC* p = Plc();
        if (!p) return;
        p->AlarmHold = on;
        p->StopRequest = on;
        p->AlarmRequest = on;
    };
    l.ShowQMAlert = TfrmQMAlert::ShowAlert;
    l.MachineStopped = [] {
        TPCPLC* p = Plc();
        return p && p->MachineStopped;
    };
    l.SecsGemActivated = [] {
        TSecsGemTHDataClientTCPIP* c = SecsGem();
        return c && c->Activate;
    };
    l.SetSecsGemChipType = [](const AnsiString& chip) {
        if (TSecsGemTHDataClientTCPIP* c = SecsGem()) c->SetChipType(chip);
    };
    l.ShowReplyWait = ShowReplyWait;
    // The host's bin definitions and Dunmir table go into the tester window's sorter (the host
    // names required while the SECS/GEM link is on).
    l.ParseBinDefinition = [](const AnsiString& definition) {
        if (frmTester && frmTester->BinSorter) frmTester->BinSorter->ParseBinDefinition(definition);
    };
    l.LoadDunmirBinTable = [](const AnsiString& table, bool secsGemActive) {
        return frmTester && frmTester->BinSorter
                   ? frmTester->BinSorter->ParseDunmirBinDefinition(table, secsGemActive)
                   : 1;
    };
    l.SmartBinActivated = [] {
        return frmTester && frmTester->FlexiBin && frmTester->FlexiBin->SmartBinActivated;
    };
    l.VisionBinSummary = []() -> std::optional<AnsiString> {
        TVisionTCPIP* v = VisionLink();
        if (!v || !v->ConnectVision() || !v->RequestBinSummary()) return std::nullopt;
        return v->BinSummary();
    };
    BindReassignWindows(l);
    BindQmHostFileLink(l);
    BindQmPreRun(l);
    return l;
}

TQMCombineLinks CombineLinks()
{
    TQMCombineLinks l;
    l.PostTcpIpError = PostTcpIpErrorToWindow;
    l.AutoPurgeAfterDays = HostPurgeDays;
    l.SetAlarm = SetAlarm;
    auto log = [](std::unique_ptr<CMachineDatalog> TfrmMachineDatalog::*member) {
        return [member]() -> CMachineDatalog* {
            return frmMachineDatalog ? (frmMachineDatalog->*member).get() : nullptr;
        };
    };
    l.TableDriveA1 = log(&TfrmMachineDatalog::TableDriveA1);
    l.TableDriveB1 = log(&TfrmMachineDatalog::TableDriveB1);
    l.TurretA1 = log(&TfrmMachineDatalog::TurretA1);
    l.PositionFlag = [](int drive, std::uint16_t n) {
        if (!frmMachineDatalog) return 0;
        return drive == 0   ? frmMachineDatalog->GetTableA1PositionFlag(n)
               : drive == 1 ? frmMachineDatalog->GetTableB1PositionFlag(n)
                            : frmMachineDatalog->GetTurretA1PositionFlag(n);
    };
    l.PocketNumber = [](int tape) { return Db12Word(tape == 2 ? 54 : 46); };
    l.GetQMBinNo = [](int code) {
        return frmVisionBinMapSecsGemQM ? frmVisionBinMapSecsGemQM->GetQMBinNo(code)
                                        : TfrmVisionBinMapSecsGemQM::kQMOutOfRange;
    };
    l.VisionNames = [] {
        TQMVisionNames n;
        if (const TVisionTCPIP* v = VisionLink()) {
            n.TopVisionAVariableName = v->TopVisionAVariableName;
            n.TopVisionBVariableName = v->TopVisionBVariableName;
            n.TopVisionResultVariableName = v->TopVisionResultVariableName;
            n.TopVisionDefectCodeVariableName = v->TopVisionDefectCodeVariableName;
            n.TopVisionUnitIDVariableName = v->TopVisionUnitIDVariableName;
            n.Vision5SVariableName = v->Vision5SVariableName;
            n.Vision5SResultVariableName = v->Vision5SResultVariableName;
            n.Vision5SDefectCodeVariableName = v->Vision5SDefectCodeVariableName;
        }
        return n;
    };
    BindScannerCombine(l);
    return l;
}

}  // namespace

std::optional<unsigned> Db12Word(int address)
{
    try {
        CPLCManager* manager = CPLCManager::GetInstance();
        CPLCDataBlock* block = manager ? manager->GetDataBlock(12) : nullptr;
        if (!block || !block->Read()) return std::nullopt;
        return block->GetDataWord(address);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

TQMLinks QmHostProgramLinks() { return QmLinks(); }

TQMCombineLinks QmCombineProgramLinks() { return CombineLinks(); }

TQMTCPIP* QmHostLink() { return frmTester ? frmTester->QMLink : nullptr; }

TQMCombineDatalogTCPIP* QmCombineDatalogLink()
{
    return frmTester ? frmTester->QMCombineDatalogLink : nullptr;
}
