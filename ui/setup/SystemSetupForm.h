#pragma once
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

// The system setup window. Created once at start-up and kept for the whole run. So far it is its
// page control with the twenty pages (their captions name the pages' access levels) and the
// "Backup" page; the other pages' settings are still to come.
class TfrmSystemSetupForm : public vcl::TForm {
public:
    explicit TfrmSystemSetupForm(vcl::TComponent* owner);

    vcl::TPageControl* ctlTabSystemSetup;
    vcl::TTabSheet* ctlTabKAVRONBackup;
    vcl::TLabel* lblBackupRestoreInformation;
    vcl::TLabel* lblBackupRestoreInformation2;
    vcl::TLabel* lblBackupRestoreInformation3;
    vcl::TButton* btnBackup;

    void btnBackupClick(vcl::TObject* Sender);
};

extern TfrmSystemSetupForm* frmSystemSetupForm;
