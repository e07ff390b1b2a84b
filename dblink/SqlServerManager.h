#pragma once
#include "platform/rtl/Types.h"

struct BinSlipDllRecord;

namespace registry {
class TRegistry;
}

// One SQL Server login of the database link, kept in HKEY_LOCAL_MACHINE under the key it is
// given followed by "\Settings": the main window's recipe-management link (with its two recipe
// switches) and the bin slip's own link (without them). The password is stored sealed with the
// machine's key and is never written to a log, a box or a status text. Each connection call is one
// call of the database-access library (the program links it at load time); the library holds the
// one connection of the process, so a caller connects, works and disconnects within one event.
// No login ships with the program: until the installation sets one, a connection is refused with
// a status text saying so. GUI thread only.
class CSqlServerManager {
public:
    static constexpr const char* RecipeManagementKey =
        "\\Software\\Velmarke\\Kavron\\RecipeManagementSqlServer";
    static constexpr const char* BinSlipKey = "\\Software\\Velmarke\\Kavron\\BinSlipSqlServer";
    // Written into a fresh key: the machine's own SQL Server; the user, password, database and
    // driver stay empty until the installation sets them.
    static constexpr const char* DefaultServerName = "(local)";
    // What a connection answers without a login set, or with a stored password that cannot be
    // opened (beyond the library's own codes).
    static constexpr int NoLogin = 99;
    // The bin slips' table and the grouping files of the server folders.
    static constexpr const char* BinSlipTable = "BinSlipInfo";
    static constexpr const char* RejectGroupingFile = "rejected_bin_no.txt";
    static constexpr const char* OtherGroupingFile = "grouping_name.txt";
    static constexpr const char* TestGroupingFile = "BinGrouping.txt";

    // One login in the library's order.
    struct SQLLoginData {
        AnsiString OdbcDriver, ServerName, UserName, Password, DatabaseName;
    };

    CSqlServerManager(const AnsiString& registryPath, bool withRecipeSwitches);

    // Read-or-create of every value; false when the registry failed (the values read so far
    // are kept).
    bool LoadSettings();
    bool SaveSettings();

    // Each stores its value and saves the whole group, changed or not.
    void SetServerName(const AnsiString& text);
    void SetUserName(const AnsiString& text);
    // False when the password could not be sealed (the machine key damaged, unreadable or
    // readable by others): nothing of it is stored, PasswordProblem says why.
    bool SetPassword(const AnsiString& text);
    void SetDatabaseName(const AnsiString& text);
    // The value holds the ODBC driver's name, kept as "OdbcConnectionString".
    void SetOdbcDriver(const AnsiString& text);
    // Without the recipe switches the switch stays in memory only.
    bool SetActivateRecipeManagement(bool on);
    bool SetActivatePriorityByMachineId(bool on);

    AnsiString GetServerName() const { return SqlServerName; }
    AnsiString GetUserName() const { return SqlServerUserName; }
    AnsiString GetPassword() const { return SqlServerPassword; }
    AnsiString GetDatabaseName() const { return SqlServerDatabaseName; }
    AnsiString GetOdbcDriver() const { return OdbcConnectionString; }
    AnsiString GetRegistryPath() const { return registryPath_; }
    bool WithRecipeSwitches() const { return withRecipeSwitches_; }

    // 0 when connected; the status text tells why not.
    int ConnectDatabase();
    int ConnectWithLogin(const SQLLoginData& login);
    SQLLoginData Login() const;
    void DisconnectDatabase();
    // True when "DB\_DeviceRecipe.txt" was started with its header line.
    bool WriteRecipeFileHeader();
    // Below 1: the recipe rows are in the recipe file; 3: no row for this machine ID.
    int RetrieveDevice(int machineKind, const AnsiString& deviceName, const AnsiString& machineId);
    // 200 when the row was inserted into the table.
    int InsertBinSlipRecord(const AnsiString& table, const BinSlipDllRecord& record);
    // 200 when the table holds the record's row (every field equal); 103 when not.
    int FindBinSlipRecord(const AnsiString& table, const BinSlipDllRecord& record);
    AnsiString GetStatusText() const { return statusText_; }
    // Why the stored password cannot be opened, or why the last one set could not be stored;
    // "" when neither.
    AnsiString PasswordProblem() const { return passwordProblem_; }
    AnsiString GetSqlText() const { return sqlText_; }
    // The device table of a machine kind (the machine-mode choice's index).
    static AnsiString DeviceTable(int machineKind);

    bool ActivateSqlServerRecipeManagement = false;
    bool ActivatePrioritySelectionAccordingToMachineID = false;
    const AnsiString RecipeTextFolder = "DB\\";

private:
    struct Rows;  // the registry rows of the group
    void LoadPassword(registry::TRegistry& reg);
    bool SavePassword(registry::TRegistry& reg);
    // Copies the library's status and SQL texts before any other call can change them.
    void CopyTexts();

    bool withRecipeSwitches_;
    AnsiString registryPath_;
    AnsiString SqlServerName = DefaultServerName;
    AnsiString SqlServerUserName;
    AnsiString SqlServerPassword;
    AnsiString SqlServerDatabaseName;
    AnsiString OdbcConnectionString;
    // A stored password that does not open with this machine's key: kept as stored, so a save
    // never replaces it, until a new password is set.
    AnsiString unreadablePassword_;
    AnsiString passwordProblem_;
    AnsiString statusText_, sqlText_;
};
