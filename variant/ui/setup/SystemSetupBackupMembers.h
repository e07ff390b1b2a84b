// The registry backup and restore of the "Backup" page: part of TfrmSystemSetupForm's body
// (ui/setup/SystemSetupForm.h, variant build), included inside the class. No include guard on
// purpose.

vcl::TButton *btnBackup, *btnRestore;
// Their rows, before the form is built; Restore is hidden, as the machine's page has it.
static void AddBackupRows(std::vector<vcl::design::Row<TfrmSystemSetupForm>>& rows);
void btnBackupClick(vcl::TObject* Sender);
void btnRestoreClick(vcl::TObject* Sender);
