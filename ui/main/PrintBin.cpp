/*
 * Builds the scan dialog from a table of design rows and keeps its memo in step with the bins
 * still waiting. Activation reloads the memo from PendingBinList, and each scan then removes one
 * line through StrikeOff. The memo is only a view: the caller's scanListEmpty, not the number of
 * lines left, decides when the dialog closes.
 */
#include "ui/main/PrintBin.h"

#include "core/BuildTraits.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"

#include <vector>

// Not set by the constructor, so it stays null until the code creating the form assigns it.
TTfrmPrintBin* TfrmPrintBin = nullptr;

TTfrmPrintBin::TTfrmPrintBin(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    using Row = design::Row<TTfrmPrintBin>;
    std::vector<Row> rows{
        VCL_ROW(lblTitle)
            .Caption("Please scan the following bin to print out  barcode label:")
            .FontStyle(fsBold)
            .Bounds(12, 12, 420, 18),
    };
    // Without this rule the row is left out and the label pointer keeps its null initialiser, so
    // test it before use.
    if constexpr (build::kPrintBinAbortScanRule)
        rows.push_back(VCL_ROW(lblDebugShowAbortScan)
                           .Caption("")
                           .AutoSize(false)
                           .Bounds(456, 0, 24, 24)
                           .OnClick(&TTfrmPrintBin::lblDebugShowAbortScanClick));
    rows.push_back(VCL_ROW(MemoBinInfo)
                       .FontHeight(-24)
                       .FontStyle(fsBold)
                       .FontColor(clRed)
                       .Bounds(12, 40, 456, 260)
                       .Init([](TMemo& m) {
                           m.setReadOnly(true);
                           m.setScrollBars(ssVertical);  // a long list scrolls, never cut off
                       }));
    rows.push_back(VCL_ROW(btnAbortScan)
                       .Caption("Abort Scan")
                       .Bounds(184, 314, 112, 33)
                       .OnClick(&TTfrmPrintBin::btnAbortScanClick));
    // A fixed single border without border icons: no close box.
    Build(*this,
          FormRow("TfrmPrintBin")
              .Caption("Bin Required Scanning")
              .BorderStyle(bsSingle)
              .BorderIcons(0)
              .Position(poScreenCenter)
              .ClientSize(480, 360),
          rows);
}

void TTfrmPrintBin::FormActivate(vcl::TObject*)
{
    // The same form is activated repeatedly, so without this clearing the bins would be listed
    // twice.
    MemoBinInfo->Lines()->Clear();
    if (PendingBinList) MemoBinInfo->Lines()->AddStrings(PendingBinList());
    // With bin slips every listed bin must be scanned: the way out goes on every activation,
    // also after debug mode brought it back.
    if (build::kPrintBinAbortScanRule && BinSlipActive && BinSlipActive()) {
        btnAbortScan->setEnabled(false);
        btnAbortScan->setVisible(false);
    }
}

void TTfrmPrintBin::lblDebugShowAbortScanClick(vcl::TObject*)
{
    if (!build::kPrintBinAbortScanRule || !DebugMode || !DebugMode()) return;
    btnAbortScan->setEnabled(true);
    btnAbortScan->setVisible(true);
}

void TTfrmPrintBin::btnAbortScanClick(vcl::TObject*)
{
    // Any answer other than Yes leaves the list and the dialog as they were.
    if (vcl::Dialogs::MessageDlg("Are you sure you want to abort scanning?", vcl::mtWarning,
                                 {vcl::mbYes, vcl::mbNo}, 0) != vcl::mrYes)
        return;
    // Only the list shown goes; the bins still wait in the bin-barcode object's scan list.
    MemoBinInfo->Lines()->Clear();
    Close();
}

bool TTfrmPrintBin::StrikeOff(const AnsiString& entry, bool scanListEmpty)
{
    // Removes one line per call: with lines A, B, A, a scan of A leaves B, A. An entry that is not
    // listed gives -1 and deletes nothing, yet the dialog still closes if the scan list is empty.
    const int line = MemoBinInfo->Lines()->IndexOf(entry);
    if (line >= 0) MemoBinInfo->Lines()->Delete(line);
    CloseWhenDone(scanListEmpty);
    return line >= 0;
}

void TTfrmPrintBin::CloseWhenDone(bool scanListEmpty)
{
    // The visibility test makes this a no-op while the dialog is not shown, so a caller need not
    // check first.
    if (scanListEmpty && Visible()) Close();
}
