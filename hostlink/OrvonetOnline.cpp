#include "hostlink/OrvonetOnline.h"

#include "platform/vcl/Design.h"

TTfrmOrvonetOnline* TfrmOrvonetOnline = nullptr;

TTfrmOrvonetOnline::TTfrmOrvonetOnline(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    Build(*this, FormRow("TfrmOrvonetOnline").Caption("Orvonet Online Information"),
          {VCL_ROW(txtREOrvonet).Align(alClient).Init([](TRichEdit& e) {
              e.setPlainText(true);
              e.setReadOnly(true);
          })});
}

void TTfrmOrvonetOnline::AddLogLine(const AnsiString& line)
{
    auto* lines = txtREOrvonet->Lines();
    if (lines->Count() >= kMaxLines) lines->Delete(kMaxLines - 1);
    lines->Insert(0, line);
    logChanged = true;
}
