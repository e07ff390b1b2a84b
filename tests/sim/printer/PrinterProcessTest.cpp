// The printer simulator as its own process: a job sent to its port reaches its file; refusing,
// it takes the connection and no job; unknown options are refused.
#include "platform/print/RawPrinter.h"
#include "platform/rtl/Files.h"
#include "tests/support/SoftPlcProcess.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

class PrinterProcess : public kvtest::ChildProcess {
public:
    explicit PrinterProcess(std::vector<std::string> args) : ChildProcess(WithPath(std::move(args)))
    {
    }

private:
    static std::vector<std::string> WithPath(std::vector<std::string> args)
    {
        args.insert(args.begin(), KAVRON_PRINTERSIM_EXE);
        return args;
    }
};

// A port nobody listens on now.
int FreePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// Sends once the simulator listens (a printer that cannot be opened is not the answer sought).
print::SendResult SendWhenListening(const std::string& printer, const std::string& bytes)
{
    print::SendResult r;
    kvtest::WaitFor(
        [&] {
            r = print::RawPrinter::Send(printer, "job", bytes);
            return r.opened;
        },
        10s);
    return r;
}

TEST(PrinterProcess, TakesJobsOrRefusesThem)
{
    const std::string out = kvtest::Home() + "/jobs.prn";
    const std::string port = std::to_string(FreePort());
    {
        PrinterProcess sim({"--port", port, "--out", out});
        const auto r = SendWhenListening("socket://127.0.0.1:" + port, "REPORT\r\n");
        EXPECT_TRUE(r.ok) << r.error;
        EXPECT_EQ(rtl::ReadWholeFile(out), "REPORT\r\n");
    }
    PrinterProcess refusing({"--port", port, "--out", out, "--refuse"});
    const auto r = SendWhenListening("socket://127.0.0.1:" + port, "AGAIN\r\n");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.opened) << "the printer is there; it takes nothing";
    EXPECT_EQ(rtl::ReadWholeFile(out), "REPORT\r\n");
}

TEST(PrinterProcess, RefusesWhatItDoesNotKnow)
{
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--garble"}, {"--port"}, {"--port", "70000"}, {"stray"}}) {
        PrinterProcess sim(args);
        EXPECT_EQ(sim.Wait(), 2) << args[0];
    }
}

}  // namespace
