// The "Backup" page's buttons of the variant's system setup: the three settings trees to their
// files in "D:\KAVRONBackup" and back, through the registry layer (ui/setup/RegistryBackup.*).
#include "platform/vcl/Design.h"
#include "ui/setup/RegistryBackup.h"
#include "ui/setup/SystemSetupForm.h"
#include "ui/setup/SetupLinks.h"

void TfrmSystemSetupForm::AddBackupRows(std::vector<vcl::design::Row<TfrmSystemSetupForm>>& rows)
{
    using vcl::design::MakeMemberRow;
    using F = TfrmSystemSetupForm;
    rows.push_back(MakeMemberRow<vcl::TButton>(&F::btnBackup, "btnBackup")
                       .In("ctlTabBackupRestore")
                       .Caption("Backup")
                       .Bounds(12, 72, 120, 33)
                       .OnClick(&F::btnBackupClick));
    rows.push_back(MakeMemberRow<vcl::TButton>(&F::btnRestore, "btnRestore")
                       .In("ctlTabBackupRestore")
                       .Caption("Restore")
                       .Bounds(144, 72, 120, 33)
                       .Visible(false)
                       .OnClick(&F::btnRestoreClick));
}

// Unlike the primary's, the box names no machine key: the variant's trees hold no sealed
// passwords.
void TfrmSystemSetupForm::btnBackupClick(vcl::TObject*)
{
    // The backup carries the machine's whole settings out, the restore writes them: only for
    // the level still held.
    if (!setup::CheckStillAllowedBy(*this, Links.Settings)) return;
    CRegistryBackup::Backup("Backup Done", "KAVRON BACKUP");
}

void TfrmSystemSetupForm::btnRestoreClick(vcl::TObject*)
{
    if (!setup::CheckStillAllowedBy(*this, Links.Settings)) return;
    CRegistryBackup::Restore();
}
