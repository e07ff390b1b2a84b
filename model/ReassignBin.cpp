/*
 * Runs the two bin re-assignment windows from their showing to the host's answer. FormShow stops
 * the PLC, raises its alarm and notes the bin's count; a matching container scan reaches
 * CloseReassignmentOfDrawer, whose Close leads to FormClose, which drops the alarm, clears and
 * re-maps the bin, answers the requester and empties the request. The windows find each other
 * through the two global pointers, and on a dual-drawer machine the first to close can leave its
 * count with the other, which then answers for both. The request fields and Links must be filled
 * before showing, since FormShow already reads them.
 */
#include "model/ReassignBin.h"

#include "model/Bin.h"
#include "model/BinSorter.h"
#include "model/FlexiBin.h"
#include "model/PgmBin.h"
#include "model/ReassignBinR61AB.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Design.h"
#include "plc/PCPLC.h"

#include <chrono>

TfrmReassignBin* frmReassignBin = nullptr;

namespace {

// Distance from a drawer B location number to its sort bin: location 6 on drawer B is sort bin 70.
constexpr int kDrawerBins = CFlexiBin::DrawerBOffset;
// The bin's container is unloaded and its count cleared in the soft PLC just before the scan
// closes the window: the pause lets the soft PLC's counter settle before the bin is cleared here.
constexpr std::chrono::milliseconds kSettle{1000};

// Pads to at least four digits, so 35 becomes 0035; a longer number is not cut and widens its
// field in the reply.
AnsiString Four(int n) { return Format("%0.4d", n); }

// The requester of a single-bin map the QM host sent over its TCP link.
const char* const kQmHost = "Tester1Tcp";

// The machine type the main window was built with, for the window's place at creation.
int StartMachineType()
{
    try {
        // A missing key or value falls through to the 0 below, the same answer as a read error.
        TRegistry reg(KEY_READ);
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        if (reg.OpenKeyReadOnly("\\Software\\Velmarke\\Kavron\\") && reg.ValueExists("MachineType"))
            return reg.ReadInteger("MachineType");
    } catch (const ERegistryException&) {
        // Unreadable: placed as on a single-sorter machine.
    }
    return 0;
}

bool IsDualDrawer(int machineType) { return machineType == 1 || machineType == 2; }

}  // namespace

TReassignBinDialog::TReassignBinDialog(vcl::TComponent* owner, int drawer, const Design& d)
    : vcl::TForm(owner), drawer_(drawer)
{
    using namespace vcl;
    using T = TReassignBinDialog;
    // Both drawers share this layout; only the name, the captions and the position come from the
    // Design.
    Build(
        static_cast<T&>(*this),
        FormRow(d.formName)
            .Caption(d.caption)
            .Bounds(d.left, d.top, 552, 217)
            .ClientSize(544, 190)
            .BorderStyle(bsDialog)
            .BorderIcons(0)
            .FormStyle(fsStayOnTop)
            .Font("MS Sans Serif", -11),
        {
            VCL_ROW(Label1)
                .Caption("Assign Sort")
                .FontHeight(-16)
                .FontStyle(fsBold)
                .Bounds(16, 8, 110, 20),
            VCL_ROW(Label2).Caption("Program Bin").Bounds(24, 40, 80, 13),
            VCL_ROW(edPB)
                .FontHeight(-24)
                .FontStyle(fsBold)
                .Bounds(24, 60, 121, 37)
                .TabStop(false)
                .Init([](TEdit& e) { e.setReadOnly(true); }),
            VCL_ROW(Image2).Bounds(200, 36, 25, 25),
            VCL_ROW(Label4)
                .Caption("---------->")
                .FontHeight(-24)
                .FontStyle(fsBold)
                .Bounds(160, 64, 120, 29),
            VCL_ROW(Image1).Bounds(300, 40, 129, 73),
            VCL_ROW(lblPhysicalBin)
                .Caption(d.physicalBinCaption)
                .FontHeight(-19)
                .FontStyle(fsBold)
                .Bounds(272, 8, 266, 24),
            VCL_ROW(edLB)
                .FontHeight(-24)
                .FontStyle(fsBold)
                .Bounds(320, 60, 89, 37)
                .TabStop(false)
                .Init([](TEdit& e) { e.setReadOnly(true); }),
            VCL_ROW(paMessage)
                .Caption("Please scanned above \"Location Bin\" and clear bin to re-assigned sort "
                         "bin!")
                .FontHeight(-16)
                .Align(alBottom)
                .Bounds(0, 130, 544, 60)
                .Enabled(false),
        });
    ResetRequest();
}

TfrmReassignBin::TfrmReassignBin(vcl::TComponent* owner)
    : TReassignBinDialog(
          owner, 0, {"frmReassignBin", "Flexi Bin Reassignment", "         Location Bin", 0, 428})
{
    // Links is still empty during construction, so MachineType() would answer 0 here; the registry
    // value is used instead.
    if (IsDualDrawer(StartMachineType())) {
        setCaption("Flexi Bin Reassignment Drawer A");
        lblPhysicalBin->setCaption("Location Bin @Drawer A");
    } else {
        // Replaces the fixed position passed to the base, which matters only where two windows
        // must fit side by side.
        setPosition(vcl::poScreenCenter);
    }
}

// Assigns only the request base, so Links, the drawer number and the controls survive for the next
// showing.
void TReassignBinDialog::ResetRequest() { static_cast<TBinReassignment&>(*this) = {}; }

int TReassignBinDialog::SortBin() const { return drawer_ == 0 ? LocBin : LocBin + kDrawerBins; }

int TReassignBinDialog::MachineType() const { return Links.MachineType ? Links.MachineType() : 0; }

bool TReassignBinDialog::DualDrawer() const { return IsDualDrawer(MachineType()); }

// Null until that window has been created, so callers test the pointer before using it.
TReassignBinDialog* TReassignBinDialog::OtherDrawer() const
{
    if (drawer_ == 0) return frmReassignBinR61AB;
    return frmReassignBin;
}

void TReassignBinDialog::Diagnostic(const AnsiString& tester2, const AnsiString& qmHost) const
{
    // A request from "Tester1" matches neither name below and logs nothing; an empty qmHost text
    // silences the line for the QM host alone.
    if (!DiagnosticsMode || !Links.InsertLogLine) return;
    if (RequestingTester == "Tester2") Links.InsertLogLine(tester2);
    if (RequestingTester == kQmHost && !qmHost.empty()) Links.InsertLogLine(qmHost);
}

void TReassignBinDialog::FormShow(vcl::TObject*)
{
    if (TPCPLC* plc = Links.PLCLink) {
        if (!plc->MachineStopped) {
            // The bound Stop takes precedence; the PLC's own stop flag is set only when no such
            // call exists.
            if (Links.StopMachine)
                Links.StopMachine();
            else
                plc->StopRequest = true;
        }
        // Held in every handshake until the last window closes.
        plc->AlarmHold = true;
        plc->AlarmRequest = true;
    }
    const int s = SortBin();
    if (Links.SetManualScanBin && s > 0) Links.SetManualScanBin(unsigned(s), true);
    CBin* bin = Links.Sorter && s > 0 ? Links.Sorter->GetBin(unsigned(s)) : nullptr;
    if (bin) {
        // The count has to be taken now: FormClose clears the bin before it answers, and the
        // answer reports this number.
        LocBinQty = bin->GetTotal();
        // Adds to the sorter's running total, so several re-assignments accumulate there.
        Links.Sorter->SetReAssignedBinQty(Links.Sorter->ReAssignedBinQty + LocBinQty);
    } else {
        LocBinQty = 0;
        // The QM host's failure line is drawer B's only.
        Diagnostic("Tester2: Remote Control - fail to retrieve bin" + IntToStr(s) + " qty.",
                   drawer_ == 1 ? "Tester1: TCP Remote Control - fail to retrieve bin" +
                                      IntToStr(s) + " qty !"
                                : AnsiString());
    }
}

void TReassignBinDialog::FormClose(vcl::TObject*, vcl::TCloseAction&)
{
    TReassignBinDialog* other = OtherDrawer();
    const bool otherWaiting = other && other->Visible();
    // Drawer A's window ignores the other one on a single-sorter machine, while drawer B's checks
    // drawer A's whatever the machine type. With another window still waiting, the alarm stays on
    // for it.
    const bool lastWindow = drawer_ == 0 ? (!DualDrawer() || !otherWaiting) : !otherWaiting;
    if (lastWindow && Links.PLCLink) {
        Links.PLCLink->AlarmHold = false;
        Links.PLCLink->AlarmRequest = false;
    }
    // Blocks the GUI thread for the whole second, after the alarm fields are released and before
    // the bin is touched.
    rtl::CurrentClock().SleepFor(kSettle);

    const int s = SortBin();
    CBin* bin = Links.Sorter && s > 0 ? Links.Sorter->GetBin(unsigned(s)) : nullptr;
    // The bin is looked up again rather than kept from FormShow, and is re-mapped before the host
    // hears of success.
    if (bin) Reassign(*bin);
    if (RequestingTester == "Tester2" || RequestingTester == kQmHost) {
        AnswerHost(bin != nullptr);
        // A host request without a bin has had its error code, so no full-map transfer is started
        // for it. A request from another source carries on below even without a bin.
        if (!bin) {
            ResetRequest();
            return;
        }
    }
    if (Links.FlexiBin && Links.FlexiBin->SmartBinActivated) {
        // An unbound call counts as a failed start and is logged like one.
        const bool started = Links.StartFullBinMapTransfer && Links.StartFullBinMapTransfer();
        if (!started && Links.AddLogLine)
            Links.AddLogLine("Tester2",
                             "Cannot start executing RemoteFullBinMap exchange with Reassignment "
                             "with PLC !!");
    }
    // Must come last: the answer above still reads the requester, the remote data and the previous
    // program bin.
    ResetRequest();
}

void TReassignBinDialog::Reassign(CBin& bin)
{
    bin.Clear();
    CFlexiBin* flexi = Links.FlexiBin;
    if (!flexi) return;
    const bool drawerB = drawer_ == 1;
    // Read before the map is overwritten below, as this is the only way to the program bin that
    // held the location. For example, if location 6 moves from program bin 3 to 9, bin 3 loses its
    // assignment here and the map then says 9.
    const int mapped =
        drawerB ? flexi->GetLocationBinPgmBinDrawerB(LocBin) : flexi->GetLocationBinPgmBin(LocBin);
    if (CPgmBin* old =
            Links.Sorter && mapped > 0 ? Links.Sorter->GetPgmBin(unsigned(mapped)) : nullptr)
        old->AssignedLocationBin = 0;
    if (drawerB)
        flexi->SetLocationBinPgmBinDrawerB(LocBin, PgmBin);
    else
        flexi->SetLocationBinPgmBin(LocBin, PgmBin);
    if (!flexi->SmartBinActivated) flexi->ReplaceTestPlateBin(LocBin, 1);
    if (Links.AddLogLine) {
        // Read back from the map, so the log shows what the map now holds rather than what was
        // requested. The quantity beside it is taken after the clearing; the earlier count is in
        // LocBinQty.
        const int now = drawerB ? flexi->GetLocationBinPgmBinDrawerB(LocBin)
                                : flexi->GetLocationBinPgmBin(LocBin);
        Links.AddLogLine("ProcessRMSR61AB", AnsiString(drawerB ? "Drawer B" : "Drawer A") +
                                                ": LBtoPBMap = " + IntToStr(now) + ", Bin Qty = " +
                                                IntToStr(int(bin.CounterCurrent)) + " !");
    }
}

void TReassignBinDialog::AnswerHost(bool hasBin)
{
    const bool qm = RequestingTester == kQmHost;
    // Tester 2 hears "MS" with the reply or the error code; the QM host a plain reply, or "RMS"
    // with the error code.
    const auto answer = [this, qm](bool error, const AnsiString& data) {
        if (!qm) {
            if (Links.AckRemoteControl) Links.AckRemoteControl("MS", data);
        } else if (Links.SendQmCommand) {
            Links.SendQmCommand(error ? "RMS" : "", data);
        }
    };
    // An error goes out at once, even while the other drawer's window is still waiting; the code
    // tells the drawers apart.
    if (!hasBin) {
        const AnsiString code = drawer_ == 0 ? "40" : "41";
        answer(true, code);
        Diagnostic("Tester2: Remote Control - RMS extract bin pointer error " + code + ".",
                   "Tester1: TCP Remote Control - RMS extract bin pointer error " + code + "!");
        return;
    }
    TReassignBinDialog* other = OtherDrawer();
    if (DualDrawer() && other && other->Visible()) {
        // The window still waiting answers for both drawers.
        other->OtherDrawerQty = LocBinQty;
        return;
    }
    // Drawer A's count always comes first, whichever window closed last. If A closes with 120 and
    // B later with 35, B answers with its own RemoteData, its PrevPgmBin and ",QT0120,QT0035"; on
    // a single-sorter machine the second count is 0000.
    int qtyA = LocBinQty, qtyB = 0;
    if (drawer_ == 1)
        qtyA = OtherDrawerQty, qtyB = LocBinQty;
    else if (DualDrawer())
        qtyB = OtherDrawerQty;
    answer(false, RemoteData + ",PR" + Four(PrevPgmBin) + ",QT" + Four(qtyA) + ",QT" + Four(qtyB));
}

bool ReassignmentPending()
{
    return (frmReassignBin && frmReassignBin->Visible()) ||
           (frmReassignBinR61AB && frmReassignBinR61AB->Visible());
}

bool CloseReassignmentForScannedBin(int sortBin, int machineType)
{
    // Both results are stored before they are combined, so closing drawer A's window does not keep
    // drawer B's from being tried.
    const bool a = CloseReassignmentOfDrawer(0, sortBin);
    const bool b = IsDualDrawer(machineType) && CloseReassignmentOfDrawer(1, sortBin);
    return a || b;
}

bool CloseReassignmentOfDrawer(int drawer, int sortBin)
{
    // The cast gives the branches a common type, as the two window classes are related only
    // through their base; another drawer number yields null and the answer false.
    TReassignBinDialog* w = drawer == 0   ? static_cast<TReassignBinDialog*>(frmReassignBin)
                            : drawer == 1 ? frmReassignBinR61AB
                                          : nullptr;
    if (!w || !w->Visible() || w->SortBin() != sortBin) return false;
    w->Close();
    return true;
}
