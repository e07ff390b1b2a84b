// The tape stations' temperature-controller bank: holds the far end of a pseudo-terminal whose
// device the station opens as the controllers' port and answers its frames, until SIGTERM,
// SIGINT or QUIT.
#include "sim/shinko/ControllerBank.h"

namespace {

const char* const kUsage =
    "usage: shinko-sim [options]\n"
    "  --control PATH     control socket (default $XDG_RUNTIME_DIR or /tmp, kavron-shinko.ctl)\n"
    "  --link PATH        also make PATH a symbolic link to the line's device\n"
    "  --help             this text\n";

}  // namespace

int main(int argc, char** argv)
{
    const softplc::SimProgramInfo program{"shinko-sim", kUsage, "kavron-shinko.ctl", {}};
    return softplc::RunPtySimProgram(
        argc, argv, program, [](softplc::PtyLine& line, const softplc::SimArgs&, std::string&) {
            return std::unique_ptr<softplc::Simulator>(
                new softplc::SimulatorOf<shinkosim::ControllerBank>(line.FarFd()));
        });
}
