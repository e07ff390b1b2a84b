#include "ui/setup/AboutBox.h"

#include "core/GlobalVariable.h"
#include "platform/vcl/Design.h"
#include "station/Station.h"
#include "ui/setup/SetupLinks.h"

TfrmAboutBox* frmAboutBox = nullptr;

TfrmAboutBox::TfrmAboutBox(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    using F = TfrmAboutBox;
    const Style text = Style().AutoSize(false);
    Build(*this,
          FormRow("frmAboutBox")
              .Caption("About")
              .BorderStyle(bsDialog)
              .Position(poScreenCenter)
              .ClientSize(360, 330)
              .Font("MS Sans Serif", -11),
          {
              VCL_ROW(Panel1).Caption("").Bounds(8, 8, 344, 270),
              VCL_ROW(imgProgramIcon)
                  .In("Panel1")
                  .Bounds(8, 8, 65, 57)
                  .OnDblClick(&F::imgProgramIconDblClick),
              VCL_ROW(lblAboutProductName)
                  .In("Panel1")
                  .Caption("KAVRON")
                  .FontHeight(-19)
                  .FontStyle(fsBold)
                  .Bounds(88, 12, 240, 24),
              VCL_ROW(lblSoftwareVersion).In("Panel1").Like(text).Bounds(88, 40, 240, 13),
              VCL_ROW(lblAboutLabel1)
                  .In("Panel1")
                  .Like(text)
                  .Caption("Velmarke Automation Sdn. Bhd. All rights reserved.")
                  .Bounds(8, 76, 328, 13),
              VCL_ROW(lblAboutCompany)
                  .In("Panel1")
                  .Like(text)
                  .Caption("KAVRON Test Handler Operator Station and Supervisor")
                  .Bounds(8, 94, 328, 13),
              VCL_ROW(lblAboutComments)
                  .In("Panel1")
                  .Like(text)
                  .Caption("Comments :")
                  .WordWrap(true)
                  .Bounds(8, 116, 328, 26),
              VCL_ROW(lblAboutDate).In("Panel1").Caption("Date :").Bounds(8, 150, 40, 13),
              VCL_ROW(lblDate)
                  .In("Panel1")
                  .Like(text)
                  .Caption("8, June 2005 (since 1, August 2000)")
                  .Bounds(56, 150, 280, 13),
              VCL_ROW(lblCreditMES)
                  .In("Panel1")
                  .Like(text)
                  .Caption("MES software SIEMENS AG")
                  .Bounds(8, 176, 328, 13),
              VCL_ROW(lblCreditIPCOMM)
                  .In("Panel1")
                  .Like(text)
                  .Caption("IPCOMM Phytron")
                  .Bounds(8, 194, 328, 13),
              VCL_ROW(lblMachineID).In("Panel1").Caption("Machine ID:").Bounds(8, 232, 70, 13),
              VCL_ROW(editMachineID).In("Panel1").Bounds(88, 228, 160, 21).Tag(10).Enabled(false),
              VCL_ROW(btnOK).Caption("OK").Bounds(135, 290, 89, 30).OnClick(&F::btnOKClick),
          });
    if (StationMain()) lblSoftwareVersion->setCaption(StationMain()->VersionText);
    if (const TGlobalVariable* g = setup::Settings()) editMachineID->setText(g->MachineID);
}

bool TfrmAboutBox::Entitled() const
{
    const TGlobalVariable* g = setup::Settings();
    return g && g->PasswordOk && g->AccessLevel >= editMachineID->Tag();
}

void TfrmAboutBox::StoreMachineID()
{
    // The level is asked again: the user may have been logged off since the unlock.
    if (Entitled()) {
        TGlobalVariable& g = *setup::Settings();
        g.MachineID = editMachineID->Text();
        g.SaveMachineIdentity();  // tells its own failure
        if (StationMain()) StationMain()->SetMachineIdentity(g.MachineID, g.SoftwareVersion);
    }
    editMachineID->setEnabled(false);
}

void TfrmAboutBox::imgProgramIconDblClick(vcl::TObject*)
{
    if (editMachineID->Enabled())
        StoreMachineID();
    else if (Entitled())
        editMachineID->setEnabled(true);
}

void TfrmAboutBox::btnOKClick(vcl::TObject*)
{
    if (editMachineID->Enabled()) StoreMachineID();
    setModalResult(vcl::mrOk);
}

// Closed by any means: an unlocked box is locked and stores nothing, so the next user of the
// About box finds it locked whatever their level.
void TfrmAboutBox::FormClose(vcl::TObject*, vcl::TCloseAction&)
{
    editMachineID->setEnabled(false);
}
