// qmclient: the QM host as a client of the handler's datalog server. See sim/qmclient/README.md.
#include "sim/qmclient/QmClient.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Usage(std::FILE* to)
{
    std::fprintf(
        to,
        "usage: qmclient [--host ADDR] [--port N] [--answers LIST] [--default ACK|NAK|SILENT]\n"
        "LIST: comma-separated ACK, NAK, SILENT for the first datalogs\n"
        "commands on standard input: ACK, NAK, SCRIPT LIST, DISCONNECT, DATALOGS, QUIT\n");
}

bool ParseAnswer(const std::string& s, qmclient::QmClient::Answer& a)
{
    if (s == "ACK")
        a = qmclient::QmClient::kAck;
    else if (s == "NAK")
        a = qmclient::QmClient::kNak;
    else if (s == "SILENT")
        a = qmclient::QmClient::kSilent;
    else
        return false;
    return true;
}

// Clears out first and stops at the first bad word, so after a false return out may hold the
// answers read up to there.
bool ParseList(const std::string& list, std::vector<qmclient::QmClient::Answer>& out)
{
    out.clear();
    size_t from = 0;
    // The "<=" lets an empty last item through to ParseAnswer, which refuses it. "ACK,NAK" gives
    // two answers, but "ACK," reaches from = 4 = size, reads "" and fails, as does an empty list.
    while (from <= list.size()) {
        const auto comma = list.find(',', from);
        qmclient::QmClient::Answer a;
        if (!ParseAnswer(
                list.substr(from, comma == std::string::npos ? std::string::npos : comma - from),
                a))
            return false;
        out.push_back(a);
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string host = "127.0.0.1";
    int port = 8910;
    std::vector<qmclient::QmClient::Answer> script;
    qmclient::QmClient::Answer fallback = qmclient::QmClient::kAck;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--help") {
            Usage(stdout);
            return 0;
        }
        if (!hasValue || (a != "--host" && a != "--port" && a != "--answers" && a != "--default")) {
            std::fprintf(stderr, "qmclient: unknown option or missing value: %s\n", a.c_str());
            Usage(stderr);
            return 2;
        }
        const std::string v = argv[++i];
        bool ok = true;
        if (a == "--host")
            host = v;
        else if (a == "--port") {
            char* end = nullptr;
            const long n = std::strtol(v.c_str(), &end, 10);
            ok = !v.empty() && !*end && n >= 1 && n <= 65535;
            port = int(n);
        } else if (a == "--answers")
            ok = ParseList(v, script);
        else
            ok = ParseAnswer(v, fallback);
        if (!ok) {
            std::fprintf(stderr, "qmclient: bad value for %s: %s\n", a.c_str(), v.c_str());
            return 2;
        }
    }
    // Writing to a connection the other side has closed would otherwise end the process by signal;
    // ignored, it becomes a failed write.
    std::signal(SIGPIPE, SIG_IGN);
    qmclient::QmClient client;
    // The default and the script are in place before Connect, since a datalog may arrive on the
    // peer's thread as soon as the connection stands.
    client.SetDefault(fallback);
    client.Script(script);
    std::string error;
    if (!client.Connect(host, port, &error)) {
        std::fprintf(stderr, "qmclient: %s\n", error.c_str());
        return 1;
    }
    std::printf("CONNECTED %s:%d\n", host.c_str(), port);
    std::fflush(stdout);
    simtcp::ServeCommands([&](const std::string& cmd, const std::string& arg) {
        // A typed ACK or NAK goes out at once, whether or not a datalog is waiting. It leaves the
        // script as it is but advances the counter shared with the automatic answers.
        if (cmd == "ACK") return client.SendRaw(client.Frame("ACK     "));
        if (cmd == "NAK") return client.SendRaw(client.Frame("NAK     "));
        if (cmd == "SCRIPT") {
            // A bad list returns before Script is called, so the client goes on with the answers
            // it still has, even though the local list was overwritten. A good list replaces those
            // left over rather than adding to them.
            if (!ParseList(arg, script)) return false;
            client.Script(script);
            return true;
        }
        if (cmd == "DISCONNECT") {
            client.Disconnect();
            return true;
        }
        if (cmd != "DATALOGS") return false;
        // Datalogs returns a copy made under the client's lock, so frames arriving during the
        // printout don't disturb the loop. A combined record prints as, say, "COMBINED
        // length=00000120 ok THBin=3".
        for (const auto& d : client.Datalogs())
            std::printf("%s length=%s %s%s\n", d.combined ? "COMBINED" : "SINGLE", d.length.c_str(),
                        d.wellFormed ? "ok" : "BAD",
                        d.combined ? (" THBin=" + d.thBin).c_str() : "");
        return true;
    });
    return 0;
}
