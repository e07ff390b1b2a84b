// What the soft PLC changes while a read-modify-write of the link is under way. Every call of the
// link answers slowly here, and the soft PLC acts between the link's read and its write.
#include "plc/PCPLC.h"

#include "tests/plc/SoftPlcFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

class Interleaving : public SoftPlcFixture {
protected:
    // Runs `operation` with every call answering after 200 ms, and `plc` in the middle of the
    // gap between the operation's first and second call (which is at least 200 ms wide).
    void Between(const std::function<void()>& operation, std::chrono::milliseconds firstCallAt,
                 const std::function<void()>& plc)
    {
        image_->SetSlowAnswer(200ms);
        std::thread worker(operation);
        std::this_thread::sleep_for(firstCallAt + 300ms);
        plc();
        worker.join();
        image_->SetSlowAnswer(0ms);
    }
    TPCPLC link_;
};

TEST_F(Interleaving, ClearingACounterKeepsCountsAddedMeanwhile)
{
    Set("DB12.DBW336", 40);
    Set("DB12.DBW338", 7);
    bool cleared = false;
    Between([&] { cleared = link_.ClearRetestCounter(0, 0); }, 0ms,
            [&] { Sim("BUMP DB12.DBW338 5"); });
    EXPECT_TRUE(cleared);
    EXPECT_EQ(Get("DB12.DBW336"), 0);
    EXPECT_EQ(Get("DB12.DBW338"), 12) << "the count added during the clear is kept";
}

TEST_F(Interleaving, MailboxCommandDoesNotSetAPerformedRequestAgain)
{
    Set("DB9.DBX0.0", 1);  // a request the soft PLC has not performed yet
    bool sent = false;
    Between([&] { sent = link_.SendPlcCommand("UB", 0); }, 50ms, [&] { Scans(); });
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
    Between([&] { written = link_.WriteManualRequestBits(); }, 0ms, [&] { Scans(); });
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
    Between([&] { result = link_.ScanErrorBlock(); }, 0ms, [&] { Set("DB2.DBX10.0", 1); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(link_.ErrorQueue->PopMessage(), "1");
    EXPECT_EQ(Get("DB2.DBX10.0"), 1) << "error 81 waits for the next scan";
    EXPECT_EQ(link_.ScanErrorBlock(), 0);
    EXPECT_EQ(link_.ErrorQueue->PopMessage(), "81");
}

}  // namespace
