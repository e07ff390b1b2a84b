/*
 * Carries framed messages over one TCP connection and runs the text command loops that simulator
 * programs read from standard input. Listen or ConnectTo stores a socket and starts the single
 * thread, whose loop in Run polls, reads and accepts; received bytes pass through the splitter to
 * the handler, and its answer goes back through Send. Other threads change a socket or flag and
 * then write to the wake pipe, so that the loop builds its poll set anew. mutex_ covers the
 * listening socket and the sending on and closing of the connection, while waitMutex_ serves only
 * WaitFor and Notify. Neither may be taken twice by one thread.
 */
#include "sim/tcpcommon/TcpPeer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <iostream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace simtcp {

// At least 2, the size of an empty frame: STX and ETX.
FrameSplitter::FrameSplitter(size_t maxFrame) : max_(maxFrame < 2 ? 2 : maxFrame) {}

std::vector<std::string> FrameSplitter::Add(const std::string& bytes)
{
    std::vector<std::string> frames;
    size_t at = 0;
    while (at < bytes.size()) {
        // An empty pending_ means that no frame is open. Once one is, only ETX is searched for, so
        // a further STX is kept as part of the frame.
        if (pending_.empty()) {
            const size_t s = bytes.find(STX, at);
            if (s == std::string::npos) break;
            pending_.push_back(STX);
            at = s + 1;
            continue;
        }
        const size_t e = bytes.find(ETX, at);
        const size_t end = e == std::string::npos ? bytes.size() : e + 1;
        const size_t room = max_ - pending_.size();
        // With max_ 4 and STX "abcdef" the room is 3 and 6 bytes are left: "abc" is given up with
        // the frame, and the search for an STX goes on at "d". A frame whose ETX is its fourth
        // byte still fits.
        if (end - at > room) {
            // No ETX within the frame's room: the frame is given up where it ran out of room.
            ++overlong_;
            pending_.clear();
            at += room;
            continue;
        }
        pending_.append(bytes, at, end - at);
        at = end;
        if (e != std::string::npos) {
            frames.push_back(std::move(pending_));
            // A moved-from string has no promised content, and the next round relies on it being
            // empty.
            pending_.clear();
        }
    }
    return frames;
}

std::string Visible(const std::string& raw)
{
    std::string out;
    for (char c : raw) {
        if (c == STX)
            out += "<STX>";
        else if (c == ETX)
            out += "<ETX>";
        else
            out += c;
    }
    return out;
}

std::string TimeField()
{
    timeval tv{};
    gettimeofday(&tv, nullptr);
    tm local{};
    localtime_r(&tv.tv_sec, &local);
    char buf[16];
    // 9:05:07 and 42.9 ms gives "090507042": the microseconds are cut, not rounded.
    std::snprintf(buf, sizeof buf, "%02d%02d%02d%03d", local.tm_hour, local.tm_min, local.tm_sec,
                  int(tv.tv_usec / 1000));
    return buf;
}

void ServeCommands(const std::function<bool(const std::string&, const std::string&)>& run)
{
    std::string line;
    while (std::getline(std::cin, line)) {
        const auto sp = line.find(' ');
        // Without a blank, sp is npos and substr takes the whole line as the command.
        const std::string command = line.substr(0, sp);
        if (command == "QUIT") break;
        const bool ok = run(command, sp == std::string::npos ? "" : line.substr(sp + 1));
        std::printf(ok ? "OK\n" : "ERR %s\n", line.c_str());
        // Flushed after each reply, since a program driving this one through a pipe would
        // otherwise wait for a full buffer.
        std::fflush(stdout);
    }
}

bool ServeInputLines(const std::function<std::string(const std::string&)>& execute,
                     const std::function<bool()>& done)
{
    // A line is answered as soon as it is whole; the last one may lack its line end.
    std::string pending;
    bool end = false;
    // done() is looked at between reads only: whole lines that have already arrived are all
    // executed first, unless one is QUIT.
    while (!end && !done()) {
        pollfd in{STDIN_FILENO, POLLIN, 0};
        const int ready = poll(&in, 1, 200);
        if (ready < 0 && errno != EINTR) return false;
        if (ready <= 0) continue;
        char buf[4096];
        const ssize_t got = read(STDIN_FILENO, buf, sizeof buf);
        if (got < 0 && errno == EINTR) continue;
        if (got > 0)
            pending.append(buf, size_t(got));
        else
            end = true;
        size_t eol;
        // At the end of input the rest without a line end counts as a last line. eol is then npos,
        // and the erase below must not add 1 to it: that would wrap to 0, erase nothing and repeat
        // the line for ever.
        while ((eol = pending.find('\n')) != std::string::npos || (end && !pending.empty())) {
            const std::string line = pending.substr(0, eol);
            pending.erase(0, eol == std::string::npos ? eol : eol + 1);
            if (line.substr(0, line.find(' ')) == "QUIT") return true;
            std::printf("%s\n", execute(line).c_str());
            std::fflush(stdout);
        }
    }
    return false;
}

namespace {

bool MakeAddress(const std::string& address, int port, sockaddr_in& out, std::string* error)
{
    std::memset(&out, 0, sizeof out);
    out.sin_family = AF_INET;
    out.sin_port = htons(uint16_t(port));
    // Takes dotted addresses only; a host name such as "localhost" is refused.
    if (inet_pton(AF_INET, address.c_str(), &out.sin_addr) != 1) {
        if (error) *error = "not an IPv4 address: " + address;
        return false;
    }
    return true;
}

// Reads errno, so it has to be called before a close or another call that may change it.
std::string Reason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

TcpPeer::TcpPeer(FrameHandler handler) : handler_(std::move(handler))
{
    // Non-blocking at both ends: the drain loop in Run stops when the pipe is empty, and a writer
    // never hangs on a full one. Without a pipe, changes are still noticed when the poll times out
    // after 200 ms.
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
}

TcpPeer::~TcpPeer()
{
    // Joins the thread first, as it polls the pipe closed below.
    Stop();
    if (wake_[0] >= 0) close(wake_[0]);
    if (wake_[1] >= 0) close(wake_[1]);
}

bool TcpPeer::Listen(const std::string& address, int port, std::string* error)
{
    sockaddr_in addr{};
    if (!MakeAddress(address, port, addr, error)) return false;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (error) *error = Reason("socket");
        return false;
    }
    const int one = 1;
    // Lets the port be bound again while earlier connections on it are still in TIME_WAIT, as
    // happens when SetRefusing is switched off.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 8) != 0) {
        if (error) *error = Reason("listen");
        close(fd);
        return false;
    }
    socklen_t len = sizeof addr;
    // With port 0 this finds the port the system picked. It is kept so that SetRefusing can listen
    // on the same one again.
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        address_ = address;
        port_ = ntohs(addr.sin_port);
        listenFd_ = fd;
    }
    // A thread already running is kept; it picks up the new socket in its next round.
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    return true;
}

bool TcpPeer::ConnectTo(const std::string& address, int port, std::string* error)
{
    sockaddr_in addr{};
    if (!MakeAddress(address, port, addr, error)) return false;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        if (error) *error = Reason("connect");
        if (fd >= 0) close(fd);
        return false;
    }
    const int one = 1;
    // Sends small frames at once instead of holding them back to be merged with later ones.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    port_ = port;
    clientFd_ = fd;
    ++accepted_;
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    Notify();
    return true;
}

void TcpPeer::Stop()
{
    // stopping_ is never set back, so a stopped peer does not serve again. Must not be called from
    // the frame handler, which runs on the thread joined here.
    stopping_ = true;
    if (wake_[1] >= 0) (void)!write(wake_[1], "x", 1);
    // Joined before mutex_ is taken: the thread needs that lock to finish its round, so holding it
    // here would deadlock.
    if (thread_.joinable()) thread_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    if (listenFd_ >= 0) close(listenFd_);
    listenFd_ = -1;
    const int fd = clientFd_.exchange(-1);
    if (fd >= 0) close(fd);
}

bool TcpPeer::HasClient() const { return clientFd_ >= 0; }

void TcpPeer::Notify()
{
    {
        // The lock is taken and released for its timing. A waiter holds it from testing its
        // condition until it sleeps, so the notification cannot fall between the two and be lost.
        std::lock_guard<std::mutex> lock(waitMutex_);
    }
    changed_.notify_all();
}

bool TcpPeer::WaitFor(const std::function<bool()>& cond, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(waitMutex_);
    // cond runs with waitMutex_ held, so it must not call Drop or anything else that ends in
    // Notify. On a timeout the result is cond's value at that moment.
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), cond);
}

bool TcpPeer::Send(const std::string& bytes)
{
    // Held until all bytes are out, so that sends from two threads do not mix and CloseClient
    // cannot close the socket midway.
    std::lock_guard<std::mutex> lock(mutex_);
    const int fd = clientFd_;
    if (fd < 0) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        // May take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a vanished client
        // into an error instead of a SIGPIPE that would end the process. False can therefore also
        // mean partly sent.
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

void TcpPeer::Log(const std::string& text)
{
    int port;
    {
        // Callers must not hold mutex_. The port is copied so that the printing happens outside
        // the lock.
        std::lock_guard<std::mutex> lock(mutex_);
        port = port_;
    }
    std::fprintf(stderr, "simtcp: port %d: %s\n", port, text.c_str());
}

void TcpPeer::CloseClient()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // The exchange hands the descriptor to one caller only, so it is not closed twice when two
    // threads drop the client.
    const int fd = clientFd_.exchange(-1);
    if (fd >= 0) close(fd);
}

void TcpPeer::Drop()
{
    CloseClient();
    // Wakes a poll that still watches the closed descriptor. A full pipe does no harm, as a
    // wake-up is then already waiting.
    if (wake_[1] >= 0) (void)!write(wake_[1], "x", 1);
    Notify();
}

bool TcpPeer::SetRefusing(bool on, std::string* error)
{
    if (on) {
        std::lock_guard<std::mutex> lock(mutex_);
        // Shut down first: the poll thread's hold on the socket would keep it listening (and
        // taking connections into its backlog) until that poll returns.
        if (listenFd_ >= 0) shutdown(listenFd_, SHUT_RDWR);
        if (listenFd_ >= 0) close(listenFd_);
        listenFd_ = -1;
        if (wake_[1] >= 0) (void)!write(wake_[1], "x", 1);
        return true;
    }
    std::string address;
    int port;
    {
        // Address and port are copied and the lock released, because Listen takes mutex_ itself.
        std::lock_guard<std::mutex> lock(mutex_);
        if (listenFd_ >= 0) return true;
        address = address_;
        port = port_;
    }
    const bool ok = Listen(address, port, error);
    if (wake_[1] >= 0) (void)!write(wake_[1], "x", 1);
    return ok;
}

void TcpPeer::SetReading(bool on)
{
    // While off, Run leaves the connection out of its poll set; the wake-up makes a change count
    // at once.
    reading_ = on;
    if (wake_[1] >= 0) (void)!write(wake_[1], "x", 1);
}

void TcpPeer::Run()
{
    while (!stopping_) {
        // Slot 0 is the wake pipe; the listener and the client follow only when present. With both
        // they are 1 and 2, with a client alone it is 1, and -1 marks an absent one.
        pollfd fds[3];
        int n = 0;
        fds[n++] = {wake_[0], POLLIN, 0};
        int listenFd;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            listenFd = listenFd_;
        }
        const int clientFd = clientFd_;
        const int listenAt = listenFd >= 0 ? n : -1;
        if (listenFd >= 0) fds[n++] = {listenFd, POLLIN, 0};
        const bool reading = reading_;
        const int clientAt = clientFd >= 0 && reading ? n : -1;
        if (clientAt >= 0) fds[n++] = {clientFd, POLLIN, 0};
        if (poll(fds, nfds_t(n), 200) < 0 && errno != EINTR) break;
        if (fds[0].revents & POLLIN) {
            char drain[64];
            while (read(wake_[0], drain, sizeof drain) > 0) {
            }
        }
        // The connection's bytes before a new connection: a client that closed and connected
        // again at once must be seen gone before its new connection is judged a second client.
        if (clientAt >= 0 && (fds[clientAt].revents & (POLLIN | POLLHUP | POLLERR)))
            ReadClient(clientFd);
        if (listenAt >= 0 && (fds[listenAt].revents & POLLIN)) AcceptClient(listenFd);
        Notify();
    }
}

bool TcpPeer::ReadClient(int fd)
{
    char buf[8192];
    // Must not block: AcceptClient calls this repeatedly until nothing is left.
    const ssize_t got = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return false;
    if (got <= 0) {
        // Another thread may have dropped this connection meanwhile; only the current one is
        // closed.
        if (clientFd_ == fd) CloseClient();
        return false;
    }
    // The splitter's count starts again with each connection while overlong_ runs on, so only the
    // increase is added.
    const size_t overlongBefore = splitter_.Overlong();
    const std::vector<std::string> frames = splitter_.Add(std::string(buf, size_t(got)));
    if (const size_t n = splitter_.Overlong() - overlongBefore) {
        overlong_ += int(n);
        Log("a frame of more than " + std::to_string(FrameSplitter::kMaxFrame) +
            " bytes without ETX dropped");
    }
    for (const std::string& frame : frames) {
        // Runs without mutex_, so the handler may itself call Send.
        const std::string answer = handler_(frame);
        if (!answer.empty()) Send(answer);
    }
    return true;
}

void TcpPeer::AcceptClient(int listenFd)
{
    int fd;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // SetRefusing may have closed this socket since the poll. The lock keeps it open from this
        // check through the accept.
        if (listenFd_ != listenFd) return;
        fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    }
    if (fd < 0) return;
    // What the connection held sent before it went is taken first; only then is it known whether
    // it is still there.
    const int held = clientFd_;
    if (held >= 0)
        while (!stopping_ && ReadClient(held)) {
        }
    if (clientFd_ >= 0) {
        // Counted before the close, so whoever sees the close also sees the count.
        ++turnedAway_;
        close(fd);
        Log("a second client turned away, one is connected");
        return;
    }
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // Half a frame left by the previous connection must not be joined to the new one's bytes.
    splitter_ = FrameSplitter();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        clientFd_ = fd;
    }
    // Raised after clientFd_ is set, so whoever waits for the count finds the client in place.
    ++accepted_;
}

}  // namespace simtcp
