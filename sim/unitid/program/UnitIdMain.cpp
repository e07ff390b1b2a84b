// The unit-ID tester simulator: holds the far end of a pseudo-terminal whose device the station
// opens as the unit-ID tester's COM port, answers it and takes control commands until SIGTERM,
// SIGINT or QUIT.
#include "sim/softplc/ControlServer.h"
#include "sim/softplc/PtyLine.h"
#include "sim/softplc/SimProgram.h"
#include "sim/unitid/UnitIdTester.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace {

std::atomic<bool> g_stop{false};

const char* const kUsage =
    "usage: unitid-sim [options]\n"
    "  --control PATH   control socket (default $XDG_RUNTIME_DIR or /tmp, kavron-unitid.ctl)\n"
    "  --link PATH      also make PATH a symbolic link to the line's device\n"
    "  --reply TEXT     reply template, {id} the identifier (default {id})\n"
    "  --help           this text\n";

int Usage(const std::string& error)
{
    std::fprintf(stderr, "unitid-sim: %s\n%s", error.c_str(), kUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    std::string control = std::string(dir && *dir ? dir : "/tmp") + "/kavron-unitid.ctl";
    std::string link;
    std::string reply;
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a != "--control" && a != "--link" && a != "--reply")
            return Usage("unknown option " + a);
        if (i + 1 >= args.size() || args[i + 1].empty()) return Usage(a + " needs a value");
        (a == "--control" ? control : a == "--link" ? link : reply) = args[++i];
    }

    softplc::StopOnSignals(g_stop);

    softplc::PtyLine line;
    std::string lineError;
    if (!line.Open(link, &lineError)) {
        std::fprintf(stderr, "unitid-sim: %s\n", lineError.c_str());
        return 1;
    }

    int status = 0;
    {
        unitidsim::UnitIdTester tester(line.FarFd());
        if (!reply.empty() && tester.Execute("REPLY " + reply).rfind("OK", 0) != 0) {
            status = Usage("bad --reply template " + reply);
        } else {
            status = softplc::ServeUntilQuit(
                "unitid-sim", control, "device " + line.Device(),
                [&tester](const std::string& command) { return tester.Execute(command); }, g_stop,
                [&tester] { return tester.QuitRequested(); });
        }
    }
    return status;
}
