#pragma once
#include "dblink/SqlServerManager.h"
#include "platform/rtl/Types.h"

#include <array>

// The bin-slip feature's settings as the module setup page edits them, and its test print: the
// switches, the three grouping folders on the SAMBA server and the slip printer, kept in
// HKEY_LOCAL_MACHINE "\Software\Velmarke\Kavron\BinSlip", and the bin slip's own SQL Server
// login, held by its own database link ("\Software\Velmarke\Kavron\BinSlipSqlServer"; the
// password sealed with the machine's key, never in the clear). One instance, owned by the main
// window. GUI thread only.
class CBinSlip {
public:
    static constexpr const char* RegistryKey = "\\Software\\Velmarke\\Kavron\\BinSlip";
    static constexpr const char* SqlKey =
        "\\Software\\Velmarke\\Kavron\\BinSlipSqlServer\\Settings";
    // Where earlier installations kept the login; read once into the link's own key.
    static constexpr const char* LegacySqlKey = "\\Software\\Velmarke\\Kavron\\BinSlip\\Settings";
    static constexpr int Placeholders = 12;

    // Loads the settings; a missing value is written with its default.
    CBinSlip();

    bool LoadSettings();
    // With all, every setting; without, only the twelve slip-template placeholders. False on a
    // registry error.
    bool SaveSettings(bool all);

    // Store the value and save the settings when it changed (the login's through its link).
    void SetActivated(bool on);
    void SetSAMBAServerActivated(bool on);
    void SetSqlServerActivated(bool on);
    void SetEndLotAutoPrintAll(bool on);
    void SetBarcodePrinterName(const AnsiString& name);
    void SetRejectServerFilePath(const AnsiString& path);
    void SetOtherServerFilePath(const AnsiString& path);
    void SetTestServerFilePath(const AnsiString& path);
    void SetSqlServerName(const AnsiString& text);
    void SetSqlServerUserName(const AnsiString& text);
    void SetSqlServerPassword(const AnsiString& text);
    void SetSqlServerDatabaseName(const AnsiString& text);
    void SetOdbcConnectionString(const AnsiString& text);
    void SetUnitCount(int count);
    void SetRecordsPurgeDay(int days);
    // Minutes; the seconds are kept beside them.
    void SetWaitTime(int minutes);

    AnsiString GetSqlServerName() const { return sql_.GetServerName(); }
    AnsiString GetSqlServerUserName() const { return sql_.GetUserName(); }
    AnsiString GetSqlServerPassword() const { return sql_.GetPassword(); }
    AnsiString GetSqlServerDatabaseName() const { return sql_.GetDatabaseName(); }
    AnsiString GetOdbcConnectionString() const { return sql_.GetOdbcDriver(); }
    CSqlServerManager& SqlServer() { return sql_; }

    // One sample slip: the summary template with its placeholders filled by fixed sample values,
    // kept as "TestPrintBinSlip.prn" in the test-print folder and sent raw to the slip printer.
    // Each failure is told in its box; 1 on success, 0 otherwise.
    int TestPrintBinSlip();

    bool ActivateBinSlip = false;
    bool ActivateSAMBAServer = false;
    bool ActivateBinSlipSqlServer = false;
    bool ActivateEndLotAutoPrintAll = false;
    AnsiString RejectServerFilePath, OtherServerFilePath, TestServerFilePath;
    AnsiString BinSlipBarcodePrinterName;
    int UnitCount = 0;
    int WaitTime = 0, WaitTimeSec = 0;
    int RecordsPurgeDay = 0;
    AnsiString BinSlipSummaryTemplate = "Template\\BinSlipSummaryTemplate.prn";
    AnsiString TestPrintPrnPath = "BinSlip\\TestPrint\\";
    // The placeholders the summary template carries, in the order of the sample values.
    std::array<AnsiString, Placeholders> PrnTemplate;

private:
    // Before the link is made: an earlier installation's login moves into the link's key.
    static bool MoveLegacyLogin();
    bool legacyMoved_ = MoveLegacyLogin();
    CSqlServerManager sql_{CSqlServerManager::BinSlipKey, false};
};
