#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The socket side of the TCP simulators: one thread polls a listening socket (a simulated
// server, serving one client at a time) or one outgoing connection (a simulated client), hands
// every STX ... ETX frame it receives to the simulator and sends what the simulator or a test
// asks for. Thread-safe: a test may send, drop or refuse from any thread.
namespace simtcp {

constexpr char STX = '\x02';
constexpr char ETX = '\x03';

// Splits STX ... ETX frames out of a byte stream; bytes before an STX are skipped. Only the open
// frame is held, and at most maxFrame bytes of it: a frame that reaches that length without its
// ETX is dropped and the bytes after it are skipped up to the next STX, as a peer's fixed receive
// buffer would have it. Each byte is looked at once, however the stream is cut.
class FrameSplitter {
public:
    // Far beyond any frame the handler sends (its tester and host frames are a few kilobytes).
    static constexpr size_t kMaxFrame = size_t(1) << 20;

    explicit FrameSplitter(size_t maxFrame = kMaxFrame);
    // Adds bytes and returns the frames they complete, STX and ETX included.
    std::vector<std::string> Add(const std::string& bytes);
    // The bytes of the open frame.
    size_t Held() const { return pending_.size(); }
    // The frames dropped for their length so far.
    size_t Overlong() const { return overlong_; }

private:
    size_t max_;
    std::string pending_;  // from the open frame's STX; empty while looking for one
    size_t overlong_ = 0;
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
    // Connections closed at once because one was being served: the peers serve one client, so a
    // second is turned away (and logged on standard error) rather than taking the first's place.
    int TurnedAway() const { return turnedAway_; }
    // Frames dropped for their length (FrameSplitter), logged on standard error.
    int Overlong() const { return overlong_; }
    // Waits (real time) until cond holds, checked whenever the peer's state changes.
    bool WaitFor(const std::function<bool()>& cond, int timeoutMs = 5000);

    // Bytes sent to the connected peer in one write; false when there is none.
    bool Send(const std::string& bytes);
    // Closes the connection (the peer sees it go).
    void Drop();
    // Off: the peer reads nothing more from its client until on again (a host that stops reading
    // for a while: the client's bytes wait in the system's buffers, then its own).
    void SetReading(bool on);
    // Refusing: the listening socket is closed, so connections are refused; off listens again
    // on the same port.
    bool SetRefusing(bool on, std::string* error = nullptr);

private:
    void Run();
    void Notify();
    void CloseClient();
    // Reads what the client has sent and hands its frames on; false once nothing more is there
    // now or the client is gone (then closed).
    bool ReadClient(int fd);
    void AcceptClient(int listenFd);
    void Log(const std::string& text);

    FrameHandler handler_;
    std::string address_;
    int port_ = 0;
    int listenFd_ = -1;
    std::atomic<int> clientFd_{-1};
    int wake_[2] = {-1, -1};
    std::atomic<bool> stopping_{false};
    std::atomic<bool> reading_{true};
    std::atomic<int> accepted_{0};
    std::atomic<int> turnedAway_{0};
    std::atomic<int> overlong_{0};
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

// The same control for a program that also serves a control socket: each line of standard input
// is given to execute, whose reply (its last line "OK..." or "ERR ...") goes to standard output.
// Returns true at "QUIT", false at the end of input or once done() holds (looked at every 200 ms).
bool ServeInputLines(const std::function<std::string(const std::string& line)>& execute,
                     const std::function<bool()>& done);

}  // namespace simtcp
