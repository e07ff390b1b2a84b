#pragma once
#include <cstddef>
#include <string>

namespace kvtest {

// A pseudo-terminal pair standing in for a serial cable: the program under test opens
// DevicePath() as its port, a test or a simulator holds the far end. The pair keeps the device
// side open itself too (in binary mode), so the line survives the port's closes and reopens and
// the far end never sees a hang-up in between.
class PtyPair {
public:
    PtyPair();  // throws std::runtime_error when no pseudo-terminal can be had
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    // The device the port opens ("/dev/pts/N").
    const std::string& DevicePath() const { return device_; }

    // The far end (non-blocking), for a simulator that runs its own loop.
    int FarFd() const { return far_; }

    // Sends all of bytes from the far end; false on error or when the line does not take them
    // within timeoutMs.
    bool Send(const std::string& bytes, int timeoutMs = 5000);

    // Receives at the far end until count bytes arrived or timeoutMs passed; returns what came.
    std::string Receive(std::size_t count, int timeoutMs = 5000);

    // Closes the far end, as a cable pulled at the device: the port's side sees a hang-up.
    void HangUp();

private:
    int far_ = -1;
    int near_ = -1;
    std::string device_;
};

}  // namespace kvtest
