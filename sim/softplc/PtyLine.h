#pragma once
#include <string>

namespace softplc {

// The serial line a simulated peer program holds: a pseudo-terminal whose far end the simulator
// reads and writes and whose device the station opens as its COM port. The device end is kept
// open here too (raw), so the station's closes and reopens never hang the line up. An optional
// symbolic link names the device at a path of the caller's choice; a stale link of an earlier run
// is replaced, anything else at the path is refused, and the link is removed at the end if it
// still points at this line.
class PtyLine {
public:
    PtyLine() = default;
    ~PtyLine();
    PtyLine(const PtyLine&) = delete;
    PtyLine& operator=(const PtyLine&) = delete;

    // False with the reason in `error` when no pseudo-terminal or link can be had.
    bool Open(const std::string& link, std::string* error);

    int FarFd() const { return far_; }
    // Closes the far end, as a cable pulled at the device: the station's port sees a hang-up.
    void HangUp();
    const std::string& Device() const { return device_; }

private:
    int far_ = -1;
    int near_ = -1;
    std::string device_;
    std::string link_;
};

}  // namespace softplc
