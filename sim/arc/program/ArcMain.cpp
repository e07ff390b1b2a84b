// The reel changer simulator: holds the far end of a pseudo-terminal whose device the station
// opens as the reel changer's COM port, answers it and takes control commands until SIGTERM,
// SIGINT or QUIT.
#include "sim/arc/ArcSim.h"
#include "sim/softplc/ControlServer.h"
#include "sim/softplc/PtyLine.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

std::atomic<bool> g_stop{false};

const char* const kUsage =
    "usage: arc-sim [options]\n"
    "  --control PATH     control socket (default $XDG_RUNTIME_DIR or /tmp, kavron-arc.ctl)\n"
    "  --link PATH        also make PATH a symbolic link to the line's device\n"
    "  --status TEXT      the status of every reply (default 00)\n"
    "  --delay-ms N       wait N ms before each reply\n"
    "  --drop N           drop the next N replies (silence)\n"
    "  --garble           garble every reply\n"
    "  --split N          write replies in pieces of N bytes\n"
    "  --glue             hold each reply back and send it with the next\n"
    "  --hangup-after N   go silent after N replies\n"
    "  --help             this text\n";

int Usage(const std::string& error)
{
    std::fprintf(stderr, "arc-sim: %s\n%s", error.c_str(), kUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    std::string control = std::string(dir && *dir ? dir : "/tmp") + "/kavron-arc.ctl";
    std::string link;
    std::vector<std::string> commands;
    static const std::vector<std::pair<std::string, std::string>> valued = {
        {"--status", "STATUS"},
        {"--delay-ms", "DELAY"},
        {"--drop", "DROP"},
        {"--split", "SPLIT"},
        {"--hangup-after", "HANGUP"}};
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a == "--garble" || a == "--glue") {
            commands.push_back(a.substr(2) + " on");
            continue;
        }
        const auto v =
            std::find_if(valued.begin(), valued.end(), [&](const auto& e) { return e.first == a; });
        if (a != "--control" && a != "--link" && v == valued.end())
            return Usage("unknown option " + a);
        if (i + 1 >= args.size() || args[i + 1].empty()) return Usage(a + " needs a value");
        const std::string value = args[++i];
        if (a == "--control")
            control = value;
        else if (a == "--link")
            link = value;
        else
            commands.push_back(v->second + " " + value);
    }

    softplc::StopOnSignals(g_stop);
    softplc::PtyLine line;
    std::string lineError;
    if (!line.Open(link, &lineError)) {
        std::fprintf(stderr, "arc-sim: %s\n", lineError.c_str());
        return 1;
    }
    int status = 0;
    {
        arcsim::ArcSim arc(line.FarFd());
        softplc::ControlServer server([&arc](const std::string& c) { return arc.Execute(c); });
        std::string error;
        for (const auto& c : commands)
            if (arc.Execute(c).rfind("OK", 0) != 0) return Usage("bad value: " + c);
        if (!server.Start(control, &error)) {
            std::fprintf(stderr, "arc-sim: %s\n", error.c_str());
            status = 1;
        } else {
            std::printf("arc-sim: ready, device %s, control %s\n", line.Device().c_str(),
                        control.c_str());
            std::fflush(stdout);
            while (!g_stop && !arc.QuitRequested())
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            server.Stop();
        }
    }
    return status;
}
