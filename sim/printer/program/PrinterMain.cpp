// printer-sim: a network printer's raw port for the station's printer layer
// (sim/printer/README.md).
#include "sim/printer/PrintServer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include <unistd.h>

namespace {

const char kUsage[] =
    "usage: printer-sim [--port N] [--out FILE] [--refuse] [--take N] [--chatter MS]\n"
    "  --port N    listen on 127.0.0.1:N (0, the default: any free port)\n"
    "  --out FILE  append every job taken to FILE\n"
    "  --refuse    reset every connection instead of taking its job\n"
    "  --take N    take N jobs, then refuse every later one\n"
    "  --chatter MS  having read a job, send a status byte every MS ms and never close\n"
    "Prints \"PORT n\" once listening; ends on SIGTERM or SIGINT.\n";

// The handler may do little beyond setting a flag: sig_atomic_t makes the write indivisible, and
// volatile makes the wait loop in main read it afresh.
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

int Refuse(const std::string& why)
{
    std::fprintf(stderr, "printer-sim: %s\n%s", why.c_str(), kUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    printersim::PrintServer::Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a == "--refuse") {
            options.refuse = true;
        } else if (a == "--port" || a == "--out" || a == "--take" || a == "--chatter") {
            if (i + 1 >= argc) return Refuse(a + " needs a value");
            // Stepping i takes the value out of the option scan, so "--out --refuse" names a file
            // "--refuse" and refuses nothing.
            const std::string v = argv[++i];
            if (a == "--out") {
                options.outFile = v;
                continue;
            }
            char* end = nullptr;
            const long n = std::strtol(v.c_str(), &end, 10);
            // strtol stops at the first character it can't use, so "80x" leaves end on the x and
            // is refused. An empty value leaves end on the terminator and needs its own test. The
            // port's range binds the other two numbers as well: "--take 70000" is an error.
            if (v.empty() || *end || n < 0 || n > 65535)
                return Refuse("bad " + a.substr(2) + " \"" + v + "\"");
            (a == "--port"   ? options.port
             : a == "--take" ? options.take
                             : options.chatterMs) = int(n);
        } else {
            return Refuse("unknown option \"" + a + "\"");
        }
    }
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    try {
        printersim::PrintServer server(options);
        std::printf("PORT %d\n", server.Port());
        // Output to a pipe is buffered, and the process sleeps next, so without the flush a
        // program waiting for the port line would not get it.
        std::fflush(stdout);
        while (!g_stop) pause();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "printer-sim: %s\n", e.what());
        return 1;
    }
    return 0;
}
