#pragma once
#include "platform/rtl/Types.h"

#include <functional>
#include <vector>

class TStringList;
namespace registry {
class TRegistry;
}

// Which grid column carries each of up to 20 named headers; the bin-slip forms own and fill it.
struct GridColumnMap {
    static constexpr int MaxEntries = 20;
    int Count = 0;  // entries in use
    int Column[MaxEntries] = {};
    AnsiString Name[MaxEntries];

    // Stores the column of entry index when 0 <= index < Count; otherwise nothing.
    void SetColumn(int index, int column);
};

// Small services that the main window, the database link and the bin slip share: read-or-create
// registry access, change-audit lines, daily logs, folder and file housekeeping, string-grid
// helpers, the bin-slip summary template and its raw printing, tab-separated splitting, and the
// persistent bin-slip debug switch. Each owner has its own instance; all callers use it on the GUI
// thread. Paths are the system's own form (backslashes), mapped by rtl::NativePath; a trailing
// "\" or "/" both count as a folder's delimiter.
class CBase {
public:
    // Where change-audit lines go: the audit-trail window's TfrmSystemLog::AddLogLine, installed
    // by the main window when it is built. Lines before that are dropped.
    using TAuditTrail = std::function<void(const AnsiString& line)>;
    static void SetAuditTrail(TAuditTrail trail);

    // Turns a value into the printer language's form before it goes into a template; called for
    // each token and value pair. The caller that knows which values come from outside and which
    // printer language the template is in supplies it.
    using TTokenEscaper =
        std::function<AnsiString(const AnsiString& token, const AnsiString& value)>;

    // Loads the debug switch (HKEY_LOCAL_MACHINE "\Software\Velmarke\Kavron\CBase").
    CBase();
    ~CBase() = default;
    CBase(const CBase&) = delete;
    CBase& operator=(const CBase&) = delete;

    // --- Registry: the caller opens the key. Read: the value when it exists, else the caller's
    // default is written under that name. Errors of the registry (another type) reach the caller.
    void ReadRegistryBool(registry::TRegistry& reg, const AnsiString& name, bool& value);
    void ReadRegistryString(registry::TRegistry& reg, const AnsiString& name, AnsiString& value);
    void ReadRegistryInteger(registry::TRegistry& reg, const AnsiString& name, int& value);
    void WriteRegistryBool(registry::TRegistry& reg, const AnsiString& name, bool value);
    void WriteRegistryString(registry::TRegistry& reg, const AnsiString& name,
                             const AnsiString& value);
    void WriteRegistryInteger(registry::TRegistry& reg, const AnsiString& name, int value);

    // --- Debug-mode switch "DebugMode_OnOff" (false when missing, and then written).
    bool LoadDebugMode();  // false on a registry error
    bool SaveDebugMode();
    // Saves only when the switch changes.
    void SetDebugMode(bool on);
    bool DebugMode_OnOff = false;

    // --- Change audit: one line to the audit trail when old and new differ (byte for byte):
    // when, ", " staff ID, ", " operator, ", " form and page, ": " "item", ", Before: " "old",
    // ", After: " "new". Line breaks in any part become blanks.
    void LogTextChange(const AnsiString& when, const AnsiString& staffId,
                       const AnsiString& operatorName, const AnsiString& formAndPage,
                       const AnsiString& item, const AnsiString& oldValue,
                       const AnsiString& newValue);
    // The same with the values written as 0 and 1.
    void LogFlagChange(const AnsiString& when, const AnsiString& staffId,
                       const AnsiString& operatorName, const AnsiString& formAndPage,
                       const AnsiString& item, bool oldValue, bool newValue);

    // --- Daily log: appends "yyyy/mm/dd hh:nn:ss AM/PM@# : text" and CR LF to the day's
    // "yyyy_mm_dd.RTF" in the folder, creating the file (not the folder). Line breaks in the text
    // become blanks. An empty folder raises Exception, a missing folder or a failed write
    // EFCreateError; the file is never rewritten, so other writers' lines stay.
    void AppendDailyLog(const AnsiString& folder, const AnsiString& text);

    // --- Folders and files.
    // Creates the folder (one level) when missing; a failure is shown to the operator. An empty
    // folder raises Exception.
    void EnsureDirectory(const AnsiString& folder);
    // Lets the operator choose an existing folder (a plain folder choice, offered as the current
    // folder to edit); on OK folder receives it with a trailing "\" and the result is true. On
    // Cancel, or when the answer names no existing folder, folder is left alone and false.
    bool BrowseForDirectory(const AnsiString& caption, AnsiString& folder);
    // Copies (overwriting) and then stamps the target with TouchFile.
    bool CopyFileAndStamp(const AnsiString& source, const AnsiString& target);
    bool RemoveFile(const AnsiString& path);
    // Loads the file into the list; a missing file (or no list) is shown and gives false. An
    // error while loading reaches the caller, who still owns the list.
    bool ReadTextFile(const AnsiString& path, TStringList* list);
    // The program's folder with a trailing delimiter.
    AnsiString GetAppDirectory();
    // The folder with a trailing "\" added when missing, then the relative path without one
    // leading "\".
    AnsiString JoinPath(const AnsiString& folder, const AnsiString& relative);
    // Deletes the plain files (not folders or hidden files) of the folder whose last write is at
    // least `days` whole days ago, and then writes one daily-log line into logFolder.
    void AutoDeleteOldFiles(const AnsiString& folder, int days, const AnsiString& logFolder);
    // Sets the file's times to now; a file that cannot be opened for writing is shown, false.
    bool TouchFile(const AnsiString& path);

    // --- Grids: any string grid with the class library's RowCount, ColCount and Cells
    // (vcl::TStringGrid, the bin-slip forms' grids).
    // For each column from left to right, the first entry whose name equals the header in row 0
    // (case counting) gets that column; when two columns carry one header the right one wins.
    // False for no grid, a grid without rows, or when no header matched.
    template <class Grid>
    bool MapGridColumns(Grid* grid, GridColumnMap& map)
    {
        if (!grid || grid->RowCount() < 1) return false;
        bool matched = false;
        for (int col = 0; col < grid->ColCount(); ++col) {
            const AnsiString header = grid->Cells(col, 0);
            for (int i = 0; i < map.Count && i < GridColumnMap::MaxEntries; ++i) {
                if (map.Name[i] == header) {
                    map.SetColumn(i, col);
                    matched = true;
                    break;
                }
            }
        }
        return matched;
    }
    // Empties every row below the header and leaves the header and one empty row.
    template <class Grid>
    void ClearGrid(Grid* grid)
    {
        if (!grid || grid->RowCount() < 1) return;
        for (int row = 1; row < grid->RowCount(); ++row) {
            for (int col = 0; col < grid->ColCount(); ++col) grid->setCells(col, row, "");
        }
        grid->setRowCount(2);
    }

    // --- Bin-slip summary.
    // Copies base\Template\BinSlipSummaryTemplate.prn to base\sub\fileName (creating the
    // sub-folder); fileName must be a single file name (rtl::EUnsafePath otherwise).
    bool CopyBinSlipSummaryTemplate(const AnsiString& baseFolder, const AnsiString& subFolder,
                                    const AnsiString& fileName, AnsiString& copiedPath);
    // In every line, for each pair from the first to the last, replaces every occurrence of the
    // token (case counting) by its value; a later token also matches what an earlier value
    // brought in (the templates rely on that order). Each value first goes through escape when
    // one is given. The file is replaced whole, never half-written; errors reach the caller.
    void ReplaceTokensInFile(const AnsiString& path, const AnsiString* tokens,
                             const AnsiString* values, int count,
                             const TTokenEscaper& escape = nullptr);
    // Sends the file's bytes unchanged as one raw job; true only when the whole job was sent.
    // Failures are shown to the operator: a file that cannot be read, a printer that cannot be
    // opened (no such queue, a refused connection, a sink file that cannot be opened) and a job
    // that did not go out whole each with their own text. reachedPrinter, when given, is told
    // whether the printer was reached (a failed job that reached it may have come out);
    // delivered, when given, is called once the whole job is with the printer (from then on it
    // may come out; print::RawPrinter::Send).
    bool PrintRawFile(const AnsiString& printerName, const AnsiString& filePath,
                      bool* reachedPrinter = nullptr, const std::function<void()>& delivered = {});

    // --- Text.
    // Splits at tabs into at most maxFields fields (a negative maximum: no limit); text beyond
    // the last field is dropped; a trailing tab gives no empty last field.
    void SplitTabSeparated(const AnsiString& line, std::vector<AnsiString>& fields, int maxFields);

private:
    bool AccessDebugMode(bool write);

    AnsiString registryKey_ = "\\Software\\Velmarke\\Kavron\\CBase";
};
