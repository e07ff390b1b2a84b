/*
 * Copies texts between the settings and the labels of the six tape stations, and answers small
 * questions about those labels. ShowLastUse and StoreLastUse walk kRunning, whose entries hold
 * pointers to the settings members of one station each, so one loop serves six differently named
 * sets of members. Arrays are indexed 0 to 5, while the functions that take or return a station
 * number use 1 to 6.
 */
#include "ui/main/TapePanelSteps.h"

#include "core/GlobalVariable.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "sequence/CycleDisplay.h"
#include "ui/lot/RunningTapeStations.h"

namespace tapepanels {

using tapestations::kRunning;

void ShowLastUse(const TTapePanelTexts& t, const TGlobalVariable& g)
{
    for (size_t i = 0; i < 6; ++i) {
        const tapestations::RunningStation& m = kRunning[i];
        t.BauNo[i]->setCaption(g.*m.BauNo);
        t.Group[i]->setCaption(g.*m.Group);
        t.QtyTaped[i]->setCaption(g.*m.DisplayTapeQty);
        t.Qty[i]->setCaption(g.*m.Qty);
        t.TapeLength[i]->setCaption(IntToStr(g.*m.TapeLength));
        t.CTBal[i]->setCaption(IntToStr(g.*m.CTapeLength));
    }
}

// The two tape lengths that ShowLastUse displays are not read back, so changing those captions
// does not reach the settings through here.
void StoreLastUse(const TTapePanelTexts& t, TGlobalVariable& g)
{
    for (size_t i = 0; i < 6; ++i) {
        const tapestations::RunningStation& m = kRunning[i];
        g.*m.BauNo = t.BauNo[i]->Caption();
        g.*m.Group = t.Group[i]->Caption();
        g.*m.Qty = t.Qty[i]->Caption();
        g.*m.DisplayTapeQty = t.QtyTaped[i]->Caption();
    }
}

void BindCycleLabels(const TTapePanelTexts& t, TTapePanelLabels& labels)
{
    for (size_t i = 0; i < 6; ++i) {
        labels.QtyTaped[i] = t.QtyTaped[i];
        labels.EmptyPocket[i] = t.EmptyPocket[i];
        labels.TapeLength[i] = t.TapeLength[i];
        labels.CTBal[i] = t.CTBal[i];
    }
    labels.BottomOrientation1 = t.BottomOrientation[0];
}

int FirstRedPanel(const TTapePanelTexts& t)
{
    for (size_t i = 0; i < 6; ++i)
        if (t.Panels[i] && t.Panels[i]->Color() == vcl::clRed) return int(i) + 1;
    return 0;
}

unsigned TapedQuantity(const vcl::TStaticText* label)
{
    // "12" gives 12, while "-3", "abc" and a null label give 0.
    const int n = label ? StrToIntDef(label->Caption(), 0) : 0;
    return n > 0 ? unsigned(n) : 0u;
}

bool ScannerActivated(const TGlobalVariable& g, int station)
{
    const bool on[6] = {g.ActivateScanner1, g.ActivateScanner2, g.ActivateScanner3,
                        g.ActivateScanner4, g.ActivateScanner5, g.ActivateScanner6};
    // The range is tested before the index is used, so station 0 or 7 gives false without reading
    // the array.
    return station >= 1 && station <= 6 && on[station - 1];
}

AnsiString Caption(const Texts& labels, int station)
{
    if (station < 1 || station > 6 || !labels[size_t(station - 1)]) return {};
    return labels[size_t(station - 1)]->Caption();
}

}  // namespace tapepanels
