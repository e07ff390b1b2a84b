// The module window's operations for the lot start and the tester window: uploads, program
// checks and downloads, the restart marker, and the construction steps with the choice of the
// master-data folder. Each outcome is a dated line in the online log.
#include "hostlink/Orvonet.h"

#include "core/BuildTraits.h"
#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "hostlink/HostFileLink.h"
#include "hostlink/OrvonetOnline.h"
#include "hostlink/SelectMultipleDB.h"
#include "plc/PCPLC.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"
#include "station/Station.h"

void TfrmOrvonet::Log(const AnsiString& message) const
{
    const TDateTime now = Now();
    if (TfrmOrvonetOnline)
        TfrmOrvonetOnline->AddLogLine(DateToStr(now) + " " + TimeToStr(now) + message);
}

void TfrmOrvonet::LogNotDeleted(const COrvoNet& side) const
{
    // The host has these, and the lot folder still does: the next upload only deletes them.
    for (const AnsiString& name : side.DeleteFailures)
        Log(" # OrvoNet: " + name + " uploaded, but not deleted from Orvonet\\.");
    // Told this once: the host's side decides whether it still wants them.
    for (const AnsiString& name : side.MaybeSentFiles)
        Log(" # OrvoNet: " + name + COrvoNet::kMaybeSentText);
}

void TfrmOrvonet::TellMaybeSent(const AnsiString& name)
{
    vcl::Dialogs::MessageBox(name + COrvoNet::kMaybeSentText, "OrvoNet - Data Upload",
                             vcl::MB_OK | vcl::MB_ICONWARNING);
}

bool TfrmOrvonet::UploadDataFiles()
{
    if (!orvoNet) return true;
    const std::vector<AnsiString>& moved = orvoNet->UploadDataFiles();
    for (const AnsiString& name : moved) Log(" # OrvoNet: " + name + " uploaded.");
    if (!moved.empty()) Log(" # OrvoNet: " + IntToStr(moved.size()) + " data files uploaded.");
    // The host holds these: only the station's own copy is missing, and nothing is sent again.
    for (const AnsiString& name : orvoNet->BackupFailures)
        Log(" # OrvoNet: " + name + " uploaded, its backup copy in Orvonet.Temp\\ not made.");
    // What stays behind is said, so a lot's files waiting on the host are never taken as gone.
    for (const AnsiString& left : orvoNet->UploadFailures)
        Log(" # OrvoNet: " + left + " not uploaded, kept for the next upload.");
    LogNotDeleted(*orvoNet);
    for (const AnsiString& name : orvoNet->MaybeSentFiles) TellMaybeSent(name);
    return orvoNet->UploadFailures.empty() && orvoNet->DeleteFailures.empty();
}

void TfrmOrvonet::btnUploadDataFilesClick(vcl::TObject*)
{
    if (UploadDataFiles()) return;
    const TMainServices* main = StationMain();
    const AnsiString text = main && main->StringTable
                                ? main->StringTable->GetMsgDataFilesUploadFailed()
                                : AnsiString("Data files upload failed !");
    vcl::Dialogs::MessageBox(text, "OrvoNet - Data Upload", vcl::MB_OK | vcl::MB_ICONINFORMATION);
}

void TfrmOrvonet::btnEmptyTempFolderClick(vcl::TObject*)
{
    if (orvoNet) orvoNet->EmptyTempFolders();
}

void TfrmOrvonet::CheckLocalTestProgramsQuiet()
{
    if (!orvoNet) return;
    for (const AnsiString& name : orvoNet->CheckLocalNewerTestPrograms())
        Log(" # OrvoNet: " + name + " is newer.");
}

void TfrmOrvonet::CheckLocalTestPrograms()
{
    if (!orvoNet) return;
    if (!orvoNet->CheckLocalNewerTestPrograms().empty())
        vcl::Dialogs::MessageBox(
            "Local test programs is newer than server copy.\nPlease consult supervisor before "
            "proceed!!",
            "OrvoNet", vcl::MB_OK | vcl::MB_ICONERROR);
    for (const AnsiString& name : orvoNet->LocalNewerTestPrograms)
        Log(" # OrvoNet: " + name + " is newer.");
}

void TfrmOrvonet::UploadAndCheckPrograms()
{
    UploadDataFiles();
    CheckLocalTestPrograms();
    if (orvoNet) orvoNet->EmptyTempFolders();
}

void TfrmOrvonet::UploadAndCheckProgramsQuiet()
{
    UploadDataFiles();
    CheckLocalTestProgramsQuiet();
    if (orvoNet) orvoNet->EmptyTempFolders();
}

void TfrmOrvonet::UpdateTestPrograms()
{
    if (!orvoNet) return;
    const std::vector<AnsiString>& updated = orvoNet->DownloadTestPrograms();
    for (const AnsiString& name : updated) Log(" # OrvoNet: " + name + " updated.");
    if (!updated.empty())
        Log(" # OrvoNet: " + IntToStr(updated.size()) + " test program files updated.");
}

void TfrmOrvonet::CheckForUpdates()
{
    if (ActOnRestartMarker() || restartPending_) return;
    if (orvoNet && !orvoNet->CheckNewerTestPrograms(0).empty()) {
        vcl::Dialogs::MessageBox("New test programs found!!\nDownload will proceed.", "OrvoNet",
                                 vcl::MB_OK | vcl::MB_ICONINFORMATION);
        Log(" # OrvoNet: New test programs found");
    }
    UpdateTestPrograms();
}

bool TfrmOrvonet::ActOnRestartMarker()
{
    // A marker that could not be removed at start-up asked for the restart this run is.
    if (!orvoNet || !orvoNet->IsRestartPending()) return false;
    bool lotRuns = false;
    for (int n = 1; n <= 2; ++n)
        if (const COrvoNet* side = Links.Side ? Links.Side(n) : nullptr)
            lotRuns = lotRuns || (side->AllowMachineToRun && !side->LotID.empty());
    TMainServices* main = StationMain();
    const bool stopped = !main || !main->PCPLC || main->PCPLC->MachineStopped.load();
    if (lotRuns || !stopped) {
        if (!restartPending_)
            Log(" # OrvoNet: Restart requested by server; KAVRON restarts when the lot has ended.");
        restartPending_ = true;
        return false;
    }
    restartPending_ = false;
    vcl::Dialogs::MessageBox(
        "Newer update detected!!\nRestart KAVRON to download update from "
        "server.",
        "OrvoNet", vcl::MB_OK | vcl::MB_ICONINFORMATION);
    Log(" # OrvoNet: Force Shutdown to download update from server");
    if (main) main->CloseMainWindow();
    return true;
}

void TfrmOrvonet::LotEnded()
{
    if (restartPending_ || (orvoNet && orvoNet->IsRestartRequested())) ActOnRestartMarker();
}

void TfrmOrvonet::StartUp()
{
    orvoNet = shownOrvoNet = Links.Side ? Links.Side(1) : nullptr;
    rgActiveOrvoNetClick(this);
    CopySide1ToSide2();
    if (orvoNet && orvoNet->RestartMarkerStuck)
        Log(" # OrvoNet: " + orvoNet->RestartMarkerPath() +
            " cannot be deleted; KAVRON runs on without the restart it asks for.");
    // The closed lot files go up first; the lot that was open when the program stopped is then
    // taken up again with the host. A lot whose end was saved keeps its ID but is not open: it
    // is not continued (that would write "continued." after its "ended." line), nor is one whose
    // End Lot passed its point of no return: the testers were told it ended, and the restart
    // completes that end instead.
    UploadDataFiles();
    COrvoNet* side = LotSide();
    const bool hasLot = side && !Trim(side->LotID).empty();
    // A start the stop cut short once the side had stored its lot (before the lot history's
    // "started." line) is that lot's start: the history gets the line before it goes on.
    if (hasLot && side->AllowMachineToRun) side->TellLotStartedOnce();
    // A twin machine keeps a lot on each side: the other side's start cut short the same way is
    // that lot's start too, and its operator continues it from Start Lot.
    if (twin() && Links.Side)
        for (int n : {1, 2})
            if (COrvoNet* other = Links.Side(n);
                other && other != side && !Trim(other->LotID).empty() && other->AllowMachineToRun)
                other->TellLotStartedOnce();
    if (hasLot && side->AllowMachineToRun && Links.EndLotOwed && Links.EndLotOwed(side->LotID))
        Log(" # OrvoNet: Lot " + Trim(side->LotID) +
            " was being ended; its end is completed, not the lot continued.");
    else if (hasLot ? side->AllowMachineToRun : build::kStartUpContinuesWithoutLot)
        ContinueLot();
    if (orvoNet) orvoNet->EmptyTempFolders();
    ChooseDbFolder();
    LoadLotRules();
    grpLotSetting->setVisible(cbActivateLotSetting->Checked());
}

void TfrmOrvonet::ChooseDbFolder()
{
    if (!orvoNet) return;
    const int source = orvoNet->DbSource;
    if (source == 0 || source == 2) {
        orvoNet->SelectDbFolder("");
        return;
    }
    if ((source != 1 && source != 3) || !frmSelectMultipleDB) return;
    TfrmSelectMultipleDB& dialog = *frmSelectMultipleDB;
    dialog.lblDBSource->setCaption(source == 1 ? "Source: Local" : "Source: Network");
    dialog.lblPreviousSelection->setCaption("Prev. Selection: " + orvoNet->LastUsedDBFolder);
    dialog.Offer(orvoNet->DbFolders);
    dialog.ShowModal();
    orvoNet->SelectDbFolder(dialog.selectedDB);
}
