#pragma once
#include <chrono>
#include <string>
#include <vector>

namespace softplc {

// Sends control commands to a running simulator (tests, the demo).
class ControlClient {
public:
    struct Reply {
        bool ok = false;
        std::string text;                // what follows "OK " or "ERR "
        std::vector<std::string> lines;  // data lines before the final one (LOG)
    };

    ControlClient() = default;
    ~ControlClient();
    ControlClient(const ControlClient&) = delete;
    ControlClient& operator=(const ControlClient&) = delete;

    bool Connect(const std::string& path, std::string* error = nullptr);
    // Retries until the simulator answers PING or `timeout` has passed.
    bool ConnectWithin(const std::string& path, std::chrono::milliseconds timeout);
    void Close();
    bool Connected() const { return fd_ >= 0; }

    // One command; a broken connection gives ok false and text "connection lost".
    Reply Command(const std::string& line);
    // The number a query ("GET DB3.DBD84", "CALLS DB12") answers; -1 when it answers none.
    long Number(const std::string& line);

private:
    bool ReadLine(std::string& line);
    int fd_ = -1;
    std::string pending_;
};

}  // namespace softplc
