#include "sim/printer/PrintServer.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <utility>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace printersim {

PrintServer::PrintServer(Options options)
    : refuse_(options.refuse),
      take_(options.take),
      outFile_(std::move(options.outFile)),
      chatterMs_(options.chatterMs)
{
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_ < 0) throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
    const int one = 1;
    setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(options.port));
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listen_, 16) != 0 || ::pipe2(wake_, O_CLOEXEC) != 0) {
        const std::string why = std::strerror(errno);
        ::close(listen_);
        throw std::runtime_error("cannot listen on port " + std::to_string(options.port) + ": " +
                                 why);
    }
    socklen_t len = sizeof a;
    getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

PrintServer::~PrintServer()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    ended_.notify_all();
    const char stop = 1;
    if (::write(wake_[1], &stop, 1) != 1) {
        // The pipe is ours and empty: a failed write leaves the thread waiting on its poll,
        // which the closed socket below still ends.
    }
    thread_.join();
    ::close(listen_);
    ::close(wake_[0]);
    ::close(wake_[1]);
}

std::string PrintServer::PrinterName() const
{
    return "socket://127.0.0.1:" + std::to_string(port_);
}

void PrintServer::SetRefuse(bool refuse)
{
    std::lock_guard<std::mutex> lock(mutex_);
    refuse_ = refuse;
}

std::vector<std::string> PrintServer::Jobs() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return jobs_;
}

void PrintServer::SetChatter(int ms)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        chatterMs_ = ms;
    }
    ended_.notify_all();
}

bool PrintServer::WaitForJobsRead(int count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    return ended_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [&] { return read_ >= count; });
}

int PrintServer::StatusBytesSent() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return statusBytes_;
}

int PrintServer::Refused() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return refused_;
}

bool PrintServer::WaitForConnections(int count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    return ended_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [&] { return connections_ >= count; });
}

void PrintServer::Serve()
{
    for (;;) {
        pollfd p[2] = {{listen_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (p[1].revents) return;
        if (!(p[0].revents & POLLIN)) continue;
        const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) Handle(fd);
    }
}

// One connection at a time: a printer takes its jobs one after the other.
void PrintServer::Handle(int fd)
{
    bool refuse;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        refuse = refuse_ || (take_ >= 0 && int(jobs_.size()) >= take_);
    }
    std::string job;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n > 0) {
            job.append(buf, size_t(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    {
        std::unique_lock<std::mutex> lock(mutex_);
        ++read_;
        ended_.notify_all();
        // A printer busy with its job keeps the connection and reports its status now and
        // then (a byte of status, as a raw port's printer answers), never closing its side.
        while (!stopping_ && chatterMs_ > 0) {
            const int ms = chatterMs_;
            if (ended_.wait_for(lock, std::chrono::milliseconds(ms),
                                [&] { return stopping_ || chatterMs_ != ms; }))
                continue;
            const char status = 0x10;
            lock.unlock();
            const bool sent = ::send(fd, &status, 1, MSG_NOSIGNAL) == 1;
            lock.lock();
            if (!sent) break;  // the sender gave up on the job and closed
            ++statusBytes_;
        }
    }
    if (refuse) {
        // The job is thrown away and the connection reset, once the sender has sent it all
        // and waits for the printer's end: it learns the printer took nothing, never that it
        // could not connect.
        const linger reset{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    } else if (!outFile_.empty()) {
        // Recorded before the printer ends its side: once the sender has its answer, the job is
        // in the file.
        const int out = ::open(outFile_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (out >= 0) {
            if (::write(out, job.data(), job.size()) < 0) {
                // The job still counts as taken: the file is the simulator's own record.
            }
            ::close(out);
        }
    }
    std::unique_lock<std::mutex> lock(mutex_);
    if (refuse)
        ++refused_;
    else
        jobs_.push_back(std::move(job));
    lock.unlock();
    ::close(fd);
    lock.lock();
    ++connections_;
    ended_.notify_all();
}

}  // namespace printersim
