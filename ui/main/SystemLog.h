#pragma once
#include "station/Station.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <memory>

class TGlobalVariable;

// The audit trail: the change-audit lines of every settings form, newest first, 500 kept as lines
// arrive, in "SystemLog\SystemLog.txt" across restarts. The file is replaced whole (a temporary
// file renamed over it) at the end of the GUI event that added lines, so a crash or a kill loses
// no change the operator has seen made, and a settings save of hundreds of items writes it once.
// An MDI child of the main window (tag 5), created once at start-up; only a user of level 8 or
// more can keep it open. GUI thread only.
class TfrmSystemLog : public vcl::TForm, public IAuditTrail {
public:
    explicit TfrmSystemLog(vcl::TComponent* owner);
    ~TfrmSystemLog() override;

    static constexpr int MaxLines = 500;
    static constexpr const char* FileName = "SystemLog\\SystemLog.txt";

    vcl::TRichEdit* txtRESystemLog;  // line 0 is the newest
    vcl::TPanel* pnlTop;
    vcl::TButton* btnClose;
    vcl::TButton* btnSave;
    bool Changed = false;  // lines added in this run

    void AddLogLine(const AnsiString& line) override;
    // Writes the list to the file now when lines are waiting (the queued write does it too).
    void WritePendingLines();

    void FormShow(vcl::TObject* Sender) override;
    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;
    void FormDestroy(vcl::TObject* Sender) override;
    void FormResize(vcl::TObject* Sender) override;
    void btnCloseClick(vcl::TObject* Sender);
    void btnSaveClick(vcl::TObject* Sender);

    // The settings object, for the logged-in user's level; none before the main window has made
    // it. The closing and this are the build's own (SystemLogClose.cpp).
    static const TGlobalVariable* Settings();

private:
    // Whether the logged-in user holds the trail's own level.
    bool Entitled() const;
    bool loaded_ = false;        // the first showing has read the file
    bool holdWrites_ = false;    // the file could not be read nor set aside: never overwrite it
    bool writePending_ = false;  // a write is queued
    bool writeFailureShown_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

extern TfrmSystemLog* frmSystemLog;
