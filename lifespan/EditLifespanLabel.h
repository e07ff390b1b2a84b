#pragma once
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

class TwButton;

// The lifespan counter label dialog: the label being edited, given back when OK is pressed (as
// typed, an empty one too). Created once at start-up and kept for the whole run; shown modally by
// the lifespan window's label edit, which checks the user's level itself.
class TfrmEditLifespanLabel : public vcl::TForm {
public:
    explicit TfrmEditLifespanLabel(vcl::TComponent* owner);

    vcl::TLabel* labelLifespanCounter;
    vcl::TEdit* textboxEditLifespanLabel;
    TwButton *btnEditLifespanLabelCancel, *btnEditLifespanLabelOK;

    void SetLabelText(const AnsiString& text);
    AnsiString GetLabelText() const;
    // The label of the last OK; empty before the first.
    AnsiString GetAcceptedLabel() const { return accepted_; }

    void FormActivate(vcl::TObject* Sender) override;
    void btnEditLifespanLabelOKClick(vcl::TObject* Sender);
    void btnEditLifespanLabelCancelClick(vcl::TObject* Sender);

private:
    AnsiString accepted_;
};

extern TfrmEditLifespanLabel* frmEditLifespanLabel;
