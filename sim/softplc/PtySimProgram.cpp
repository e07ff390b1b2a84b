/*
 * Carries a simulator program on a pseudo-terminal from its command line to its end. ParseSimArgs
 * sorts the options into paths, the program's own settings and control commands; RunPtySimProgram
 * opens the line, builds the simulator on it, runs those commands and then serves the control
 * channel. Option values thus pass through the same Execute as commands sent later. Exit status 2
 * stands for a usage error and 1 for a line that could not be opened.
 */
#include "sim/softplc/PtySimProgram.h"

#include "sim/softplc/ControlServer.h"
#include "sim/softplc/SimProgram.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace softplc {

namespace {

std::atomic<bool> g_stop{false};

}  // namespace

std::vector<SimOption> CommonKnobOptions()
{
    // A value is appended to the command, so "--drop 3" becomes "DROP 3"; the entries marked true
    // take no value and send their command as it stands.
    return {{"--delay-ms", "DELAY"},
            {"--drop", "DROP"},
            {"--split", "SPLIT"},
            {"--hangup-after", "HANGUP"},
            {"--garble", "GARBLE ON", true},
            {"--glue", "GLUE ON", true}};
}

std::string SimArgs::Own(const std::string& option, const std::string& fallback) const
{
    // Searching from the back lets the last use of a repeated option win.
    for (auto it = own.rbegin(); it != own.rend(); ++it)
        if (it->first == option) return it->second;
    return fallback;
}

int SimUsageError(const SimProgramInfo& program, const std::string& error)
{
    std::fprintf(stderr, "%s: %s\n%s", program.name, error.c_str(), program.usage);
    return 2;
}

// Returns -1 when the program should go on; any other result is the exit status, 0 after --help.
int ParseSimArgs(int argc, char** argv, const SimProgramInfo& program, SimArgs& args)
{
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    // An unset or empty XDG_RUNTIME_DIR falls back to /tmp; --control replaces the whole path.
    args.control = std::string(dir && *dir ? dir : "/tmp") + "/" + program.controlFile;
    const std::vector<std::string> words(argv + 1, argv + argc);
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& a = words[i];
        if (a == "--help") {
            std::fputs(program.usage, stdout);
            return 0;
        }
        const auto option = std::find_if(program.options.begin(), program.options.end(),
                                         [&](const SimOption& o) { return o.option == a; });
        const bool known = a == "--control" || a == "--link" || option != program.options.end();
        if (!known) return SimUsageError(program, "unknown option " + a);
        if (option != program.options.end() && option->flag) {
            // An option without a command is kept in own for the simulator's factory, which reads
            // it through the arguments.
            if (option->command.empty())
                args.own.emplace_back(a, "on");
            else
                args.commands.push_back(option->command);
            continue;
        }
        if (i + 1 >= words.size() || words[i + 1].empty())
            return SimUsageError(program, a + " needs a value");
        // The next word is taken as the value whatever it looks like, even when it begins with
        // dashes.
        const std::string& value = words[++i];
        if (a == "--control")
            args.control = value;
        else if (a == "--link")
            args.link = value;
        else if (option->command.empty())
            args.own.emplace_back(a, value);
        else
            args.commands.push_back(option->command + " " + value);
    }
    return -1;
}

int RunPtySimProgram(int argc, char** argv, const SimProgramInfo& program, const SimFactory& make)
{
    SimArgs args;
    const int parsed = ParseSimArgs(argc, argv, program, args);
    if (parsed >= 0) return parsed;

    StopOnSignals(g_stop);
    // Declared before the simulator, so it is destroyed after it and outlasts the simulator that
    // was built on it.
    PtyLine line;
    std::string lineError;
    if (!line.Open(args.link, &lineError)) {
        std::fprintf(stderr, "%s: %s\n", program.name, lineError.c_str());
        return 1;
    }
    std::string note;
    const std::unique_ptr<Simulator> sim = make(line, args, note);
    // note has two uses: the reason when no simulator comes back, otherwise a text put before the
    // device name.
    if (!sim) return SimUsageError(program, note);
    // Commands run in command-line order before the control channel is served, and the first reply
    // that does not start with "OK" ends the program.
    for (const auto& c : args.commands)
        if (sim->Execute(c).rfind("OK", 0) != 0) return SimUsageError(program, "bad value: " + c);
    return ServeUntilQuit(
        program.name, args.control, (note.empty() ? "" : note + ", ") + "device " + line.Device(),
        [&sim](const std::string& command) { return sim->Execute(command); }, g_stop,
        [&sim] { return sim->QuitRequested(); });
}

}  // namespace softplc
