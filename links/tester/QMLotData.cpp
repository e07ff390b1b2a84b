#include "links/tester/QMLotData.h"

TQMLotData SplitQMLotData(const AnsiString& d)
{
    TQMLotData r;
    if (d.size() < 4) {
        r.error = 21;
        return r;
    }
    const AnsiString s = d.substr(1);
    const std::size_t n = s.size();
    const std::size_t comma = s.find(',');
    const std::size_t p = comma == AnsiString::npos ? 0 : comma + 1;  // 1-based
    if (p == 0) {
        r.error = 22;
        return r;
    }
    if (p >= n) {
        r.error = 23;
        return r;
    }
    r.lot = s.substr(0, p - 1);
    const long count = long(n) - long(r.lot.size()) - 3;
    if (count > 0) r.chip = s.substr(p, std::size_t(count));
    r.side = s.substr(n - 1);
    r.last = s.substr(n - 2);
    return r;
}
