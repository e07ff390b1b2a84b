// The reel-label reader simulator: holds the far end of a pseudo-terminal whose device the
// station opens as a tape station's reader port, answers it and takes control commands until
// SIGTERM, SIGINT or QUIT.
#include "sim/reelscanner/ReelScannerSim.h"
#include "sim/softplc/PtySimProgram.h"

#include <memory>
#include <string>
#include <vector>

namespace {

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

}  // namespace

int main(int argc, char** argv)
{
    std::vector<softplc::SimOption> options = softplc::CommonKnobOptions();
    // The second text of each pair is the control command the option stands for. --kind has none,
    // because a scanner's kind is fixed when it is built; the function below reads it instead.
    options.insert(options.end(), {{"--label", "LABEL"}, {"--noread", "NOREAD"}, {"--kind", ""}});
    const softplc::SimProgramInfo program{"reelscanner-sim", kUsage, "kavron-reelscanner.ctl",
                                          options};
    // The function builds the simulator once the line exists. It returns null for an unknown kind,
    // with the reason left in note.
    return softplc::RunPtySimProgram(
        argc, argv, program,
        [](softplc::PtyLine& line, const softplc::SimArgs& args,
           std::string& note) -> std::unique_ptr<softplc::Simulator> {
            using reelscansim::ReelScanner;
            // note does double duty: it holds the chosen kind on success and is overwritten with
            // the error text on failure.
            note = args.Own("--kind", "microscan");
            if (note != "microscan" && note != "honeywell") {
                note = "--kind is microscan or honeywell";
                return nullptr;
            }
            // The caller owns the simulator through the pointer. The scanner's thread starts in
            // its constructor and reads line.FarFd() without owning it, so the descriptor has to
            // stay open as long as the scanner lives.
            return std::unique_ptr<softplc::Simulator>(new softplc::SimulatorOf<ReelScanner>(
                line.FarFd(),
                note == "microscan" ? ReelScanner::Kind::Microscan : ReelScanner::Kind::Honeywell));
        });
}
