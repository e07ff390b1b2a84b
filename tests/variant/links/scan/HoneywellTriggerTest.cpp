// The variant's Honeywell reel-label reader: a trigger is SYN "T" CR and a stop SYN "U" CR on
// the line, and no countdown of the program's own follows (the reader ends its reads itself).
#include "links/scan/ReelLabelReaders.h"
#include "platform/serial/ComDevice.h"
#include "platform/vcl/ExtCtrls.h"
#include "sim/reelscanner/ReelScannerSim.h"
#include "tests/support/EventLoop.h"
#include "tests/support/PtyPair.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr int kPort = 9;

// Collects each notice as "topic:value". The mutex lets Update and Seen run on different threads.
class Labels : public IObserver {
public:
    void Update(IObservable*, const AnsiString& topic, Variant value) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        seen_.push_back(std::string(topic) + ":" + std::string(value.AsString()));
    }
    // Returns a copy, so the caller can look through it after the lock is released while further
    // notices come in.
    std::vector<std::string> Seen()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return seen_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> seen_;
};

TEST(VariantHoneywell, ATriggerSendsItsBytesAndStartsNoCountdown)
{
    kvtest::PtyPair pty;
    const std::string device = pty.DevicePath();
    // Installed before Open, which needs the pty's path for port 9.
    serial::SetComDeviceResolver(
        [device](unsigned n) { return n == unsigned(kPort) ? device : std::string(); });
    reelscansim::ReelScanner sim(pty.FarFd(), reelscansim::ReelScanner::Kind::Honeywell);
    Labels labels;
    {
        // The inner scope destroys the reader while the observer, the simulator and the pty are
        // still alive, and before the resolver is cleared.
        CScannerHoneyWell reader;
        reader.Attach(&labels);
        ASSERT_TRUE(reader.GetCommPort().Open(kPort, "9600,n,8,1", 0));
        ASSERT_EQ(sim.Execute("LABEL H-REEL"), "OK");
        ASSERT_TRUE(reader.Trigger(3));
        EXPECT_EQ(reader.CommandState(), 0);
        // Asked straight after the trigger, before any label has been waited for, so a countdown
        // that the label would end could not go unnoticed.
        EXPECT_FALSE(reader.CountdownRunning());
        ASSERT_TRUE(kvtest::SpinUntil([&] { return !labels.Seen().empty(); }));
        // The label reaches the observer with the CR LF still on it.
        EXPECT_EQ(labels.Seen()[0], "OnDataAvailable:H-REEL\r\n");
        EXPECT_FALSE(reader.NoReadTimer()->Enabled());
        ASSERT_TRUE(reader.StopTrigger());
        EXPECT_EQ(reader.CommandState(), 1);
        const auto logged = [&sim](const std::string& entry) {
            const std::vector<std::string> log = sim.Log();
            return std::find(log.begin(), log.end(), entry) != log.end();
        };
        // The log writes control bytes as escaped text, hence the doubled backslashes. Being entry
        // 0 also shows that neither attaching nor opening the port sent a command of its own.
        EXPECT_EQ(sim.Log().at(0), "CMD \\x16T\\x0D");
        // StopTrigger returning does not mean that the far end has read the bytes, so the log is
        // polled for the stop entry.
        EXPECT_TRUE(kvtest::SpinUntil([&] { return logged("CMD \\x16U\\x0D"); }))
            << sim.Log().back();
        reader.Detach(&labels);
    }
    serial::SetComDeviceResolver({});
}

}  // namespace
