// The soft-PLC simulator: creates the soft PLC's shared image, scans it and listens for control
// commands until SIGTERM, SIGINT or the QUIT command.
#include "platform/plc32/Image.h"
#include "sim/softplc/Config.h"
#include "sim/softplc/ControlServer.h"
#include "sim/softplc/SoftPlc.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <sys/prctl.h>
#include <vector>

namespace {

std::atomic<bool> g_stop{false};

}  // namespace

int main(int argc, char** argv)
{
    // The program's start-up check looks for the soft PLC under this name; threads inherit it.
    prctl(PR_SET_NAME, "plc416.exe", 0, 0, 0);

    softplc::Config config = softplc::Config::Defaults();
    std::string error;
    switch (softplc::ParseArguments({argv + 1, argv + argc}, config, error)) {
        case softplc::ParseResult::Help:
            std::fputs(softplc::Usage().c_str(), stdout);
            return 0;
        case softplc::ParseResult::Error:
            std::fprintf(stderr, "softplc: %s\n%s", error.c_str(), softplc::Usage().c_str());
            return 2;
        case softplc::ParseResult::Ok:
            break;
    }

    softplc::StopOnSignals(g_stop);

    auto image = plc32::Image::CreateShared(config.shmName, config.layout, &error);
    if (!image) {
        std::fprintf(stderr, "softplc: %s\n", error.c_str());
        return 1;
    }
    softplc::SoftPlc plc(image, config);
    softplc::ControlServer server(plc);
    if (!server.Start(config.controlPath, &error)) {
        std::fprintf(stderr, "softplc: %s\n", error.c_str());
        return 1;
    }
    std::printf("softplc: ready, image %s, control %s\n", config.shmName.c_str(),
                config.controlPath.c_str());
    std::fflush(stdout);

    plc.Run(g_stop);
    server.Stop();
    return 0;
}
