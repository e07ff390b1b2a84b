#pragma once
#include "platform/rtl/Types.h"
#include "platform/vcl/ComCtrls.h"

#include <set>

class CStringTable;
class TGlobalVariable;

// The error history's files, the same in every build of the window: the day's file a line goes
// to the top of, the purge of old day files, the shift save and the first load of the working
// file. Every file is replaced whole.
namespace errhistory {

// The list's working file, kept across restarts.
inline constexpr const char* kWorkingFile = "TEMP.RTF";

// Puts line on top of the day file `name`. A file that cannot be read is told once (in a box
// captioned `caption`) and never rewritten: rewriting it from this line alone would lose the
// day's earlier lines.
void AddToDayFile(const AnsiString& name, const AnsiString& line, std::set<AnsiString>& unreadable,
                  const AnsiString& caption);
// Deletes the ".rtf" files in folder at least `days` whole days old.
void PurgeDayFiles(const AnsiString& folder, int days);
// The shift save of the list into "EH<date><shift>.RTF" (in the start directory): Before when
// the file exists already (a restart within the shift's two minutes), Now when it was written
// (then the list is emptied); a failed write is told and Failed.
enum class ShiftSave { Failed, Before, Now };
ShiftSave SaveForShift(vcl::TRichEditStrings& lines, char shift, const AnsiString& caption);
// The first load of the working file, trimmed to maxLines; a missing one is made empty and told
// with the two texts given, an unreadable one is told and left alone. False when nothing was
// loaded.
bool LoadWorkingFile(vcl::TRichEditStrings& lines, const AnsiString& fileName, int maxLines,
                     const AnsiString& openFailed, const AnsiString& created);

// What the window reaches of the program, each build's own (its ErrHistory.cpp): the settings
// and the message table (none while the program has not made them), the main window's command
// status, the error review window (shown or closed; its label and pictures for an error) and how
// a line names its error.
const TGlobalVariable* Settings();
const CStringTable* Messages();
void SetCommandStatus(const AnsiString& text);
void ShowReview(bool show);
void ReviewError(int number, const AnsiString& label);
bool ReadReviewLine(const AnsiString& line, int& number, AnsiString& description);

}  // namespace errhistory
