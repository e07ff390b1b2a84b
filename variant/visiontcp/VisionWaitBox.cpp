/*
 * Builds a small modal dialog whose button visibility doubles as its state: both hidden means the
 * answer is still awaited, either one shown lets it close. Prepare restores the first state before
 * a wait, and a click sets the modal result that ShowModal turns into true or false.
 */
#include "visiontcp/VisionWaitBox.h"

#include "platform/vcl/Design.h"
#include "platform/vcl/Graphics.h"

TVisionWaitBox::TVisionWaitBox() : vcl::TForm(nullptr)
{
    using namespace vcl;
    using T = TVisionWaitBox;
    Build(*this,
          FormRow("frmVisionWait")
              .Caption("")
              .ClientSize(424, 120)
              .BorderStyle(bsDialog)
              .Position(poScreenCenter)
              .Font("MS Sans Serif", -11),
          {
              VCL_ROW(lblMessage).FontHeight(-13).Bounds(16, 24, 390, 16),
              VCL_ROW(btnOK)
                  .Caption("OK")
                  .Bounds(232, 80, 81, 27)
                  .Visible(false)
                  .OnClick(&T::btnOKClick),
              VCL_ROW(btnCancel)
                  .Caption("Cancel")
                  .Bounds(328, 80, 81, 27)
                  .Visible(false)
                  .OnClick(&T::btnCancelClick),
          });
}

void TVisionWaitBox::Prepare()
{
    setCaption("");
    lblMessage->setCaption("");
    lblMessage->setVisible(true);
    // A button left visible from an earlier wait would let FormCloseQuery accept a close at once.
    btnOK->setVisible(false);
    btnCancel->setVisible(false);
}

void TVisionWaitBox::SetMessage(const AnsiString& text, vcl::TColor colour)
{
    // Prepare does not reset the colour, so it persists until the next call here.
    lblMessage->Font()->setColor(colour);
    lblMessage->setCaption(text);
}

// The qualified call avoids recursion into this override; any result but mrOk gives false.
bool TVisionWaitBox::ShowModal() { return vcl::TForm::ShowModal() == vcl::mrOk; }

void TVisionWaitBox::FormCloseQuery(vcl::TObject*, bool& CanClose)
{
    // OK comes with an acceptance, Cancel with a refusal or the time-out.
    CanClose = btnOK->Visible() || btnCancel->Visible();
}

void TVisionWaitBox::btnOKClick(vcl::TObject*) { setModalResult(vcl::mrOk); }

void TVisionWaitBox::btnCancelClick(vcl::TObject*) { setModalResult(vcl::mrCancel); }
