#include "tests/platform/db/DbFixture.h"

#include "platform/db/Session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <poll.h>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using namespace db;

namespace {

// What the writer reports after each commit: the unit's kind and number.
enum Kind : int64_t { kPost = 0, kExec = 1, kApply = 2 };
constexpr int64_t kUnit = 1000000000;

void CreateTables()
{
    for (const char* name : {"Posts.DB", "Execs.DB", "Batches.DB"}) {
        TTable t;
        t.setDatabaseName("Crash");
        t.setTableName(name);
        t.FieldDefs()->Add("Key", ftInteger, 0, true);
        t.FieldDefs()->Add("Text", ftString, 100);
        t.FieldDefs()->Add("At", ftDateTime);
        t.IndexDefs()->Add("", "Key", {ixPrimary});
        t.CreateTable();
    }
}

void Report(int fd, int64_t value)
{
    if (write(fd, &value, sizeof value) != sizeof value) _exit(3);
}

// Writes until killed: single posts, statements, and cached batches of three rows.
[[noreturn]] void WriteBurst(int fd)
{
    try {
        CreateTables();
        Report(fd, -1);  // tables are there
        TTable posts, batches;
        posts.setDatabaseName("Crash");
        posts.setTableName("Posts");
        posts.Open();
        batches.setDatabaseName("Crash");
        batches.setTableName("Batches");
        batches.setCachedUpdates(true);
        batches.Open();
        TQuery exec;
        exec.setDatabaseName("Crash");
        exec.SQL()->Add("INSERT INTO Execs (Key, Text, At) VALUES (:Key, :Text, :At)");
        exec.Prepare();
        for (int64_t i = 0;; ++i) {
            posts.Append();
            posts.FieldByName("Key")->setAsInteger(int(i));
            posts.FieldByName("Text")->setAsString(std::string(50, char('a' + i % 26)));
            posts.FieldByName("At")->setAsDateTime(45000 + i / 86400.0);
            posts.Post();
            Report(fd, kPost * kUnit + i);

            exec.ParamByName("Key")->setAsInteger(int(i));
            exec.ParamByName("Text")->setAsString("exec");
            exec.ParamByName("At")->setAsDateTime(45000);
            exec.ExecSQL();
            Report(fd, kExec * kUnit + i);

            for (int k = 0; k < 3; ++k) {
                batches.Append();
                batches.FieldByName("Key")->setAsInteger(int(i * 3 + k));
                batches.Post();
            }
            batches.ApplyUpdates();
            Report(fd, kApply * kUnit + i);
        }
    } catch (const std::exception&) {
        _exit(2);
    }
}

}  // namespace

// A writer killed in the middle of a burst leaves readable tables holding every commit it
// reported, and no half of a cached batch.
TEST(Crash, KilledWriterLosesNoCommittedPost)
{
    namespace fs = std::filesystem;
    std::string folder = (fs::current_path() / "crash").string();
    Session().AddAlias("Crash", folder);  // before the fork; nothing is open yet

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        WriteBurst(fds[1]);
    }
    close(fds[1]);

    std::vector<int64_t> reported;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    size_t wanted = 600;
    while (reported.size() < wanted && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 1000) <= 0) continue;
        int64_t v;
        ssize_t n = read(fds[0], &v, sizeof v);
        if (n != sizeof v) break;
        reported.push_back(v);
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself, status " << status;
    // Reports written before the kill count too.
    int64_t v;
    while (read(fds[0], &v, sizeof v) == sizeof v) reported.push_back(v);
    close(fds[0]);
    ASSERT_GT(reported.size(), 100u) << "the writer made too little progress";

    TQuery check;
    check.setDatabaseName("Crash");
    check.SQL()->Add("PRAGMA integrity_check");
    check.Open();
    EXPECT_EQ(check.Fields(0)->AsString(), "ok");

    auto keys = [](const char* table) {
        TTable t;
        t.setDatabaseName("Crash");
        t.setTableName(table);
        t.Open();
        std::set<int64_t> out;
        for (t.First(); !t.Eof(); t.Next()) out.insert(t.FieldByName("Key")->AsInteger());
        return out;
    };
    std::set<int64_t> posts = keys("Posts"), execs = keys("Execs"), batches = keys("Batches");
    for (int64_t r : reported) {
        if (r < 0) continue;
        int64_t i = r % kUnit;
        switch (r / kUnit) {
            case kPost:
                EXPECT_TRUE(posts.count(i)) << "post " << i;
                break;
            case kExec:
                EXPECT_TRUE(execs.count(i)) << "statement " << i;
                break;
            case kApply:
                for (int k = 0; k < 3; ++k) EXPECT_TRUE(batches.count(i * 3 + k)) << "batch " << i;
                break;
        }
    }
    EXPECT_EQ(batches.size() % 3, 0u);  // a batch is all or nothing
}
