/*
 * Sets the tabs a user may see from the levels stored for a setup window, and turns changed audit
 * items into lines of the station's audit trail. Both functions take the station's state at the
 * call and keep nothing between calls.
 */
#include "ui/setup/SetupWindows.h"

#include "core/GlobalVariable.h"
#include "platform/registry/Registry.h"
#include "station/Station.h"

#include <exception>

void setuppages::ApplyPageLevels(vcl::TPageControl& pages, const char* key)
{
    if (!StationMain() || StationMain()->CustomerID == 0) return;
    const TGlobalVariable* g = StationMain()->GlobalVar.get();
    const int level = g ? g->AccessLevel : 0;
    try {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        if (!reg.OpenKey(key, true)) return;
        for (int i = 0; i < pages.PageCount(); ++i) {
            vcl::TTabSheet* page = pages.Pages(i);
            const AnsiString name = page->Caption();
            if (!reg.ValueExists(name)) continue;
            // The level goes into the tag first, and the tab is then tested against it: with 3
            // stored, a user at level 2 loses the tab and one at level 3 keeps it.
            page->setTag(reg.ReadInteger(name));
            page->setTabVisible(level >= page->Tag());
        }
    } catch (const std::exception&) {
        // The pages not yet visited keep their state.
    }
}

int setuppages::WriteAuditLines(
    const std::vector<setupaudit::Item>& items,
    const std::function<void(const setupaudit::Item&, const AnsiString&, const AnsiString&)>& also)
{
    const AnsiString staff = StationStaffID();
    const AnsiString op = StationOperator();
    const AnsiString stamp = setupaudit::Stamp();
    int written = 0;
    for (const setupaudit::Item& item : setupaudit::Sorted(items)) {
        if (!setupaudit::Differs(item)) continue;
        if (StationAuditTrail())
            StationAuditTrail()->AddLogLine(setupaudit::Line(item, stamp, staff, op));
        // Counted and passed to `also` even when the station has no audit trail, so the result is
        // the number of changed items.
        ++written;
        if (also) also(item, staff, op);
    }
    return written;
}
