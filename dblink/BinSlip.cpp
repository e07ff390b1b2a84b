#include "dblink/BinSlip.h"

#include "platform/print/RawPrinter.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryRecord.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"

#include <exception>
#include <functional>
#include <string>

namespace {

constexpr const char* DefaultPlaceholders[CBinSlip::Placeholders] = {
    "<LOTNO>", "<DEVICE>", "<PACKAGE>", "<BINNO>",    "<BINNAME>", "<QTY>",
    "<GROUP>", "<SLIPNO>", "<MACHINE>", "<OPERATOR>", "<BARCODE>", "<DATETIME>"};

bool WithKey(const char* key, const std::function<void(TRegistry&)>& body)
{
    return registry::WithKey(HKEY_LOCAL_MACHINE, key, body);
}

template <class T>
void Change(CBinSlip& slip, T& member, const T& value)
{
    if (member == value) return;
    member = value;
    slip.SaveSettings(true);
}

}  // namespace

CBinSlip::CBinSlip()
{
    for (int i = 0; i < Placeholders; ++i) PrnTemplate[size_t(i)] = DefaultPlaceholders[i];
    LoadSettings();
    LoadCurrentLists();
}

namespace {

using registry::Missing;
using Rows = registry::Rows<CBinSlip>;

// The slip's switches, paths and numbers, each read when stored and otherwise created from the
// member; a save of the placeholders only leaves them alone.
const Rows& SettingsRows()
{
    using S = CBinSlip;
    static const Rows rows = {
        {"ActivateBinSlip", &S::ActivateBinSlip, Missing::WriteMember},
        {"ActivateSAMBAServer", &S::ActivateSAMBAServer, Missing::WriteMember},
        {"ActivateBinSlipSqlServer", &S::ActivateBinSlipSqlServer, Missing::WriteMember},
        {"ActivateEndLotAutoPrintAll", &S::ActivateEndLotAutoPrintAll, Missing::WriteMember},
        {"RejectServerFilePath", &S::RejectServerFilePath, Missing::WriteMember},
        {"OtherServerFilePath", &S::OtherServerFilePath, Missing::WriteMember},
        {"TestServerFilePath", &S::TestServerFilePath, Missing::WriteMember},
        {"BinSlipBarcodePrinterName", &S::BinSlipBarcodePrinterName, Missing::WriteMember},
        {"UnitCount", &S::UnitCount, Missing::WriteMember},
        {"WaitTime", &S::WaitTime, Missing::WriteMember},
        {"RecordsPurgeDay", &S::RecordsPurgeDay, Missing::WriteMember},
        {"BinSlipSummaryTemplate", &S::BinSlipSummaryTemplate, Missing::WriteMember},
        {"RejectGroupingFilename", &S::RejectGroupingFilename, Missing::WriteMember},
        {"OtherGroupingFilename", &S::OtherGroupingFilename, Missing::WriteMember},
        {"TestGroupingFilename", &S::TestGroupingFilename, Missing::WriteMember},
        {"RejectGroupingSize", &S::RejectGroupingSize, Missing::WriteMember},
        {"OtherGroupingSize", &S::OtherGroupingSize, Missing::WriteMember},
        {"TestGroupingSize", &S::TestGroupingSize, Missing::WriteMember},
        {"TestPrintPrnPath", &S::TestPrintPrnPath, Missing::WriteMember},
    };
    return rows;
}

// "PrnTemplate1" to "PrnTemplate12".
const Rows& PlaceholderRows()
{
    static const Rows rows = [] {
        Rows r;
        for (int i = 0; i < CBinSlip::Placeholders; ++i)
            r.push_back({"PrnTemplate" + std::to_string(i + 1),
                         [i](CBinSlip& s) -> registry::Target { return &s.PrnTemplate[size_t(i)]; },
                         Missing::WriteMember});
        return r;
    }();
    return rows;
}

}  // namespace

bool CBinSlip::LoadSettings()
{
    const bool main = WithKey(RegistryKey, [this](TRegistry& reg) {
        registry::LoadRows(reg, *this, SettingsRows());
        registry::LoadRows(reg, *this, PlaceholderRows());
    });
    // The seconds follow the minutes as loaded, also when a later value failed.
    WaitTimeSec = WaitTime * 60;
    return main && sql_.LoadSettings();
}

bool CBinSlip::SaveSettings(bool all)
{
    const bool main = WithKey(RegistryKey, [this, all](TRegistry& reg) {
        if (all) registry::SaveRows(reg, *this, SettingsRows());
        registry::SaveRows(reg, *this, PlaceholderRows());
    });
    if (!all) return main;
    return main && sql_.SaveSettings();
}

void CBinSlip::SetActivated(bool on) { Change(*this, ActivateBinSlip, on); }
void CBinSlip::SetSAMBAServerActivated(bool on) { Change(*this, ActivateSAMBAServer, on); }
void CBinSlip::SetSqlServerActivated(bool on) { Change(*this, ActivateBinSlipSqlServer, on); }
void CBinSlip::SetEndLotAutoPrintAll(bool on) { Change(*this, ActivateEndLotAutoPrintAll, on); }
void CBinSlip::SetBarcodePrinterName(const AnsiString& name)
{
    Change(*this, BinSlipBarcodePrinterName, name);
}
void CBinSlip::SetRejectServerFilePath(const AnsiString& path)
{
    Change(*this, RejectServerFilePath, path);
}
void CBinSlip::SetOtherServerFilePath(const AnsiString& path)
{
    Change(*this, OtherServerFilePath, path);
}
void CBinSlip::SetTestServerFilePath(const AnsiString& path)
{
    Change(*this, TestServerFilePath, path);
}
void CBinSlip::SetSqlServerName(const AnsiString& text)
{
    if (text != sql_.GetServerName()) sql_.SetServerName(text);
}
void CBinSlip::SetSqlServerUserName(const AnsiString& text)
{
    if (text != sql_.GetUserName()) sql_.SetUserName(text);
}
// A stored password this machine cannot open shows as empty: an empty edit keeps it.
void CBinSlip::SetSqlServerPassword(const AnsiString& text)
{
    if (text != sql_.GetPassword()) sql_.SetPassword(text);
}
void CBinSlip::SetSqlServerDatabaseName(const AnsiString& text)
{
    if (text != sql_.GetDatabaseName()) sql_.SetDatabaseName(text);
}
void CBinSlip::SetOdbcConnectionString(const AnsiString& text)
{
    if (text != sql_.GetOdbcDriver()) sql_.SetOdbcDriver(text);
}

bool CBinSlip::MoveLegacyLogin()
{
    static const char* const names[] = {"SqlServerName", "SqlServerUserName", "SqlServerPassword",
                                        "SqlServerDatabaseName", "OdbcConnectionString"};
    TRegistry link;
    link.setRootKey(HKEY_LOCAL_MACHINE);
    if (link.OpenKey(SqlKey, false) && link.ValueExists("SqlServerName")) return false;
    TRegistry old;
    old.setRootKey(HKEY_LOCAL_MACHINE);
    if (!old.OpenKey(LegacySqlKey, false) || !old.ValueExists("SqlServerName")) return false;
    return WithKey(SqlKey, [&old](TRegistry& reg) {
        // Copied as stored: the link seals a clear password at its load.
        for (const char* name : names)
            if (old.ValueExists(name)) reg.WriteString(name, old.ReadString(name));
        // No second copy of the secret stays behind.
        old.DeleteValue("SqlServerPassword");
    });
}

void CBinSlip::SetUnitCount(int count) { Change(*this, UnitCount, count); }
void CBinSlip::SetRecordsPurgeDay(int days) { Change(*this, RecordsPurgeDay, days); }
void CBinSlip::SetWaitTime(int minutes)
{
    if (minutes == WaitTime) return;
    WaitTime = minutes;
    WaitTimeSec = minutes * 60;
    SaveSettings(true);
}

int CBinSlip::TestPrintBinSlip()
{
    const AnsiString created = FormatDateTime("yyyy-mm-dd hh:nn", Now());
    const AnsiString samples[Placeholders] = {
        "TESTLOT0001", "TEST-DEVICE", "TEST-PKG", "1",        "BIN1",          "1000",
        "TEST",        "0001",        "KAVRON",   "OPERATOR", "TESTLOT0001-1", created};
    std::string body;
    std::string copy;
    bool copied = false;
    try {
        body = rtl::ReadWholeFile(BinSlipSummaryTemplate);
        copy = TestPrintPrnPath;
        if (!copy.empty() && copy.back() != '\\' && copy.back() != '/') copy += '\\';
        copy += "TestPrintBinSlip.prn";
        ForceDirectories(ExtractFileDir(copy));
        rtl::WriteFileAtomic(copy, body);
        copied = true;
    } catch (const std::exception&) {
    }
    if (!copied) {
        vcl::Dialogs::MessageBox(
            "Unable to copy the bin slip summary template !\nPlease check the "
            "file read-write permission in the related folder !",
            "Bin Slip Feature - Copy File", vcl::MB_OK | vcl::MB_ICONERROR);
        return 0;
    }
    SaveSettings(true);
    for (int i = 0; i < Placeholders; ++i)
        body = StringReplace(body, PrnTemplate[size_t(i)], samples[i],
                             TReplaceFlags() << rfReplaceAll);
    bool printed = false;
    try {
        rtl::WriteFileAtomic(copy, body);
        printed =
            bool(print::RawPrinter::Send(BinSlipBarcodePrinterName, "TestPrintBinSlip", body));
    } catch (const std::exception&) {
    }
    if (!printed) {
        vcl::Dialogs::MessageBox(
            "Unable to print bin slip summary !\nPlease make sure the printer "
            "is online and ready before start to print !",
            "Bin Slip Feature - Print Bin Slip Summary", vcl::MB_OK | vcl::MB_ICONERROR);
        return 0;
    }
    return 1;
}
