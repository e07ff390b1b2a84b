#pragma once

// Binds what the tape and bin-container rooms reach of the running program once every window
// exists: the QA tape sample dialog's PLC link, tape block and Auto-run; the main window's
// handheld bin scanner, its scans and the print-bin dialog's pending list (and opens the scanner's
// port when the bin-barcode object has it switched on); the detape window's links. Each binding
// looks its window up at the call.
void BindTapeProgramLinks();

// A scanner load of the lot start (New Lot, "Load From Scanner"): the tape reel setup dialog in
// load-from-label mode fills the selection from the scanned reel label; the scanned lot starts
// once it answers mrOk, and a cancelled dialog rolls the new lot back.
class TfrmStartLot;
void BindScannerLoadLotStart(TfrmStartLot& form);
