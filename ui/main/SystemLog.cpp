/*
 * Shows the audit trail in a window and mirrors its list to a text file. A line enters through
 * AddLogLine, goes to the top of the list and queues a write, which later runs WritePendingLines.
 * FormShow has to read the file first: until loaded_ is set, writes are held back so that a short
 * new list cannot replace the older trail. FormDestroy writes once more, directly. The user's
 * level is checked apart from all this, through Entitled, when the window is resized and when the
 * list is saved under another name.
 */
#include "ui/main/SystemLog.h"

#include "core/GlobalVariable.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Threads.h"
#include "station/RecordList.h"

#include <string>
#include <vector>

TfrmSystemLog* frmSystemLog = nullptr;

namespace {
// Code below the windows reaches the audit trail through the station, exactly while frmSystemLog is
// set.
[[maybe_unused]] const bool kStationProvided =
    (StationAuditTrail.Provide([]() -> IAuditTrail* { return frmSystemLog; }), true);
}  // namespace

namespace {

constexpr const char* kFolder = "SystemLog";
constexpr const char* kCaption = "System Log";
// Used both for the check in Entitled and in the refusal text, so the two cannot drift apart.
constexpr int kViewLevel = 8;

}  // namespace

TfrmSystemLog::TfrmSystemLog(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    Build(*this,
          FormRow("frmSystemLog")
              .Caption("System Log")
              .FormStyle(fsMDIChild)
              .Tag(5)
              .Bounds(140, 140, 760, 420)
              .Font("Arial", -11),
          {
              VCL_ROW(pnlTop).Caption("").Align(alTop).Bounds(0, 0, 752, 41),
              VCL_ROW(btnClose)
                  .In("pnlTop")
                  .Caption("Close")
                  .Font("Arial", -13)
                  .Bounds(8, 8, 90, 25)
                  .OnClick(&TfrmSystemLog::btnCloseClick),
              VCL_ROW(btnSave)
                  .In("pnlTop")
                  .Caption("Save")
                  .Font("Arial", -13)
                  .Bounds(104, 8, 90, 25)
                  .OnClick(&TfrmSystemLog::btnSaveClick),
              VCL_ROW(txtRESystemLog)
                  .Align(alClient)
                  .Font("Arial", -12)
                  .FontColor(clGreen)
                  .Bounds(0, 41, 752, 352)
                  .Init(recordlist::SetUpList),
          });
}

TfrmSystemLog::~TfrmSystemLog()
{
    *alive_ = false;
    // A window freed at its close takes the audit trail with it.
    if (frmSystemLog == this) frmSystemLog = nullptr;
}

void TfrmSystemLog::AddLogLine(const AnsiString& line)
{
    recordlist::InsertNewest(*txtRESystemLog->Lines(), line, MaxLines);
    Changed = true;
    // Lines added while a write is queued ride along with it: 300 lines in one event lead to one
    // write of the whole list.
    if (writePending_) return;
    writePending_ = true;
    // The lambda holds its own share of the flag, so it can still read it after the window is gone
    // and then leaves `this` untouched.
    vcl::Queue([this, alive = alive_] {
        if (*alive) WritePendingLines();
    });
}

void TfrmSystemLog::WritePendingLines()
{
    // Cleared before the returns below; if it stayed set after a skipped write, AddLogLine would
    // never queue another one.
    writePending_ = false;
    // Before the first showing the file's lines are not in the list yet.
    if (!Changed || !loaded_ || holdWrites_) return;
    // Success does not clear Changed, so once a line has been added a later call, such as the one
    // in FormDestroy, writes the list again.
    if (recordlist::SaveLines(*txtRESystemLog->Lines(), FileName)) return;
    // The warning comes once per window; later failures are silent, though each new line still
    // leads to another try.
    if (writeFailureShown_) return;
    writeFailureShown_ = true;
    vcl::Dialogs::MessageBox(AnsiString("Cannot write ") + FileName +
                                 " !\r\nThe audit lines stay in this window and are written "
                                 "again with the next change.",
                             kCaption, vcl::MB_OK | vcl::MB_ICONWARNING);
}

void TfrmSystemLog::FormShow(vcl::TObject*)
{
    if (loaded_) return;
    // Set before the work below, because WritePendingLines at the end of this method refuses to
    // write without it.
    loaded_ = true;
    // Lines added before the first showing are kept on top of the file's.
    vcl::TRichEditStrings& lines = *txtRESystemLog->Lines();
    std::vector<AnsiString> early;
    // Collected from the bottom up, so oldest first. A list showing C, B, A gives A, B, C, and
    // inserting these at the top one by one restores C, B, A.
    for (int i = lines.Count() - 1; i >= 0; --i) early.push_back(lines.Get(i));
    const bool hadEarly = !early.empty();
    Changed = hadEarly;

    if (!DirectoryExists(kFolder) && !CreateDir(kFolder))
        vcl::Dialogs::MessageBox("Fail to create SystemLog directory!!",
                                 "System Setup - System Log Manager", vcl::MB_OK);
    AnsiString reason;
    switch (recordlist::LoadLines(lines, FileName, reason)) {
        case recordlist::Load::Loaded:
            break;
        case recordlist::Load::Missing: {
            // An empty file is created at once; a failure here is passed over, since the next
            // write of the list reports its own.
            TStringList empty;
            try {
                empty.SaveToFile(FileName);
            } catch (const std::exception&) {
            }
            break;
        }
        case recordlist::Load::Unreadable: {
            // The old trail is set aside whole rather than overwritten by this run's lines.
            const AnsiString aside =
                AnsiString(FileName) + "." + FormatDateTime("yyyymmddhhnnss", Now()) + ".unread";
            AnsiString text = AnsiString("Cannot read ") + FileName + " (" + reason + ").";
            if (RenameFile(FileName, aside)) {
                text += "\r\nIt is kept as " + aside + " and a new audit trail begins.";
            } else {
                // From here on WritePendingLines returns early for the life of this window, which
                // keeps the unreadable file from being replaced.
                holdWrites_ = true;
                text +=
                    "\r\nIt is left as it is; this run's audit lines are kept only in this "
                    "window (Save writes them elsewhere).";
            }
            vcl::Dialogs::MessageBox(text, "System Setup - System Log Manager",
                                     vcl::MB_OK | vcl::MB_ICONWARNING);
            break;
        }
    }
    for (const AnsiString& line : early) recordlist::InsertNewest(lines, line, MaxLines);
    if (hadEarly) WritePendingLines();
}

// Writes directly rather than through the queue: a queued write would find alive_ false once the
// destructor has run.
void TfrmSystemLog::FormDestroy(vcl::TObject*) { WritePendingLines(); }

bool TfrmSystemLog::Entitled() const
{
    const TGlobalVariable* g = Settings();
    // Without a settings object nobody is entitled.
    return g && g->PasswordOk && g->AccessLevel >= kViewLevel;
}

void TfrmSystemLog::FormResize(vcl::TObject*)
{
    // The state is tested first so that a window already minimised is not minimised again from its
    // own resize.
    if (!Entitled() && WindowState() != vcl::wsMinimized) setWindowState(vcl::wsMinimized);
}

void TfrmSystemLog::btnSaveClick(vcl::TObject*)
{
    // The window is minimised at its next resize only: after a lower login or a log-out it may
    // still be on screen, and the one pressing now, and the one who types the name, needs the
    // trail's level.
    const auto allowed = [this] {
        if (Entitled()) return true;
        vcl::Dialogs::MessageBox(
            "Master password is not valid (>= Level " + std::to_string(kViewLevel) + ")", kCaption,
            vcl::MB_OK | vcl::MB_ICONWARNING);
        setWindowState(vcl::wsMinimized);
        return false;
    };
    if (!allowed()) return;
    // The check is handed on as well, so it can be repeated after the name has been typed, when
    // the login may have changed.
    recordlist::SaveUnderTypedName(*txtRESystemLog->Lines(),
                                   "SystemLog: " + recordlist::DateForFileName() + ".txt", kCaption,
                                   allowed);
}
