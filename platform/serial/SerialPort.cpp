#include "platform/serial/SerialPort.h"

#include "platform/serial/ComDevice.h"
#include "platform/serial/NoticeDispatcher.h"
#include "platform/serial/Termios.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

namespace serial {
namespace {

// Nesting of data notices, shared by every port; only the GUI thread touches it.
unsigned g_noticeDepth = 0;

// A reader whose line keeps failing looks again after this pause.
constexpr auto kFailurePause = std::chrono::milliseconds(200);

bool Fail(std::string* error, const std::string& why)
{
    if (error) *error = why;
    return false;
}

std::string ErrnoText(const std::string& what, int code)
{
    return what + ": " + std::strerror(code);
}

bool SetModemLine(int fd, int line, bool on)
{
    return ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &line) == 0;
}

}  // namespace

struct SerialPort::Impl : std::enable_shared_from_this<Impl> {
    // GUI-thread state.
    std::atomic<bool> open{false};
    int fd = -1;
    int wakeFd = -1;
    std::string device;
    std::size_t inputSize = kDefaultQueueSize;
    std::size_t outputSize = kDefaultQueueSize;
    std::size_t openInputSize = kDefaultQueueSize;
    std::size_t openOutputSize = kDefaultQueueSize;
    COMMTIMEOUTS timeouts;
    std::uint64_t generation = 0;
    std::function<void()> onData;
    std::function<void(int)> onReaderError;
    std::function<void(std::size_t)> onWriteChunk;
    int shutdownToken = 0;
    std::thread reader;

    // Shared with the reader, under mutex.
    mutable std::mutex mutex;
    std::condition_variable cv;
    std::string queue;             // bytes taken off the device and not yet read, oldest first
    bool handshake = true;         // the GUI thread is done with the last notice
    bool stop = false;             // the port is closing
    bool released = false;         // notices were shut down for the process
    std::size_t queuedAtPost = 0;  // bytes queued when the last notice was posted
    bool reannounce = false;       // that notice's handler left some of them, having taken others
    unsigned long pendingErrors = 0;
    bool haveCounters = false;
    serial_icounter_struct counters{};

    bool OpenDevice(const std::string& path, std::string* error);
    bool Close();
    CommStatus QueryLocked();
    std::size_t DrainLocked(int& error);
    void TakeLocked(std::string& out, std::size_t count, int& error);
    // Runs body(queued, result) under the lock after the line-error check every read starts
    // with; with line errors it reports them instead.
    template <typename Body>
    ReadResult CheckedRead(Body body);
    void Deliver(std::uint64_t gen);
    void DeliverError(std::uint64_t gen, int code);
    void Notify();
    void DataProcessed();
    void ReleaseReader();
    void ReaderMain(std::weak_ptr<Impl> self, std::uint64_t gen);
    bool Announce(const std::weak_ptr<Impl>& self, std::uint64_t gen);
    bool AnnounceQueued(const std::weak_ptr<Impl>& self, std::uint64_t gen);
};

bool SerialPort::Impl::OpenDevice(const std::string& path, std::string* error)
{
    if (open) return Fail(error, "the port is open already");
    if (path.empty()) return Fail(error, "the port has no device");
    const int f = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (f < 0) return Fail(error, ErrnoText("cannot open " + path, errno));
    auto fail = [&](const std::string& why) {
        ::close(f);
        return Fail(error, why);
    };
    termios t{};
    if (tcgetattr(f, &t) != 0) return fail(path + " is not a serial line");
    // Nobody else may use the line while we hold it: the lock keeps out other ports (also those
    // of programs with the right to ignore the kernel's exclusive mode, set below), the
    // exclusive mode every other program.
    if (flock(f, LOCK_EX | LOCK_NB) != 0) return fail(path + " is in use");
    MakeBinaryLine(t);
    if (tcsetattr(f, TCSANOW, &t) != 0) return fail(ErrnoText("cannot set up " + path, errno));
    const int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0) return fail(ErrnoText("cannot open " + path, errno));

    {
        std::lock_guard<std::mutex> lock(mutex);
        queue.clear();
        handshake = true;
        stop = false;
        released = false;
        pendingErrors = 0;
        // Pseudo-terminals keep no line-error counters: they then report no errors.
        haveCounters = ioctl(f, TIOCGICOUNT, &counters) == 0;
    }
    ioctl(f, TIOCEXCL);
    fd = f;
    wakeFd = wake;
    device = path;
    openInputSize = std::max<std::size_t>(inputSize, 1);
    openOutputSize = std::max<std::size_t>(outputSize, 1);
    const std::uint64_t gen = ++generation;
    std::weak_ptr<Impl> weak = weak_from_this();
    shutdownToken = AddShutdownListener([weak] {
        if (auto self = weak.lock()) {
            std::lock_guard<std::mutex> lock(self->mutex);
            self->released = true;
            self->cv.notify_all();
        }
    });
    try {
        reader = std::thread([this, weak, gen] { ReaderMain(weak, gen); });
    } catch (const std::system_error& e) {
        RemoveShutdownListener(shutdownToken);
        ioctl(f, TIOCNXCL);
        ::close(wake);
        wakeFd = -1;
        fd = -1;
        return fail(std::string("cannot start the reader: ") + e.what());
    }
    open = true;
    SetModemLine(fd, TIOCM_DTR, true);
    return true;
}

bool SerialPort::Impl::Close()
{
    if (!open) return false;
    open = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        stop = true;
        handshake = true;
    }
    cv.notify_all();
    const std::uint64_t one = 1;
    if (::write(wakeFd, &one, sizeof one) < 0) {
        // The counter cannot overflow from one write; the reader also sees stop under the lock.
    }
    SetModemLine(fd, TIOCM_DTR, false);
    tcflush(fd, TCIOFLUSH);
    if (reader.joinable()) reader.join();
    RemoveShutdownListener(shutdownToken);
    {
        std::lock_guard<std::mutex> lock(mutex);
        queue.clear();
    }
    ioctl(fd, TIOCNXCL);  // a line shared with a holder that stays (a pty's far end) opens again
    ::close(wakeFd);
    wakeFd = -1;
    const bool closed = ::close(fd) == 0;
    fd = -1;
    return closed;
}

CommStatus SerialPort::Impl::QueryLocked()
{
    CommStatus st;
    if (fd < 0) return st;
    int in = 0;
    if (ioctl(fd, FIONREAD, &in) != 0) return st;
    int out = 0;
    if (ioctl(fd, TIOCOUTQ, &out) != 0) out = 0;
    st.inQueue = queue.size() + static_cast<std::size_t>(std::max(in, 0));
    st.outQueue = static_cast<std::size_t>(std::max(out, 0));
    st.errors = pendingErrors;
    pendingErrors = 0;
    serial_icounter_struct now{};
    if (haveCounters && ioctl(fd, TIOCGICOUNT, &now) == 0) {
        if (now.frame != counters.frame) st.errors |= CE_FRAME;
        if (now.parity != counters.parity) st.errors |= CE_RXPARITY;
        if (now.overrun != counters.overrun) st.errors |= CE_OVERRUN;
        if (now.brk != counters.brk) st.errors |= CE_BREAK;
        if (now.buf_overrun != counters.buf_overrun) st.errors |= CE_RXOVER;
        counters = now;
    }
    st.ok = true;
    return st;
}

// Moves what the device holds into the queue; beyond the input size bytes are dropped and
// flagged, as a driver's full queue does. Returns the bytes the device gave.
std::size_t SerialPort::Impl::DrainLocked(int& error)
{
    char buf[4096];
    std::size_t got = 0;
    while (got < 65536) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            const std::size_t room =
                queue.size() < openInputSize ? openInputSize - queue.size() : 0;
            const std::size_t keep = std::min(room, static_cast<std::size_t>(n));
            queue.append(buf, keep);
            if (keep < static_cast<std::size_t>(n)) pendingErrors |= CE_RXOVER;
            got += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0)
            error = EIO;  // hung up
        else if (errno != EAGAIN)
            error = errno;
        break;
    }
    return got;
}

void SerialPort::Impl::TakeLocked(std::string& out, std::size_t count, int& error)
{
    const std::size_t fromQueue = std::min(count, queue.size());
    out.append(queue, 0, fromQueue);
    queue.erase(0, fromQueue);
    char buf[4096];
    while (out.size() < count) {
        const ssize_t n = ::read(fd, buf, std::min(sizeof buf, count - out.size()));
        if (n > 0) {
            out.append(buf, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) error = errno;
        break;
    }
}

void SerialPort::Impl::Deliver(std::uint64_t gen)
{
    if (!open || gen != generation) return;  // a notice of a port closed since
    Notify();
    if (!open || gen != generation) return;  // the handler closed the port
    // A handler may go on reading after its innermost nested notice let the reader go (a link
    // reads one line per level while its nested notices unwind), so the reader's own look at the
    // queue can come before those reads and find nothing taken. What the handler left of a burst
    // it read from is announced again once it is done, not held back until the device sends.
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!stop && handshake && !queue.empty() && queue.size() < queuedAtPost)
            wake = reannounce = true;
    }
    const std::uint64_t one = 1;
    if (wake && ::write(wakeFd, &one, sizeof one) < 0) {
        // The counter cannot overflow from one write.
    }
}

void SerialPort::Impl::DeliverError(std::uint64_t gen, int code)
{
    if (!open || gen != generation) return;
    if (auto handler = onReaderError) handler(code);
}

void SerialPort::Impl::Notify()
{
    auto keep = shared_from_this();  // the handler may destroy the port
    if (auto handler = onData)
        handler();
    else
        DataProcessed();
}

void SerialPort::Impl::DataProcessed()
{
    if (!open) return;  // the close let the reader go itself
    std::size_t queued;
    {
        std::lock_guard<std::mutex> lock(mutex);
        queued = QueryLocked().inQueue;
    }
    if (queued > 0 && g_noticeDepth < kNoticeNestingLimit) {
        ++g_noticeDepth;
        Notify();
        if (g_noticeDepth > 0) --g_noticeDepth;
        return;
    }
    ReleaseReader();
}

void SerialPort::Impl::ReleaseReader()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        handshake = true;
    }
    cv.notify_all();
}

// Posts one data notice and waits until the GUI thread is done with it. False when the reader
// is to end.
bool SerialPort::Impl::Announce(const std::weak_ptr<Impl>& self, std::uint64_t gen)
{
    bool shutDown;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (stop) return false;
        handshake = false;
        shutDown = released;
        queuedAtPost = queue.size();
    }
    const bool posted = !shutDown && CurrentNoticeDispatcher().Post([self, gen] {
        if (auto port = self.lock()) port->Deliver(gen);
    });
    std::unique_lock<std::mutex> lock(mutex);
    if (posted) cv.wait(lock, [this] { return handshake || stop || released; });
    if (stop) return false;
    if (!posted || (released && !handshake)) {
        // Nobody will deal with notices any more: wait for the close.
        cv.wait(lock, [this] { return stop; });
        return false;
    }
    return true;
}

// Announces again while the notices take bytes and some stay queued: a notice that takes one line
// of a burst (and the notices nested in it, up to their limit) leaves the burst's other lines
// queued, and waiting for the next byte would hold them back until the device sends again, to be
// taken then as if they had just come. A notice that takes nothing leaves the rest to the next
// byte, so a handler that reads only whole lines does not spin on a part of one.
bool SerialPort::Impl::AnnounceQueued(const std::weak_ptr<Impl>& self, std::uint64_t gen)
{
    for (;;) {
        std::size_t before;
        {
            std::lock_guard<std::mutex> lock(mutex);
            before = queue.size();
        }
        if (!Announce(self, gen)) return false;
        std::lock_guard<std::mutex> lock(mutex);
        if (queue.empty() || queue.size() >= before) return true;
        reannounce = false;  // announced here, so not again for the handler's end
    }
}

void SerialPort::Impl::ReaderMain(std::weak_ptr<Impl> self, std::uint64_t gen)
{
    // One step below normal: the reader only waits and hands over.
    const int tid = static_cast<int>(gettid());
    errno = 0;
    const int prio = getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
    if (errno == 0) setpriority(PRIO_PROCESS, static_cast<id_t>(tid), prio + 1);

    bool failing = false;
    for (;;) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        const int r = poll(fds, 2, -1);
        const int pollError = errno;
        int error = 0;
        bool shutDown;
        bool again;
        if (fds[1].revents & POLLIN) {
            std::uint64_t count;
            if (::read(wakeFd, &count, sizeof count) < 0) {
                // Nonblocking: another wake-up read it first.
            }
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (stop) return;
            shutDown = released;
            again = reannounce && !queue.empty();
            reannounce = false;
        }
        if (r < 0) {
            if (pollError == EINTR) continue;
            error = pollError;
        } else {
            std::size_t got = 0;
            if (fds[0].revents & POLLIN) {
                std::lock_guard<std::mutex> lock(mutex);
                got = DrainLocked(error);
            }
            if (got > 0 || again) {
                failing = false;
                if (!AnnounceQueued(self, gen)) return;
                continue;
            }
            if (!error && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))) error = EIO;
            if (!error) continue;  // the GUI thread read the bytes first
        }
        if (!failing) {
            failing = true;
            if (!shutDown)
                CurrentNoticeDispatcher().Post([self, gen, error] {
                    if (auto port = self.lock()) port->DeliverError(gen, error);
                });
        }
        std::unique_lock<std::mutex> lock(mutex);
        if (cv.wait_for(lock, kFailurePause, [this] { return stop; })) return;
    }
}

SerialPort::SerialPort() : impl_(std::make_shared<Impl>()) {}

SerialPort::~SerialPort() { impl_->Close(); }

void SerialPort::SetQueueSizes(std::size_t input, std::size_t output)
{
    impl_->inputSize = input;
    impl_->outputSize = output;
}

bool SerialPort::Open(unsigned portNumber, std::string* error)
{
    if (impl_->open) return Fail(error, "the port is open already");
    const std::string device = ComDevice(portNumber);
    if (device.empty()) return Fail(error, "COM" + std::to_string(portNumber) + " has no device");
    return impl_->OpenDevice(device, error);
}

bool SerialPort::OpenDevice(const std::string& devicePath, std::string* error)
{
    return impl_->OpenDevice(devicePath, error);
}

bool SerialPort::Close() { return impl_->Close(); }

bool SerialPort::IsOpen() const { return impl_->open; }

std::string SerialPort::DevicePath() const { return impl_->open ? impl_->device : ""; }

bool SerialPort::GetCommState(DCB& dcb) const
{
    termios t{};
    if (!impl_->open || tcgetattr(impl_->fd, &t) != 0) return false;
    TermiosToDcb(t, dcb);
    return true;
}

bool SerialPort::SetCommState(const DCB& dcb, std::string* error)
{
    if (!impl_->open) return Fail(error, "the port is not open");
    termios t{};
    if (tcgetattr(impl_->fd, &t) != 0) return Fail(error, ErrnoText("cannot read the line", errno));
    if (!DcbToTermios(dcb, t, error)) return false;
    if (tcsetattr(impl_->fd, TCSANOW, &t) != 0)
        return Fail(error, ErrnoText("cannot set the line", errno));
    // Modem lines: a device without them (a pseudo-terminal) simply has none to set.
    SetModemLine(impl_->fd, TIOCM_DTR, dcb.fDtrControl != DTR_CONTROL_DISABLE);
    if (dcb.fRtsControl != RTS_CONTROL_HANDSHAKE)
        SetModemLine(impl_->fd, TIOCM_RTS, dcb.fRtsControl != RTS_CONTROL_DISABLE);
    return true;
}

COMMTIMEOUTS SerialPort::GetCommTimeouts() const { return impl_->timeouts; }

void SerialPort::SetCommTimeouts(const COMMTIMEOUTS& timeouts) { impl_->timeouts = timeouts; }

bool SerialPort::SetDTR(bool on) { return impl_->open && SetModemLine(impl_->fd, TIOCM_DTR, on); }

CommStatus SerialPort::QueryStatus()
{
    if (!impl_->open) return {};
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->QueryLocked();
}

bool SerialPort::Purge(bool input, bool output)
{
    if (!impl_->open || (!input && !output)) return false;
    const int which = input && output ? TCIOFLUSH : input ? TCIFLUSH : TCOFLUSH;
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (input) impl_->queue.clear();
    return tcflush(impl_->fd, which) == 0;
}

template <typename Body>
ReadResult SerialPort::Impl::CheckedRead(Body body)
{
    ReadResult r;
    if (!open) return r;
    std::lock_guard<std::mutex> lock(mutex);
    const CommStatus st = QueryLocked();
    if (st.errors) {
        r.lineErrors = st.errors;  // the bytes stay queued
        return r;
    }
    body(st.inQueue, r);
    return r;
}

ReadResult SerialPort::ReadCounted(std::size_t maxBytes)
{
    Impl& p = *impl_;
    return p.CheckedRead([&](std::size_t queued, ReadResult& r) {
        std::size_t count = std::min(queued, p.openInputSize);
        if (maxBytes) count = std::min(count, maxBytes);
        if (count == 0) return;
        std::string bytes;
        int error = 0;
        p.TakeLocked(bytes, count, error);
        if (error) {
            p.queue.insert(0, bytes);
            r.error = error;
            return;
        }
        r.timedOut = bytes.size() < count;
        // A NUL ends the text; what came behind it is the next message and stays queued.
        const auto nul = bytes.find('\0');
        if (nul != std::string::npos) {
            p.queue.insert(0, bytes, nul + 1);
            bytes.resize(nul);
            r.consumed = nul + 1;
        } else {
            r.consumed = bytes.size();
        }
        r.text = std::move(bytes);
    });
}

ReadResult SerialPort::ReadUntil(unsigned char terminator, bool cutTerminator)
{
    Impl& p = *impl_;
    return p.CheckedRead([&](std::size_t queued, ReadResult& r) {
        std::string taken;
        for (std::size_t i = 0; i < queued; ++i) {
            std::string one;
            int error = 0;
            p.TakeLocked(one, 1, error);
            if (error) {
                p.queue.insert(0, taken);
                r = ReadResult{};
                r.error = error;
                return;
            }
            if (one.empty()) {
                r.timedOut = true;
                break;
            }
            taken += one;
            const auto c = static_cast<unsigned char>(one[0]);
            if (c == terminator) {
                r.found = true;
                if (!cutTerminator && c != 0 && i > 0) r.text.push_back(one[0]);
                break;
            }
            if (c == 0) break;  // ends the text; the rest stays queued
            r.text.push_back(one[0]);
        }
        r.consumed = taken.size();
    });
}

WriteResult SerialPort::Write(const void* data, std::size_t length)
{
    WriteResult r;
    Impl& p = *impl_;
    if (!p.open || length == 0) return r;
    const char* bytes = static_cast<const char*>(data);
    while (r.written < length) {
        const std::size_t chunk = std::min(length - r.written, p.openOutputSize);
        if (p.onWriteChunk) p.onWriteChunk(chunk);
        const std::uint64_t limitMs =
            std::uint64_t(p.timeouts.WriteTotalTimeoutMultiplier) * chunk +
            p.timeouts.WriteTotalTimeoutConstant;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        std::size_t done = 0;
        while (done < chunk) {
            const ssize_t n = ::write(p.fd, bytes + r.written + done, chunk - done);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno != EAGAIN) return WriteResult{0, errno, false};
            int waitMs = -1;
            if (limitMs) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now());
                if (left.count() <= 0) break;
                waitMs = static_cast<int>(std::min<std::int64_t>(left.count(), 1000000));
            }
            pollfd pfd{p.fd, POLLOUT, 0};
            if (poll(&pfd, 1, waitMs) < 0 && errno != EINTR) return WriteResult{0, errno, false};
            if ((pfd.revents & (POLLERR | POLLHUP | POLLNVAL)) && !(pfd.revents & POLLOUT))
                return WriteResult{0, EIO, false};
        }
        r.written += done;
        if (done < chunk) {
            r.timedOut = true;
            return r;
        }
    }
    return r;
}

bool SerialPort::TransmitCommChar(char c) { return impl_->open && ::write(impl_->fd, &c, 1) == 1; }

void SerialPort::SetOnDataAvailable(std::function<void()> handler)
{
    impl_->onData = std::move(handler);
}

void SerialPort::SetOnReaderError(std::function<void(int)> handler)
{
    impl_->onReaderError = std::move(handler);
}

void SerialPort::DataProcessed() { impl_->DataProcessed(); }

void SerialPort::SetWriteChunkObserver(std::function<void(std::size_t)> observer)
{
    impl_->onWriteChunk = std::move(observer);
}

}  // namespace serial
