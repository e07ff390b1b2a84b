#pragma once
#include "platform/rtl/Types.h"
#include "platform/serial/CommTypes.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace velmarke {

// The serial port of a tape station's fixed reel-label reader. Unlike the device components it
// owns its reader thread: while the port is open that thread waits for received bytes and calls
// OnDataAvailable on itself, so a derived reader reads and parses there and nowhere else. The
// derived class calls DataProcessed once at the end of every OnDataAvailable.
//
// Writes are made on the caller's thread, one at a time (a mutex), from the GUI thread and from
// the reader thread alike. Each Open starts a thread of its own, so a port closed and opened
// again reads again; Close and the destructor wait for the thread unless they run on it.
// A derived class closes the port in its own destructor, before the members its callbacks use.
class CCommRS232 {
public:
    static constexpr unsigned kQueueSize = 8192;
    static constexpr unsigned kNestingLimit = 10;

    CCommRS232();
    virtual ~CCommRS232();
    CCommRS232(const CCommRS232&) = delete;
    CCommRS232& operator=(const CCommRS232&) = delete;

    // Opens COMn (serial::ComDevice) with the settings text ("9600,n,8,1") and flow mode, and
    // starts the reader thread. False with LastError saying why.
    bool Open(int port, const AnsiString& settings, std::uint8_t flowMode);
    void Close();

    // Bytes written; 0 when closed, for an empty text or after a failed write.
    unsigned Write(const AnsiString& text);
    AnsiString ReadUntil(char terminator, bool strip, bool& found);
    AnsiString ReadBytes(unsigned count, unsigned& bytesRead);
    AnsiString Read();
    void DataProcessed();
    unsigned GetInQueueCount();

    void SetLineSettings(unsigned baud, std::uint8_t dataBits, std::uint8_t parity,
                         std::uint8_t stopBits);
    void SetFlowControl(std::uint8_t mode);
    void SetReadTimeouts(unsigned interval, unsigned multiplier, unsigned constant);
    void SetWriteTimeouts(unsigned multiplier, unsigned constant);
    void ApplySettingsText(const AnsiString& modeText);
    void LoadPortState();
    void SetEventMask(unsigned mask);
    void SetupQueues();
    void EscapeFunction(unsigned function);
    void Purge(bool output, bool input);

    // Test hook: the size of every write chunk, before it goes out.
    void SetWriteChunkObserver(std::function<void(std::size_t)> observer);

    int PortNumber() const { return port_; }
    serial::DCB LineSettings() const;

    bool IsOpen() const;
    // Code of the last port operation: 0 success, 1 already open, 2 closed, 3 port 0, 4 no
    // device, 5 DTR, 6 queue count, 7 line settings, 8 event mask, 9 queues, 10 settings text,
    // 11 reading the line, 13 reading the time-outs, 14 time-outs, 15 purge.
    std::atomic<std::uint8_t> LastError{0};

    // Nested OnDataAvailable calls running now, over every port.
    static std::atomic<unsigned> NestingDepth;

protected:
    // Reader thread (or a nested DataProcessed on it).
    virtual void OnDataAvailable() = 0;
    virtual void OnError(std::uint32_t code) = 0;
    virtual void OnTimeout() = 0;

    bool OnReaderThread() const;

private:
    bool SetResult(std::uint8_t code);
    bool ApplyLine();
    void Loop(int fd, int wakeFd);
    void StopThread();
    bool WriteChunk(const char* data, std::size_t size);

    mutable std::mutex stateMutex_;  // line settings and the thread's handle
    std::mutex writeMutex_;
    serial::DCB dcb_;
    serial::COMMTIMEOUTS timeouts_;
    std::atomic<bool> open_{false};
    std::atomic<int> fd_{-1};
    int wakeFd_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<std::thread::id> readerId_{};
    std::atomic<bool> loopDone_{true};
    std::function<void(std::size_t)> chunkObserver_;
};

}  // namespace velmarke
