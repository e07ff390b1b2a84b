/*
 * Builds the modal status window and decides when it may close. The handlers and CloseWithOk only
 * set the modal result; FormCloseQuery then weighs it against the verdict flag and the visible
 * buttons. FormClose resets all of that, because the one window is used again and again.
 */
#include "links/tester/StatusIndication.h"

#include "platform/vcl/Design.h"

TfrmStatusIndication* frmStatusIndication = nullptr;

TfrmStatusIndication::TfrmStatusIndication(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    Build(*this,
          FormRow("frmStatusIndication")
              .Caption("Status")
              .BorderIcons(biSystemMenu)
              .Bounds(0, 0, 534, 255),
          {VCL_ROW(lblMessage)
               .Caption("")
               .Font("Arial", -20)
               .FontStyle(fsBold)
               .Bounds(8, 8, 510, 160)
               .Init([](TLabel& l) {
                   // With a fixed size the label keeps its 510 by 160 area, in which the text
                   // wraps and is centred both ways.
                   l.setAutoSize(false);
                   l.setWordWrap(true);
                   l.setAlignment(taCenter);
                   l.setLayout(tlCenter);
               }),
           VCL_ROW(btnOK)
               .Caption("OK")
               .FontStyle(fsBold)
               .FontColor(clGreen)
               .Bounds(217, 176, 100, 33)
               .Visible(false)
               .OnClick(&TfrmStatusIndication::btnOKClick)
               .Init([](TButton& b) { b.setModalResult(mrOk); }),
           VCL_ROW(btnCancel)
               .Caption("Cancel")
               .FontStyle(fsBold)
               .Bounds(217, 176, 100, 33)
               .Visible(false)
               .OnClick(&TfrmStatusIndication::btnCancelClick)
               .Init([](TButton& b) { b.setModalResult(mrCancel); })});
}

void TfrmStatusIndication::btnOKClick(vcl::TObject*) { setModalResult(vcl::mrOk); }

void TfrmStatusIndication::btnCancelClick(vcl::TObject*) { setModalResult(vcl::mrCancel); }

void TfrmStatusIndication::CloseWithOk() { setModalResult(vcl::mrOk); }

// While a verdict is awaited, mrCancel alone does not open the way: a button must be showing, or
// the result must be mrOk.
void TfrmStatusIndication::FormCloseQuery(vcl::TObject*, bool& CanClose)
{
    CanClose =
        !awaitingVerdict_ || ModalResult() == vcl::mrOk || btnOK->Visible() || btnCancel->Visible();
}

// A button left visible would let the next verdict wait be closed early, and a flag left set would
// hold up a plain message. AwaitVerdict is therefore needed anew for each such wait.
void TfrmStatusIndication::FormClose(vcl::TObject*, vcl::TCloseAction&)
{
    awaitingVerdict_ = false;
    lblMessage->setCaption("");
    btnOK->setVisible(false);
    btnCancel->setVisible(false);
}
