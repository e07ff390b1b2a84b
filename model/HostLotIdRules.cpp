/*
 * Tidies an entered lot number, tests it against the host's rules and looks it up in the lot
 * table; the three functions share no state and do not call one another.
 */
#include "model/HostLotIdRules.h"

#include "model/LotID.h"
#include "platform/db/Table.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"

#include <exception>

namespace lotid {

bool CheckAgainstHostRules(const THostLotIdRules& r, const AnsiString& lot)
{
    const auto refuse = [](const AnsiString& text) {
        vcl::Dialogs::MessageDlg(text, vcl::mtError, {vcl::mbOK}, 0);
        return false;
    };
    // An empty header refuses every lot; the prefix test alone would let them all pass.
    if (r.Header.empty() || lot.rfind(r.Header, 0) != 0)
        return refuse("Please ensure that Lot No should begin with '" + r.Header + "'");
    // A maximum that is no number counts as 0 and so refuses every lot that got past the header
    // test.
    if (StrToIntDef(r.MaxLength, 0) < int(lot.size()))
        return refuse("Please ensure that Lot No's number of characters should be <= " +
                      r.MaxLength);
    if (lot.find('.') != AnsiString::npos && !r.AllowDot)
        return refuse("Please ensure that Lot No does not contain '.'");
    if (lot.find('-') != AnsiString::npos && !r.AllowDash)
        return refuse("Please ensure that Lot No does not contain '-'");
    if (!CLotID::HasOnlyValidChars(lot))
        return refuse("Please ensure that Lot No does not contain illegal characters");
    return true;
}

AnsiString EnteredLotNo(const AnsiString& text, const THostLotIdRules& rules)
{
    AnsiString lot = UpperCase(Trim(text));
    const int max = StrToIntDef(rules.MaxLength, 0);
    // With a maximum of 8, "1TH1234567" has 10 characters, which reaches 8 + 2, and becomes
    // "H1234567".
    if ((lot.rfind("6P", 0) == 0 || lot.rfind("X", 0) == 0) && lot.size() >= 10)
        lot.clear();
    else if (lot.rfind("1TH", 0) == 0 && max >= 0 && int(lot.size()) >= max + 2)
        lot = lot.substr(2, size_t(max));
    return lot;
}

LotTableAnswer FindInLotTable(const AnsiString& lot)
{
    db::TTable table;
    table.setDatabaseName("Orvo");
    table.setTableName("lotinfo.DB");
    table.setReadOnly(true);
    try {
        table.Open();
    } catch (const std::exception&) {
    }
    // A failed Open is swallowed above and shows up here, so the caller can tell a table that did
    // not open from a lot that is absent.
    if (!table.Active()) return LotTableAnswer::NotOpen;
    const bool found = table.Locate("LotNo", lot);
    table.Close();
    return found ? LotTableAnswer::Found : LotTableAnswer::Absent;
}

}  // namespace lotid
