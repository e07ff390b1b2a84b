#pragma once
// The far end of a driver's connect for the tests that need no real server: a listening socket
// whose thread accepts every connection, hands it to the peer's own exchange (none: it is closed
// at once) and closes it, until the peer is destroyed.
#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <functional>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace kvtest {

class LoopbackPeer {
public:
    using Exchange = std::function<void(int connection)>;

    // On 127.0.0.1 at a free port; Port() stays -1 when it cannot listen there.
    explicit LoopbackPeer(Exchange exchange = {})
        : fd_(socket(AF_INET, SOCK_STREAM, 0)), exchange_(std::move(exchange))
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        if (bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length) == 0 && Listen()) {
            port_ = ntohs(a.sin_port);
        }
    }
    // On a Unix socket at path; Port() is 0 once it listens there.
    explicit LoopbackPeer(const std::string& path, Exchange exchange = {})
        : fd_(socket(AF_UNIX, SOCK_STREAM, 0)), exchange_(std::move(exchange))
    {
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
        if (bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && Listen()) port_ = 0;
    }
    ~LoopbackPeer()
    {
        stop_ = true;
        shutdown(fd_, SHUT_RDWR);  // wakes the accept
        if (thread_.joinable()) thread_.join();
        close(fd_);
    }
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    int Port() const { return port_; }
    int Accepted() const { return accepted_; }

private:
    bool Listen()
    {
        if (listen(fd_, 8) != 0) return false;
        thread_ = std::thread([this] {
            while (!stop_) {
                const int c = accept(fd_, nullptr, nullptr);
                if (c < 0) break;
                ++accepted_;
                if (exchange_) exchange_(c);
                close(c);
            }
        });
        return true;
    }

    int fd_;
    Exchange exchange_;
    int port_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<int> accepted_{0};
    std::thread thread_;
};

}  // namespace kvtest
