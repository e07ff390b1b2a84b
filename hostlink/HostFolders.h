#pragma once
// Folder walks of the host file link over the system's paths (folders end with "\"), with the
// case-blind names the host's and the station's folders have there.
#include "platform/rtl/Types.h"

#include <vector>

namespace hostfolders {

// The plain files of a folder (no folders, no hidden entries), by name; empty when the folder
// cannot be read.
std::vector<AnsiString> PlainFiles(const AnsiString& folder);
// The sub-folders of a folder (no hidden ones), by name.
std::vector<AnsiString> SubFolders(const AnsiString& folder);
// `folder` + the existing sub-folder named `sub` ("FIRST\") in any letter case, ending with "\";
// empty when there is none.
AnsiString SubFolder(const AnsiString& folder, const AnsiString& sub);
// `folder` + `name`, taking the letter case of a file of that name already there.
AnsiString InFolder(const AnsiString& folder, const AnsiString& name);
// A name from the host that stays one entry of its folder (rtl::SafeFileName's rule).
bool IsSafeName(const AnsiString& name);

}  // namespace hostfolders
