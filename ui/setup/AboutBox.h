#pragma once
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

// The About box. Created once at start-up and kept for the whole run; the main window shows it
// modally without an access check. It is also where the machine ID is changed: a user logged in
// at the machine-ID box's level (its tag, 10) unlocks the box by double-clicking the program
// icon; a second double-click or OK stores the ID. The box locks again whenever the About box
// closes, and a store checks the level again.
class TfrmAboutBox : public vcl::TForm {
public:
    explicit TfrmAboutBox(vcl::TComponent* owner);

    vcl::TPanel* Panel1;
    vcl::TImage* imgProgramIcon;
    vcl::TLabel *lblAboutProductName, *lblSoftwareVersion, *lblAboutComments, *lblAboutLabel1,
        *lblAboutCompany, *lblAboutDate, *lblDate, *lblCreditMES, *lblCreditIPCOMM, *lblMachineID;
    vcl::TEdit* editMachineID;
    vcl::TButton* btnOK;

    void imgProgramIconDblClick(vcl::TObject* Sender);
    void btnOKClick(vcl::TObject* Sender);
    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;

private:
    bool Entitled() const;
    void StoreMachineID();
};

extern TfrmAboutBox* frmAboutBox;
