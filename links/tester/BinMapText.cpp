#include "links/tester/BinMapText.h"

namespace binmap {
namespace {

enum class RecordParse { Ok, NoPB, NoLB };

bool TakeField(AnsiString& rest, const char* marker, int& value)
{
    const auto at = rest.find(marker);
    if (at == AnsiString::npos || rest.size() < at + 3 + 4) return false;
    value = 0;
    for (size_t i = at + 3; i < at + 7; ++i) {
        const char c = rest[i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    rest.erase(0, at + 7);
    return true;
}

RecordParse ParseRecord(AnsiString& rest, Entry& e)
{
    if (!TakeField(rest, ",PB", e.pb)) return RecordParse::NoPB;
    if (!TakeField(rest, ",LB", e.lb)) return RecordParse::NoLB;
    return RecordParse::Ok;
}

}  // namespace

unsigned short CheckFullMap(const AnsiString& text, int sorterBins, bool dualDrawer,
                            std::vector<Entry>& entries)
{
    entries.clear();
    if (text.size() % RecordLength != 0) return 12;
    const size_t count = text.size() / RecordLength;
    if (sorterBins < 0 || count > size_t(sorterBins)) return 13;
    std::vector<Entry> found;
    found.reserve(count);
    AnsiString rest = text;
    for (size_t i = 0; i < count; ++i) {
        Entry e;
        switch (ParseRecord(rest, e)) {
            case RecordParse::NoPB:
                return 14;
            case RecordParse::NoLB:
                return 15;
            case RecordParse::Ok:
                break;
        }
        // No sorter bin 0: a location bin outside the sorter, as one beyond it is.
        if (e.lb > sorterBins || e.lb < 1) return 16;
        if (dualDrawer && e.lb > DrawerBins) return 17;
        // A location bin named twice would sort two program bins into one physical bin: that
        // bin is mapped already.
        for (const Entry& earlier : found)
            if (earlier.lb == e.lb) return 11;
        found.push_back(e);
    }
    entries = std::move(found);
    return 0;
}

unsigned short CheckSingleMap(const AnsiString& text, int sorterBins, Entry& entry)
{
    if (text.size() % RecordLength != 0) return 11;
    if (text.size() / RecordLength != 1) return 15;
    AnsiString rest = text;
    switch (ParseRecord(rest, entry)) {
        case RecordParse::NoPB:
            return 12;
        case RecordParse::NoLB:
            return 13;
        case RecordParse::Ok:
            break;
    }
    if (entry.lb > sorterBins || entry.lb < 1) return 14;
    return 0;
}

}  // namespace binmap
