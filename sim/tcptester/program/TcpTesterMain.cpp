// tcptester: a TCP tester for the handler's TCP tester links. See sim/tcptester/README.md.
#include "sim/tcptester/TcpTester.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The caller picks the stream and the exit code: stdout and 0 for --help, stderr and 2 for an
// unknown option.
void Usage(std::FILE* to)
{
    std::fprintf(
        to,
        "usage: tcptester [--bind ADDR] [--port N] [--device ID] [--bin N] [--program NAME]\n"
        "                 [--var NAME=VALUE]... [--no-reply] [--split N] [--split-ms N]\n"
        "                 [--glue N] [--drop N] [--garble N] [--repeat N]\n"
        "                 [--bin-sequence A,B,...]\n"
        "commands on standard input: EOT, EOM, ERROR text, DATA bin, ACK, RAW text, BIN n,\n"
        "DROP n, GARBLE n, REPEAT n, REPLY ON|OFF, DISCONNECT, REFUSE ON|OFF, FRAMES, RESULTS, "
        "QUIT\n");
}

// Takes the whole text or nothing: "12x" fails because strtol stops at the x, and an empty text
// fails on its first test. A number too big for long comes back clamped to the limit of long and
// so fails the range check. out is written only on success, so callers may leave it unset until
// then.
bool Number(const char* text, int low, int high, int& out)
{
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < low || v > high) return false;
    out = int(v);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    tcptester::Options o;
    bool varsGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Moves i on to the value, so the loop's own ++i then goes past it. Ends the program when
        // the option is the last word.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "tcptester: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        auto number = [&](int low, int high) {
            int n;
            // Fetched once and kept, because each call of value() uses up another argument.
            const char* v = value();
            if (!Number(v, low, high, n)) {
                std::fprintf(stderr, "tcptester: bad value for %s: %s\n", a.c_str(), v);
                std::exit(2);
            }
            return n;
        };
        if (a == "--bind")
            o.address = value();
        else if (a == "--port")
            o.port = number(0, 65535);
        else if (a == "--device")
            o.device = value();
        else if (a == "--bin")
            o.bin = number(-1000000, 1000000);
        else if (a == "--bin-sequence") {
            // The DATA replies' bins in turn, for a run whose counts must add up per bin.
            const std::string v = value();
            size_t from = 0;
            // The test is <= so that an empty value or a trailing comma still yields a last, empty
            // part, which Number refuses. "1,2" gives parts from 0 and 2; "1," gives "1" and then
            // "" from 2.
            while (from <= v.size()) {
                const size_t comma = v.find(',', from);
                const std::string part =
                    v.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
                int n;
                if (!Number(part.c_str(), 0, 99999, n)) {
                    std::fprintf(stderr, "tcptester: bad value for --bin-sequence: %s\n",
                                 v.c_str());
                    return 2;
                }
                o.binSequence.push_back(n);
                if (comma == std::string::npos) break;
                from = comma + 1;
            }
        } else if (a == "--program")
            o.program = value();
        else if (a == "--var") {
            const std::string v = value();
            const auto eq = v.find('=');
            // The name must not be empty, but the value may be. The split is at the first equals
            // sign, so "A=b=c" gives the name A and the value b=c.
            if (eq == std::string::npos || eq == 0) {
                std::fprintf(stderr, "tcptester: --var needs NAME=VALUE\n");
                return 2;
            }
            // The first --var throws out the built-in variable; later ones add to the list in the
            // order given.
            if (!varsGiven) o.vars.clear();
            varsGiven = true;
            o.vars.emplace_back(v.substr(0, eq), v.substr(eq + 1));
        } else if (a == "--no-reply")
            o.autoReply = false;
        else if (a == "--split")
            o.splitParts = number(1, 100);
        else if (a == "--split-ms")
            o.splitDelayMs = number(0, 10000);
        else if (a == "--glue")
            o.glue = number(1, 16);
        else if (a == "--drop")
            o.drop = number(0, 1000000);
        else if (a == "--garble")
            o.garble = number(0, 1000000);
        else if (a == "--repeat")
            o.repeat = number(0, 1000000);
        else if (a == "--help") {
            Usage(stdout);
            return 0;
        } else {
            std::fprintf(stderr, "tcptester: unknown option %s\n", a.c_str());
            Usage(stderr);
            return 2;
        }
    }
    // Otherwise a write to a connection the handler has closed could end the process by signal
    // instead of failing with an error.
    std::signal(SIGPIPE, SIG_IGN);
    tcptester::TcpTester tester(o);
    std::string error;
    if (!tester.Start(&error)) {
        std::fprintf(stderr, "tcptester: %s\n", error.c_str());
        return 1;
    }
    std::printf("LISTENING %d\n", tester.Port());
    // Output to a pipe is block-buffered, so without the flush a program waiting for the port
    // would not see the line yet.
    std::fflush(stdout);
    // Frames sent from here go through SendRaw and not Deliver, so drop, garble, glue and split do
    // not touch them. A DATA command also bypasses NextBin and leaves the result counts as they
    // were. False means the command is unknown or could not be carried out.
    simtcp::ServeCommands([&](const std::string& cmd, const std::string& arg) {
        if (cmd == "EOT") return tester.SendRaw(tester.Eot());
        if (cmd == "EOM") return tester.SendRaw(tester.Eom());
        if (cmd == "ACK") return tester.SendRaw(tester.Ack());
        if (cmd == "ERROR") return tester.SendRaw(tester.Error(arg));
        if (cmd == "DATA") return tester.SendRaw(tester.Data(arg));
        if (cmd == "RAW") return tester.SendRaw(arg);
        if (cmd == "BIN") {
            int n;
            if (!Number(arg.c_str(), -1000000, 1000000, n)) return false;
            tester.SetBin(n);
            return true;
        }
        if (cmd == "DROP" || cmd == "GARBLE" || cmd == "REPEAT") {
            int n;
            if (!Number(arg.c_str(), 0, 1000000, n)) return false;
            if (cmd == "DROP")
                tester.SetDrop(n);
            else if (cmd == "GARBLE")
                tester.SetGarble(n);
            else
                tester.SetRepeat(n);
            return true;
        }
        if (cmd == "REPLY") {
            // Exactly "ON" switches replies on; any other word switches them off.
            tester.SetAutoReply(arg == "ON");
            return true;
        }
        if (cmd == "DISCONNECT") {
            tester.Disconnect();
            return true;
        }
        if (cmd == "REFUSE") return tester.SetRefusing(arg == "ON");
        if (cmd == "RESULTS") {
            std::string bins;
            // Bins come out in rising order, as the map keeps them: results 3, 1, 1 print as
            // "1:2,3:1". The getters lock one by one, so the figures belong together only while no
            // new DATA? arrives.
            for (const auto& [bin, count] : tester.ResultsByBin())
                bins +=
                    (bins.empty() ? "" : ",") + std::to_string(bin) + ":" + std::to_string(count);
            std::printf("results=%d repeated=%d bins=%s\n", tester.Results(), tester.Repeated(),
                        bins.c_str());
            return true;
        }
        // The last command known here, so a new one has to be tested above this line.
        if (cmd != "FRAMES") return false;
        for (const auto& f : tester.Frames()) std::printf("%s\n", simtcp::Visible(f.raw).c_str());
        return true;
    });
    return 0;
}
