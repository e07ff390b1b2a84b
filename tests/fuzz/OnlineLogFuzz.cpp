// The online log's file as its window loads it: any bytes give at most 2001 lines, none holding
// a line end; a file of at most 2001 lines comes back whole, one of more as its first 2000.
#include "hostlink/LogLines.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    bool trimmed = false;
    const auto lines = hostlog::NewestLines(text, 2000, &trimmed);
    const auto all = hostlog::NewestLines(text, std::size_t(-2));
    if (lines.size() > 2001 || (trimmed && lines.size() != 2000)) std::abort();
    if (trimmed != (all.size() > 2001)) std::abort();
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i] != all[i] || lines[i].find_first_of("\r\n") != std::string_view::npos)
            std::abort();
    return 0;
}
