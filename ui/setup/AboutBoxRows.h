#pragma once
// The About box's design both programs share: the dialog, the panel with the product's fixed
// texts and OK, over the form's members of these names. The primary's box adds its machine-ID
// field and shows the program's version in lblSoftwareVersion.
#include "platform/vcl/Design.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <utility>
#include <vector>

namespace aboutbox {

inline vcl::FormRow Form()
{
    using namespace vcl;
    return std::move(FormRow("frmAboutBox")
                         .Caption("About")
                         .BorderStyle(bsDialog)
                         .Position(poScreenCenter)
                         .ClientSize(360, 330)
                         .Font("MS Sans Serif", -11));
}

template <class F>
void AddRows(std::vector<vcl::design::Row<F>>& rows)
{
    using namespace vcl;
    using design::MakeMemberRow;
    const Style text = Style().AutoSize(false);
    rows.push_back(MakeMemberRow<TPanel>(&F::Panel1, "Panel1").Caption("").Bounds(8, 8, 344, 270));
    rows.push_back(MakeMemberRow<TImage>(&F::imgProgramIcon, "imgProgramIcon")
                       .In("Panel1")
                       .Bounds(8, 8, 65, 57));
    rows.push_back(MakeMemberRow<TLabel>(&F::lblAboutProductName, "lblAboutProductName")
                       .In("Panel1")
                       .Caption("KAVRON")
                       .FontHeight(-19)
                       .FontStyle(fsBold)
                       .Bounds(88, 12, 240, 24));
    rows.push_back(MakeMemberRow<TLabel>(&F::lblSoftwareVersion, "lblSoftwareVersion")
                       .In("Panel1")
                       .Like(text)
                       .Bounds(88, 40, 240, 13));
    rows.push_back(MakeMemberRow<TLabel>(&F::lblAboutLabel1, "lblAboutLabel1")
                       .In("Panel1")
                       .Like(text)
                       .Caption("Velmarke Automation Sdn. Bhd. All rights reserved.")
                       .Bounds(8, 76, 328, 13));
    rows.push_back(MakeMemberRow<TLabel>(&F::lblAboutCompany, "lblAboutCompany")
                       .In("Panel1")
                       .Like(text)
                       .Caption("KAVRON Test Handler Operator Station and Supervisor")
                       .Bounds(8, 94, 328, 13));
    rows.push_back(MakeMemberRow<TLabel>(&F::lblAboutComments, "lblAboutComments")
                       .In("Panel1")
                       .Like(text)
                       .Caption("Comments :")
                       .WordWrap(true)
                       .Bounds(8, 116, 328, 26));
    rows.push_back(MakeMemberRow<TLabel>(&F::lblAboutDate, "lblAboutDate")
                       .In("Panel1")
                       .Caption("Date :")
                       .Bounds(8, 150, 40, 13));
    rows.push_back(MakeMemberRow<TLabel>(&F::lblDate, "lblDate")
                       .In("Panel1")
                       .Like(text)
                       .Caption("8, June 2005 (since 1, August 2000)")
                       .Bounds(56, 150, 280, 13));
    rows.push_back(MakeMemberRow<TLabel>(&F::lblCreditMES, "lblCreditMES")
                       .In("Panel1")
                       .Like(text)
                       .Caption("MES software SIEMENS AG")
                       .Bounds(8, 176, 328, 13));
    rows.push_back(MakeMemberRow<TLabel>(&F::lblCreditIPCOMM, "lblCreditIPCOMM")
                       .In("Panel1")
                       .Like(text)
                       .Caption("IPCOMM Phytron")
                       .Bounds(8, 194, 328, 13));
    rows.push_back(MakeMemberRow<TButton>(&F::btnOK, "btnOK")
                       .Caption("OK")
                       .Bounds(135, 290, 89, 30)
                       .OnClick(&F::btnOKClick));
}

}  // namespace aboutbox
