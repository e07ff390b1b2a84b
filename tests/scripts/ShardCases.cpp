// Six tests whose third one fails, crashes, hangs (alone or with a child that outlives a
// SIGTERM), is slow or ends the process with status 0 (leaving or taking away GoogleTest's
// premature-exit file), as KAVRON_SHARD_CASE says; or the program exits 0 after a failed test,
// lists a test its shards never run, or fails its listing, or holds a suite of two ("pair"). With
// no case they all pass. The test of scripts/shard-runs runs them.
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>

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
    // What the shard's own run and its printed repeat both show: the source folder it was given.
    const char* source = std::getenv("KAVRON_SOURCE_DIR");
    std::printf("source folder: %s\n", source ? source : "(none)");
    std::fflush(stdout);  // before a crash or a hang cuts the run
    const std::string c = Case();
    if (c == "fail" || c == "fail-exit0") ADD_FAILURE() << "the third test fails";
    if (c == "crash") std::abort();
    if (c == "hang")
        for (;;) pause();
    if (c == "exit") std::exit(0);
    // An early exit that first takes away GoogleTest's premature-exit file, as a helper process
    // that inherited its name would: only the shard's report tells that tests never ran.
    if (c == "exit-unmarked") {
        if (const char* mark = std::getenv("TEST_PREMATURE_EXIT_FILE")) unlink(mark);
        std::exit(0);
    }
    // A hang that leaves a child of its own, its pid added to KAVRON_SHARD_CHILD: a shard killed at
    // its time-out takes the child with it. The child outlives a SIGTERM, as a program that
    // handles it to end in its own time would.
    if (c == "hang-child") {
        const pid_t child = fork();
        if (child == 0) {
            signal(SIGTERM, SIG_IGN);
            for (;;) pause();
        }
        if (const char* file = std::getenv("KAVRON_SHARD_CHILD"))
            std::ofstream(file, std::ios::app) << child << "\n";  // one line a shard
        for (;;) pause();
    }
    // A test that takes longer than the time-out's floor, yet well inside its shard's cost.
    if (c == "slow") std::this_thread::sleep_for(std::chrono::seconds(4));
}
TEST(Cases, Fourth) {}
TEST(Cases, Fifth) {}
TEST(Cases, Sixth) {}
TEST(Cases, DISABLED_Seventh) { FAIL() << "a disabled test never runs"; }

// A test that is made at start-up from what the program finds there, and found only when it
// lists its tests (no shard variables): its shards hold fewer tests than the list, and only their
// reports tell which never ran.
class Listed : public ::testing::Test {
public:
    void TestBody() override {}
};
[[maybe_unused]] const bool kListed = [] {
    if (Case() == "vanish" && !std::getenv("GTEST_TOTAL_SHARDS"))
        ::testing::RegisterTest("Cases", "Listed", nullptr, nullptr, __FILE__, __LINE__,
                                []() -> ::testing::Test* { return new Listed; });
    return true;
}();

// A suite of two tests ("pair"), whose shuffled order is either the declared one or its reverse:
// which one GoogleTest's generator gives follows the seed's lowest bit.
class Paired : public ::testing::Test {
public:
    void TestBody() override {}
};
[[maybe_unused]] const bool kPair = [] {
    if (Case() == "pair")
        for (const char* name : {"Before", "After"})
            ::testing::RegisterTest("Pair", name, nullptr, nullptr, __FILE__, __LINE__,
                                    []() -> ::testing::Test* { return new Paired; });
    return true;
}();

// The status the program ends with, past what GoogleTest's main returned: 0 after a failed test
// ("fail-exit0"), as a main that drops RUN_ALL_TESTS()'s result would; 3 from the listing only
// ("list-fails"), as a program that fails after printing its list would.
struct EndStatus {
    ~EndStatus()
    {
        const std::string c = Case();
        if (c == "fail-exit0") std::_Exit(0);
        if (c == "list-fails" && !std::getenv("GTEST_TOTAL_SHARDS")) std::_Exit(3);
    }
} kEndStatus;

// A parameter printed in the system's 8-bit text, as the tests of its texts print theirs: the
// binary's list of tests then holds a byte that is no UTF-8.
struct Text {
    const char* bytes;
};
void PrintTo(const Text& t, std::ostream* os) { *os << t.bytes; }
class Texts : public ::testing::TestWithParam<Text> {};
TEST_P(Texts, AreTaken) {}
INSTANTIATE_TEST_SUITE_P(Latin, Texts, ::testing::Values(Text{"caf\xe9"}));

// A disabled suite that an instantiation's prefix names "Prefix/DISABLED_Words": GoogleTest never
// runs it, so a shard is not waiting for it.
class DISABLED_Words : public ::testing::TestWithParam<int> {};
TEST_P(DISABLED_Words, NeverRun) { FAIL() << "a disabled suite never runs"; }
INSTANTIATE_TEST_SUITE_P(Prefix, DISABLED_Words, ::testing::Values(1));

}  // namespace
