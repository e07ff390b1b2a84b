#pragma once
#include "platform/rtl/Types.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <functional>

class CBin;
class CBinSorter;
class CFlexiBin;
class TPCPLC;

// What a re-assignment window reaches beyond itself: the tester form's sorter, bin assignment,
// tester 2's or the QM host's answer, log and hand-over thread, the PLC link and the main window's
// machine type and Stop. The tester form fills it each time it opens a window. Every part may be
// empty: no sorter has no bin (the host then hears error 40 or 41), no PLC link stops nothing, an
// unbound call does nothing (StartFullBinMapTransfer answers false, MachineType 0).
struct TReassignBinLinks {
#define KV_FIELD(...) __VA_ARGS__;
#define KV_HOOK(name, ...) __VA_ARGS__ name;
#include "model/ReassignBinLinks.def"
#undef KV_HOOK
#undef KV_FIELD
};

// One pending re-assignment: what the tester form leaves before it shows the window, cleared by
// ResetRequest when the window has answered.
struct TBinReassignment {
    int LocBinQty = 0;       // the location bin's units when the window was shown
    int PgmBin = 0;          // the program bin to assign
    int LocBin = 0;          // the location bin (drawer B: 1 to 64, sort bin LocBin + 64)
    int PrevPgmBin = 0;      // the program bin the location bin had until now
    int OtherDrawerQty = 0;  // the other drawer's units, handed over when it closed first
    AnsiString RemoteData;   // the host's "MS" data as it came
    bool DiagnosticsMode = false;
    AnsiString RequestingTester;  // "Tester2", "Tester1Tcp" (the QM host) or "Tester1"
};

// A bin re-assignment window: shown (modeless, on top, without buttons) when the QM host's
// single-bin map names a location bin still in use. Showing stops the machine and latches its
// alarm; the operator unloads the bin and scans its container, which closes the window
// (CloseReassignmentForScannedBin); closing re-assigns the bin, answers the host and lets the
// alarm go once no window of the other drawer still waits. GUI thread only.
class TReassignBinDialog : public vcl::TForm, public TBinReassignment {
public:
    vcl::TLabel* Label1;
    vcl::TLabel* Label2;
    vcl::TEdit* edPB;
    vcl::TLabel* Label4;
    vcl::TImage* Image1;
    vcl::TImage* Image2;
    vcl::TLabel* lblPhysicalBin;
    vcl::TEdit* edLB;
    vcl::TPanel* paMessage;

    TReassignBinLinks Links;

    // The request fields back to empty and 0.
    void ResetRequest();
    // 0 drawer A (or the only sorter), 1 drawer B.
    int Drawer() const { return drawer_; }
    // The sort bin this window empties: LocBin, or LocBin + 64 on drawer B.
    int SortBin() const;

    void FormShow(vcl::TObject* Sender) override;
    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;

protected:
    struct Design {
        const char* formName;
        const char* caption;
        const char* physicalBinCaption;
        int left, top;
    };
    TReassignBinDialog(vcl::TComponent* owner, int drawer, const Design& design);

private:
    int MachineType() const;
    bool DualDrawer() const;
    TReassignBinDialog* OtherDrawer() const;
    // The line at the top of the tester window in diagnostics mode, for the requesters that
    // answer: tester 2's text, or the QM host's.
    void Diagnostic(const AnsiString& tester2, const AnsiString& qmHost) const;
    void Reassign(CBin& bin);
    void AnswerHost(bool hasBin);

    const int drawer_;
};

// Drawer A's window, the only one on single-sorter machines.
class TfrmReassignBin : public TReassignBinDialog {
public:
    explicit TfrmReassignBin(vcl::TComponent* owner);
};

extern TfrmReassignBin* frmReassignBin;

// Either re-assignment window is waiting for its bin: the machine may not run.
bool ReassignmentPending();

// The handheld scan of sort bin `sortBin`'s container: closes the window that waits for that bin
// (drawer A's for its LocBin, on machine types 1 and 2 drawer B's for its LocBin + 64). Answers
// whether one was closed.
bool CloseReassignmentForScannedBin(int sortBin, int machineType);
// The same for one drawer's window (0 drawer A, 1 drawer B): closed when it is showing and waits
// for sort bin `sortBin`. Answers whether it was closed.
bool CloseReassignmentOfDrawer(int drawer, int sortBin);
