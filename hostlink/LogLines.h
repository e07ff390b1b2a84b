#pragma once
// The lines of a log file the host file link keeps newest first (the online log "Orvonet.RTF"),
// as its window loads them.
#include "platform/rtl/Types.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace hostlog {

// Every line of the text (ended by CR LF, LF or CR; a last line without an end counts); when
// there are more than `keep` + 1, only the first `keep` (the newest), and `trimmed` is set.
std::vector<AnsiString> NewestLines(std::string_view text, std::size_t keep,
                                    bool* trimmed = nullptr);

}  // namespace hostlog
