// The simulator as its own process, reached through shared memory and its control socket.
#include "platform/plc32/Image.h"
#include "platform/plc32/Plc32.h"
#include "platform/plc32/TestHooks.h"
#include "sim/softplc/ControlClient.h"
#include "tests/support/SoftPlcProcess.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <spawn.h>
#include <sys/mman.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

using kvtest::WaitFor;

// Runs the soft PLC as a real process and observes it only from outside: its name through /proc,
// its end through signals and exit status, its data blocks through ReadVals and WriteVals, and its
// commands through a control client. A test that needs a running simulator first waits for the
// control socket. LinkUp and ActivityWord then tell a readable image from one whose PLC is really
// scanning, which matters when a simulator is stopped, killed or replaced.
std::string ControlPath() { return kvtest::SoftPlcControlPath(); }

// One simulator process; stopped when the test ends.
using Simulator = kvtest::SoftPlcProcess;

// A process that has gone by now leaves the file unopened and the name empty, so it matches
// nothing. The kernel cuts these names to 15 characters; "plc416.exe" has 10.
std::string Comm(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

// What a process-list check does: every process whose name is "plc416.exe".
std::vector<pid_t> ProcessesNamed(const std::string& name)
{
    std::vector<pid_t> found;
    DIR* proc = opendir("/proc");
    // If /proc cannot be opened the loop is skipped and the list stays empty.
    while (dirent* e = proc ? readdir(proc) : nullptr) {
        char* end = nullptr;
        long pid = std::strtol(e->d_name, &end, 10);
        // Only entries that are numbers throughout are processes: "1234" is parsed to its end,
        // while "self" stops at its first letter.
        if (*end == '\0' && pid > 0 && Comm(pid_t(pid)) == name) found.push_back(pid_t(pid));
    }
    if (proc) closedir(proc);
    return found;
}

// Word 4 of DB1 is DBW8. A failed read gives 0, which would also pass for a change, so callers
// wait for LinkUp before taking their first value.
uint16_t ActivityWord()
{
    uint16_t db1[18] = {};
    return ReadVals('D', 0, 1, 18, db1) ? db1[4] : 0;
}

bool LinkUp()
{
    uint16_t w;
    return ReadVals('D', 0, 1, 1, &w) != 0;
}

TEST(SoftPlcProcess, RunsAsPlc416AndServesTheProgram)
{
    plc32::test::Detach();
    Simulator sim;
    ASSERT_GT(sim.pid(), 0);
    softplc::ControlClient control;
    ASSERT_TRUE(control.ConnectWithin(ControlPath(), 10s));

    EXPECT_EQ(Comm(sim.pid()), "plc416.exe");
    auto named = ProcessesNamed("plc416.exe");
    EXPECT_NE(std::find(named.begin(), named.end(), sim.pid()), named.end());

    // The activity word moves on its own.
    ASSERT_TRUE(WaitFor(LinkUp));
    const uint16_t first = ActivityWord();
    EXPECT_TRUE(WaitFor([&] { return ActivityWord() != first; }, 2s));

    // A mailbox command from the program shows in the command log; SYNC waits for scans.
    uint8_t db9[18] = {};
    ASSERT_NE(ReadVals('D', 0, 9, 9, db9), 0);
    // Words are in the PC's byte order, so S7 byte n lies at index n ^ 1: byte 12 at 13, byte 13
    // at 12. The characters '0' and '1' make 0x3031, logged as 12337. The rest of the block goes
    // back as it was read.
    db9[12 ^ 1] = '0';
    db9[13 ^ 1] = '1';
    db9[14 ^ 1] = 'R';
    db9[15 ^ 1] = 'T';
    ASSERT_NE(WriteVals('D', 0, 9, 9, db9), 0);
    auto sync = control.Command("SYNC 2");
    ASSERT_TRUE(sync.ok) << sync.text;
    auto log = control.Command("LOG");
    ASSERT_TRUE(log.ok);
    EXPECT_EQ(log.lines, std::vector<std::string>{"MAILBOX RT 12337"});
    ASSERT_NE(ReadVals('D', 0, 9, 9, db9), 0);
    // No ^ 1 is needed here, because swapping within pairs leaves the same four bytes to be
    // combined.
    EXPECT_EQ(db9[12] | db9[13] | db9[14] | db9[15], 0) << "the mailbox is free again";

    auto unknown = control.Command("FROB 1");
    EXPECT_FALSE(unknown.ok);
    EXPECT_NE(unknown.text.find("unknown command"), std::string::npos);
    EXPECT_TRUE(control.Command("PING").ok) << "the channel stays usable after a refusal";

    // Only the data-exchange calls fail while the link is down; the control socket must keep
    // working, or LINK UP could not get through.
    ASSERT_TRUE(control.Command("LINK DOWN").ok);
    EXPECT_FALSE(LinkUp());
    ASSERT_TRUE(control.Command("LINK UP").ok);
    EXPECT_TRUE(LinkUp());

    // A clean stop takes the image and the socket away.
    sim.Signal(SIGTERM);
    EXPECT_EQ(sim.Wait(), 0);
    EXPECT_FALSE(LinkUp());
    EXPECT_NE(access(ControlPath().c_str(), F_OK), 0);
}

TEST(SoftPlcProcess, QuitCommandEndsIt)
{
    Simulator sim;
    softplc::ControlClient control;
    ASSERT_TRUE(control.ConnectWithin(ControlPath(), 10s));
    // The reply has to arrive before the process ends, otherwise the command would count as
    // failed.
    EXPECT_TRUE(control.Command("QUIT").ok);
    EXPECT_EQ(sim.Wait(), 0);
}

TEST(SoftPlcProcess, UnknownOptionsAreRefused)
{
    for (std::vector<std::string> args :
         {std::vector<std::string>{"--frob"}, std::vector<std::string>{"--scan-ms", "fast"},
          std::vector<std::string>{"--db", "12"}}) {
        SCOPED_TRACE(args[0]);
        Simulator sim(args);
        ASSERT_GT(sim.pid(), 0);
        EXPECT_EQ(sim.Wait(), 2);
    }
    EXPECT_FALSE(LinkUp()) << "a refused start publishes no image";
}

TEST(SoftPlcProcess, SecondSimulatorOnTheSameImageIsRefused)
{
    Simulator first;
    softplc::ControlClient control;
    ASSERT_TRUE(control.ConnectWithin(ControlPath(), 10s));
    // Its own control path leaves the shared image as the only thing the two compete for. Status 1
    // sets this refusal apart from the 2 given for bad options.
    Simulator second({"--control", kvtest::Home() + "/other.ctl"});
    EXPECT_EQ(second.Wait(), 1);
    EXPECT_TRUE(control.Command("PING").ok);
}

// A soft PLC that dies without cleaning up is noticed, and its successor is attached to.
TEST(SoftPlcProcess, KilledAndRestartedSimulatorIsFollowed)
{
    plc32::test::Detach();
    // DB60 is not in the default layout, so it marks this simulator's image: once the successor is
    // attached, reading it must fail.
    Simulator killed({"--db", "60=7"});
    softplc::ControlClient control;
    ASSERT_TRUE(control.ConnectWithin(ControlPath(), 10s));
    ASSERT_TRUE(WaitFor(LinkUp));
    const uint64_t generation = plc32::test::CurrentImage()->Generation();
    // SIGKILL cannot be caught, so the simulator gets no chance to remove its image or socket.
    killed.Signal(SIGKILL);
    killed.Wait();
    EXPECT_TRUE(WaitFor([] { return !LinkUp(); }, 2s)) << "a dead soft PLC fails the calls";

    // Its image and socket are still there; the new simulator replaces both.
    Simulator sim;
    ASSERT_TRUE(control.ConnectWithin(ControlPath(), 10s)) << "the stale socket is replaced";
    ASSERT_TRUE(WaitFor(LinkUp, 2s));
    // A different generation shows that the calls moved to the new image and did not merely find
    // the old one readable again.
    EXPECT_NE(plc32::test::CurrentImage()->Generation(), generation);
    uint16_t w[7];
    EXPECT_EQ(ReadVals('D', 0, 60, 7, w), 0) << "DB60 was the old soft PLC's";
    const uint16_t first = ActivityWord();
    EXPECT_TRUE(WaitFor([&] { return ActivityWord() != first; }, 2s));
}

}  // namespace
