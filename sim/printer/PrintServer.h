#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace printersim {

// A network printer's raw port on the loopback: each connection is one job, read until the
// sender ends its side, then the server closes its own (what the station's printer layer takes
// as the job accepted). Refusing, it resets every connection once the job is in: the printer
// is there but takes no job.
class PrintServer {
public:
    struct Options {
        int port = 0;  // 0: any free port
        bool refuse = false;
        int take = -1;        // jobs taken before it refuses every later one; -1: no limit
        std::string outFile;  // every job taken is also appended here; none when empty
        // A printer that talks but never closes: having read a job whole it sends a status
        // byte every chatterMs and keeps the connection open until SetChatter(0) or the end.
        int chatterMs = 0;
    };
    // Listens on 127.0.0.1; throws std::runtime_error when it cannot.
    explicit PrintServer(Options options);
    ~PrintServer();
    PrintServer(const PrintServer&) = delete;
    PrintServer& operator=(const PrintServer&) = delete;

    int Port() const { return port_; }
    // "socket://127.0.0.1:<port>", the printer name the station sends to.
    std::string PrinterName() const;
    void SetRefuse(bool refuse);
    // 0 lets a chattering connection go (the printer closes its side) and ends the chatter.
    void SetChatter(int ms);
    // Waits (in real time, up to the timeout) until `count` jobs in all were read whole, taken
    // or not, closed or not.
    bool WaitForJobsRead(int count, int timeoutMs = 10000) const;
    // The status bytes sent by chattering connections.
    int StatusBytesSent() const;

    // The jobs taken whole, in order, and the connections refused.
    std::vector<std::string> Jobs() const;
    int Refused() const;
    // Waits (in real time, up to the timeout) until `count` connections in all have ended.
    bool WaitForConnections(int count, int timeoutMs = 10000) const;

private:
    void Serve();
    void Handle(int fd);

    int listen_ = -1;
    int wake_[2] = {-1, -1};  // the stop's wake-up pipe
    int port_ = 0;
    mutable std::mutex mutex_;
    mutable std::condition_variable ended_;
    bool refuse_;
    int take_;
    std::string outFile_;
    std::vector<std::string> jobs_;
    int refused_ = 0;
    int connections_ = 0;
    int read_ = 0;
    int chatterMs_ = 0;
    bool stopping_ = false;
    int statusBytes_ = 0;
    std::thread thread_;
};

}  // namespace printersim
