#pragma once

struct TMainThreadHost;
struct TSecsGemLinks;

// Before the forms are made: the SECS/GEM link's questions to the lot start (an end lot or a
// lot abort under way; the host's abort, which ends the lot through the SECS/GEM module).
void BindSecsGemEndLot(TSecsGemLinks& l);
// Once every form exists: the lot start form's end of a lot bound to the program's links and
// windows (the QM link and lot dialog, the vision PC link, the SECS/GEM link, DB52, the sorters,
// the scanner and statistics windows' copies and purges, the lot datalogs of every TCP link).
void BindEndLot();
// The worker thread's pre-run watcher: the end lot under way, the two modules with no question,
// the End Lot button.
void BindEndLotMainThread(TMainThreadHost& host);
// An end lot or a SECS/GEM lot abort under way (the retest alarms and the vision PC wait).
bool EndLotOrAbortInProgress();
// The main window's End Lot menu: the lot start's End Lot button, as the operator presses it.
void PressEndLot();
