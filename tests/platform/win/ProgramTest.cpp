#include "platform/win/Program.h"

#include "platform/win/Priority.h"
#include "tests/platform/win/ScopedChild.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <thread>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int ExitCode(pid_t pid)
{
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(StartProgram, ArgumentsReachTheProgramLiterally)
{
    // No shell: quotes, blanks, ';' and '$(...)' are plain bytes.
    const char* odd = "a b;c '$(false)' `x` *";
    const win::StartResult same = win::StartProgram("test", {odd, "=", odd});
    ASSERT_TRUE(same.ok()) << same.message;
    EXPECT_EQ(ExitCode(same.pid), 0);
    const win::StartResult differ = win::StartProgram("/usr/bin/test", {odd, "=", "a"});
    ASSERT_TRUE(differ.ok()) << differ.message;
    EXPECT_EQ(ExitCode(differ.pid), 1);
}

TEST(StartProgram, MissingProgramIsAClearFailure)
{
    const win::StartResult r = win::StartProgram("/nonexistent/plc416.exe");
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.error, ENOENT);
    EXPECT_EQ(r.pid, -1);
    EXPECT_NE(r.message.find("/nonexistent/plc416.exe"), std::string::npos) << r.message;
    EXPECT_EQ(win::StartProgram("").error, EINVAL);
}

TEST(ProcessPriority, NiceValueOfAnotherProcess)
{
    const win::StartResult r = win::StartProgram("/bin/sleep", {"30"});
    ASSERT_TRUE(r.ok()) << r.message;
    wintest::ScopedChild child(r.pid);
    const win::OsResult set = win::SetProcessPriority(r.pid, 7);
    ASSERT_TRUE(set.ok()) << set.message;
    EXPECT_EQ(win::GetProcessPriority(r.pid), 7);

    child.Kill();
    EXPECT_EQ(win::SetProcessPriority(r.pid, 7).error, ESRCH);
    EXPECT_EQ(win::GetProcessPriority(r.pid), INT_MIN);
    EXPECT_EQ(win::SetProcessPriority(0, 7).error, EINVAL);  // never "the calling thread"
}

TEST(ProcessAffinity, AppliesToEveryThreadOfTheProcess)
{
    const std::uint64_t original = win::GetProcessAffinity(getpid());
    ASSERT_NE(original, 0u);
    const std::uint64_t firstCore = original & (~original + 1);

    std::atomic<int> phase{0};
    std::uint64_t seenByThread = 0;
    std::thread worker([&] {
        while (phase.load() == 0) std::this_thread::yield();
        seenByThread = win::GetProcessAffinity(pid_t(gettid()));
        phase = 2;
    });
    const win::OsResult set = win::SetProcessAffinity(getpid(), firstCore);
    phase = 1;
    worker.join();
    EXPECT_TRUE(set.ok()) << set.message;
    EXPECT_EQ(seenByThread, firstCore);
    EXPECT_EQ(win::GetProcessAffinity(getpid()), firstCore);

    EXPECT_TRUE(win::SetProcessAffinity(getpid(), original).ok());
    EXPECT_EQ(win::SetProcessAffinity(getpid(), 0).error, EINVAL);
}

}  // namespace
