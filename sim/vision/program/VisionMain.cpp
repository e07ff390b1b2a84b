// The vision simulator: holds the far end of a pseudo-terminal whose device the station opens as
// a vision COM port, answers it as a Vitrox vision PC or a Visdynamic controller and takes
// control commands until SIGTERM, SIGINT or QUIT.
#include "sim/softplc/ControlServer.h"
#include "sim/softplc/PtyLine.h"
#include "sim/softplc/SimProgram.h"
#include "sim/vision/VisionSim.h"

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
    "usage: vision [options]\n"
    "  --kind vitrox|visdynamic  the vision system (default vitrox)\n"
    "  --control PATH            control socket (default $XDG_RUNTIME_DIR or /tmp,\n"
    "                            kavron-vision.ctl)\n"
    "  --link PATH               also make PATH a symbolic link to the line's device\n"
    "  --delay-ms N              wait N ms before every reply\n"
    "  --drop WORD               answer the command WORD (LD, NEW, END, Q...) with nothing\n"
    "  --nak WORD                answer the command WORD with NG\n"
    "  --garble                  spoil the second byte of every reply\n"
    "  --split N                 write replies in pieces of N bytes\n"
    "  --glue                    write all frames of one answer in one write\n"
    "  --hangup-after N          hang the line up after N replies\n"
    "  --help                    this text\n";

int Usage(const std::string& error)
{
    std::fprintf(stderr, "vision: %s\n%s", error.c_str(), kUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    std::string control = std::string(dir && *dir ? dir : "/tmp") + "/kavron-vision.ctl";
    std::string link;
    visionsim::Kind kind = visionsim::Kind::Vitrox;
    visionsim::Knobs knobs;
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a == "--garble" || a == "--glue") {
            (a == "--garble" ? knobs.garble : knobs.glue) = true;
            continue;
        }
        const bool valued = a == "--kind" || a == "--control" || a == "--link" ||
                            a == "--delay-ms" || a == "--drop" || a == "--nak" || a == "--split" ||
                            a == "--hangup-after";
        if (!valued) return Usage("unknown option " + a);
        if (i + 1 >= args.size() || args[i + 1].empty()) return Usage(a + " needs a value");
        const std::string& v = args[++i];
        if (a == "--kind") {
            if (v == "vitrox")
                kind = visionsim::Kind::Vitrox;
            else if (v == "visdynamic")
                kind = visionsim::Kind::Visdynamic;
            else
                return Usage("--kind is vitrox or visdynamic, not " + v);
        } else if (a == "--control") {
            control = v;
        } else if (a == "--link") {
            link = v;
        } else if (!visionsim::VisionSim::SetKnob(knobs, a.substr(2), v)) {
            return Usage("bad value for " + a + ": " + v);
        }
    }

    softplc::StopOnSignals(g_stop);

    softplc::PtyLine line;
    std::string lineError;
    if (!line.Open(link, &lineError)) {
        std::fprintf(stderr, "vision: %s\n", lineError.c_str());
        return 1;
    }

    int status = 0;
    {
        visionsim::VisionSim sim(line.FarFd(), kind, knobs, [&line] { line.HangUp(); });
        status = softplc::ServeUntilQuit(
            "vision", control,
            std::string(kind == visionsim::Kind::Vitrox ? "vitrox" : "visdynamic") + ", device " +
                line.Device(),
            [&sim](const std::string& command) { return sim.Execute(command); }, g_stop,
            [&sim] { return sim.QuitRequested(); });
    }
    return status;
}
