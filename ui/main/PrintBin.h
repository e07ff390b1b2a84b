#pragma once
#include "platform/rtl/Types.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <functional>
#include <vector>

// The list of bin containers still to scan with the handheld scanner before their labels print.
// Created once at start-up and kept for the whole run; the lot end shows it modally while bins
// wait, and each scanned bin is struck off it until none is left and it closes. It has no close
// box: with bin slips on, only the last scan (or debug mode's "Abort Scan") ends it.
//
// What it reads of its neighbours comes through the three sources below, bound by whoever owns
// them (the bin-barcode object's pending list, the bin-slip switch, the utility helper's debug
// switch). Unbound, it lists nothing and takes bin slips and debug mode as off.
class TTfrmPrintBin : public vcl::TForm {
public:
    explicit TTfrmPrintBin(vcl::TComponent* owner);

    vcl::TLabel* lblTitle;
    vcl::TMemo* MemoBinInfo;  // read-only: one entry per bin still to scan
    vcl::TButton* btnAbortScan;
    // Caption-less, top right: debug mode's way back; none in the variant build, whose dialog
    // always offers "Abort Scan".
    vcl::TLabel* lblDebugShowAbortScan = nullptr;

#define KV_HOOK(name, ...) __VA_ARGS__ name;
#include "ui/main/PrintBinHooks.def"
#undef KV_HOOK

    void FormActivate(vcl::TObject* Sender) override;
    void btnAbortScanClick(vcl::TObject* Sender);
    void lblDebugShowAbortScanClick(vcl::TObject* Sender);

    // A scan struck bin `entry` off: its first line goes from the list; with the scan list
    // empty the dialog closes. False when no line held the entry.
    bool StrikeOff(const AnsiString& entry, bool scanListEmpty);
    // Closes the dialog once nothing waits any more.
    void CloseWhenDone(bool scanListEmpty);
};

extern TTfrmPrintBin* TfrmPrintBin;
