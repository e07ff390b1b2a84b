#include "core/Base.h"

#include "core/LogLine.h"
#include "platform/print/RawPrinter.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <mutex>

namespace {

std::mutex g_auditMutex;
CBase::TAuditTrail g_auditTrail;

bool EndsWithDelimiter(const AnsiString& path)
{
    return !path.empty() && (path.back() == '\\' || path.back() == '/');
}

AnsiString WithDelimiter(const AnsiString& folder)
{
    return EndsWithDelimiter(folder) ? folder : folder + "\\";
}

int Show(const AnsiString& text, const AnsiString& caption, int flags)
{
    return vcl::Dialogs::MessageBox(text, caption, flags);
}

AnsiString Quoted(const AnsiString& text) { return "\"" + core::OneLine(text) + "\""; }

}  // namespace

void GridColumnMap::SetColumn(int index, int column)
{
    if (index >= 0 && index < Count && index < MaxEntries) Column[index] = column;
}

void CBase::SetAuditTrail(TAuditTrail trail)
{
    std::lock_guard<std::mutex> lock(g_auditMutex);
    g_auditTrail = std::move(trail);
}

CBase::CBase() { LoadDebugMode(); }

// --- Registry -----------------------------------------------------------------------------------

void CBase::ReadRegistryBool(registry::TRegistry& reg, const AnsiString& name, bool& value)
{
    if (reg.ValueExists(name)) {
        value = reg.ReadBool(name);
    } else {
        reg.WriteBool(name, value);
    }
}

void CBase::ReadRegistryString(registry::TRegistry& reg, const AnsiString& name, AnsiString& value)
{
    if (reg.ValueExists(name)) {
        value = reg.ReadString(name);
    } else {
        reg.WriteString(name, value);
    }
}

void CBase::ReadRegistryInteger(registry::TRegistry& reg, const AnsiString& name, int& value)
{
    if (reg.ValueExists(name)) {
        value = reg.ReadInteger(name);
    } else {
        reg.WriteInteger(name, value);
    }
}

void CBase::WriteRegistryBool(registry::TRegistry& reg, const AnsiString& name, bool value)
{
    reg.WriteBool(name, value);
}

void CBase::WriteRegistryString(registry::TRegistry& reg, const AnsiString& name,
                                const AnsiString& value)
{
    reg.WriteString(name, value);
}

void CBase::WriteRegistryInteger(registry::TRegistry& reg, const AnsiString& name, int value)
{
    reg.WriteInteger(name, value);
}

// --- Debug-mode switch --------------------------------------------------------------------------

bool CBase::AccessDebugMode(bool write)
{
    try {
        registry::TRegistry reg(KEY_ALL_ACCESS);
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        if (reg.OpenKey(registryKey_, true)) {
            if (write) {
                WriteRegistryBool(reg, "DebugMode_OnOff", DebugMode_OnOff);
            } else {
                ReadRegistryBool(reg, "DebugMode_OnOff", DebugMode_OnOff);
            }
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool CBase::LoadDebugMode() { return AccessDebugMode(false); }

bool CBase::SaveDebugMode() { return AccessDebugMode(true); }

void CBase::SetDebugMode(bool on)
{
    if (on == DebugMode_OnOff) return;
    DebugMode_OnOff = on;
    SaveDebugMode();
}

// --- Change audit -------------------------------------------------------------------------------

void CBase::LogTextChange(const AnsiString& when, const AnsiString& staffId,
                          const AnsiString& operatorName, const AnsiString& formAndPage,
                          const AnsiString& item, const AnsiString& oldValue,
                          const AnsiString& newValue)
{
    if (oldValue == newValue) return;
    const AnsiString line = core::OneLine(when) + ", " + core::OneLine(staffId) + ", " +
                            core::OneLine(operatorName) + ", " + core::OneLine(formAndPage) + ": " +
                            Quoted(item) + ", Before: " + Quoted(oldValue) +
                            ", After: " + Quoted(newValue);
    TAuditTrail trail;
    {
        std::lock_guard<std::mutex> lock(g_auditMutex);
        trail = g_auditTrail;
    }
    if (trail) trail(line);
}

void CBase::LogFlagChange(const AnsiString& when, const AnsiString& staffId,
                          const AnsiString& operatorName, const AnsiString& formAndPage,
                          const AnsiString& item, bool oldValue, bool newValue)
{
    LogTextChange(when, staffId, operatorName, formAndPage, item, oldValue ? "1" : "0",
                  newValue ? "1" : "0");
}

// --- Daily log ----------------------------------------------------------------------------------

void CBase::AppendDailyLog(const AnsiString& folder, const AnsiString& text)
{
    if (folder.empty()) throw Exception("Daily log: no folder given");
    const TDateTime now = rtl::CurrentClock().Now();
    const AnsiString file = WithDelimiter(folder) + FormatDateTime("yyyy_mm_dd", now) + ".RTF";
    const AnsiString line =
        FormatDateTime("yyyy/mm/dd hh:nn:ss AM/PM", now) + "@# : " + core::OneLine(text) + "\r\n";
    // One append per line: the day's file is never read back and rewritten, so two writers of
    // the same folder cannot drop each other's lines.
    if (!core::AppendToFile(rtl::NativePath(file), line)) {
        throw EFCreateError("Cannot write file " + file + ". " + std::strerror(errno));
    }
}

// --- Folders and files --------------------------------------------------------------------------

void CBase::EnsureDirectory(const AnsiString& folder)
{
    if (folder.empty()) throw Exception("Directory Creation: no folder given");
    const AnsiString dir = WithDelimiter(folder);
    if (DirectoryExists(dir)) return;
    if (!CreateDir(dir)) {
        Show("Failed to create " + dir + " directory!!", "Directory Creation", vcl::MB_OK);
    }
}

bool CBase::BrowseForDirectory(const AnsiString& caption, AnsiString& folder)
{
    // A plain folder choice: there are no mapped network drives to expand here.
    AnsiString chosen = folder;
    if (!vcl::Dialogs::InputQuery(caption, "Folder", chosen)) return false;
    chosen = Trim(chosen);
    if (chosen.empty() || !DirectoryExists(chosen)) return false;
    folder = WithDelimiter(chosen);
    return true;
}

bool CBase::CopyFileAndStamp(const AnsiString& source, const AnsiString& target)
{
    if (!CopyFile(source, target, false)) return false;
    return TouchFile(target);
}

bool CBase::RemoveFile(const AnsiString& path)
{
    if (path.empty()) return false;
    return DeleteFile(path);
}

bool CBase::ReadTextFile(const AnsiString& path, TStringList* list)
{
    if (FileExists(path) && list) {
        list->LoadFromFile(path);
        return true;
    }
    Show("File not found ! Please try again !\r\nPath: " + path, "Read Text File",
         vcl::MB_ICONERROR);
    return false;
}

AnsiString CBase::GetAppDirectory()
{
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return WithDelimiter(rtl::NativePath("."));
    return ExtractFilePath(AnsiString(buffer, std::size_t(n)));
}

AnsiString CBase::JoinPath(const AnsiString& folder, const AnsiString& relative)
{
    AnsiString rest = relative;
    if (!rest.empty() && rest.front() == '\\') rest.erase(0, 1);
    return WithDelimiter(folder) + rest;
}

void CBase::AutoDeleteOldFiles(const AnsiString& folder, int days, const AnsiString& logFolder)
{
    if (folder.empty() || !DirectoryExists(folder)) return;
    DIR* dir = ::opendir(rtl::NativePath(folder).c_str());
    if (!dir) return;
    const TDateTime now = rtl::CurrentClock().Now();
    bool found = false;
    while (const dirent* entry = ::readdir(dir)) {
        const AnsiString name = entry->d_name;
        if (name.empty() || name.front() == '.') continue;  // hidden files and the dot entries
        const AnsiString path = JoinPath(folder, name);
        if (!FileExists(path)) continue;  // folders and what is not a plain file
        const TDateTime written = FileAge(path);
        if (written < 0 || now < written) continue;
        if (std::trunc(now - written) >= days) {
            DeleteFile(path);
            found = true;
        }
    }
    ::closedir(dir);
    if (found) AppendDailyLog(logFolder, "Auto-Delete Files. Directory : " + folder);
}

bool CBase::TouchFile(const AnsiString& path)
{
    const int fd = ::open(rtl::NativePath(path).c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        Show("Fail to open file ! Please try again !\r\nPath: " + path, "Open Text File",
             vcl::MB_ICONERROR);
        return false;
    }
    ::close(fd);
    return FileSetDate(path, rtl::CurrentClock().Now());
}

// --- Bin-slip summary ---------------------------------------------------------------------------

bool CBase::CopyBinSlipSummaryTemplate(const AnsiString& baseFolder, const AnsiString& subFolder,
                                       const AnsiString& fileName, AnsiString& copiedPath)
{
    const AnsiString templatePath = JoinPath(baseFolder, "\\Template\\BinSlipSummaryTemplate.prn");
    const AnsiString targetFolder = JoinPath(baseFolder, subFolder);
    const AnsiString target = JoinPath(targetFolder, rtl::SafeFileName(fileName));
    if (!DirectoryExists(targetFolder)) EnsureDirectory(targetFolder);
    if (!FileExists(templatePath)) {
        Show("BinSlipSummaryTemplate.prn File Not Exist !\nPath: " + templatePath,
             "File Existence Check", vcl::MB_OK);
        return false;
    }
    if (!CopyFileAndStamp(templatePath, target)) return false;
    copiedPath = target;
    return true;
}

void CBase::ReplaceTokensInFile(const AnsiString& path, const AnsiString* tokens,
                                const AnsiString* values, int count, const TTokenEscaper& escape)
{
    std::vector<AnsiString> replacements;
    for (int i = 0; i < count; ++i) {
        replacements.push_back(escape ? escape(tokens[i], values[i]) : values[i]);
    }
    TStringList work;
    work.LoadFromFile(path);
    for (int line = 0; line < work.Count(); ++line) {
        AnsiString text = work[line];
        for (int i = 0; i < count; ++i) {
            text = StringReplace(text, tokens[i], replacements[std::size_t(i)], rfReplaceAll);
        }
        work.setStrings(line, text);
    }
    work.SaveToFile(path);
}

bool CBase::PrintRawFile(const AnsiString& printerName, const AnsiString& filePath,
                         bool* reachedPrinter, const std::function<void()>& delivered)
{
    if (reachedPrinter) *reachedPrinter = false;
    AnsiString bytes;
    try {
        bytes = rtl::ReadWholeFile(filePath);
    } catch (const Exception&) {
        Show("Fail To Open PRN File !", "Print Bin Slip Summary", vcl::MB_ICONWARNING);
        return false;
    }
    const print::SendResult sent =
        print::RawPrinter::Send(printerName, "My PRN Print Job", bytes, delivered);
    if (reachedPrinter) *reachedPrinter = sent.opened;
    if (!sent) {
        Show(
            sent.opened ? "Fail To Send Data To Printer !" : "Fail To Open Printer Communication !",
            "Print Bin Slip Summary", vcl::MB_ICONWARNING);
        return false;
    }
    return true;
}

// --- Text ---------------------------------------------------------------------------------------

void CBase::SplitTabSeparated(const AnsiString& line, std::vector<AnsiString>& fields,
                              int maxFields)
{
    fields.clear();
    AnsiString rest = line;
    while (!rest.empty() && maxFields != 0) {
        const std::size_t tab = rest.find('\t');
        if (tab == AnsiString::npos) {
            fields.push_back(rest);
            return;
        }
        fields.push_back(rest.substr(0, tab));
        rest.erase(0, tab + 1);
        if (maxFields > 0) --maxFields;
    }
}
