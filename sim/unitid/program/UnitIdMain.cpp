// The unit-ID tester simulator: holds the far end of a pseudo-terminal whose device the station
// opens as the unit-ID tester's COM port, answers it and takes control commands until SIGTERM,
// SIGINT or QUIT.
#include "sim/softplc/ControlServer.h"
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

    // The far end is ours; the device end stays open too, so the line survives the station's
    // closes and reopens.
    const int far = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    char device[128];
    if (far < 0 || grantpt(far) != 0 || unlockpt(far) != 0 ||
        ptsname_r(far, device, sizeof device) != 0) {
        std::fprintf(stderr, "unitid-sim: no pseudo-terminal: %s\n", std::strerror(errno));
        return 1;
    }
    const int near = ::open(device, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios t{};
    if (near < 0 || tcgetattr(near, &t) != 0) {
        std::fprintf(stderr, "unitid-sim: %s: %s\n", device, std::strerror(errno));
        return 1;
    }
    cfmakeraw(&t);
    tcsetattr(near, TCSANOW, &t);
    if (!link.empty()) {
        // A stale link of an earlier run is replaced; anything else at the path is not ours.
        struct stat st {};
        if (::lstat(link.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
            std::fprintf(stderr, "unitid-sim: %s exists and is no link\n", link.c_str());
            return 1;
        }
        ::unlink(link.c_str());
        if (::symlink(device, link.c_str()) != 0) {
            std::fprintf(stderr, "unitid-sim: link %s: %s\n", link.c_str(), std::strerror(errno));
            return 1;
        }
    }

    int status = 0;
    {
        unitidsim::UnitIdTester tester(far);
        softplc::ControlServer server(
            [&tester](const std::string& line) { return tester.Execute(line); });
        std::string error;
        if (!reply.empty() && tester.Execute("REPLY " + reply).rfind("OK", 0) != 0) {
            status = Usage("bad --reply template " + reply);
        } else if (!server.Start(control, &error)) {
            std::fprintf(stderr, "unitid-sim: %s\n", error.c_str());
            status = 1;
        } else {
            std::printf("unitid-sim: ready, device %s, control %s\n", device, control.c_str());
            std::fflush(stdout);
            while (!g_stop && !tester.QuitRequested())
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            server.Stop();
        }
    }
    char target[128] = {};
    if (!link.empty() && ::readlink(link.c_str(), target, sizeof target - 1) > 0 &&
        std::string(target) == device)
        ::unlink(link.c_str());
    ::close(near);
    ::close(far);
    return status;
}
