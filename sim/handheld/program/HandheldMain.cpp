// The handheld bin-container reader simulator: holds the far end of a pseudo-terminal whose
// device the station opens as the handheld scanner's port and writes the scans its control
// socket is given, until SIGTERM, SIGINT or QUIT.
#include "sim/handheld/HandheldSim.h"

namespace {

const char* const kUsage =
    "usage: handheld-sim [options]\n"
    "  --control PATH     control socket (default $XDG_RUNTIME_DIR or /tmp, "
    "kavron-handheld.ctl)\n"
    "  --link PATH        also make PATH a symbolic link to the line's device\n"
    "  --ending cr|crlf   what ends each scan (default cr)\n"
    "  --scan TEXT        one scan as soon as the line is up\n"
    "  --delay-ms N       wait N ms before each scan\n"
    "  --drop N           drop the next N scans\n"
    "  --garble           garble every scan\n"
    "  --split N          write scans in pieces of N bytes\n"
    "  --glue             hold each scan back and send it with the next\n"
    "  --hangup-after N   go silent after N scans\n"
    "  --help             this text\n";

}  // namespace

int main(int argc, char** argv)
{
    std::vector<softplc::SimOption> options = softplc::CommonKnobOptions();
    options.insert(options.end(), {{"--ending", "ENDING"}, {"--scan", "SCAN"}});
    const softplc::SimProgramInfo program{"handheld-sim", kUsage, "kavron-handheld.ctl", options};
    return softplc::RunPtySimProgram(
        argc, argv, program, [](softplc::PtyLine& line, const softplc::SimArgs&, std::string&) {
            return std::unique_ptr<softplc::Simulator>(new handheldsim::Handheld(line.FarFd()));
        });
}
