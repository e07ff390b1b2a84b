#include "ui/setup/AboutBox.h"

#include "core/GlobalVariable.h"
#include "platform/vcl/Design.h"
#include "ui/setup/AboutBoxRows.h"
#include "station/Station.h"
#include "ui/setup/SetupLinks.h"

TfrmAboutBox* frmAboutBox = nullptr;

TfrmAboutBox::TfrmAboutBox(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    using F = TfrmAboutBox;
    std::vector<design::Row<F>> rows;
    aboutbox::AddRows(rows);
    rows.push_back(
        VCL_ROW(lblMachineID).In("Panel1").Caption("Machine ID:").Bounds(8, 232, 70, 13));
    rows.push_back(
        VCL_ROW(editMachineID).In("Panel1").Bounds(88, 228, 160, 21).Tag(10).Enabled(false));
    Build(*this, aboutbox::Form(), rows);
    imgProgramIcon->OnDblClick = [this](TObject* s) { imgProgramIconDblClick(s); };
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
    if (editMachineID->Enabled()) {
        StoreMachineID();
        // Closed only once the machine ID is on disk; the box stays open for another OK, as a
        // restart would bring back the ID before it.
        if (!setup::MakeValuesDurable("machine id", "About")) {
            editMachineID->setEnabled(true);
            return;
        }
    }
    setModalResult(vcl::mrOk);
}

// Closed by any means: an unlocked box is locked and stores nothing, so the next user of the
// About box finds it locked whatever their level.
void TfrmAboutBox::FormClose(vcl::TObject*, vcl::TCloseAction&)
{
    editMachineID->setEnabled(false);
}
