// The detape label reader simulator: holds the far end of a pseudo-terminal whose device the
// station opens as a detape reader's port, answers its triggers and aimer commands and takes
// control commands until SIGTERM, SIGINT or QUIT.
#include "sim/detapescanner/DetapeScannerSim.h"

namespace {

const char* const kUsage =
    "usage: detapescanner-sim [options]\n"
    "  --control PATH     control socket (default $XDG_RUNTIME_DIR or /tmp, "
    "kavron-detapescanner.ctl)\n"
    "  --link PATH        also make PATH a symbolic link to the line's device\n"
    "  --label TEXT       the label every trigger gets (LABELS a;b for several)\n"
    "  --noread N         the next N triggers get NoRead\n"
    "  --delay-ms N       wait N ms before each reply\n"
    "  --drop N           drop the next N replies\n"
    "  --garble           garble every reply\n"
    "  --split N          write replies in pieces of N bytes\n"
    "  --glue             hold each reply back and send it with the next\n"
    "  --hangup-after N   go silent after N replies\n"
    "  --help             this text\n";

}  // namespace

int main(int argc, char** argv)
{
    std::vector<softplc::SimOption> options = softplc::CommonKnobOptions();
    options.insert(options.end(), {{"--label", "LABEL"}, {"--noread", "NOREAD"}});
    const softplc::SimProgramInfo program{"detapescanner-sim", kUsage, "kavron-detapescanner.ctl",
                                          options};
    return softplc::RunPtySimProgram(
        argc, argv, program, [](softplc::PtyLine& line, const softplc::SimArgs&, std::string&) {
            return std::unique_ptr<softplc::Simulator>(new detapesim::DetapeScanner(line.FarFd()));
        });
}
