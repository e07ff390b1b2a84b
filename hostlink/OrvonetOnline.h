#pragma once
#include "platform/rtl/Types.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <string_view>
#include <vector>

// The host file link's running log "Orvonet Online Information": a read-only pane, newest line on
// top, at most 2000 lines, kept in "Orvonet.RTF" (plain text despite the name) in the program's
// start folder. Every part of the program that acts on the host link writes its outcome here.
// Created once at start-up (before the module window, which writes into it while it is built)
// and shown at once, so the previous run's log is loaded before the new lines stand above it.
// Closing it minimises it. GUI thread only.
class TTfrmOrvonetOnline : public vcl::TForm {
public:
    explicit TTfrmOrvonetOnline(vcl::TComponent* owner);

    vcl::TPanel* pnlTop;
    vcl::TButton *btnClose, *btnClear, *btnSave, *btnDebugOrvonet;
    // Plain text, read-only; line 0 is the newest.
    vcl::TRichEdit* txtREOrvonet;
    // A line was added since the window was shown or cleared.
    bool logChanged = false;

    // The pane's capacity: each new line first removes the one at this index.
    static constexpr int kMaxLines = 2000;
    // Inserts the line on top, the oldest dropped beyond kMaxLines; never fails.
    void AddLogLine(const AnsiString& line);

    // The log file's lines as the pane takes them: every line of the text, or its newest
    // kMaxLines when it holds more than kMaxLines + 1 (then `trimmed` is set).
    static std::vector<AnsiString> LogLines(std::string_view text, bool* trimmed = nullptr);
    // "Orvonet.RTF" in the start folder, and the folder a saved copy goes to.
    static AnsiString LogFolder();
    static AnsiString LogFile();

    void btnCloseClick(vcl::TObject* Sender);
    void btnClearClick(vcl::TObject* Sender);
    void btnSaveClick(vcl::TObject* Sender);
    void btnDebugOrvonetClick(vcl::TObject* Sender);
    void FormShow(vcl::TObject* Sender) override;
    void FormResize(vcl::TObject* Sender) override;
    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;
    void FormDestroy(vcl::TObject* Sender) override;

private:
    void SaveLines(const AnsiString& path) const;
};

extern TTfrmOrvonetOnline* TfrmOrvonetOnline;
