#pragma once
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The socket side of the TCP simulators: one thread polls a listening socket (a simulated
// server) or one outgoing connection (a simulated client), hands every STX ... ETX frame it
// receives to the simulator and sends what the simulator or a test asks for. Thread-safe: a
// test may send, drop or refuse from any thread.
namespace simtcp {

constexpr char STX = '\x02';
constexpr char ETX = '\x03';

// Splits STX ... ETX frames out of a byte stream; bytes before an STX are skipped.
class FrameSplitter {
public:
    // Adds bytes and returns the frames they complete, STX and ETX included.
    std::vector<std::string> Add(const std::string& bytes);

private:
    std::string pending_;
};

class TcpPeer {
public:
    // Called on the peer's thread with each frame received; returns the bytes to answer with
    // ("" none).
    using FrameHandler = std::function<std::string(const std::string& frame)>;

    explicit TcpPeer(FrameHandler handler);
    ~TcpPeer();
    TcpPeer(const TcpPeer&) = delete;
    TcpPeer& operator=(const TcpPeer&) = delete;

    // Listens on address:port (port 0: one the system picks). False with the reason.
    bool Listen(const std::string& address, int port, std::string* error);
    // Connects to address:port; false with the reason.
    bool ConnectTo(const std::string& address, int port, std::string* error);
    void Stop();

    int Port() const { return port_; }
    bool HasClient() const;
    int Accepted() const { return accepted_; }
    // Waits (real time) until cond holds, checked whenever the peer's state changes.
    bool WaitFor(const std::function<bool()>& cond, int timeoutMs = 5000);

    // Bytes sent to the connected peer in one write; false when there is none.
    bool Send(const std::string& bytes);
    // Closes the connection (the peer sees it go).
    void Drop();
    // Refusing: the listening socket is closed, so connections are refused; off listens again
    // on the same port.
    bool SetRefusing(bool on, std::string* error = nullptr);

private:
    void Run();
    void Notify();
    void CloseClient();

    FrameHandler handler_;
    std::string address_;
    int port_ = 0;
    int listenFd_ = -1;
    std::atomic<int> clientFd_{-1};
    int wake_[2] = {-1, -1};
    std::atomic<bool> stopping_{false};
    std::atomic<int> accepted_{0};
    std::thread thread_;
    mutable std::mutex mutex_;  // writes to the client, the listening socket
    std::mutex waitMutex_;
    std::condition_variable changed_;
    FrameSplitter splitter_;
};

// A frame for a listing: STX and ETX shown as "<STX>" and "<ETX>".
std::string Visible(const std::string& raw);

// "hhnnsszzz" of the local time now.
std::string TimeField();

// The simulator programs' control: one command a line from standard input, split at the first
// blank into command and argument and given to run, which answers whether it was done; each
// line is answered "OK" or "ERR <line>". Ends at the end of input or at "QUIT".
void ServeCommands(
    const std::function<bool(const std::string& command, const std::string& argument)>& run);

}  // namespace simtcp
