// The links' datalog purge: files of the purge's age go, younger ones and other extensions stay,
// and a purge of 0 days keeps everything (the open lot's datalog among them).
#include "platform/net/LinkDatalog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

void Make(const fs::path& file, int daysOld)
{
    std::ofstream(file) << "x";
    fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(24 * daysOld));
}

TEST(LinkDatalogPurge, ZeroDaysKeepsEveryFileAndAnAgeTakesOnlyTheOlderTextFiles)
{
    const fs::path dir = fs::current_path() / "Purge";
    fs::create_directories(dir);
    Make(dir / "old.txt", 40);
    Make(dir / "new.txt", 0);
    Make(dir / "old.RTF", 40);
    for (int days : {0, -1}) {
        net::PurgeTextFiles("Purge", days);
        EXPECT_TRUE(fs::exists(dir / "old.txt")) << days;
        EXPECT_TRUE(fs::exists(dir / "new.txt")) << days;
    }
    net::PurgeTextFiles("Purge", 30);
    EXPECT_FALSE(fs::exists(dir / "old.txt"));
    EXPECT_TRUE(fs::exists(dir / "new.txt"));
    EXPECT_TRUE(fs::exists(dir / "old.RTF"));
}

}  // namespace
