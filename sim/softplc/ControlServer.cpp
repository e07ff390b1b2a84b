/*
 * Runs a line-based command server on a Unix-domain socket. Start claims the path and launches the
 * accept thread, which gives each client its own Serve thread; Serve cuts the byte stream into
 * lines, passes them to the executor and sends back the replies. Connections live in a list shared
 * under connectionsMutex_, and Reap joins and closes the finished ones. Stop ends the accept
 * thread first, so that no connection can be added while the rest are closed, then removes the
 * socket file.
 */
#include "sim/softplc/ControlServer.h"

#include "sim/softplc/SoftPlc.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace softplc {

namespace {

constexpr size_t kMaxLine = 4096;

bool SocketAddress(const std::string& path, sockaddr_un& addr)
{
    // The path must leave room for its terminating zero, which the memset supplies.
    if (path.empty() || path.size() >= sizeof(addr.sun_path)) return false;
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size());
    return true;
}

bool SendAll(int fd, const std::string& text)
{
    size_t sent = 0;
    while (sent < text.size()) {
        // A client that has gone away gives an error here rather than a SIGPIPE, whose default
        // action ends the process; a short send goes on from where it stopped.
        ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += size_t(n);
    }
    return true;
}

}  // namespace

ControlServer::ControlServer(SoftPlc& plc)
    : execute_([&plc](const std::string& line) { return plc.Execute(line); })
{
}

ControlServer::ControlServer(Executor execute) : execute_(std::move(execute)) {}

ControlServer::~ControlServer() { Stop(); }

bool ControlServer::Start(const std::string& path, std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        if (listenFd_ >= 0) close(listenFd_);
        listenFd_ = -1;
        return false;
    };
    sockaddr_un addr{};
    if (!SocketAddress(path, addr))
        return fail("control path \"" + path + "\" is empty or too long");
    struct stat st {};
    // lstat does not follow a symbolic link, so a link at the path is refused even when it leads
    // to a socket.
    if (lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) return fail(path + " exists and is not a socket");
        int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // A successful connect shows a live listener; otherwise the file is removed, because bind
        // fails on a path that exists.
        bool answered =
            probe >= 0 && connect(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        if (probe >= 0) close(probe);
        if (answered) return fail("another simulator listens on " + path);
        unlink(path.c_str());
    }
    listenFd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) return fail(std::string("socket: ") + std::strerror(errno));
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        return fail("bind " + path + ": " + std::strerror(errno));
    // Nobody can connect before listen(), so tightening the mode here leaves no window.
    if (chmod(path.c_str(), 0600) != 0 || lstat(path.c_str(), &st) != 0) {
        unlink(path.c_str());
        return fail("chmod " + path + ": " + std::strerror(errno));
    }
    // Stop compares this inode, so it leaves alone a socket file that has since taken this one's
    // place.
    inode_ = st.st_ino;
    if (listen(listenFd_, 16) != 0 || pipe2(wakeFds_, O_CLOEXEC) != 0) {
        unlink(path.c_str());
        return fail(std::string("listen: ") + std::strerror(errno));
    }
    path_ = path;
    stopping_ = false;
    acceptThread_ = std::thread([this] { AcceptLoop(); });
    return true;
}

void ControlServer::Stop()
{
    if (listenFd_ < 0) return;
    stopping_ = true;
    char wake = 1;
    if (write(wakeFds_[1], &wake, 1) < 0) {
        // The accept loop also polls with a time-out, so a lost wake-up only delays the stop.
    }
    if (acceptThread_.joinable()) acceptThread_.join();
    Reap(true);
    close(listenFd_);
    listenFd_ = -1;
    close(wakeFds_[0]);
    close(wakeFds_[1]);
    wakeFds_[0] = wakeFds_[1] = -1;
    struct stat st {};
    if (lstat(path_.c_str(), &st) == 0 && st.st_ino == inode_) unlink(path_.c_str());
}

void ControlServer::AcceptLoop()
{
    while (!stopping_) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
        int n = poll(fds, 2, 200);
        Reap(false);
        if (n <= 0 || !(fds[0].revents & POLLIN)) continue;
        int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard<std::mutex> guard(connectionsMutex_);
        // The thread keeps a reference to its list element; std::list leaves elements in place
        // when others are added or erased.
        Connection& c = connections_.emplace_back();
        c.fd = fd;
        c.thread = std::thread([this, &c] { Serve(c); });
    }
}

void ControlServer::Serve(Connection& c)
{
    std::string pending;
    bool overlong = false;
    char buf[1024];
    while (!stopping_) {
        ssize_t n = recv(c.fd, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        pending.append(buf, size_t(n));
        size_t eol;
        bool ok = true;
        while (ok && (eol = pending.find('\n')) != std::string::npos) {
            std::string line = pending.substr(0, eol);
            pending.erase(0, eol + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::string reply = overlong ? "ERR line longer than 4096 bytes" : execute_(line);
            overlong = false;
            ok = SendAll(c.fd, reply + "\n");
        }
        if (!ok) break;
        // What is left here has no line end yet. Past 4096 bytes it is dropped, and the flag turns
        // the rest of that line, up to its newline, into one ERR reply instead of a command.
        if (pending.size() > kMaxLine) {
            pending.clear();
            overlong = true;
        }
    }
    c.done = true;
}

void ControlServer::Reap(bool all)
{
    std::lock_guard<std::mutex> guard(connectionsMutex_);
    for (auto it = connections_.begin(); it != connections_.end();) {
        // shutdown makes a blocked recv in Serve return. The descriptor is closed only after the
        // join, so its number cannot be reused while the thread still works with it.
        if (all && !it->done) shutdown(it->fd, SHUT_RDWR);
        if (all || it->done) {
            if (it->thread.joinable()) it->thread.join();
            close(it->fd);
            it = connections_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace softplc
