/*
 * Speaks a line protocol over a Unix-domain socket: Command sends one line and collects reply
 * lines until an OK or ERR line ends them. ReadLine cuts the lines out of pending_, where bytes
 * received past a line wait for the next call. A lost or timed-out reply closes the connection,
 * and the caller has to connect again.
 */
#include "sim/softplc/ControlClient.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace softplc {

ControlClient::~ControlClient() { Close(); }

void ControlClient::Close()
{
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    // Bytes left from the old connection would otherwise be read as the reply to a command on the
    // next one.
    pending_.clear();
}

bool ControlClient::Connect(const std::string& path, std::string* error)
{
    Close();
    sockaddr_un addr{};
    // The path has to leave a byte of sun_path free, so that the zeroed addr terminates it.
    if (path.empty() || path.size() >= sizeof(addr.sun_path)) {
        if (error) *error = "control path \"" + path + "\" is empty or too long";
        return false;
    }
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size());
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        if (error) *error = "connect " + path + ": " + std::strerror(errno);
        if (fd >= 0) close(fd);
        return false;
    }
    // A simulator that stops answering must not hang a test for ever.
    timeval tv{30, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    fd_ = fd;
    return true;
}

bool ControlClient::ConnectWithin(const std::string& path, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        if (Connect(path) && Command("PING").ok) return true;
        Close();
        // Checked after an attempt, so a zero timeout still tries once.
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool ControlClient::ReadLine(std::string& line)
{
    while (true) {
        if (auto eol = pending_.find('\n'); eol != std::string::npos) {
            line = pending_.substr(0, eol);
            pending_.erase(0, eol + 1);
            return true;
        }
        char buf[4096];
        ssize_t n = recv(fd_, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        pending_.append(buf, size_t(n));
    }
}

ControlClient::Reply ControlClient::Command(const std::string& line)
{
    Reply reply;
    std::string out = line + "\n";
    // A line break inside the line would make two commands of it and put the replies out of step.
    bool sent = fd_ >= 0 && line.find('\n') == std::string::npos &&
                send(fd_, out.data(), out.size(), MSG_NOSIGNAL) == ssize_t(out.size());
    std::string got;
    while (sent && ReadLine(got)) {
        if (got == "OK" || got.rfind("OK ", 0) == 0) {
            reply.ok = true;
            reply.text = got.size() > 3 ? got.substr(3) : "";
            return reply;
        }
        if (got.rfind("ERR", 0) == 0) {
            reply.text = got.size() > 4 ? got.substr(4) : "";
            return reply;
        }
        reply.lines.push_back(got);
    }
    // After a timeout a late reply could still arrive and be taken for the answer to the next
    // command, so the connection is given up.
    Close();
    reply.lines.clear();
    reply.text = "connection lost";
    return reply;
}

long ControlClient::Number(const std::string& line)
{
    const Reply r = Command(line);
    long value = -1;
    if (!r.ok) return -1;
    const auto [end, ec] = std::from_chars(r.text.data(), r.text.data() + r.text.size(), value);
    // The whole text has to be the number: "OK 12" gives 12, "OK 12 x" gives -1.
    return ec == std::errc() && end == r.text.data() + r.text.size() ? value : -1;
}

}  // namespace softplc
