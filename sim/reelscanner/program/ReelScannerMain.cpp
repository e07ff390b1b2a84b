// The reel-label reader simulator: holds the far end of a pseudo-terminal whose device the
// station opens as a tape station's reader port, answers it and takes control commands until
// SIGTERM, SIGINT or QUIT.
#include "sim/reelscanner/ReelScannerSim.h"
#include "sim/softplc/ControlServer.h"
#include "sim/softplc/PtyLine.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

std::atomic<bool> g_stop{false};

const char* const kUsage =
    "usage: reelscanner-sim [options]\n"
    "  --kind microscan|honeywell  the reader (default microscan)\n"
    "  --control PATH     control socket (default $XDG_RUNTIME_DIR or /tmp, "
    "kavron-reelscanner.ctl)\n"
    "  --link PATH        also make PATH a symbolic link to the line's device\n"
    "  --label TEXT       the label every trigger gets (LABELS a|b for several)\n"
    "  --noread N         the next N triggers get a no-read\n"
    "  --delay-ms N       wait N ms before each reply\n"
    "  --drop N           drop the next N replies (silence)\n"
    "  --garble           garble every reply\n"
    "  --split N          write replies in pieces of N bytes\n"
    "  --glue             hold each reply back and send it with the next\n"
    "  --hangup-after N   go silent after N replies\n"
    "  --help             this text\n";

int Usage(const std::string& error)
{
    std::fprintf(stderr, "reelscanner-sim: %s\n%s", error.c_str(), kUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    std::string control = std::string(dir && *dir ? dir : "/tmp") + "/kavron-reelscanner.ctl";
    std::string link;
    std::string kind = "microscan";
    std::vector<std::string> commands;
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
        static const std::vector<std::pair<std::string, std::string>> valued = {
            {"--label", "LABEL"}, {"--noread", "NOREAD"}, {"--delay-ms", "DELAY"},
            {"--drop", "DROP"},   {"--split", "SPLIT"},   {"--hangup-after", "HANGUP"}};
        const bool known =
            a == "--control" || a == "--link" || a == "--kind" ||
            std::any_of(valued.begin(), valued.end(), [&](const auto& v) { return v.first == a; });
        if (!known) return Usage("unknown option " + a);
        if (i + 1 >= args.size() || args[i + 1].empty()) return Usage(a + " needs a value");
        const std::string value = args[++i];
        if (a == "--control")
            control = value;
        else if (a == "--link")
            link = value;
        else if (a == "--kind")
            kind = value;
        else
            for (const auto& v : valued)
                if (v.first == a) commands.push_back(v.second + " " + value);
    }
    if (kind != "microscan" && kind != "honeywell")
        return Usage("--kind is microscan or honeywell");

    softplc::StopOnSignals(g_stop);
    softplc::PtyLine line;
    std::string lineError;
    if (!line.Open(link, &lineError)) {
        std::fprintf(stderr, "reelscanner-sim: %s\n", lineError.c_str());
        return 1;
    }
    int status = 0;
    {
        reelscansim::ReelScanner scanner(
            line.FarFd(), kind == "microscan" ? reelscansim::ReelScanner::Kind::Microscan
                                              : reelscansim::ReelScanner::Kind::Honeywell);
        softplc::ControlServer server(
            [&scanner](const std::string& command) { return scanner.Execute(command); });
        std::string error;
        const std::string refused = reelscansim::ApplyOptions(scanner, commands);
        if (!refused.empty()) {
            status = Usage("bad value: " + refused);
        } else if (!server.Start(control, &error)) {
            std::fprintf(stderr, "reelscanner-sim: %s\n", error.c_str());
            status = 1;
        } else {
            std::printf("reelscanner-sim: ready, %s, device %s, control %s\n", kind.c_str(),
                        line.Device().c_str(), control.c_str());
            std::fflush(stdout);
            while (!g_stop && !scanner.QuitRequested())
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            server.Stop();
        }
    }
    return status;
}
