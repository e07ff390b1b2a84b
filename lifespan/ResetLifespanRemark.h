#pragma once
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

// The lifespan counter reset remark dialog: who resets which counter and when, and the remark,
// which "Ok" requires. Created once at start-up and kept for the whole run; filled, shown modally
// and emptied again by the lifespan window's reset. OK only through "Ok" with a remark; any other
// way of closing gives Cancel.
class TfrmResetLifespanRemark : public vcl::TForm {
public:
    explicit TfrmResetLifespanRemark(vcl::TComponent* owner);

    vcl::TLabel *lblStaffID, *lblStaffName, *lblDate, *lblLifespanCounter, *lblRemark,
        *lblFieldRequired;
    vcl::TEdit *txtStaffID, *txtStaffName, *txtDate, *txtLifespanCounter;
    vcl::TMemo* mResetLifespanRemark;
    vcl::TButton *btnOk, *btnClear;

    void SetStaffID(const AnsiString& text) { txtStaffID->setText(text); }
    void SetStaffName(const AnsiString& text) { txtStaffName->setText(text); }
    void SetDateText(const AnsiString& text) { txtDate->setText(text); }
    void SetCounterText(const AnsiString& text) { txtLifespanCounter->setText(text); }
    AnsiString GetStaffID() const { return txtStaffID->Text(); }
    AnsiString GetStaffName() const { return txtStaffName->Text(); }
    AnsiString GetDateText() const { return txtDate->Text(); }
    AnsiString GetCounterText() const { return txtLifespanCounter->Text(); }
    // The memo's lines joined with line breaks, without blanks or control characters at either
    // end (a remark of blanks only reads as empty).
    AnsiString GetRemark() const;
    void ClearFields();

    void FormActivate(vcl::TObject* Sender) override;
    void btnOkClick(vcl::TObject* Sender);
    void btnClearClick(vcl::TObject* Sender);

private:
    void EnableFields(bool on);
};

extern TfrmResetLifespanRemark* frmResetLifespanRemark;
