#pragma once
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

#include <cstdio>
#include <string>
#include <string_view>

// Paths and files. Functions taking a path take the system's own form (backslashes, drive letters,
// "\\host\share") or a native one, and map it with rtl::NativePath at the file-system boundary.

namespace rtl {

// A path part from outside (lot number, peer's file name) that would leave its folder.
class EUnsafePath : public Exception {
public:
    using Exception::Exception;
};

// The folder that stands for the drives: $KAVRON_DRIVE_ROOT, else "drives" in the home.
std::string DriveRoot();

// "\" becomes "/"; "X:\a" becomes <drive root>/X/a; "\\host\share\a" becomes
// <drive root>/unc/host/share/a; a path rooted without a drive ("\a") is on drive C; relative
// paths stay relative and native absolute paths stay as they are. Repeated separators collapse.
std::string NativePath(std::string_view path);

// The other way: a native path inside the drive root shown as the system's path ("<drive
// root>/C/Data/a.txt" is "C:\Data\a.txt", "<drive root>/unc/host/share/a" is "\\host\share\a");
// any other path (outside the drive root, or relative) stays as it is. Lets a path the operator
// picked in a file dialog meet the system's path handling unchanged.
std::string SystemPath(std::string_view native);

// NativePath, with each part that does not exist in that letter case matched without regard to
// case against what is on disk, as Windows' file names are. Parts that match nothing are kept as
// given, so the result also names a file about to be created.
std::string FindFileNoCase(std::string_view path);

// A mapped network drive: "<drive root>/X" being a symbolic link to a folder under
// "<drive root>/unc/host/share" stands for drive X: mapped to "\\host\share" (with any folder
// below the share the link points into). Returns that network path without a final "\", or ""
// when the drive is not such a link.
std::string MappedDriveShare(char drive);

// The stored form of a folder, as the setup pages, the Browse buttons and the report upload
// paths keep it: a "\" appended and blanks trimmed; when the result is not empty, its directory
// part expanded to a full, normalised path (relative to the working directory, ".." and "."
// resolved, repeated delimiters collapsed), a mapped network drive letter replaced by the network
// path it stands for, and exactly one final "\". An empty or blank folder stays empty. So "D:\Up"
// and "D:\Up\" both give "D:\Up\".
AnsiString NormaliseFolder(std::string_view folder);

// Returns `part` unchanged when it is safe as one file or folder name; raises EUnsafePath for an
// empty name, "." or "..", a "/" or "\" separator, a drive colon or a control character.
AnsiString SafeFileName(std::string_view part);

// The whole file as bytes; EFOpenError when it cannot be read.
std::string ReadWholeFile(std::string_view path);

// Opens a file for appending (made when missing) and holds it: an exclusive advisory lock
// (flock) on the open file, which every opener that respects it (rtl::OpenHeld, CopyFile) sees,
// in this program and in others, until the file is closed. nullptr when the file cannot be
// opened or another opener holds it; nothing is written then.
std::FILE* OpenHeld(std::string_view path);

// The name of a file in `folder` (found without regard to case) named `prefix`, a minute's stamp
// of 12 digits ("yyyymmddhhnn") and `suffix`; "" when there is none. The name's prefix and suffix
// are compared exactly, or without regard to letter case with `anyCase`. A report written once
// per lot under the minute it was written is found again so (a repeat after a kill would name a
// second one).
std::string FindStampedFile(std::string_view folder, std::string_view prefix,
                            std::string_view suffix, bool anyCase);

// Replaces the file with `bytes` all at once: a temporary file in the same folder, flushed to
// disk, renamed over the target. Readers see the old or the new content, never a part. Raises
// EFCreateError (the target untouched) when it cannot.
void WriteFileAtomic(std::string_view path, std::string_view bytes);

}  // namespace rtl

// Creates the folder and every missing parent; true when it exists afterwards.
bool ForceDirectories(std::string_view dir);
bool CreateDir(std::string_view dir);
bool RemoveDir(std::string_view dir);
// A file that is not a folder.
bool FileExists(std::string_view path);
bool DirectoryExists(std::string_view path);

// On the system's path text; "\", "/" and the drive ":" all end a folder part.
// "C:\a\b.txt": path "C:\a\", dir "C:\a", name "b.txt", ext ".txt".
AnsiString ExtractFilePath(std::string_view path);
AnsiString ExtractFileDir(std::string_view path);
AnsiString ExtractFileName(std::string_view path);
AnsiString ExtractFileExt(std::string_view path);
AnsiString ChangeFileExt(std::string_view path, std::string_view ext);

// Local modification time of a file, -1 when there is none.
TDateTime FileAge(std::string_view path);
// Sets a file's access and modification times; false when it cannot.
bool FileSetDate(std::string_view path, TDateTime when);

// Copies bytes and modification time, as Windows' CopyFile does; with failIfExists an existing
// target is left alone and the call fails. The target appears complete or not at all. A source
// held by rtl::OpenHeld (by this or another program) is not copied: the call fails, as Windows'
// does on a file opened without sharing.
bool CopyFile(std::string_view from, std::string_view to, bool failIfExists);
// Removes a file (not a folder).
bool DeleteFile(std::string_view path);
// Renames a file or folder; fails when the new name exists, as on Windows.
bool RenameFile(std::string_view from, std::string_view to);
