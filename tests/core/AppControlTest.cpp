/*
 * Checks two answers CAppControl gives: whether another holder of a named lock exists, and whether
 * a process of a given file name runs. The lock tests build several objects of one name in this
 * process and point the lock folder at unusable places. The process tests start renamed copies of
 * sleep and tell them apart by an environment variable, which a child keeps as it was at its
 * start, so the variable must be set before the process is started.
 */
#include "core/AppControl.h"

#include "platform/win/InstanceGuard.h"
#include "platform/win/Program.h"
#include "tests/support/ReadOnlyPath.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the scope and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name)
    {
        // The text is copied before setenv, which may overwrite or free what getenv pointed to.
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (old_.empty()) {
            unsetenv(name_);
        } else {
            setenv(name_, old_.c_str(), 1);
        }
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the callers here pass
    // literals.
    const char* name_;
    std::string old_;
};

// A copy of sleep under the given file name, started with the test's environment; killed when
// the test leaves.
class NamedProcess {
public:
    explicit NamedProcess(const std::string& fileName)
    {
        // A folder per copy lets two processes have the same file name; copy_file throws on a file
        // that is already there.
        const fs::path dir = fs::path(kvtest::Home()) / ("named-" + std::to_string(next_++));
        fs::create_directories(dir);
        const fs::path path = dir / fileName;
        fs::copy_file("/bin/sleep", path);
        const win::StartResult r = win::StartProgram(path.string(), {"60"});
        EXPECT_TRUE(r.ok()) << r.message;
        pid_ = r.pid;
    }
    ~NamedProcess()
    {
        // kill with -1 would signal everything this user may signal, so a pid that was not set is
        // skipped. The waitpid reaps the child, so no zombie of that name is left for a later
        // count.
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    NamedProcess(const NamedProcess&) = delete;
    NamedProcess& operator=(const NamedProcess&) = delete;

private:
    static inline int next_ = 0;
    pid_t pid_ = -1;
};

// Processes of other tests running beside this one must not count.
// This test's tag, in the environment its children inherit and as the process tag that counts.
struct ScopedTag {
    // Both calls of UniqueName must give the same text within a test, or the children would carry
    // another tag than the one counted. The variable is set before the constructor body runs and
    // put back after the destructor body.
    ScopedEnv env{"KAVRON_TEST_PROCESS_TAG", kvtest::UniqueName()};
    ScopedTag() { CAppControl::SetProcessTag("KAVRON_TEST_PROCESS_TAG=" + kvtest::UniqueName()); }
    ~ScopedTag() { CAppControl::SetProcessTag(""); }
};

TEST(AppControl, SecondGuardOfTheSameNameFindsTheFirstRunning)
{
    const std::string name = kvtest::UniqueName() + "-guard";
    auto first = std::make_unique<CAppControl>(name);
    EXPECT_FALSE(first->AlreadyRunning);
    EXPECT_EQ(first->AppName, name);
    EXPECT_GT(first->CreatedAt, 0.0);
    ASSERT_NE(first->MutexHandle, nullptr);
    EXPECT_TRUE(first->MutexHandle->Held());
    {
        CAppControl second(name);
        EXPECT_TRUE(second.AlreadyRunning);
    }
    // The refused one leaves the first holding; once the first goes, a new one runs.
    {
        CAppControl third(name);
        EXPECT_TRUE(third.AlreadyRunning);
    }
    first.reset();
    CAppControl fourth(name);
    EXPECT_FALSE(fourth.AlreadyRunning);
}

TEST(AppControl, ALockThatCannotBeTakenCountsAsAnotherInstanceWithItsReason)
{
    const fs::path home = fs::path(kvtest::Home()) / "unusable-lock";
    std::error_code ec;
    fs::remove_all(home, ec);
    fs::create_directories(home / "locked");
    std::ofstream(home / "not-a-folder") << "x";
    kvtest::ScopedReadOnly readOnly((home / "locked").string());
    const struct {
        fs::path folder;
        const char* reason;
    } cases[] = {
        {home / "not-a-folder" / "locks", "cannot create lock folder"},
        {home / "locked", "cannot open lock file"},
    };
    for (const auto& c : cases) {
        if (c.folder == home / "locked" && !readOnly.Ok()) continue;  // cannot be made here
        // The old folder is put back at the end of the round, so the checks in between are EXPECT:
        // an ASSERT would leave the test with the unusable folder still set.
        const AnsiString before = win::InstanceGuard::SetLockDirectory(c.folder.string());
        CAppControl control(kvtest::UniqueName() + "-nolock");
        EXPECT_TRUE(control.AlreadyRunning) << c.folder;
        EXPECT_EQ(control.MutexHandle, nullptr) << c.folder;
        EXPECT_NE(control.LockError.find(c.reason), std::string::npos)
            << c.folder << ": " << control.LockError;
        EXPECT_NE(control.LockError.find(c.folder.string()), std::string::npos)
            << control.LockError;
        win::InstanceGuard::SetLockDirectory(before);
    }
    // One that is taken, or held by another, has no error to tell.
    CAppControl first(kvtest::UniqueName() + "-lock");
    CAppControl second(kvtest::UniqueName() + "-lock");
    EXPECT_EQ(first.LockError, "");
    EXPECT_TRUE(second.AlreadyRunning);
    EXPECT_EQ(second.LockError, "");
}

TEST(AppControl, SoftPlcProcessCountsByItsWholeNameInAnyCase)
{
    const ScopedTag tag;
    // Matching only the ending would count xplc416.exe, and matching only the beginning would
    // count plc416.exe.bak.
    const struct {
        const char* fileName;
        bool counts;
    } cases[] = {
        {"plc416.exe", true},   {"PLC416.EXE", true},      {"Plc416.Exe", true}, {"plc416", false},
        {"xplc416.exe", false}, {"plc416.exe.bak", false}, {"lc416.exe", false},
    };
    EXPECT_FALSE(CAppControl::IsProcessRunning("plc416.exe"));
    for (const auto& c : cases) {
        NamedProcess process(c.fileName);
        EXPECT_EQ(CAppControl::IsProcessRunning("plc416.exe"), c.counts) << c.fileName;
    }
    EXPECT_FALSE(CAppControl::IsProcessRunning("plc416.exe"));
}

TEST(AppControl, WithATestTagOnlyProcessesOfTheSameTagCount)
{
    std::unique_ptr<NamedProcess> other;
    {
        // The child keeps this tag after the scope has put the variable back. The tag counted
        // below is a prefix of it, so comparing only the beginning would wrongly count this
        // process.
        ScopedEnv otherTag("KAVRON_TEST_PROCESS_TAG", kvtest::UniqueName() + "-other");
        other = std::make_unique<NamedProcess>("plc416.exe");
    }
    const ScopedTag tag;
    EXPECT_FALSE(CAppControl::IsProcessRunning("plc416.exe"));
    NamedProcess own("plc416.exe");
    EXPECT_TRUE(CAppControl::IsProcessRunning("plc416.exe"));
}

}  // namespace
