#pragma once
#include "links/scan/BarcodeGUI.h"

// Once every form exists: the scanner window's links and its six tape stations set up from the
// settings (a station whose port does not open has no processor), as the main window's start
// would.
void StartScanner();
// The links each tape station's processor is built with (the start and the hook census share it).
TapeStationLinks ScannerStationLinks();
