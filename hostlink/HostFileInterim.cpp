// The file primitives the uploads build on.
#include "hostlink/HostFileLink.h"

#include "platform/rtl/Files.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Strings.h"

bool COrvoNet::UploadFile(const AnsiString& localPath, const AnsiString& remotePath)
{
    if (!CopyFile(localPath, remotePath, false)) return false;
    if (!CopyFile(localPath, kTempFolder + ExtractFileName(localPath), false)) return false;
    return DeleteFile(localPath);
}

void COrvoNet::AppendHistoryLog(const AnsiString& path, const std::vector<AnsiString>& lines)
{
    if (lines.empty()) return;
    TStringList log;
    if (FileExists(path)) log.LoadFromFile(path);
    for (const AnsiString& line : lines) log.Insert(0, line);
    if (HistoryLogMaxLines > 0)
        while (log.Count() > HistoryLogMaxLines) log.Delete(log.Count() - 1);
    log.SaveToFile(path);
}

void COrvoNet::SetMachineID(const AnsiString& id)
{
    if (id == MachineID) return;
    const AnsiString trimmed = Trim(id);
    if (trimmed.empty()) return;
    MachineID = trimmed;
    SaveSettings(true);
}

namespace {

// The text up to its last "\" or ":" (that "\" kept only after ":" or another "\"), normalised.
AnsiString FolderOf(const AnsiString& text)
{
    const AnsiString trimmed = Trim(text);
    if (trimmed.empty()) return {};
    const std::size_t cut = trimmed.find_last_of("\\:");
    if (cut == AnsiString::npos) return rtl::NormaliseFolder("");
    return rtl::NormaliseFolder(trimmed.substr(0, cut + 1));
}

}  // namespace

void COrvoNet::SetDatalogPath(const AnsiString& path)
{
    if (path == DatalogPath) return;
    DatalogPath = FolderOf(path);
    SaveSettings(true);
}

void COrvoNet::SetProtocolPath(const AnsiString& path)
{
    if (path == ProtocolPath) return;
    ProtocolPath = FolderOf(path);
    SaveSettings(true);
}

void COrvoNet::SetProductDirectoryPath(const AnsiString& path)
{
    if (path == ProductDirectoryPath) return;
    ProductDirectoryPath = FolderOf(path);
    SaveSettings(true);
}

void COrvoNet::SetTestProgramPath(const AnsiString& path)
{
    if (path == TestProgramPath) return;
    TestProgramPath = FolderOf(path);
    SaveSettings(true);
}

void COrvoNet::SetAutoPurgeAfterDays(std::int32_t days)
{
    if (days == AutoPurgeAfterDays) return;
    AutoPurgeAfterDays = days;
    SaveSettings(true);
}

void COrvoNet::SetHistoryLogMaxLines(std::int32_t lines)
{
    if (lines == HistoryLogMaxLines) return;
    HistoryLogMaxLines = lines;
    SaveSettings(true);
}

void COrvoNet::SetSampleInterval(std::int32_t n)
{
    if (!ActivateOrvoNet) return;
    SampleInterval = n;
    SaveSettings(true);
}

void COrvoNet::SetSampleLimitSize(std::int32_t n)
{
    if (!ActivateOrvoNet) return;
    SampleLimitSize = n;
    SaveSettings(true);
}

void COrvoNet::SetDoSamplingCheck(bool on)
{
    if (!ActivateOrvoNet) return;
    DoSamplingCheck = on;
    SaveSettings(true);
}
