// The IXE tape-motor controller simulator: holds the far end of a pseudo-terminal whose device
// the station opens as the IXE port, answers its commands and its remote request (Q16.6, read
// from the soft-PLC simulator), sets the axes' reference bits in the soft PLC's inputs, and takes
// control commands until SIGTERM, SIGINT or QUIT.
#include "sim/ixe/IxeController.h"
#include "sim/softplc/ControlClient.h"
#include "sim/softplc/PtySimProgram.h"

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace {

const char* const kUsage =
    "usage: ixe-sim [options]\n"
    "  --control PATH     control socket (default $XDG_RUNTIME_DIR or /tmp, kavron-ixe.ctl)\n"
    "  --link PATH        also make PATH a symbolic link to the line's device\n"
    "  --plc PATH         the soft-PLC simulator's control socket (default\n"
    "                     $XDG_RUNTIME_DIR or /tmp, kavron-softplc.ctl)\n"
    "  --nak CMD          answer CMD (or REMOTE, the Q16.6 request) with NAK; repeatable\n"
    "  --silent CMD       never answer CMD (or REMOTE); repeatable\n"
    "  --split N          write each answer in pieces of N bytes, 20 ms apart\n"
    "  --delay-ms N       wait N ms before each answer\n"
    "  --garble           the middle byte of each answer becomes '?'\n"
    "  --hangup-after N   pull the line after the Nth command\n"
    "  --help             this text\n";

// The controller with its one connection to the soft PLC, made again when it was lost (the soft
// PLC restarted).
class IxeWithPlc : public softplc::Simulator {
public:
    IxeWithPlc(softplc::PtyLine& line, std::string plcControl)
        : plcControl_(std::move(plcControl)),
          ixe_(
              line.FarFd(), [this](const std::string& command) { return PlcCommand(command); },
              [&line] { line.HangUp(); })
    {
    }
    std::string Execute(const std::string& line) override { return ixe_.Execute(line); }
    bool QuitRequested() const override { return ixe_.QuitRequested(); }

private:
    std::string PlcCommand(const std::string& command)
    {
        std::lock_guard<std::mutex> lock(plcMutex_);
        if (!plc_.Connected() && !plc_.Connect(plcControl_)) return "ERR no soft PLC";
        auto reply = plc_.Command(command);
        if (!reply.ok && reply.text == "connection lost") plc_.Close();
        return (reply.ok ? "OK" : "ERR") + (reply.text.empty() ? "" : " " + reply.text);
    }

    const std::string plcControl_;
    softplc::ControlClient plc_;
    std::mutex plcMutex_;
    ixesim::IxeController ixe_;  // last: its thread may call PlcCommand until it is gone
};

}  // namespace

int main(int argc, char** argv)
{
    const softplc::SimProgramInfo program{"ixe-sim",
                                          kUsage,
                                          "kavron-ixe.ctl",
                                          {{"--plc", ""},
                                           {"--nak", "FAULT NAK"},
                                           {"--silent", "FAULT SILENT"},
                                           {"--split", "FAULT SPLIT"},
                                           {"--delay-ms", "FAULT DELAY"},
                                           {"--hangup-after", "FAULT HANGUP"},
                                           {"--garble", "FAULT GARBLE ON", true}}};
    return softplc::RunPtySimProgram(
        argc, argv, program,
        [](softplc::PtyLine& line, const softplc::SimArgs& args, std::string&) {
            const char* dir = std::getenv("XDG_RUNTIME_DIR");
            const std::string plcControl =
                args.Own("--plc", std::string(dir && *dir ? dir : "/tmp") + "/kavron-softplc.ctl");
            return std::unique_ptr<softplc::Simulator>(new IxeWithPlc(line, plcControl));
        });
}
