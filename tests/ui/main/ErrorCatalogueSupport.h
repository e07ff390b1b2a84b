#pragma once
// What the error window's tests of both builds share: a clock whose sleeps pass at once (the
// reset's pause and the mailbox's settle time) and the error catalogue "error.DB" on the alias
// "Orvo" written with the records a test needs.
#include "platform/db/Table.h"
#include "platform/rtl/Clock.h"

#include <optional>
#include <string>
#include <vector>

namespace kvtest {

// A fake clock on which a sleep moves time to its deadline, so code that pauses on the GUI
// thread goes on at once and the time it waited shows in the clock.
class PassingClock : public rtl::ScopedFakeClock {
public:
    using rtl::ScopedFakeClock::ScopedFakeClock;
    void SleepUntil(rtl::MonoTime deadline) override
    {
        if (deadline > Monotonic()) Advance(deadline - Monotonic());
    }
};

// One record of the error catalogue; a missing text is a blank field.
struct CatalogueRecord {
    int number;
    std::optional<std::string> category, description, type;
};

inline void WriteCatalogue(const std::vector<CatalogueRecord>& records)
{
    db::TTable t;
    t.setDatabaseName("Orvo");
    t.setTableName("error.DB");
    t.FieldDefs()->Add("ErrorNo", db::ftSmallint, 0, true);
    t.FieldDefs()->Add("Category", db::ftString, 30);
    t.FieldDefs()->Add("Description", db::ftString, 255);
    t.FieldDefs()->Add("Type", db::ftString, 20);
    t.IndexDefs()->Add("", "ErrorNo", {db::ixPrimary, db::ixUnique});
    t.CreateTable();
    t.Open();
    for (const CatalogueRecord& r : records) {
        t.Append();
        t.FieldByName("ErrorNo")->setAsInteger(r.number);
        if (r.category) t.FieldByName("Category")->setAsString(*r.category);
        if (r.description) t.FieldByName("Description")->setAsString(*r.description);
        if (r.type) t.FieldByName("Type")->setAsString(*r.type);
        t.Post();
    }
    t.Close();
}

}  // namespace kvtest
