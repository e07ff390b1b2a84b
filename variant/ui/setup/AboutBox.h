#pragma once
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

// The About box of the variant program: the product's fixed texts and OK, nothing read or
// written (no machine-ID field, no version asked of the program). Made once at start-up; the
// main window's "&About..." shows it modally.
class TfrmAboutBox : public vcl::TForm {
public:
    explicit TfrmAboutBox(vcl::TComponent* owner);

    vcl::TPanel* Panel1;
    vcl::TImage* imgProgramIcon;
    vcl::TLabel *lblAboutProductName, *lblSoftwareVersion, *lblAboutComments, *lblAboutLabel1,
        *lblAboutCompany, *lblAboutDate, *lblDate, *lblCreditMES, *lblCreditIPCOMM;
    vcl::TButton* btnOK;

    // Ends the modal dialog with OK.
    void btnOKClick(vcl::TObject* Sender);
};

extern TfrmAboutBox* frmAboutBox;
