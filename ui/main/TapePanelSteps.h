#pragma once
// The main window's tape-station panels as both programs' windows keep them
// (TapePanelMembers.h): the last-use texts shown at the start and kept at the close, the labels
// the worker thread's tape targets write, and the first red panel the run checks refuse.
#include "platform/rtl/Types.h"

#include <array>

namespace vcl {
class TPanel;
class TStaticText;
}  // namespace vcl
class TGlobalVariable;
struct TTapePanelLabels;

namespace tapepanels {

using Texts = std::array<vcl::TStaticText*, 6>;

// The window's arrays, stations 1 to 6 at index station - 1.
struct TTapePanelTexts {
    const std::array<vcl::TPanel*, 6>& Panels;
    const Texts& BauNo;
    const Texts& Group;
    const Texts& Qty;
    const Texts& QtyTaped;
    const Texts& TapeLength;
    const Texts& CTBal;
    const Texts& EmptyPocket;
    const Texts& BottomOrientation;
};

// Each station's reel (product number, group, required quantity, taped quantity) and its
// carrier- and cover-tape lengths as the last-use group holds them.
void ShowLastUse(const TTapePanelTexts& t, const TGlobalVariable& g);
// The four reel texts of each station into the settings (saved with the last-use group).
void StoreLastUse(const TTapePanelTexts& t, TGlobalVariable& g);
// The labels the worker thread's tape targets write besides the display state.
void BindCycleLabels(const TTapePanelTexts& t, TTapePanelLabels& labels);
// The first station (1 to 6) whose panel shows red, 0 for none.
int FirstRedPanel(const TTapePanelTexts& t);
// The caption of station 1 to 6's label, empty for another station.
AnsiString Caption(const Texts& labels, int station);
// The quantity a taped-quantity label shows: its caption as an integer, 0 when it is none. A
// count is never negative: a negative text scans as 0 rather than as a huge unsigned quantity.
unsigned TapedQuantity(const vcl::TStaticText* label);
// The station's fixed reel scanner is switched on ("ActivateScanner<n>"); false for a station
// that is no 1 to 6.
bool ScannerActivated(const TGlobalVariable& g, int station);

}  // namespace tapepanels
