// secsgem: the SECS/GEM converter program as the handler sees it, driven from standard input.
#include "sim/secsgem/Converter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int Usage(const char* why)
{
    std::fprintf(stderr, "secsgem: %s\nusage: secsgem [--bind ADDR] [--port N] [--mid ID]\n", why);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string address = "127.0.0.1", mid = "EQ01";
    int port = 99;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) return Usage(("missing value of " + a).c_str());
        const std::string v = argv[++i];
        if (a == "--bind") {
            address = v;
        } else if (a == "--port") {
            char* end = nullptr;
            const long n = std::strtol(v.c_str(), &end, 10);
            if (*end || n < 0 || n > 65535) return Usage(("bad port " + v).c_str());
            port = int(n);
        } else if (a == "--mid") {
            mid = v;
        } else {
            return Usage(("unknown option " + a).c_str());
        }
    }
    secsgemsim::Converter converter(address, port);
    std::string error;
    if (!converter.Start(&error)) {
        std::fprintf(stderr, "secsgem: %s\n", error.c_str());
        return 1;
    }
    std::printf("LISTENING %d\n", converter.Port());
    std::fflush(stdout);
    int tid = 0;
    simtcp::ServeCommands([&](const std::string& command, const std::string& argument) {
        static const char* const kHost[] = {"PP-SELECT",     "START",     "STOP",
                                            "ABORT",         "VID_QUERY", "VID_UPDATE",
                                            "VARIABLE_LIST", "REC_LIST",  "DISPLAY_MSG"};
        for (const char* name : kHost)
            if (command == name)
                return converter.SendCommand(command, mid, std::to_string(++tid), argument);
        if (command == "RAW") return converter.SendRaw(argument);
        if (command == "DROP") {
            converter.Drop();
            return true;
        }
        if (command == "REFUSE") return converter.SetRefusing(argument == "ON");
        if (command == "FRAMES") {
            for (const auto& f : converter.Frames())
                std::printf("%s %s\n",
                            f.accepted ? "ACCEPTED" : ("REFUSED(" + f.fault + ")").c_str(),
                            simtcp::Visible(f.raw).c_str());
            return true;
        }
        return false;
    });
    return 0;
}
