// The unit-ID tester simulator: holds the far end of a pseudo-terminal whose device the station
// opens as the unit-ID tester's COM port, answers it and takes control commands until SIGTERM,
// SIGINT or QUIT.
#include "sim/softplc/PtySimProgram.h"
#include "sim/unitid/UnitIdTester.h"

#include <memory>
#include <string>

namespace {

const char* const kUsage =
    "usage: unitid-sim [options]\n"
    "  --control PATH   control socket (default $XDG_RUNTIME_DIR or /tmp, kavron-unitid.ctl)\n"
    "  --link PATH      also make PATH a symbolic link to the line's device\n"
    "  --reply TEXT     reply template, {id} the identifier (default {id})\n"
    "  --help           this text\n";

}  // namespace

int main(int argc, char** argv)
{
    const softplc::SimProgramInfo program{
        "unitid-sim", kUsage, "kavron-unitid.ctl", {{"--reply", "REPLY"}}};
    return softplc::RunPtySimProgram(
        argc, argv, program, [](softplc::PtyLine& line, const softplc::SimArgs&, std::string&) {
            return std::unique_ptr<softplc::Simulator>(
                new softplc::SimulatorOf<unitidsim::UnitIdTester>(line.FarFd()));
        });
}
