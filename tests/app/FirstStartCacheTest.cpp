// The first starts the program tests share: a copy is kept for the next test only when it was
// written whole, and keeping one removes the copies of the days before yesterday.
#include "sim/softplc/ControlClient.h"
#include "tests/app/ProgramProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The files this process writes hold at most `bytes` for the scope: a write past it fails as
// on a full disk (EFBIG, its signal ignored). Only the soft limit is lowered, so a child may
// raise its own again.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit lower = old_;
        lower.rlim_cur = bytes;
        ok_ = setrlimit(RLIMIT_FSIZE, &lower) == 0;
        handler_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~ScopedFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, handler_);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;
    bool Ok() const { return ok_; }

private:
    rlimit old_{};
    bool ok_ = false;
    void (*handler_)(int) = SIG_DFL;
};

std::string Day(int daysAgo)
{
    const std::time_t at = std::time(nullptr) - std::time_t(daysAgo) * 24 * 3600;
    std::tm local{};
    localtime_r(&at, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

std::vector<std::string> Entries(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

uintmax_t LargestFile(const fs::path& folder)
{
    uintmax_t largest = 0;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) largest = std::max(largest, e.file_size());
    return largest;
}

// A first start whose copy cannot be written whole (each file past 512 bytes refused) leaves
// nothing a later test would take; the next first start from the same inputs is made afresh and
// kept, and keeping it removes the copy of two days ago and one named before copies were named by
// their day, yesterday's staying.
TEST(FirstStartCache, ACopyNotWrittenWholeIsNotKeptAndTheNextStartMakesOne)
{
    constexpr rlim_t kLimit = 512;
    // The program through a starter of this test's own, so that the first starts it keeps
    // (beside the program, in "<program>.first-starts") are the test's alone; the starter lifts
    // the limit for the program.
    const fs::path bin = fs::path(kvtest::Home()) / "bin";
    fs::create_directories(bin);
    const fs::path program = bin / "halbreck";
    std::ofstream(program) << "#!/bin/sh\nulimit -S -f \"$(ulimit -H -f)\" || exit 97\nexec '"
                           << KAVRON_HALBRECK_EXE << "' \"$@\"\n";
    fs::permissions(program, fs::perms::owner_all);
    const fs::path starts = program.string() + ".first-starts";
    const std::string old = Day(2) + "-old", yesterday = Day(1) + "-yesterday";
    const std::string undated = "00c0ffee00c0ffee-4d2";  // a key alone, as copies were once named
    fs::create_directories(starts / old / "home");
    fs::create_directories(starts / undated / "home");
    fs::create_directories(starts / yesterday / "home");

    // Each start from the same inputs: the same fresh home, a soft PLC started afresh.
    const auto firstStart = [&](bool failingWrites) {
        fs::remove_all(apptest::FreshProgramHome());
        const fs::path home = apptest::FreshProgramHome();
        kvtest::SoftPlcProcess plc;
        softplc::ControlClient control;
        if (!control.ConnectWithin(kvtest::SoftPlcControlPath(), 20s)) return -2;
        const apptest::Environment env = apptest::ProgramEnvironment(home);
        if (!failingWrites) return apptest::FirstStart(program.string(), home, env);
        ScopedFileSizeLimit limit(kLimit);
        if (!limit.Ok()) return -3;
        return apptest::FirstStart(program.string(), home, env);
    };

    ASSERT_EQ(firstStart(true), 0) << "the start itself is not the copy's";
    EXPECT_EQ(Entries(starts), (std::vector<std::string>{undated, old, yesterday}))
        << "no copy kept, none half-written left, nothing removed";

    ASSERT_EQ(firstStart(false), 0);
    const std::vector<std::string> kept = Entries(starts);
    ASSERT_EQ(kept.size(), 2u) << ::testing::PrintToString(kept);
    EXPECT_EQ(kept[0], yesterday);
    const std::string made = kept[1];
    EXPECT_EQ(made.rfind(Day(0) + "-", 0), 0u) << made;
    EXPECT_TRUE(fs::is_regular_file(starts / made / "files"));
    // The copy holds what the limit refused before.
    EXPECT_GT(LargestFile(starts / made), uintmax_t(kLimit));

    // The same inputs again find the copy: nothing new is made.
    ASSERT_EQ(firstStart(false), 0);
    EXPECT_EQ(Entries(starts), kept);
}

}  // namespace
