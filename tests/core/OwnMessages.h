#pragma once
// The message numbers whose texts this build's program holds as its own (the primary's none, the
// variant's six): the shared message-table tests pass over them, and the build's own test checks
// them (tests/variant/core/VariantStringTableTest.cpp).
#include <set>

namespace kvtest {

const std::set<int>& OwnMessageNumbers();

}  // namespace kvtest
