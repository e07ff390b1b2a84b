/*
 * Runs a serial port on a termios descriptor, with line settings kept as a DCB and translated when
 * they are applied. Open configures the descriptor and starts a reader thread, which sleeps in
 * poll until bytes arrive or Close signals an eventfd, and calls OnDataAvailable for waiting
 * input. Reads take only what is already queued, while writes go out in chunks under a time limit.
 * Outcomes are left in LastError, which later calls overwrite, so it must be checked right after
 * the call of interest. stateMutex_ guards settings, time-outs and the thread handle; writeMutex_
 * keeps written texts whole.
 */
#include "links/scan/FixedScannerPort.h"

#include "platform/serial/ComDevice.h"
#include "platform/serial/ModeString.h"
#include "platform/serial/Termios.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Threads.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace velmarke {

// Static, so the nesting limit in DataProcessed is shared by all ports together and not counted
// per port.
std::atomic<unsigned> CCommRS232::NestingDepth{0};

namespace {

// Escape functions of the port (the numbers the system's serial code uses).
constexpr unsigned kSetDtr = 5;
constexpr unsigned kClrDtr = 6;

// Modem-line calls a line without modem lines (a pseudo-terminal) does not know.
bool NoModemLines(int err) { return err == ENOTTY || err == EINVAL; }

}  // namespace

CCommRS232::CCommRS232()
{
    dcb_.BaudRate = 19200;
    dcb_.ByteSize = 8;
    dcb_.Parity = serial::NOPARITY;
    dcb_.fParity = false;
    dcb_.StopBits = serial::ONESTOPBIT;
    dcb_.fBinary = true;
    dcb_.fErrorChar = true;
    dcb_.ErrorChar = '~';
    SetFlowControl(0);
    LastError = 0;
}

// Close does not join when it ran on the reader, so StopThread also collects a thread left from
// that. The object must not be destroyed on its own reader thread: thread_ would still be
// joinable, and destroying it then terminates the program.
CCommRS232::~CCommRS232()
{
    if (open_) Close();
    StopThread();
}

bool CCommRS232::SetResult(std::uint8_t code)
{
    LastError = code;
    return code == 0;
}

serial::DCB CCommRS232::LineSettings() const
{
    std::lock_guard<std::mutex> lock(stateMutex_);
    return dcb_;
}

bool CCommRS232::IsOpen() const { return open_; }

bool CCommRS232::OnReaderThread() const { return readerId_.load() == std::this_thread::get_id(); }

// Stored without a lock, so set it before other threads start writing.
void CCommRS232::SetWriteChunkObserver(std::function<void(std::size_t)> observer)
{
    chunkObserver_ = std::move(observer);
}

bool CCommRS232::ApplyLine()
{
    // Without a descriptor there is nothing to configure, and that counts as success, so settings
    // can be changed on a closed port.
    const int fd = fd_;
    if (fd < 0) return true;
    termios t{};
    if (tcgetattr(fd, &t) != 0) return false;
    serial::DCB dcb = LineSettings();
    // A termios line cannot replace bad bytes; the error character stays a setting only.
    dcb.fErrorChar = false;
    if (!serial::DcbToTermios(dcb, t)) return false;
    serial::MakeBinaryLine(t);
    // With both at zero a read returns at once with whatever is there, which the read methods rely
    // on.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    return tcsetattr(fd, TCSANOW, &t) == 0;
}

// Fails with 1 when already open, 3 for a port number below 1 and 4 when the device cannot be
// opened or claimed; later steps leave their own code.
bool CCommRS232::Open(int port, const AnsiString& settings, std::uint8_t flowMode)
{
    if (open_) return SetResult(1);
    StopThread();  // the thread of an earlier opening, ended by its Close
    port_ = port;
    if (port <= 0) return SetResult(3);
    const std::string device = serial::ComDevice(unsigned(port));
    // O_NOCTTY keeps the line from becoming the controlling terminal. O_NONBLOCK stops the open
    // from waiting for a carrier and keeps later reads and writes from blocking. O_CLOEXEC keeps
    // the descriptor out of started programs.
    const int fd =
        device.empty() ? -1 : ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return SetResult(4);
    if (ioctl(fd, TIOCEXCL) != 0 && !NoModemLines(errno)) {
        ::close(fd);
        return SetResult(4);
    }
    // fd_ must be set first, since the steps below work through it. The port's present state is
    // loaded before the settings text is laid over it, and LastError is tested between steps
    // because they return nothing.
    fd_ = fd;
    LoadPortState();
    bool ok = LastError == 0;
    if (ok) {
        ApplySettingsText(settings);
        ok = LastError == 0;
    }
    if (ok) {
        SetFlowControl(flowMode);
        ok = LastError == 0;
    }
    if (ok) {
        SetEventMask(1);
        SetupQueues();
        EscapeFunction(kSetDtr);
        ok = LastError == 0;
    }
    if (!ok) {
        // The code is saved and set again so the caller sees the step that failed.
        const std::uint8_t code = LastError;
        fd_ = -1;
        ::close(fd);
        return SetResult(code);
    }
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Set before the thread starts, because Loop runs only while open_ is true and would otherwise
    // end at once.
    open_ = true;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        loopDone_ = false;
        thread_ = std::thread([this, fd, wake = wakeFd_] { Loop(fd, wake); });
    }
    return SetResult(0);
}

void CCommRS232::Close()
{
    if (!open_) {
        SetResult(2);
        return;
    }
    // Cleared before the wake-up is sent, so the loop finds it false when poll returns. Without
    // the eventfd an idle reader would stay in a poll that has no time limit.
    open_ = false;
    const std::uint64_t one = 1;
    if (::write(wakeFd_, &one, sizeof one) < 0) {
        // The loop also sees open_ at its next wake-up.
    }
    // The reader must be out of its reads before the descriptor goes; when Close runs on the
    // reader itself (a callback closing its port) the loop ends as the callback returns.
    if (!OnReaderThread()) StopThread();
    // DTR is dropped while fd_ is still valid. The exchange that follows hands the descriptor to a
    // single caller, so it cannot be closed twice.
    EscapeFunction(kClrDtr);
    const int fd = fd_.exchange(-1);
    if (fd >= 0) {
        tcflush(fd, TCIOFLUSH);
        ::close(fd);
    }
    SetResult(0);
}

void CCommRS232::StopThread()
{
    std::thread t;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        if (!thread_.joinable()) return;
        // A thread cannot join itself; the handle stays in thread_ for the next Open or the
        // destructor.
        if (thread_.get_id() == std::this_thread::get_id()) return;
        // Moved out under the lock so only one caller joins, and the lock is free during the wait,
        // as the reader may need it to finish.
        t = std::move(thread_);
    }
    // The reader may be waiting for the GUI thread (a reaction it hands over): closing on the GUI
    // thread keeps serving it until the reader has left.
    if (vcl::IsGuiThread() && vcl::Application) {
        while (!loopDone_) {
            vcl::Application->ProcessMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    t.join();
    // Closed only after the join, because the loop polls this descriptor until it ends.
    if (wakeFd_ >= 0) ::close(wakeFd_);
    wakeFd_ = -1;
}

void CCommRS232::Loop(int fd, int wakeFd)
{
    // Lets OnReaderThread recognise calls made from within callbacks, which Close and
    // DataProcessed treat differently.
    readerId_ = std::this_thread::get_id();
    bool failing = false;
    while (open_) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        const int n = poll(fds, 2, failing ? 200 : -1);
        if (!open_) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            if (!failing) OnError(std::uint32_t(errno));
            failing = true;
            continue;
        }
        if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
            // A far end that hung up: said once per spell, then looked at again every 200 ms.
            if (!failing) OnError(std::uint32_t(EIO));
            failing = true;
            // A hung-up line makes poll return immediately, so waiting on the eventfd alone
            // prevents a busy loop while Close can still cut the 200 ms short.
            poll(&fds[1], 1, 200);
            continue;
        }
        failing = false;
        try {
            // A descriptor can be readable with no bytes behind it, so the count is checked before
            // the callback runs.
            if ((fds[0].revents & POLLIN) && GetInQueueCount() > 0) OnDataAvailable();
        } catch (const std::exception&) {
            // A reaction that failed must not end the reader: the next reply is still read.
        }
    }
    readerId_ = std::thread::id{};
    // Set last: StopThread on the GUI thread stops serving messages once it sees this and goes on
    // to a plain join.
    loopDone_ = true;
}

void CCommRS232::DataProcessed()
{
    // Only the reader parses: from any other thread there is nothing to do, the reader takes
    // waiting bytes at its next wake-up.
    if (!open_ || !OnReaderThread()) return;
    if (GetInQueueCount() == 0) return;
    // Raises the shared depth only while it is below the limit; a failed exchange reloads `depth`
    // and tests it again. The bound is needed because OnDataAvailable may lead back here for each
    // further message in the queue.
    unsigned depth = NestingDepth.load();
    while (depth < kNestingLimit && !NestingDepth.compare_exchange_weak(depth, depth + 1)) {
    }
    if (depth >= kNestingLimit) return;  // left for the loop's next pass
    OnDataAvailable();
    unsigned now = NestingDepth.load();
    while (now > 0 && !NestingDepth.compare_exchange_weak(now, now - 1)) {
    }
}

// Zero means either an empty queue or a failure. LastError becomes 2 for a closed port and 6 for a
// failed query, but a successful call leaves it as it was.
unsigned CCommRS232::GetInQueueCount()
{
    const int fd = fd_;
    if (fd < 0 || !open_) {
        SetResult(2);
        return 0;
    }
    int n = 0;
    if (ioctl(fd, FIONREAD, &n) != 0) {
        SetResult(6);
        return 0;
    }
    return unsigned(std::max(n, 0));
}

AnsiString CCommRS232::ReadUntil(char terminator, bool strip, bool& found)
{
    found = false;
    const int fd = fd_;
    if (fd < 0 || !open_) {
        SetResult(2);
        return {};
    }
    // At most one input queue's worth, as much as the reader's queue could ever hold.
    const unsigned waiting = std::min(GetInQueueCount(), kQueueSize);
    std::string text;
    for (unsigned i = 0; i < waiting; ++i) {
        char c = 0;
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            OnError(std::uint32_t(errno));
            return {};
        }
        if (n <= 0) {
            OnTimeout();
            break;
        }
        // The terminator is always taken off the line. "AB" plus terminator returns "AB" when
        // stripped and keeps the terminator otherwise; a terminator alone returns empty text with
        // `found` true in both cases.
        if (c == terminator) {
            found = true;
            if (!strip && !text.empty()) text.push_back(c);
            break;
        }
        text.push_back(c);
    }
    const std::size_t nul = text.find('\0');
    if (nul != std::string::npos) text.resize(nul);
    // Without a terminator, the bytes taken are returned with `found` false and are gone from the
    // queue, so the caller must keep them to join with the rest. Anything after a NUL is dropped.
    return AnsiString(text);
}

AnsiString CCommRS232::ReadBytes(unsigned count, unsigned& bytesRead)
{
    bytesRead = 0;
    const int fd = fd_;
    if (fd < 0 || !open_) {
        SetResult(2);
        return {};
    }
    const unsigned waiting = GetInQueueCount();
    // With 10 bytes waiting, a count of 0 or 20 reads 10 and a count of 4 reads 4, given a queue
    // size of at least 20. A count above kQueueSize asks for the full queue size whatever is
    // waiting, so a shorter read reports a time-out.
    const unsigned size = count == 0           ? std::min(waiting, kQueueSize)
                          : count > kQueueSize ? kQueueSize
                                               : std::min(count, waiting);
    std::string text(size, '\0');
    const ssize_t n = size == 0 ? 0 : ::read(fd, text.data(), size);
    if (n < 0 && errno != EAGAIN) {
        OnError(std::uint32_t(errno));
        return {};
    }
    // Counts the bytes taken off the line before the cut at a NUL, so it can exceed the length of
    // the returned text.
    bytesRead = unsigned(std::max<ssize_t>(n, 0));
    text.resize(bytesRead);
    if (bytesRead < size) OnTimeout();
    const std::size_t nul = text.find('\0');
    if (nul != std::string::npos) text.resize(nul);
    return AnsiString(text);
}

AnsiString CCommRS232::Read()
{
    unsigned n = 0;
    return ReadBytes(0, n);
}

bool CCommRS232::WriteChunk(const char* data, std::size_t size)
{
    const int fd = fd_;
    serial::COMMTIMEOUTS to;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        to = timeouts_;
    }
    // A multiplier of 2 and a constant of 50 give 100 bytes 250 ms. A result of 0 means no limit:
    // the loop then ends only when all is sent, the write fails or the port closes.
    const unsigned limitMs =
        to.WriteTotalTimeoutMultiplier * unsigned(size) + to.WriteTotalTimeoutConstant;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n > 0) {
            done += std::size_t(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
        // Waits are cut to 200 ms at most so that a Close from another thread is noticed soon.
        int wait = 200;
        if (limitMs > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            wait = int(std::min<long long>(left.count(), 200));
        }
        if (!open_) break;
        pollfd p{fd, POLLOUT, 0};
        poll(&p, 1, wait);
    }
    return done == size;
}

unsigned CCommRS232::Write(const AnsiString& text)
{
    if (!open_ || fd_ < 0) {
        SetResult(2);
        return 0;
    }
    if (text.empty()) return 0;
    // Held for the whole text, so texts from two threads never mix. The chunk observer runs under
    // it too and must not call Write on the same port.
    std::lock_guard<std::mutex> lock(writeMutex_);
    const std::string& bytes = text;
    std::size_t total = 0;
    while (total < bytes.size()) {
        const std::size_t chunk = std::min<std::size_t>(kQueueSize, bytes.size() - total);
        if (chunkObserver_) chunkObserver_(chunk);
        if (!WriteChunk(bytes.data() + total, chunk)) {
            if (!open_ || fd_ < 0) return 0;
            // Short within the write time-out: the chunks that went out are counted.
            OnTimeout();
            // Only complete chunks are counted: if the second one stalls halfway, the result is
            // the size of the first, although part of the second has gone out.
            return unsigned(total);
        }
        total += chunk;
    }
    return unsigned(total);
}

void CCommRS232::SetLineSettings(unsigned baud, std::uint8_t dataBits, std::uint8_t parity,
                                 std::uint8_t stopBits)
{
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        dcb_.BaudRate = baud;
        dcb_.ByteSize = dataBits;
        dcb_.Parity = parity;
        dcb_.fParity = parity != 0;
        dcb_.StopBits = stopBits;
    }
    // Called after the lock is released, because ApplyLine takes stateMutex_ again through
    // LineSettings and would deadlock.
    SetResult(ApplyLine() ? 0 : 7);
}

void CCommRS232::SetFlowControl(std::uint8_t mode)
{
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        dcb_.XonChar = 17;
        dcb_.XoffChar = 19;
        dcb_.XonLim = 150;
        dcb_.XoffLim = 150;
        // Every flow field is reset before the mode is applied, so nothing of an earlier mode
        // remains. Mode 1 uses XON/XOFF, mode 2 the CTS/RTS and DSR/DTR lines, and any other value
        // means no flow control with DTR and RTS held on.
        dcb_.fOutX = dcb_.fInX = false;
        dcb_.fOutxCtsFlow = dcb_.fOutxDsrFlow = false;
        dcb_.fDsrSensitivity = false;
        dcb_.fTXContinueOnXoff = false;
        dcb_.fDtrControl = serial::DTR_CONTROL_ENABLE;
        dcb_.fRtsControl = serial::RTS_CONTROL_ENABLE;
        if (mode == 1) {
            dcb_.fOutX = dcb_.fInX = true;
        } else if (mode == 2) {
            dcb_.fOutxCtsFlow = dcb_.fOutxDsrFlow = true;
            dcb_.fDtrControl = serial::DTR_CONTROL_HANDSHAKE;
            dcb_.fRtsControl = serial::RTS_CONTROL_HANDSHAKE;
        }
    }
    SetResult(ApplyLine() ? 0 : 7);
}

void CCommRS232::SetReadTimeouts(unsigned interval, unsigned multiplier, unsigned constant)
{
    std::lock_guard<std::mutex> lock(stateMutex_);
    timeouts_.ReadIntervalTimeout = interval;
    timeouts_.ReadTotalTimeoutMultiplier = multiplier;
    timeouts_.ReadTotalTimeoutConstant = constant;
    LastError = 0;  // reads never wait here: they take only what is queued
}

void CCommRS232::SetWriteTimeouts(unsigned multiplier, unsigned constant)
{
    // WriteChunk copies these at its start, so a change during a long Write takes effect from the
    // next chunk.
    std::lock_guard<std::mutex> lock(stateMutex_);
    timeouts_.WriteTotalTimeoutMultiplier = multiplier;
    timeouts_.WriteTotalTimeoutConstant = constant;
    LastError = 0;
}

void CCommRS232::ApplySettingsText(const AnsiString& modeText)
{
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        // Parsed into a copy, so a text that is refused with code 10 leaves the current settings
        // as they were.
        serial::DCB dcb = dcb_;
        if (!serial::BuildCommDCB(modeText, dcb)) {
            SetResult(10);
            return;
        }
        dcb_ = dcb;
    }
    SetResult(ApplyLine() ? 0 : 7);
}

void CCommRS232::LoadPortState()
{
    const int fd = fd_;
    if (fd < 0) {
        SetResult(2);
        return;
    }
    termios t{};
    if (tcgetattr(fd, &t) != 0) {
        SetResult(11);
        return;
    }
    std::lock_guard<std::mutex> lock(stateMutex_);
    // Overwrites stored settings with what the port reports, which is why Open applies its own
    // settings text and flow mode afterwards.
    serial::TermiosToDcb(t, dcb_);
    LastError = 0;
}

void CCommRS232::SetEventMask(unsigned)
{
    // The reader waits for received bytes only; there is no other event to ask for.
    SetResult(fd_ >= 0 ? 0 : 8);
}

void CCommRS232::SetupQueues()
{
    // The kernel's line buffers stand in for the queues; reads and writes keep to kQueueSize.
    SetResult(fd_ >= 0 ? 0 : 9);
}

void CCommRS232::EscapeFunction(unsigned function)
{
    const int fd = fd_;
    if (fd < 0) {
        SetResult(5);
        return;
    }
    int line = TIOCM_DTR;
    // Functions other than the two DTR ones are accepted without touching the line.
    if (function != kSetDtr && function != kClrDtr) {
        SetResult(0);
        return;
    }
    if (ioctl(fd, function == kSetDtr ? TIOCMBIS : TIOCMBIC, &line) != 0 && !NoModemLines(errno)) {
        SetResult(5);
        return;
    }
    SetResult(0);
}

void CCommRS232::Purge(bool output, bool input)
{
    const int fd = fd_;
    if (fd < 0) {
        SetResult(15);
        return;
    }
    if (!output && !input) {
        SetResult(0);
        return;
    }
    // Discards unsent output, unread input or both; a closed port and a failed flush both give
    // code 15.
    const int which = output && input ? TCIOFLUSH : output ? TCOFLUSH : TCIFLUSH;
    SetResult(tcflush(fd, which) == 0 ? 0 : 15);
}

}  // namespace velmarke
