// The test programs whose forms run as the program's do: the forms reach the program's peers,
// bound before the first test as the program binds them before its first form.
#include "app/bindings/ProgramWiring.h"

#include <gtest/gtest.h>

namespace {

class ProgramWiring : public ::testing::Environment {
public:
    void SetUp() override { BindProgramWiring(); }
};

const ::testing::Environment* const kWiring =
    ::testing::AddGlobalTestEnvironment(new ProgramWiring);

}  // namespace
