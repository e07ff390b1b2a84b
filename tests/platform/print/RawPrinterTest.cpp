#include "platform/print/RawPrinter.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <cups/cups.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace print {
namespace {

namespace fs = std::filesystem;

// A raw-port printer on loopback: takes one connection and keeps what arrives until the sender
// ends the job, then closes; or, when told to, closes at once without reading.
class LoopbackPrinter {
public:
    explicit LoopbackPrinter(bool hangUpAtOnce = false)
    {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            listen(listener_, 1) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            throw std::runtime_error("loopback printer: cannot listen");
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this, hangUpAtOnce] {
            const int c = accept(listener_, nullptr, nullptr);
            if (c < 0) return;
            char buf[65536];
            ssize_t n;
            while (!hangUpAtOnce && (n = read(c, buf, sizeof buf)) > 0)
                received_.append(buf, static_cast<std::size_t>(n));
            close(c);
        });
    }
    ~LoopbackPrinter()
    {
        shutdown(listener_, SHUT_RDWR);  // ends a wait in accept
        if (thread_.joinable()) thread_.join();
        close(listener_);
    }
    std::string Name() const { return "socket://127.0.0.1:" + std::to_string(port_); }
    const std::string& Received()
    {
        if (thread_.joinable()) thread_.join();
        return received_;
    }

private:
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::string received_;
};

// A loopback port nobody listens on.
int RefusingPort()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

std::string ReadFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(RawPrinter, SocketJobArrivesByteForByte)
{
    std::string job;
    for (int i = 0; i < 300000; ++i) job += static_cast<char>(i % 256);
    LoopbackPrinter printer;
    const SendResult r = RawPrinter::Send(printer.Name(), "My PRN Print Job", job);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.opened);
    EXPECT_TRUE(printer.Received() == job);
}

TEST(RawPrinter, RefusedConnectionIsAFailure)
{
    const SendResult r =
        RawPrinter::Send("socket://127.0.0.1:" + std::to_string(RefusingPort()), "job", "^XA^XZ");
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.opened);  // the printer could not be opened
    EXPECT_NE(r.error.find("refused"), std::string::npos) << r.error;
}

TEST(RawPrinter, PrinterThatHangsUpUnreadIsAFailure)
{
    LoopbackPrinter printer(true);
    const SendResult r = RawPrinter::Send(printer.Name(), "job", "^XA^FDlabel^FS^XZ");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.opened);  // reached, but the job did not go out whole
    EXPECT_FALSE(r.error.empty());
}

TEST(RawPrinter, FileSinkAppendsAndNeedsItsFolder)
{
    const fs::path file = fs::path(kvtest::Home()) / "slip.prn";
    EXPECT_TRUE(RawPrinter::Send("file:" + file.string(), "job", "first\r\n").ok);
    EXPECT_TRUE(RawPrinter::Send("file:" + file.string(), "job", "").ok);  // an empty job
    EXPECT_TRUE(RawPrinter::Send("file:" + file.string(), "job", std::string("\0\xff", 2)).ok);
    EXPECT_EQ(ReadFile(file), std::string("first\r\n\0\xff", 9));

    const fs::path missing = fs::path(kvtest::Home()) / "no-such-folder" / "slip.prn";
    const SendResult r = RawPrinter::Send("file:" + missing.string(), "job", "x");
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.opened);
    EXPECT_FALSE(r.error.empty());
    EXPECT_FALSE(fs::exists(missing.parent_path()));
}

TEST(RawPrinter, UnreachablePrintServiceIsAFailure)
{
    setenv("CUPS_SERVER", ("127.0.0.1:" + std::to_string(RefusingPort())).c_str(), 1);
    cupsSetServer(nullptr);  // take the server from the environment again
    const SendResult r = RawPrinter::Send("BinSlipPrinter", "job", "^XA^XZ");
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.opened);
    EXPECT_FALSE(r.error.empty());
    EXPECT_TRUE(RawPrinter::Queues().empty());  // nothing to offer, and no hang
    unsetenv("CUPS_SERVER");
    cupsSetServer(nullptr);
}

TEST(RawPrinter, NoPrinterNamedIsAFailure)
{
    EXPECT_FALSE(RawPrinter::Send("", "job", "x").ok);
    EXPECT_FALSE(RawPrinter::Send("socket://:9100", "job", "x").ok);
}

}  // namespace
}  // namespace print
