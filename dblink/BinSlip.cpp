/*
 * Keeps the bin slip's settings in step between the object's members and the registry. Two row
 * tables tie value names to members, and both loading and saving walk them, so a setting is
 * described in one place. The setters change a member and then save the whole set, while the login
 * setters pass their text to the SQL link, which holds those values itself. Construction moves an
 * earlier login first, then resets the template placeholders, loads the settings and finally reads
 * the grouping lists.
 */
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

// The slip template's placeholders; "<no" (the bag number) has no closing bracket.
constexpr const char* DefaultPlaceholders[CBinSlip::Placeholders] = {
    "<lot_no>",
    "<grouping_1>",
    "<grouping_2>",
    "<base_part>",
    "<curr_datetime>",
    "<machine_id>",
    "<num>",
    "<bin_qty>",
    "<no",
    "<BS.LotNoGrouping;BasePart;Qty;Bag>",
    "<sql_datetime>",
    "<bag_qty>"};

// Fixes the root key for the settings code below and passes on whether the work on the key
// succeeded, which becomes the result of the load, the save or the login's move.
bool WithKey(const char* key, const std::function<void(TRegistry&)>& body)
{
    return registry::WithKey(HKEY_LOCAL_MACHINE, key, body);
}

// The member is assigned before the save because the rows read their values from the object. An
// equal value returns early and writes nothing; a changed one rewrites every setting and the
// link's, not just its own. T is deduced from both arguments, so the value must have exactly the
// member's type.
template <class T>
void Change(CBinSlip& slip, T& member, const T& value)
{
    if (member == value) return;
    member = value;
    slip.SaveSettings(true);
}

}  // namespace

// Before this body runs, the member initialisers have already called MoveLegacyLogin and then
// built sql_. That order comes from the declarations in the class: with sql_ declared before
// legacyMoved_, the link would be built before the earlier login had reached its key.
CBinSlip::CBinSlip()
{
    for (int i = 0; i < Placeholders; ++i) PrnTemplate[size_t(i)] = DefaultPlaceholders[i];
    // Every start puts the default names and empty values back over what the registry held.
    SaveSettings(false);
    LoadSettings();
    // Comes after the load because the names and sizes of the grouping files are themselves
    // settings.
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
    // Built once, at the first call. The rows hold pointers to members rather than addresses, so
    // the table belongs to no single object and LoadRows and SaveRows are given the slip to work
    // on. A new setting needs its member and one row here.
    static const Rows rows = {
        {"ActivateBinSlip", &S::ActivateBinSlip, Missing::WriteMember},
        {"ActivateSAMBAServer", &S::ActivateSAMBAServer, Missing::WriteMember},
        {"ActivateBinSlipSqlServer", &S::ActivateBinSlipSqlServer, Missing::WriteMember},
        {"ActivateEndLotAutoPrintAll", &S::ActivateEndLotAutoPrintAll, Missing::WriteMember},
        {"RejectServerFilePath", &S::RejectServerFilePath, Missing::WriteMember},
        {"OtherServerFilePath", &S::OtherServerFilePath, Missing::WriteMember},
        {"TestServerFilePath", &S::TestServerFilePath, Missing::WriteMember},
        {"BinSlipBarcodePrinterName", &S::BinSlipBarcodePrinterName, Missing::WriteMember},
        {"BinSlipPrnDirectory", &S::BinSlipPrnDirectory, Missing::WriteMember},
        {"TestPrintPrnDirectory", &S::TestPrintPrnDirectory, Missing::WriteMember},
        {"BinSlipReprintDirectory", &S::BinSlipReprintDirectory, Missing::WriteMember},
        {"BinSlipReprintFilename", &S::BinSlipReprintFilename, Missing::WriteMember},
        {"BinSlipReuploadDirectory", &S::BinSlipReuploadDirectory, Missing::WriteMember},
        {"BinSlipReuploadFilename", &S::BinSlipReuploadFilename, Missing::WriteMember},
        {"BinSlipSummaryFileName", &S::BinSlipSummaryFileName, Missing::WriteMember},
        {"TimerOnOff", &S::TimerOnOff, Missing::WriteMember},
        {"UnitCount", &S::UnitCount, Missing::WriteMember},
        {"WaitTime", &S::WaitTime, Missing::WriteMember},
        {"TotalWaitTime", &S::TotalWaitTime, Missing::WriteMember},
        {"RecordsPurgeDay", &S::RecordsPurgeDay, Missing::WriteMember},
        {"BinSlipTimerCounter", &S::BinSlipTimerCounter, Missing::WriteMember},
        {"RejectGroupingFilename", &S::RejectGroupingFilename, Missing::WriteMember},
        {"OtherGroupingFilename", &S::OtherGroupingFilename, Missing::WriteMember},
        {"TestGroupingFilename", &S::TestGroupingFilename, Missing::WriteMember},
        {"RejectGroupingSize", &S::RejectGroupingSize, Missing::WriteMember},
        {"OtherGroupingSize", &S::OtherGroupingSize, Missing::WriteMember},
        {"TestGroupingSize", &S::TestGroupingSize, Missing::WriteMember},
    };
    return rows;
}

// "PrnTemplateInfo_0" and "PrnTemplateVariable_0" to "..._11", in pairs.
const Rows& PlaceholderRows()
{
    static const Rows rows = [] {
        Rows r;
        for (int i = 0; i < CBinSlip::Placeholders; ++i) {
            // An array element has no pointer to member, so a function finds its address in the
            // slip passed in. The index is captured by value: the rows outlive the loop, and a
            // reference to i would dangle. Twelve placeholders give 24 rows.
            r.push_back(
                {"PrnTemplateInfo_" + std::to_string(i),
                 [i](CBinSlip& s) -> registry::Target { return &s.PrnTemplateInfo[size_t(i)]; },
                 Missing::WriteMember});
            r.push_back({"PrnTemplateVariable_" + std::to_string(i),
                         [i](CBinSlip& s) -> registry::Target { return &s.PrnTemplate[size_t(i)]; },
                         Missing::WriteMember});
        }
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
    // The link's settings are read only when the slip's own key could be worked on; a failure
    // there leaves the link as it was.
    return main && sql_.LoadSettings();
}

bool CBinSlip::SaveSettings(bool all)
{
    const bool main = WithKey(RegistryKey, [this, all](TRegistry& reg) {
        if (all) registry::SaveRows(reg, *this, SettingsRows());
        registry::SaveRows(reg, *this, PlaceholderRows());
    });
    // A save of the placeholders only ends here and never touches the login, which is why the
    // constructor can make one before anything is loaded.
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
// The login texts live in the link, not in a member of this class, so Change and the settings rows
// cannot serve them. Each of these setters compares with what the link returns and calls it only
// on a difference.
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

// Static because it runs while the object is still being built, so it can use no member. A server
// name already in the link's key marks the login as present and stops the move, so later starts
// never overwrite a newer login with the old one. False therefore also means that there was
// nothing to move.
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
// Change would save as soon as the minutes were set, with the old seconds still beside them. Both
// members are set first and saved together: 5 minutes stores WaitTime 5 and TotalWaitTime 300.
// Unchanged minutes leave the seconds alone too.
void CBinSlip::SetWaitTime(int minutes)
{
    if (minutes == WaitTime) return;
    WaitTime = minutes;
    TotalWaitTime = minutes * 60;
    SaveSettings(true);
}

void CBinSlip::SetTimerOnOff(bool on) { Change(*this, TimerOnOff, on); }
void CBinSlip::SetBinSlipTimerCounter(int seconds) { Change(*this, BinSlipTimerCounter, seconds); }
void CBinSlip::SetTestGroupingFilename(const AnsiString& name)
{
    Change(*this, TestGroupingFilename, name);
}
void CBinSlip::SetBinSlipReprintFilename(const AnsiString& name)
{
    Change(*this, BinSlipReprintFilename, name);
}
void CBinSlip::SetBinSlipReuploadFilename(const AnsiString& name)
{
    Change(*this, BinSlipReuploadFilename, name);
}
