#pragma once
#include "platform/rtl/Types.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"

// The host file link's running log. Created once at start-up and kept for the whole run. So far
// it is its pane, newest line on top, which the tester window's QM-host handlers write to; its
// buttons and its file "Orvonet.RTF" are still to come. GUI thread only.
class TTfrmOrvonetOnline : public vcl::TForm {
public:
    explicit TTfrmOrvonetOnline(vcl::TComponent* owner);

    // Plain text, read-only; line 0 is the newest.
    vcl::TRichEdit* txtREOrvonet;
    // A line was added since the window was shown or cleared.
    bool logChanged = false;

    // The pane's capacity: each new line first removes the one at this index.
    static constexpr int kMaxLines = 2000;
    // Inserts the line on top, the oldest dropped beyond kMaxLines; never fails.
    void AddLogLine(const AnsiString& line);
};

extern TTfrmOrvonetOnline* TfrmOrvonetOnline;
