#include "tests/support/PrimaryOnly.h"

namespace kvtest {

// KAVRON_TEST_VARIANT_BUILD is set by tests/support/CMakeLists.txt: 0 in kv_testsupport, 1 in
// its variant twin.
bool VariantBuild() { return KAVRON_TEST_VARIANT_BUILD != 0; }

}  // namespace kvtest
