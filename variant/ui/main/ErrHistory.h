#pragma once
#include "station/Station.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <functional>
#include <set>

class CStringTable;
class TGlobalVariable;

// What the error history reaches of other windows: the settings, the message table, the main
// window's command status, and the error review window (shown or closed; its label and its
// pictures for an error). Set by the program before the forms are made; an unset one does
// nothing or answers none.
struct TErrHistoryWiring {
    std::function<const TGlobalVariable*()> Settings;
    std::function<const CStringTable*()> Messages;
    std::function<void(const AnsiString& text)> CommandStatus;
    std::function<void(bool show)> ShowReview;
    std::function<void(int number, const AnsiString& label)> ReviewError;
};

// The error history, variant build: the station's latest error and event lines, newest first, at
// most 200 once trimmed. The list lives across restarts in "TEMP.RTF" (loaded at the first
// showing, written when closed, before clearing and when trimmed; not when the window is
// destroyed); with the daily setting each line also goes to the top of the day's
// "ErrorLog/yyyy-mm-dd.rtf", and the master timer's shift saves put the list into
// "EH<date><shift>.RTF" and empty it. Every file is replaced whole. An MDI child of the main
// window, created once at start-up; closing only minimises it. GUI thread only.
class TfrmErrHistory : public vcl::TForm, public IErrorHistory {
public:
    explicit TfrmErrHistory(vcl::TComponent* owner);

    static TErrHistoryWiring& Wiring();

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

    // The error number and message of a line's text after "@# :" (number before its first ":",
    // message after it, both trimmed); false when the line has none.
    static bool ReadReviewLine(const AnsiString& line, int& number, AnsiString& message);

    void FormShow(vcl::TObject* Sender) override;
    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;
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
