// The variant's reel-label scan driver: one form of scan-error count, and the timed rescan (a
// 60 s window for a good match, 90 s before the next) on a fake clock.
#include "links/scan/BarcodeLabelFixed.h"
#include "links/scan/ProcessBarcode.h"
#include "platform/rtl/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The reader as the driver drives it: a test sees each trigger and raises the label it read.
class ScriptedReader : public IBarcodeScanner {
public:
    TObserverList& GetObservers() override { return observers_; }
    bool IsOpen() const override { return true; }
    bool Enable(bool) override { return !fail; }
    bool SetTriggerMode(bool) override { return !fail; }
    bool Trigger(std::uint16_t) override
    {
        ++triggers;
        return !fail;
    }
    bool StopTrigger() override { return true; }
    bool CheckStatus() override { return true; }
    bool QueryReadTimeout() override { return true; }
    bool SetReadTimeout(std::uint16_t) override { return true; }
    int triggers = 0;
    bool fail = false;

private:
    TObserverList observers_;
};

class TestDriver : public CProcessBarcode {
public:
    using CProcessBarcode::CProcessBarcode;
    std::vector<std::string> hooks;
    AnsiString trace;

protected:
    void OnSwitchScanningSet(int) override {}
    void OnCommError(unsigned) override { hooks.push_back("comm-error"); }
    void OnCommTimeout() override {}
    void OnScannerTimeout() override {}
    void OnScanStarted() override {}
    void OnScanStopped() override {}
    void OnLabelScanned(bool) override {}
    void OnGoodMatch() override { hooks.push_back("good"); }
    void OnLabelStringMismatch() override { hooks.push_back("mismatch"); }
    void OnLabelMismatch() override {}
    void OnLabelDuplicate() override {}
    void OnInvalidLabel() override {}
    void OnDebugText(const AnsiString& t) override { trace = t; }
    void OnPartNumberData(const AnsiString&) override {}
    void OnReadTimeOutData(const AnsiString&) override {}
    void OnScanningExpired() override { hooks.push_back("no-read"); }
    void OnMaximumErrorCount() override { hooks.push_back("max-errors"); }
    void OnNewReelLabel() override {}
    void OnMaxErrorCountAllowableUponTapeBplError(std::uint16_t) override
    {
        hooks.push_back("max-label-errors");
    }
};

struct Station {
    // The reel's first label has become the match code.
    Station() : driver(&reader, new CBarcodeLabelQX)
    {
        driver.CommandPause = {};
        driver.SetMatchCode("17", "500", "A2", "", "", "");
        driver.SetNewReel(true);
        GoodLabel();
        driver.hooks.clear();
    }
    void Label(const char* text) { reader.Notify("OnDataAvailable", Variant(AnsiString(text))); }
    void GoodLabel() { Label("X17Q500GA2S001"); }
    // The worker thread's new taped quantity past the scan window, then its arming call.
    void PastTheScanWindow()
    {
        driver.UpdateScanByIndex(11);
        driver.ArmRescanTimer();
    }
    // The GUI timers' ticks after `d` on the clock.
    void Elapse(rtl::FakeClock& clock, std::chrono::milliseconds d)
    {
        clock.Advance(d);
        driver.OnRescanTimer();
        driver.OnScanWindowTimer();
    }
    ScriptedReader reader;
    TestDriver driver;
};

TEST(VariantScanErrors, TheThirdInARowCallsTheMaximumHookWhenAbortsAreAllowed)
{
    Station s;
    for (int i = 0; i < 2; ++i) s.driver.CountScanError();
    EXPECT_TRUE(s.driver.hooks.empty());
    EXPECT_EQ(s.driver.Errors(), 2);
    s.driver.CountScanError(true);  // a label error counts as any other here
    EXPECT_EQ(s.driver.hooks, std::vector<std::string>{"max-errors"});
    EXPECT_EQ(s.driver.Errors(), 0);
    s.driver.ClearErrorCount();

    s.driver.SetAllowErrorAbortTape(false);
    for (int i = 0; i < 4; ++i) s.driver.CountScanError();
    EXPECT_EQ(s.driver.hooks, std::vector<std::string>{"max-errors"});  // no second call
    EXPECT_EQ(s.driver.Errors(), 4);
}

TEST(VariantScanErrors, TheScanLogSaysEachCountOnItsOwnLine)
{
    Station s;
    for (int i = 1; i <= 3; ++i) {
        s.Label("garbage");  // an invalid label is a scan error
        const std::string t = s.driver.trace;
        EXPECT_NE(t.find("[New Error Count]\nCount=" + std::to_string(i) + "\n"), std::string::npos)
            << t;
        const bool third = t.find("[On Maximum Error Count]\n[Resetting Error Count to Zero]\n") !=
                           std::string::npos;
        EXPECT_EQ(third, i == 3) << t;
    }
    EXPECT_EQ(s.driver.hooks.back(), "max-errors");
}

TEST(VariantRescan, AGoodMatchTenSecondsInClosesTheWindowAndTheNextRescanComesNinetyLater)
{
    rtl::ScopedFakeClock clock;
    Station s;
    s.driver.RescanEnabled = true;
    s.PastTheScanWindow();
    ASSERT_TRUE(s.driver.RescanWaiting());
    s.Elapse(clock, 89900ms);
    EXPECT_EQ(s.reader.triggers, 0);
    s.Elapse(clock, 100ms);  // 90 s: the rescan
    EXPECT_EQ(s.reader.triggers, 1);
    EXPECT_FALSE(s.driver.RescanWaiting());
    ASSERT_TRUE(s.driver.ScanWindowOpen());

    s.Elapse(clock, 10s);
    s.GoodLabel();
    s.Elapse(clock, 100ms);  // the next tick sees the good match
    EXPECT_FALSE(s.driver.ScanWindowOpen());
    EXPECT_TRUE(s.driver.RescanWaiting());
    s.Elapse(clock, 89800ms);
    EXPECT_EQ(s.reader.triggers, 1);
    s.Elapse(clock, 200ms);
    EXPECT_EQ(s.reader.triggers, 2);
    EXPECT_EQ(std::count(s.driver.hooks.begin(), s.driver.hooks.end(), "no-read"), 0);
}

TEST(VariantRescan, AWindowWithoutAGoodMatchEndsAtSixtySecondsWithANoReadAndAnError)
{
    rtl::ScopedFakeClock clock;
    Station s;
    s.driver.RescanEnabled = true;
    s.driver.StartRescan();
    ASSERT_TRUE(s.driver.ScanWindowOpen());
    s.Elapse(clock, 59900ms);
    EXPECT_TRUE(s.driver.ScanWindowOpen());
    // A tick that comes late still ends the window on time, and only once.
    s.Elapse(clock, 5s);
    EXPECT_FALSE(s.driver.ScanWindowOpen());
    EXPECT_EQ(s.driver.hooks, std::vector<std::string>{"no-read"});
    EXPECT_EQ(s.driver.Errors(), 1);
    EXPECT_FALSE(s.driver.RescanWaiting());  // no good match: no next delay
    s.Elapse(clock, 100s);
    EXPECT_EQ(s.driver.Errors(), 1);
}

TEST(VariantRescan, WithoutTheDueFlagOrTheSwitchNothingScans)
{
    rtl::ScopedFakeClock clock;
    Station s;
    s.driver.ArmRescanTimer();  // the reel has not passed its scan window
    EXPECT_FALSE(s.driver.RescanWaiting());

    s.PastTheScanWindow();  // the switch is off: the delay runs out and stops
    EXPECT_TRUE(s.driver.RescanWaiting());
    s.Elapse(clock, 90s);
    EXPECT_FALSE(s.driver.RescanWaiting());
    EXPECT_FALSE(s.driver.ScanWindowOpen());
    EXPECT_EQ(s.reader.triggers, 0);
}

TEST(VariantRescan, ARescanThatCannotStartOpensNoWindow)
{
    rtl::ScopedFakeClock clock;
    Station s;
    s.reader.fail = true;
    s.driver.StartRescan();
    EXPECT_FALSE(s.driver.ScanWindowOpen());
    EXPECT_FALSE(s.driver.RescanWaiting());
    EXPECT_EQ(s.driver.hooks, std::vector<std::string>{"comm-error"});
}

}  // namespace
