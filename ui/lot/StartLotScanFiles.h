#pragma once

// What every lot start resets of the bin scans and the detapers. (The reel scan info files and
// the retried uploads of a lot start are the start-lot form's, StartLotUploads.cpp.)
namespace lotstart {

// The detape feature is on: detape station 1 carries the switch for all three.
bool DetapeActivated();

// What every lot start resets: the bin barcode object's scan list and manual-scan flags when
// the bin scanner is activated (else the last lot's list would hold back the next one's), and
// the detapers when the detape feature is on.
void ResetScansForNewLot();
void ResetBinScans();
void StartDetapeLot();
// Deletes the detape folder's files older than the host link's purge days (when the detape window
// exists; the folder holds files of earlier lots whether or not the feature is on now).
void PurgeDetapeFiles();

}  // namespace lotstart
