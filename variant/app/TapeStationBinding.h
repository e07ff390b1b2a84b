#pragma once

struct TMainThreadHost;
struct TQMTapeReportInputs;
struct TStartLotFormLinks;

// The tape stations as the variant's windows hold them: the tester form's CTapeStation objects,
// the scanner form's reel-label processors, the machine data setup's QA sample requests, the QA
// dialog, the tape block of DB51, the main window's tape panels and the count window's totals.

// The worker cycle's tape targets: each station's counter rule and total, the master host's reel
// abort option, the QA sample (its request, its DB51 bit, the button, the dialog) and the scans by
// quantity.
void BindTapeStationThread(TMainThreadHost& host);
// What the reel reports of station 1 to 6 carry: the main window's Bau No. and quantity labels,
// the station's scanner switch, the lot start's scan box, the reel label the station's processor
// last accepted and the taped quantity of DB12 (none when DB12 cannot be read).
TQMTapeReportInputs TapeStationReportInputs(int station);
// The lot start's tape steps: the main window's tape labels, the count window's totals, previous
// and carried reels and the variance report, and the scanner form's log.
void BindTapeStationStartLot(TStartLotFormLinks& l);
