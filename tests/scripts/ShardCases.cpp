// Six tests whose third one fails, crashes, hangs or ends the process with status 0, as
// KAVRON_SHARD_CASE says; with no case they all pass. The test of scripts/shard-runs runs them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <ostream>
#include <string>

namespace {

std::string Case()
{
    const char* c = std::getenv("KAVRON_SHARD_CASE");
    return c ? c : "";
}

TEST(Cases, First) {}
TEST(Cases, Second) {}
TEST(Cases, Third)
{
    const std::string c = Case();
    if (c == "fail") ADD_FAILURE() << "the third test fails";
    if (c == "crash") std::abort();
    if (c == "hang")
        for (;;) pause();
    if (c == "exit") std::exit(0);
}
TEST(Cases, Fourth) {}
TEST(Cases, Fifth) {}
TEST(Cases, Sixth) {}
TEST(Cases, DISABLED_Seventh) { FAIL() << "a disabled test never runs"; }

// A parameter printed in the system's 8-bit text, as the tests of its texts print theirs: the
// binary's list of tests then holds a byte that is no UTF-8.
struct Text {
    const char* bytes;
};
void PrintTo(const Text& t, std::ostream* os) { *os << t.bytes; }
class Texts : public ::testing::TestWithParam<Text> {};
TEST_P(Texts, AreTaken) {}
INSTANTIATE_TEST_SUITE_P(Latin, Texts, ::testing::Values(Text{"caf\xe9"}));

}  // namespace
