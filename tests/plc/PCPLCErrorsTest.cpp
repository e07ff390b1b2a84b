#include "plc/PCPLC.h"

#include "tests/plc/SoftPlcFixture.h"
#include "tests/support/PrimaryOnly.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ErrorScan : public SoftPlcFixture {
protected:
    std::vector<std::string> Drain(TPCPLC& link)
    {
        std::vector<std::string> numbers;
        while (link.ErrorQueue->HasData()) numbers.push_back(link.ErrorQueue->PopMessage());
        return numbers;
    }
    bool Db2Clear()
    {
        for (uint8_t b : S7Bytes(2))
            if (b) return false;
        return true;
    }
};

TEST_F(ErrorScan, BitsBecomeNumbersInAscendingOrderAndAreCleared)
{
    KV_PRIMARY_ONLY("the variant reads at most 200 words of DB2 (tests/variant/plc)");
    using V = std::vector<std::string>;
    struct Case {
        const char* errors;
        V numbers;
    };
    const Case cases[] = {
        {"1", V{"1"}},
        {"9", V{"9"}},             // DBX1.0
        {"32", V{"32"}},           // DBX3.7
        {"25 17", V{"17", "25"}},  // DBX2.0 and DBX3.0
        {"16 1 8 9", V{"1", "8", "9", "16"}},
        {"4800 300 2", V{"2", "300", "4800"}},  // DBX599.7 is the last bit of the block
    };
    TPCPLC link;
    ASSERT_EQ(link.ErrorBlockWords, 300u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.errors);
        Sim(std::string("ERROR ") + c.errors);
        Scans();
        link.ErrorAcknowledge = true;  // the worker has seen the announcement
        ASSERT_EQ(link.ExchangeHandshake(), 0);
        Scans();
        ASSERT_FALSE(Db2Clear());
        ASSERT_EQ(link.ScanErrorBlock(), 0);
        EXPECT_FALSE(link.ErrorAcknowledge);
        EXPECT_EQ(Drain(link), c.numbers);
        EXPECT_TRUE(Db2Clear()) << "every queued bit is 0 in the soft PLC";
        // The acknowledge falls and the soft PLC ends its announcement.
        ASSERT_EQ(link.ExchangeHandshake(), 0);
        Scans();
    }
}

TEST_F(ErrorScan, FailedReadLeavesBlockAndQueue)
{
    TPCPLC link;
    Sim("ERROR 3");
    Scans();
    link.ErrorAcknowledge = true;
    Sim("FAULT DB2 UNREADABLE");
    EXPECT_EQ(link.ScanErrorBlock(), 1);
    EXPECT_FALSE(link.ErrorQueue->HasData());
    EXPECT_TRUE(link.ErrorAcknowledge);
    EXPECT_EQ(S7Bytes(2)[0], 0x04);
}

// The numbers are queued once their bits are cleared, so a failed write does not queue them a
// second time at the next scan.
TEST_F(ErrorScan, FailedWriteQueuesNothingAndTheNextScanQueuesOnce)
{
    TPCPLC link;
    Sim("ERROR 12 40");
    Scans();
    link.ErrorAcknowledge = true;
    Sim("FAULT DB2 UNWRITABLE");
    EXPECT_EQ(link.ScanErrorBlock(), 1);
    EXPECT_FALSE(link.ErrorQueue->HasData());
    EXPECT_TRUE(link.ErrorAcknowledge);
    EXPECT_FALSE(Db2Clear());
    Sim("FAULT CLEAR");
    EXPECT_EQ(link.ScanErrorBlock(), 0);
    EXPECT_EQ(Drain(link), (std::vector<std::string>{"12", "40"}));
}

TEST_F(ErrorScan, ScanReadsNoMoreThanTheBlockHas)
{
    Sim("FAULT DB2 SHORT 10");
    TPCPLC link;
    EXPECT_EQ(link.ErrorBlockWords, 10u);
    Sim("ERROR 160 161");
    Scans();
    EXPECT_EQ(link.ScanErrorBlock(), 0);
    EXPECT_EQ(Drain(link), std::vector<std::string>{"160"}) << "error 161 lies past 10 words";
}

// A link made while the soft PLC is unreachable learns DB2's length at its first scan instead of
// scanning nothing for the whole run.
TEST_F(ErrorScan, LengthUnknownAtStartIsLearnedLater)
{
    KV_PRIMARY_ONLY("the variant reads at most 200 words of DB2 (tests/variant/plc)");
    Sim("LINK DOWN");
    TPCPLC link;
    EXPECT_EQ(link.ErrorBlockWords, 0u);
    EXPECT_EQ(link.ScanErrorBlock(), 1);
    Sim("LINK UP");
    Sim("ERROR 2000");
    Scans();
    EXPECT_EQ(link.ScanErrorBlock(), 0);
    EXPECT_EQ(link.ErrorBlockWords, 300u);
    EXPECT_EQ(Drain(link), std::vector<std::string>{"2000"});
}

// The worker thread's way through an announcement: acknowledge, scan, and the soft PLC lets
// DBX0.1 fall once DB2 is clear.
TEST_F(ErrorScan, AnnouncementIsAcknowledgedScannedAndEnds)
{
    TPCPLC link;
    Sim("ERROR 5 77");
    auto cycle = [&] {
        Scans();
        ASSERT_EQ(link.ExchangeHandshake(), 0);
        if (!link.ErrorUpdated)
            link.ErrorAcknowledge = false;
        else if (!link.ErrorAcknowledge)
            link.ErrorAcknowledge = true;
        else
            ASSERT_EQ(link.ScanErrorBlock(), 0);
    };
    std::vector<std::string> numbers;
    for (int i = 0; i < 6; ++i) {
        cycle();
        auto popped = Drain(link);
        numbers.insert(numbers.end(), popped.begin(), popped.end());
    }
    EXPECT_EQ(numbers, (std::vector<std::string>{"5", "77"}));
    EXPECT_FALSE(link.ErrorUpdated);
    EXPECT_FALSE(link.ErrorAcknowledge);
}

}  // namespace
