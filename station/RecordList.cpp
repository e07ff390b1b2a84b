/*
 * Keeps line lists within a maximum length, moves them between edit controls and files, and finds
 * the line under the caret. File failures come back as a result value or a message box, since the
 * exceptions of loading and saving are caught here. The operator's save first restores the start
 * directory, then asks for the name, checks permission and writes through SaveLines. No state is
 * kept between calls; the start directory and the dialog texts come from StationMain, and its
 * absence is tolerated.
 */
#include "station/RecordList.h"

#include "core/StringTable.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "station/Station.h"

#include <filesystem>
#include <system_error>

namespace recordlist {

void SetUpList(vcl::TRichEdit& edit)
{
    edit.setReadOnly(true);
    edit.setPlainText(true);
    edit.setWordWrap(false);
}

void InsertNewest(vcl::TStrings& lines, const AnsiString& line, int max)
{
    if (lines.Count() >= max) lines.Delete(max - 1);
    lines.Insert(0, line);
}

void AppendNewest(vcl::TStrings& lines, const AnsiString& line, int max,
                  const std::function<void(const AnsiString&)>& dropping)
{
    lines.Add(line);
    while (lines.Count() > max) {
        // Called while the line is still in the list, as its text is gone after Delete.
        if (dropping) dropping(lines.Get(0));
        lines.Delete(0);
    }
}

void RestoreStartDirectory()
{
    if (!StationMain() || StationMain()->StartDirectory.empty()) return;
    std::error_code ec;
    // With ec passed, a folder that no longer exists raises no exception and the working directory
    // stays as it was.
    std::filesystem::current_path(std::filesystem::path(StationMain()->StartDirectory), ec);
}

Load LoadLines(vcl::TRichEditStrings& lines, const AnsiString& fileName, AnsiString& reason)
{
    std::error_code ec;
    // This test stands outside the try, so ec keeps a failing look-up from throwing at the caller.
    if (!std::filesystem::exists(rtl::NativePath(fileName), ec)) return Load::Missing;
    try {
        lines.LoadFromFile(fileName);
        return Load::Loaded;
    } catch (const std::exception& e) {
        reason = e.what();
        return Load::Unreadable;
    }
}

bool SaveLines(const vcl::TRichEditStrings& lines, const AnsiString& fileName)
{
    try {
        lines.SaveToFile(fileName);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void SaveUnderTypedName(const vcl::TRichEditStrings& lines, const AnsiString& proposed,
                        const AnsiString& caption, const std::function<bool()>& allowed)
{
    RestoreStartDirectory();
    const CStringTable* texts = StationMain() ? StationMain()->StringTable.get() : nullptr;
    AnsiString name = proposed;
    if (!vcl::Dialogs::InputQuery(texts ? texts->GetMsgSaveFile() : AnsiString("Save File"),
                                  texts ? texts->GetMsgFilename() : AnsiString("Filename"), name))
        return;
    if (allowed && !allowed()) return;
    if (SaveLines(lines, name))
        vcl::Dialogs::MessageBox("Saved into file " + name, caption, vcl::MB_OK);
    else
        vcl::Dialogs::MessageBox("Cannot save into file " + name, caption,
                                 vcl::MB_OK | vcl::MB_ICONERROR);
}

int CaretLine(const vcl::TRichEdit& edit)
{
    const vcl::TStrings& lines = *edit.Lines();
    const int caret = edit.SelStart();
    int start = 0;
    for (int index = 0; index < lines.Count(); ++index) {
        // For "abc" and "de" the first line covers carets 0 to 3 and the second 4 to 6, so a caret
        // right after a line's last character still belongs to that line.
        const int end = start + int(lines.Get(index).size());
        if (caret <= end) return index;
        start = end + 1;  // a line break counts as one position
    }
    // A caret past the counted text falls to the last line; with no lines this gives -1.
    return lines.Count() - 1;
}

AnsiString DateForFileName() { return StringReplace(DateToStr(Date()), "/", "", rfReplaceAll); }

}  // namespace recordlist
