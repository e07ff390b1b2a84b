#pragma once
#include "platform/rtl/Types.h"
#include "platform/vcl/ComCtrls.h"

#include <set>

// The error history's files, the same in every build of the window: the day's file a line goes
// to the top of, the purge of old day files, the shift save and the first load of the working
// file. Every file is replaced whole.
namespace errhistory {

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

}  // namespace errhistory
