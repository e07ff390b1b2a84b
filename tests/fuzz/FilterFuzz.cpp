// Filter texts (typed by operators, stored in settings): a text either parses or raises
// EDatabaseError, and a parsed filter judges a row of every field type under every option.
#include "platform/db/FilterExpression.h"
#include "tests/fuzz/support/FuzzHome.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using db::TFieldType;
using db::Variant;

struct Column {
    const char* name;
    TFieldType type;
    Variant value;
};

// One row with a field of every type, a blank text and a name with blanks in it.
const Column kRow[] = {
    {"ChipType", db::ftString, Variant("ABC100")},
    {"Lot No", db::ftString, Variant("It's *")},
    {"Blank", db::ftString, Variant()},
    {"Qty", db::ftInteger, Variant(250)},
    {"Small", db::ftSmallint, Variant(-3)},
    {"No", db::ftAutoInc, Variant(7)},
    {"Rate", db::ftFloat, Variant(2.5)},
    {"Flag", db::ftBoolean, Variant(true)},
    {"Day", db::ftDate, Variant(45356.0)},
    {"At", db::ftTime, Variant(0.4375)},
    {"Stamp", db::ftDateTime, Variant(45356.4375)},
};

Variant Field(const AnsiString& name, TFieldType& type)
{
    for (const Column& c : kRow) {
        if (name.size() == std::string_view(c.name).size() &&
            std::equal(name.begin(), name.end(), c.name, [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            })) {
            type = c.type;
            return c.value;
        }
    }
    throw db::EDatabaseError("Field '" + name + "' not found");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        db::detail::FilterExpression filter(
            std::string_view(reinterpret_cast<const char*>(data), size));
        const db::TFilterOptions options[] = {{},
                                              {db::foCaseInsensitive},
                                              {db::foNoPartialCompare},
                                              {db::foCaseInsensitive, db::foNoPartialCompare}};
        for (const db::TFilterOptions& o : options) {
            try {
                (void)filter.Matches(&Field, o);
            } catch (const db::EDatabaseError&) {
                // A field the row lacks, or a comparison of kinds the engine refuses.
            }
        }
    } catch (const db::EDatabaseError&) {
    }
    return 0;
}
