#pragma once
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <memory>

class CBinBarcode;

// The system setup window. Created once at start-up and kept for the whole run. So far it is its
// page control with the twenty pages (their captions name the pages' access levels), the
// "Backup" page, and the bin-barcode object it owns, made from its handheld page's printer names
// (registry "Software\Velmarke\Kavron\BinBarcode", "PrinterName" and "PrinterName2"); the other
// pages' settings are still to come.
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
    ~TfrmSystemSetupForm() override;

    std::unique_ptr<CBinBarcode> BinBarcode;
};

extern TfrmSystemSetupForm* frmSystemSetupForm;
