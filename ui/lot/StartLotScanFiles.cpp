// The scanner and detape windows' part of a new lot's OK.
#include "ui/lot/StartLotScanFiles.h"

#include "core/GlobalVariable.h"
#include "dblink/BinBarcode.h"
#include "links/scan/Detape.h"
#include "links/scan/DetapeForm.h"
#include "links/scan/Scanner.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/Dialogs.h"
#include "ui/lot/StartLot.h"
#include "ui/main/MainForm.h"
#include "ui/setup/SystemSetupForm.h"

namespace lotstart {

namespace {

void Warn(const AnsiString& text, const AnsiString& caption)
{
    vcl::Dialogs::MessageBox(text, caption, vcl::MB_OK | vcl::MB_ICONWARNING);
}

}  // namespace

void RetryScanUploads(const TGlobalVariable& g, TfrmScanner& scanner, const NetworkCheck& network)
{
    struct Retry {
        bool on;
        const AnsiString& path;
        bool (TfrmScanner::*pending)() const;
        bool (TfrmScanner::*upload)();
        const char* caption;
        const char* failure;
    };
    const Retry retries[] = {
        {g.ReelScanInfoActivated, g.ReelScanInfoServerPath,
         &TfrmScanner::HasPendingReelScanInfoUploads, &TfrmScanner::RetryReelScanInfoUploads,
         "Reel Scan Info Report",
         "Fail to upload Reel Scan Info report to appointed server directory ! Please check "
         "network connection !"},
        {g.ActivateTapeScannerLogUpload, g.TapeScannerLogServerPath,
         &TfrmScanner::HasPendingScannerLogUploads, &TfrmScanner::RetryScannerLogUploads,
         "Tape Scanner Log Report",
         "Fail to upload Tape Scanner Log report to appointed server directory ! Please check "
         "network connection !"},
    };
    for (const Retry& r : retries) {
        if (!r.on || r.path.empty() || !(scanner.*r.pending)()) continue;
        if (!network || network() != 0) {
            Warn(
                "No Network Connection Detected ! Please make sure network connection is "
                "available before upload this report !",
                r.caption);
            continue;
        }
        if (!(scanner.*r.upload)()) Warn(r.failure, r.caption);
    }
}

int StartReelScanInfoFiles(const TGlobalVariable& g, int customerID, TfrmScanner& scanner,
                           TDateTime startTime)
{
    if (!g.ReelScanInfoActivated || customerID != 1) return 0;
    return scanner.CreateReelScanInfoFiles(g.StartLotNo, g.ProgramName, g.BasePart, startTime);
}

bool DetapeActivated()
{
    return frmDetape && frmDetape->objDetape[0] && frmDetape->objDetape[0]->DetapeActivated;
}

void ResetScansForNewLot()
{
    if (frmSystemSetupForm && frmSystemSetupForm->BinBarcode &&
        frmSystemSetupForm->BinBarcode->ActivateScanner)
        frmSystemSetupForm->BinBarcode->ResetForNewLot();
    if (DetapeActivated()) frmDetape->StartNewLot();
}

void StartLotScanFiles(TfrmStartLot& form)
{
    if (form.Settings && frmScanner) {
        RetryScanUploads(*form.Settings, *frmScanner, [] {
            return frmMainForm ? frmMainForm->CheckNetworkAlive() : std::int16_t(-1);
        });
        StartReelScanInfoFiles(*form.Settings, form.MachineInfo.customerID, *frmScanner, Now());
    }
    ResetScansForNewLot();
}

}  // namespace lotstart
