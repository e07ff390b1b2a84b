// secsgem: the SECS/GEM converter program as the handler sees it, driven from standard input
// and, with --control, from a control socket as the other simulators are.
#include "sim/secsgem/Converter.h"
#include "sim/softplc/ControlServer.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

int Usage(const char* why)
{
    std::fprintf(
        stderr,
        "secsgem: %s\nusage: secsgem [--bind ADDR] [--port N] [--mid ID] [--control PATH]\n", why);
    return 2;
}

// Set from outside main's own flow through StopOnSignals, and read by done together with quit.
std::atomic<bool> g_stop{false};

}  // namespace

int main(int argc, char** argv)
{
    std::string address = "127.0.0.1", mid = "EQ01", control;
    int port = 99;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Each option takes a value, so a lone last word is an error whatever its name.
        if (i + 1 >= argc) return Usage(("missing value of " + a).c_str());
        const std::string v = argv[++i];
        if (a == "--bind") {
            address = v;
        } else if (a == "--port") {
            char* end = nullptr;
            const long n = std::strtol(v.c_str(), &end, 10);
            // Text after the digits is refused through *end, and a number too big for long is
            // clamped by strtol and then fails the range check.
            if (*end || n < 0 || n > 65535) return Usage(("bad port " + v).c_str());
            port = int(n);
        } else if (a == "--mid") {
            mid = v;
        } else if (a == "--control") {
            if (v.empty()) return Usage("--control needs a path");
            control = v;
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
    // Tells the starting program that the port is open. It is flushed because a piped stdout would
    // hold the line back.
    std::printf("LISTENING %d\n", converter.Port());
    std::fflush(stdout);
    // Both are atomic because commands may come from standard input and from the control socket at
    // the same time.
    std::atomic<int> tid{0};
    std::atomic<bool> quit{false};
    // One command of either channel; what it lists goes into out, before its "OK".
    const auto run = [&](const std::string& command, const std::string& argument,
                         std::string& out) {
        static const char* const kHost[] = {"PP-SELECT",     "START",     "STOP",
                                            "ABORT",         "VID_QUERY", "VID_UPDATE",
                                            "VARIABLE_LIST", "REC_LIST",  "DISPLAY_MSG"};
        // Each host command takes the next transaction number, the first being 1, and a number is
        // spent even when sending fails. The argument becomes the third item of the frame.
        for (const char* name : kHost)
            if (command == name)
                return converter.SendCommand(command, mid, std::to_string(++tid), argument);
        // Takes no new number: the frame goes out again with its old TID.
        if (command == "REPEAT") return converter.RepeatLast();
        if (command == "RAW") return converter.SendRaw(argument);
        if (command == "DROP") {
            converter.Drop();
            return true;
        }
        // Only the exact word ON starts refusing; any other argument, or none, ends it.
        if (command == "REFUSE") return converter.SetRefusing(argument == "ON");
        if (command == "FRAMES") {
            // Collected in out instead of printed, so that the list goes back to the channel that
            // asked. Each frame ends its line, which puts the closing "OK" on a line of its own.
            for (const auto& f : converter.Frames())
                out += (f.accepted ? std::string("ACCEPTED") : "REFUSED(" + f.fault + ")") + " " +
                       simtcp::Visible(f.raw) + "\n";
            return true;
        }
        if (command == "PING") return true;
        return false;
    };
    // Splits at the first blank only: "DISPLAY_MSG Hello all" has the argument "Hello all".
    // Without a blank the whole line is the command. When run fails, anything in out is discarded
    // and the line is echoed after "ERR".
    const auto execute = [&](const std::string& line) {
        const auto sp = line.find(' ');
        std::string out;
        if (!run(line.substr(0, sp), sp == std::string::npos ? "" : line.substr(sp + 1), out))
            return "ERR " + line;
        return out + "OK";
    };
    softplc::StopOnSignals(g_stop);
    softplc::ControlServer server([&](const std::string& line) {
        // QUIT is caught before execute, as run does not know it. It just sets the flag, so its
        // "OK" can be returned before the program ends.
        if (line.substr(0, line.find(' ')) != "QUIT") return execute(line);
        quit = true;
        // Written as std::string because both returns of the lambda must have the same type.
        return std::string("OK");
    });
    if (!control.empty() && !server.Start(control, &error)) {
        std::fprintf(stderr, "secsgem: %s\n", error.c_str());
        return 1;
    }
    const auto done = [&] { return g_stop || quit; };
    // Without a control socket the end of input ends the program; with one, input may end (a
    // program started in the background) and the socket still serves.
    if (!simtcp::ServeInputLines(execute, done) && !control.empty())
        while (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The server's handler refers to converter, tid and quit, so it is stopped while they still
    // exist.
    server.Stop();
    return 0;
}
