// The soft-PLC simulator: creates the soft PLC's shared image, scans it and listens for control
// commands until SIGTERM, SIGINT or the QUIT command.
#include "platform/plc32/Image.h"
#include "sim/softplc/Config.h"
#include "sim/softplc/ControlClient.h"
#include "sim/softplc/ControlServer.h"
#include "sim/softplc/SoftPlc.h"
#include "sim/softplc/UnitRunner.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <cctype>
#include <sys/prctl.h>
#include <vector>

namespace {

// Lives at file scope so that it outlasts every local of main. It is handed to StopOnSignals and
// to plc.Run, and is the link between a stop signal and the end of the scan loop.
std::atomic<bool> g_stop{false};

// Printed after softplc::Usage() for both help and errors. The defaults are plain text here, and
// the one for --units repeats RunOptions::units, so a changed default has to be changed in both
// places.
const char kRunUsage[] =
    "production run (the unit runner; see README.md):\n"
    "  --tester PATH       control socket of the tester simulator on result channel 1\n"
    "  --tester-b PATH     control socket of side B's tester simulator (result channel 2)\n"
    "  --units N           units to run once the machine runs (default 0: UNITS RUN n)\n"
    "  --unit-ms N         one unit every N ms, 0 as fast as the hand-over goes (default 200)\n"
    "  --unit-bins LIST    the units' program bins in turn, e.g. 1,2,3,12 (the default)\n"
    "  --unit-follow 0|1   1: units run only while the machine runs (the default)\n"
    "  --unit-tape BIN     units sorted into BIN are also taped at tape station 1\n"
    "  --unit-wait-ms N    how long a unit waits for its index and its result before it is\n"
    "                      tested again (default 3000)\n";

// An empty tester path means that side has no tester: its result callback then returns false
// without trying to connect.
struct RunOptions {
    std::string tester;
    std::string testerB;
    long units = 0;
    softplc::UnitRunner::Options runner;
};

// Takes the unit runner's options out of the arguments; the rest are the simulator's.
bool TakeRunOptions(std::vector<std::string>& args, RunOptions& run, std::string& error)
{
    // The caller's args are replaced only on success. On an error they stay as they were, while
    // run may already hold the options read before the bad one.
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Unknown words are passed on in their order for ParseArguments to judge: "a --units 50 b"
        // sets units to 50 and leaves "a b".
        if (a != "--tester" && a != "--tester-b" && a != "--units" && a != "--unit-ms" &&
            a != "--unit-bins" && a != "--unit-follow" && a != "--unit-tape" &&
            a != "--unit-wait-ms") {
            rest.push_back(a);
            continue;
        }
        if (i + 1 >= args.size()) {
            error = a + " takes a value";
            return false;
        }
        // The next argument is the value whatever it looks like, so "--units --tester" fails as a
        // bad value for --units and does not start a second option.
        const std::string& v = args[++i];
        char* end = nullptr;
        const long n = std::strtol(v.c_str(), &end, 10);
        // Worked out for every option but asked for only by the numeric ones. "12x" fails because
        // end stops at the x, "-1" because it is negative, and an empty value by its own test,
        // since strtol would give 0 with end at the terminator.
        const bool number = !v.empty() && *end == '\0' && n >= 0;
        if (a == "--tester") {
            run.tester = v;
        } else if (a == "--tester-b") {
            run.testerB = v;
        } else if (a == "--units" && number) {
            run.units = n;
        } else if (a == "--unit-ms" && number && n <= 60000) {
            // The upper limit is tested before the cast, so the value fits an int. A number
            // outside it, such as 60001, matches no branch and ends in the "bad value" error.
            run.runner.periodMs = int(n);
        } else if (a == "--unit-wait-ms" && number && n >= 1 && n <= 600000) {
            // One option sets both waits, the one for the index and the one for the result.
            run.runner.indexTimeoutMs = run.runner.resultTimeoutMs = int(n);
        } else if (a == "--unit-tape" && number && n <= 9999) {
            run.runner.tapeBin = int(n);
        } else if (a == "--unit-follow" && (v == "0" || v == "1")) {
            run.runner.followMachine = v == "1";
        } else if (a == "--unit-bins" && softplc::ParseUnitBins(v, run.runner.bins)) {
        } else {
            error = "bad value for " + a + ": " + v;
            return false;
        }
    }
    args = std::move(rest);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    // The program's start-up check looks for the soft PLC under this name; threads inherit it.
    prctl(PR_SET_NAME, "plc416.exe", 0, 0, 0);

    softplc::Config config = softplc::Config::Defaults();
    std::string error;
    std::vector<std::string> args(argv + 1, argv + argc);
    RunOptions run;
    // Has to run before ParseArguments, which gets only the words left over. Exit code 2 stands
    // for bad arguments, 1 for a failed start.
    if (!TakeRunOptions(args, run, error)) {
        std::fprintf(stderr, "softplc: %s\n%s%s", error.c_str(), softplc::Usage().c_str(),
                     kRunUsage);
        return 2;
    }
    switch (softplc::ParseArguments(args, config, error)) {
        case softplc::ParseResult::Help:
            std::fputs(softplc::Usage().c_str(), stdout);
            std::fputs(kRunUsage, stdout);
            return 0;
        case softplc::ParseResult::Error:
            std::fprintf(stderr, "softplc: %s\n%s%s", error.c_str(), softplc::Usage().c_str(),
                         kRunUsage);
            return 2;
        case softplc::ParseResult::Ok:
            break;
    }

    softplc::StopOnSignals(g_stop);

    auto image = plc32::Image::CreateShared(config.shmName, config.layout, &error);
    if (!image) {
        std::fprintf(stderr, "softplc: %s\n", error.c_str());
        return 1;
    }
    softplc::SoftPlc plc(image, config);
    // The tester is told each unit's result on its own control channel; a tester that is not
    // there yet is looked for again at the next unit.
    softplc::ControlClient tester;
    // Both clients are declared ahead of the runner, whose callbacks refer to them: locals are
    // destroyed in reverse order, so the runner goes first.
    softplc::ControlClient testerB;
    // Builds one side's callback. The client is held by reference, so its connection lasts from
    // unit to unit; the path is copied.
    const auto resultTo = [](softplc::ControlClient& client, const std::string& path) {
        return [&client, path](int bin) {
            if (path.empty()) return false;
            if (!client.Connected() && !client.ConnectWithin(path, std::chrono::seconds(1)))
                return false;
            // Bin 3 is sent as "RESULT 3 GOOD". After a failed command the connection is closed,
            // so the next unit connects afresh; this result is not sent again here.
            if (client.Command("RESULT " + std::to_string(bin) + " GOOD").ok) return true;
            client.Close();
            return false;
        };
    };
    softplc::UnitRunner runner(plc, resultTo(tester, run.tester), run.runner,
                               resultTo(testerB, run.testerB));
    runner.Run(run.units);
    // The upper-cased first word only decides who gets the command. plc.Execute receives the line
    // as typed, while the runner gets upper-cased words: "units run 5" becomes UNITS, RUN, 5.
    softplc::ControlServer server([&plc, &runner](const std::string& line) {
        const std::string head = line.substr(0, line.find(' '));
        std::string upper;
        for (char c : head) upper += char(std::toupper(static_cast<unsigned char>(c)));
        // The variant's units run through its own six stations ("UNITS n [station]"); the unit
        // runner serves the primary layout's result channel 1.
        if (!softplc::UnitRunner::IsCommand(upper) || plc.config().variant)
            return plc.Execute(line);
        std::vector<std::string> words;
        std::string word;
        // The added blank ends the last word, which would otherwise never be stored. Runs of
        // blanks and tabs give no empty words.
        for (char c : line + " ") {
            if (c == ' ' || c == '\t') {
                if (!word.empty()) words.push_back(word);
                word.clear();
            } else {
                word += char(std::toupper(static_cast<unsigned char>(c)));
            }
        }
        return runner.Command(words);
    });
    if (!server.Start(config.controlPath, &error)) {
        std::fprintf(stderr, "softplc: %s\n", error.c_str());
        return 1;
    }
    // Printed only once the control server has started, and flushed because a piped stdout is
    // buffered: a script may wait for this line before it connects.
    std::printf("softplc: ready, image %s, control %s\n", config.shmName.c_str(),
                config.controlPath.c_str());
    std::fflush(stdout);

    plc.Run(g_stop);
    // Commands are stopped while plc and runner, which the server's callback refers to, still
    // exist.
    server.Stop();
    return 0;
}
