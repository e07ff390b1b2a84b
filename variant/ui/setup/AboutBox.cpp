#include "ui/setup/AboutBox.h"

#include "platform/vcl/Design.h"
#include "ui/setup/AboutBoxRows.h"

TfrmAboutBox* frmAboutBox = nullptr;

TfrmAboutBox::TfrmAboutBox(vcl::TComponent* owner) : vcl::TForm(owner)
{
    std::vector<vcl::design::Row<TfrmAboutBox>> rows;
    aboutbox::AddRows(rows);
    Build(*this, aboutbox::Form(), rows);
    // The version line is the form's own text, as its resource holds it.
    lblSoftwareVersion->setCaption("Version 5.4.1.01 P15");
}

void TfrmAboutBox::btnOKClick(vcl::TObject*) { setModalResult(vcl::mrOk); }
