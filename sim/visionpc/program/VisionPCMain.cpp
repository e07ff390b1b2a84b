// visionpc: the vision PC as the handler sees it, driven from standard input.
#include "sim/visionpc/VisionPC.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

int Usage(const char* why)
{
    std::fprintf(stderr, "visionpc: %s\nusage: visionpc [--bind ADDR] [--port N]\n", why);
    return 2;
}

// Exact, case-sensitive match; on false v keeps its old value, so callers test the result before
// using v.
bool VerdictOf(const std::string& text, visionpcsim::Verdict& v)
{
    if (text == "OK")
        v = visionpcsim::Verdict::OK;
    else if (text == "NAK")
        v = visionpcsim::Verdict::NAK;
    else if (text == "SILENT")
        v = visionpcsim::Verdict::Silent;
    else
        return false;
    return true;
}

bool Number(const std::string& text, int& n)
{
    // strtol stops at the first character it cannot use, so "12x" leaves end on "x" and is
    // refused. An empty text leaves end on the terminator, which looks like success, hence the
    // separate empty test.
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end) return false;
    n = int(v);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string address = "127.0.0.1";
    int port = 3000;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Both options take a value, so a last argument standing alone is refused here before its
        // name is looked at.
        if (i + 1 >= argc) return Usage(("missing value of " + a).c_str());
        const std::string v = argv[++i];
        if (a == "--bind") {
            address = v;
        } else if (a == "--port") {
            if (!Number(v, port) || port < 0 || port > 65535)
                return Usage(("bad port " + v).c_str());
        } else {
            return Usage(("unknown option " + a).c_str());
        }
    }
    visionpcsim::VisionPC pc(address, port);
    std::string error;
    if (!pc.Start(&error)) {
        std::fprintf(stderr, "visionpc: %s\n", error.c_str());
        return 1;
    }
    std::printf("LISTENING %d\n", pc.Port());
    // A piped stdout is buffered in blocks; without the flush a program waiting for this line
    // might not see it.
    std::fflush(stdout);
    simtcp::ServeCommands([&](const std::string& command, const std::string& argument) {
        std::istringstream in(argument);
        std::string a, b;
        int n = 0;
        visionpcsim::Verdict v{};
        if (command ==
            "RESULT") {  // RESULT TopVisionA|TopVisionB unit defect, RESULT 5SVision defect
            in >> a >> b;
            // The second word is the defect for 5SVision but the unit for a top vision:
            // "TopVisionA U17 3" gives b "U17" and d "3". A missing word stays empty, Number
            // refuses it and nothing is sent.
            if (a == "5SVision") return Number(b, n) && pc.SendFiveSResult(n);
            std::string d;
            in >> d;
            return Number(d, n) && pc.SendTopResult(a, b, n);
        }
        if (command == "RETEST") {
            in >> a >> b;
            return Number(b, n) && pc.SendRetestRequest(a, n);
        }
        // The setter returns nothing, so the comma supplies the true; && skips the setter when the
        // word is no verdict.
        if (command == "NEWLOT") return VerdictOf(argument, v) && (pc.SetNewLotVerdict(v), true);
        if (command == "ENDLOT") return VerdictOf(argument, v) && (pc.SetEndLotVerdict(v), true);
        if (command == "SUMMARY") {
            pc.SetBinSummary(argument, argument == "SILENT");
            return true;
        }
        if (command == "RAW") return pc.SendRaw(argument);
        if (command == "DROP") {
            pc.Drop();
            return true;
        }
        if (command == "REFUSE") return pc.SetRefusing(argument == "ON");
        if (command == "COMMANDS") {
            // Commands() returns a copy, so frames arriving during the printing do not disturb the
            // loop.
            for (const auto& c : pc.Commands())
                std::printf("%s %s\n",
                            c.accepted ? "ACCEPTED" : ("REFUSED(" + c.fault + ")").c_str(),
                            simtcp::Visible(c.raw).c_str());
            return true;
        }
        return false;
    });
    return 0;
}
