#pragma once
#include "links/scan/BarcodeGUI.h"

struct TExchangeLinks;
struct TQMCombineLinks;
struct TStartLotFormLinks;

// Once every form exists: the scanner window's links.
void StartScanner();
// Sets up station 1 to 6's reel-label scanner (the main window's first show, when the station's
// scanner is activated); false when its port does not open.
bool SetupScannerStation(int station);
// The links each tape station's processor is built with (the start and the hook census share it).
TapeStationLinks ScannerStationLinks();
// The hand-over thread's tape-abort job writes the scanner window's tape-station log (on the GUI
// thread, while its copied "Activate Tape Log Feature" is on).
void BindScannerExchange(TExchangeLinks& l);
// The QM combined datalog's tape records take the station's accepted reel label.
void BindScannerCombine(TQMCombineLinks& l);
// A tape station the lot start clears: its processor switched off and its label data emptied.
void BindScannerStartLot(TStartLotFormLinks& l);
