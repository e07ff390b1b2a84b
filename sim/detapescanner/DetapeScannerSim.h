#pragma once
#include "sim/handheld/ScanLineSim.h"

#include <string>
#include <vector>

namespace detapesim {

// A detape label reader at the far end of a serial line. It takes the station's commands ended
// by CR LF (or LF): "||>TRIGGER ON" gets the next scripted six-bar label and LF, or "NoRead" LF
// while no-reads are asked for; "||>SET LIGHT.AIMER 0|1" switches its aimer. Every command is
// logged. README.md lists the control commands.
class DetapeScanner : public scansim::Simulator {
public:
    static constexpr std::size_t MaxCommand = 4096;
    explicit DetapeScanner(int farFd);
    ~DetapeScanner() override;

    std::string Execute(const std::string& line) override;
    bool QuitRequested() const override { return line_.QuitRequested(); }
    std::vector<std::string> Log() const { return line_.LogEntries(); }
    bool WaitForLog(std::size_t count) const { return line_.WaitForLog(count); }

private:
    void Bytes(const std::string& bytes);
    void Command(const std::string& command);

    std::mutex mutex_;
    std::string pending_;
    std::vector<std::string> labels_{"LOT1|DEV1|PROD1|G1|1000|0|"};
    std::size_t next_ = 0;
    long noReads_ = 0;
    bool aimer_ = false;
    unsigned long triggers_ = 0;
    scansim::ScanLine line_;  // last: its thread calls Bytes
};

}  // namespace detapesim
