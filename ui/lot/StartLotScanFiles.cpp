// What every lot start resets of the bin scans and the detapers.
#include "ui/lot/StartLotScanFiles.h"

#include "dblink/BinBarcode.h"
#include "links/scan/Detape.h"
#include "links/scan/DetapeForm.h"
#include "ui/setup/SystemSetupForm.h"

namespace lotstart {

bool DetapeActivated()
{
    // Index 0 is detape station 1. The tests run left to right, so a missing window or station
    // object counts as the feature being off and is not dereferenced.
    return frmDetape && frmDetape->objDetape[0] && frmDetape->objDetape[0]->DetapeActivated;
}

void ResetBinScans()
{
    // With the scanner switched off the last scan list stays untouched.
    if (frmSystemSetupForm && frmSystemSetupForm->BinBarcode &&
        frmSystemSetupForm->BinBarcode->ActivateScanner)
        frmSystemSetupForm->BinBarcode->ResetForNewLot();
}

void StartDetapeLot()
{
    if (DetapeActivated()) frmDetape->StartNewLot();
}

void PurgeDetapeFiles()
{
    if (frmDetape) frmDetape->PurgeDetapeFiles();
}

void ResetScansForNewLot()
{
    ResetBinScans();
    StartDetapeLot();
}

}  // namespace lotstart
