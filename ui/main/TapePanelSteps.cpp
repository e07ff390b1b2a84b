#include "ui/main/TapePanelSteps.h"

#include "core/GlobalVariable.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "sequence/CycleDisplay.h"

namespace tapepanels {

namespace {

// Where each station's settings live.
struct StationMembers {
    AnsiString TGlobalVariable::*ScanLotNo;
    AnsiString TGlobalVariable::*ScanGroup;
    AnsiString TGlobalVariable::*ScanQty;
    AnsiString TGlobalVariable::*DisplayTapeQty;
    int TGlobalVariable::*TapeLength;
    int TGlobalVariable::*CTapeLength;
};

using G = TGlobalVariable;
const StationMembers kStations[6] = {
    {&G::Tape1ScanLotNo, &G::Tape1ScanGroup, &G::Tape1ScanQty, &G::Tape1DisplayTapeQty,
     &G::TapeLengthTS1, &G::CTapeLengthTS1},
    {&G::Tape2ScanLotNo, &G::Tape2ScanGroup, &G::Tape2ScanQty, &G::Tape2DisplayTapeQty,
     &G::TapeLengthTS2, &G::CTapeLengthTS2},
    {&G::Tape3ScanLotNo, &G::Tape3ScanGroup, &G::Tape3ScanQty, &G::Tape3DisplayTapeQty,
     &G::TapeLengthTS3, &G::CTapeLengthTS3},
    {&G::Tape4ScanLotNo, &G::Tape4ScanGroup, &G::Tape4ScanQty, &G::Tape4DisplayTapeQty,
     &G::TapeLengthTS4, &G::CTapeLengthTS4},
    {&G::Tape5ScanLotNo, &G::Tape5ScanGroup, &G::Tape5ScanQty, &G::Tape5DisplayTapeQty,
     &G::TapeLengthTS5, &G::CTapeLengthTS5},
    {&G::Tape6ScanLotNo, &G::Tape6ScanGroup, &G::Tape6ScanQty, &G::Tape6DisplayTapeQty,
     &G::TapeLengthTS6, &G::CTapeLengthTS6},
};

}  // namespace

void ShowLastUse(const TTapePanelTexts& t, const TGlobalVariable& g)
{
    for (size_t i = 0; i < 6; ++i) {
        const StationMembers& m = kStations[i];
        t.BauNo[i]->setCaption(g.*m.ScanLotNo);
        t.Group[i]->setCaption(g.*m.ScanGroup);
        t.QtyTaped[i]->setCaption(g.*m.DisplayTapeQty);
        t.Qty[i]->setCaption(g.*m.ScanQty);
        t.TapeLength[i]->setCaption(IntToStr(g.*m.TapeLength));
        t.CTBal[i]->setCaption(IntToStr(g.*m.CTapeLength));
    }
}

void StoreLastUse(const TTapePanelTexts& t, TGlobalVariable& g)
{
    for (size_t i = 0; i < 6; ++i) {
        const StationMembers& m = kStations[i];
        g.*m.ScanLotNo = t.BauNo[i]->Caption();
        g.*m.ScanGroup = t.Group[i]->Caption();
        g.*m.ScanQty = t.Qty[i]->Caption();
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
    const int n = label ? StrToIntDef(label->Caption(), 0) : 0;
    return n > 0 ? unsigned(n) : 0u;
}

bool ScannerActivated(const TGlobalVariable& g, int station)
{
    const bool on[6] = {g.ActivateScanner1, g.ActivateScanner2, g.ActivateScanner3,
                        g.ActivateScanner4, g.ActivateScanner5, g.ActivateScanner6};
    return station >= 1 && station <= 6 && on[station - 1];
}

AnsiString Caption(const Texts& labels, int station)
{
    if (station < 1 || station > 6 || !labels[size_t(station - 1)]) return {};
    return labels[size_t(station - 1)]->Caption();
}

}  // namespace tapepanels
