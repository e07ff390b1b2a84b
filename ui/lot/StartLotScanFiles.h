#pragma once
#include "platform/rtl/Types.h"

#include <cstdint>
#include <functional>

class TfrmDetape;
class TfrmScanner;
class TfrmStartLot;
class TGlobalVariable;

// The scanner and detape windows' part of a new lot's OK: the failed reel scan info and tape
// scanner log uploads tried again, each activated station's reel scan info file opened, the
// bin scans and detapers reset.
namespace lotstart {

// The main window's network check: 0 a LAN, else none (-1), WAN only (1) or other (2).
using NetworkCheck = std::function<std::int16_t()>;

// Each feature that is on, has a server path and has a file waiting is retried, only over a
// LAN; a refused retry and a missing LAN are each told in a warning box.
void RetryScanUploads(const TGlobalVariable& g, TfrmScanner& scanner, const NetworkCheck& network);

// With the reel scan info feature on for customer 1, one file per station under the name of
// this lot start; the number of files opened.
int StartReelScanInfoFiles(const TGlobalVariable& g, int customerID, TfrmScanner& scanner,
                           TDateTime startTime);

// The detape feature is on: detape station 1 carries the switch for all three.
bool DetapeActivated();

// What every lot start resets: the bin barcode object's scan list and manual-scan flags when
// the bin scanner is activated (else the last lot's list would hold back the next one's), and
// the detapers when the detape feature is on.
void ResetScansForNewLot();

// All of it for the form's lot, through the program's windows (a window that is gone is skipped).
void StartLotScanFiles(TfrmStartLot& form);

}  // namespace lotstart
