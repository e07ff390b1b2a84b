#include "core/DataMap.h"
#include "core/DebugManager.h"
#include "core/LogStrings.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StringList.h"
#include "tests/core/FileText.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class LogSinks : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::error_code ec;
        std::filesystem::remove_all(std::filesystem::path(kvtest::Home()) / "AppLog", ec);
    }
    void TearDown() override { CDebugManager::ReleaseInstance(); }

    static std::string AppLogText()
    {
        return coretest::ReadFile(std::filesystem::path(kvtest::Home()) /
                                  "AppLog/AppLog-20260314.log");
    }

    rtl::ScopedFakeClock clock_{EncodeDate(2026, 3, 14) + EncodeTime(8, 30, 0, 0)};
    TStringList lines_;
    CLogStrings sink_{&lines_};
};

TEST_F(LogSinks, NamesAreTrimmedAndUpperCased)
{
    CDebugManager* m = CDebugManager::GetInstance();
    EXPECT_EQ(m, CDebugManager::GetInstance());
    m->AddDebugger(" machinereport ", &sink_);
    EXPECT_EQ(m->GetDebugger("MachineReport"), &sink_);
    EXPECT_EQ(m->GetDebugger("MACHINEREPORT"), &sink_);
}

TEST_F(LogSinks, BlankNameIsIgnoredAndItsLookUpFailsWithCode8)
{
    CDebugManager* m = CDebugManager::GetInstance();
    EXPECT_NO_THROW(m->AddDebugger("   ", &sink_));
    EXPECT_EQ(m->GetDebugger("   "), nullptr);
    EXPECT_NE(AppLogText().find("|8,0|"), std::string::npos);
    EXPECT_NE(AppLogText().find("TDataMap<T>::GetData("), std::string::npos);
    EXPECT_NE(AppLogText().find("|TDataMap.GetData.;\r\n"), std::string::npos);

    TDataMap<int*> map;
    try {
        map.GetData(" ");
        FAIL();
    } catch (const EException& e) {
        EXPECT_EQ(e.Code(), 8);
        EXPECT_EQ(e.Message(), "TDataMap.GetData.");
    }
}

TEST_F(LogSinks, SecondRegistrationRaisesCode7AndKeepsTheFirst)
{
    CDebugManager* m = CDebugManager::GetInstance();
    m->AddDebugger("MachineReport", &sink_);
    TStringList other;
    CLogStrings second(&other);
    try {
        m->AddDebugger("machinereport", &second);
        FAIL();
    } catch (const EException& e) {
        EXPECT_EQ(e.Code(), 7);
        EXPECT_EQ(e.Value(), 0);
        EXPECT_EQ(e.Message(), "TDataMap.Add.MACHINEREPORT");
        EXPECT_EQ(e.Function(), "TDataMap<T>::Add");
    }
    EXPECT_EQ(m->GetDebugger("MACHINEREPORT"), &sink_);
}

TEST_F(LogSinks, ReleaseStartsAnEmptyManager)
{
    CDebugManager::GetInstance()->AddDebugger("MACHINEREPORT", &sink_);
    CDebugManager::ReleaseInstance();
    CDebugManager::ReleaseInstance();
    EXPECT_EQ(CDebugManager::GetInstance()->GetDebugger("MACHINEREPORT"), nullptr);
}

TEST_F(LogSinks, LinesAreStampedAndNewestFirst)
{
    sink_.Log("MachineData -> one");
    clock_.Advance(std::chrono::seconds(5));
    sink_.SetTimeStamp(false);
    sink_.Log("two");
    ASSERT_EQ(lines_.Count(), 2);
    EXPECT_EQ(lines_[0], "two");
    EXPECT_EQ(lines_[1], "14/03/2026 08:30:00: MachineData -> one");
}

TEST_F(LogSinks, DisabledSinkWritesAndPassesNothing)
{
    TStringList chained;
    CLogStrings next(&chained);
    sink_.SetNext(&next);
    sink_.SetEnabled(false);
    sink_.Log("x");
    EXPECT_EQ(lines_.Count(), 0);
    EXPECT_EQ(chained.Count(), 0);
}

TEST_F(LogSinks, ChainedSinkGetsTheTextWithoutTheFirstStamp)
{
    TStringList chained;
    CLogStrings next(&chained);
    sink_.SetNext(&next);
    sink_.Log("x");
    next.SetTimeStamp(false);
    sink_.Log("y");
    ASSERT_EQ(chained.Count(), 2);
    EXPECT_EQ(chained[1], "14/03/2026 08:30:00: x");
    EXPECT_EQ(chained[0], "y");
    EXPECT_EQ(lines_[0], "14/03/2026 08:30:00: y");
}

}  // namespace
