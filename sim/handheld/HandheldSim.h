#pragma once
#include "sim/handheld/ScanLineSim.h"

#include <string>

namespace handheldsim {

// The handheld bin-container reader at the far end of a serial line: each SCAN the operator
// makes goes out as the label's text and CR (or CR LF). It hears nothing from the station.
// README.md lists the control commands.
class Handheld : public scansim::Simulator {
public:
    explicit Handheld(int farFd) : line_(farFd) {}

    std::string Execute(const std::string& line) override;
    bool QuitRequested() const override { return line_.QuitRequested(); }
    std::vector<std::string> Log() const { return line_.LogEntries(); }
    bool WaitForLog(std::size_t count) const { return line_.WaitForLog(count); }

private:
    scansim::ScanLine line_;
    std::mutex mutex_;
    std::string ending_ = "\r";
    unsigned long scans_ = 0;
};

}  // namespace handheldsim
