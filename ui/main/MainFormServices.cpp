// Small services of the main window that other windows call through frmMainForm: the network
// check, path test, log folders and the daily RTF log, the prerun cancel, manual mode's
// indicators, the link status bar and the soft PLC's processor cores.
#include "core/Base.h"
#include "core/GlobalVariable.h"
#include "links/tester/TestTCPIP.h"
#include "links/tester/TestTCPIPServer.h"
#include "links/tester/Tester.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Network.h"
#include "platform/win/Priority.h"
#include "platform/win/ProcessList.h"
#include "plc/PCPLC.h"
#include "plc/PLCReadDB53.h"
#include "sequence/ThreadMain.h"
#include "ui/main/MainForm.h"
#include "ui/main/MasterTimerSteps.h"
#include "ui/manual/ManualMode.h"

#include <unistd.h>

namespace {

// The nice values that stand for the two priority classes the assignment uses.
constexpr int kRealtimeNice = -20;
constexpr int kNormalNice = 0;

}  // namespace

std::int16_t TfrmMainForm::CheckNetworkAlive()
{
    return win::NetworkAliveCode(win::IsNetworkAlive());
}

bool TfrmMainForm::StartsWithBackslash(const AnsiString& text)
{
    return !text.empty() && text[0] == '\\';
}

void TfrmMainForm::SetMachineLogFolder(const AnsiString& folder)
{
    if (MachineLogFolder != folder) MachineLogFolder = folder;
}
void TfrmMainForm::SetSpcLogFolder(const AnsiString& folder)
{
    if (SpcLogFolder != folder) SpcLogFolder = folder;
}
void TfrmMainForm::SetHybMappingLogFolder(const AnsiString& folder)
{
    if (HybMappingLogFolder != folder) HybMappingLogFolder = folder;
}
void TfrmMainForm::SetPusherDownDegLogFolder(const AnsiString& folder)
{
    if (PusherDownDegLogFolder != folder) PusherDownDegLogFolder = folder;
}
void TfrmMainForm::SetLifespanLogFolder(const AnsiString& folder)
{
    if (LifespanLogFolder != folder) LifespanLogFolder = folder;
}

// One line appended to the day's "yyyy_mm_dd.RTF" of the folder. The line is appended, never the
// file read and rewritten, so a second writer of the same folder loses nothing and a failure
// never leaves a half file. A failed write is tried once more; then the line is dropped quietly,
// as a log must not stop the machine.
void TfrmMainForm::WriteRtfLog(const AnsiString& folder, const AnsiString& text)
{
    if (folder.empty()) return;
    CBase fallback;
    CBase& base = Base ? *Base : fallback;
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            base.AppendDailyLog(folder, text);
            return;
        } catch (const std::exception&) {
        }
    }
}

void TfrmMainForm::CancelPrerun()
{
    if (ThreadMain) ThreadMain->CancelPrerun();
}

// While the machine stands: manual mode's empty-index boxes from DB53 group 1 and its clamper
// panels.
void TfrmMainForm::ManualGUIStatus()
{
    if (!PCPLC || !PLCReadDB53) return;
    mastertimer::ShowManualTestSites(*PCPLC, *PLCReadDB53, frmManualMode,
                                     Devices.UpdateTestClamperStatus);
}

// Panels 0 to 3: TCP tester links 1 to 4; panel 4: the QM-host server. A dropped link asks the
// machine to stop at every drawing, so the stop follows within a second of the master timer.
void TfrmMainForm::barMainStatusBar2DrawPanel(vcl::TStatusBar* StatusBar, int Panel)
{
    if (!StatusBar || Panel < 0 || Panel >= StatusBar->Panels()->Count() || Panel > 4) return;
    vcl::TStatusPanel* p = StatusBar->Panels()->Items(Panel);
    vcl::TColor& colour = LinkPanelColour[Panel];
    if (Panel < 4) {
        TTestTCPIP* links[4] = {};
        if (frmTester)
            std::copy_n(std::array{frmTester->TCPTester1, frmTester->TCPTester2,
                                   frmTester->TCPTester3, frmTester->TCPTester4}
                            .begin(),
                        4, links);
        const TTestTCPIP* link = links[Panel];
        if (!link) return;
        switch (link->LinkState) {
            case 1:
                colour = vcl::clGreen;
                break;
            case 2:
                colour = vcl::clRed;
                if (PCPLC) PCPLC->StopRequest = true;
                break;
            case 3:
                colour = vcl::clBlack;
                if (PCPLC) PCPLC->StopRequest = true;
                break;
            default:
                break;
        }
        p->setText(link->StatusText);
        p->setFontColor(colour);
        return;
    }
    const TTestTCPIPServer* server = frmTester ? frmTester->QMServer : nullptr;
    if (!server) return;
    switch (server->ServerState.load()) {
        case 0:
            colour = vcl::clBlack;
            p->setText("QMHost Disabled");
            break;
        case 1:
            colour = vcl::clGreen;
            p->setText("QM Connected");
            break;
        case 2:
            colour = vcl::clRed;
            p->setText("QM Disconnected");
            if (PCPLC) PCPLC->StopRequest = true;
            break;
        case 4:
            colour = vcl::clBlack;
            p->setText("QMHost Ready");
            break;
        default:
            return;
    }
    p->setFontColor(colour);
}

int TfrmMainForm::GetProcessorCount()
{
    if (ReadProcessorCount) return ReadProcessorCount();
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? int(n) : 1;
}

// The other processes on the lowest c processors, the soft PLC on the highest c.
void TfrmMainForm::ComputeCoreMasks()
{
    const int n = GetProcessorCount();
    int c = 1;
    if (n != 1) {
        c = GlobalVar ? GlobalVar->ProcessorCoreAssignmentForSoftPLC : 4;
        if (c >= n) {
            vcl::Dialogs::MessageBox(
                "Assigned Core (" + IntToStr(c) + ")" + " is > Physical Core Processor (" +
                    IntToStr(n) + ") !\r\nAuto Assignment = Physical Core (" + IntToStr(n) +
                    ") / 2 !",
                "Assigned Core VS Physical Core Processor", vcl::MB_OK | vcl::MB_ICONWARNING);
            c = (n + 1) / 2;
        }
    }
    const auto bits = [](int count) -> std::uint64_t {
        if (count <= 0) return 0;
        return count >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << count) - 1;
    };
    OtherProcessAffinityMask = static_cast<std::uint32_t>(bits(c));
    SoftPlcAffinityMask =
        n - c >= 0 && n - c < 64 ? static_cast<std::uint32_t>(bits(c) << (n - c)) : 0;
}

TSoftPlcGroups TfrmMainForm::SplitSoftPlcProcesses(const std::vector<win::ProcessEntry>& processes,
                                                   const AnsiString& exeName, int selfPid)
{
    TSoftPlcGroups groups;
    int highest = 0;
    for (const win::ProcessEntry& e : processes) {
        if (win::ProcessNameMatches(e, exeName)) {
            if (e.threads > highest) {
                highest = e.threads;
                groups.Chosen = e.pid;
                groups.SoftPlc.push_back(e.pid);
            } else {
                groups.Others.push_back(e.pid);
            }
        } else if (e.pid == selfPid) {
            groups.Others.push_back(e.pid);
        }
    }
    return groups;
}

// The soft PLC gets the highest priority and its own processors. Of the system's processes only
// the soft PLC's and our own are touched: every instance of exeName that has more threads than
// those listed before it is the soft PLC; the other instances and this program run at normal
// priority on the lowest processors. No other program of the machine is moved.
std::uint32_t TfrmMainForm::AssignSoftPlcCores(const AnsiString& exeName)
{
    OtherProcessAffinityMask = 0;
    SoftPlcAffinityMask = 0;
    const TSoftPlcGroups groups =
        SplitSoftPlcProcesses(win::ProcessList().Entries(), exeName, getpid());
    ComputeCoreMasks();
    const auto place = [this](int pid, bool realtime, std::uint32_t mask) {
        if (PlaceProcess) {
            PlaceProcess(pid, realtime, mask);
            return;
        }
        // A process that refuses (gone, not ours to change) is left as it is.
        win::SetProcessPriority(pid, realtime ? kRealtimeNice : kNormalNice);
        win::SetProcessAffinity(pid, mask);
    };
    for (int pid : groups.Others) place(pid, false, OtherProcessAffinityMask);
    for (int pid : groups.SoftPlc) place(pid, true, SoftPlcAffinityMask);
    return static_cast<std::uint32_t>(groups.Chosen);
}

AnsiString TfrmMainForm::StaffIDText() const { return txtStaffID->Caption(); }

AnsiString TfrmMainForm::OperatorText() const { return lblOperator->Caption(); }

void TfrmMainForm::RearrangeChildren()
{
    if (mnuCascade->Checked()) Cascade();
    if (mnuTile->Checked()) Tile();
}

vcl::TStaticText* TfrmMainForm::TapeText(TTapeText text, std::size_t index) const
{
    switch (text) {
        case TTapeText::BauNo:
            return lblTapeBauNo[index];
        case TTapeText::Group:
            return lblTapeGroup[index];
        case TTapeText::Qty:
            return lblTapeQty[index];
        case TTapeText::QtyTaped:
            return lblTapeQtyTaped[index];
    }
    return nullptr;
}

void TfrmMainForm::SetMachineIdentity(const AnsiString& machineId, const AnsiString& version)
{
    if (Devices.SetMachineIdentity) Devices.SetMachineIdentity(machineId, version);
}
