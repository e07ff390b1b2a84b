// The master timer's lifespan passes against the soft PLC in this process: the soft PLC counts
// units into DB18 and the passes warn, raise the limit error once, latch and keep quiet after.
#include "lifespan/LifespanChecks.h"

#include "lifespan/CounterLifeSpan.h"
#include "lifespan/LifespanDailyLog.h"
#include "lifespan/LimitReachList.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "tests/plc/ParamBlockFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace {

class LifespanChecks : public ParamBlockFixture {
protected:
    LifespanChecks()
    {
        std::filesystem::create_directories("MachineLog/LifespanCounter");
        log_.Folder = "MachineLog\\LifespanCounter\\";
        store_.Activated = true;
        checks_.Store = &store_;
        checks_.List = &list_;
        checks_.Log = &log_;
        checks_.CounterLabel = [](const AnsiString& key) {
            return key == "meditTestProbeLabel3" ? AnsiString("Probe \"C\"\r\nx") : AnsiString("?");
        };
        checks_.SetCounterColour = [this](const AnsiString& edit, const AnsiString& colour) {
            colours_[edit] = colour;
        };
        checks_.PostLifespanWarning = [this](const AnsiString& t) { posted_.push_back("W " + t); };
        checks_.PostLifespanLimitError = [this](const AnsiString& t) {
            posted_.push_back("E " + t);
        };
    }
    void Tick(unsigned percent = 99)
    {
        ASSERT_TRUE(store_.ReadCounters());
        checks_.CheckLifespanWarnings(percent);
        checks_.CheckLifespanLimits();
    }
    static std::string File()
    {
        std::ifstream in("MachineLog/LifespanCounter/2024_05_01.RTF", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    rtl::ScopedFakeClock clock_{EncodeDate(2024, 5, 1) + EncodeTime(9, 0, 0, 0)};
    CCounterLifeSpan store_;
    CLimitReachList list_;
    CLifespanDailyLog log_;
    TLifespanChecks checks_;
    std::map<AnsiString, AnsiString> colours_;
    std::vector<AnsiString> posted_;
};

// Limit 1000 at 99 %: the soft PLC's units count probe 3 to 990 (quiet), 991 (one warning),
// 1000 (no error), 1001 (one error and a latched alarm), and twenty more ticks say nothing more.
TEST_F(LifespanChecks, UnitsCountAProbePastItsWarningThenItsLimitEachReportedOnce)
{
    store_.TestProbeCounterLimit[2] = 1000;
    Sim("BIN 1 990");
    Tick();
    EXPECT_TRUE(posted_.empty());
    Sim("BIN 2 1");
    Tick();
    Tick();
    ASSERT_EQ(posted_, (std::vector<AnsiString>{"W Probe \"C\"\r\nx reach 99% lifespan limit!!"}));
    EXPECT_EQ(colours_["txtTestProbe3"], "clYellow");
    EXPECT_EQ(list_.GetLimitReachColour("meditTestProbeLabel3"), "clYellow");
    EXPECT_FALSE(list_.AnyLifespanLimitReached());
    Sim("BIN 3 9");
    Tick();
    EXPECT_EQ(posted_.size(), 1u) << "1000 is not over the limit";
    Sim("BIN 4 1");
    for (int i = 0; i < 21; ++i) Tick();
    EXPECT_EQ(posted_, (std::vector<AnsiString>{
                           "W Probe \"C\"\r\nx reach 99% lifespan limit!!",
                           "E Probe \"C\"\r\nx reach lifespan limit!! Please CHANGE material!!"}));
    EXPECT_EQ(colours_["txtTestProbe3"], "clRed");
    EXPECT_EQ(list_.GetLimitReachColour("meditTestProbeLabel3"), "clRed");
    EXPECT_TRUE(list_.AnyLifespanLimitReached());
    EXPECT_EQ(colours_.count("txtTestProbe4"), 0u) << "a limit of 0 never warns";
    EXPECT_EQ(File(),
              "2024/05/01 09:00:00 AM@# : Probe \\\"C\\\"\\r\\nx reach 99% lifespan limit!!\r\n"
              "2024/05/01 09:00:00 AM@# : Probe \\\"C\\\"\\r\\nx reach lifespan limit!! Please "
              "CHANGE material!!\r\n");

    // A restart with the alarm latched: nothing posted again, the edit red on the first tick.
    CLimitReachList restarted;
    restarted.LoadLimitReachFlags();
    EXPECT_TRUE(restarted.AnyLifespanLimitReached());
    checks_.List = &restarted;
    colours_.clear();
    Tick();
    EXPECT_EQ(posted_.size(), 2u);
    EXPECT_EQ(colours_["txtTestProbe3"], "clRed");
}

TEST_F(LifespanChecks, BothThresholdsInOneTickWarnFirst)
{
    store_.OtherLifeSpanCounterLimit[0] = 50;
    Sim("BIN 1 51");  // the collet counts every unit
    Tick(100);
    EXPECT_EQ(posted_,
              (std::vector<AnsiString>{"W ? reach 100% lifespan limit!!",
                                       "E ? reach lifespan limit!! Please CHANGE material!!"}));
}

}  // namespace
