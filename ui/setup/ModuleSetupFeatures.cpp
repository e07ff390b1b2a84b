// The module setup window's software pages against the objects that own the features: what a
// show fills in, what OK checks, audits and hands over.
#include "ui/setup/ModuleSetupForm.h"

#include "core/GlobalVariable.h"
#include "platform/rtl/Strings.h"
#include "plc/PLCSeqResetButton.h"
#include "plc/PLCTimersDB.h"
#include "ui/main/MainForm.h"
#include "ui/manual/PLCIOCtrl.h"

namespace {

CPLCSeqResetButton* ResetButton() { return frmPLCIOCtrl ? frmPLCIOCtrl->FResetButton : nullptr; }

}  // namespace

void TfrmModuleSetupForm::FillSoftware()
{
    ++quiet_;
    if (CPLCSeqResetButton* button = ResetButton()) {
        chkboxErrorResetActivate->setChecked(button->IsActivated());
        edtErrorResetByte->setText(IntToStr(button->ErrorResetByte.load()));
        cbErrorResetBit->setItemIndex(int(button->GetErrorResetBit()));
    }
    ErrorResetBitShown = cbErrorResetBit->Text();
    if (frmMainForm && frmMainForm->PLCTimersDB)
        txtTimerSealing->setText(IntToStr(int(frmMainForm->PLCTimersDB->SealingTime)));
    if (frmMainForm) grpCustomerID->setItemIndex(frmMainForm->CustomerID == 1 ? 1 : 0);
    --quiet_;
}

bool TfrmModuleSetupForm::CheckSoftwareFields(AnsiString&, vcl::TTabSheet*&,
                                              vcl::TWinControl*&) const
{
    return true;
}

void TfrmModuleSetupForm::AddSoftwareAuditItems(std::vector<setupaudit::Item>&, int&) const {}

bool TfrmModuleSetupForm::ApplySoftware() { return true; }

void TfrmModuleSetupForm::ResetFromOwners() {}

void TfrmModuleSetupForm::btnBrowseProductInfoDownloadPathClick(vcl::TObject*) {}

void TfrmModuleSetupForm::btnClearProductInfoDownloadPathClick(vcl::TObject*) {}
