#pragma once
// A program of the build run as its own process in a home folder of its own, with the
// environment a test gives it, for the system tests.
#include "tests/support/SoftPlcProcess.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <sys/types.h>

namespace apptest {

using Environment = std::map<std::string, std::string>;

class ProgramProcess {
public:
    // Starts program with args in home (its working directory), with this process's environment
    // and the given variables on top; its output goes to home/<log>.
    ProgramProcess(const std::string& program, const std::vector<std::string>& args,
                   const std::filesystem::path& home, const Environment& env,
                   const std::string& log);
    // Kills it when it still runs.
    ~ProgramProcess();
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    pid_t pid() const { return pid_; }
    bool Running();
    // The exit status (128 + signal when killed), or -1 when it has not ended in time.
    int Wait(std::chrono::milliseconds timeout = std::chrono::seconds(60));
    void Signal(int sig);

private:
    pid_t pid_ = -1;
    int status_ = -1;
};

// The lines of a text file; none when it does not exist.
std::vector<std::string> ReadLines(const std::filesystem::path& file);

// One box a program showed, as its dialog recorder wrote it down.
struct Box {
    std::string kind, caption, text, buttons, icon;
    int result = 0;
    bool operator==(const Box&) const = default;
};
void PrintTo(const Box& box, std::ostream* os);
std::vector<Box> ReadBoxes(const std::filesystem::path& file);

// The running test's own home for a program, named after the test, with the error history's
// working file a machine that has run before has (without it the history's first showing says so
// in two boxes; tests/ui/main covers them). Only processes started by this test process count as
// the soft PLC from now on.
std::filesystem::path FreshProgramHome();

// What a program started in home needs of its environment: its settings store, lock folder and
// drive root in home, the offscreen platform and the leak checker's suppressions.
Environment ProgramEnvironment(const std::filesystem::path& home);

// A release program takes the machine's own single-instance lock, whatever its environment: the
// tests that run one take their turn on this machine for as long as this object lives, so that
// two of them (of either build, of any tree) never meet at the lock.
class ReleaseProgramTurn {
public:
    ReleaseProgramTurn();
    ~ReleaseProgramTurn();
    ReleaseProgramTurn(const ReleaseProgramTurn&) = delete;
    ReleaseProgramTurn& operator=(const ReleaseProgramTurn&) = delete;

private:
    int fd_ = -1;
};

// A release program (`program`) started in home beside the soft PLC with the test variables of
// the run time and the lock folder set: it neither ends by itself (`running` says when its
// message loop has worked a while) nor lets a second instance with another lock folder run
// beside it on the same soft PLC; the second says so on standard error and creates nothing.
// Both end when told (SIGTERM). Call with a turn held.
void CheckReleaseKeepsOneInstanceAndEndsWhenTold(const std::string& program,
                                                 const std::filesystem::path& home,
                                                 const Environment& env,
                                                 const std::function<bool()>& running);

// The number after " name=" in a simulator's status line ("done=12 lost=0"); -1 without it.
long StatusField(const std::string& status, const std::string& name);

// The box, "caption: text" as the recorded boxes read, that refuses a press while `step` ("end
// lot", "the label and clear of bag S12") holds the machine.
std::string HeldRefusal(const std::string& caption, const std::string& step);

// The quantity an EPL2 bag label prints (the field under its "Quantity" caption); "" without one.
std::string LabelQuantity(const std::string& label);

// Runs a program to its end; its exit status, or -1 on a time-out (it is then killed).
int RunToEnd(const std::string& program, const std::vector<std::string>& args,
             const std::filesystem::path& home, const Environment& env = {});

// The program's first start in home (it lays out every settings group and ends at once), with
// env on top of this process's environment; its exit status. A first start that another test
// of this build already made from the same home, environment, soft PLC image and day is not run
// again: its home and the soft PLC bytes it left are copied in instead.
int FirstStart(const std::string& program, const std::filesystem::path& home,
               const Environment& env);

}  // namespace apptest
