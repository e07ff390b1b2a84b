#pragma once
#include "station/Station.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <set>

// The error history: the station's latest error and event lines, newest first, at most 200 once
// trimmed. The list lives across restarts in "TEMP.RTF" (loaded at the first showing, written
// when closed, at program end, before clearing and when trimmed); with the daily setting each line
// also goes to the top of the day's "ErrorLog\yyyy-mm-dd.rtf", and the master timer's shift saves
// put the list into "EH<date><shift>.RTF" and empty it. Every file is replaced whole (a temporary
// file renamed over it), so a crash never leaves one half written. An MDI child of the main
// window, created once at start-up; closing only minimises it. GUI thread only.
class TfrmErrHistory : public vcl::TForm, public IErrorHistory {
public:
    explicit TfrmErrHistory(vcl::TComponent* owner);

    static constexpr int MaxLines = 200;

    vcl::TRichEdit* txtLine;  // line 0 is the newest
    vcl::TPanel* pnlTop;
    vcl::TButton* btnClose;
    vcl::TButton* btnClear;
    vcl::TButton* btnSave;
    vcl::TButton* btnShowErrorImage;
    vcl::TButton* btnHideErrorImage;

    bool Changed = false;      // lines added since the list was last saved or emptied
    bool ImageReview = false;  // selecting a line shows its pictures
    bool ShiftSavedA = false, ShiftSavedB = false, ShiftSavedC = false;
    // The purge age of the daily files in days, from the machine data.
    int RecordPurge = 90;

    void AddLine(const AnsiString& line) override;
    void SaveLineToDailyFile(const AnsiString& line) override;
    void AutoSaveForShift(char shift);
    void ShowErrorReview(bool show);
    void ReviewSelectedLine();
    void PurgeOldDailyFiles();

    void FormShow(vcl::TObject* Sender) override;
    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;
    void FormDestroy(vcl::TObject* Sender) override;
    void btnClearClick(vcl::TObject* Sender);
    void btnSaveClick(vcl::TObject* Sender);
    void btnCloseClick(vcl::TObject* Sender);
    void btnShowErrorImageClick(vcl::TObject* Sender);
    void btnHideErrorImageClick(vcl::TObject* Sender);
    void txtLineKeyUp(vcl::TObject* Sender, unsigned short& Key, vcl::TShiftState Shift);
    void txtLineMouseUp(vcl::TObject* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift,
                        int X, int Y);

private:
    bool SaveList(const AnsiString& fileName);
    bool& ShiftFlag(char shift);
    bool loaded_ = false;                        // the first showing has loaded TEMP.RTF
    std::set<AnsiString> unreadableDailyFiles_;  // told once each, never overwritten
};

extern TfrmErrHistory* frmErrHistory;
