// The IXE tape-motor controller simulator: holds the far end of a pseudo-terminal whose device
// the station opens as the IXE port, answers its commands and its remote request (Q16.6, read
// from the soft-PLC simulator), sets the axes' reference bits in the soft PLC's inputs, and takes
// control commands until SIGTERM, SIGINT or QUIT.
#include "sim/ixe/IxeController.h"
#include "sim/softplc/ControlClient.h"
#include "sim/softplc/ControlServer.h"
#include "sim/softplc/PtyLine.h"
#include "sim/softplc/SimProgram.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace {

std::atomic<bool> g_stop{false};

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

int Usage(const std::string& error)
{
    std::fprintf(stderr, "ixe-sim: %s\n%s", error.c_str(), kUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    const std::string base = dir && *dir ? dir : "/tmp";
    std::string control = base + "/kavron-ixe.ctl";
    std::string plcControl = base + "/kavron-softplc.ctl";
    std::string link;
    std::vector<std::string> faults;
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a == "--garble") {
            faults.push_back("FAULT GARBLE ON");
            continue;
        }
        static const char* const valued[] = {"--control",  "--link",        "--plc",
                                             "--nak",      "--silent",      "--split",
                                             "--delay-ms", "--hangup-after"};
        bool known = false;
        for (const char* v : valued) known = known || a == v;
        if (!known) return Usage("unknown option " + a);
        if (i + 1 >= args.size() || args[i + 1].empty()) return Usage(a + " needs a value");
        const std::string& value = args[++i];
        if (a == "--control")
            control = value;
        else if (a == "--link")
            link = value;
        else if (a == "--plc")
            plcControl = value;
        else if (a == "--nak")
            faults.push_back("FAULT NAK " + value);
        else if (a == "--silent")
            faults.push_back("FAULT SILENT " + value);
        else if (a == "--split")
            faults.push_back("FAULT SPLIT " + value);
        else if (a == "--delay-ms")
            faults.push_back("FAULT DELAY " + value);
        else
            faults.push_back("FAULT HANGUP " + value);
    }

    softplc::StopOnSignals(g_stop);

    softplc::PtyLine line;
    std::string lineError;
    if (!line.Open(link, &lineError)) {
        std::fprintf(stderr, "ixe-sim: %s\n", lineError.c_str());
        return 1;
    }

    // One connection to the soft PLC, made again when it was lost (the soft PLC restarted).
    softplc::ControlClient plc;
    std::mutex plcMutex;
    auto plcCommand = [&](const std::string& command) -> std::string {
        std::lock_guard<std::mutex> lock(plcMutex);
        if (!plc.Connected() && !plc.Connect(plcControl)) return "ERR no soft PLC";
        auto reply = plc.Command(command);
        if (!reply.ok && reply.text == "connection lost") plc.Close();
        return (reply.ok ? "OK" : "ERR") + (reply.text.empty() ? "" : " " + reply.text);
    };

    int status = 0;
    {
        ixesim::IxeController ixe(line.FarFd(), plcCommand, [&line] { line.HangUp(); });
        for (const auto& f : faults) {
            if (ixe.Execute(f).rfind("OK", 0) != 0) return Usage("bad option value: " + f);
        }
        status = softplc::ServeUntilQuit(
            "ixe-sim", control, "device " + line.Device(),
            [&ixe](const std::string& command) { return ixe.Execute(command); }, g_stop,
            [&ixe] { return ixe.QuitRequested(); });
    }
    return status;
}
