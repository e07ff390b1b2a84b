#pragma once
#include "platform/rtl/Types.h"
#include "platform/vcl/Forms.h"

// What the tester form's single mappings leave for a re-assignment window before it is shown: a
// copy of the form's diagnostics mode, the new program bin, the location (drawer) bin and the
// program bin mapped there until now; the texts of the edit boxes edPB and edLB; the host's
// pending "MS" data and the tester that must answer it.
struct TBinReassignment {
    bool DiagnosticsMode = false;
    int NewPgmBin = 0;
    int LocBin = 0;
    int OldPgmBin = 0;
    AnsiString PBText;
    AnsiString LBText;
    AnsiString PendingRequest;
    AnsiString RequestingTester;
};

// The bin re-assignment window of drawer A (or the only sorter). Created once at start-up and kept
// for the whole run. It is the form itself: its design name and caption, without controls or
// behaviour.
class TfrmReassignBin : public vcl::TForm, public TBinReassignment {
public:
    explicit TfrmReassignBin(vcl::TComponent* owner);
};

extern TfrmReassignBin* frmReassignBin;
