// The file primitives the uploads build on.
#include "hostlink/HostFileLink.h"

#include "platform/rtl/Files.h"
#include "platform/rtl/StringList.h"

// The local file is deleted last, only after both the remote and the backup copy succeeded; a
// failure before that leaves it in place for another try.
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
    // Each line goes on top, so the last one given ends up first.
    for (const AnsiString& line : lines) log.Insert(0, line);
    if (HistoryLogMaxLines > 0)
        while (log.Count() > HistoryLogMaxLines) log.Delete(log.Count() - 1);
    log.SaveToFile(path);
}
