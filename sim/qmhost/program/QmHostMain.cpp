// qmhost: the customer's QM host on its two ports, driven from standard input.
#include "sim/qmhost/QmHost.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int Usage(const char* why)
{
    std::fprintf(
        stderr, "qmhost: %s\nusage: qmhost [--bind ADDR] [--lot-port N] [--datalog-port N]\n", why);
    // Exit status 2 marks a bad command line; main returns 1 when the host could not start.
    return 2;
}

// Takes the text only when all of it is a decimal number from 0 to 65535, and leaves port as it
// was otherwise. "8891x" stops strtol at the x, so *end is not NUL. An empty text has to be tested
// by itself, since strtol would give 0 with *end at NUL. A number too big for long comes back as
// LONG_MAX or LONG_MIN and fails the range check.
bool Port(const std::string& v, int& port)
{
    char* end = nullptr;
    const long n = std::strtol(v.c_str(), &end, 10);
    if (v.empty() || *end || n < 0 || n > 65535) return false;
    port = int(n);
    return true;
}

// The Ack returned for an unknown word is only a filler: the caller has to look at ok before it
// uses the verdict.
qmhostsim::Verdict VerdictOf(const std::string& word, bool& ok)
{
    ok = true;
    if (word == "ACK") return qmhostsim::Verdict::Ack;
    if (word == "NAK") return qmhostsim::Verdict::Nak;
    if (word == "SILENT") return qmhostsim::Verdict::Silent;
    ok = false;
    return qmhostsim::Verdict::Ack;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string address = "127.0.0.1";
    int lotPort = 8891, datalogPort = 8895;
    // Options come in pairs, and the value is fetched before the name is looked at, so an unknown
    // option at the end is reported as one with a missing value.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) return Usage(("missing value of " + a).c_str());
        const std::string v = argv[++i];
        if (a == "--bind") {
            address = v;
        } else if (a == "--lot-port") {
            if (!Port(v, lotPort)) return Usage(("bad port " + v).c_str());
        } else if (a == "--datalog-port") {
            if (!Port(v, datalogPort)) return Usage(("bad port " + v).c_str());
        } else {
            return Usage(("unknown option " + a).c_str());
        }
    }
    qmhostsim::QmHost host(address, lotPort, datalogPort);
    std::string error;
    if (!host.Start(&error)) {
        std::fprintf(stderr, "qmhost: %s\n", error.c_str());
        return 1;
    }
    // Printed only after Start has succeeded, with the ports the host reports. The flush matters
    // when stdout is a pipe, where the line would otherwise stay in the buffer.
    std::printf("LISTENING %d %d\n", host.LotPort(), host.DatalogPort());
    std::fflush(stdout);
    simtcp::ServeCommands([&](const std::string& command, const std::string& argument) {
        if (command == "ORDER") return host.SendOrder(argument);
        if (command == "RAW") return host.SendRaw(argument);
        if (command == "DROP") {
            host.DropLot();
            host.DropDatalog();
            return true;
        }
        if (command == "SCRIPT" || command == "SCRIPTLOG") {
            // SCRIPT <kind> <ACK|NAK|SILENT>...; SCRIPTLOG <ACK|NAK|SILENT>...
            std::vector<qmhostsim::Verdict> verdicts;
            std::string kind;
            size_t start = 0;
            bool first = command == "SCRIPT";
            // The blank counts as found at the end of the text, so the last word needs no blank
            // after it. "A ACK" has size 5: the word A moves start to 2, ACK moves it to 6, and
            // the loop ends. Repeated blanks give empty words, which are skipped.
            while (start <= argument.size()) {
                size_t blank = argument.find(' ', start);
                if (blank == std::string::npos) blank = argument.size();
                const std::string word = argument.substr(start, blank - start);
                start = blank + 1;
                if (word.empty()) continue;
                if (first) {
                    kind = word;
                    first = false;
                    continue;
                }
                bool ok = false;
                verdicts.push_back(VerdictOf(word, ok));
                // One bad word refuses the whole command before the host is given anything, so no
                // script is applied in part.
                if (!ok) return false;
            }
            if (command == "SCRIPT") {
                // SCRIPT needs a kind, but the list of verdicts may be empty for both commands.
                if (kind.empty()) return false;
                host.Script(kind, verdicts);
            } else {
                host.ScriptDatalog(verdicts);
            }
            return true;
        }
        if (command == "FRAMES") {
            for (const auto& f : host.LotFrames())
                std::printf("%s %s\n",
                            f.accepted ? "ACCEPTED" : ("REFUSED(" + f.fault + ")").c_str(),
                            f.payload.c_str());
            return true;
        }
        if (command == "RECORDS") {
            for (const auto& r : host.Records())
                std::printf("%s %s\n", r.parsed ? "PARSED" : ("UNPARSED(" + r.fault + ")").c_str(),
                            simtcp::Visible(r.raw).c_str());
            return true;
        }
        return false;
    });
    return 0;
}
