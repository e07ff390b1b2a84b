#include "platform/win/ProcessList.h"

#include "platform/win/Program.h"
#include "tests/platform/win/ScopedChild.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <sys/wait.h>
#include <unistd.h>

namespace {

bool Lists(const std::vector<win::ProcessEntry>& found, pid_t pid)
{
    return std::any_of(found.begin(), found.end(),
                       [pid](const win::ProcessEntry& e) { return e.pid == pid; });
}

// A copy of sleep under another file name: its comm and executable name are that name.
pid_t StartSleepAs(const std::string& fileName)
{
    const std::string path = kvtest::Home() + "/" + fileName;
    std::filesystem::remove(path);  // an earlier test of the same binary may have left it
    std::filesystem::copy_file("/bin/sleep", path);
    const win::StartResult r = win::StartProgram(path, {"60"});
    EXPECT_TRUE(r.ok()) << r.message;
    return r.pid;
}

TEST(ProcessList, FindsWholeNameInAnyCaseNeverAPrefixOrSuffix)
{
    wintest::ScopedChild shortName(StartSleepAs("Plc416.exe"));
    wintest::ScopedChild longName(StartSleepAs("Plc416-simulator.exe"));  // comm is cut to 15
    ASSERT_GT(shortName.pid, 0);
    ASSERT_GT(longName.pid, 0);

    const struct {
        const char* name;
        pid_t expected;  // 0: neither child
    } cases[] = {
        {"PLC416.EXE", shortName.pid},
        {"plc416.exe", shortName.pid},
        {"plc416", 0},
        {"lc416.exe", 0},
        {"Plc416.ex", 0},
        {"Plc416.exe ", 0},
        {"PLC416-SIMULATOR.EXE", longName.pid},
        {"plc416-simulato", 0},  // the kernel's cut-off comm, still only a prefix
        {"plc416-simulator", 0},
        {"simulator.exe", 0},
    };
    const win::ProcessList list;
    for (const auto& c : cases) {
        const auto found = list.Find(c.name);
        EXPECT_EQ(Lists(found, shortName.pid), c.expected == shortName.pid) << c.name;
        EXPECT_EQ(Lists(found, longName.pid), c.expected == longName.pid) << c.name;
    }
    EXPECT_TRUE(win::IsProcessRunning("pLc416.ExE"));

    const auto entry = win::ProcessList::Read(longName.pid);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->comm, "Plc416-simulato");
    EXPECT_EQ(entry->exeName, "Plc416-simulator.exe");
    EXPECT_EQ(entry->argv0Name, "Plc416-simulator.exe");
    EXPECT_EQ(entry->threads, 1);
}

TEST(ProcessList, ExitedProcessIsGoneEvenBeforeItIsReaped)
{
    wintest::ScopedChild child(StartSleepAs("Plc416.exe"));
    ASSERT_TRUE(Lists(win::FindProcesses("PLC416.EXE"), child.pid));
    kill(child.pid, SIGKILL);
    siginfo_t info{};
    ASSERT_EQ(waitid(P_PID, id_t(child.pid), &info, WEXITED | WNOWAIT), 0);  // now a zombie
    EXPECT_FALSE(Lists(win::FindProcesses("PLC416.EXE"), child.pid));
    EXPECT_FALSE(win::ProcessList::Read(child.pid).has_value());
}

TEST(ProcessList, OwnProcessHasItsThreadCount)
{
    const auto self = win::ProcessList::Read(getpid());
    ASSERT_TRUE(self.has_value());
    EXPECT_GE(self->threads, 1);
    EXPECT_EQ(self->exeName, self->argv0Name);
    EXPECT_TRUE(win::ProcessNameMatches(*self, self->exeName));
}

TEST(ProcessNameMatches, CutOffCommAnswersOnlyWhenTheFullNameConfirmsIt)
{
    const struct {
        win::ProcessEntry entry;
        const char* name;
        bool matches;
    } cases[] = {
        // renamed with prctl: comm differs from the executable
        {{1, "plc416.exe", "platform_tests", "platform_tests", 3}, "PLC416.EXE", true},
        {{1, "plc416.exe", "platform_tests", "platform_tests", 3}, "plc416", false},
        {{1, "plc416.exe", "platform_tests", "platform_tests", 3}, "lc416.exe", false},
        {{1, "plc416.exe", "platform_tests", "platform_tests", 3}, "PLATFORM_TESTS", true},
        // 15-byte comm that is the head of the executable's name
        {{1, "plc416-simulato", "plc416-simulator.exe", "plc416-simulator.exe", 1},
         "Plc416-Simulator.exe",
         true},
        {{1, "plc416-simulato", "plc416-simulator.exe", "plc416-simulator.exe", 1},
         "plc416-simulato",
         false},
        // wine: the executable is the loader, argv[0] the program
        {{1, "plc416-simulato", "wine64-preloader", "plc416-simulator.exe", 1},
         "PLC416-SIMULATOR.EXE",
         true},
        // a long name whose cut-off head nobody confirms
        {{1, "plc416-simulato", "platform_tests", "platform_tests", 1},
         "plc416-simulator.exe",
         false},
        // a 15-byte comm set on its own is a whole name
        {{1, "plc416-simulato", "platform_tests", "platform_tests", 1}, "PLC416-SIMULATO", true},
        // kernel thread
        {{2, "kthreadd", "", "", 1}, "KTHREADD", true},
        {{2, "kthreadd", "", "", 1}, "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(win::ProcessNameMatches(c.entry, c.name), c.matches)
            << c.name << " vs comm " << c.entry.comm << ", exe " << c.entry.exeName;
}

}  // namespace
