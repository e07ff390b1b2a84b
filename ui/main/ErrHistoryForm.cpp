/*
 * Runs the error history window: it takes in new lines, hands them to the day file when the daily
 * setting is on, and saves, clears or reloads the list. The Changed flag ties these together: a
 * new line sets it, emptying the list resets it, and closing writes the working file only while it
 * is set. A second path follows the caret: while ImageReview is on, an arrow key or mouse click
 * reads the selected line and shows the review for its error number. Settings, messages and the
 * review window are reached through the errhistory functions, and the settings and message table
 * may be null.
 */
#include "ui/main/ErrHistory.h"

// The error history window, the same in both builds; what it reaches of the program is each
// build's own (ErrHistory.cpp).

#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "core/BuildTraits.h"
#include "station/RecordList.h"
#include "ui/main/ErrHistoryFiles.h"

#include <cmath>
#include <filesystem>
#include <system_error>

TfrmErrHistory* frmErrHistory = nullptr;

namespace {
// Code below the windows reaches the error history through the station, exactly while frmErrHistory
// is set.
[[maybe_unused]] const bool kStationProvided =
    (StationErrorHistory.Provide([]() -> IErrorHistory* { return frmErrHistory; }), true);
}  // namespace

namespace {

using errhistory::kWorkingFile;
constexpr const char* kDailyFolder = "ErrorLog";
constexpr const char* kCaption = "Error History";
constexpr unsigned short kKeyUp = 38, kKeyDown = 40;
// The lowest access level that may clear the list.
constexpr int kClearLevel = 5;

// While there are no settings yet, daily saving counts as off.
bool DailySaveOn()
{
    const TGlobalVariable* g = errhistory::Settings();
    return g && g->AutoSaveErrorHistoryByDaily;
}

// Takes the message as a pointer to a CStringTable getter, so that the table is checked for null
// in one place and the fallback text serves until it exists.
AnsiString MessageText(AnsiString (CStringTable::*text)() const, const char* fallback)
{
    const CStringTable* messages = errhistory::Messages();
    return messages ? (messages->*text)() : AnsiString(fallback);
}

}  // namespace

TfrmErrHistory::TfrmErrHistory(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    const Style button = Style().Font("Arial", -13);
    // The buttons of the top panel, one height and font.
    auto TopButton = [&button](auto row, const char* caption, int left, int width, auto onClick) {
        return std::move(row.In("pnlTop")
                             .Like(button)
                             .Caption(caption)
                             .Bounds(left, 8, width, 25)
                             .OnClick(onClick));
    };
    // The two image buttons share the same place in the panel. Hide starts invisible and the click
    // handlers swap them, so one of the two must be hidden whenever the other shows.
    Build(*this,
          FormRow("frmErrHistory")
              .Caption("Err Message History")
              .FormStyle(fsMDIChild)
              .Bounds(120, 120, 760, 420)
              .Font("Arial", -11),
          {
              VCL_ROW(pnlTop).Caption("").Align(alTop).Bounds(0, 0, 752, 41),
              TopButton(VCL_ROW(btnClose), "Close", 8, 90, &TfrmErrHistory::btnCloseClick),
              TopButton(VCL_ROW(btnClear), "Clear Data", 104, 90, &TfrmErrHistory::btnClearClick),
              TopButton(VCL_ROW(btnSave), "Save", 200, 90, &TfrmErrHistory::btnSaveClick),
              TopButton(VCL_ROW(btnShowErrorImage), "Show Error Images", 296, 140,
                        &TfrmErrHistory::btnShowErrorImageClick),
              TopButton(VCL_ROW(btnHideErrorImage), " Hide Error Images", 296, 140,
                        &TfrmErrHistory::btnHideErrorImageClick)
                  .Visible(false),
              VCL_ROW(txtLine)
                  .Align(alClient)
                  .Font("Arial", -12)
                  .FontColor(clGreen)
                  .Bounds(0, 41, 752, 352)
                  .Init(recordlist::SetUpList)
                  .On(&TRichEdit::OnKeyUp, &TfrmErrHistory::txtLineKeyUp)
                  .On(&TRichEdit::OnMouseUp, &TfrmErrHistory::txtLineMouseUp),
          });
    PurgeOldDailyFiles();
}

// ---- Lines ----

void TfrmErrHistory::AddLine(const AnsiString& line)
{
    recordlist::InsertNewest(*txtLine->Lines(), line, MaxLines);
    Changed = true;
    if (DailySaveOn()) SaveLineToDailyFile(line);
}

// Does not look at the daily setting itself: AddLine checks it first, while a direct caller writes
// in either case.
void TfrmErrHistory::SaveLineToDailyFile(const AnsiString& line)
{
    if (!DirectoryExists(kDailyFolder) && !CreateDir(kDailyFolder))
        vcl::Dialogs::MessageBox(
            "Fail to create ErrorLog directory!!", build::kErrHistoryFolderBoxCaption,
            vcl::MB_OK | (build::kErrHistoryFolderBoxWarns ? vcl::MB_ICONWARNING : 0));
    // The name is built anew for each line, so the first line after midnight starts a new file. A
    // file marked unreadable therefore stops daily saving only until the date changes.
    const AnsiString name = AnsiString(kDailyFolder) + build::kErrHistoryDayFileSeparator +
                            FormatDateTime("yyyy-mm-dd", Now()) + ".rtf";
    errhistory::AddToDayFile(name, line, unreadableDailyFiles_, kCaption);
}

bool TfrmErrHistory::SaveList(const AnsiString& fileName)
{
    return recordlist::SaveLines(*txtLine->Lines(), fileName);
}

// ---- Shift saves and purge ----

bool& TfrmErrHistory::ShiftFlag(char shift)
{
    // Any letter other than A or B lands on C, so callers must check the letter first, as
    // AutoSaveForShift does.
    return shift == 'A' ? ShiftSavedA : shift == 'B' ? ShiftSavedB : ShiftSavedC;
}

// May be called repeatedly during a shift: the shift's flag lets the first successful call through
// and turns the later ones away.
void TfrmErrHistory::AutoSaveForShift(char shift)
{
    if (shift != 'A' && shift != 'B' && shift != 'C') return;
    bool& saved = ShiftFlag(shift);
    if (saved) return;
    // Starting one shift frees the other two, so each can save again when its turn comes round: a
    // save for B clears the flag A left behind.
    for (char other : {'A', 'B', 'C'})
        if (other != shift) ShiftFlag(other) = false;
    const errhistory::ShiftSave result =
        errhistory::SaveForShift(*txtLine->Lines(), shift, kCaption);
    // The flag stays false after a failure, so the next call for this shift tries again.
    if (result == errhistory::ShiftSave::Failed) return;
    // Also set when the file was there before; the list then keeps its lines, and Changed stays as
    // it was.
    saved = true;
    if (result == errhistory::ShiftSave::Now) Changed = false;  // the list went into the file
}

// With daily saving off nothing is deleted, however old the files are.
void TfrmErrHistory::PurgeOldDailyFiles()
{
    if (!DailySaveOn() || !DirectoryExists(kDailyFolder)) return;
    errhistory::PurgeDayFiles(kDailyFolder, RecordPurge);
}

// ---- Window ----

void TfrmErrHistory::FormShow(vcl::TObject*)
{
    // Only the first showing loads the working file; later ones (the menu) show the list as is.
    if (loaded_) return;
    // Set before the load, whose message boxes could otherwise let a second showing start it
    // again.
    loaded_ = true;
    Changed = false;
    errhistory::LoadWorkingFile(
        *txtLine->Lines(), kWorkingFile, MaxLines,
        MessageText(&CStringTable::GetMsgTempRtfOpenFailed, "Unable to open TEMP.RTF"),
        MessageText(&CStringTable::GetMsgCreateTempRtf, "Create a TEMP.RTF"));
}

void TfrmErrHistory::FormClose(vcl::TObject*, vcl::TCloseAction& Action)
{
    // Ends image review as well, so the window comes back with the Show button and no pictures.
    btnHideErrorImageClick(this);
    if (Changed) SaveList(kWorkingFile);
    // Minimising keeps the form and its list alive, so AddLine goes on working after a close.
    Action = vcl::caMinimize;
}

void TfrmErrHistory::btnCloseClick(vcl::TObject*) { Close(); }

void TfrmErrHistory::btnClearClick(vcl::TObject*)
{
    recordlist::RestoreStartDirectory();
    const TGlobalVariable* g = errhistory::Settings();
    // Missing settings refuse the clearing just as a wrong password or a level below 5 does.
    if (!g || !g->PasswordOk || g->AccessLevel < kClearLevel) {
        errhistory::SetCommandStatus("Master password is not valid ! ");
        return;
    }
    // The full list goes to the working file before it is emptied. With Changed reset below, a
    // close without new lines does not write the empty list over it, so the cleared lines can
    // return at the next start.
    SaveList(kWorkingFile);
    txtLine->Lines()->Clear();
    Changed = false;
}

void TfrmErrHistory::btnSaveClick(vcl::TObject*)
{
    // This extra copy leaves Changed alone, so the working file is still written at the next
    // close.
    recordlist::SaveUnderTypedName(*txtLine->Lines(), recordlist::DateForFileName() + ".RTF",
                                   kCaption);
}

// ---- Image review ----

void TfrmErrHistory::btnShowErrorImageClick(vcl::TObject*)
{
    btnShowErrorImage->setVisible(false);
    btnHideErrorImage->setVisible(true);
    ImageReview = true;
}

void TfrmErrHistory::btnHideErrorImageClick(vcl::TObject*)
{
    ImageReview = false;
    btnShowErrorImage->setVisible(true);
    btnHideErrorImage->setVisible(false);
    ShowErrorReview(false);
}

// A request to show counts only while ImageReview is on; a request to hide goes through in either
// case.
void TfrmErrHistory::ShowErrorReview(bool show) { errhistory::ShowReview(ImageReview && show); }

void TfrmErrHistory::ReviewSelectedLine()
{
    if (!ImageReview) {
        ShowErrorReview(false);
        return;
    }
    // A negative index means no line; the empty text then fails the reading below and the review
    // closes.
    const int index = recordlist::CaretLine(*txtLine);
    const AnsiString line = index < 0 ? AnsiString() : txtLine->Lines()->Get(index);
    int number = 0;
    AnsiString description;
    // Numbers up to 2 get no review; in the error window 1 and 2 stand for the machine starting
    // and stopping.
    if (!errhistory::ReadReviewLine(line, number, description) || number <= 2) {
        ShowErrorReview(false);
        return;
    }
    errhistory::ReviewError(number, IntToStr(number) + " : " + description);
    ShowErrorReview(true);
}

void TfrmErrHistory::txtLineKeyUp(vcl::TObject*, unsigned short& Key, vcl::TShiftState)
{
    // Acting on key up means the caret has already moved to the new line when it is read.
    if (Key == kKeyUp || Key == kKeyDown) ReviewSelectedLine();
}

void TfrmErrHistory::txtLineMouseUp(vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int, int)
{
    ReviewSelectedLine();
}
