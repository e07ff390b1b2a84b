#include "model/LotID.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/NewFile.h"
#include "platform/rtl/Strings.h"

#include <cstring>

namespace {

// Characters Windows refuses in a file name beyond those rtl::SafeFileName refuses everywhere.
constexpr const char* kRefusedByWindows = "<>\"|?*";

// The register folder without its trailing backslash.
constexpr const char* kFolderName = "LotID.DB";

// The longest file name, in bytes, the file systems here and Windows take (255 characters
// there, one byte each in the system's code page).
constexpr size_t kMaxFileName = 255;
constexpr const char* kExtension = ".dat";

// The mark of a host lot's start not finished yet: its ID, as registered.
constexpr const char* kStartingMark = "LotID.DB\\Starting.mrk";

}  // namespace

CLotID::CLotID()
{
    if (!DirectoryExists(rtl::FindFileNoCase(kFolderName))) CreateDir(kFolderName);
}

AnsiString CLotID::FileOf(const AnsiString& trimmedId)
{
    if (trimmedId.empty()) throw EInvalidLotID("the lot ID is empty");
    try {
        rtl::SafeFileName(trimmedId);
    } catch (const rtl::EUnsafePath& e) {
        throw EInvalidLotID(e.Message());
    }
    for (char c : trimmedId) {
        if (c != '\0' && std::strchr(kRefusedByWindows, c)) {
            throw EInvalidLotID("\"" + trimmedId + "\" holds a character a file name cannot hold");
        }
    }
    if (trimmedId.size() + std::strlen(kExtension) > kMaxFileName) {
        throw EInvalidLotID("the lot ID is longer than a file name can be (" +
                            std::to_string(kMaxFileName - std::strlen(kExtension)) +
                            " characters)");
    }
    return AnsiString(Folder) + trimmedId + kExtension;
}

std::string CLotID::OnDisk(const AnsiString& file) { return rtl::FindFileNoCase(file); }

bool CLotID::IsFree(AnsiString id) const
{
    try {
        return !FileExists(OnDisk(FileOf(Trim(id))));
    } catch (const EInvalidLotID&) {
        return false;
    }
}

bool CLotID::Create(AnsiString id)
{
    const AnsiString trimmed = Trim(id);
    const AnsiString file = FileOf(trimmed);
    if (!IsFree(trimmed)) throw ELotIDNotAvailable();
    const AnsiString stamp = FormatDateTime("yyyymmddhhnn", Now());
    // Into the register folder as it lies on disk: one copied in as "lotid.db" is the same. The
    // file is only ever added, never put over another: a registration that came in since the
    // check above, or anything else lying under the name, keeps the ID taken.
    switch (rtl::CreateNewFile(OnDisk(file), stamp)) {
        case rtl::NewFileResult::Created:
            return true;
        case rtl::NewFileResult::NotWritten:
            return false;
        case rtl::NewFileResult::Taken:
            throw ELotIDNotAvailable();
        case rtl::NewFileResult::NotCreated:
            break;
    }
    throw ESystemResourcesError();
}

bool CLotID::Delete(AnsiString id)
{
    try {
        return DeleteFile(OnDisk(FileOf(Trim(id))));
    } catch (const EInvalidLotID&) {
        return false;
    }
}

AnsiString CLotID::NextFreeId(AnsiString id) const
{
    const AnsiString trimmed = Trim(id);
    try {
        FileOf(trimmed);
    } catch (const EInvalidLotID&) {
        return "";
    }
    if (IsFree(trimmed)) return "";
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const AnsiString candidate = trimmed + "_" + letter;
        if (IsFree(candidate)) return candidate;
    }
    return "";
}

bool CLotID::MarkStarting(AnsiString id)
{
    try {
        rtl::WriteFileAtomic(OnDisk(kStartingMark), std::string(Trim(id)));
        return true;
    } catch (...) {
        return false;
    }
}

bool CLotID::CreateStarting(AnsiString id)
{
    const AnsiString trimmed = Trim(id);
    FileOf(trimmed);
    if (!IsFree(trimmed)) throw ELotIDNotAvailable();
    // An unwritable mark leaves the ID taken after a kill, which refuses the host's retry but
    // loses nothing: the registration goes on.
    MarkStarting(trimmed);
    try {
        if (Create(trimmed)) return true;
    } catch (...) {
        StartFinished();
        throw;
    }
    StartFinished();
    return false;
}

bool CLotID::StartFinished()
{
    const std::string mark = OnDisk(kStartingMark);
    return !FileExists(mark) || DeleteFile(mark);
}

bool CLotID::StartingMarkNames(AnsiString id) const
{
    const std::string mark = OnDisk(kStartingMark);
    if (id.empty() || !FileExists(mark)) return false;
    try {
        return UpperCase(Trim(AnsiString(rtl::ReadWholeFile(mark)))) == UpperCase(Trim(id));
    } catch (...) {
        return false;
    }
}

void CLotID::ReleaseUnfinishedStart(const std::function<bool(const AnsiString& id)>& held)
{
    const std::string mark = OnDisk(kStartingMark);
    if (!FileExists(mark)) return;
    AnsiString id;
    try {
        id = Trim(AnsiString(rtl::ReadWholeFile(mark)));
    } catch (...) {
        return;  // unreadable now: the next start tries again
    }
    if (!id.empty() && !(held && held(id))) Delete(id);
    StartFinished();
}
