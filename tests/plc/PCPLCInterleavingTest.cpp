// What the soft PLC changes while a read-modify-write of the link is under way: the soft PLC acts
// between the link's read and its write.
#include "plc/PCPLC.h"

#include "platform/plc32/CallGate.h"
#include "tests/plc/SoftPlcFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

class Interleaving : public SoftPlcFixture {
protected:
    // Runs `operation` on a thread of its own and `plc` once the operation's first call to the
    // image has finished and before its second one starts.
    void Between(const std::function<void()>& operation, const std::function<void()>& plc)
    {
        plc32::test::CallGate gate(*image_);
        std::thread worker(operation);
        const bool first = gate.WaitForArrivals(1);
        gate.Pass(1);
        const bool second = first && gate.WaitForArrivals(2);
        if (second) plc();
        gate.Open();
        worker.join();
        EXPECT_TRUE(first) << "the operation made no call";
        EXPECT_TRUE(second) << "the operation made only one call";
    }
    TPCPLC link_;
};

// A clear takes its word in one exchange with the image: what the soft PLC counts up to that
// exchange is handed back, in that word and no other, and its neighbours keep their counts.
TEST_F(Interleaving, ClearingACounterKeepsCountsAddedMeanwhile)
{
    Set("DB12.DBW336", 40);
    Set("DB12.DBW338", 7);
    bool cleared = false;
    uint16_t taken = 0;
    {
        plc32::test::CallGate gate(*image_);
        std::thread worker([&] { cleared = link_.TakeRetestCounter(0, 0, taken); });
        ASSERT_TRUE(gate.WaitForArrivals(1));
        Sim("BUMP DB12.DBW336 3");
        Sim("BUMP DB12.DBW338 5");
        gate.Open();
        worker.join();
    }
    EXPECT_TRUE(cleared);
    EXPECT_EQ(taken, 43);
    EXPECT_EQ(Get("DB12.DBW336"), 0);
    EXPECT_EQ(Get("DB12.DBW338"), 12) << "the count added during the clear is kept";
}

TEST_F(Interleaving, MailboxCommandDoesNotSetAPerformedRequestAgain)
{
    Set("DB9.DBX0.0", 1);  // a request the soft PLC has not performed yet
    bool sent = false;
    Between([&] { sent = link_.SendPlcCommand("UB", 0); }, [&] { Scans(); });
    EXPECT_TRUE(sent);
    EXPECT_EQ(Get("DB9.DBX0.0"), 0) << "performed once and not written back";
    EXPECT_EQ(Get("DB9.DBB14"), 'U');
    Scans();
    EXPECT_EQ(LogCount("REQUEST DBX0.0"), 1u);
    EXPECT_EQ(LogCount("MAILBOX UB 0"), 1u);
}

TEST_F(Interleaving, RequestWriteDoesNotResendATakenCommand)
{
    ASSERT_TRUE(link_.SendPlcCommand("LC", 0));
    ASSERT_TRUE(link_.SetManualRequestBit(20, 0));
    bool written = false;
    Between([&] { written = link_.WriteManualRequestBits(); }, [&] { Scans(); });
    EXPECT_TRUE(written);
    Scans(2);
    EXPECT_EQ(LogCount("MAILBOX LC 0"), 1u) << "the mailbox is not written back as read";
    EXPECT_EQ(LogCount("REQUEST DBX20.0"), 1u);
}

TEST_F(Interleaving, ErrorScanKeepsAnErrorRaisedMeanwhile)
{
    Sim("ERROR 1");
    Scans();
    int result = -1;
    Between([&] { result = link_.ScanErrorBlock(); }, [&] { Set("DB2.DBX10.0", 1); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(link_.ErrorQueue->PopMessage(), "1");
    EXPECT_EQ(Get("DB2.DBX10.0"), 1) << "error 81 waits for the next scan";
    EXPECT_EQ(link_.ScanErrorBlock(), 0);
    EXPECT_EQ(link_.ErrorQueue->PopMessage(), "81");
}

}  // namespace
