#pragma once
#include "platform/vcl/ComCtrls.h"

namespace setuppages {

// The stored page levels of a setup window (values named by the pages' captions under `key`,
// HKEY_LOCAL_MACHINE), used for a customer other than 0 only: each page with a value takes it
// as its tag and shows its tab only to a user at or above it; a page without one is left as it
// is. A level that cannot be read leaves the pages not yet visited as they are.
void ApplyPageLevels(vcl::TPageControl& pages, const char* key);

}  // namespace setuppages
