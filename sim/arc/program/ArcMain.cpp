// The reel changer simulator: holds the far end of a pseudo-terminal whose device the station
// opens as the reel changer's COM port, answers it and takes control commands until SIGTERM,
// SIGINT or QUIT.
#include "sim/arc/ArcSim.h"
#include "sim/softplc/PtySimProgram.h"

#include <memory>
#include <string>
#include <vector>

namespace {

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

}  // namespace

int main(int argc, char** argv)
{
    std::vector<softplc::SimOption> options = softplc::CommonKnobOptions();
    options.push_back({"--status", "STATUS"});
    const softplc::SimProgramInfo program{"arc-sim", kUsage, "kavron-arc.ctl", options};
    return softplc::RunPtySimProgram(
        argc, argv, program, [](softplc::PtyLine& line, const softplc::SimArgs&, std::string&) {
            return std::unique_ptr<softplc::Simulator>(
                new softplc::SimulatorOf<arcsim::ArcSim>(line.FarFd()));
        });
}
