#include "platform/win/InstanceGuard.h"

#include "platform/win/Program.h"
#include "tests/platform/win/ScopedChild.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class InstanceGuardTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("KAVRON_LOCK_DIR", LockDir().c_str(), 1); }
    static std::string LockDir() { return kvtest::Home() + "/run/locks"; }
};

TEST_F(InstanceGuardTest, SecondProcessRefusedWhileHolderLivesAndTakesOverAfterKill)
{
    win::InstanceGuard childGuard("KAVRON");
    {
        // Makes the folder now, so the forked child does nothing but open and flock.
        win::InstanceGuard first("KAVRON");
        ASSERT_TRUE(first.Acquire());
    }
    int pipeFds[2];
    ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const char answer = childGuard.Acquire() ? 'y' : 'n';
        (void)!write(pipeFds[1], &answer, 1);
        for (;;) pause();
    }
    wintest::ScopedChild child(pid);
    close(pipeFds[1]);
    char answer = 0;
    ASSERT_EQ(read(pipeFds[0], &answer, 1), 1);
    close(pipeFds[0]);
    ASSERT_EQ(answer, 'y');

    win::InstanceGuard second("KAVRON");
    EXPECT_FALSE(second.Acquire());
    EXPECT_FALSE(second.Held());

    child.Kill();
    EXPECT_TRUE(second.Acquire());
    EXPECT_TRUE(second.Held());
}

TEST_F(InstanceGuardTest, ReleasedOnDestructionAndNotInheritedByStartedPrograms)
{
    auto guard = std::make_unique<win::InstanceGuard>("KAVRON");
    ASSERT_TRUE(guard->Acquire());
    EXPECT_TRUE(guard->Acquire());  // holding it already
    EXPECT_FALSE(win::InstanceGuard("KAVRON").Acquire());
    EXPECT_TRUE(win::InstanceGuard("kavron").Acquire());  // mutex names keep their case

    const win::StartResult sleeper = win::StartProgram("/bin/sleep", {"30"});
    ASSERT_TRUE(sleeper.ok()) << sleeper.message;
    wintest::ScopedChild child(sleeper.pid);
    guard.reset();
    EXPECT_TRUE(win::InstanceGuard("KAVRON").Acquire());
}

TEST_F(InstanceGuardTest, NamesStayInsideThePrivateLockFolder)
{
    const struct {
        const char* name;
        const char* file;
    } cases[] = {
        {"KAVRON", "KAVRON.lock"},
        {"Global\\KAVRON", "Global%5CKAVRON.lock"},
        {"../x", "..%2Fx.lock"},
        {"/etc/passwd", "%2Fetc%2Fpasswd.lock"},
        {"..", "...lock"},
        {"a b%c", "a%20b%25c.lock"},
        {"\xE9t\xE9\n", "%E9t%E9%0A.lock"},
        {"LOT-123_A.1", "LOT-123_A.1.lock"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(win::InstanceGuard::LockFileName(c.name), c.file) << c.name;
        win::InstanceGuard guard(c.name);
        EXPECT_EQ(guard.LockPath(), LockDir() + "/" + c.file);
        EXPECT_TRUE(guard.Acquire()) << c.name;
    }
    struct stat st {};
    ASSERT_EQ(stat(LockDir().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    EXPECT_THROW(win::InstanceGuard(""), std::invalid_argument);
    EXPECT_THROW(win::InstanceGuard(std::string(100, '/')), std::invalid_argument);
}

TEST_F(InstanceGuardTest, UnusableFolderIsAnErrorNotARefusal)
{
    const std::string blocker = kvtest::Home() + "/not-a-folder";
    close(open(blocker.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
    setenv("KAVRON_LOCK_DIR", blocker.c_str(), 1);
    win::InstanceGuard guard("KAVRON");
    EXPECT_THROW(guard.Acquire(), std::system_error);
    EXPECT_FALSE(guard.Held());
}

}  // namespace
