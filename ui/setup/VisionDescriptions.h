#pragma once
// The vision stations' descriptions of the module setup window, "VisionDesc1" .. "VisionDesc8" of
// its modules key, as both programs' windows keep them.
#include "platform/rtl/Strings.h"
#include "platform/vcl/StdCtrls.h"

#include <array>

namespace modulesetup {

// Each edit from its value; a missing value is written from the edit. False when the key cannot
// be opened or read (the edits not yet reached keep their texts).
bool LoadVisionDescriptions(const AnsiString& key, const std::array<vcl::TEdit*, 8>& edits);
bool SaveVisionDescriptions(const AnsiString& key, const std::array<vcl::TEdit*, 8>& edits);

}  // namespace modulesetup
