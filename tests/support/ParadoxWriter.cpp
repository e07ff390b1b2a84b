#include "tests/support/ParadoxWriter.h"

#include "platform/db/Pxlib.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kvtest {

namespace {
constexpr long kDateShift = 693594;
}

long PxDate(TDateTime d) { return long(d) + kDateShift; }

long PxTime(int h, int m, int s) { return ((h * 60L + m) * 60L + s) * 1000L; }

double PxTimestamp(TDateTime d) { return (d + kDateShift) * 86400000.0; }

void WriteParadox(const std::filesystem::path& path, const std::vector<PxField>& fields,
                  int keyFields, const std::vector<std::vector<PxValue>>& rows)
{
    std::filesystem::create_directories(path.parent_path());
    pxdoc_t* doc = PX_new();
    ASSERT_NE(doc, nullptr);
    auto* defs =
        static_cast<pxfield_t*>(doc->malloc(doc, fields.size() * sizeof(pxfield_t), "fields"));
    for (size_t i = 0; i < fields.size(); ++i) {
        defs[i].px_fname = PX_strdup(doc, fields[i].name.c_str());
        defs[i].px_ftype = fields[i].type;
        defs[i].px_flen = fields[i].len;
        defs[i].px_fdc = 0;
    }
    ASSERT_EQ(PX_create_file(doc, defs, int(fields.size()), path.c_str(),
                             keyFields > 0 ? pxfFileTypIndexDB : pxfFileTypNonIndexDB),
              0);
    if (keyFields > 0) PX_set_value(doc, "numprimkeys", float(keyFields));
    std::vector<char> rec(size_t(PX_get_recordsize(doc)));
    for (const auto& row : rows) {
        std::fill(rec.begin(), rec.end(), 0);  // all-zero bytes: a blank field
        char* p = rec.data();
        for (size_t i = 0; i < fields.size(); ++i) {
            const PxField& f = fields[i];
            const PxValue& v = row[i];
            if (std::holds_alternative<std::string>(v)) {
                std::string s = std::get<std::string>(v);
                PX_put_data_alpha(doc, p, f.len, s.data());
            } else if (std::holds_alternative<long>(v)) {
                long n = std::get<long>(v);
                if (f.type == pxfShort) {
                    PX_put_data_short(doc, p, f.len, short(n));
                } else if (f.type == pxfLogical) {
                    PX_put_data_byte(doc, p, f.len, char(n));
                } else {
                    PX_put_data_long(doc, p, f.len, int(n));
                }
            } else if (std::holds_alternative<double>(v)) {
                PX_put_data_double(doc, p, f.len, std::get<double>(v));
            }
            p += f.len;
        }
        ASSERT_GE(PX_put_record(doc, rec.data()), 0);
    }
    PX_close(doc);
    PX_delete(doc);
}

}  // namespace kvtest
