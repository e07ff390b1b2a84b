#pragma once
#include "platform/rtl/Types.h"
#include "platform/serial/CommTypes.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace serial {

// Nested data notices one burst may run, counted across every port of the process.
constexpr unsigned kNoticeNestingLimit = 10;

// Default size of the input queue (also the cap of one read) and of one write chunk.
constexpr std::size_t kDefaultQueueSize = 40000;

struct CommStatus {
    bool ok = false;           // false when closed or the device query failed
    unsigned long errors = 0;  // CE_ flags raised since the previous query
    std::size_t inQueue = 0;   // bytes received and not yet read
    std::size_t outQueue = 0;  // bytes written and not yet sent
};

struct ReadResult {
    AnsiString text;
    std::size_t consumed = 0;      // bytes taken off the input queue
    unsigned long lineErrors = 0;  // CE_ flags found before reading; nothing was read
    int error = 0;                 // errno of a failed read; nothing was taken
    bool timedOut = false;         // fewer bytes arrived than were queued
    bool found = false;            // ReadUntil: the terminator was read
};

struct WriteResult {
    std::size_t written = 0;  // 0 after a failed write, also when earlier chunks went out
    int error = 0;            // errno of a failed write
    bool timedOut = false;    // a chunk went out short within the write time-out
};

// One COM port on a termios device, with the reader thread and the notice hand-shake the
// system's serial component is built on.
//
// All calls are made on the GUI thread. While the port is open, one reader thread waits for
// received bytes; when some arrive it posts a data notice to the GUI thread (through the
// NoticeDispatcher) and waits until the notice has been dealt with (DataProcessed) before it
// looks for more, so a port has at most one notice in flight. Bytes still queued when the reader
// is let go are announced again at once as long as each notice takes some of them; only what a
// notice left untouched waits for the next byte that arrives.
class SerialPort {
public:
    SerialPort();
    ~SerialPort();  // closes
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Input queue size (also the cap of one read) and write chunk size; both take effect at the
    // next open.
    void SetQueueSizes(std::size_t input, std::size_t output);

    // Opens COMn (ComDevice) or a device path: exclusive, in binary mode with the device's
    // current line format, starts the reader and raises DTR. False, with *error saying why, when
    // the port is open already or the device cannot be opened as a serial line.
    bool Open(unsigned portNumber, std::string* error = nullptr);
    bool OpenDevice(const std::string& devicePath, std::string* error = nullptr);

    // Ends the reader (also one waiting for a notice to finish), drops DTR, discards both queues
    // and closes the device. False when not open; otherwise whether the device closed cleanly.
    // No notice runs after it.
    bool Close();
    bool IsOpen() const;
    std::string DevicePath() const;

    // The line format the device has now, over dcb: baud rate, data bits, parity, stop bits,
    // XON/XOFF and RTS/CTS flow. Fields a termios line has no notion of keep dcb's values.
    bool GetCommState(DCB& dcb) const;
    // Puts dcb on the line (platform/serial/Termios.h says what a line takes) and sets DTR and RTS
    // as fDtrControl and fRtsControl ask. False, with *error saying why, for what it cannot.
    bool SetCommState(const DCB& dcb, std::string* error = nullptr);

    // Only the write time-outs apply: reads never wait, they take what is queued.
    COMMTIMEOUTS GetCommTimeouts() const;
    void SetCommTimeouts(const COMMTIMEOUTS& timeouts);

    // Raises or drops DTR. Devices without modem lines (pseudo-terminals) report false.
    bool SetDTR(bool on);

    // Queue counts and the line errors raised since the previous query, which this one clears.
    CommStatus QueryStatus();

    // Discards the chosen queues. False when not open or the device refuses.
    bool Purge(bool input, bool output);

    // Counted read of what is queued: at most maxBytes (0: no limit) and the input queue size.
    // Line errors found first are reported instead and the bytes stay queued. A NUL byte ends the
    // text; it is consumed and the bytes behind it stay queued for the next read.
    ReadResult ReadCounted(std::size_t maxBytes);

    // Reads byte by byte, at most what is queued, up to and including the terminator (found);
    // with cutTerminator it is not part of the text. A terminator that is the first byte read
    // gives the empty text either way. A NUL byte before the terminator ends the text and the
    // read; the bytes behind it stay queued. Line errors are reported as for ReadCounted.
    ReadResult ReadUntil(unsigned char terminator, bool cutTerminator);

    // Writes in chunks of the output size, each within the write time-out.
    WriteResult Write(const void* data, std::size_t length);

    // Sends one byte at once. False when not open or the device does not take it.
    bool TransmitCommChar(char c);

    // The data notice: runs on the GUI thread, only while open. Without a handler a notice ends
    // at once (DataProcessed).
    void SetOnDataAvailable(std::function<void()> handler);

    // The reader's wait failed (errno; for a line whose far end hung up, EIO). Reported once per
    // failing spell; the reader looks again every 200 ms. Runs on the GUI thread, only while open.
    void SetOnReaderError(std::function<void(int code)> handler);

    // Ends a data notice: while bytes are still queued and fewer than kNoticeNestingLimit notices
    // are nested, runs the data notice again (nested); otherwise lets the reader go, which
    // announces what is still queued in a notice of its own. Harmless outside a notice (re-fires
    // when bytes are queued).
    void DataProcessed();

    // Test hook: called with the size of each write chunk before it is written.
    void SetWriteChunkObserver(std::function<void(std::size_t)> observer);

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace serial
