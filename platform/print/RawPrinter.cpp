#include "platform/print/RawPrinter.h"

#include "platform/rtl/DurableWrite.h"
#include "platform/rtl/Encoding.h"

#include <cups/cups.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <chrono>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace print {
namespace {

constexpr int kConnectTimeoutMs = 5000;
constexpr int kIdleTimeoutMs = 10000;  // the printer takes no data or never closes
constexpr auto kAckGrace = std::chrono::seconds(2);
using Clock = std::chrono::steady_clock;

// What is left of the job's time for one wait, at most the idle limit; 0 once it is over.
int WaitLimit(Clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : int(std::min<long long>(left, kIdleTimeoutMs));
}

std::function<void()>& ServeHook()
{
    static std::function<void()> hook;
    return hook;
}

SendResult Failed(std::string why) { return SendResult{false, std::move(why), false}; }
// A failure once the printer was opened.
SendResult FailedSending(std::string why) { return SendResult{false, std::move(why), true}; }
SendResult Sent() { return SendResult{true, "", true}; }

std::string Errno(int code) { return std::strerror(code); }

bool StartsWith(const std::string& s, const char* prefix)
{
    const std::size_t n = std::strlen(prefix);
    return s.size() >= n && strncasecmp(s.c_str(), prefix, n) == 0;
}

SendResult SendToFile(std::string path, const AnsiString& bytes)
{
    if (StartsWith(path, "//")) path.erase(0, 2);  // file:///path
    if (path.empty()) return Failed("no file named");
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return Failed("cannot open " + path + ": " + Errno(errno));
    // One job at a time, so two senders' jobs do not interleave.
    flock(fd, LOCK_EX);
    struct stat before {};
    fstat(fd, &before);
    std::size_t done = 0;
    int error = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            error = n < 0 ? errno : EIO;
            break;
        }
    }
    if (error) {
        if (ftruncate(fd, before.st_size) != 0) {
            // The file keeps a partial job; the failure below is reported all the same.
        }
        ::close(fd);
        return FailedSending("cannot write " + path + ": " + Errno(error));
    }
    if (::close(fd) != 0) return FailedSending("cannot write " + path + ": " + Errno(errno));
    return Sent();
}

// Waits for fd to become ready for events; false on time-out or error (errno set).
bool WaitFor(int fd, short events, int timeoutMs)
{
    pollfd p{fd, events, 0};
    for (;;) {
        const int r = poll(&p, 1, timeoutMs);
        if (r > 0) return true;
        if (r == 0) {
            errno = ETIMEDOUT;
            return false;
        }
        if (errno != EINTR) return false;
    }
}

int SocketError(int fd)
{
    int error = 0;
    socklen_t len = sizeof error;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0) return errno;
    return error;
}

int Connect(const std::string& host, const std::string& port, std::string& why)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int rc = getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
    if (rc != 0) {
        why = "cannot find " + host + ": " + gai_strerror(rc);
        return -1;
    }
    int fd = -1;
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) continue;
        int error = 0;
        if (connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            error = errno;
            if (error == EINPROGRESS)
                error = WaitFor(fd, POLLOUT, kConnectTimeoutMs) ? SocketError(fd) : errno;
        }
        if (error) {
            why = "cannot connect to " + host + ":" + port + ": " + Errno(error);
            ::close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    return fd;
}

// A printer that keeps talking (status bytes) without ever closing would restart an idle limit
// for as long as it talks: the whole job has one deadline.
SendResult SendToSocket(const std::string& target, const AnsiString& bytes,
                        Clock::time_point deadline, const std::function<void()>& delivered)
{
    // host:port, [v6 address]:port; anything after the port ("/...", "?...") is not ours.
    std::string address = target.substr(0, target.find_first_of("/?"));
    std::string host = address;
    std::string port = "9100";
    if (StartsWith(address, "[")) {
        const auto close = address.find(']');
        if (close == std::string::npos) return Failed("bad printer address " + target);
        host = address.substr(1, close - 1);
        if (close + 1 < address.size() && address[close + 1] == ':')
            port = address.substr(close + 2);
    } else if (const auto colon = address.rfind(':'); colon != std::string::npos) {
        host = address.substr(0, colon);
        port = address.substr(colon + 1);
    }
    if (host.empty() || port.empty()) return Failed("bad printer address " + target);

    std::string why;
    const int fd = Connect(host, port, why);
    if (fd < 0) return Failed(why);
    auto fail = [&](const std::string& what, int code) {
        ::close(fd);
        return FailedSending(what + " " + address + ": " + Errno(code));
    };

    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            const int limit = WaitLimit(deadline);
            if (limit == 0) return fail("job not taken in time by", ETIMEDOUT);
            if (!WaitFor(fd, POLLOUT, limit)) return fail("cannot send to", errno);
        } else {
            return fail("cannot send to", n < 0 ? errno : EIO);
        }
    }
    if (shutdown(fd, SHUT_WR) != 0) return fail("cannot end the job on", errno);
    delivered();

    // The printer closes its side once it has read the whole job; what it says meanwhile (status
    // bytes) is of no interest here.
    for (;;) {
        const int limit = WaitLimit(deadline);
        if (limit == 0) return fail("no end of job in time from", ETIMEDOUT);
        if (!WaitFor(fd, POLLIN, limit)) return fail("no end of job from", errno);
        char buf[512];
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n == 0) break;
        if (n < 0 && errno != EAGAIN && errno != EINTR) return fail("job cut off by", errno);
    }
    // A printer that closed without reading everything has left bytes unacknowledged and resets
    // the connection when they reach it.
    const auto ackBy = std::chrono::steady_clock::now() + kAckGrace;
    for (;;) {
        if (const int error = SocketError(fd)) return fail("job cut off by", error);
        int unacknowledged = 0;
        if (ioctl(fd, SIOCOUTQ, &unacknowledged) != 0)
            return fail("cannot check the job on", errno);
        if (unacknowledged == 0) break;
        if (std::chrono::steady_clock::now() > ackBy)
            return fail("job not taken whole by", ECONNRESET);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (const int error = SocketError(fd)) return fail("job cut off by", error);
    if (::close(fd) != 0)
        return FailedSending("cannot end the job on " + address + ": " + Errno(errno));
    return Sent();
}

SendResult SendToQueue(const std::string& queue, const AnsiString& jobName, const AnsiString& bytes,
                       const std::function<void()>& delivered)
{
    // The print service takes job titles as UTF-8.
    const std::string title = rtl::Cp1252ToUtf8(jobName);
    auto failure = [&](const char* what) {
        return FailedSending(std::string(what) + " on printer " + queue + ": " +
                             cupsLastErrorString());
    };
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, queue.c_str(), title.c_str(), 0, nullptr);
    if (job == 0)
        return Failed("cannot create the job on printer " + queue + ": " + cupsLastErrorString());
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue.c_str(), job, title.c_str(), CUPS_FORMAT_RAW,
                          1) != HTTP_STATUS_CONTINUE) {
        SendResult r = failure("cannot start the job");
        cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.c_str(), job, 0);
        return r;
    }
    if (!bytes.empty() && cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.data(), bytes.size()) !=
                              HTTP_STATUS_CONTINUE) {
        SendResult r = failure("cannot send the job");
        cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.c_str());
        cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.c_str(), job, 0);
        return r;
    }
    delivered();
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.c_str()) != IPP_STATUS_OK)
        return failure("the job was not accepted");
    return Sent();
}

SendResult SendNow(const AnsiString& printerName, const AnsiString& jobName,
                   const AnsiString& bytes, Clock::time_point deadline,
                   const std::function<void()>& delivered)
{
    if (printerName.empty()) return Failed("no printer named");
    if (StartsWith(printerName, "socket://"))
        return SendToSocket(printerName.substr(9), bytes, deadline, delivered);
    // A file's job is delivered once it is written whole, which is its success.
    if (StartsWith(printerName, "file:")) return SendToFile(printerName.substr(5), bytes);
    return SendToQueue(printerName, jobName, bytes, delivered);
}

}  // namespace

SendResult RawPrinter::Send(const AnsiString& printerName, const AnsiString& jobName,
                            const AnsiString& bytes, const std::function<void()>& delivered)
{
    const Clock::time_point deadline =
        Clock::now() + std::chrono::seconds(RawPrinter::JobDeadlineSeconds);
    // The job goes out on a thread of its own; the caller's thread serves its events meanwhile
    // (a GUI thread stays answering), and gives up on the job at its deadline. A job given up
    // on keeps its own copies and ends on its own.
    struct Job {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        bool delivered = false;
        SendResult result;
    };
    const auto job = std::make_shared<Job>();
    std::thread([job, printerName, jobName, bytes, deadline] {
        SendResult r = SendNow(printerName, jobName, bytes, deadline, [&job] {
            std::lock_guard<std::mutex> lock(job->mutex);
            job->delivered = true;
        });
        std::lock_guard<std::mutex> lock(job->mutex);
        job->result = std::move(r);
        job->finished = true;
        job->done.notify_all();
    }).detach();
    // The socket's own waits end at the deadline; the queue's and the file's have none.
    const Clock::time_point giveUp = deadline + kAckGrace;
    const std::function<void()> serve = ServeHook();
    // The caller hears of the delivery once, on its own thread, before Send returns.
    bool told = !delivered;
    std::unique_lock<std::mutex> lock(job->mutex);
    const auto tell = [&] {
        if (told || !(job->delivered || (job->finished && job->result.ok))) return;
        told = true;
        lock.unlock();
        delivered();
        lock.lock();
    };
    while (!job->finished) {
        tell();
        if (job->finished) break;
        if (Clock::now() >= giveUp) {
            tell();
            return FailedSending("the printer " + printerName + " did not end the job in time");
        }
        if (serve) {
            lock.unlock();
            serve();
            lock.lock();
            job->done.wait_for(lock, std::chrono::milliseconds(10), [&] { return job->finished; });
        } else {
            job->done.wait_until(lock, giveUp, [&] { return job->finished; });
        }
    }
    tell();
    // A job the printer took is told once: a label or slip printed again is a second one.
    if (job->result.ok && !bytes.empty()) rtl::durable::Sent("printer", bytes);
    return job->result;
}

void RawPrinter::ServeWhileWaiting(std::function<void()> serve) { ServeHook() = std::move(serve); }

std::vector<AnsiString> RawPrinter::Queues()
{
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    std::vector<AnsiString> names;
    for (int i = 0; i < count; ++i) {
        if (!dests[i].instance && dests[i].name) names.push_back(rtl::Utf8ToCp1252(dests[i].name));
    }
    cupsFreeDests(count, dests);
    return names;
}

}  // namespace print
