/*
 * Does the error history's file work: it puts lines on top of a day file, deletes old day files,
 * writes the list out for a shift and reads the working file back. The functions keep no state of
 * their own; the caller passes in the list, the limits and the set of unreadable names. Read
 * trouble and a failed shift save are told in a box, while other write trouble passes without one.
 * The shift save empties the caller's list, and the load may shorten it.
 */
#include "ui/main/ErrHistoryFiles.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"
#include "station/RecordList.h"

#include <cmath>
#include <filesystem>
#include <system_error>

namespace errhistory {

void AddToDayFile(const AnsiString& name, const AnsiString& line, std::set<AnsiString>& unreadable,
                  const AnsiString& caption)
{
    // Once a name is in the set, later lines for that file are skipped without another box.
    if (unreadable.count(name)) return;
    TStringList lines;
    std::error_code ec;
    // With no file yet, the list stays empty and the save below creates the day's file with this
    // one line.
    if (std::filesystem::exists(rtl::NativePath(name), ec)) {
        try {
            lines.LoadFromFile(name);
        } catch (const std::exception& e) {
            unreadable.insert(name);
            vcl::Dialogs::MessageBox("Cannot read " + name + " (" + e.what() +
                                         ").\r\nThe file is left as it is and today's error "
                                         "lines are not added to it.",
                                     caption, vcl::MB_OK | vcl::MB_ICONWARNING);
            return;
        }
    }
    lines.Insert(0, line);
    // A failed write is tried once more at once; after a second failure the line is given up
    // without a box.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            lines.SaveToFile(name);
            return;
        } catch (const std::exception&) {
        }
    }
}

void PurgeDayFiles(const AnsiString& folder, int days)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const TDateTime now = Now();
    // With the error code given, a folder that cannot be opened yields an empty loop instead of an
    // exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(rtl::NativePath(folder), ec)) {
        const AnsiString fileName = entry.path().filename().string();
        if (!entry.is_regular_file(ec) || fileName.empty() || fileName[0] == '.') continue;
        if (LowerCase(ExtractFileExt(fileName)) != ".rtf") continue;
        const AnsiString path = folder + "\\" + fileName;
        const TDateTime written = FileAge(path);
        // A negative age must be skipped here: subtracted from now it would look very old, and the
        // file would be deleted.
        if (written < 0) continue;
        // Part days are cut off: with days at 90, a file 89.9 days old counts as 89 and stays, one
        // of 90.2 counts as 90 and goes.
        const double age = std::trunc(now - written);
        if (age >= days) DeleteFile(path);
    }
}

ShiftSave SaveForShift(vcl::TRichEditStrings& lines, char shift, const AnsiString& caption)
{
    // The name below has no folder, so the start directory must be current before the file is
    // looked for or written.
    recordlist::RestoreStartDirectory();
    const AnsiString name = "EH" + recordlist::DateForFileName() + shift + ".RTF";
    if (FileExists(name)) return ShiftSave::Before;
    if (!recordlist::SaveLines(lines, name)) {
        vcl::Dialogs::MessageBox("Fail to auto save into file :" + name, caption, vcl::MB_OK);
        return ShiftSave::Failed;
    }
    // Emptied only after a good write, so a failed save keeps the lines for another try.
    lines.Clear();
    return ShiftSave::Now;
}

bool LoadWorkingFile(vcl::TRichEditStrings& lines, const AnsiString& fileName, int maxLines,
                     const AnsiString& openFailed, const AnsiString& created)
{
    AnsiString reason;
    switch (recordlist::LoadLines(lines, fileName, reason)) {
        case recordlist::Load::Missing: {
            vcl::Dialogs::MessageBox(openFailed, "Error History - Open File", vcl::MB_OK);
            TStringList empty;
            try {
                empty.SaveToFile(fileName);
            } catch (const std::exception&) {
            }
            vcl::Dialogs::MessageBox(created, "Error History - Create File", vcl::MB_OK);
            return false;
        }
        case recordlist::Load::Unreadable:
            vcl::Dialogs::MessageBox("Cannot read " + fileName + " (" + reason +
                                         ").\r\nThe error history starts empty; the file is "
                                         "replaced only when the list is next saved.",
                                     "Error History - Open File", vcl::MB_OK | vcl::MB_ICONWARNING);
            return false;
        case recordlist::Load::Loaded:
            break;
    }
    if (lines.Count() > maxLines) {
        while (lines.Count() > maxLines) lines.Delete(lines.Count() - 1);
        recordlist::SaveLines(lines, fileName);
    }
    return true;
}

}  // namespace errhistory
