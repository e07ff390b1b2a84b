// The vision simulator: holds the far end of a pseudo-terminal whose device the station opens as
// a vision COM port, answers it as a Vitrox vision PC or a Visdynamic controller and takes
// control commands until SIGTERM, SIGINT or QUIT.
#include "sim/softplc/PtySimProgram.h"
#include "sim/vision/VisionSim.h"

#include <memory>
#include <string>

namespace {

// The WORD options can be repeated, as SetKnob adds each word to a set; for a repeated number the
// last one counts.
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

}  // namespace

// Describes the options to RunPtySimProgram and gives it a factory that turns the parsed options
// into a VisionSim on the line's far end.
int main(int argc, char** argv)
{
    softplc::SimProgramInfo program{"vision", kUsage, "kavron-vision.ctl", {{"--kind", ""}}};
    // The knobs are the simulator's construction values, not control commands.
    for (const char* knob : {"--delay-ms", "--drop", "--nak", "--split", "--hangup-after"})
        program.options.push_back({knob, ""});
    // Flags are given without a value on the command line, yet SetKnob below accepts nothing but
    // "on" or "off" for them.
    for (const char* flag : {"--garble", "--glue"}) program.options.push_back({flag, "", true});
    return softplc::RunPtySimProgram(
        argc, argv, program,
        [](softplc::PtyLine& line, const softplc::SimArgs& args,
           std::string& note) -> std::unique_ptr<softplc::Simulator> {
            using visionsim::Kind;
            using visionsim::VisionSim;
            Kind kind = Kind::Vitrox;
            visionsim::Knobs knobs;
            // Apart from --kind, an option's name without its two dashes is the knob's name:
            // "--delay-ms" is looked up as "delay-ms".
            for (const auto& [option, value] : args.own) {
                if (option == "--kind") {
                    if (value != "vitrox" && value != "visdynamic") {
                        // On failure the note carries the reason and the null pointer tells that
                        // no simulator was made.
                        note = "--kind is vitrox or visdynamic, not " + value;
                        return nullptr;
                    }
                    kind = value == "vitrox" ? Kind::Vitrox : Kind::Visdynamic;
                } else if (!VisionSim::SetKnob(knobs, option.substr(2), value)) {
                    note = "bad value for " + option + ": " + value;
                    return nullptr;
                }
            }
            // On success the same note names the kind being simulated.
            note = kind == Kind::Vitrox ? "vitrox" : "visdynamic";
            // The hang-up callback holds line by reference, so the line must outlive the
            // simulator.
            return std::unique_ptr<softplc::Simulator>(new softplc::SimulatorOf<VisionSim>(
                line.FarFd(), kind, knobs, [&line] { line.HangUp(); }));
        });
}
