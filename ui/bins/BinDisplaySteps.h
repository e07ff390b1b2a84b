#pragma once
// Steps both programs' bin displays take alike: the level check and the question before an
// operator's action, the error-history line it leaves, the yield labels of the pages as the
// shared writer takes them, and the high-yield buttons of a running pre-run. The templates work
// on the form's members of these names.
#include "platform/rtl/Types.h"
#include "ui/bins/YieldPages.h"

class TGlobalVariable;

namespace bindisplay {

// A logged-in user of level 5 or more; otherwise message 1004 in a box with the caption.
bool LevelFive(const TGlobalVariable* settings, const AnsiString& caption);
// A Yes to the question (Yes and No offered).
bool ConfirmYes(const AnsiString& question);
void OkBox(const AnsiString& text, const AnsiString& caption, int flags = 0);
// The error history's line of an action: the date, a blank, the time, "@# : " and the text.
AnsiString HistoryLine(const AnsiString& text);

// The yield labels every display has (the "> Bin128 Qty" row is the caller's to add).
template <class F>
TYieldPageLabels YieldLabelsOf(F& form)
{
    TYieldPageLabels labels;
    labels.Bins = form.lblBin;
    labels.BinShares = form.lblpBin;
    labels.Pairs = form.lblBinAB;
    labels.PairShares = form.lblpBinAB;
    labels.Others = form.lblGT20;
    labels.OthersShare = form.lblpGT20;
    labels.Total = form.lblTotal;
    labels.Tapes = form.lblTS;
    labels.TapeShares = form.lblpTS;
    labels.Cycles0 = form.lblMachineCycles0;
    labels.Cycles1 = form.lblMachineCycles1;
    return labels;
}

// While a pre-run runs it cannot be started again, and its map may be assigned, saved or
// dropped.
template <class F>
void ShowPreRunRunning(F& form)
{
    form.btnHYBPreRunStart->setEnabled(false);
    form.btHYBManualAssign->setEnabled(true);
    form.btHYBSave->setEnabled(true);
    form.btHYBcancel->setEnabled(true);
}

}  // namespace bindisplay
