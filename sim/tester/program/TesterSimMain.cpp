// The serial tester simulator: opens a pseudo-terminal whose device the handler takes as its
// tester port, plays a tester of the chosen type on it and takes control commands until SIGTERM,
// SIGINT or QUIT.
#include "sim/softplc/ControlServer.h"
#include "sim/softplc/PtyLine.h"
#include "sim/tester/TesterSim.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::atomic<bool> g_stop{false};

const char kUsage[] =
    "usage: testersim --control PATH [--link PATH] [--type 0..5] [--garble N] [--split N]\n"
    "                 [--drop N] [--dropresult N] [--delay MS] [--upload N] [--reelrefuse N] "
    "[--reelsilent 0|1] [--reelrepeat N]\n"
    "  --control PATH  the control socket (Unix domain, mode 0600)\n"
    "  --link PATH     a symbolic link to the pty device the handler opens\n"
    "  --type N        tester type: 0 Def, 1 MC, 2 ZT, 3 IS, 4 Ae, 5 QM (default 0)\n"
    "  --garble N, --split N, --drop N, --dropresult N, --delay MS, --upload N, --reelrefuse N, "
    "--reelsilent 0|1, --reelrepeat N:\n"
    "    the fault knobs\n";

int Fail(const std::string& why)
{
    std::fprintf(stderr, "testersim: %s\n%s", why.c_str(), kUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string control, link;
    std::map<std::string, long> knobs;
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a.rfind("--", 0) != 0 || i + 1 >= args.size()) return Fail("bad argument " + a);
        const std::string value = args[++i];
        const std::string name = a.substr(2);
        if (name == "control")
            control = value;
        else if (name == "link")
            link = value;
        else if (name == "type" || name == "garble" || name == "split" || name == "drop" ||
                 name == "dropresult" || name == "delay" || name == "upload" ||
                 name == "reelrefuse" || name == "reelsilent" || name == "reelrepeat") {
            char* end = nullptr;
            const long v = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end) return Fail(a + " takes a number");
            knobs[name] = v;
        } else {
            return Fail("unknown option " + a);
        }
    }
    if (control.empty()) return Fail("--control is required");

    softplc::PtyLine line;
    std::string lineError;
    if (!line.Open(link, &lineError))
        return std::fprintf(stderr, "testersim: %s\n", lineError.c_str()), 1;

    testersim::TesterSim sim(line.FarFd(), 0);
    for (const auto& [name, value] : knobs) {
        std::string error;
        if (!sim.SetKnob(name, value, &error)) return Fail(error);
    }

    softplc::StopOnSignals(g_stop);

    softplc::ControlServer server([&sim](const std::string& line) {
        if (line == "QUIT") {
            g_stop = true;
            return std::string("OK bye");
        }
        return sim.Execute(line);
    });
    std::string error;
    if (!server.Start(control, &error))
        return std::fprintf(stderr, "testersim: %s\n", error.c_str()), 1;
    std::printf("testersim: ready, device %s, control %s\n", line.Device().c_str(),
                control.c_str());
    std::fflush(stdout);
    while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    server.Stop();
    return 0;
}
