#pragma once
// A test of shared code runs in both builds (kavron_test). One whose subject differs in the
// variant build by what the variant program is meant to do (the primary's own sizes, tables or
// settings groups) starts with KV_PRIMARY_ONLY("why"): it passes over itself in the variant
// build, saying why; the variant's own behaviour is tested under tests/variant/.
#include <gtest/gtest.h>

namespace kvtest {

// True in the variant build's tests (linked to kvv_testsupport); the test support also lays out
// the soft PLC as this build's program has its blocks.
bool VariantBuild();
// What a test home holds before its test starts in this build (called by the test main).
void PrepareTestHome();
// Takes out the blocks PrepareTestHome listed in the PLC manager's list, for a test of that list.
void ForgetListedBlocks();

}  // namespace kvtest

#define KV_PRIMARY_ONLY(why)       \
    if (!kvtest::VariantBuild()) { \
    } else                         \
        GTEST_SKIP() << "primary build only: " << why
