#pragma once
// Runs the selected benchmarks while the soft-PLC simulator scans the image on a thread of its
// own, as it does beside the program; the scan thread is stopped and joined whatever the command
// line was.
#include "bench/support/Pairs.h"
#include "sim/softplc/SoftPlc.h"

#include <atomic>
#include <memory>
#include <thread>

namespace kvbench {

inline bool RunBesideSoftPlc(std::shared_ptr<plc32::Image> image, const softplc::Config& config,
                             int argc, char** argv)
{
    softplc::SoftPlc plc(std::move(image), config);
    std::atomic<bool> stop{false};
    std::thread scan([&] { plc.Run(stop); });
    const bool ran = RunSelected(argc, argv);
    stop = true;
    scan.join();
    return ran;
}

}  // namespace kvbench
