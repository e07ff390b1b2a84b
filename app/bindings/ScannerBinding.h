#pragma once

class TfrmScanner;

// What the scanner window reaches of the main window, the soft PLC and the machine data for its
// reel scan files, uploads, purges and the reel changer's info bit. Bound when the main window
// sets up the tape stations and opens the reel changer.
void BindScannerWindow(TfrmScanner& scanner);
