/*
 * Builds a small modal dialog around one text box and keeps the text of the last OK. A caller can
 * fill the box through SetLabelText, show the dialog and, on mrOk, take the result from
 * GetAcceptedLabel; the two button handlers end the dialog by setting its modal result. The
 * accepted text is held apart from the box, so later changes to the box leave it alone.
 */
#include "lifespan/EditLifespanLabel.h"

#include "core/WButton.h"
#include "platform/vcl/Design.h"

TfrmEditLifespanLabel* frmEditLifespanLabel = nullptr;

TfrmEditLifespanLabel::TfrmEditLifespanLabel(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    using F = TfrmEditLifespanLabel;
    Build(
        *this,
        FormRow("frmEditLifespanLabel")
            .Caption("Edit Lifespan Counter Label")
            .ClientSize(512, 146)
            .Font("MS Sans Serif", -11),
        {
            VCL_ROW(labelLifespanCounter)
                .Caption("Lifespan Counter Label  :")
                .FontStyle(fsBold)
                .Alignment(taCenter)
                .WordWrap(true)
                .Bounds(16, 24, 160, 16),
            VCL_ROW(textboxEditLifespanLabel).Caption("").FontHeight(-15).Bounds(184, 20, 310, 24),
            VCL_ROW(btnEditLifespanLabelCancel)
                .Caption("Cancel")
                .Cursor(crHandPoint)
                .Bounds(264, 80, 110, 40)
                .OnClick(&F::btnEditLifespanLabelCancelClick),
            VCL_ROW(btnEditLifespanLabelOK)
                .Caption("OK")
                .Cursor(crHandPoint)
                .Bounds(384, 80, 110, 40)
                .OnClick(&F::btnEditLifespanLabelOKClick),
        });
}

void TfrmEditLifespanLabel::SetLabelText(const AnsiString& text)
{
    textboxEditLifespanLabel->setText(text);
}

AnsiString TfrmEditLifespanLabel::GetLabelText() const { return textboxEditLifespanLabel->Text(); }

void TfrmEditLifespanLabel::FormActivate(vcl::TObject*)
{
    textboxEditLifespanLabel->setEnabled(true);
    btnEditLifespanLabelCancel->setEnabled(true);
    btnEditLifespanLabelOK->setEnabled(true);
}

void TfrmEditLifespanLabel::btnEditLifespanLabelOKClick(vcl::TObject*)
{
    // Stored before the modal result is set, so a caller that sees mrOk already finds the new
    // text.
    accepted_ = GetLabelText();
    setModalResult(vcl::mrOk);
}

void TfrmEditLifespanLabel::btnEditLifespanLabelCancelClick(vcl::TObject*)
{
    // accepted_ stays as it was, so after a cancel GetAcceptedLabel still returns the text of an
    // earlier OK.
    setModalResult(vcl::mrCancel);
}
