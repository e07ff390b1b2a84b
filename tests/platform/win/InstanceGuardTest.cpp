#include "platform/win/InstanceGuard.h"

#include "platform/win/Program.h"
#include "tests/platform/win/ScopedChild.h"
#include "tests/support/ReadOnlyPath.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class InstanceGuardTest : public ::testing::Test {
protected:
    void SetUp() override { old_ = win::InstanceGuard::SetLockDirectory(LockDir()); }
    void TearDown() override { win::InstanceGuard::SetLockDirectory(old_); }
    static std::string LockDir() { return kvtest::Home() + "/run/locks"; }

private:
    std::string old_;
};

// What a guard of `name` answers in a child process running as the user "nobody": 'y' taken,
// 'n' refused, 'e' an error. The child's umask hides every bit but the owner's, so a lock file
// it makes shows whether the guard opens it to everyone.
char AcquireAsNobody(const std::string& name)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return '?';
    const pid_t pid = fork();
    if (pid < 0) return '?';
    if (pid == 0) {
        char answer = 'e';
        umask(077);
        if (setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0) {
            try {
                answer = win::InstanceGuard(name).Acquire() ? 'y' : 'n';
            } catch (const std::exception&) {
                answer = 'e';
            }
        }
        (void)!write(fds[1], &answer, 1);
        _exit(0);
    }
    close(fds[1]);
    char answer = '?';
    if (read(fds[0], &answer, 1) != 1) answer = '?';
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return answer;
}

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

TEST_F(InstanceGuardTest, ALockThatCannotBeTakenIsAnErrorWithItsReasonNotARefusal)
{
    const std::string home = kvtest::Home() + "/unusable";
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    std::filesystem::create_directories(home + "/locked");
    std::filesystem::create_directories(home + "/odd/KAVRON.lock");
    close(open((home + "/not-a-folder").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
    std::filesystem::create_directories(home + "/fifo");
    ASSERT_EQ(mkfifo((home + "/fifo/KAVRON.lock").c_str(), 0666), 0);
    std::filesystem::create_directories(home + "/link");
    std::filesystem::create_symlink(home + "/not-a-folder", home + "/link/KAVRON.lock");
    kvtest::ScopedReadOnly readOnly(home + "/locked");

    const struct {
        const char* folder;
        const char* reason;
    } cases[] = {
        {"/not-a-folder", "lock folder"},        // a file where the folder should be
        {"/not-a-folder/locks", "lock folder"},  // a folder that cannot be made
        {"/locked", "cannot open lock file"},    // no permission to make the lock file
        {"/fifo", "is not a plain file"},        // must not hang on the open either
        {"/link", "cannot open lock file"},      // never followed
        {"/odd", "is not a plain file"},
    };
    for (const auto& c : cases) {
        if (std::string(c.folder) == "/locked" && !readOnly.Ok()) continue;  // cannot be made
        win::InstanceGuard::SetLockDirectory((home + c.folder));
        win::InstanceGuard guard("KAVRON");
        try {
            guard.Acquire();
            ADD_FAILURE() << c.folder << ": no error";
        } catch (const std::system_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos)
                << c.folder << ": " << e.what();
        }
        EXPECT_FALSE(guard.Held()) << c.folder;
    }
}

TEST_F(InstanceGuardTest, TheLockFolderIsTheMachinesWhateverTheUser)
{
    win::InstanceGuard::SetLockDirectory("");
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    const std::string kept = old ? old : "";
    for (const char* runtime : {"/run/user/1000", "/run/user/1001", ""}) {
        setenv("XDG_RUNTIME_DIR", runtime, 1);
        EXPECT_EQ(win::InstanceGuard::LockDirectory(), "/run/lock/kavron");
        EXPECT_EQ(win::InstanceGuard("KAVRON").LockPath(), "/run/lock/kavron/KAVRON.lock");
    }
    if (old) {
        setenv("XDG_RUNTIME_DIR", kept.c_str(), 1);
    } else {
        unsetenv("XDG_RUNTIME_DIR");
    }
    win::InstanceGuard::SetLockDirectory("relative/locks");  // only an absolute folder overrides
    EXPECT_EQ(win::InstanceGuard::LockDirectory(), "/run/lock/kavron");
}

TEST_F(InstanceGuardTest, AnotherUserIsRefusedWhileTheLockIsHeldAndTakesItAfter)
{
    if (geteuid() != 0) GTEST_SKIP() << "acting as a second user needs root";
    win::InstanceGuard::SetLockDirectory("");
    const std::string name = kvtest::UniqueName() + "-machine";
    win::InstanceGuard mine(name);
    struct Unlink {
        std::string path;
        ~Unlink() { unlink(path.c_str()); }
    } cleanup{mine.LockPath()};
    unlink(mine.LockPath().c_str());

    // Made by the other user first, the lock file is open to everyone.
    EXPECT_EQ(AcquireAsNobody(name), 'y');
    struct stat st {};
    ASSERT_EQ(stat(mine.LockPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    ASSERT_EQ(stat(win::InstanceGuard::LockDirectory().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 01777u);

    ASSERT_TRUE(mine.Acquire());
    EXPECT_EQ(AcquireAsNobody(name), 'n');
    mine.Release();
    EXPECT_EQ(AcquireAsNobody(name), 'y');

    // A lock file of root's, closed to others (left by an older start), is their error, not a
    // refusal.
    unlink(mine.LockPath().c_str());
    close(open(mine.LockPath().c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
    EXPECT_EQ(AcquireAsNobody(name), 'e');
}

}  // namespace
