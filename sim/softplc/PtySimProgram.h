#pragma once
#include "sim/softplc/PtyLine.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The program around a simulator on a pseudo-terminal's far end: its command line, its pty and
// its control socket, the same for every serial peer's simulator.
namespace softplc {

// What a simulator program serves on its control socket.
class Simulator {
public:
    virtual ~Simulator() = default;
    // One control command; the reply's last line starts with "OK" or "ERR". Any thread.
    virtual std::string Execute(const std::string& line) = 0;
    virtual bool QuitRequested() const = 0;
};

// A simulator class with Execute and QuitRequested of its own, served as a Simulator.
template <class T>
class SimulatorOf : public Simulator {
public:
    template <class... Args>
    explicit SimulatorOf(Args&&... args) : sim_(std::forward<Args>(args)...)
    {
    }
    std::string Execute(const std::string& line) override { return sim_.Execute(line); }
    bool QuitRequested() const override { return sim_.QuitRequested(); }
    T& Get() { return sim_; }

private:
    T sim_;
};

// One option of a program. With a command, a valued option becomes "<command> <value>" and a
// flag becomes the command itself, applied to the simulator before the control socket opens;
// without one the program reads the value itself from SimArgs::own.
struct SimOption {
    std::string option;   // "--delay-ms"
    std::string command;  // "DELAY"; "" for the program's own
    bool flag = false;    // takes no value
};

// The valued options most line simulators share, as their knob commands.
std::vector<SimOption> CommonKnobOptions();

struct SimProgramInfo {
    const char* name;         // "arc-sim": the prefix of what it says
    const char* usage;        // the --help text
    const char* controlFile;  // the control socket's default name
    std::vector<SimOption> options;
};

struct SimArgs {
    std::string control;                                   // the control socket
    std::string link;                                      // "" none
    std::vector<std::string> commands;                     // in the order given
    std::vector<std::pair<std::string, std::string>> own;  // the program's own options
    // The last value of the program's own option, or fallback.
    std::string Own(const std::string& option, const std::string& fallback = {}) const;
};

// Prints "<name>: <error>" and the usage on standard error; returns 2, the exit status.
int SimUsageError(const SimProgramInfo& program, const std::string& error);

// Reads the command line: --control, --link and --help beside the program's own options (the
// control socket defaults to $XDG_RUNTIME_DIR or /tmp with its file name). -1 when the program goes
// on; else its exit status: 0 after --help, 2 for an unknown option or a missing value.
int ParseSimArgs(int argc, char** argv, const SimProgramInfo& program, SimArgs& args);

// Makes the simulator on the open line. Null refuses (a bad option value), with the reason in
// note; otherwise note may hold what the ready line says before the device ("vitrox").
using SimFactory = std::function<std::unique_ptr<Simulator>(PtyLine& line, const SimArgs& args,
                                                            std::string& note)>;

// The whole program: reads the command line, opens the pty, makes the simulator, applies the
// options' commands (one refused exits 2) and serves the control socket until SIGTERM, SIGINT
// or QUIT. 1 when no pty or control socket can be had.
int RunPtySimProgram(int argc, char** argv, const SimProgramInfo& program, const SimFactory& make);

}  // namespace softplc
