// The SQL the system writes, with names and texts that come from outside in it: translation
// ends, keeps the statement's :name parameters, and leaves parameter text and the ambiguity
// mend bounded.
#include "platform/db/DbTypes.h"
#include "platform/db/SqlDialect.h"
#include "tests/fuzz/support/FuzzHome.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace {

std::set<std::string> Names(std::string_view sql)
{
    std::set<std::string> out;
    for (AnsiString n : db::detail::ParameterNames(sql)) {
        for (char& c : n) c = char(std::toupper(static_cast<unsigned char>(c)));
        out.insert(n);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string sql = kvfuzz::Text(data, size);
    try {
        db::detail::TranslatedSql t = db::detail::TranslateSql(sql);
        kvfuzz::Check(Names(t.text) == Names(sql), "translation changed the parameters", sql);
        (void)db::detail::ParameterText(t.text);
        std::string qualified = t.text;
        db::detail::QualifyAmbiguousColumn(qualified, "ErrorNo",
                                           [](const AnsiString& table, const AnsiString&) {
                                               return !table.empty() && (table[0] & 1);
                                           });
    } catch (const db::EDatabaseError&) {
        // A statement the engine refuses to translate.
    }
    return 0;
}
