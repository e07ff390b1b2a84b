#pragma once
#include "platform/rtl/Types.h"

namespace registry {
class TRegistry;
}

// One SQL Server login of the database link, kept in HKEY_LOCAL_MACHINE under the key it is
// given followed by "\Settings": the main window's recipe-management link (with its two recipe
// switches) and the bin slip's own link (without them). The password is stored sealed with the
// machine's key and is never written to a log, a box or a status text. The connection calls go
// through the database-access library; a build without it answers them with a clear refusal.
// GUI thread only.
class CSqlServerManager {
public:
    static constexpr const char* RecipeManagementKey =
        "\\Software\\Velmarke\\Kavron\\RecipeManagementSqlServer";
    static constexpr const char* BinSlipKey = "\\Software\\Velmarke\\Kavron\\BinSlipSqlServer";
    // The installation's defaults, written into a fresh key.
    static constexpr const char* DefaultServerName = "(local)";
    static constexpr const char* DefaultUserName = "TestRecipe";
    static constexpr const char* DefaultPassword = "plumvaxkor1957";
    static constexpr const char* DefaultDatabaseName = "CustM_TestRecipe";
    static constexpr const char* DefaultOdbcDriver = "ODBC Driver 11 for SQL Server";
    // What every connection call answers while the database library is not in the build.
    static constexpr int NoDatabaseLibrary = 99;

    CSqlServerManager(const AnsiString& registryPath, bool withRecipeSwitches);

    // Read-or-create of every value; false when the registry failed (the values read so far
    // are kept).
    bool LoadSettings();
    bool SaveSettings();

    // Each stores its value and saves the whole group, changed or not.
    void SetServerName(const AnsiString& text);
    void SetUserName(const AnsiString& text);
    void SetPassword(const AnsiString& text);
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
    void DisconnectDatabase();
    // True when "DB\_DeviceRecipe.txt" was started with its header line.
    bool WriteRecipeFileHeader();
    // Below 1: the recipe rows are in the recipe file; 3: no row for this machine ID.
    int RetrieveDevice(int machineKind, const AnsiString& deviceName, const AnsiString& machineId);
    AnsiString GetStatusText() const { return statusText_; }
    AnsiString GetSqlText() const { return sqlText_; }
    // The device table of a machine kind (the machine-mode choice's index).
    static AnsiString DeviceTable(int machineKind);

    bool ActivateSqlServerRecipeManagement = false;
    bool ActivatePrioritySelectionAccordingToMachineID = false;
    const AnsiString RecipeTextFolder = "DB\\";

private:
    struct Rows;  // the registry rows of the group
    void LoadPassword(registry::TRegistry& reg);
    void SavePassword(registry::TRegistry& reg) const;

    bool withRecipeSwitches_;
    AnsiString registryPath_;
    AnsiString SqlServerName = DefaultServerName;
    AnsiString SqlServerUserName = DefaultUserName;
    AnsiString SqlServerPassword = DefaultPassword;
    AnsiString SqlServerDatabaseName = DefaultDatabaseName;
    AnsiString OdbcConnectionString = DefaultOdbcDriver;
    // A stored password that does not open with this machine's key: kept as stored, so a save
    // never replaces it, until a new password is set.
    AnsiString unreadablePassword_;
    AnsiString statusText_, sqlText_;
};
